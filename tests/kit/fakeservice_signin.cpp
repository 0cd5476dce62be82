// The fake service's sign-in, the one call the login page makes itself.
#include "fakeservice.h"

#include <QJsonDocument>

namespace testkit {

namespace {

constexpr int kSuccess = 10000;
constexpr int kBadCredentials = 10010;

void addHeader(ScriptedReply &reply, const QByteArray &name, const QByteArray &value)
{
    reply.headers.append(qMakePair(name, value));
}

// A page loaded from a local file has the origin "null"; a real service lets
// its own pages call it with their cookie.
void allowPageOrigin(const RecordedRequest &req, ScriptedReply &reply)
{
    const QByteArray origin = req.header("Origin");
    addHeader(reply, "Access-Control-Allow-Origin", origin.isEmpty() ? QByteArray("null") : origin);
    addHeader(reply, "Access-Control-Allow-Credentials", "true");
    addHeader(reply, "Vary", "Origin");
}

ScriptedReply envelope(int code, const QString &msg, const QJsonValue &result)
{
    const QJsonObject body{{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg},
                           {QStringLiteral("result"), result}};
    return ScriptedReply::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

} // namespace

QByteArray FakeService::signInPath()
{
    return QByteArrayLiteral("/pc_native/user/login");
}

void FakeService::addAccount(const QString &account, const QString &password, qint64 uid, const QString &token)
{
    QMutexLocker lock(&m_mutex);
    m_accounts.insert(account, {password, uid, token});
}

bool FakeService::answersSignIn(const RecordedRequest &req, ScriptedReply &reply)
{
    if (req.path != signInPath())
        return false;
    if (req.method == "OPTIONS") {
        reply = ScriptedReply::text(QByteArray(), 204);
        reply.headers.clear();
        addHeader(reply, "Access-Control-Allow-Methods", "POST");
        addHeader(reply, "Access-Control-Allow-Headers", "Content-Type");
        addHeader(reply, "Access-Control-Max-Age", "600");
        allowPageOrigin(req, reply);
        return true;
    }
    if (req.method != "POST") {
        reply = ScriptedReply::json(R"({"status":405,"error":"Method Not Allowed"})", 405);
        return true;
    }

    QMutexLocker lock(&m_mutex);
    const auto failure = m_failures.constFind(req.path);
    if (failure != m_failures.constEnd()) {
        reply = failureReply(*failure);
    } else {
        const QJsonObject body = QJsonDocument::fromJson(req.body).object();
        const QString account = body.value(QStringLiteral("account")).toString();
        const auto known = m_accounts.constFind(account);
        if (account.isEmpty() || known == m_accounts.constEnd() ||
            body.value(QStringLiteral("password")).toString() != known->password) {
            reply = envelope(kBadCredentials, QStringLiteral("账号或密码错误"), QJsonValue::Null);
        } else {
            m_requiredToken = known->token;
            reply = envelope(kSuccess, QStringLiteral("成功"),
                             QJsonObject{{QStringLiteral("account"), account},
                                         {QStringLiteral("authInfoStr"), known->token},
                                         {QStringLiteral("uid"), QString::number(known->uid)}});
        }
    }
    allowPageOrigin(req, reply);
    return true;
}

} // namespace testkit
