#include "zellogicbase.h"

#include "zelconfig.h"
#include "zelhttpmanage.h"
#include "zellogicthreadpool.h"
#include "zelusermodel.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QThread>
#include <QtDebug>

#include <atomic>

namespace {

std::atomic<qint64> g_lastOwnerId{0};

const QHash<int, QString> &pathTable()
{
    static const QHash<int, QString> table = {
        {1, QStringLiteral("/pc/deviceGroup/listGroupsDevices")},
        {2, QStringLiteral("/cloud_device/batch/app/launch")},
        {3, QStringLiteral("/cloud_device/batch/app/stop")},
        {4, QStringLiteral("/cloud_device/batch/app/unInstall")},
        {5, QStringLiteral("/cloud_device/batch/reset")},
        {6, QStringLiteral("/cloud_device/batch/reboot")},
        {7, QStringLiteral("/batch/new/phone/root/updateRoots")},
        {8, QStringLiteral("/batch/new/phone/root/updateRoots")},
        {10, QStringLiteral("/cloud_device/batch/rename")},
        {11, QStringLiteral("/deviceGroup/add")},
        {12, QStringLiteral("/deviceGroup/modify")},
        {13, QStringLiteral("/deviceGroup/changeGroup")},
        {14, QStringLiteral("/deviceGroup/listDevicesByCidOrTitle")},
        {15, QStringLiteral("/cloud_device/rename")},
        {16, QStringLiteral("/proxy/monitor/client/app/updateRoots")},
        {17, QStringLiteral("/api/sensor/runAndStop")},
        {18, QStringLiteral("/pc_native/version_upgrade/find")},
        {19, QStringLiteral("/cloud_device/play")},
        {20, QStringLiteral("/cloud_device/screenshot")},
        {21, QStringLiteral("/cloud_device/baidu/session/apply")},
        {101, QStringLiteral("/deviceGroup/list")},
        {102, QStringLiteral("/proxy/deal/monitor/getAppList")},
        {103, QStringLiteral("/proxy/monitor/client/app/details")},
        {104, QStringLiteral("/cloud_device/reboot")},
        {105, QStringLiteral("/cloud_device/reset")},
        {106, QStringLiteral("/deviceGroup/delete")},
        {107, QStringLiteral("/customer_service/info")},
    };
    return table;
}

} // namespace

ZELLogicBase::ZELLogicBase(QObject *parent)
    : QObject(parent)
    , m_nOwnerId(++g_lastOwnerId)
{
    QThread *logicThread = ZELLogicThreadPool::instance()->getLogicThread();
    if (!logicThread)
        qWarning("ZELLogicBase: the logic threads are not running; replies will not be handled");
    moveToThread(logicThread);
    connect(ZELHttpManage::instance(), &ZELHttpManage::sigRequestRes, this, &ZELLogicBase::sltGetCallBack);
}

ZELLogicBase::~ZELLogicBase() = default;

QString ZELLogicBase::getRequestPath(int type)
{
    return pathTable().value(type);
}

QString ZELLogicBase::getRequestUrl(int type)
{
    return ZELConfig::instance()->getDoMain() + getRequestPath(type);
}

namespace {

void writeJson(const QVariant &value, QByteArray &out)
{
    switch (value.userType()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        out += '{';
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it != map.begin())
                out += ',';
            writeJson(it.key(), out);
            out += ':';
            writeJson(it.value(), out);
        }
        out += '}';
        return;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        out += '[';
        for (int i = 0; i < list.size(); ++i) {
            if (i > 0)
                out += ',';
            writeJson(list.at(i), out);
        }
        out += ']';
        return;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
        out += QByteArray::number(value.toLongLong());
        return;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        out += QByteArray::number(value.toULongLong());
        return;
    default: {
        // Strings, doubles, booleans and null exactly as Qt writes them.
        const QByteArray one =
            QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact);
        out += one.mid(1, one.size() - 2);
    }
    }
}

} // namespace

QString ZELLogicBase::compactJson(const QVariantMap &body)
{
    QByteArray out;
    writeJson(body, out);
    return QString::fromUtf8(out);
}

QString ZELLogicBase::percentEncode(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(QByteArray(), QByteArray(), '%'));
}

QString ZELLogicBase::encodeQuery(const QMap<QString, QString> &query)
{
    // QMap walks its keys in ascending order of QString's own comparison.
    QStringList pairs;
    pairs.reserve(query.size());
    for (auto it = query.constBegin(); it != query.constEnd(); ++it)
        pairs << percentEncode(it.key()) + QLatin1Char('=') + percentEncode(it.value());
    return pairs.join(QLatin1Char('&'));
}

ZELLogicBase::Reply ZELLogicBase::readReply(int err, const ZELHttpData::request_result &result,
                                            const QString &networkText)
{
    Reply reply;
    reply.strMsg = networkText;
    if (err != 0)
        return reply;
    const QJsonDocument doc = QJsonDocument::fromJson(result.response.toUtf8());
    if (!doc.isObject())
        return reply;
    reply.root = doc.object();
    const QJsonValue code = reply.root.value(QLatin1String("code"));
    if (code.isDouble() && code.toDouble() == kSuccessCode) {
        reply.bSucc = true;
        reply.strMsg.clear();
        return reply;
    }
    const QString msg = reply.root.value(QLatin1String("msg")).toString();
    if (!msg.isEmpty())
        reply.strMsg = msg;
    return reply;
}

void ZELLogicBase::sendRequest(int type, const QString &body, const QMap<QString, QString> &query, bool form)
{
    ZELHttpData::request_param param;
    param.url = getRequestUrl(type);
    param.query = query;
    param.body = body;
    param.form = form;
    param.type = type;
    param.owner = m_nOwnerId;
    param.method = type <= kLastPostType ? 0 : 1;
    param.authInfo = ZELUserModel::Instance()->getAuthInfo();
    const QString queryText = encodeQuery(query);
    if (!queryText.isEmpty())
        param.url += QLatin1Char('?') + queryText;
    ZELHttpManage::instance()->request(param);
}

void ZELLogicBase::sltGetCallBack(ZELHttpData::request_result result)
{
    if (result.owner != m_nOwnerId)
        return;
    httpCallBack(result.type, result.err, result);
}
