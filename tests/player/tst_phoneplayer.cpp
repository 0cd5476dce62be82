// The player window over test control objects (the stream is played by the
// test) and the fake service: the states and the notice bar, what each tool
// bar action and side key does, the server calls of reboot, reset and shake,
// rotation and the window's size, input through the window's event filter,
// paste, screenshots, and closing.
#include "apifixture.h"
#include "failedinit.h"
#include "playertestkit.h"
#include "skinresources.h"
#include "testcontrol.h"
#include "widgetfinders.h"
#include "screens.h"
#include "zelbasepopupwid.h"
#include "zelconfirmwid.h"
#include "zeldevicemodel.h"
#include "zeldpitool.h"
#include "zelimagelabel.h"
#include "zelphoneplayer.h"
#include "zelscreenshotsaver.h"
#include "zelshrinkingparts.h"
#include "zelvideoandaudiotipwid.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using modeltest::TestControl;
using playertest::sendMouse;

namespace {

const QString kPhone = QStringLiteral("QRA0000001");      // can shake
const QString kNoShake = QStringLiteral("QRA0000002");    // cannot shake
const QString kGrantedToMe = QStringLiteral("QRB0000010"); // authorised by another account: no reset
// The first refresh of a program under ThreadSanitizer on a loaded machine
// takes well over ten seconds.
const int kRefreshMs = 120000;

QImage filled(QColor colour, QSize size = QSize(720, 1280))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QColor centreOf(const QImage &image)
{
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class TstPhonePlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void beforeAndWithoutAStream();
    void statesAndNotice_data();
    void statesAndNotice();
    void framesShowOnlyWhileConnected();
    void aPlayerForAPlayingPhoneIsConnectedAtOnce();
    void orientationReachesTheStream();

    void keysOfTheToolColumn_data();
    void keysOfTheToolColumn();
    void disabledToolColumnDoesNothing();
    void rebootAndResetAskTheServer();
    void refusedRebootKeepsTheState();
    void resetOfAPhoneLentToThisAccountIsRefused();
    void shakeAsksTheServerAndShowsThePicture();
    void rotateSwapsTheNormalSize();
    void landscapeToolBarKeepsTextUnderIcons();
    void toolButtonsStandTheirGapApart();
    void hoveredToolButtonStaysLight();
    void cameraNoticeCoversTheWindow();
    void cameraNoticeInASmallWindow_data();
    void cameraNoticeInASmallWindow();
    void confirmBoxInANarrowWindowShowsItsTexts_data();
    void confirmBoxInANarrowWindowShowsItsTexts();
    void keysReachThePhoneAgainWhenAPopupCloses_data();
    void keysReachThePhoneAgainWhenAPopupCloses();

    void touchesThroughTheWindow_data();
    void touchesThroughTheWindow();
    void cornersTouchWhatTheyShow_data();
    void cornersTouchWhatTheyShow();
    void aModalWindowLiftsTheFinger();
    void keysHeldWhenTheKeyboardGoesAreReleased();
    void keysAndInputMethodText();
    void heldKeysAreEachReleased_data();
    void heldKeysAreEachReleased();
    void pasteReachesThisPhoneUnlessSyncIsOn();
    void phoneNamesArePlainText();

    void screenshotOfTheLastFrame();
    void screenshotFromTheSdk();
    void screenshotFailuresAreReported();
    void windowClosedWhileTheSaveDialogIsOpen();
    void frameStillUnturnedIsSavedAsShown();

    void closingStopsThePhoneOnce();
    void closingLiftsAHeldFingerAndKey();

    void titleBarDragsTheWindow();
    void edgesResizeTheWindow();
    void aModalWindowEndsADragOrResize_data();
    void aModalWindowEndsADragOrResize();
    void theEdgeFollowsTheCursorOverEveryChild_data();
    void theEdgeFollowsTheCursorOverEveryChild();
    void maximisedWindowNeitherMovesNorResizes();
    void raisedPlayerComesBackWithItsNormalFrame();

private:
    ZELPhonePlayer *open(const QString &cid, bool landscape = false, const QString &title = QStringLiteral("云机"));
    TestControl *control(const QString &cid) const { return m_factory->control(cid); }
    // Opened, streaming and the active window, as after the user's click on a card.
    ZELPhonePlayer *openActive(const QString &cid = kPhone);
    void connectStream(const QString &cid = kPhone);
    // A step of the state table: connect, fail, retry, reboot, reset.
    void step(ZELPhonePlayer *player, const QString &what);
    QAction *action(ZELPhonePlayer *player, int id) const;
    void trigger(ZELPhonePlayer *player, int id);
    template <typename T>
    T *child(ZELPhonePlayer *player, const char *name) const
    {
        return player->findChild<T *>(QLatin1String(name));
    }
    QPoint imagePoint(ZELPhonePlayer *player, qreal fx, qreal fy) const;

    apitest::Environment m_env;
    std::unique_ptr<modeltest::TestControlFactory> m_factory;
    QList<QPointer<ZELPhonePlayer>> m_players;
    QTemporaryDir m_dir;
};

void TstPhonePlayer::initTestCase()
{
    QVERIFY(m_env.start());
    QVERIFY(testkit::linkResourcesInto(m_env.folder.workingDir()));
    QVERIFY(m_dir.isValid());
    testkit::useProgramStyle();
}

void TstPhonePlayer::init()
{
    // Qt runs no cleanup() after a failed init(): a factory still here is the
    // one of a row whose init() failed, and that row is ended first.
    if (m_factory)
        cleanup();
    m_factory.reset(new modeltest::TestControlFactory);
    m_env.fake.loadSampleAccount();
    QVERIFY(m_env.refresh(kRefreshMs));
    m_env.fake.clearRequests();
    m_env.fake.clearFailures();
    QVERIFY2(!testkit::firstInitFails(), "ZEL_FAIL_FIRST_INIT");
}

void TstPhonePlayer::cleanup()
{
    for (const QPointer<ZELPhonePlayer> &p : qAsConst(m_players)) {
        if (p)
            p->close();
    }
    m_players.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    testkit::discardPopups();
    zelscreenshot::setPathChooser({});
    ZELDeviceModel::instance()->setSyncOperate(false);
    ZELDeviceModel::instance()->destory();
    apitest::Environment::clearModels();
    m_factory.reset();
    QCoreApplication::processEvents();
}

ZELPhonePlayer *TstPhonePlayer::open(const QString &cid, bool landscape, const QString &title)
{
    // As the controller opens a player.
    auto *player = new ZELPhonePlayer(cid, landscape, nullptr);
    player->setProperty("id", 1);
    player->setProperty("cid", cid);
    player->initPlay(cid, title);
    player->show();
    m_players << player;
    QCoreApplication::processEvents();
    return player;
}

ZELPhonePlayer *TstPhonePlayer::openActive(const QString &cid)
{
    ZELPhonePlayer *player = open(cid);
    connectStream(cid);
    player->activateWindow();
    // The callers check the window is active.
    (void)QTest::qWaitForWindowActive(player);
    return player;
}

void TstPhonePlayer::connectStream(const QString &cid)
{
    control(cid)->connectWithFrame();
    control(cid)->showFrame(filled(Qt::red));
    QCoreApplication::processEvents();
}

QAction *TstPhonePlayer::action(ZELPhonePlayer *player, int id) const
{
    for (QAction *a : player->findChild<QToolBar *>()->actions()) {
        if (a->property("id").toInt() == id)
            return a;
    }
    return nullptr;
}

void TstPhonePlayer::trigger(ZELPhonePlayer *player, int id)
{
    QAction *a = action(player, id);
    QVERIFY(a);
    QWidget *button = player->findChild<QToolBar *>()->widgetForAction(a);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

QPoint TstPhonePlayer::imagePoint(ZELPhonePlayer *player, qreal fx, qreal fy) const
{
    const QRect r = child<ZELImageLabel>(player, "label_img")->imageRect();
    return QPoint(r.x() + qRound(fx * r.width()), r.y() + qRound(fy * r.height()));
}

void TstPhonePlayer::step(ZELPhonePlayer *player, const QString &what)
{
    if (what == "connect") {
        connectStream();
    } else if (what == "fail") {
        control(kPhone)->fail("100010001");
        QCoreApplication::processEvents();
    } else if (what == "retry") {
        QTest::mouseClick(child<QPushButton>(player, "pushButton_retry"), Qt::LeftButton);
    } else if (what == "reboot" || what == "reset") {
        const bool reboot = what == "reboot";
        trigger(player, reboot ? ZELPhonePlayer::ActionReboot : ZELPhonePlayer::ActionReset);
        ZELConfirmWid *box = testkit::findConfirmBoxes().value(0);
        QVERIFY(box);
        QVERIFY(testkit::clickConfirm(box, true));
        QTRY_COMPARE(player->state(), reboot ? int(ZELPhonePlayer::StateRebooting)
                                             : int(ZELPhonePlayer::StateResetting));
    }
}

void TstPhonePlayer::beforeAndWithoutAStream()
{
    auto *player = new ZELPhonePlayer(kPhone, false, nullptr);
    m_players << player;
    QCOMPARE(child<QLabel>(player, "label_progress")->text(), QStringLiteral("正在启动，请稍等......"));
    QVERIFY(child<QPushButton>(player, "pushButton_retry")->isHidden());
    QCOMPARE(child<QPushButton>(player, "pushButton_retry")->text(), QStringLiteral("重试"));
    QVERIFY(!child<QWidget>(player, "widget_oper")->isEnabled());
    QCOMPARE(player->state(), int(ZELPhonePlayer::StateConnecting));
    QVERIFY(player->isVisible());
    QCOMPARE(player->size(), QSize(500, 700));

    // A phone without control object: the notice stays, nothing streams.
    ZELPhonePlayer *none = open(QString(), false, QStringLiteral("无"));
    QCOMPARE(child<QLabel>(none, "label_progress")->text(), QStringLiteral("正在启动，请稍等......"));
    QCOMPARE(none->windowTitle(), QStringLiteral("无"));
    QSignalSpy stops(ZELDeviceModel::instance(), &ZELDeviceModel::sigStopPlay);
    none->close();
    QCOMPARE(stops.count(), 0);
}

void TstPhonePlayer::statesAndNotice_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("notice"); // empty: the notice bar is hidden
    QTest::addColumn<bool>("errorIcon");
    QTest::addColumn<QString>("button"); // empty: hidden
    const QString connecting = QStringLiteral("正在连接，请稍等...");
    const QString lost = QStringLiteral("云机不可用");
    const QString rebooting = QStringLiteral("重启中，请稍后再试...");
    const QString resetting = QStringLiteral("恢复出厂设置中,请稍后再试...");
    const QString retry = QStringLiteral("重试");
    const QString refresh = QStringLiteral("手动刷新");
    QTest::newRow("opened") << QStringList{} << 0 << connecting << false << QString();
    QTest::newRow("connected") << QStringList{"connect"} << -1 << QString() << false << QString();
    QTest::newRow("failed") << QStringList{"connect", "fail"} << 2 << lost << true << retry;
    QTest::newRow("retry after a failure") << QStringList{"connect", "fail", "retry"} << 0 << connecting << false
                                           << QString();
    QTest::newRow("retry, then connected") << QStringList{"connect", "fail", "retry", "connect"} << -1 << QString()
                                           << false << QString();
    QTest::newRow("rebooting") << QStringList{"connect", "reboot"} << 4 << rebooting << true << refresh;
    QTest::newRow("rebooting ignores the stream") << QStringList{"connect", "reboot", "fail", "connect"} << 4
                                                  << rebooting << true << refresh;
    QTest::newRow("manual refresh of a stream that is back") << QStringList{"connect", "reboot", "retry"} << -1
                                                             << QString() << true << refresh;
    QTest::newRow("resetting") << QStringList{"connect", "reset"} << 5 << resetting << true << refresh;
    QTest::newRow("manual refresh of a lost stream") << QStringList{"connect", "reset", "fail", "retry"} << 0
                                                     << connecting << false << QString();
}

void TstPhonePlayer::statesAndNotice()
{
    QFETCH(QStringList, steps);
    QFETCH(int, state);
    QFETCH(QString, notice);
    QFETCH(bool, errorIcon);
    QFETCH(QString, button);
    ZELPhonePlayer *player = open(kPhone);
    for (const QString &s : steps) {
        step(player, s);
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(player->state(), state);
    QWidget *bar = child<QWidget>(player, "widget_progress");
    QCOMPARE(bar->isVisible(), !notice.isEmpty());
    QCOMPARE(child<QWidget>(player, "widget_oper")->isEnabled(), notice.isEmpty());
    if (notice.isEmpty())
        return;
    QCOMPARE(child<QLabel>(player, "label_progress")->text(), notice);
    QPushButton *icon = child<QPushButton>(player, "label_tipIcon");
    QCOMPARE(icon->isChecked(), errorIcon);
    // The icon only shows the kind of notice: a click on it changes nothing.
    QTest::mouseClick(player->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      icon->mapTo(player, icon->rect().center()));
    QCOMPARE(icon->isChecked(), errorIcon);
    QPushButton *retry = child<QPushButton>(player, "pushButton_retry");
    QCOMPARE(retry->isVisible(), !button.isEmpty());
    if (!button.isEmpty())
        QCOMPARE(retry->text(), button);
}

void TstPhonePlayer::framesShowOnlyWhileConnected()
{
    ZELPhonePlayer *player = open(kPhone);
    ZELImageLabel *label = child<ZELImageLabel>(player, "label_img");
    connectStream();
    QTRY_COMPARE(centreOf(label->image()), QColor(Qt::red));

    // Lost: the last picture stays under the notice.
    control(kPhone)->fail("100010001");
    QCoreApplication::processEvents();
    control(kPhone)->showFrame(filled(Qt::blue));
    QCoreApplication::processEvents();
    QCOMPARE(centreOf(label->image()), QColor(Qt::red));

    // The stream comes back by itself: its frames show again.
    control(kPhone)->connectWithFrame();
    QTRY_COMPARE(player->state(), int(ZELPhonePlayer::StateConnected));
    QTRY_COMPARE(centreOf(label->image()), QColor(Qt::blue));
    for (QColor c : {QColor(Qt::green), QColor(Qt::yellow)}) {
        control(kPhone)->showFrame(filled(c));
        QTRY_COMPARE(centreOf(label->image()), c);
    }

    // Retried after a failure: new frames show too.
    control(kPhone)->fail("100010001");
    QCoreApplication::processEvents();
    QTest::mouseClick(child<QPushButton>(player, "pushButton_retry"), Qt::LeftButton);
    connectStream();
    QTRY_COMPARE(centreOf(label->image()), QColor(Qt::red));
    control(kPhone)->showFrame(filled(Qt::cyan));
    QTRY_COMPARE(centreOf(label->image()), QColor(Qt::cyan));
}

void TstPhonePlayer::aPlayerForAPlayingPhoneIsConnectedAtOnce()
{
    ZELPhonePlayer *first = open(kPhone);
    connectStream();
    QTRY_COMPARE(first->state(), int(ZELPhonePlayer::StateConnected));
    // The stream already runs: no sigConnected will come for this one.
    ZELPhonePlayer *second = open(kPhone);
    QCOMPARE(second->state(), int(ZELPhonePlayer::StateConnected));
    QCOMPARE(centreOf(child<ZELImageLabel>(second, "label_img")->image()), QColor(Qt::red));
    QCOMPARE(control(kPhone)->count("play"), 1);
}

void TstPhonePlayer::orientationReachesTheStream()
{
    ZELPhonePlayer *player = open(kPhone, true);
    QVERIFY(control(kPhone)->isHortial());
    QCOMPARE(player->size(), QSize(700, 500));
    QVERIFY(child<ZELImageLabel>(player, "label_img")->isHortial());
    // A retry restarts the stream in portrait; the window turns it back.
    connectStream();
    control(kPhone)->fail("100010001");
    QCoreApplication::processEvents();
    QTest::mouseClick(child<QPushButton>(player, "pushButton_retry"), Qt::LeftButton);
    QCOMPARE(control(kPhone)->count("play"), 2);
    QVERIFY(control(kPhone)->isHortial());
}

void TstPhonePlayer::keysOfTheToolColumn_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("call");
    QTest::newRow("home") << "pushButton_home" << "key 3 4081";
    QTest::newRow("back") << "pushButton_return" << "key 3 4082";
    QTest::newRow("menu") << "pushButton_menu" << "key 3 4083";
    QTest::newRow("volume up") << "4" << "key 3 4084";
    QTest::newRow("volume down") << "5" << "key 3 4085";
}

void TstPhonePlayer::keysOfTheToolColumn()
{
    QFETCH(QString, control);
    QFETCH(QString, call);
    ZELPhonePlayer *player = open(kPhone);
    connectStream();
    this->control(kPhone)->clearCalls();
    bool isAction = false;
    const int id = control.toInt(&isAction);
    if (isAction)
        trigger(player, id);
    else
        QTest::mouseClick(player->findChild<QPushButton *>(control), Qt::LeftButton);
    QCOMPARE(this->control(kPhone)->calls(), QStringList{call});
}

void TstPhonePlayer::disabledToolColumnDoesNothing()
{
    ZELPhonePlayer *player = open(kPhone);
    QTest::mouseClick(child<QPushButton>(player, "pushButton_home"), Qt::LeftButton);
    trigger(player, ZELPhonePlayer::ActionVolumeUp);
    trigger(player, ZELPhonePlayer::ActionReboot);
    QCOMPARE(control(kPhone)->calls(), QStringList{"play"});
    QVERIFY(!testkit::findConfirmBoxes().value(0));
}

void TstPhonePlayer::rebootAndResetAskTheServer()
{
    ZELPhonePlayer *player = open(kPhone);
    connectStream();

    // Cancelled: nothing is asked.
    trigger(player, ZELPhonePlayer::ActionReboot);
    ZELConfirmWid *box = testkit::findConfirmBoxes(player).value(0);
    QVERIFY(box);
    QCOMPARE(testkit::confirmTitle(box), QStringLiteral("你确定要重启吗?"));
    QCOMPARE(testkit::confirmText(box), QStringLiteral("重启后请关闭该窗口，等待一段时间后重新打开"));
    testkit::saveScreen(player, QStringLiteral("player_reboot_confirm"));
    QVERIFY(testkit::clickConfirm(box, false));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(50);
    QCOMPARE(m_env.fake.requestsTo("/cloud_device/reboot").size(), 0);

    step(player, QStringLiteral("reboot"));
    const QList<testkit::RecordedRequest> reboots = m_env.fake.requestsTo("/cloud_device/reboot");
    QCOMPARE(reboots.size(), 1);
    QCOMPARE(testkit::FakeService::decodeQuery(reboots.first().rawQuery).value("cid"), kPhone);
    QTRY_VERIFY(testkit::toastTexts().contains(QStringLiteral("操作成功")));

    ZELPhonePlayer *other = open(kNoShake);
    connectStream(kNoShake);
    QTRY_COMPARE(other->state(), int(ZELPhonePlayer::StateConnected));
    trigger(other, ZELPhonePlayer::ActionReset);
    box = testkit::findConfirmBoxes().value(0);
    QVERIFY(box);
    QVERIFY(testkit::clickConfirm(box, true));
    QTRY_COMPARE(other->state(), int(ZELPhonePlayer::StateResetting));
    const QList<testkit::RecordedRequest> resets = m_env.fake.requestsTo("/cloud_device/reset");
    QCOMPARE(resets.size(), 1);
    QCOMPARE(testkit::FakeService::decodeQuery(resets.first().rawQuery).value("cid"), kNoShake);
}

void TstPhonePlayer::refusedRebootKeepsTheState()
{
    m_env.fake.failType(104, testkit::FakeService::Failure::CodeWithMsg, QStringLiteral("设备不存在"));
    ZELPhonePlayer *player = open(kPhone);
    connectStream();
    trigger(player, ZELPhonePlayer::ActionReboot);
    QVERIFY(testkit::clickConfirm(testkit::findConfirmBoxes().value(0), true));
    QTRY_VERIFY(testkit::toastTexts().contains(QStringLiteral("设备不存在")));
    QCOMPARE(player->state(), int(ZELPhonePlayer::StateConnected));
}

void TstPhonePlayer::resetOfAPhoneLentToThisAccountIsRefused()
{
    ZELPhonePlayer *player = open(kGrantedToMe);
    connectStream(kGrantedToMe);
    QTRY_COMPARE(player->state(), int(ZELPhonePlayer::StateConnected));
    trigger(player, ZELPhonePlayer::ActionReset);
    QVERIFY(!testkit::findConfirmBoxes().value(0));
    QVERIFY(testkit::toastTexts().contains(QStringLiteral("被授权设备无法恢复出厂设置")));
    QTest::qWait(50);
    QCOMPARE(m_env.fake.requestsTo("/cloud_device/reset").size(), 0);
}

void TstPhonePlayer::shakeAsksTheServerAndShowsThePicture()
{
    ZELPhonePlayer *cannot = open(kNoShake);
    QVERIFY(!action(cannot, ZELPhonePlayer::ActionShake));

    ZELPhonePlayer *player = open(kPhone);
    connectStream();
    trigger(player, ZELPhonePlayer::ActionShake);
    QVERIFY(m_env.fake.waitForRequests(1));
    const QList<testkit::RecordedRequest> shakes = m_env.fake.requestsTo("/api/sensor/runAndStop");
    QCOMPARE(shakes.size(), 1);
    QLabel *picture = child<QLabel>(player, "label_shake");
    QVERIFY(picture && picture->isVisible());
    // The picture goes after one and a half seconds, in real time.
    QTRY_VERIFY_WITH_TIMEOUT(!picture->isVisible(), 5000);

    // A second shake while the picture shows keeps it for its own full time:
    // the first shake's timer does not hide it early.
    trigger(player, ZELPhonePlayer::ActionShake);
    QTest::qWait(1000);
    // Started before the click, so the time measured holds the whole of the
    // picture's time however long the click takes on a loaded machine; the
    // bound leaves room for a coarse timer, which may fire 5 % early.
    QElapsedTimer shown;
    shown.start();
    trigger(player, ZELPhonePlayer::ActionShake);
    QTest::qWait(800); // past the first shake's time
    QVERIFY(picture->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!picture->isVisible(), 5000);
    QVERIFY2(shown.elapsed() >= 1400, qPrintable(QString::number(shown.elapsed())));
}

void TstPhonePlayer::rotateSwapsTheNormalSize()
{
    ZELPhonePlayer *player = open(kPhone);
    connectStream();
    ZELImageLabel *label = child<ZELImageLabel>(player, "label_img");
    trigger(player, ZELPhonePlayer::ActionRotate);
    QVERIFY(player->isHortial());
    QVERIFY(control(kPhone)->isHortial());
    QVERIFY(label->isHortial());
    QCOMPARE(player->size(), QSize(700, 500));

    // A window the user resized gets the swapped initial size.
    player->resize(640, 640);
    trigger(player, ZELPhonePlayer::ActionRotate);
    QCOMPARE(player->size(), QSize(500, 700));
    QVERIFY(!control(kPhone)->isHortial());

    // Maximised, it keeps its size; restored, it takes the new normal size.
    QTest::mouseClick(child<QPushButton>(player, "pushButton_max"), Qt::LeftButton);
    QTRY_VERIFY(player->isMaximized());
    const QSize maximised = player->size();
    trigger(player, ZELPhonePlayer::ActionRotate);
    QCOMPARE(player->size(), maximised);
    QTest::mouseClick(child<QPushButton>(player, "pushButton_max"), Qt::LeftButton);
    QTRY_COMPARE(player->size(), QSize(700, 500));
}

void TstPhonePlayer::landscapeToolBarKeepsTextUnderIcons()
{
    // The shorter landscape column keeps the text under the icons; the
    // actions without room go behind the tool bar's extension button, whose
    // menu still triggers them.
    ZELPhonePlayer *player = open(kPhone, true);
    connectStream();
    QVERIFY(QTest::qWaitForWindowExposed(player));
    QToolBar *bar = player->findChild<QToolBar *>();
    QCOMPARE(bar->actions().size(), 8);
    QToolButton *extension = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    QVERIFY(extension);
    QTRY_VERIFY(extension->isVisible());
    QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QList<QAction *> behind;
    for (QAction *a : bar->actions()) {
        QWidget *button = bar->widgetForAction(a);
        QVERIFY(button);
        if (!button->isVisible())
            behind << a;
        else
            QVERIFY(bar->rect().contains(button->geometry()));
    }
    QAction *notice = action(player, ZELPhonePlayer::ActionCameraNotice);
    QVERIFY(behind.contains(notice));
    testkit::saveScreen(player, QStringLiteral("player_landscape_toolbar"));

    // The extension's menu runs its own event loop: it is answered from a timer.
    QList<QAction *> offered;
    bool clicked = false;
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible() || menu->actionGeometry(notice).isEmpty())
            return;
        answer.stop();
        offered = menu->actions();
        testkit::saveScreen(menu, QStringLiteral("player_landscape_toolbar_menu"));
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(notice).center());
        clicked = true;
    });
    answer.start();
    QTest::mouseClick(extension, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(clicked, 30000);
    QCOMPARE(offered, behind);
    QTRY_COMPARE(testkit::findPopups(player).size(), 1);
    QPointer<ZELBasePopupWid> frame = testkit::findPopups(player).first();
    QVERIFY(qobject_cast<ZELVideoAndAudioTipWid *>(frame->content()));
    QTest::mouseClick(frame->findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);
    QTRY_VERIFY(frame.isNull());

    // Portrait has room for every action.
    trigger(player, ZELPhonePlayer::ActionRotate);
    QCOMPARE(player->size(), QSize(500, 700));
    QTRY_VERIFY(!extension->isVisible());
    QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    for (QAction *a : bar->actions()) {
        QWidget *button = bar->widgetForAction(a);
        QVERIFY(button->isVisible());
        QVERIFY(bar->rect().contains(button->geometry()));
    }
}

