// The widget that hosts one local page with its bridge. It shows only the
// program's own pages and the service (see ZELWebPage). A host closes it
// through closePage, which asks the page; the page decides, and the user's
// second request (a new press, not a repeat of the first) closes it at once.
#pragma once

#include "zelbasepopupwid.h"
#include "zelwebchannel.h"

#include <QPointer>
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
    // Asks the page (onPageClose), which closes through onJsClose or keeps
    // itself open. Closes at once without a bridge, while the page has not
    // loaded or does not listen for the question (nobody would answer), after
    // a failed load, and when the page was already asked and the user pressed
    // again: a page that declines or never answers must not leave the user
    // without a way out. A key's auto-repeat and the second press of a double
    // click are the first request still, not a second one.
    void closePage() override;

    ZELWebChannel *bridge() const { return m_bridge; }
    QWebEngineView *webView() const { return m_webView; }
    bool loadFailed() const { return m_loadFailed; }

signals:
    void sigClose();
    void sigFunctionClicked(int action, QString data);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool pageListens() const;
    // Drops the connections the page before made to the bridge.
    void republishBridge();

    QPointer<ZELWebChannel> m_bridge;
    QWebChannel *m_channel = nullptr;
    QWebEngineView *m_webView = nullptr;
    bool m_loadFailed = false;
    bool m_loaded = false;     // the page in the view finished loading
    bool m_closeAsked = false;
    bool m_pressIsNew = false; // the user's latest press, watched once the page was asked
};
