#include "zelwebviewbase.h"

#include "zeldpitool.h"
#include "zelwebchannel.h"
#include "zelwebpage.h"
#include "zelwebsession.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWebChannel>
#include <QWebEngineView>

ZELWebViewBase::ZELWebViewBase(QWidget *parent)
    : QWidget(parent)
{
    zelweb::applySystemProxy();
    zelweb::putLoginCookie();

    m_webView = new QWebEngineView(this);
    m_webView->setPage(new ZELWebPage(zelweb::sharedProfile(), m_webView));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_webView);

    m_webView->setContextMenuPolicy(Qt::NoContextMenu);
    // Pages are designed for a scale factor of 1.25.
    m_webView->setZoomFactor(ZELDpiTool::getScale() / 1.25);
}

ZELWebViewBase::~ZELWebViewBase()
{
    if (m_closeAsked)
        qApp->removeEventFilter(this);
    // The page goes before the channel and the bridges it publishes.
    delete m_webView;
}

void ZELWebViewBase::setChannel(QObject *bridge)
{
    if (!bridge)
        return;
    m_published = bridge;
    if (!bridge->parent())
        bridge->setParent(this);
    publishBridge();

    QWebEnginePage *page = m_webView->page();
    if (auto *ownPage = qobject_cast<ZELWebPage *>(page))
        connect(ownPage, &ZELWebPage::documentCreated, this, &ZELWebViewBase::publishBridge);
    // Nothing is shown once the page's process has gone; a reload makes a
    // new document.
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &ZELWebViewBase::publishBridge);

    m_bridge = qobject_cast<ZELWebChannel *>(bridge);
    if (m_bridge) {
        connect(m_bridge, &ZELWebChannel::sigClose, this, &ZELWebViewBase::sigClose);
        connect(m_bridge, &ZELWebChannel::sigFunctionClicked, this, &ZELWebViewBase::sigFunctionClicked);
    }
}

void ZELWebViewBase::publishBridge()
{
    if (!m_published)
        return;
    QWebChannel *old = m_channel;
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("nativeObj"), m_published);
    m_webView->page()->setWebChannel(m_channel);
    if (old) {
        // The page has let go of it; its connections to the bridge end now,
        // and it goes once whatever it is doing is done.
        old->deregisterObject(m_published);
        old->deleteLater();
    }
}

void ZELWebViewBase::loadUrl(const QString &url)
{
    m_webView->load(QUrl(url, QUrl::TolerantMode));
}

void ZELWebViewBase::closePage()
{
    if (!m_bridge || !pageListens()) {
        emit sigClose();
        return;
    }
    if (m_closeAsked) {
        if (m_pressIsNew)
            emit sigClose();
        return;
    }
    m_closeAsked = true;
    // From here on the view tells a new press from a repeat of the one that
    // asked: a held Escape or a double click on the close button must not
    // close a page that declined (an upload still running).
    m_pressIsNew = false;
    qApp->installEventFilter(this);
    emit m_bridge->onPageClose();
}

// The document's script connects to onPageClose once its channel is up; the
// channel connects to a bridge's signal only when the document now shown does
// (each document has a channel of its own).
bool ZELWebViewBase::pageListens() const
{
    return m_bridge && m_bridge->hasPageCloseListener();
}

// Sees every press before the widget it is meant for, so a close request
// knows whether the press that made it was new.
bool ZELWebViewBase::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The window gets the second press of a double click as a press
        // marked so; its widgets get it as a double click.
        m_pressIsNew =
            !static_cast<QMouseEvent *>(event)->flags().testFlag(Qt::MouseEventCreatedDoubleClick);
        break;
    case QEvent::MouseButtonDblClick:
        m_pressIsNew = false;
        break;
    case QEvent::KeyPress:
        m_pressIsNew = !static_cast<QKeyEvent *>(event)->isAutoRepeat();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
