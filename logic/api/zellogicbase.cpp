#include "zellogicbase.h"

#include "zelconfig.h"
#include "zelhttpmanage.h"
#include "zellogging.h"
#include "zellogicthreadpool.h"
#include "zelrequesttypes.h"
#include "zelusermodel.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QThread>

#include <atomic>

namespace {

std::atomic<qint64> g_lastOwnerId{0};

// The reply body as a JSON document, read from the bytes as received when the
// HTTP library kept them: valid UTF-8 parses exactly as its decoded text does,
// without encoding megabytes of text again. Bytes the parser refuses (not
// UTF-8, not JSON) may read differently from their decoded text: those are
// read from the text, as they always were.
QJsonDocument readDocument(const ZELHttpData::request_result &result)
{
    const QByteArray &bytes = result.responseData;
    if (!bytes.isEmpty()) {
        QJsonDocument doc = QJsonDocument::fromJson(bytes);
        if (doc.isObject())
            return doc;
    }
    return QJsonDocument::fromJson(result.response.toUtf8());
}

} // namespace

ZELLogicBase::ZELLogicBase(QObject *parent)
    : QObject(parent)
    , m_nOwnerId(++g_lastOwnerId)
{
    QThread *logicThread = ZELLogicThreadPool::instance()->getLogicThread();
    if (!logicThread)
        qCWarning(lcZelApi) << "the logic threads are not running; replies will not be handled";
    moveToThread(logicThread);
    // By name, not by member pointer: Qt 5.15 keeps, for good, the slot object
    // of a member-pointer connection whose receiver goes on its thread while
    // another thread queues a result to it, and results are broadcast to
    // every caller while callers come and go with their popups.
    connect(ZELHttpManage::instance(), SIGNAL(sigRequestRes(ZELHttpData::request_result)), this,
            SLOT(sltGetCallBack(ZELHttpData::request_result)));
}

ZELLogicBase::~ZELLogicBase() = default;

QString ZELLogicBase::getRequestPath(int type)
{
    return ZELRequest::path(type);
}

QString ZELLogicBase::getRequestUrl(int type)
{
    return ZELConfig::instance()->getDoMain() + getRequestPath(type);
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
    const QJsonDocument doc = readDocument(result);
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
    param.method = static_cast<int>(ZELRequest::verbOf(type));
    param.authInfo = ZELUserModel::Instance()->getAuthInfo();
    const QString queryText = encodeQuery(query);
    if (!queryText.isEmpty())
        param.url += QLatin1Char('?') + queryText;
    qCDebug(lcZelApi).noquote() << "request" << type << ZELRequest::name(type);
    ++m_nPending;
    ZELHttpManage::instance()->request(param);
}

void ZELLogicBase::sltGetCallBack(ZELHttpData::request_result result)
{
    if (result.owner != m_nOwnerId)
        return;
    httpCallBack(result.type, result.err, result);
    // A parser that sends the next request of a chain counted it before this.
    if (--m_nPending == 0 && m_bReleased)
        deleteLater();
}

void ZELLogicBase::releaseWhenAnswered()
{
    // Decided on this caller's thread, where the answers are counted down, so
    // an answer handled meanwhile is not missed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bReleased = true;
            if (m_nPending.load() == 0)
                deleteLater();
        },
        Qt::QueuedConnection);
}
