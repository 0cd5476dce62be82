#include "zellogicgroup.h"

#include "logicstruct.h"
#include "zeldevicemodel.h"
#include "zelfreeelsewhere.h"
#include "zelgroupdevicemodel.h"
#include "zelrequestbody.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using LogicStruct::device_app_info;
using LogicStruct::device_group;
using LogicStruct::device_node;

namespace {

// Client constants the upgrade check sends as they stand.
const char *const kVersionName = "1.8.0";
const char *const kVersionCode = "180";
const char *const kChannel = "vov001";
const char *const kClientType = "8";

constexpr int kUpgradeCheckFailed = -1;

} // namespace

ZELLogicGroup::ZELLogicGroup() = default;

ZELLogicGroup::~ZELLogicGroup() = default;

// --- requests ----------------------------------------------------------------------

void ZELLogicGroup::requestGroupList()
{
    QMap<QString, QString> query = ZELRequestBody::businessSpaceQuery();
    query.insert(QStringLiteral("cloudDeviceStatus"), QString());
    sendRequest(ZELRequest::GroupList, QString(), query, false);
}

void ZELLogicGroup::requestGroupDevices(const QStringList &groupIds)
{
    ZELRequestBody json;
    QJsonArray ids;
    for (const QString &id : groupIds)
        ids.append(json.exactId(id.toLongLong()));
    const QJsonObject body{{QStringLiteral("businessSpace"), ZELRequestBody::businessSpace()}, {QStringLiteral("id"), ids}};
    sendRequest(ZELRequest::GroupDevices, json.compact(body), {}, false);
}

void ZELLogicGroup::requestAddGroup(const QString &name)
{
    const QJsonObject body{{QStringLiteral("name"), name}, {QStringLiteral("businessSpace"), ZELRequestBody::businessSpace()}};
    sendRequest(ZELRequest::AddGroup, ZELRequestBody().compact(body), {}, false);
}

void ZELLogicGroup::requestModifyGroup(const qint64 &id, const QString &name)
{
    ZELRequestBody json;
    const QJsonArray groups{QJsonObject{{QStringLiteral("id"), json.exactId(id)}, {QStringLiteral("name"), name}}};
    const QJsonObject body{{QStringLiteral("businessSpace"), ZELRequestBody::businessSpace()},
                           {QStringLiteral("userDeviceGroups"), groups}};
    sendRequest(ZELRequest::ModifyGroup, json.compact(body), {}, false);
}

void ZELLogicGroup::requestChangeOperateDeviceToGroup(qint64 groupId)
{
    ZELRequestBody json;
    QJsonArray deviceIds;
    for (qint64 id : ZELDeviceModel::instance()->getOperateDeviceIds())
        deviceIds.append(json.exactId(id));
    const QJsonObject body{{QStringLiteral("id"), json.exactId(groupId)},
                           {QStringLiteral("businessSpace"), ZELRequestBody::businessSpace()},
                           {QStringLiteral("deviceIds"), deviceIds}};
    sendRequest(ZELRequest::MoveToGroup, json.compact(body), {}, false);
}

void ZELLogicGroup::requestUpgradeInfo()
{
    QMap<QString, QString> query = ZELRequestBody::businessSpaceQuery();
    query.insert(QStringLiteral("versionName"), QLatin1String(kVersionName));
    query.insert(QStringLiteral("versionCode"), QLatin1String(kVersionCode));
    query.insert(QStringLiteral("channel"), QLatin1String(kChannel));
    query.insert(QStringLiteral("clientType"), QLatin1String(kClientType));
    sendRequest(ZELRequest::UpgradeInfo, QString(), query, true);
}

void ZELLogicGroup::requestAppList()
{
    sendRequest(ZELRequest::AppList, QString(), ZELRequestBody::businessSpaceQuery(), false);
}

void ZELLogicGroup::deleteGroup(const qint64 &id)
{
    QMap<QString, QString> query = ZELRequestBody::businessSpaceQuery();
    query.insert(QStringLiteral("id"), QString::number(id));
    sendRequest(ZELRequest::DeleteGroup, QString(), query, false);
}

void ZELLogicGroup::requestCustomerServiceUrl()
{
    sendRequest(ZELRequest::CustomerService, QString(), ZELRequestBody::businessSpaceQuery(), false);
}

void ZELLogicGroup::requestAllDevice()
{
    QStringList ids;
    for (const device_group &group : ZELGroupDeviceModel::instance()->getGroupList())
        ids << QString::number(group.id);
    requestGroupDevices(ids);
}

// --- replies -------------------------------------------------------------------------

ZELLogicBase::Reply ZELLogicGroup::readReply(int err, const ZELHttpData::request_result &result) const
{
    return ZELLogicBase::readReply(err, result, tr("网络异常，请检查网络后重试"));
}

void ZELLogicGroup::httpCallBack(int type, int err, const ZELHttpData::request_result &result)
{
    switch (type) {
    case ZELRequest::GroupList:
        dealGroupListCallBack(err, result);
        break;
    case ZELRequest::GroupDevices:
        dealGroupDeivceCallBack(err, result);
        break;
    case ZELRequest::AppList:
        dealAppListCallBack(err, result);
        break;
    case ZELRequest::AddGroup:
        dealGroupAddCallBack(err, result);
        break;
    case ZELRequest::ModifyGroup:
        dealGroupModifyCallBack(err, result);
        break;
    case ZELRequest::MoveToGroup:
        dealMoveDeivceToGroupCallBack(err, result);
        break;
    case ZELRequest::DeleteGroup:
        dealGroupDeleteCallBack(err, result);
        break;
    case ZELRequest::CustomerService:
        dealCustomerServiceCallBack(err, result);
        break;
    case ZELRequest::UpgradeInfo:
        dealUpgradeInfoCallBack(err, result);
        break;
    default:
        break;
    }
}