void TstPhonePlayer::toolButtonsStandTheirGapApart()
{
    // The window's style sheet is set after the tool bar is built; the gap
    // between its buttons must survive that.
    ZELPhonePlayer *player = open(kPhone, true);
    connectStream();
    QVERIFY(QTest::qWaitForWindowExposed(player));
    QToolBar *bar = player->findChild<QToolBar *>();
    QWidget *previous = nullptr;
    int compared = 0;
    for (QAction *a : bar->actions()) {
        QWidget *button = bar->widgetForAction(a);
        QVERIFY(button);
        if (!button->isVisible())
            break;
        if (previous) {
            QCOMPARE(button->geometry().top() - previous->geometry().bottom() - 1, scaled(10));
            ++compared;
        }
        previous = button;
    }
    QVERIFY(compared >= 3);
}

void TstPhonePlayer::hoveredToolButtonStaysLight()
{
    // Over a see-through window a transparent hover panel showed as a black
    // square that hid the button's label.
    ZELPhonePlayer *player = open(kPhone);
    connectStream();
    QVERIFY(QTest::qWaitForWindowExposed(player));
    QToolBar *bar = player->findChild<QToolBar *>();
    QToolButton *button = qobject_cast<QToolButton *>(bar->widgetForAction(bar->actions().value(0)));
    QVERIFY(button);
    button->setAttribute(Qt::WA_UnderMouse, true);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(button, &enter);
    const QImage shot = player->grab(QRect(button->mapTo(player, QPoint(0, 0)), button->size())).toImage();
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            dark += qGray(shot.pixel(x, y)) < 60 ? 1 : 0;
    QVERIFY2(dark * 4 < shot.width() * shot.height(), qPrintable(QString::number(dark)));
}

