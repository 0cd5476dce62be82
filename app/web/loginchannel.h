// The login page's bridge. The page signs in at the service itself and hands
// the result here; only a result that names an account and carries a token fit
// for the cookie header is taken, and the page is told when one is refused.
#pragma once

#include "zelwebchannel.h"

class LoginChannel : public ZELWebChannel
{
    Q_OBJECT

public:
    explicit LoginChannel(QObject *parent = nullptr);

    // A login result the user model may take: a JSON object with a non-empty
    // "account" and a non-empty "authInfoStr" without control characters, ";" or ",".
    static bool isAcceptableResult(const QString &strInfo);

signals:
    void sigLoginSucc();

public slots:
    // Stores an acceptable result in the user model (which saves the login),
    // puts the new login cookie into the pages' store and emits sigLoginSucc;
    // returns false and stores nothing otherwise.
    bool onJsLoginResult(QString strInfo);
    // Opens a web address in the system browser; other addresses are dropped.
    void onOpenUrl(QString strUrl);
};
