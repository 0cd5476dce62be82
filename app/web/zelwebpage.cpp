#include "zelwebpage.h"

#include "zelexternalurl.h"
#include "zelwebsession.h"

#include <QDebug>
#include <QWebEngineSettings>

namespace {

// The page the engine gets for a new window. It hands the address the window
// would show to the system browser (web addresses only) and shows nothing.
// The engine adopts it in createWindow and keeps working on its window after
// the navigation was refused, so the page does not delete itself inside one
// of the engine's calls: it asks the engine to close the window, and goes when
// the engine says the window may close; at the latest with the page that
// opened it, its parent.
class WindowCatcher : public QWebEnginePage
{
public:
    WindowCatcher(QWebEngineProfile *profile, QObject *parent)
        : QWebEnginePage(profile, parent)
    {
        zelweb::holdProfile(profile);
        connect(this, &QWebEnginePage::windowCloseRequested, this, &QObject::deleteLater);
    }
    ~WindowCatcher() override { zelweb::releaseProfile(profile()); }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame && !m_handedOver) {
            m_handedOver = true;
            zelweb::openExternalUrl(url);
            // Once the engine is back in its loop: the window is only being set up now.
            QMetaObject::invokeMethod(
                this, [this] { triggerAction(QWebEnginePage::RequestClose); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_handedOver = false;
};

} // namespace

ZELWebPage::ZELWebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    zelweb::holdProfile(profile);
    // The pages call the service from their local files.
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
}

ZELWebPage::~ZELWebPage()
{
    zelweb::releaseProfile(profile());
}

bool ZELWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (zelweb::mayShow(url) || (!isMainFrame && zelweb::mayShowInFrame(url)))
        return true;
    // A script's navigation reaches us as a redirect and is dropped like one.
    if (type == NavigationTypeLinkClicked)
        zelweb::openExternalUrl(url);
    else
        qWarning() << "Web view: navigation refused," << url.scheme() << url.host();
    return false;
}

QWebEnginePage *ZELWebPage::createWindow(WebWindowType)
{
    return new WindowCatcher(profile(), this);
}
