// The login cookie over a session of the program: the pages of a saved login's
// main window carry its token to the service; once the user logs out, the
// login page's requests carry none; after the next login the pages carry it
// again. Nothing holding the token in the clear reaches the settings, data or
// cache folders.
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
    void loginCookieEndsWithTheLoginAndComesBackWithTheNext();
};

void TstWebSession::loginCookieEndsWithTheLoginAndComesBackWithTheNext()
{
    ProgramEnvironment env;
    QVERIFY(env.isValid());
    ProgramEnvironment::saveLogin();
    ZELObject::setShutdownPollMs(50);
    auto &app = static_cast<ZELApplication &>(*qApp);
    testkit::FakeService &service = env.service();
    const QByteArray loggedIn = QByteArrayLiteral("auth_info=") + ProgramEnvironment::kToken;

    QByteArray beforeLogout, atLogin, afterLogin;
    bool done = false;
    testkit::whenLoopRuns([&] {
        ZELMainWid *first = testkit::findMainWindow();
        ZEL_STEP(first);
        ZELWebViewBase *popup = openDeveloperPopup();
        ZEL_STEP(popup);
        beforeLogout = cookieLineOfFetch(popup, service, "/probe/before-logout");
        testkit::discardPopups();

        testkit::soon([&] {
            ZEL_STEP_WAIT(testkit::findLoginDialog(), 10000);
            ZELLoginWid *login = testkit::findLoginDialog();
            ZEL_STEP(testkit::waitForBridge(login->webView()));
            atLogin = cookieLineOfFetch(login->webView(), service, "/probe/at-login");
            ZEL_STEP(login->channel()->onJsLoginResult(ProgramEnvironment::loginResult()));
            return true;
        });
        first->findChild<QPushButton *>(QStringLiteral("pushButton_exitLogin"))->click();
        ZELMainWid *second = qobject_cast<ZELMainWid *>(ZELObject::instance()->getMainWid());
        ZEL_STEP(second && second != first);
        popup = openDeveloperPopup();
        ZEL_STEP(popup);
        afterLogin = cookieLineOfFetch(popup, service, "/probe/after-login");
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
    QCOMPARE(afterLogin, loggedIn);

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