void TstPhonePlayer::cameraNoticeCoversTheWindow()
{
    ZELPhonePlayer *player = open(kPhone);
    connectStream();
    trigger(player, ZELPhonePlayer::ActionCameraNotice);
    const QList<ZELBasePopupWid *> popups = testkit::findPopups(player);
    QCOMPARE(popups.size(), 1);
    QVERIFY(qobject_cast<ZELVideoAndAudioTipWid *>(popups.first()->content()));
    QCOMPARE(popups.first()->geometry(), player->rect());
    testkit::saveScreen(player, QStringLiteral("player_camera_notice"));
    QPointer<ZELBasePopupWid> frame = popups.first();
    QTest::mouseClick(frame->findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);
    QTRY_VERIFY(frame.isNull());
}

void TstPhonePlayer::cameraNoticeInASmallWindow_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("width");  // 0: the window's smallest
    QTest::addColumn<int>("height"); // 0: the window's smallest
    QTest::addColumn<bool>("scrolls"); // the text, else it is whole
    QTest::newRow("narrowest") << false << 0 << 700 << false;
    QTest::newRow("narrow") << false << 300 << 700 << false;
    QTest::newRow("low") << false << 500 << 300 << false;
    QTest::newRow("smallest") << false << 0 << 0 << true;
    QTest::newRow("landscape, lowest") << true << 700 << 0 << false;
    QTest::newRow("landscape, smallest") << true << 0 << 0 << true;
}

