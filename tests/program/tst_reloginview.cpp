// Logging out and in again: the new device page shows 100 % and portrait, and
// the phones stream at what it shows, not at the zoom and orientation the
// ended login left in the device model.
#include "programtestkit.h"

#include "screens.h"
#include "standincontrol.h"
#include "zelapplication.h"
#include "zeldevicemodel.h"
#include "zelgroupdevicemodel.h"
#include "zelloginwid.h"
#include "loginchannel.h"
#include "zelmainwid.h"
#include "zelobject.h"
#include "zelphonecontrolbase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using testkit::ProgramEnvironment;

namespace {

const QString kPhone = QStringLiteral("QRA0000001");
constexpr int kWaitMs = 15000;

template <typename T>
T *child(QWidget *window, const char *name)
{
    // Returns the first child of type T with that object name, or null when none matches.
    return window->findChild<T *>(QLatin1String(name));
}

// Ticks the phone with thumbnails on and reads its first thumbnail frame.
bool streamPhone(ZELMainWid *window, standin::FrameReading &frame)
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    // The phone can only be ticked in group 1 once the group's list has arrived.
    ZEL_STEP_WAIT(!ZELGroupDeviceModel::instance()->getGroupDeivce(1).empty(), kWaitMs);
    model->selectDevice(1, kPhone, true);
    ZEL_STEP(model->isDeviceOperate(kPhone));
    auto *autoRefresh = child<QPushButton>(window, "pushButton_autoRefresh");
    // Clicking the button while it is disabled would do nothing, so the click waits until it is
    // enabled.
    ZEL_STEP_WAIT(autoRefresh->isEnabled(), kWaitMs);
    autoRefresh->click();
    ZEL_STEP(model->isAutoRefresh());
    // The frame is read inside the condition, so the wait ends only once a thumbnail frame is
    // valid, and that frame stays in `frame` for the caller.
    ZEL_STEP_WAIT((frame = standin::readFrame(model->getImage(kPhone, true))).valid, kWaitMs);
    return true;
}

} // namespace

class TstReloginView : public QObject
{
    Q_OBJECT

private slots:
    void newPageStreamsAtTheZoomAndOrientationItShows();
};

void TstReloginView::newPageStreamsAtTheZoomAndOrientationItShows()
{
    ProgramEnvironment env;
    QVERIFY(env.isValid());
    ProgramEnvironment::saveLogin();
    ZELObject::setShutdownPollMs(50);
    auto &app = static_cast<ZELApplication &>(*qApp);

    standin::FrameReading firstLogin;
    standin::FrameReading secondLogin;
    QString zoomShown;
    bool portraitShown = false;
    // These start at the opposite of what the checks expect, so a run that stops before reading
    // the control fails those checks.
    double controlRatio = 0;
    bool controlLandscape = true;
    bool done = false;
    testkit::whenLoopRuns([&] {
        ZELMainWid *first = testkit::findMainWindow();
        ZEL_STEP(first);
        // 75 % typed into the zoom field, landscape chosen.
        QLineEdit *zoom = child<QComboBox>(first, "comboBox_ratio")->lineEdit();
        zoom->selectAll();
        QTest::keyClicks(zoom, QStringLiteral("75"));
        QTest::keyClick(zoom, Qt::Key_Return);
        child<QPushButton>(first, "pushButton_h")->click();
        ZEL_STEP(streamPhone(first, firstLogin));

        // The login dialog runs inside the logout click, so this must be queued before the click
        // on the next line.
        testkit::soon([&] {
            ZEL_STEP_WAIT(testkit::findLoginDialog(), kWaitMs);
            ZEL_STEP(testkit::findLoginDialog()->channel()->onJsLoginResult(ProgramEnvironment::loginResult()));
            return true;
        });
        child<QPushButton>(first, "pushButton_exitLogin")->click();
        // By the time the click returns, the next login is done and its new main window is the
        // controller's.
        auto *second = qobject_cast<ZELMainWid *>(ZELObject::instance()->getMainWid());
        ZEL_STEP(second && second != first);
        // Both values are read before the second login streams anything, so they show the fresh
        // page as it first appears.
        zoomShown = child<QComboBox>(second, "comboBox_ratio")->currentText();
        portraitShown = child<QPushButton>(second, "pushButton_v")->isChecked();
        ZEL_STEP(streamPhone(second, secondLogin));
        ZELPhoneControlBase *control = ZELDeviceModel::instance()->getControl(kPhone);
        ZEL_STEP(control);
        controlRatio = control->ratio();
        controlLandscape = control->isHortial();
        QTest::qWait(1500); // a refresh of the cards
        testkit::saveScreen(second, QStringLiteral("relogin_device_page"));
        done = true;
        // Closing the window lets runApp return with the program's exit code.
        child<QPushButton>(second, "pushButton_close")->click();
        return true;
    });
    const int result = runApp(app);

    QVERIFY(done);
    QCOMPARE(result, 0);
    // The ended login streamed what its page showed.
    QCOMPARE(firstLogin.rawSize, QSize(162, 288));
    QCOMPARE(firstLogin.quarterTurns, 1);
    // The new page shows 100 % and portrait, and streams so.
    QCOMPARE(zoomShown, QStringLiteral("100"));
    QVERIFY(portraitShown);
    QCOMPARE(controlRatio, 1.0);
    QVERIFY(!controlLandscape);
    QCOMPARE(secondLogin.rawSize, QSize(216, 384));
    QCOMPARE(secondLogin.quarterTurns, 0);
    QCOMPARE(standin::violations(), QStringList());
}

int main(int argc, char **argv)
{
    return testkit::runProgramTest<TstReloginView>(argc, argv);
}

#include "tst_reloginview.moc"
