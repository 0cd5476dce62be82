// Whether a phone is authorised to or by another account. The service shows
// it by listing the phone under a fixed group, and may list the same phone
// under its ordinary group too, as a copy of its own whose group (and perhaps
// whose authorisation state) does not say so. What the account may do with a
// phone therefore follows every listing of it, never the copy at hand.
#pragma once

#include "logicstruct.h"
#include "zelgroupdevicemodel.h"

#include <QSet>
#include <QString>

class ZELAuthorisation
{
public:
    // Reads the fixed groups' listings; the group-device model's devices
    // lock is held. Keeps only the phone ids, so the lock may go afterwards.
    explicit ZELAuthorisation(const ZELGroupDeviceModel::DeviceMap &all)
    {
        collect(all, ZELGroupDeviceModel::kGrantedOutGroupId, m_toOther);
        collect(all, ZELGroupDeviceModel::kGrantedInGroupId, m_byOther);
    }

    // As the group-device model lists the phones now.
    static ZELAuthorisation current()
    {
        const ZELGroupDeviceModel *groups = ZELGroupDeviceModel::instance();
        const auto devicesLock = groups->lockDevices();
        return ZELAuthorisation(groups->allDeviceLocked());
    }

    // Authorised by this account to another one: its row cannot be ticked,
    // so no form of selection may take it.
    bool toOther(const LogicStruct::device_node &copy) const
    {
        return copy.userDeviceGroupId == ZELGroupDeviceModel::kGrantedOutGroupId ||
               copy.deviceStatus == kToOther || m_toOther.contains(copy.cid);
    }

    // Authorised to this account by another one: it cannot be moved to
    // another group.
    bool byOther(const LogicStruct::device_node &copy) const
    {
        return copy.userDeviceGroupId == ZELGroupDeviceModel::kGrantedInGroupId ||
               copy.deviceStatus == kByOther || m_byOther.contains(copy.cid);
    }

private:
    // The authorisation state of "grantInfo".
    static constexpr int kToOther = 1;
    static constexpr int kByOther = 2;

    static void collect(const ZELGroupDeviceModel::DeviceMap &all, qint64 groupId, QSet<QString> &cids)
    {
        const auto group = all.find(groupId);
        if (group == all.end())
            return;
        for (const LogicStruct::device_node &node : group->second)
            cids.insert(node.cid);
    }

    // Mostly empty: a lookup in an empty set hashes nothing.
    QSet<QString> m_toOther;
    QSet<QString> m_byOther;
};
