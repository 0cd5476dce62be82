#include "zelwebpage.h"

#include "zelexternalurl.h"
#include "zelwebsession.h"

#include <QDebug>
#include <QWebEngineSettings>

namespace {

// Takes the address a new window would show to the system browser (web
// addresses only) and goes.
class WindowCatcher : public QWebEnginePage
{
public:
    WindowCatcher(QWebEngineProfile *profile, QObject *parent)
        : QWebEnginePage(profile, parent)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        zelweb::openExternalUrl(url);
        deleteLater();
        return false;
    }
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
