#include "zellogicdevice.h"

#include "zeldevicemodel.h"
#include "zelgroupdevicemodel.h"
#include "zelrequestbody.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

using LogicStruct::app_info;
using LogicStruct::device_node;

namespace {

constexpr int kOptTypeOpen = 1;
constexpr int kOptTypeClose = 2;
constexpr int kResetRebootType = 1;
constexpr int kSerchPageSize = 10000;

QString operatedCids()
{
    return ZELDeviceModel::instance()->getOperateDeviceCids().join(QLatin1Char(','));
}

QMap<QString, QString> phoneQuery(const QString &cid)
{
    return {{QStringLiteral("businessSpace"), QString::number(ZELRequestBody::businessSpace())}, {QStringLiteral("cid"), cid}};
}

QJsonObject echoedBody(const ZELHttpData::request_result &result)
{
    return QJsonDocument::fromJson(result.body.toUtf8()).object();
}

} // namespace

ZELLogicDevice::ZELLogicDevice() = default;

ZELLogicDevice::~ZELLogicDevice() = default;

// --- requests -------------------------------------------------------------------------

void ZELLogicDevice::sendBatchApp(int type, const QString &packageName)
{
    const QJsonObject body{{QStringLiteral("businessSpace"), ZELRequestBody::businessSpace()},
                           {QStringLiteral("cids"), operatedCids()},
                           {QStringLiteral("packageName"), packageName}};
    sendRequest(type, ZELRequestBody().compact(body), {}, false);
}

void ZELLogicDevice::requestStartOperateDeivceApp(const QString &packageName)
{
    sendBatchApp(ZELRequest::BatchLaunchApp, packageName);
}

void ZELLogicDevice::requestStopOperateDeivceApp(const QString &packageName)
{
    sendBatchApp(ZELRequest::BatchStopApp, packageName);
}

void ZELLogicDevice::requestUninstallOperateDeivceApp(const QString &packageName)
{
    sendBatchApp(ZELRequest::BatchUninstallApp, packageName);
}

void ZELLogicDevice::requestBatchReset()
{
    requestBatchReset(ZELDeviceModel::instance()->getOperateDeviceCids());
}

void ZELLogicDevice::requestBatchReset(const QStringList &cids)
{
    const QJsonObject body{{QStringLiteral("businessSpace"), ZELRequestBody::businessSpace()},
                           {QStringLiteral("cids"), cids.join(QLatin1Char(','))},
                           {QStringLiteral("rebootType"), kResetRebootType}};
    sendRequest(ZELRequest::BatchReset, ZELRequestBody().compact(body), {}, false);
}

void ZELLogicDevice::requestBatchRestart()
{
    const QJsonObject body{{QStringLiteral("businessSpace"), ZELRequestBody::businessSpace()},
                           {QStringLiteral("cids"), operatedCids()}};
    sendRequest(ZELRequest::BatchReboot, ZELRequestBody().compact(body), {}, false);
}

void ZELLogicDevice::sendBatchDev(int type, int optType)
{
    // The service reads this form with a fixed business space of its own key.
    // One pass: the encoded cids hold "%" themselves.
    const QString body = QStringLiteral("cids=%1&optType=%2&bussinessSpace=0")
                             .arg(percentEncode(operatedCids()), QString::number(optType));
    sendRequest(type, body, {}, true);
}

void ZELLogicDevice::requestBatchOpenDev()
{
    sendBatchDev(ZELRequest::BatchOpenDev, kOptTypeOpen);
}

void ZELLogicDevice::requestBatchCloseDev()
{
    sendBatchDev(ZELRequest::BatchCloseDev, kOptTypeClose);
}

void ZELLogicDevice::requestBatchRename(const QStringList &cidList, const QString &name, const QString &num)
{
    QJsonObject body{{QStringLiteral("cidList"), QJsonArray::fromStringList(cidList)},
                     {QStringLiteral("name"), name}};
    if (!num.isEmpty())
        body.insert(QStringLiteral("num"), num);
    sendRequest(ZELRequest::BatchRename, ZELRequestBody().compact(body), {}, false);
}

