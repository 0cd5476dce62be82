#include "loginchannel.h"

#include "zelexternalurl.h"
#include "zelusermodel.h"
#include "zelwebsession.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

LoginChannel::LoginChannel(QObject *parent)
    : ZELWebChannel(parent)
{
}

bool LoginChannel::isAcceptableResult(const QString &strInfo)
{
    const QJsonDocument doc = QJsonDocument::fromJson(strInfo.toUtf8());
    if (!doc.isObject())
        return false;
    const QJsonObject obj = doc.object();
    const QJsonValue account = obj.value(QLatin1String("account"));
    const QJsonValue token = obj.value(QLatin1String("authInfoStr"));
    return account.isString() && !account.toString().isEmpty() && token.isString() &&
           zelweb::isCookieSafe(token.toString());
}

bool LoginChannel::onJsLoginResult(QString strInfo)
{
    if (!isAcceptableResult(strInfo)) {
        // The text may hold a token: it is not logged.
        qWarning() << "Login result refused: no account or no usable token";
        return false;
    }
    ZELUserModel::Instance()->setLoginRst(strInfo);
    zelweb::putLoginCookie();
    emit sigLoginSucc();
    return true;
}

void LoginChannel::onOpenUrl(QString strUrl)
{
    zelweb::openExternalUrl(QUrl(strUrl, QUrl::TolerantMode));
}
