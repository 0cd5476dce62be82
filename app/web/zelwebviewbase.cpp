#include "zelwebviewbase.h"

#include "zeldpitool.h"
#include "zelwebchannel.h"
#include "zelwebpage.h"
#include "zelwebsession.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QWebChannel>
#include <QWebEngineView>

namespace {

int g_closeAnswerTimeoutMs = 3000;

} // namespace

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

    m_closeTimer.setSingleShot(true);
    // The page gets its whole time to answer: a coarse timer may fire 5 % early.
    m_closeTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_closeTimer, &QTimer::timeout, this, [this] {
        qWarning() << "Web view: the page did not answer the close request; closing it";
        emitClose();
    });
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
        connect(m_bridge, &ZELWebChannel::sigClose, this, &ZELWebViewBase::emitClose);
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
    if (!m_bridge || m_loadFailed) {
        emitClose();
        return;
    }
    emit m_bridge->onPageClose();
    if (!m_closeTimer.isActive())
        m_closeTimer.start(g_closeAnswerTimeoutMs);
}

void ZELWebViewBase::emitClose()
{
    m_closeTimer.stop();
    emit sigClose();
}

void ZELWebViewBase::setCloseAnswerTimeoutMs(int ms)
{
    g_closeAnswerTimeoutMs = ms;
}

int ZELWebViewBase::closeAnswerTimeoutMs()
{
    return g_closeAnswerTimeoutMs;
}
