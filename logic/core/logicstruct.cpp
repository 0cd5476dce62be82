#include "logicstruct.h"

#include "zelhttpdata.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QVariant>

namespace LogicStruct {

namespace {

// The conversions every reply parser uses; see the header for what each accepts.
qint32 toInteger(const QJsonValue &v)
{
    return v.toInt();
}

qint32 toFlag(const QJsonValue &v)
{
    return v.toBool() ? 1 : 0;
}

// Ids arrive as JSON numbers or as numeric strings, depending on the endpoint.
qint64 toLong(const QJsonValue &v)
{
    if (v.isDouble() || v.isString())
        return v.toVariant().toLongLong();
    return 0;
}

QString toText(const QJsonValue &v)
{
    return v.toString();
}

std::string toUtf8(const QJsonValue &v)
{
    return v.toString().toStdString();
}

} // namespace

device_node parseDeviceNode(const QJsonObject &obj)
{
    const QJsonObject grant = obj.value(QLatin1String("grantInfo")).toObject();
    device_node n;
    n.can_renew = toFlag(obj[QLatin1String("can_renew")]);
    n.category = toInteger(obj[QLatin1String("category")]);
    n.cloudDeviceStatus = toInteger(obj[QLatin1String("cloudDeviceStatus")]);
    n.device_type = toInteger(obj[QLatin1String("device_type")]);
    n.gpStatus = toInteger(obj[QLatin1String("gpStatus")]);
    n.ram = toInteger(obj[QLatin1String("ram")]);
    n.rom = toInteger(obj[QLatin1String("rom")]);
    n.status = toInteger(obj[QLatin1String("status")]);
    n.dmsstatus = toInteger(obj[QLatin1String("dmsstatus")]);
    n.fileUploadMapperId = toLong(obj[QLatin1String("fileUploadMapperId")]);
    n.id = toLong(obj[QLatin1String("id")]);
    n.interfaceId = toLong(obj[QLatin1String("interfaceId")]);
    n.remain_time = toLong(obj[QLatin1String("remain_time")]);
    n.service_end_time = toLong(obj[QLatin1String("service_end_time")]);
    n.service_start_time = toLong(obj[QLatin1String("service_start_time")]);
    n.user_id = toLong(obj[QLatin1String("user_id")]);
    n.userDeviceGroupId = toLong(obj[QLatin1String("userDeviceGroupId")]);
    n.deviceStatus = toInteger(grant[QLatin1String("deviceStatus")]);
    n.belongMachineRoom = toText(obj[QLatin1String("belongMachineRoom")]);
    n.cid = toText(obj[QLatin1String("cid")]);
    n.countDown = toText(obj[QLatin1String("countDown")]);
    n.dmsmattersNeedAttention = toText(obj[QLatin1String("dmsmattersNeedAttention")]);
    n.dmstitle = toText(obj[QLatin1String("dmstitle")]);
    n.feeName = toText(obj[QLatin1String("feeName")]);
    n.feeNameSmallUrl = toText(obj[QLatin1String("feeNameSmallUrl")]);
    n.grantAccount = toText(grant[QLatin1String("grantAccount")]);
    n.groupCode = toText(obj[QLatin1String("groupCode")]);
    n.logisticsStatus = toText(obj[QLatin1String("logisticsStatus")]);
    n.phoneStatus = toText(obj[QLatin1String("phoneStatus")]);
    n.providerMachineCode = toText(obj[QLatin1String("providerMachineCode")]);
    n.romType = toText(obj[QLatin1String("romType")]);
    n.romVersionCode = toText(obj[QLatin1String("romVersionCode")]);
    n.romVersionName = toText(obj[QLatin1String("romVersionName")]);
    n.screen_image_uri = toText(obj[QLatin1String("screen_image_uri")]);
    n.serviceId = toText(obj[QLatin1String("serviceId")]);
    n.specName = toText(obj[QLatin1String("specName")]);
    n.title = toText(obj[QLatin1String("title")]);
    return n;
}

device_group parseDeviceGroup(const QJsonObject &obj)
{
    device_group g;
    g.num = toInteger(obj[QLatin1String("num")]);
    g.sorting = toInteger(obj[QLatin1String("sorting")]);
    g.id = toLong(obj[QLatin1String("id")]);
    g.userId = toLong(obj[QLatin1String("userId")]);
    g.name = toText(obj[QLatin1String("name")]);
    g.updateTime = toText(obj[QLatin1String("updateTime")]);
    g.createTime = toText(obj[QLatin1String("createTime")]);
    return g;
}

namespace {

// The members both app replies name alike.
app_info parseAppTexts(const QJsonObject &obj)
{
    app_info a;
    a.appIcon = toText(obj[QLatin1String("appIcon")]);
    a.cid = toText(obj[QLatin1String("cid")]);
    a.label = toText(obj[QLatin1String("label")]);
    a.pkgName = toText(obj[QLatin1String("pkgName")]);
    a.versionCode = toText(obj[QLatin1String("versionCode")]);
    a.versionName = toText(obj[QLatin1String("versionName")]);
    return a;
}

} // namespace

app_info parseAppInfo(const QJsonObject &obj)
{
    app_info a = parseAppTexts(obj);
    a.monitorStatus = toInteger(obj[QLatin1String("monitorStatus")]);
    a.rootStatus = toInteger(obj[QLatin1String("rootStatus")]);
    return a;
}

app_info parseAppDetail(const QJsonObject &obj)
{
    app_info a = parseAppTexts(obj);
    a.rootStatus = toInteger(obj[QLatin1String("status")]);
    return a;
}

device_app_info parseDeviceAppInfo(const QJsonObject &obj)
{
    device_app_info d;
    d.monitorAppsCount = toInteger(obj[QLatin1String("monitorAppsCount")]);
    d.total = toInteger(obj[QLatin1String("total")]);
    d.cid = toText(obj[QLatin1String("cid")]);
    d.deviceName = toText(obj[QLatin1String("deviceName")]);
    const QJsonArray apps = obj[QLatin1String("appList")].toArray();
    for (const QJsonValue &entry : apps) {
        d.appList.push_back(parseAppInfo(entry.toObject()));
        if (d.appList.back().rootStatus == 1)
            ++d.rootAppsCount;
    }
    return d;
}

baiduyun_play_login_info parseBaiduPlayLoginInfo(const QJsonObject &streamToken,
                                                 const baiduyun_play_login_info &previous)
{
    const QJsonObject result = streamToken[QLatin1String("resultInfo")].toObject();
    baiduyun_play_login_info info;
    info.padCode = toUtf8(streamToken[QLatin1String("padCode")]);
    info.sessionId = toUtf8(result[QLatin1String("sessionId")]);
    info.userId = toInteger(result[QLatin1String("userId")]);
    info.controlIp = previous.controlIp;
    info.controlPort = previous.controlPort;
    const QJsonArray controls = result[QLatin1String("controlList")].toArray();
    if (!controls.isEmpty()) {
        const QJsonArray infos = controls.first().toObject().value(QLatin1String("controlInfoList")).toArray();
        if (!infos.isEmpty()) {
            const QJsonObject first = infos.first().toObject();
            info.controlIp = toUtf8(first[QLatin1String("controlIp")]);
            info.controlPort = toInteger(first[QLatin1String("controlPort")]);
        }
    }
    return info;
}

void registerMetaTypes()
{
    ZELHttpData::registerMetaTypes();
    qRegisterMetaType<ZELHttpData::request_result>("request_result");
    qRegisterMetaType<device_node>("LogicStruct::device_node");
    qRegisterMetaType<device_node>("device_node");
    qRegisterMetaType<device_group>("LogicStruct::device_group");
    qRegisterMetaType<device_group>("device_group");
    qRegisterMetaType<app_info>("LogicStruct::app_info");
    qRegisterMetaType<app_info>("app_info");
    qRegisterMetaType<device_app_info>("LogicStruct::device_app_info");
    qRegisterMetaType<device_app_info>("device_app_info");
    qRegisterMetaType<baiduyun_play_login_info>("LogicStruct::baiduyun_play_login_info");
    qRegisterMetaType<baiduyun_play_login_info>("baiduyun_play_login_info");
    qRegisterMetaType<std::list<device_node>>("std::list<LogicStruct::device_node>");
    qRegisterMetaType<std::list<device_group>>("std::list<LogicStruct::device_group>");
    qRegisterMetaType<std::list<app_info>>("std::list<LogicStruct::app_info>");
    qRegisterMetaType<QList<device_node>>("QList<LogicStruct::device_node>");
}

} // namespace LogicStruct
