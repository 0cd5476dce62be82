// What the web tests share: a main() fit for the web engine, a folder with the
// program's pages and a configuration that points at a fake service, and small
// helpers to wait for a page and run script in it.
#pragma once

#include "fakeservice.h"
#include "tempappfolder.h"
#include "urlcatcher.h"
#include "zelbasepopupwid.h"
#include "zelwebpage.h"

#include <QApplication>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtTest>

#include <functional>
#include <memory>

class QWebEnginePage;
class ZELWebViewBase;

namespace testkit {

// Sets what the web engine needs to run headless (as root too), asks for
// shared OpenGL contexts and adds the program's engine switches as main does;
// call before the application object exists.
void prepareWebEngine(int &argc, char **&argv);
// prepareWebEngine(), then runs a test object of type Test in a QApplication.
// The object is made after the application object, so it goes first, as with
// QTEST_MAIN: what it holds (servers on threads of their own) is freed while
// those threads still deliver the calls that free it.
template <typename Test>
int runWebEngineTest(int argc, char **argv)
{
    prepareWebEngine(argc, argv);
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

// A temporary settings and working folder holding the program's resources,
// with the API base URL set to `baseUrl` (and business space 0).
class WebEnvironment
{
public:
    WebEnvironment();
    bool isValid() const { return m_valid; }
    TempAppFolder &folder() { return m_folder; }
    static void configure(const QString &baseUrl, int businessSpace = 0);

private:
    TempAppFolder m_folder;
    bool m_valid = false;
};

// Runs script in the page and waits for its value (invalid on time-out).
QVariant runJs(QWebEnginePage *page, const QString &script, int timeoutMs = 5000);
// Polls `script` until it gives true.
bool waitForJs(QWebEnginePage *page, const QString &script, int timeoutMs = 10000);
// Waits until the view's page has connected to its bridge (window.nativeObj)
// and connected to onPageClose.
bool waitForBridge(ZELWebViewBase *view, int timeoutMs = 15000);

// The web engine trusts certificates on its own and does not see
// ScopedTrustedTestCa. This page accepts the kit's TLS test certificate, and no
// other one, where the engine reports a certificate error; otherwise it is the
// program's page with its rules. The engine then trusts that certificate for
// its host for the rest of the process.
class TestCertificatePage : public ZELWebPage
{
public:
    using ZELWebPage::ZELWebPage;

protected:
    bool certificateError(const QWebEngineCertificateError &error) override;
};
// Gives the view a TestCertificatePage; call before setChannel and loadUrl.
void trustTestCertificate(ZELWebViewBase *view);

// An HTML page for a test server to send, with headers of its own.
ScriptedReply htmlReply(const QByteArray &body, const HeaderList &headers = {});

// The main window's part in a popup: a window with a 5-pixel drop-shadow border
// that popups cover.
class StandInMainWid : public ZELBaseWid, public ZELShadowMarginsHost
{
public:
    explicit StandInMainWid(const QSize &size = QSize(1200, 800)) { resize(size); }
    QMargins getShadowMargins() const override { return {5, 5, 5, 5}; }

protected:
    void initUi() override {}
    void initStyle() override {}
    void initSize() override {}
};

} // namespace testkit