void ZELLogicDevice::requestSerchDeviceByCidOrName(const QString &keyword)
{
    const QJsonObject body{{QStringLiteral("businessSpace"), ZELRequestBody::businessSpace()},
                           {QStringLiteral("keyword"), keyword},
                           {QStringLiteral("pageNum"), 1},
                           {QStringLiteral("pageSize"), kSerchPageSize}};
    sendRequest(ZELRequest::SerchDevice, ZELRequestBody().compact(body), {}, false);
}

void ZELLogicDevice::requestRenameDevice(qint64 userItemId, const QString &name)
{
    ZELRequestBody json;
    const QJsonObject body{{QStringLiteral("businessSpace"), ZELRequestBody::businessSpace()},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("userItemId"), json.exactId(userItemId)}};
    sendRequest(ZELRequest::RenameDevice, json.compact(body), {}, false);
}

void ZELLogicDevice::requestChangeAppRootModel(const QString &apps, const QString &cid)
{
    const QJsonObject body{{QStringLiteral("apps"), apps},
                           {QStringLiteral("businessSpace"), ZELRequestBody::businessSpace()},
                           {QStringLiteral("cid"), cid}};
    sendRequest(ZELRequest::ChangeAppRoot, ZELRequestBody().compact(body), {}, false);
}

void ZELLogicDevice::requestShakeAndStop(const QString &cid)
{
    const QMap<QString, QString> query{
        {QStringLiteral("businessSpace"), QString::number(ZELRequestBody::businessSpace())},
        {QStringLiteral("cids"), ZELDeviceModel::instance()->getSharkDevices(cid).join(QLatin1Char(','))}};
    sendRequest(ZELRequest::Shake, QString(), query, true);
}

void ZELLogicDevice::requestDeviceDetail(qint64 openId, const QString &cid)
{
    QMap<QString, QString> query = phoneQuery(cid);
    query.insert(QStringLiteral("openId"), QString::number(openId));
    query.insert(QStringLiteral("type"), QStringLiteral("2"));
    sendRequest(ZELRequest::AppDetail, QString(), query, false);
}

void ZELLogicDevice::requestRebootDevice(const QString &cid)
{
    sendRequest(ZELRequest::Reboot, QString(), phoneQuery(cid), false);
}

void ZELLogicDevice::requestResetDevice(const QString &cid)
{
    QMap<QString, QString> query = phoneQuery(cid);
    query.insert(QStringLiteral("reboot_type"), QString::number(kResetRebootType));
    sendRequest(ZELRequest::Reset, QString(), query, false);
}

// --- replies ---------------------------------------------------------------------------

ZELLogicBase::Reply ZELLogicDevice::readReply(int err, const ZELHttpData::request_result &result) const
{
    return ZELLogicBase::readReply(err, result, tr("网络异常，请检查网络后重试"));
}

ZELLogicBase::Reply ZELLogicDevice::readAppReply(int err, const ZELHttpData::request_result &result) const
{
    return ZELLogicBase::readReply(err, result, tr("网络异常请稍后重试"));
}

void ZELLogicDevice::httpCallBack(int type, int err, const ZELHttpData::request_result &result)
{
    switch (type) {
    case ZELRequest::BatchLaunchApp:
    case ZELRequest::BatchStopApp:
    case ZELRequest::BatchUninstallApp:
    case ZELRequest::BatchReset:
    case ZELRequest::BatchReboot:
        dealBatchCallBack(err, result);
        break;
    case ZELRequest::BatchOpenDev:
        dealOpenRootCallBack(err, result);
        break;
    case ZELRequest::BatchCloseDev:
        dealCloseRootCallBack(err, result);
        break;
    case ZELRequest::BatchRename: {
        const Reply reply = readReply(err, result);
        if (reply.bSucc)
            emit ZELGroupDeviceModel::instance()->sigNeedRefreshRequest();
        emit sigBatchOperate(reply.bSucc, reply.strMsg);
        break;
    }
    case ZELRequest::SerchDevice:
        dealSerchCallBack(err, result);
        break;
    case ZELRequest::RenameDevice:
        dealEditDeviceCallBack(err, result);
        break;
    case ZELRequest::ChangeAppRoot:
        dealChangeAppRootCallBack(err, result);
        break;
    case ZELRequest::AppDetail:
        dealDeviceAppDetailCallBack(err, result);
        break;
    case ZELRequest::Reboot:
        dealRebootCallBack(err, result);
        break;
    case ZELRequest::Reset:
        dealResetCallBack(err, result);
        break;
    default:
        break; // the shake reports nothing
    }
}

