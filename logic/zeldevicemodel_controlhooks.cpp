// The stream and screenshot side of the device model's control objects. The
// selection and the operated set decide when a phone gets a control object, a
// thumbnail stream or a screenshot; these steps carry that out once the
// streaming SDK adapters and the screenshot download exist. Until then no
// control object is made, so nothing is streamed, released or fetched.
#include "zeldevicemodel.h"

ZELPhoneControlBase *ZELDeviceModel::createControlObject(const LogicStruct::device_node &node)
{
    return nullptr;
}

void ZELDeviceModel::startControlThumbnail(ZELPhoneControlBase *control)
{
}

void ZELDeviceModel::releaseControlObject(ZELPhoneControlBase *control)
{
}

void ZELDeviceModel::startScreenshotDownload(const QString &cid, const QString &url)
{
}
