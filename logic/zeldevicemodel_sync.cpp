// The device model's sync-operate switch and the phones that an action on one
// phone reaches while it is on.
#include "zeldevicemodel.h"

void ZELDeviceModel::setSyncOperate(bool on)
{
    m_bSyncOperate = on;
}

QStringList ZELDeviceModel::getSharkDevices(const QString &cid)
{
    if (m_bSyncOperate && isDeviceOperate(cid))
        return getOperateDeviceCids();
    return {cid};
}
