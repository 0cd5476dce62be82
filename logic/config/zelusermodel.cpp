#include "zelusermodel.h"

#include "zelconfig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QVariant>

ZELUserModel *ZELUserModel::Instance()
{
    // Never destroyed: requests on logic threads may read the token while the process ends.
    static ZELUserModel *const model = new ZELUserModel;
    return model;
}

ZELUserModel::ZELUserModel() = default;

void ZELUserModel::setLoginRst(const QString &json)
{
    const QJsonObject obj = QJsonDocument::fromJson(json.toUtf8()).object();
    const QString account = obj.value(QLatin1String("account")).toString();
    const QString token = obj.value(QLatin1String("authInfoStr")).toString();
    const qint64 userId = obj.value(QLatin1String("uid")).toVariant().toLongLong();
    QString openId;
    {
        QMutexLocker lock(&m_mutex);
        m_account = account;
        m_authInfo = token;
        m_userId = userId;
        openId = m_openId;
    }
    ZELConfig::instance()->initUserConfig(account);
    ZELConfig::instance()->setLoginInfo(userId, account, token, openId);
}

void ZELUserModel::setAutoInfo(qint64 id, const QString &account, const QString &openId, const QString &token)
{
    QMutexLocker lock(&m_mutex);
    m_account = account;
    m_userId = id;
    m_authInfo = token;
    m_openId = openId;
}

bool ZELUserModel::isAutoLogin()
{
    QString account;
    {
        QMutexLocker lock(&m_mutex);
        if (m_account.isEmpty() || m_authInfo.isEmpty())
            return false;
        account = m_account;
    }
    ZELConfig::instance()->initUserConfig(account);
    return true;
}

QString ZELUserModel::getAuthInfo() const
{
    QMutexLocker lock(&m_mutex);
    return m_authInfo;
}

QString ZELUserModel::getAccount() const
{
    QMutexLocker lock(&m_mutex);
    return m_account;
}

qint64 ZELUserModel::getUserId() const
{
    QMutexLocker lock(&m_mutex);
    return m_userId;
}

QString ZELUserModel::getOpenId() const
{
    QMutexLocker lock(&m_mutex);
    return m_openId;
}

void ZELUserModel::clear()
{
    QMutexLocker lock(&m_mutex);
    m_userId = 0;
    m_account.clear();
    m_authInfo.clear();
    m_openId.clear();
}