void ZELLogicDevice::dealChangeAppRootCallBack(int err, const ZELHttpData::request_result &result)
{
    // The apps the result belongs to come from the request that was sent.
    const QString apps = echoedBody(result).value(QLatin1String("apps")).toString();
    const Reply reply = readAppReply(err, result);
    emit sigChangeRoot(reply.bSucc, reply.strMsg, apps);
}

void ZELLogicDevice::dealDeviceAppDetailCallBack(int err, const ZELHttpData::request_result &result)
{
    const Reply reply = readAppReply(err, result);
    std::list<app_info> apps;
    if (reply.bSucc) {
        const QJsonArray list =
            reply.root.value(QLatin1String("result")).toObject().value(QLatin1String("appList")).toArray();
        for (const QJsonValue &value : list)
            apps.push_back(LogicStruct::parseAppDetail(value.toObject()));
    }
    emit sigDeviceAppDetail(reply.bSucc, reply.strMsg, apps);
}

void ZELLogicDevice::dealEditDeviceCallBack(int err, const ZELHttpData::request_result &result)
{
    const Reply reply = readReply(err, result);
    if (reply.bSucc) {
        // The new name comes from the request that was sent, not from the reply.
        const QJsonObject sent = echoedBody(result);
        ZELGroupDeviceModel::instance()->updateDeviceName(
            sent.value(QLatin1String("userItemId")).toVariant().toLongLong(),
            sent.value(QLatin1String("name")).toString());
    }
    emit sigRename(reply.bSucc, reply.strMsg);
}

void ZELLogicDevice::dealRebootCallBack(int err, const ZELHttpData::request_result &result)
{
    const Reply reply = readReply(err, result);
    emit sigReboot(reply.bSucc, reply.strMsg);
}

void ZELLogicDevice::dealResetCallBack(int err, const ZELHttpData::request_result &result)
{
    const Reply reply = readReply(err, result);
    emit sigReset(reply.bSucc, reply.strMsg);
}

void ZELLogicDevice::dealSerchCallBack(int err, const ZELHttpData::request_result &result)
{
    const Reply reply = readReply(err, result);
    std::list<device_node> found;
    if (reply.bSucc) {
        const QJsonArray items =
            reply.root.value(QLatin1String("result")).toObject().value(QLatin1String("userItems")).toArray();
        for (const QJsonValue &value : items)
            found.push_back(LogicStruct::parseDeviceNode(value.toObject()));
    }
    // The keyword comes from the request that was sent.
    emit sigSerch(reply.bSucc, reply.strMsg, found, echoedBody(result).value(QLatin1String("keyword")).toString());
}

void ZELLogicDevice::dealBatchCallBack(int err, const ZELHttpData::request_result &result)
{
    const Reply reply = readReply(err, result);
    emit sigBatchOperate(reply.bSucc, reply.strMsg);
}

void ZELLogicDevice::dealOpenRootCallBack(int err, const ZELHttpData::request_result &result)
{
    const Reply reply = readReply(err, result);
    emit sigOpenRoot(reply.bSucc, reply.strMsg);
}

void ZELLogicDevice::dealCloseRootCallBack(int err, const ZELHttpData::request_result &result)
{
    const Reply reply = readReply(err, result);
    emit sigCloseRoot(reply.bSucc, reply.strMsg);
}
