// The login cookie over a session of the program: the pages of a saved login's
// main window carry its token to the service; once the user logs out, the
// login page's requests carry none; after the next login (another account)
// the pages carry that login's token. What a page stored under the first
// account (local and session storage, the HTTP cache) does not reach the
// pages of the next. Nothing holding the token in the clear reaches the
// settings, data or cache folders.
#include "programtestkit.h"

#include "widgetfinders.h"
#include "zelapplication.h"
#include "zelconfig.h"
#include "zelloginwid.h"
#include "loginchannel.h"
#include "zelmainwid.h"
#include "zelobject.h"
#include "zelwebpopup.h"
#include "zelwebviewbase.h"

#include <QDirIterator>
#include <QPushButton>
#include <QStandardPaths>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

using testkit::ProgramEnvironment;

namespace {

// The Cookie line of a request the page sends, with its cookies, to `path` of
// the service; "(not sent)" when none arrived.
QByteArray cookieLineOfFetch(ZELWebViewBase *view, testkit::FakeService &service, const QByteArray &path)
{
    QWebEnginePage *page = view->webView()->page();
    const QString url = service.baseUrl() + QString::fromLatin1(path);
    testkit::runJs(page, QStringLiteral("fetch('%1', {credentials: 'include', cache: 'no-store'})"
                                        ".catch(function () {}); true").arg(url));
    if (!QTest::qWaitFor([&] { return !service.requestsTo(path).isEmpty(); }, 10000))
        return QByteArrayLiteral("(not sent)");
    return service.requestsTo(path).first().header("Cookie");
}

// The page of a web popup, opened over the main window as the device page opens it.
ZELWebViewBase *openDeveloperPopup()
{
    ZELBasePopupWid *frame = openWebPopup(3, QString());
    auto *view = frame ? qobject_cast<ZELWebViewBase *>(frame->content()) : nullptr;
    return view && testkit::waitForBridge(view) ? view : nullptr;
}

// Takes a popup's view to a page of the service's own origin, where the
// service's pages keep their data.
bool showServicePage(ZELWebViewBase *view, testkit::FakeService &service)
{
    const QString url = service.baseUrl() + QStringLiteral("/h5/session-probe");
    testkit::runJs(view->webView()->page(), QStringLiteral("location.href = '%1'; true").arg(url));
    return testkit::waitForJs(view->webView()->page(),
                              QStringLiteral("location.pathname === '/h5/session-probe'"));
}

// What a service page finds of the item kept under `key` and of the response
// of `cachedPath`: "local|session|cache", each the value found or "-".
QString pageDataOf(ZELWebViewBase *view, const QString &key, const QString &cachedPath)
{
    QWebEnginePage *page = view->webView()->page();
    testkit::runJs(page, QStringLiteral("window.cacheProbe = undefined;"
                                        " fetch('%1', {cache: 'only-if-cached', mode: 'same-origin'})"
                                        ".then(function (r) { window.cacheProbe = r.ok ? 'cached' : '-'; },"
                                        " function () { window.cacheProbe = '-'; }); true")
                             .arg(cachedPath));
    if (!testkit::waitForJs(page, QStringLiteral("window.cacheProbe !== undefined")))
        return QStringLiteral("(no answer)");
    return testkit::runJs(page, QStringLiteral("[localStorage.getItem('%1') || '-',"
                                               " sessionStorage.getItem('%1') || '-', window.cacheProbe].join('|')")
                                    .arg(key))
        .toString();
}

QStringList filesHolding(const QStringList &folders, const QByteArray &text)
{
    QStringList found;
    for (const QString &folder : folders) {
        QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
                found.append(file.fileName());
        }
    }
    return found;
}

} // namespace

class TstWebSession : public QObject
{
    Q_OBJECT

private slots:
    void loginCookieAndPageDataEndWithTheLogin();
};

