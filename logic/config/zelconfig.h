// The process-wide configuration store: the service settings, the settings of
// the account that logged in last, and the saved login, each kept in an INI
// file under the user's application data folder and written back at every change.
// No lock: the service settings are read once at start-up on the GUI thread,
// before the logic threads run anything, and only read afterwards; the
// account's values and the saved login are written on the GUI thread.
#pragma once

#include "zellogic_global.h"

#include <QObject>
#include <QString>
#include <QStringList>

class ZELLOGIC_EXPORT ZELConfig : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELConfig)

public:
    // Created on first use and never destroyed.
    static ZELConfig *instance();

    // Creates the settings folder and the service file if absent, then reads
    // the service settings. May be called again to re-read them.
    void initConfig();
    // Makes `account` the current account and reads its settings.
    void initUserConfig(QString account);
    // Applies the reset marker, reads the saved login and hands it to the user model.
    void initAutoLogin();

    // Saves the login; the token is stored protected, and not at all when it cannot be.
    void setLoginInfo(const qint64 &id, const QString &account, const QString &token, const QString &openId);
    void setMainSyncPhoneId(const QString &cid);
    void setNeedTipForRoot(bool need);
    // Puts a package name, as given, at the head of the current account's recent
    // list (at most five). A name holding "#" (the separator of the stored
    // list) is refused: false, and nothing changes.
    bool insertAppName(QString name);

    QString getAccessKey() const;
    QString getAccessKeyId() const;
    QString getDoMain() const;
    int getBusinessSpace() const;
    QString getSyncMainId() const;
    // The recent package names, newest first, as stored: an account with none
    // yet has one empty name.
    QStringList getAppList() const;
    bool isNeedTipsForRootChange() const;

    // The folder that holds every settings file ("<application data>/zel").
    static QString settingsFolder();
    // The per-account settings file of `account`. Accounts that are not plain
    // names, or that would land on another settings file or on a device, are encoded.
    static QString accountFilePath(const QString &account);

private:
    ZELConfig();

    QString m_accessKeyId;
    QString m_accessKey;
    QString m_syncMain;
    QString m_doMain;
    QString m_account;
    QStringList m_appNames;
    bool m_needTip = true;
    int m_businessSpace = 0;
};
