// With the service down from the start, the box "云机信息获取失败" is up over
// the main window and comes back after each retry; closing the window still
// ends the program with 0 after the whole shut-down: by the window's close
// button, clicked where the user clicks it, or (ZEL_DESKTOP_CLOSE) by the
// desktop's close.
#include "programtestkit.h"

#include "standincontrol.h"
#include "widgetfinders.h"
#include "zelapplication.h"
#include "zelconfirmwid.h"
#include "zelmainwid.h"
#include "zelobject.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

using testkit::ProgramEnvironment;

class TstOfflineClose : public QObject
{
    Q_OBJECT

private slots:
    void closingWithTheRetryBoxUpEndsTheProgram();
};

void TstOfflineClose::closingWithTheRetryBoxUpEndsTheProgram()
{
    ProgramEnvironment env;
    QVERIFY(env.isValid());
    ProgramEnvironment::saveLogin();
    env.service().failPath("/pc/deviceGroup/listGroupsDevices", testkit::FakeService::Failure::ServerError);
    ZELObject::setShutdownPollMs(50);
    auto &app = static_cast<ZELApplication &>(*qApp);

    bool closed = false;
    testkit::whenLoopRuns([&] {
        ZELMainWid *window = testkit::findMainWindow();
        ZEL_STEP(window);
        ZEL_STEP_WAIT(testkit::findConfirmBoxes(window).size() == 1, 15000);
        ZEL_STEP(testkit::confirmTitle(testkit::findConfirmBoxes(window).first()) == QStringLiteral("云机信息获取失败"));
#ifdef ZEL_DESKTOP_CLOSE
        QCloseEvent close;
        QCoreApplication::sendEvent(window->windowHandle(), &close);
        ZEL_STEP(close.isAccepted());
#else
        auto *button = window->findChild<QPushButton *>(QStringLiteral("pushButton_close"));
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          button->mapTo(window, button->rect().center()));
#endif
        // Without a way out the loop would run on to the test's limit.
        ZEL_STEP(!window->isVisible());
        closed = true;
        return true;
    });
    const int result = runApp(app);

    QVERIFY(closed);
    QCOMPARE(result, 0);
    QVERIFY(!ZELObject::instance()->getMainWid());
    QCOMPARE(standin::journalCount(QStringLiteral("KSCLOUD_ENV_Deinit")), 1);
    QCOMPARE(standin::violations(), QStringList());
}

int main(int argc, char **argv)
{
    return testkit::runProgramTest<TstOfflineClose>(argc, argv);
}

#include "tst_offlineclose.moc"
