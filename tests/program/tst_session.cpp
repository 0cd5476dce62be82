// One whole run of the program over runApp with a saved login: the login
// dialog is skipped, players and thumbnails stream, logging out and in again
// builds a new main window over cleared models, and closing the window shuts
// down in order, leaving no SDK object alive.
#include "programtestkit.h"

#include "bdplayerdestory.h"
#include "screens.h"
#include "standincontrol.h"
#include "zelactioncode.h"
#include "zelapplication.h"
#include "zeldevicemodel.h"
#include "zelgroupdevicemodel.h"
#include "zelloginwid.h"
#include "loginchannel.h"
#include "zelmainwid.h"
#include "zelobject.h"
#include "zelphoneplayer.h"
#include "zelplayerdestory.h"

#include <QPushButton>
#include <QtTest>

using testkit::ProgramEnvironment;

namespace {

const QString kPhoneA = QStringLiteral("QRA0000001");
const QString kPhoneBaidu = QStringLiteral("QRB0000003");

bool openPlayersAndStream()
{
    ZELObject *controller = ZELObject::instance();
    controller->sltFunction(ActionPlay,
                            QStringLiteral("{\"id\":880001,\"cid\":\"%1\",\"title\":\"A\",\"playing\":false}").arg(kPhoneA));
    controller->sltFunction(
        ActionPlay, QStringLiteral("{\"id\":880003,\"cid\":\"%1\",\"title\":\"B\",\"playing\":false}").arg(kPhoneBaidu));
    ZELDeviceModel::instance()->selectDeviceByGroup(1);
    controller->sltFunction(ActionSelectDevice, QStringLiteral("{\"cid\":\"QRA0000002\",\"checked\":true}"));
    ZELDeviceModel::instance()->setAutoRefresh(true);
    ZEL_STEP(testkit::findPlayers().size() == 2);
    ZEL_STEP_WAIT(standin::liveObjectCount(QStringLiteral("stream")) >= 3, 15000);
    return true;
}

} // namespace

class TstSession : public QObject
{
    Q_OBJECT

private slots:
    void savedLoginLogoutLoginAndClose();
};

void TstSession::savedLoginLogoutLoginAndClose()
{
    ProgramEnvironment env;
    QVERIFY(env.isValid());
    ProgramEnvironment::saveLogin();
    ZELObject::setShutdownPollMs(50);
    auto &app = static_cast<ZELApplication &>(*qApp);

    QPointer<ZELMainWid> first;
    QPointer<ZELMainWid> second;
    bool loginShownOverHiddenWindow = false;
    bool modelsCleared = false;
    bool done = false;
    testkit::whenLoopRuns([&] {
        ZEL_STEP(!testkit::findLoginDialog());
        first = testkit::findMainWindow();
        ZEL_STEP(first);
        ZEL_STEP(getMainWidget() == first);
        ZEL_STEP_WAIT(!ZELGroupDeviceModel::instance()->getGroupDeivce(1).empty(), 10000);
        ZEL_STEP(openPlayersAndStream());
        testkit::saveScreen(first, QStringLiteral("session_main_window"));

        // Logging out runs the login dialog inside the button's click.
        testkit::soon([&] {
            ZEL_STEP_WAIT(testkit::findLoginDialog(), 10000);
            loginShownOverHiddenWindow = first && !first->isVisible() && testkit::findPlayers().isEmpty();
            ZEL_STEP(testkit::findLoginDialog()->channel()->onJsLoginResult(ProgramEnvironment::loginResult()));
            return true;
        });
        first->findChild<QPushButton *>(QStringLiteral("pushButton_exitLogin"))->click();
        second = qobject_cast<ZELMainWid *>(ZELObject::instance()->getMainWid());
        modelsCleared = ZELDeviceModel::instance()->getOperateDeviceNum() == 0 &&
                        ZELDeviceModel::instance()->getSelectDeviceNum() == 0;
        ZEL_STEP(second && second != first);
        ZEL_STEP(getMainWidget() == second);
        ZEL_STEP_WAIT(!first, 5000); // deleted once back in the loop
        ZEL_STEP_WAIT(!ZELGroupDeviceModel::instance()->getGroupDeivce(1).empty(), 10000);

        ZEL_STEP(openPlayersAndStream());
        done = true;
        second->findChild<QPushButton *>(QStringLiteral("pushButton_close"))->click();
        return true;
    });
    const int result = runApp(app);

    QVERIFY(done);
    QCOMPARE(result, 0);
    QVERIFY(loginShownOverHiddenWindow);
    QVERIFY(modelsCleared);
    QVERIFY(!second);
    QVERIFY(testkit::findPlayers().isEmpty());
    QVERIFY(ZELPlayerDestory::bAllClear());
    QVERIFY(BDPlayerDestory::bAllClear());
    // The SDKs' own objects are all gone (the model keeps its control
    // objects, the SDKs' callback objects, until the process ends).
    for (const char *kind : {"IKSCloudPlayer", "IKSCloudDataSource", "SWPlayer", "SWDataSource", "VideoDisplay",
                             "SWDataSourceListener", "stream"})
        QVERIFY2(standin::liveObjectCount(QLatin1String(kind)) == 0, kind);
    QCOMPARE(standin::violations(), QStringList());
    QCOMPARE(standin::journalCount(QStringLiteral("KSCLOUD_ENV_Deinit")), 1);
}

int main(int argc, char **argv)
{
    return testkit::runProgramTest<TstSession>(argc, argv);
}

#include "tst_session.moc"