void ZELLogicGroup::dealGroupListCallBack(int err, const ZELHttpData::request_result &result)
{
    const Reply reply = readReply(err, result);
    if (!reply.bSucc) {
        emit sigErr(reply.strMsg);
        emit sigRefresh(false);
        emit sigInitDeviceFailed();
        return;
    }
    const QJsonArray array = reply.root.value(QLatin1String("result")).toArray();
    if (!array.isEmpty()) {
        std::list<device_group> groups;
        for (const QJsonValue &value : array) {
            device_group group = LogicStruct::parseDeviceGroup(value.toObject());
            if (group.id == ZELGroupDeviceModel::kDefaultGroupId)
                group.sorting = -3; // the default group is shown first
            groups.push_back(group);
        }
        ZELGroupDeviceModel::instance()->updateGroup(groups);
    }
    requestAllDevice();
}

void ZELLogicGroup::dealGroupDeivceCallBack(int err, const ZELHttpData::request_result &result)
{
    Reply reply = readReply(err, result);
    if (!reply.bSucc) {
        // The phones, the selection and the streams stay as they are.
        emit sigErr(reply.strMsg);
        emit sigRefresh(false);
        emit sigInitDeviceFailed();
        return;
    }
    QJsonObject byGroup = reply.root.value(QLatin1String("result")).toObject();
    ZELGroupDeviceModel::DeviceMap devices;
    {
        LogicStruct::DeviceNodeReader reader;
        for (auto it = byGroup.constBegin(); it != byGroup.constEnd(); ++it) {
            std::list<device_node> nodes;
            for (const QJsonValue &value : it.value().toArray())
                nodes.push_back(reader.read(value.toObject()));
            devices[it.key().toLongLong()] = std::move(nodes);
        }
    }
    ZELGroupDeviceModel::instance()->updateDevices(std::move(devices));
    // The parsed reply is freed off this thread (the phones no longer need
    // it), once the phones are stored: see updateDevices().
    zelFreeElsewhere(ZELGroupDeviceModel::instance(), std::make_pair(std::move(reply.root), std::move(byGroup)));
    emit sigGroupChanged();
    emit sigRefresh(true);
    emit sigInitDeviceSucc();
}

void ZELLogicGroup::dealAppListCallBack(int err, const ZELHttpData::request_result &result)
{
    const Reply reply = readReply(err, result);
    if (!reply.bSucc)
        return;
    const QJsonArray devices =
        reply.root.value(QLatin1String("result")).toObject().value(QLatin1String("deviceList")).toArray();
    std::list<device_app_info> list;
    for (const QJsonValue &value : devices)
        list.push_back(LogicStruct::parseDeviceAppInfo(value.toObject()));
    ZELDeviceModel::instance()->setDeviceAppInfo(list);
}

void ZELLogicGroup::dealGroupChange(int err, const ZELHttpData::request_result &result, GroupChangeSignal signal)
{
    const Reply reply = readReply(err, result);
    if (reply.bSucc)
        emit ZELGroupDeviceModel::instance()->sigNeedRefreshRequest();
    emit(this->*signal)(reply.bSucc, reply.strMsg);
}

void ZELLogicGroup::dealGroupAddCallBack(int err, const ZELHttpData::request_result &result)
{
    dealGroupChange(err, result, &ZELLogicGroup::sigNewGroup);
}

void ZELLogicGroup::dealGroupModifyCallBack(int err, const ZELHttpData::request_result &result)
{
    dealGroupChange(err, result, &ZELLogicGroup::sigModifyGroup);
}

void ZELLogicGroup::dealMoveDeivceToGroupCallBack(int err, const ZELHttpData::request_result &result)
{
    dealGroupChange(err, result, &ZELLogicGroup::sigMoveDeviceToGroup);
}

void ZELLogicGroup::dealGroupDeleteCallBack(int err, const ZELHttpData::request_result &result)
{
    dealGroupChange(err, result, &ZELLogicGroup::sigDeleteGroup);
}

void ZELLogicGroup::dealCustomerServiceCallBack(int err, const ZELHttpData::request_result &result)
{
    // The address is taken wherever the reply carries one, whatever its code;
    // without one (a failed request included) it is empty.
    const Reply reply = readReply(err, result);
    emit sigCustomerServiceCallBack(reply.root.value(QLatin1String("result"))
                                        .toObject()
                                        .value(QLatin1String("customer_service"))
                                        .toObject()
                                        .value(QLatin1String("skipAddress"))
                                        .toString());
}

void ZELLogicGroup::dealUpgradeInfoCallBack(int err, const ZELHttpData::request_result &result)
{
    const Reply reply = readReply(err, result);
    if (!reply.bSucc) {
        emit sigUpgradeInfoCallBack(kUpgradeCheckFailed, QString(), QString());
        return;
    }
    const QJsonObject info = reply.root.value(QLatin1String("result")).toObject();
    emit sigUpgradeInfoCallBack(info.value(QLatin1String("upgradeStatus")).toInt(),
                                info.value(QLatin1String("download_url")).toString(),
                                info.value(QLatin1String("version_name")).toString());
}
