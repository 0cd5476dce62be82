// The widget that hosts one local page with its bridge. It shows only the
// program's own pages and the service (see ZELWebPage). A host closes it
// through closePage, which asks the page; the page decides, and the user's
// second request (a new press, not a repeat of the first) closes it at once.
//
// Whether the page listens to that question is known per document: each new
// document the main frame shows gets the bridge on a web channel of its own,
// which carries onPageClose only once that document connects to it. The
// channel keeps a connection for as long as it lives, whatever document made
// it, so a document after a listening one would otherwise count as listening.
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

    // Registers `bridge` as "nativeObj" for the page the view has now. A
    // bridge without parent becomes the view's and goes with it. Called once,
    // before loadUrl.
    void setChannel(QObject *bridge);
    void loadUrl(const QString &url);
    // Asks the page (onPageClose), which closes through onJsClose or keeps
    // itself open. Closes at once without a bridge, while the document shown
    // does not listen for the question (nobody would answer: not yet
    // connected, another site's page, an error page, or nothing left after
    // the page's process ended), and when the page was already asked and the
    // user pressed again: a page that declines or never answers must not
    // leave the user without a way out. A key's auto-repeat and the second
    // press of a double click are the first request still, not a second one.
    // A navigation that keeps the document shown (a refused address, 204 No
    // Content, a download, a link handed to the browser, a place in the page)
    // keeps its answer.
    void closePage() override;

    ZELWebChannel *bridge() const { return m_bridge; }
    QWebEngineView *webView() const { return m_webView; }

signals:
    void sigClose();
    void sigFunctionClicked(int action, QString data);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool pageListens() const;
    // Puts the bridge on a new web channel for the document now shown; the
    // connections the document before made go with the old one.
    void publishBridge();

    QPointer<QObject> m_published; // what setChannel registered
    QPointer<ZELWebChannel> m_bridge;
    QWebChannel *m_channel = nullptr;
    QWebEngineView *m_webView = nullptr;
    bool m_closeAsked = false;
    bool m_pressIsNew = false; // the user's latest press, watched once the page was asked
};
