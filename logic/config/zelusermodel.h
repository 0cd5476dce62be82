// The logged-in user: id, account, login token and open id. Every request reads
// the token on a logic thread while login and logout write the record on the
// GUI thread, so the record is read and written under a lock.
#pragma once

#include "zellogic_global.h"

#include <QMutex>
#include <QObject>
#include <QString>

class ZELLOGIC_EXPORT ZELUserModel : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELUserModel)

public:
    // Created on first use and never destroyed.
    static ZELUserModel *Instance();

    // Takes the login page's result ({"account", "authInfoStr", "uid"}), loads
    // the account's settings and saves the login.
    void setLoginRst(const QString &json);
    // Takes the saved login as it was read at start-up.
    void setAutoInfo(qint64 id, const QString &account, const QString &openId, const QString &token);
    // True when an account and a token are held; then the account's settings are loaded.
    bool isAutoLogin();

    QString getAuthInfo() const;
    QString getAccount() const;
    qint64 getUserId() const;
    QString getOpenId() const;

    void clear();

private:
    ZELUserModel();

    mutable QMutex m_mutex;
    qint64 m_userId = 0;
    QString m_account;
    QString m_authInfo;
    QString m_openId;
};
