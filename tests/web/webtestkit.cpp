/*
 * Prepares the process for headless web engine tests and gives helpers that drive a page from test
 * code. prepareWebEngine must run before the application object exists. runJs turns the engine's
 * asynchronous script callback into a blocking call by spinning a local event loop. waitForJs
 * polls runJs, and waitForBridge builds on waitForJs to wait for the page's native bridge.
 * TestCertificatePage and trustTestCertificate let the engine accept the kit's test certificate.
 */
#include "webtestkit.h"

#include "apifixture.h"
#include "skinresources.h"
#include "zelwebengineswitches.h"
#include "zelwebviewbase.h"

#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

namespace testkit {

void prepareWebEngine(int &argc, char **&argv)
{
    // Each variable is set only when unset, so a value from the caller's environment wins; the
    // sandbox is turned off only under an effective uid of 0.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    zelweb::addEngineSwitches(argc, argv);
}

WebEnvironment::WebEnvironment()
{
    m_valid = m_folder.isValid() && linkResourcesInto(m_folder.workingDir());
}

void WebEnvironment::configure(const QString &baseUrl, int businessSpace)
{
    apitest::Environment::configure(baseUrl, businessSpace);
}

QVariant runJs(QWebEnginePage *page, const QString &script, int timeoutMs)
{
    struct State
    {
        QVariant value;
        bool done = false;
        QEventLoop loop;
    };
    // State lives on the heap and is shared with the callback, so an answer that arrives after the
    // time-out still writes into live memory, not a returned stack frame.
    auto state = std::make_shared<State>();
    page->runJavaScript(script, [state](const QVariant &value) {
        state->value = value;
        state->done = true;
        state->loop.quit();
    });
    // On time-out the loop quits with value still an invalid QVariant, which callers read as no
    // answer.
    QTimer::singleShot(timeoutMs, &state->loop, &QEventLoop::quit);
    if (!state->done)
        state->loop.exec();
    return state->value;
}

bool waitForJs(QWebEnginePage *page, const QString &script, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // Each attempt has its own 2-second limit, so the whole wait can run past timeoutMs by up
        // to about 2 s plus the 50 ms pause.
        if (runJs(page, script, 2000).toBool())
            return true;
        QTest::qWait(50);
    }
    return false;
}

bool waitForBridge(ZELWebViewBase *view, int timeoutMs)
{
    // Once the script sees the bridge, a view without a bridge object has no listener to wait for,
    // so only the script check decides.
    if (!waitForJs(view->webView()->page(), QStringLiteral("typeof window.nativeObj === 'object'"), timeoutMs))
        return false;
    // The page connects to onPageClose right after it has the bridge.
    return !view->bridge() || QTest::qWaitFor([view] { return view->bridge()->hasPageCloseListener(); }, timeoutMs);
}

bool TestCertificatePage::certificateError(const QWebEngineCertificateError &error)
{
    const QList<QSslCertificate> chain = error.certificateChain();
    // Returning true accepts the certificate; only an overridable error whose leaf certificate
    // equals the kit's test certificate qualifies.
    return error.isOverridable() && !chain.isEmpty() && chain.first() == TestCertificate::get().certificate;
}

void trustTestCertificate(ZELWebViewBase *view)
{
    QWebEngineView *webView = view->webView();
    // The new page reuses the old page's profile and is parented to the view.
    webView->setPage(new TestCertificatePage(webView->page()->profile(), webView));
}

ScriptedReply htmlReply(const QByteArray &body, const HeaderList &headers)
{
    ScriptedReply reply = ScriptedReply::text(body);
    // The HTML content type comes first, and the caller's headers follow it.
    reply.headers = HeaderList{{"Content-Type", "text/html;charset=UTF-8"}} + headers;
    return reply;
}

} // namespace testkit