// The notice in a window smaller than itself, the window dragged by its
// corner as far as it goes: the picture is scaled down with its proportions
// and stays centred, the text is whole (in the smallest window it scrolls)
// and the button in reach.
void TstPhonePlayer::cameraNoticeInASmallWindow()
{
    QFETCH(bool, landscape);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, scrolls);
    ZELPhonePlayer *player = open(kPhone, landscape);
    connectStream();
    const QSize smallest = player->minimumSize().expandedTo(player->minimumSizeHint());
    player->resize(qMax(width, smallest.width()), qMax(height, smallest.height()));
    QTRY_COMPARE(player->size(), QSize(qMax(width, smallest.width()), qMax(height, smallest.height())));
    trigger(player, ZELPhonePlayer::ActionCameraNotice);
    ZELBasePopupWid *frame = testkit::findPopups(player).value(0);
    QVERIFY(frame);
    auto *notice = qobject_cast<ZELVideoAndAudioTipWid *>(frame->content());
    QVERIFY(notice);
    auto *picture = notice->findChild<ZELFittedPicture *>(QStringLiteral("label_img"));
    QVERIFY(picture);
    auto *tips = notice->findChild<QLabel *>(QStringLiteral("label_tips"));
    auto *button = notice->findChild<QPushButton *>(QStringLiteral("pushButton_ok"));
    const QSize own = picture->pixmap(Qt::ReturnByValue).size();
    QVERIFY(!own.isEmpty());

    QTRY_VERIFY(testkit::inReach(button));
    // The panel keeps the frame's room either side and lies in the middle.
    auto *panel = frame->findChild<QWidget *>(QStringLiteral("widget_content"));
    QTRY_VERIFY(frame->rect().adjusted(20, 0, -20, 0).contains(panel->geometry()));
    QVERIFY(qAbs(panel->geometry().center().x() - frame->rect().center().x()) <= 1);
    const QRect drawn = picture->pictureRect().translated(picture->mapTo(notice, QPoint(0, 0)));
    QVERIFY2(notice->rect().contains(drawn), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
        .arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height()).arg(notice->width()).arg(notice->height())));
    QVERIFY(drawn.width() <= own.width() && drawn.height() <= own.height());
    // Its proportions, to the pixel the rounding takes.
    QVERIFY(qAbs(drawn.width() * own.height() - drawn.height() * own.width()) <= own.width() + own.height());
    QVERIFY(qAbs(drawn.center().x() - notice->rect().center().x()) <= 1);
    QVERIFY(qAbs(button->geometry().center().x() - notice->rect().center().x()) <= 1);
    QVERIFY(drawn.height() >= own.height() / 4);
    // Below the text as far as it shows (it may scroll).
    QVERIFY(drawn.top() > tips->visibleRegion().boundingRect().translated(tips->mapTo(notice, QPoint(0, 0))).bottom());
    QVERIFY(drawn.bottom() < button->geometry().top());
    auto *area = notice->findChild<QScrollArea *>();
    QVERIFY(area && area->isAncestorOf(tips));
    QScrollBar *bar = area->verticalScrollBar();
    if (scrolls) {
        QTRY_VERIFY(bar->isVisible() && testkit::inReach(bar));
    } else {
        QTRY_VERIFY(testkit::showsWholeText(tips));
        QVERIFY(!bar->isVisible());
    }
    testkit::saveScreen(player, QStringLiteral("player_camera_notice_%1x%2").arg(player->width()).arg(player->height()));

    QPointer<ZELBasePopupWid> gone = frame;
    testkit::clickThroughWindow(button);
    QTRY_VERIFY(gone.isNull());
}

void TstPhonePlayer::confirmBoxInANarrowWindowShowsItsTexts_data()
{
    QTest::addColumn<int>("width"); // 0: the window's smallest
    QTest::newRow("narrowest") << 0;
    QTest::newRow("240") << 240;
    QTest::newRow("300") << 300;
}

// A confirm box narrowed with a narrow window lays its texts out at its own
// width: the title and the message wrap and show whole, the buttons in reach.
void TstPhonePlayer::confirmBoxInANarrowWindowShowsItsTexts()
{
    QFETCH(int, width);
    ZELPhonePlayer *player = open(kNoShake);
    connectStream(kNoShake);
    QTRY_COMPARE(player->state(), int(ZELPhonePlayer::StateConnected));
    const int narrow = qMax(width, player->minimumSizeHint().width());
    player->resize(narrow, player->height());
    QTRY_COMPARE(player->width(), narrow);
    trigger(player, ZELPhonePlayer::ActionReset);
    ZELConfirmWid *box = testkit::findConfirmBoxes(player).value(0);
    QVERIFY(box);
    QTRY_COMPARE(box->width(), narrow - 40);
    auto *title = box->findChild<QLabel *>(QStringLiteral("label_title"));
    auto *message = box->findChild<QLabel *>(QStringLiteral("label_content"));
    QCOMPARE(title->text(), QStringLiteral("你确定要恢复出厂吗?"));
    QTRY_VERIFY(testkit::showsWholeText(title));
    QTRY_VERIFY(testkit::showsWholeText(message));
    auto *ok = box->findChild<QPushButton *>(QStringLiteral("pushButton_ok"));
    auto *cancel = box->findChild<QPushButton *>(QStringLiteral("pushButton_cancel"));
    QVERIFY(testkit::inReach(ok));
    QVERIFY(testkit::inReach(cancel));
    testkit::saveScreen(player, QStringLiteral("player_reset_confirm_%1").arg(narrow));

    testkit::clickThroughWindow(ok);
    QTRY_COMPARE(m_env.fake.requestsTo("/cloud_device/reset").size(), 1);
}

