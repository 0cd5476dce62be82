#include "zelwebpage.h"

#include "zelexternalurl.h"
#include "zelwebsession.h"

#include <QDebug>
#include <QRandomGenerator>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {

// A script world of the page's own: documents cannot see into it, and
// runJavaScript calls of the main world do not reach it.
constexpr quint32 kDocumentWorld = QWebEngineScript::UserWorld + 1;

QString randomMark()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QStringLiteral("zel-document-") +
           QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
}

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

    // Runs as each main-frame document is made (error pages too), before the
    // document's own scripts. Its console line reaches javaScriptConsoleMessage
    // on the same channel as, and so before, anything the document then says
    // to the web channel.
    m_documentMark = randomMark();
    QWebEngineScript mark;
    mark.setName(QStringLiteral("zel-document"));
    mark.setWorldId(kDocumentWorld);
    mark.setInjectionPoint(QWebEngineScript::DocumentCreation);
    mark.setRunsOnSubFrames(false);
    mark.setSourceCode(QStringLiteral("console.log('%1');").arg(m_documentMark));
    scripts().insert(mark);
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

void ZELWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                          int lineNumber, const QString &sourceID)
{
    if (message == m_documentMark) {
        emit documentCreated();
        return;
    }
    QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
}
