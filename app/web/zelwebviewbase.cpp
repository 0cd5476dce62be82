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

    // A page that is still loading has not connected to its bridge: asking it
    // would go unheard. Whether the page listens is the new page's to say: the
    // web channel connects to a bridge's signal once, for the first page that
    // connects to it, and keeps that connection for every later page of the
    // view. Publishing the bridge anew drops what the page before connected,
    // so the channel carries onPageClose only once the new page connects.
    connect(m_webView, &QWebEngineView::loadStarted, this, [this] {
        m_loaded = false;
        republishBridge();
    });
    connect(m_webView, &QWebEngineView::loadFinished, this, [this](bool ok) {
        m_loaded = ok;
        m_loadFailed = !ok;
    });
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
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("nativeObj"), bridge);
    m_webView->page()->setWebChannel(m_channel);
    if (!bridge->parent())
        bridge->setParent(this);

    m_bridge = qobject_cast<ZELWebChannel *>(bridge);
    if (m_bridge) {
        connect(m_bridge, &ZELWebChannel::sigClose, this, &ZELWebViewBase::sigClose);
        connect(m_bridge, &ZELWebChannel::sigFunctionClicked, this, &ZELWebViewBase::sigFunctionClicked);
    }
}

void ZELWebViewBase::republishBridge()
{
    if (!m_channel || !m_bridge)
        return;
    m_channel->deregisterObject(m_bridge);
    m_channel->registerObject(QStringLiteral("nativeObj"), m_bridge);
}

void ZELWebViewBase::loadUrl(const QString &url)
{
    m_loadFailed = false;
    m_loaded = false;
    m_webView->load(QUrl(url, QUrl::TolerantMode));
}

void ZELWebViewBase::closePage()
{
    if (!m_bridge || m_loadFailed || !m_loaded || !pageListens()) {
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

// The page's script connects to onPageClose once its channel is up; the
// channel connects to a bridge's signal only when the page now shown does (the
// bridge is published anew for every page).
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