void TstPhonePlayer::keysReachThePhoneAgainWhenAPopupCloses_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("close");
    QTest::newRow("camera notice, its button") << int(ZELPhonePlayer::ActionCameraNotice) << "pushButton_ok";
    QTest::newRow("camera notice, the title bar") << int(ZELPhonePlayer::ActionCameraNotice) << "pushButton_close";
    QTest::newRow("reboot, cancelled") << int(ZELPhonePlayer::ActionReboot) << "cancel";
}

void TstPhonePlayer::keysReachThePhoneAgainWhenAPopupCloses()
{
    // The user types on the phone right after closing a popup of the window,
    // without clicking the video first.
    QFETCH(int, action);
    QFETCH(QString, close);
    ZELPhonePlayer *player = openActive();
    QVERIFY(player->isActiveWindow());
    QWidget *label = child<QWidget>(player, "label_img");
    QCOMPARE(QApplication::focusWidget(), label);
    trigger(player, action);
    const QList<ZELBasePopupWid *> popups = testkit::findPopups(player);
    QCOMPARE(popups.size(), 1);
    QPointer<ZELBasePopupWid> frame = popups.first();
    // While it is open, keys are the popup's: the window's paste shortcut
    // takes none either.
    QVERIFY(QApplication::focusWidget() != label);
    QGuiApplication::clipboard()->setText(QStringLiteral("剪贴板"));
    control(kPhone)->clearCalls();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(control(kPhone)->count("paste"), 0);
    if (close == "cancel")
        QVERIFY(testkit::clickConfirm(testkit::findConfirmBoxes().value(0), false));
    else
        QTest::mouseClick(frame->findChild<QPushButton *>(close), Qt::LeftButton);
    QTRY_VERIFY(frame.isNull());
    QCOMPARE(QApplication::focusWidget(), label);
    control(kPhone)->clearCalls();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
    QCOMPARE(control(kPhone)->calls(), (QStringList{"key 1 65", "key 2 65"}));
}

void TstPhonePlayer::touchesThroughTheWindow_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("touches");
    QTest::newRow("click") << "click" << "1@0.25,0.50 2@0.25,0.50";
    QTest::newRow("drag: released at its end") << "drag" << "1@0.25,0.50 3@0.50,0.50 3@0.75,0.50 2@0.75,0.50";
    QTest::newRow("double click: two taps") << "double click" << "1@0.25,0.50 2@0.25,0.50 1@0.25,0.50 2@0.25,0.50";
    QTest::newRow("press beside the picture: nothing, not even its release") << "bar" << "";
    // Beside the picture the points go on beyond the screen's edges, not clamped.
    QTest::newRow("dragged out of the picture: below 0 and above 1")
        << "out" << "1@0.25,0.50 3@-0.10,1.20 2@-0.10,1.20";
    QTest::newRow("second button beside the picture while pressed")
        << "second" << "1@0.25,0.50 1@-0.10,0.50 2@-0.10,0.50";
}

void TstPhonePlayer::touchesThroughTheWindow()
{
    QFETCH(QString, gesture);
    QFETCH(QString, touches);
    ZELPhonePlayer *player = open(kPhone);
    connectStream();
    control(kPhone)->clearCalls();
    QWidget *label = child<QWidget>(player, "label_img");
    const QPoint origin = player->pos();
    const QPoint a = imagePoint(player, 0.25, 0.5);
    if (gesture == "click") {
        playertest::click(label, a);
    } else if (gesture == "drag") {
        playertest::drag(label, a, imagePoint(player, 0.75, 0.5), 2);
    } else if (gesture == "double click") {
        playertest::doubleClick(label, a);
    } else if (gesture == "bar") {
        playertest::click(label, QPoint(1, label->height() / 2));
    } else if (gesture == "out") {
        playertest::drag(label, a, imagePoint(player, -0.1, 1.2), 1);
    } else if (gesture == "second") {
        const QPoint bar = imagePoint(player, -0.1, 0.5);
        sendMouse(label, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        sendMouse(label, QEvent::MouseButtonPress, bar, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
        sendMouse(label, QEvent::MouseButtonRelease, bar, Qt::RightButton, Qt::LeftButton);
        sendMouse(label, QEvent::MouseButtonRelease, bar, Qt::LeftButton, Qt::NoButton);
    }
    QCOMPARE(playertest::touchesIn(control(kPhone)->calls()), touches);
    // A touch on the video never drags the window.
    QCOMPARE(player->pos(), origin);
}

void TstPhonePlayer::cornersTouchWhatTheyShow_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QString>("change");
    QTest::newRow("portrait") << false << "";
    QTest::newRow("portrait, resized wide") << false << "resize";
    QTest::newRow("portrait, maximised") << false << "maximise";
    QTest::newRow("opened in landscape") << true << "";
    QTest::newRow("turned to landscape") << false << "turn";
    QTest::newRow("turned, then resized") << false << "turn resize";
    QTest::newRow("turned while maximised") << false << "maximise turn";
}

void TstPhonePlayer::cornersTouchWhatTheyShow()
{
    // The phone's screen in four colours, one a quarter: a click on what the
    // window shows must touch that part of the phone, whatever its shape.
    QFETCH(bool, landscape);
    QFETCH(QString, change);
    ZELPhonePlayer *player = open(kPhone, landscape);
    control(kPhone)->connectWithFrame();
    QImage screen(720, 1280, QImage::Format_ARGB32);
    const QColor quarters[2][2] = {{Qt::red, Qt::green}, {Qt::blue, Qt::black}}; // [top/bottom][left/right]
    QPainter(&screen).fillRect(0, 0, 360, 640, quarters[0][0]);
    QPainter(&screen).fillRect(360, 0, 360, 640, quarters[0][1]);
    QPainter(&screen).fillRect(0, 640, 360, 640, quarters[1][0]);
    QPainter(&screen).fillRect(360, 640, 360, 640, quarters[1][1]);
    control(kPhone)->showFrame(screen);
    QCoreApplication::processEvents();
    for (const QString &step : change.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == "resize")
            player->resize(player->width() + 300, player->height() - 100);
        else if (step == "maximise")
            QTest::mouseClick(child<QPushButton>(player, "pushButton_max"), Qt::LeftButton);
        else if (step == "turn")
            trigger(player, ZELPhonePlayer::ActionRotate);
        QCoreApplication::processEvents();
    }
    auto *label = child<ZELImageLabel>(player, "label_img");
    const QImage shown = label->grab().toImage();
    // The picture is what is not the white of the bars.
    QRect picture;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixelColor(x, y) != QColor(Qt::white))
                picture |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY(!picture.isEmpty());
    const QPoint inset(3, 3);
    const QPoint points[] = {picture.topLeft() + inset, picture.topRight() + QPoint(-3, 3),
                             picture.bottomLeft() + QPoint(3, -3), picture.bottomRight() - inset,
                             picture.center()};
    for (const QPoint &at : points) {
        control(kPhone)->clearCalls();
        playertest::click(label, at);
        const QStringList touch = playertest::touchesIn(control(kPhone)->calls()).split(QLatin1Char(' '));
        QCOMPARE(touch.size(), 2);
        const QStringList xy = touch.first().mid(2).split(QLatin1Char(','));
        const qreal px = xy.value(0).toDouble();
        const qreal py = xy.value(1).toDouble();
        // Away from the centre, the touch lands near the phone's corner too.
        if (at != picture.center())
            QVERIFY2(qMin(px, 1 - px) < 0.03 && qMin(py, 1 - py) < 0.03, qPrintable(touch.first()));
        const QColor seen = shown.pixelColor(at);
        const QColor touched = quarters[py < 0.5 ? 0 : 1][px < 0.5 ? 0 : 1];
        QVERIFY2(at == picture.center() || seen == touched,
                 qPrintable(QStringLiteral("(%1,%2) shows %3, touches %4").arg(at.x()).arg(at.y())
                                .arg(seen.name(), touch.first())));
    }
    QCOMPARE(playertest::touchesIn(control(kPhone)->calls()).left(12), QStringLiteral("1@0.50,0.50 "));
}

