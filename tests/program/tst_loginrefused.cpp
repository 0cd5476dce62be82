// A refused login ends the program with 0 after the whole shut-down: at start
// (no saved login), and at a re-login (ZEL_RELOGIN: a saved login, then
// "退出" and the dialog closed).
#include "programtestkit.h"

#include "screens.h"
#include "standincontrol.h"
#include "zelapplication.h"
#include "zelloginwid.h"
#include "zelmainwid.h"
#include "zelobject.h"

#include <QPushButton>
#include <QtTest>

using testkit::ProgramEnvironment;

class TstLoginRefused : public QObject
{
    Q_OBJECT

private slots:
    void closingTheLoginDialogEndsTheProgram();
};

void TstLoginRefused::closingTheLoginDialogEndsTheProgram()
{
    ProgramEnvironment env;
    QVERIFY(env.isValid());
#ifdef ZEL_RELOGIN
    ProgramEnvironment::saveLogin();
#endif
    ZELObject::setShutdownPollMs(50);
    auto &app = static_cast<ZELApplication &>(*qApp);

    bool dialogClosed = false;
    const auto closeDialog = [&] {
        ZEL_STEP_WAIT(testkit::findLoginDialog(), 15000);
        ZEL_STEP(!testkit::findMainWindow());
        // The picture shows the page the user meets, not the empty view
        // before it has loaded.
        ZEL_STEP(testkit::waitForBridge(testkit::findLoginDialog()->webView()));
        QTest::qWait(1000); // the web view paints a moment after the page loaded
#ifdef ZEL_RELOGIN
        testkit::saveScreen(testkit::findLoginDialog(), QStringLiteral("login_again"));
#else
        testkit::saveScreen(testkit::findLoginDialog(), QStringLiteral("login_at_start"));
#endif
        testkit::findLoginDialog()->findChild<QPushButton *>(QStringLiteral("pushButton_close"))->click();
        dialogClosed = true;
        return true;
    };
#ifdef ZEL_RELOGIN
    testkit::whenLoopRuns([&] {
        ZELMainWid *window = testkit::findMainWindow();
        ZEL_STEP(window);
        testkit::soon(closeDialog);
        window->findChild<QPushButton *>(QStringLiteral("pushButton_exitLogin"))->click();
        ZEL_STEP(!ZELObject::instance()->getMainWid());
        return true;
    });
#else
    testkit::whenLoopRuns(closeDialog);
#endif
    const int result = runApp(app);

    QVERIFY(dialogClosed);
    QCOMPARE(result, 0);
    QVERIFY(!testkit::findMainWindow());
    QVERIFY(!ZELObject::instance()->getMainWid());
    // The shut-down ran in full: both SDKs went, nothing left alive.
    QCOMPARE(standin::journalCount(QStringLiteral("KSCLOUD_ENV_Deinit")), 1);
    QCOMPARE(standin::liveObjectCount(QStringLiteral("stream")), 0);
    QCOMPARE(standin::violations(), QStringList());
}

int main(int argc, char **argv)
{
    return testkit::runProgramTest<TstLoginRefused>(argc, argv);
}

#include "tst_loginrefused.moc"
