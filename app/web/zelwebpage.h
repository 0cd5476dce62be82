// The page every web view shows. It stays, in every frame, on the program's
// own pages and the service. Whatever else it tries to show goes to the system
// browser when the user followed a web link, and nowhere otherwise. New windows
// never open inside the program.
#pragma once

#include <QWebEnginePage>

class ZELWebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    ZELWebPage(QWebEngineProfile *profile, QObject *parent);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
};
