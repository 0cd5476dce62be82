// The widget that hosts one local page with its bridge. It shows only the
// program's own pages and the service (see ZELWebPage).
// A host closes it through closePage, which asks the page first and closes
// anyway when the page cannot or does not answer in time.
#pragma once

#include "zelbasepopupwid.h"
#include "zelwebchannel.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QWebChannel;
class QWebEngineView;

class ZELWebViewBase : public QWidget, public ZELPopupWebPage
{
    Q_OBJECT

public:
    explicit ZELWebViewBase(QWidget *parent = nullptr);
    ~ZELWebViewBase() override;

    // Registers `bridge` as "nativeObj" for the page. A bridge without parent
    // becomes the view's and goes with it. Called once, before loadUrl.
    void setChannel(QObject *bridge);
    void loadUrl(const QString &url);
    // Asks the page (onPageClose) and closes when it calls onJsClose; without a
    // bridge, after a failed load, or when the page stays silent for
    // closeAnswerTimeoutMs, closes at once.
    void closePage() override;

    ZELWebChannel *bridge() const { return m_bridge; }
    QWebEngineView *webView() const { return m_webView; }
    bool loadFailed() const { return m_loadFailed; }

    // How long a page may take to answer onPageClose (3 s unless set).
    static void setCloseAnswerTimeoutMs(int ms);
    static int closeAnswerTimeoutMs();

signals:
    void sigClose();
    void sigFunctionClicked(int action, QString data);

private:
    void emitClose();

    QPointer<ZELWebChannel> m_bridge;
    QWebChannel *m_channel = nullptr;
    QWebEngineView *m_webView = nullptr;
    QTimer m_closeTimer;
    bool m_loadFailed = false;
};
