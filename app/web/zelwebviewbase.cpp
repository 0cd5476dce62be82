#include "zelwebviewbase.h"

#include "zeldpitool.h"
#include "zelwebchannel.h"
#include "zelwebpage.h"
#include "zelwebsession.h"

#include <QHBoxLayout>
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

    connect(m_webView, &QWebEngineView::loadFinished, this, [this](bool ok) { m_loadFailed = !ok; });
}

ZELWebViewBase::~ZELWebViewBase()
{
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

void ZELWebViewBase::loadUrl(const QString &url)
{
    m_loadFailed = false;
    m_webView->load(QUrl(url, QUrl::TolerantMode));
}

void ZELWebViewBase::closePage()
{
    if (!m_bridge || m_loadFailed || m_closeAsked) {
        emit sigClose();
        return;
    }
    m_closeAsked = true;
    emit m_bridge->onPageClose();
}