void TstPhonePlayer::aModalWindowLiftsTheFinger()
{
    // A dialog that opens during a touch takes the mouse, so its release
    // never reaches the video: the phone gets it when the dialog opens.
    ZELPhonePlayer *player = open(kPhone);
    connectStream();
    control(kPhone)->clearCalls();
    QWidget *label = child<QWidget>(player, "label_img");
    sendMouse(label, QEvent::MouseButtonPress, imagePoint(player, 0.25, 0.5), Qt::LeftButton, Qt::LeftButton);
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    const QStringList touches = playertest::touchesIn(control(kPhone)->calls()).split(QLatin1Char(' '));
    QCOMPARE(touches.size(), 2);
    QCOMPARE(touches.first(), QStringLiteral("1@0.25,0.50"));
    QVERIFY(touches.last().startsWith(QLatin1String("2@")));
    dialog.close();
    // The release the user gives later is not sent a second time.
    sendMouse(label, QEvent::MouseButtonRelease, imagePoint(player, 0.25, 0.5), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(playertest::touchesIn(control(kPhone)->calls()).count(QLatin1Char('@')), 2);
    // Without a touch in progress a modal window sends nothing.
    QDialog another;
    another.setWindowModality(Qt::ApplicationModal);
    another.show();
    QCOMPARE(playertest::touchesIn(control(kPhone)->calls()).count(QLatin1Char('@')), 2);
}

void TstPhonePlayer::keysHeldWhenTheKeyboardGoesAreReleased()
{
    // The release of a key held while a dialog opens, or while the user
    // switches windows, goes elsewhere: the phone gets it then, once.
    ZELPhonePlayer *player = openActive();
    QVERIFY(player->isActiveWindow());
    QWidget *label = child<QWidget>(player, "label_img");
    control(kPhone)->clearCalls();
    playertest::sendKey(label, QEvent::KeyPress, Qt::Key_A);
    playertest::sendKey(label, QEvent::KeyPress, Qt::Key_B);
    playertest::sendKey(label, QEvent::KeyRelease, Qt::Key_B);
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QCOMPARE(control(kPhone)->calls(), (QStringList{"key 1 65", "key 1 66", "key 2 66", "key 2 65"}));
    dialog.close();
    QCOMPARE(control(kPhone)->calls().size(), 4);

    control(kPhone)->clearCalls();
    playertest::sendKey(label, QEvent::KeyPress, Qt::Key_C);
    QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(label, &focusOut);
    QApplication::sendEvent(label, &focusOut);
    QCOMPARE(control(kPhone)->calls(), (QStringList{"key 1 67", "key 2 67"}));

    // A release whose press went elsewhere (Return in the save dialog) is not the phone's.
    control(kPhone)->clearCalls();
    playertest::sendKey(label, QEvent::KeyRelease, Qt::Key_Return);
    QVERIFY(control(kPhone)->calls().isEmpty());
}

void TstPhonePlayer::keysAndInputMethodText()
{
    ZELPhonePlayer *player = open(kPhone);
    connectStream();
    control(kPhone)->clearCalls();
    QWidget *label = child<QWidget>(player, "label_img");
    QSignalSpy released(player, &ZELPhonePlayer::sigReleaseKey);
    playertest::sendKey(label, QEvent::KeyPress, Qt::Key_A);
    playertest::sendKey(label, QEvent::KeyRelease, Qt::Key_A);
    playertest::sendKey(label, QEvent::KeyPress, Qt::Key_Return);
    // A key without a virtual-key code goes as 0.
    playertest::sendKey(label, QEvent::KeyPress, Qt::Key_unknown);
    playertest::sendKey(label, QEvent::KeyRelease, Qt::Key_unknown);
    QCOMPARE(released.count(), 2);

    // Text goes only while the phone's input method is open; the device
    // model drops an empty one.
    playertest::commitText(label, QStringLiteral("早"));
    emit control(kPhone)->sigStartIM();
    QTRY_VERIFY(label->testAttribute(Qt::WA_InputMethodEnabled));
    playertest::commitText(label, QString());
    playertest::commitText(label, QStringLiteral("你好"));
    emit control(kPhone)->sigStopIM();
    QTRY_VERIFY(!label->testAttribute(Qt::WA_InputMethodEnabled));
    playertest::commitText(label, QStringLiteral("晚"));
    QCOMPARE(control(kPhone)->calls(),
             (QStringList{"key 1 65", "key 2 65", "key 1 13", "key 1 0", "key 2 0", "text 你好"}));
}

void TstPhonePlayer::heldKeysAreEachReleased_data()
{
    playertest::heldKeyRows();
}

void TstPhonePlayer::heldKeysAreEachReleased()
{
    QFETCH(QString, steps);
    QFETCH(QString, sent);
    ZELPhonePlayer *player = open(kPhone);
    connectStream();
    control(kPhone)->clearCalls();
    playertest::playKeys(child<QWidget>(player, "label_img"), steps);
    const QStringList calls = control(kPhone)->calls();
    QCOMPARE(calls.filter(QRegularExpression(QStringLiteral("^key "))).join(QLatin1Char(',')), sent);
}

void TstPhonePlayer::pasteReachesThisPhoneUnlessSyncIsOn()
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    // Thumbnail streams rather than screenshot downloads for the ticked phones:
    // nothing is left downloading when the test program ends.
    model->setAutoRefresh(true);
    model->selectDevice(1, kPhone, true);
    model->selectDevice(1, kNoShake, true);
    ZELPhonePlayer *player = openActive();
    QVERIFY(player->isActiveWindow());
    QWidget *label = child<QWidget>(player, "label_img");
    // The video has the keyboard, and keeps it when a button is clicked.
    QCOMPARE(QApplication::focusWidget(), label);
    QTest::mouseClick(child<QPushButton>(player, "pushButton_home"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), label);
    control(kPhone)->clearCalls();
    control(kNoShake)->clearCalls();

    QGuiApplication::clipboard()->setText(QString());
    QTest::keyClick(label, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(control(kPhone)->count("paste"), 0);

    QGuiApplication::clipboard()->setText(QStringLiteral("剪贴板"));
    QTest::keyClick(label, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(control(kPhone)->count("paste 剪贴板"), 1);
    QCOMPARE(control(kNoShake)->count("paste"), 0);

    model->setSyncOperate(true);
    QTest::keyClick(label, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(control(kPhone)->count("paste 剪贴板"), 2);
    QCOMPARE(control(kNoShake)->count("paste 剪贴板"), 1);
}

void TstPhonePlayer::phoneNamesArePlainText()
{
    ZELPhonePlayer *player = open(kPhone, false, QStringLiteral("<b>工作机</b><img src=x>"));
    QLabel *title = child<QLabel>(player, "label_title");
    QCOMPARE(title->textFormat(), Qt::PlainText);
    QCOMPARE(title->text(), QStringLiteral("<b>工作机</b><img src=x>"));
    QCOMPARE(player->windowTitle(), QStringLiteral("<b>工作机</b><img src=x>"));
    QCOMPARE(player->property("cid").toString(), kPhone);
}

void TstPhonePlayer::screenshotOfTheLastFrame()
{
    QStringList proposed;
    const QString typed = m_dir.filePath(QStringLiteral("frame"));
    zelscreenshot::setPathChooser([&](const QString &name) {
        proposed << name;
        return typed;
    });
    ZELPhonePlayer *player = open(kPhone, true);
    trigger(player, ZELPhonePlayer::ActionScreenshot); // disabled: nothing
    QCOMPARE(control(kPhone)->count("play"), 1);
    connectStream();
    // A landscape window gets landscape frames from the control object.
    control(kPhone)->showFrame(filled(Qt::green));
    QCoreApplication::processEvents();

    trigger(player, ZELPhonePlayer::ActionScreenshot);
    QVERIFY(testkit::toastTexts().contains(QStringLiteral("操作成功，请稍后")));
    QTRY_VERIFY(testkit::toastTexts().contains(QStringLiteral("保存成功")));
    QCOMPARE(proposed.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^QRA0000001_\\d{13}\\.jpg$")).match(proposed.first()).hasMatch());
    const QImage saved(typed + QStringLiteral(".jpg"));
    QCOMPARE(saved.size(), QSize(1280, 720));
}

void TstPhonePlayer::screenshotFromTheSdk()
{
    const QString typed = m_dir.filePath(QStringLiteral("sdk"));
    zelscreenshot::setPathChooser([&](const QString &) { return typed; });
    ZELPhonePlayer *player = open(kPhone, true);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    filled(Qt::magenta, QSize(72, 128)).save(&buffer, "png");
    emit control(kPhone)->sigCapture(png, QStringLiteral("png"));
    QTRY_VERIFY(testkit::toastTexts().contains(QStringLiteral("保存成功")));
    QCOMPARE(QImage(typed + QStringLiteral(".png")).size(), QSize(128, 72));
    Q_UNUSED(player);
}

void TstPhonePlayer::screenshotFailuresAreReported()
{
    QString typed = m_dir.filePath(QStringLiteral("missing/frame"));
    zelscreenshot::setPathChooser([&](const QString &) { return typed; });
    ZELPhonePlayer *player = open(kPhone);
    connectStream();
    trigger(player, ZELPhonePlayer::ActionScreenshot);
    QTRY_VERIFY(testkit::toastTexts().contains(QStringLiteral("保存失败")));

    // Cancelled: nothing said.
    testkit::discardPopups();
    typed.clear();
    trigger(player, ZELPhonePlayer::ActionScreenshot);
    QTest::qWait(100);
    QCOMPARE(testkit::toastTexts(), QStringList{QStringLiteral("操作成功，请稍后")});

    // No frame at all: the request itself fails.
    testkit::discardPopups();
    ZELPhonePlayer *empty = open(kNoShake);
    control(kNoShake)->connectWithFrame();
    QTRY_COMPARE(empty->state(), int(ZELPhonePlayer::StateConnected));
    trigger(empty, ZELPhonePlayer::ActionScreenshot);
    QCOMPARE(testkit::toastTexts(), QStringList{QStringLiteral("操作失败")});
}

void TstPhonePlayer::windowClosedWhileTheSaveDialogIsOpen()
{
    const QString typed = m_dir.filePath(QStringLiteral("after-close"));
    QPointer<ZELPhonePlayer> player = open(kPhone);
    zelscreenshot::setPathChooser([&](const QString &) {
        // The controller closes the window while the dialog runs its loop.
        player->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return typed;
    });
    connectStream();
    trigger(player, ZELPhonePlayer::ActionScreenshot);
    QTRY_VERIFY(player.isNull());
    // The user's choice is still honoured; nothing reports over a window that is gone.
    QTRY_VERIFY(QFile::exists(typed + QStringLiteral(".jpg")));
    QVERIFY(!testkit::toastTexts().contains(QStringLiteral("保存成功")));
}

void TstPhonePlayer::frameStillUnturnedIsSavedAsShown()
{
    // The phone's screen stands still while the window turns to landscape:
    // no new frame comes, and the stored one is still the portrait screen,
    // which the window shows turned.
    const QString typed = m_dir.filePath(QStringLiteral("still.png"));
    zelscreenshot::setPathChooser([&](const QString &) { return typed; });
    ZELPhonePlayer *player = open(kPhone);
    connectStream();
    QImage frame = filled(Qt::blue);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            frame.setPixelColor(x, y, Qt::red);
    control(kPhone)->showFrame(frame);
    auto *label = child<ZELImageLabel>(player, "label_img");
    QTRY_COMPARE(centreOf(label->image()), QColor(Qt::blue));
    trigger(player, ZELPhonePlayer::ActionRotate);
    // The red corner of the phone's top left shows at the bottom left.
    QCOMPARE(label->image().size(), QSize(1280, 720));
    QCOMPARE(label->image().pixelColor(2, 717), QColor(Qt::red));
    QCOMPARE(label->image().pixelColor(2, 2), QColor(Qt::blue));
    testkit::saveScreen(player, QStringLiteral("player_turned_still_frame"));

    trigger(player, ZELPhonePlayer::ActionScreenshot);
    QTRY_VERIFY(testkit::toastTexts().contains(QStringLiteral("保存成功")));
    const QImage saved(typed);
    QCOMPARE(saved.size(), QSize(1280, 720));
    QCOMPARE(saved.pixelColor(2, 717), QColor(Qt::red));
    QCOMPARE(saved.pixelColor(2, 2), QColor(Qt::blue));
}

void TstPhonePlayer::closingStopsThePhoneOnce()
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    QPointer<ZELPhonePlayer> player = open(kPhone);
    // As the controller does: the phone's sigStopPlay closes its player.
    connect(model, &ZELDeviceModel::sigStopPlay, player.data(), [&player](const QString &cid) {
        if (player && player->property("cid").toString() == cid)
            player->close();
    });
    connectStream();
    QSignalSpy stops(model, &ZELDeviceModel::sigStopPlay);
    QTest::mouseClick(child<QPushButton>(player, "pushButton_close"), Qt::LeftButton);
    QCOMPARE(stops.count(), 1);
    QVERIFY(!model->isDevicePlaying(kPhone));
    QTRY_VERIFY(player.isNull());
    QCOMPARE(stops.count(), 1);
}

void TstPhonePlayer::closingLiftsAHeldFingerAndKey()
{
    // The application closes the window while the user holds the mouse and a
    // key on the video; this phone keeps streaming as a thumbnail and the
    // other operated phone repeated the input.
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->setAutoRefresh(true);
    model->selectDevice(1, kPhone, true);
    model->selectDevice(1, kNoShake, true);
    model->setSyncOperate(true);
    ZELPhonePlayer *player = openActive();
    QVERIFY(player->isActiveWindow());
    QWidget *label = child<QWidget>(player, "label_img");
    control(kPhone)->clearCalls();
    control(kNoShake)->clearCalls();
    const QPoint at = imagePoint(player, 0.25, 0.5);
    QCursor::setPos(label->mapToGlobal(at));
    sendMouse(label, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    playertest::sendKey(label, QEvent::KeyPress, Qt::Key_A);
    player->close();
    for (const QString &cid : {kPhone, kNoShake}) {
        const QStringList calls = control(cid)->calls();
        QCOMPARE(calls.count(QStringLiteral("key 2 65")), 1);
        const QStringList touches = playertest::touchesIn(calls).split(QLatin1Char(' '));
        QCOMPARE(touches.size(), 2);
        QVERIFY2(touches.last().startsWith(QLatin1String("2@")), qPrintable(cid));
    }
}

namespace {

// A mouse event on the window at a point of the window, with the global
// position the window system would give.
void frameMouse(QWidget *window, QEvent::Type type, const QPoint &local, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, window->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}

} // namespace

void TstPhonePlayer::titleBarDragsTheWindow()
{
    ZELPhonePlayer *player = open(kPhone);
    player->move(100, 100);
    const QPoint start = player->pos();
    const QPoint onTitle(150, 20);
    frameMouse(player, QEvent::MouseMove, onTitle, Qt::NoButton);
    frameMouse(player, QEvent::MouseButtonPress, onTitle, Qt::LeftButton);
    // The window follows the cursor: the point under it stays the same.
    frameMouse(player, QEvent::MouseMove, onTitle + QPoint(30, 40), Qt::LeftButton);
    QCOMPARE(player->pos(), start + QPoint(30, 40));
    frameMouse(player, QEvent::MouseMove, onTitle + QPoint(-10, 5), Qt::LeftButton);
    QCOMPARE(player->pos(), start + QPoint(20, 45));
    frameMouse(player, QEvent::MouseButtonRelease, onTitle, Qt::NoButton);
    frameMouse(player, QEvent::MouseMove, onTitle + QPoint(50, 50), Qt::NoButton);
    QCOMPARE(player->pos(), start + QPoint(20, 45));
}

void TstPhonePlayer::edgesResizeTheWindow()
{
    ZELPhonePlayer *player = open(kPhone);
    player->move(100, 100);
    QCOMPARE(player->size(), QSize(500, 700));
    // Hovering over the bottom-right corner shows the diagonal cursor.
    frameMouse(player, QEvent::MouseMove, QPoint(495, 695), Qt::NoButton);
    QCOMPARE(player->cursor().shape(), Qt::SizeFDiagCursor);
    frameMouse(player, QEvent::MouseButtonPress, QPoint(495, 695), Qt::LeftButton);
    frameMouse(player, QEvent::MouseMove, QPoint(525, 735), Qt::LeftButton);
    QCOMPARE(player->geometry(), QRect(100, 100, 530, 740));
    frameMouse(player, QEvent::MouseButtonRelease, QPoint(525, 735), Qt::NoButton);
    QCOMPARE(player->cursor().shape(), Qt::ArrowCursor);

    // The left edge: the right edge stays where it was.
    frameMouse(player, QEvent::MouseMove, QPoint(3, 300), Qt::NoButton);
    QCOMPARE(player->cursor().shape(), Qt::SizeHorCursor);
    frameMouse(player, QEvent::MouseButtonPress, QPoint(3, 300), Qt::LeftButton);
    frameMouse(player, QEvent::MouseMove, QPoint(43, 300), Qt::LeftButton);
    QCOMPARE(player->geometry(), QRect(140, 100, 490, 740));
    frameMouse(player, QEvent::MouseButtonRelease, QPoint(3, 300), Qt::NoButton);
}

void TstPhonePlayer::aModalWindowEndsADragOrResize_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("drag by the title") << QPoint(150, 20) << QPoint(180, 60);
    QTest::newRow("resize by the corner") << QPoint(495, 695) << QPoint(520, 720);
    QTest::newRow("resize by the left edge") << QPoint(3, 300) << QPoint(-20, 300);
}

void TstPhonePlayer::aModalWindowEndsADragOrResize()
{
    // The screenshot's save dialog opens while the user drags the window:
    // the release goes to the dialog, and the mouse then moves on with no
    // button held.
    QFETCH(QPoint, press);
    QFETCH(QPoint, to);
    ZELPhonePlayer *player = open(kPhone);
    player->move(100, 100);
    const QRect start = player->geometry();
    frameMouse(player, QEvent::MouseMove, press, Qt::NoButton);
    frameMouse(player, QEvent::MouseButtonPress, press, Qt::LeftButton);
    frameMouse(player, QEvent::MouseMove, to, Qt::LeftButton);
    const QRect during = player->geometry();
    QVERIFY(during != start);
    {
        QDialog dialog;
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        QCoreApplication::processEvents();
    }
    QCOMPARE(player->cursor().shape(), Qt::ArrowCursor);
    frameMouse(player, QEvent::MouseMove, to + QPoint(40, 40), Qt::NoButton);
    frameMouse(player, QEvent::MouseMove, to + QPoint(-30, 50), Qt::NoButton);
    QCOMPARE(player->geometry(), during);
}

void TstPhonePlayer::theEdgeFollowsTheCursorOverEveryChild_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPointF>("at"); // the point of the child, as fractions of its size
    QTest::addColumn<int>("shape");  // the cursor there
    QTest::addColumn<QString>("drag"); // what a drag from there does to the window
    const int arrow = Qt::ArrowCursor;
    QTest::newRow("title text") << "label_title" << QPointF(0.5, 0.5) << arrow << "moves";
    QTest::newRow("notice bar") << "widget_progress" << QPointF(0.75, 0.5) << arrow << "stays";
    QTest::newRow("notice text") << "label_progress" << QPointF(0.5, 0.5) << arrow << "stays";
    QTest::newRow("notice icon") << "label_tipIcon" << QPointF(0.5, 0.5) << arrow << "stays";
    QTest::newRow("video") << "label_img" << QPointF(0.5, 0.5) << arrow << "stays";
    // Inside the edge band: the notice bar passes the press on to the window,
    // the video keeps it.
    QTest::newRow("notice bar's left end") << "widget_progress" << QPointF(0, 0.5) << int(Qt::SizeHorCursor)
                                           << "resizes";
    QTest::newRow("video's left edge") << "label_img" << QPointF(0, 0.5) << arrow << "stays";
}

void TstPhonePlayer::theEdgeFollowsTheCursorOverEveryChild()
{
    // The cursor comes in over the left edge and goes on onto a child that
    // does not track the mouse; the notice bar shows while the stream connects.
    QFETCH(QString, name);
    QFETCH(QPointF, at);
    QFETCH(int, shape);
    QFETCH(QString, drag);
    ZELPhonePlayer *player = open(kPhone);
    player->move(40, 10);
    QVERIFY(QTest::qWaitForWindowExposed(player));
    auto *target = player->findChild<QWidget *>(name);
    QVERIFY(target && target->isVisible());
    const QPoint local(qRound(at.x() * target->width()), qRound(at.y() * target->height()));
    const QPoint onTarget = target->mapTo(player, local);
    // What the mouse is over there (the icon lets the mouse through to the bar).
    QWidget *under = player->childAt(onTarget);
    QVERIFY(under);
    QTest::mouseMove(player, QPoint(3, onTarget.y()));
    QTRY_COMPARE(player->cursor().shape(), Qt::SizeHorCursor);
    QTRY_VERIFY(!under->underMouse());
    // The cursor shape may stay as it was: wait for the move itself, which a
    // window system delivers later.
    QTest::mouseMove(player, onTarget);
    QTRY_VERIFY(under->underMouse());
    QTRY_COMPARE(int(player->cursor().shape()), shape);

    const QRect before = player->geometry();
    sendMouse(target, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseMove, local + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, local + QPoint(30, 20), Qt::LeftButton, Qt::NoButton);
    if (drag == QLatin1String("moves"))
        QCOMPARE(player->geometry(), before.translated(30, 20));
    else if (drag == QLatin1String("resizes"))
        QCOMPARE(player->geometry(), before.adjusted(30, 0, 0, 0));
    else
        QCOMPARE(player->geometry(), before);
    if (name == QLatin1String("label_title"))
        testkit::saveScreen(player, QStringLiteral("player_connecting_dragged"));
}

void TstPhonePlayer::maximisedWindowNeitherMovesNorResizes()
{
    ZELPhonePlayer *player = open(kPhone);
    QTest::mouseClick(child<QPushButton>(player, "pushButton_max"), Qt::LeftButton);
    QTRY_VERIFY(player->isMaximized());
    QCOMPARE(child<QWidget>(player, "widget_shadow")->layout()->contentsMargins(), QMargins());
    const QRect maximised = player->geometry();
    frameMouse(player, QEvent::MouseMove, QPoint(150, 20), Qt::NoButton);
    frameMouse(player, QEvent::MouseButtonPress, QPoint(150, 20), Qt::LeftButton);
    frameMouse(player, QEvent::MouseMove, QPoint(180, 60), Qt::LeftButton);
    frameMouse(player, QEvent::MouseButtonRelease, QPoint(180, 60), Qt::NoButton);
    const QPoint corner(maximised.width() - 3, maximised.height() - 3);
    frameMouse(player, QEvent::MouseMove, corner, Qt::NoButton);
    frameMouse(player, QEvent::MouseButtonPress, corner, Qt::LeftButton);
    frameMouse(player, QEvent::MouseMove, corner - QPoint(50, 50), Qt::LeftButton);
    frameMouse(player, QEvent::MouseButtonRelease, corner, Qt::NoButton);
    QCOMPARE(player->geometry(), maximised);

    // Restored: the normal look and size come back.
    QTest::mouseClick(child<QPushButton>(player, "pushButton_max"), Qt::LeftButton);
    QTRY_VERIFY(!player->isMaximized());
    QCOMPARE(child<QWidget>(player, "widget_shadow")->layout()->contentsMargins(), QMargins(5, 5, 5, 5));
    QCOMPARE(player->size(), QSize(500, 700));
}

void TstPhonePlayer::raisedPlayerComesBackWithItsNormalFrame()
{
    // The user maximises the player, turns it, then clicks the phone's card
    // again: the controller brings the window back at its normal size.
    ZELPhonePlayer *player = open(kPhone);
    connectStream();
    auto *maximise = child<QPushButton>(player, "pushButton_max");
    QTest::mouseClick(maximise, Qt::LeftButton);
    QTRY_VERIFY(player->isMaximized());
    trigger(player, ZELPhonePlayer::ActionRotate);
    player->setWindowState(Qt::WindowActive);
    QTRY_VERIFY(!player->isMaximized());
    QVERIFY(!maximise->isChecked());
    QCOMPARE(child<QWidget>(player, "widget_shadow")->layout()->contentsMargins(), QMargins(5, 5, 5, 5));
    // At the turned normal size, and a turn resizes it again.
    QTRY_COMPARE(player->size(), QSize(700, 500));
    trigger(player, ZELPhonePlayer::ActionRotate);
    QTRY_COMPARE(player->size(), QSize(500, 700));
    // One click maximises it again.
    QTest::mouseClick(maximise, Qt::LeftButton);
    QTRY_VERIFY(player->isMaximized());
    QCOMPARE(child<QWidget>(player, "widget_shadow")->layout()->contentsMargins(), QMargins());
}

QTEST_MAIN(TstPhonePlayer)
#include "tst_phoneplayer.moc"
