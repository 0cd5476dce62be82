#include "modelfixture.h"

#include "zelgroupdevicemodel.h"

namespace apitest {

LogicStruct::device_node makePhone(const PhoneSpec &spec)
{
    LogicStruct::device_node n = LogicStruct::parseDeviceNode({});
    n.cid = spec.cid;
    n.id = 700000 + qHash(spec.cid) % 100000;
    n.userDeviceGroupId = spec.group;
    n.dmsstatus = spec.dmsstatus;
    n.cloudDeviceStatus = spec.cloudDeviceStatus;
    n.deviceStatus = spec.deviceStatus;
    n.romType = spec.romType;
    n.title = QStringLiteral("phone ") + spec.cid;
    n.screen_image_uri = QStringLiteral("http://127.0.0.1:1/screenshot/%1.jpg").arg(spec.cid);
    return n;
}

LogicStruct::device_group makeGroup(qint64 id, int sorting, int num)
{
    LogicStruct::device_group g;
    g.id = id;
    g.sorting = sorting;
    g.num = num;
    g.name = QStringLiteral("group %1").arg(id);
    return g;
}

void storePhones(std::initializer_list<PhoneSpec> phones)
{
    std::list<LogicStruct::device_node> nodes;
    for (const PhoneSpec &spec : phones)
        nodes.push_back(makePhone(spec));
    storePhones(nodes);
}

void storePhones(const std::list<LogicStruct::device_node> &phones)
{
    ZELGroupDeviceModel::DeviceMap map;
    for (const LogicStruct::device_node &n : phones)
        map[n.userDeviceGroupId].push_back(n);
    ZELGroupDeviceModel::instance()->updateDevices(map);
}

} // namespace apitest