void TstWebSession::loginCookieAndPageDataEndWithTheLogin()
{
    ProgramEnvironment env;
    QVERIFY(env.isValid());
    ProgramEnvironment::saveLogin();
    ZELObject::setShutdownPollMs(50);
    auto &app = static_cast<ZELApplication &>(*qApp);
    testkit::FakeService &service = env.service();
    const QByteArray loggedIn = QByteArrayLiteral("auth_info=") + ProgramEnvironment::kToken;
    const QByteArray otherToken = "token-second-account";
    const QString otherLogin = QStringLiteral(R"({"account":"13900002222","authInfoStr":"%1","uid":"100235"})")
                                   .arg(QLatin1String(otherToken));
    // A response the service lets the engine keep: a phone's screenshot.
    const QString cached = QStringLiteral("/screenshot/%1.jpg").arg(service.phoneCids(1).value(0));

    QByteArray beforeLogout, atLogin, afterLogin;
    QString sameLogin, nextLogin;
    bool done = false;
    testkit::whenLoopRuns([&] {
        ZELMainWid *first = testkit::findMainWindow();
        ZEL_STEP(first);
        ZELWebViewBase *popup = openDeveloperPopup();
        ZEL_STEP(popup);
        beforeLogout = cookieLineOfFetch(popup, service, "/probe/before-logout");
        ZEL_STEP(showServicePage(popup, service));
        QWebEnginePage *page = popup->webView()->page();
        testkit::runJs(page, QStringLiteral("localStorage.setItem('zel-probe', 'first');"
                                            " sessionStorage.setItem('zel-probe', 'first'); window.stored = false;"
                                            " fetch('%1').then(function (r) { return r.blob(); })"
                                            ".then(function () { window.stored = true; }); true")
                                 .arg(cached));
        ZEL_STEP(testkit::waitForJs(page, QStringLiteral("window.stored === true")));
        testkit::discardPopups();
        // Another page of the same login finds them, so the last check can tell.
        popup = openDeveloperPopup();
        ZEL_STEP(popup && showServicePage(popup, service));
        sameLogin = pageDataOf(popup, QStringLiteral("zel-probe"), cached);
        testkit::discardPopups();

        testkit::soon([&] {
            ZEL_STEP_WAIT(testkit::findLoginDialog(), 10000);
            ZELLoginWid *login = testkit::findLoginDialog();
            ZEL_STEP(testkit::waitForBridge(login->webView()));
            atLogin = cookieLineOfFetch(login->webView(), service, "/probe/at-login");
            service.setRequiredToken(QLatin1String(otherToken));
            ZEL_STEP(login->channel()->onJsLoginResult(otherLogin));
            return true;
        });
        first->findChild<QPushButton *>(QStringLiteral("pushButton_exitLogin"))->click();
        ZELMainWid *second = qobject_cast<ZELMainWid *>(ZELObject::instance()->getMainWid());
        ZEL_STEP(second && second != first);
        popup = openDeveloperPopup();
        ZEL_STEP(popup);
        afterLogin = cookieLineOfFetch(popup, service, "/probe/after-login");
        ZEL_STEP(showServicePage(popup, service));
        nextLogin = pageDataOf(popup, QStringLiteral("zel-probe"), cached);
        testkit::discardPopups();

        done = true;
        second->findChild<QPushButton *>(QStringLiteral("pushButton_close"))->click();
        return true;
    });
    const int result = runApp(app);

    QVERIFY(done);
    QCOMPARE(result, 0);
    QCOMPARE(beforeLogout, loggedIn);
    QCOMPARE(atLogin, QByteArray());
    QCOMPARE(afterLogin, QByteArrayLiteral("auth_info=") + otherToken);
    // Session storage is each page's own; local storage and the cache were the profile's.
    QCOMPARE(sameLogin, QStringLiteral("first|-|cached"));
    QCOMPARE(nextLogin, QStringLiteral("-|-|-"));

    const QStringList folders = {ZELConfig::settingsFolder(),
                                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                                 QStandardPaths::writableLocation(QStandardPaths::CacheLocation)};
    QVERIFY(QFile::exists(ZELConfig::settingsFolder() + QStringLiteral("/xxx.ini"))); // the saved login is there
    QCOMPARE(filesHolding(folders, ProgramEnvironment::kToken), QStringList());
}

int main(int argc, char **argv)
{
    return testkit::runProgramTest<TstWebSession>(argc, argv);
}

#include "tst_websession.moc"
