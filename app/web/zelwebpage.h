// The page every web view shows. The main frame stays on the program's own
// pages and the service; a sub-frame of such a page may also show any https
// address (a payment or captcha frame of another site), because the bridge is
// published to the main frame only and another origin cannot reach into it.
// Whatever else a page tries to show goes to the system browser when the user
// followed a web link, and nowhere otherwise. A new window's address goes to
// the system browser; the window never opens inside the program.
//
// The page also says when a new document replaces the one its main frame
// shows (an error page included), which the engine's load signals do not: a
// load that ends without a document of its own (a refused address, 204 No
// Content, a download, a link handed to the browser, a stopped load) starts
// and fails as one that leaves an error page does, and a load that begins
// while another runs starts nothing of its own.
#pragma once

#include <QWebEnginePage>

class ZELWebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    ZELWebPage(QWebEngineProfile *profile, QObject *parent);
    ~ZELWebPage() override;

signals:
    // Emitted as the main frame's new document is made, before any script
    // of the document runs.
    void documentCreated();

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    // What the page's own script writes to the console when a document is
    // made; random for each page, so that no document or frame can write it.
    QString m_documentMark;
};
