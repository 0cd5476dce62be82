// The page every web view shows. The main frame stays on the program's own
// pages and the service; a sub-frame of such a page may also show any https
// address (a payment or captcha frame of another site), because the bridge is
// published to the main frame only and another origin cannot reach into it.
// Whatever else a page tries to show goes to the system browser when the user
// followed a web link, and nowhere otherwise. A new window's address goes to
// the system browser; the window never opens inside the program.
#pragma once

#include <QWebEnginePage>

class ZELWebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    ZELWebPage(QWebEngineProfile *profile, QObject *parent);
    ~ZELWebPage() override;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
};
