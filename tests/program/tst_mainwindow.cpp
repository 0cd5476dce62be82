// The main window and the application controller together, as the program
// builds them after a login: the action table, the upgrade answers, customer
// service, the shop page, the refresh toast and the failed-load box.
#include "programtestkit.h"

#include "screens.h"
#include "widgetfinders.h"
#include "caboutwid.h"
#include "cupgradewid.h"
#include "zelactioncode.h"
#include "zelbasepopupwid.h"
#include "zelbatchrenamewid.h"
#include "zelconfirmwid.h"
#include "zeldeviceappdetailwid.h"
#include "zeldeviceinfowid.h"
#include "zeldevicemodel.h"
#include "zeldevicewid.h"
#include "zeldpitool.h"
#include "zelgroupdevicemodel.h"
#include "zelmainwid.h"
#include "zelobject.h"
#include "zelphonegroupwid.h"
#include "zelphoneplayer.h"
#include "zelphonesyncwid.h"
#include "zelprogramexit.h"
#include "zelusermodel.h"
#include "zelwebviewbase.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

using testkit::FakeService;
using testkit::ProgramEnvironment;

namespace {

// Service paths whose requests the tests count; a list refresh asks for the first three, once
// each.
const QByteArray kGroupListPath = "/deviceGroup/list";
const QByteArray kAppListPath = "/proxy/deal/monitor/getAppList";
const QByteArray kGroupDevicesPath = "/pc/deviceGroup/listGroupsDevices";
const QByteArray kUpgradePath = "/pc_native/version_upgrade/find";
const QByteArray kServicePath = "/customer_service/info";

// Three phone ids the fake service knows; kPhoneBaidu is used where a payload gives its numeric id
// as text.
const QString kPhoneA = QStringLiteral("QRA0000001");
const QString kPhoneB = QStringLiteral("QRA0000002");
const QString kPhoneBaidu = QStringLiteral("QRB0000003");

} // namespace

class TstMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void windowFrame();
    void windowThatDoesNotFitStaysMaximised();
    void titleBarTextButtonsShowNoBox();
    void actionTable_data();
    void actionTable();
    void selectReadsIdsAndSkipsEmptyOnes();
    void playRaisesAnOpenPlayerInsteadOfASecondOne();
    void startSyncClosesPlayersAndShowsTheSyncPage();
    void renamedPhoneKeepsItsNameOnRebuiltCards();
    void upgradeAnswers_data();
    void upgradeAnswers();
    void longReleaseNotesKeepTheUpgradeButtonsInReach_data();
    void longReleaseNotesKeepTheUpgradeButtonsInReach();
    void customerService_data();
    void customerService();
    void shopPageLiesOverTheContentArea();
    void aboutOpensOverTheWindow();
    void refreshToastShowsOncePerRequest();
    void failedLoadOffersOneRetryBox();
    void failedLoadBoxLeavesTheTitleBarToTheUser();
    void failedLoadBoxLiesOverTheShopPage_data();
    void failedLoadBoxLiesOverTheShopPage();
    void popupsStayOverTheShopPage_data();
    void popupsStayOverTheShopPage();
    void accountShowsAsPlainText();
    void closingEndsPlayersFirst_data();
    void closingEndsPlayersFirst();

private:
    // nullptr when ZELObject has no main widget or the widget is not a ZELMainWid.
    ZELMainWid *mainWindow() const { return qobject_cast<ZELMainWid *>(ZELObject::instance()->getMainWid()); }
    template<typename T>
    T *child(const char *name) const { return mainWindow()->findChild<T *>(QLatin1String(name)); }
    // The popup frames over the main window whose content is a T.
    template<typename T>
    QList<ZELBasePopupWid *> popupsWith() const
    {
        // Keeps only the popups from findPopups whose content casts to T.
        QList<ZELBasePopupWid *> found;
        for (ZELBasePopupWid *p : testkit::findPopups(mainWindow()))
            if (qobject_cast<T *>(p->content()))
                found.append(p);
        return found;
    }
    // A widget's rectangle in the main window's coordinates.
    QRect inWindow(QWidget *widget) const { return QRect(widget->mapTo(mainWindow(), QPoint(0, 0)), widget->size()); }
    // A click at the middle of a widget, given to the window as a user's is:
    // whatever lies on top there takes it.
    void clickAt(QWidget *widget) const
    {
        // The click goes to the window handle at the widget's centre in window coordinates, so
        // whatever lies on top there takes it; a box covering the widget catches it, as it would a
        // user's click.
        QTest::mouseClick(mainWindow()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          inWindow(widget).center());
    }
    // Whether a click at the middle of the widget reaches it.
    bool onTop(QWidget *widget) const { return mainWindow()->childAt(inWindow(widget).center()) == widget; }
    void closePlayers();

    // Both live for the whole test case: m_env holds the fake service the window talks to, and
    // m_urls records what the desktop's "https" handler is asked to open.
    std::unique_ptr<ProgramEnvironment> m_env;
    std::unique_ptr<testkit::UrlCatcher> m_urls;
};

void TstMainWindow::initTestCase()
{
    // The environment must exist before openMainWindow, since the window loads its lists from this
    // service.
    m_env = std::make_unique<ProgramEnvironment>();
    QVERIFY(m_env->isValid());
    m_urls = std::make_unique<testkit::UrlCatcher>();
    QVERIFY(testkit::openMainWindow());
    // The program's global main-widget lookup has to give the same window as ZELObject.
    QCOMPARE(getMainWidget(), mainWindow());
}

void TstMainWindow::init()
{
    // Each test starts with no failing path and an empty request log, so request counts in a test
    // start from zero.
    m_env->service().clearFailures();
    m_env->service().clearRequests();
    m_urls->opened.clear();
    // Maximised, the window takes the offscreen screen's 800 x 600 and its
    // screenshots would show the view bar cut; every test starts normal.
    if (mainWindow()) {
        // Restored and resized to the desktop size chosen in openMainWindow.
        mainWindow()->restoreWindow();
        mainWindow()->resize(ZELDpiTool::getWindowSize());
    }
}

void TstMainWindow::cleanup()
{
    // Order matters: players close first, popups are discarded, the shop page is left, and
    // deferred deletes are flushed, so the next test finds no leftover windows.
    closePlayers();
    testkit::discardPopups();
    if (mainWindow() && mainWindow()->shopPage()) {
        // The handler is called directly and the device button is checked by hand, so the tool bar
        // matches the page again.
        mainWindow()->on_toolButton_device_clicked();
        child<QToolButton>("toolButton_device")->setChecked(true);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TstMainWindow::cleanupTestCase()
{
    testkit::closeMainWindow();
}

void TstMainWindow::closePlayers()
{
    for (ZELPhonePlayer *p : testkit::findPlayers())
        p->close();
    // Closing may only schedule deletion; flushing deferred deletes takes those players out of the
    // top-level list before the next findPlayers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TstMainWindow::windowFrame()
{
    ZELMainWid *w = mainWindow();
    QCOMPARE(w->windowTitle(), QStringLiteral("Quorrin"));
    QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(child<QLabel>("label_user")->text(), QLatin1String(ProgramEnvironment::kAccount));
    QCOMPARE(child<QLabel>("label_ver")->text(), QStringLiteral("v_1.9.5"));
    QVERIFY(child<QToolButton>("toolButton_device")->isChecked());
    QVERIFY(w->devicePage() && w->devicePage()->isVisible());

    // A window that does not fit the screen is maximised for good, without
    // maximise or restore.
    if (!ZELDpiTool::isFitScreen()) {
        // A window that does not fit stays maximised with zero shadow margins, and neither
        // maximise nor restore is offered.
        QVERIFY(w->isMaximized());
        QVERIFY(!child<QPushButton>("pushButton_max")->isVisible());
        QVERIFY(!child<QPushButton>("pushButton_restore")->isVisible());
        QCOMPARE(w->getShadowMargins(), QMargins());
    }
    QVERIFY(child<QPushButton>("pushButton_close")->isVisible());
    QVERIFY(child<QPushButton>("pushButton_min")->isVisible());
    testkit::saveScreen(w, QStringLiteral("main_window"));

    w->restoreWindow();
    // A restored window draws a 5 px shadow on each side, and the maximise button takes the
    // restore button's place.
    QCOMPARE(w->getShadowMargins(), QMargins(5, 5, 5, 5));
    QVERIFY(child<QPushButton>("pushButton_max")->isVisible());
    QVERIFY(!child<QPushButton>("pushButton_restore")->isVisible());
    w->maximizeWindow();
    QCOMPARE(w->getShadowMargins(), QMargins());
    QVERIFY(child<QPushButton>("pushButton_restore")->isVisible());
}

void TstMainWindow::windowThatDoesNotFitStaysMaximised()
{
    // The current scale is saved here and applied again after the block, so later tests keep the
    // desktop size.
    const ZELDpiTool::ScaleResult desktop{ZELDpiTool::getScale(), ZELDpiTool::getWindowSize(),
                                          ZELDpiTool::isFitScreen()};
    // 800 x 600 marked as not fitting; a window built under it starts maximised. isHidden is
    // checked because this window is never shown.
    ZELDpiTool::applyScale(ZELDpiTool::ScaleResult{1.0, QSize(800, 600), false});
    {
        ZELMainWid w;
        QVERIFY(w.isMaximized());
        QVERIFY(w.findChild<QPushButton *>("pushButton_max")->isHidden());
        QVERIFY(w.findChild<QPushButton *>("pushButton_restore")->isHidden());
        QVERIFY(w.findChild<QPushButton *>("pushButton_min")->isVisible());
        QVERIFY(w.findChild<QPushButton *>("pushButton_close")->isVisible());
        QCOMPARE(w.getShadowMargins(), QMargins());
    }
    ZELDpiTool::applyScale(desktop);
    // Flushes the deferred deletes the destroyed window left behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What each action leads to, as a user sees it.
enum class Expect { Nothing, Minimised, Maximised, Restored, DeviceInfo, AppDetail, Player, Lists, WebPopup, Rename };
// Declared as a metatype so Expect can be a QTest data column.
Q_DECLARE_METATYPE(Expect)

void TstMainWindow::titleBarTextButtonsShowNoBox()
{
    // Round their texts the title bar shows through, as it does round the
    // window's other buttons.
    ZELMainWid *w = mainWindow();
    // The window must be exposed, or the grab below would have no painted pixels.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    for (const char *name : {"pushButton_exitLogin", "pushButton_about", "pushButton_upgrade", "pushButton_service"}) {
        auto *button = child<QPushButton>(name);
        QVERIFY2(button && button->isVisible(), name);
        // The button's area is grabbed from the window and two pixels one inside the corners are
        // read: in an 80 x 24 grab those are (1, 1) and (78, 22). A grey level above 200 means the
        // light title bar shows through there, with no dark box.
        const QImage image = w->grab(QRect(button->mapTo(w, QPoint(0, 0)), button->size())).toImage();
        for (const QPoint &corner : {QPoint(1, 1), QPoint(image.width() - 2, image.height() - 2)}) {
            const int grey = qGray(image.pixel(corner));
            QVERIFY2(grey > 200, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name)).arg(grey)));
        }
    }
}

void TstMainWindow::actionTable_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("data");
    QTest::addColumn<Expect>("expect");
    // The payload most rows send: only the cid of kPhoneA.
    const QString cidA = QStringLiteral("{\"cid\":\"%1\"}").arg(kPhoneA);
    // Row names start with the action's code.
    QTest::newRow("1 minimise") << int(ActionMinimize) << QString() << Expect::Minimised;
    QTest::newRow("3 maximise") << int(ActionMaximize) << QString() << Expect::Maximised;
    QTest::newRow("2 restore") << int(ActionRestore) << QString() << Expect::Restored;
    QTest::newRow("6 device info") << int(ActionDeviceInfo) << cidA << Expect::DeviceInfo;
    // The user id comes as text in this row and as a number in the next; either way the details
    // request must carry openId=100234, which is kUid.
    QTest::newRow("9 app detail, id as text")
        << int(ActionAppDetail)
        << QStringLiteral("{\"cid\":\"%1\",\"title\":\"云机-0001\",\"user_id\":\"100234\"}").arg(kPhoneA)
        << Expect::AppDetail;
    QTest::newRow("9 app detail, id as number")
        << int(ActionAppDetail)
        << QStringLiteral("{\"cid\":\"%1\",\"title\":\"云机-0001\",\"user_id\":100234}").arg(kPhoneA)
        << Expect::AppDetail;
    // The id given here as a number and in the next row as text both end up on the player, which
    // must show an id above 880000.
    QTest::newRow("10 play")
        << int(ActionPlay)
        << QStringLiteral("{\"id\":880001,\"cid\":\"%1\",\"title\":\"云机-0001\",\"playing\":false,\"isHortail\":false}")
               .arg(kPhoneA)
        << Expect::Player;
    QTest::newRow("10 play, id as text")
        << int(ActionPlay)
        << QStringLiteral("{\"id\":\"880003\",\"cid\":\"%1\",\"title\":\"云机-0003\",\"playing\":false}").arg(kPhoneBaidu)
        << Expect::Player;
    QTest::newRow("22 refresh") << int(ActionRefreshList) << QStringLiteral("{\"bNeedTip\":false}") << Expect::Lists;
    QTest::newRow("31 new phone") << int(ActionOneKeyNewPhone) << cidA << Expect::WebPopup;
    QTest::newRow("32 rename") << int(ActionBatchRename) << cidA << Expect::Rename;
    QTest::newRow("33 transfer") << int(ActionBatchTransfer) << cidA << Expect::WebPopup;
    // Codes for which no effect shows: no popup, player or new top-level window, and no list
    // request.
    for (int code : {4, 7, 11, 12, 13, 27, 28, 29, 30, 34, 99, -1})
        QTest::newRow(qPrintable(QStringLiteral("%1 nothing").arg(code))) << code << cidA << Expect::Nothing;
    // A payload that is not an object still opens the device info box, with an empty cid.
    QTest::newRow("payload not an object") << int(ActionDeviceInfo) << QStringLiteral("[1,2]") << Expect::DeviceInfo;
}

void TstMainWindow::actionTable()
{
    QFETCH(int, action);
    QFETCH(QString, data);
    QFETCH(Expect, expect);
    ZELMainWid *w = mainWindow();
    // Every row starts maximised: the maximise row then checks zero margins, the restore row the 5
    // px shadow, and the minimise row that the maximised flag is kept.
    w->maximizeWindow();
    // Counted before the action so a "Nothing" row can see any new top-level window.
    const int topLevels = QApplication::topLevelWidgets().size();

    ZELObject::instance()->sltFunction(action, data);

    switch (expect) {
    case Expect::Nothing:
        QTest::qWait(200);
        QVERIFY(testkit::findPopups(w).isEmpty());
        QVERIFY(testkit::findPlayers().isEmpty());
        QCOMPARE(QApplication::topLevelWidgets().size(), topLevels);
        // Only screenshot and icon fetches may go on while nothing happens.
        for (const testkit::RecordedRequest &r : m_env->service().requests())
            QVERIFY2(r.path.startsWith("/screenshot/") || r.path.startsWith("/icon/"), r.path.constData());
        QVERIFY(w->isVisible() && !w->isMinimized());
        break;
    case Expect::Minimised:
        // Minimising is waited for; the state still carries the maximised flag, and showMaximized
        // brings the window back for the next row.
        QTRY_VERIFY(w->windowState() & Qt::WindowMinimized);
        // Shown again, it is maximised as it looks.
        QVERIFY(w->windowState() & Qt::WindowMaximized);
        w->showMaximized();
        break;
    case Expect::Maximised:
        QCOMPARE(w->getShadowMargins(), QMargins());
        break;
    case Expect::Restored:
        QCOMPARE(w->getShadowMargins(), QMargins(5, 5, 5, 5));
        break;
    case Expect::DeviceInfo: {
        const auto popups = popupsWith<ZELDeviceInfoWid>();
        QCOMPARE(popups.size(), 1);
        // Only a payload that carries kPhoneA is known; for "[1,2]" the box must show an empty
        // cid.
        const bool known = data.contains(kPhoneA);
        QCOMPARE(popups.first()->content()->property("cid").toString(), known ? kPhoneA : QString());
        if (known)
            testkit::saveScreen(w, QStringLiteral("main_window_device_info"));
        break;
    }
    case Expect::AppDetail:
        QCOMPARE(popupsWith<ZELDeviceAppDetailWid>().size(), 1);
        // Waits for the details request, then reads the first one's query.
        QTRY_VERIFY(!m_env->service().requestsTo("/proxy/monitor/client/app/details").isEmpty());
        QVERIFY(m_env->service().requestsTo("/proxy/monitor/client/app/details").first().rawQuery.contains("openId=100234"));
        break;
    case Expect::Player: {
        const auto players = testkit::findPlayers();
        QCOMPARE(players.size(), 1);
        const QString cid = players.first()->property("cid").toString();
        QVERIFY(data.contains(cid));
        // 880001 given as a number and "880003" given as text both have to come through as the
        // player's id.
        QVERIFY(players.first()->property("id").toLongLong() > 880000);
        // The device model must mark the played phone as playing.
        QTRY_VERIFY(ZELDeviceModel::instance()->isDevicePlaying(cid));
        break;
    }
    case Expect::Lists:
        // A refresh asks for each of the three lists once; with bNeedTip false no toast may
        // follow.
        QTRY_COMPARE(m_env->service().requestsTo(kGroupListPath).size(), 1);
        QTRY_COMPARE(m_env->service().requestsTo(kAppListPath).size(), 1);
        QTRY_COMPARE(m_env->service().requestsTo(kGroupDevicesPath).size(), 1);
        QTest::qWait(100);
        QVERIFY(testkit::toastTexts().isEmpty());
        break;
    case Expect::WebPopup: {
        const auto popups = testkit::findPopups(w);
        QCOMPARE(popups.size(), 1);
        QVERIFY(popups.first()->findChild<ZELWebViewBase *>());
        break;
    }
    case Expect::Rename:
        QCOMPARE(popupsWith<ZELBatchRenameWid>().size(), 1);
        break;
    }
}

void TstMainWindow::selectReadsIdsAndSkipsEmptyOnes()
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    // The group is selected and the operated set cleared first, so the counts below start from
    // zero.
    model->selectDeviceByGroup(1);
    model->deleteAllSelectDeviceToOperate();
    // "A,,B,C," splits into three ids and two empty parts: three phones are operated, and the
    // empty id never counts.
    ZELObject::instance()->sltFunction(ActionSelectDevice,
                                       QStringLiteral("{\"cid\":\"%1,,%2,%3,\",\"checked\":true}")
                                           .arg(kPhoneA, kPhoneB, kPhoneBaidu));
    QCOMPARE(model->getOperateDeviceNum(), 3);
    QVERIFY(!model->isDeviceOperate(QString()));

    ZELObject::instance()->sltFunction(ActionSelectDevice,
                                       QStringLiteral("{\"cid\":\"%1,%2,%3\",\"checked\":false}")
                                           .arg(kPhoneA, kPhoneB, kPhoneBaidu));
    QCOMPARE(model->getOperateDeviceNum(), 0);

    // A list of empty parts, or no cid at all, ticks nothing.
    ZELObject::instance()->sltFunction(ActionSelectDevice, QStringLiteral("{\"cid\":\",,\",\"checked\":true}"));
    ZELObject::instance()->sltFunction(ActionSelectDevice, QStringLiteral("{\"checked\":true}"));
    QCOMPARE(model->getOperateDeviceNum(), 0);

    // Empty parts of an unticking leave the operated phones as they are.
    model->addOperateDevice(kPhoneA);
    // Unticking with only empty parts, or with no cid, must leave kPhoneA operated.
    ZELObject::instance()->sltFunction(ActionSelectDevice, QStringLiteral("{\"cid\":\",,\",\"checked\":false}"));
    ZELObject::instance()->sltFunction(ActionSelectDevice, QStringLiteral("{\"checked\":false}"));
    QCOMPARE(model->getOperateDeviceNum(), 1);
    QVERIFY(model->isDeviceOperate(kPhoneA));
    // The selection is restored so later tests start as this one did.
    model->deleteOperateDevice(kPhoneA);
    model->cancelSelect();
}

void TstMainWindow::playRaisesAnOpenPlayerInsteadOfASecondOne()
{
    // %2 is the "playing" flag of the payload.
    const QString play = QStringLiteral("{\"id\":880001,\"cid\":\"%1\",\"title\":\"云机-0001\",\"playing\":%2}");
    ZELObject::instance()->sltFunction(ActionPlay, play.arg(kPhoneA, QStringLiteral("false")));
    QCOMPARE(testkit::findPlayers().size(), 1);
    ZELPhonePlayer *player = testkit::findPlayers().first();
    player->showMinimized();

    // With playing true and a player already open, that player is raised and un-minimised; no
    // second one is made.
    ZELObject::instance()->sltFunction(ActionPlay, play.arg(kPhoneA, QStringLiteral("true")));
    QCOMPARE(testkit::findPlayers().size(), 1);
    QVERIFY(!player->isMinimized());

    // Closing a player stops the phone's stream, which closes any other player of it.
    ZELObject::instance()->sltFunction(ActionPlay, play.arg(kPhoneA, QStringLiteral("false")));
    // With playing false a second player opens for the same phone; closing one stops the stream,
    // and both go.
    QCOMPARE(testkit::findPlayers().size(), 2);
    player->close();
    QTRY_VERIFY(testkit::findPlayers().isEmpty());
}

void TstMainWindow::startSyncClosesPlayersAndShowsTheSyncPage()
{
    ZELObject::instance()->sltFunction(
        ActionPlay, QStringLiteral("{\"id\":880001,\"cid\":\"%1\",\"playing\":false}").arg(kPhoneA));
    QCOMPARE(testkit::findPlayers().size(), 1);
    // Starting a sync closes every player and swaps the device page for the sync page.
    ZELObject::instance()->sltFunction(ActionStartSync, QString());
    QTRY_VERIFY(testkit::findPlayers().isEmpty());
    QVERIFY(mainWindow()->syncPage());
    QVERIFY(mainWindow()->syncPage()->isVisible());
    QVERIFY(!mainWindow()->devicePage()->isVisible());
    // The sync page's exit button brings the device page back.
    QTest::mouseClick(mainWindow()->syncPage()->findChild<QPushButton *>("pushButton_exit"), Qt::LeftButton);
    QVERIFY(mainWindow()->devicePage()->isVisible());
}

void TstMainWindow::renamedPhoneKeepsItsNameOnRebuiltCards()
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    ZELGroupDeviceModel *groups = ZELGroupDeviceModel::instance();
    // The old title is kept so the scope guard can put it back in the service and the group model
    // even when a check fails half way.
    const LogicStruct::device_node before = groups->getDeviceInfoById(kPhoneA);
    const QString newName = QString::fromUtf8("改名后的云机");
    const auto restore = qScopeGuard([&] {
        model->cancelSelect();
        m_env->service().setPhoneValue(kPhoneA, QStringLiteral("title"), before.title);
        groups->updateDeviceName(before.id, before.title);
    });
    model->selectDeviceByGroup(1);
    auto *grid = mainWindow()->devicePage()->findChild<ZELPhoneGroupWid *>(QStringLiteral("widget_devices"));
    QVERIFY(grid);
    // Returns a default PhoneCard, with an empty cid, when no card has the id.
    const auto card = [grid](const QString &cid) {
        for (const PhoneCard &c : grid->cards())
            if (c.cid == cid)
                return c;
        return PhoneCard();
    };
    // The cards are built after the selection; waiting for kPhoneB's card makes sure they exist
    // before any click.
    QTRY_COMPARE(card(kPhoneB).cid, kPhoneB);

    // Renamed in 设备信息, opened from the card's information icon.
    QTest::mouseClick(grid, Qt::LeftButton, {}, card(kPhoneA).infoIconRect.center());
    QTRY_COMPARE(popupsWith<ZELDeviceInfoWid>().size(), 1);
    QWidget *info = popupsWith<ZELDeviceInfoWid>().first()->content();
    // Edit, a new name and OK; the box's title and then the card must show the new name.
    QTest::mouseClick(info->findChild<QPushButton *>(QStringLiteral("pushButton_edit")), Qt::LeftButton);
    info->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->setText(newName);
    QTest::mouseClick(info->findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);
    QTRY_COMPARE(info->findChild<QLabel *>(QStringLiteral("label_title"))->text(), newName);
    QTRY_COMPARE(card(kPhoneA).title, newName);
    testkit::discardPopups();

    // Unticking another card builds the cards again, from the device model.
    QVERIFY(card(kPhoneB).checked);
    // Clicking kPhoneB's title bar unticks it, and the cards are rebuilt from the device model;
    // kPhoneA must keep its new name there and appear exactly once among the operated devices,
    // with that name.
    QTest::mouseClick(grid, Qt::LeftButton, {}, card(kPhoneB).titleRect.center());
    QTRY_VERIFY(!model->isDeviceOperate(kPhoneB));
    QTRY_VERIFY(!card(kPhoneB).checked);
    QCOMPARE(card(kPhoneA).title, newName);
    QStringList operatedTitles;
    for (const LogicStruct::device_node &n : model->getOperateDevices())
        if (n.cid == kPhoneA)
            operatedTitles << n.title;
    QCOMPARE(operatedTitles, QStringList{newName});
    testkit::saveScreen(mainWindow(), QStringLiteral("main_window_renamed_card"));

    // A player opened from the card afterwards shows the new name.
    QTest::mouseClick(grid, Qt::LeftButton, {}, card(kPhoneA).imageRect.center());
    // A player opened from the renamed card takes the new name as its title.
    QTRY_COMPARE(testkit::findPlayers().size(), 1);
    QCOMPARE(testkit::findPlayers().first()->windowTitle(), newName);
}

void TstMainWindow::upgradeAnswers_data()
{
    // status 1 is forced (only the update-now button), 2 optional (both buttons), 0 up to date (a
    // box only when asked), and -1 a server error (a toast only when asked).
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("title");  // of the box; empty: no box
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("toast");
    const QStringList now{QStringLiteral("立即更新")};
    const QStringList both{QStringLiteral("立即更新"), QStringLiteral("下次再说")};
    for (bool asked : {false, true}) {
        const char *how = asked ? "asked" : "silent";
        QTest::newRow(qPrintable(QStringLiteral("1 forced, %1").arg(how))) << 1 << asked << "发现新版本" << now << "";
        QTest::newRow(qPrintable(QStringLiteral("2 optional, %1").arg(how))) << 2 << asked << "发现新版本" << both << "";
    }
    QTest::newRow("0 silent") << 0 << false << "" << QStringList() << "";
    QTest::newRow("0 asked") << 0 << true << "已经是最新版本" << QStringList{QStringLiteral("确定")} << "";
    QTest::newRow("-1 silent") << -1 << false << "" << QStringList() << "";
    QTest::newRow("-1 asked") << -1 << true << "" << QStringList() << "检查更新失败，请检查网络后重试";
}

void TstMainWindow::upgradeAnswers()
{
    QFETCH(int, status);
    QFETCH(bool, asked);
    QFETCH(QString, title);
    QFETCH(QStringList, buttons);
    QFETCH(QString, toast);
    // A negative status makes the upgrade path fail; otherwise the service answers with that
    // status, a download address and version 2.0.0.
    if (status < 0)
        m_env->service().failPath(kUpgradePath, FakeService::Failure::ServerError);
    else
        m_env->service().setUpgradeInfo(status, QStringLiteral("https://download.example.com/zelInstall.exe"),
                                        QStringLiteral("2.0.0"));

    // A window of its own: its first answer is the silent start check.
    ZELMainWid window;
    // A window of its own, so its first upgrade answer is the silent one. Calling the handler
    // directly stands for that start check; only the later button click counts as asked.
    window.show();
    window.on_pushButton_upgrade_clicked();
    if (asked) {
        // The first request is the silent check; after its box, if any, is discarded, the click
        // makes the second request, whose answer is the one checked below.
        QTRY_COMPARE(m_env->service().requestsTo(kUpgradePath).size(), 1);
        // The silent answer: a newer version shows its box at once; either
        // way the next answer is the one the user asked for.
        if (status > 0)
            QTRY_COMPARE(testkit::findConfirmBoxes().size(), 1);
        else
            QTest::qWait(300);
        testkit::discardPopups();
        window.findChild<QPushButton *>(QStringLiteral("pushButton_upgrade"))->click();
        QTRY_COMPARE(m_env->service().requestsTo(kUpgradePath).size(), 2);
    }
    if (title.isEmpty()) {
        if (!toast.isEmpty())
            QTRY_COMPARE(testkit::toastTexts(), QStringList{toast});
        // With no box expected, waiting 400 ms gives a late box time to appear before its absence
        // is checked.
        QTest::qWait(400);
        QVERIFY(testkit::findConfirmBoxes().isEmpty());
    } else {
        QTRY_COMPARE(testkit::findConfirmBoxes().size(), 1);
        const auto boxes = testkit::findConfirmBoxes();
        QCOMPARE(testkit::confirmTitle(boxes.first()), title);
        // A newer version shows the offered version, 2.0.0; the up-to-date box shows the program's
        // own.
        QCOMPARE(testkit::confirmText(boxes.first()), status > 0 ? QStringLiteral("2.0.0") : QStringLiteral("1.9.5"));
        QStringList shown;
        for (QPushButton *b : boxes.first()->findChildren<QPushButton *>())
            if (b->isVisible() && !b->text().isEmpty())
                shown.append(b->text());
        // Both lists are sorted, so the order of the buttons in the box does not matter.
        std::sort(shown.begin(), shown.end());
        std::sort(buttons.begin(), buttons.end());
        QCOMPARE(shown, buttons);
        if (status == 2 && asked) {
            // The box lays its buttons out for their texts once back in the
            // event loop; the picture is taken after that.
            for (QPushButton *b : boxes.first()->findChildren<QPushButton *>())
                if (b->isVisible())
                    QTRY_VERIFY(b->width() >= b->sizeHint().width());
            testkit::saveScreen(mainWindow(), QStringLiteral("main_window_upgrade_optional"));
        }
    }
    // The toast list must match exactly: one toast, or none.
    QCOMPARE(testkit::toastTexts(), toast.isEmpty() ? QStringList() : QStringList{toast});
    testkit::discardPopups();
}

void TstMainWindow::longReleaseNotesKeepTheUpgradeButtonsInReach_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("forced") << 1;
    QTest::newRow("optional") << 2;
}

// An upgrade whose version text runs over 60 lines: the box keeps inside the
// window, normal, maximised and restored, its text scrolls and "立即更新" (for
// a forced upgrade the only way on) can be clicked in each; the click starts
// the upgrade.
void TstMainWindow::longReleaseNotesKeepTheUpgradeButtonsInReach()
{
    QFETCH(int, status);
    QStringList lines;
    // 60 numbered lines, joined with '\n', make the version text.
    for (int i = 1; i <= 60; ++i)
        lines << QStringLiteral("%1. 修复已知问题，提升稳定性").arg(i);
    // The download address lies on the fake service, so the upgrade the click starts is served by
    // it.
    m_env->service().setUpgradeInfo(status, m_env->service().baseUrl() + QStringLiteral("/download/zelInstall.exe"),
                                    lines.join(QLatin1Char('\n')));
    ZELMainWid *w = mainWindow();
    clickAt(child<QPushButton>("pushButton_upgrade"));
    QTRY_COMPARE(testkit::findConfirmBoxes(w).size(), 1);
    ZELConfirmWid *box = testkit::findConfirmBoxes(w).first();
    auto *now = box->findChild<QPushButton *>(QStringLiteral("pushButton_ok"));
    auto *later = box->findChild<QPushButton *>(QStringLiteral("pushButton_cancel"));
    QCOMPARE(now->text(), QStringLiteral("立即更新"));
    // The later button shows only for an optional upgrade.
    QCOMPARE(later->isVisible(), status == 2);
    // In each state the box must lie inside the window with the update-now button reachable; for
    // an optional upgrade the later button must be too.
    for (const char *state : {"normal", "maximised", "restored"}) {
        if (qstrcmp(state, "maximised") == 0)
            w->maximizeWindow();
        else if (qstrcmp(state, "restored") == 0)
            w->restoreWindow();
        QTRY_VERIFY2(w->rect().contains(inWindow(box)), state);
        QTRY_VERIFY2(testkit::inReach(now), state);
        QVERIFY2(status == 1 || testkit::inReach(later), state);
    }
    // The notes can be read to their last line: whole, or scrolling in the box.
    auto *notes = box->findChild<QLabel *>(QStringLiteral("label_content"));
    // Readable means the label shows its whole text, or lies in a scroll area whose vertical
    // scroll bar is visible and reachable.
    const auto readable = [box, notes] {
        if (testkit::showsWholeText(notes))
            return true;
        auto *area = box->findChild<QScrollArea *>();
        return area && area->isAncestorOf(notes) && area->verticalScrollBar()->isVisible()
               && testkit::inReach(area->verticalScrollBar());
    };
    QTRY_VERIFY(readable());
    if (status == 1)
        testkit::saveScreen(w, QStringLiteral("main_window_upgrade_long_notes"));

    // The update-now click goes through the window, and the upgrade popup must follow.
    testkit::clickThroughWindow(now);
    QTRY_COMPARE(popupsWith<CUpgradeWid>().size(), 1);
    testkit::discardPopups();
}

void TstMainWindow::customerService_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("noBrowser");
    // Columns: the address the service gives, whether its request fails, whether a URL is opened,
    // the toast expected, and whether the desktop has no handler.
    QTest::newRow("web address") << "https://help.example.com/chat?id=1" << false << true << "" << false;
    QTest::newRow("request fails") << "https://help.example.com/" << true << false << "网络异常，请检查网络后重试"
                                   << false;
    QTest::newRow("empty address") << "" << false << false << "网络异常，请检查网络后重试" << false;
    // A file address and a non-web scheme are both refused with the invalid-address toast, and
    // nothing is opened.
    QTest::newRow("local file") << "file:///etc/passwd" << false << false << "客服地址无效，请稍后重试" << false;
    QTest::newRow("other scheme") << "javascript:alert(1)" << false << false << "客服地址无效，请稍后重试" << false;
    // The address is good; the desktop has nothing to open it with.
    QTest::newRow("no browser") << "https://help.example.com/" << false << false
                                << "无法打开浏览器，请检查系统默认浏览器后重试" << true;
}

void TstMainWindow::customerService()
{
    QFETCH(QString, address);
    QFETCH(bool, fails);
    QFETCH(bool, opened);
    QFETCH(QString, toast);
    QFETCH(bool, noBrowser);
    m_env->service().setCustomerServiceUrl(address);
    if (fails)
        m_env->service().failPath(kServicePath, FakeService::Failure::ServerError);
    // A handler the desktop cannot call: opening the address fails as it
    // does where no browser is set up.
    if (noBrowser)
        QDesktopServices::setUrlHandler(QStringLiteral("https"), m_urls.get(), "noSuchHandler");
    // After every row, pass or fail, the catcher's "open" handler is put back.
    const auto restore = qScopeGuard([this] {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), m_urls.get(), "open");
    });
    QTest::mouseClick(child<QPushButton>("pushButton_service"), Qt::LeftButton);
    // With no toast expected the address must be opened; otherwise the toast must show.
    if (toast.isEmpty())
        QTRY_COMPARE(m_urls->opened.size(), 1);
    else
        QTRY_COMPARE(testkit::toastTexts(), QStringList{toast});
    // An exact count: a refused or failed row must have opened nothing.
    QCOMPARE(m_urls->opened.size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(m_urls->opened.first(), QUrl(address));
}

void TstMainWindow::shopPageLiesOverTheContentArea()
{
    ZELMainWid *w = mainWindow();
    // Records every action the window emits, so the test can see which page switches ask for a
    // refresh.
    QSignalSpy actions(w, &ZELMainWid::sigFunction);
    auto *shopButton = child<QToolButton>("toolButton_shop");
    auto *deviceButton = child<QToolButton>("toolButton_device");
    QWidget *area = child<QWidget>("widget_right");

    QTest::mouseClick(shopButton, Qt::LeftButton);
    QPointer<QWidget> shop = w->shopPage();
    QVERIFY(shop);
    QVERIFY(shop->isVisible() && !w->devicePage()->isVisible());
    // The shop page takes exactly the content area's rectangle and keeps it as the window is
    // restored and maximised.
    QCOMPARE(inWindow(shop), inWindow(area));
    QVERIFY(shopButton->isChecked() && !deviceButton->isChecked());

    // Placed again when the content area changes size.
    w->restoreWindow();
    QTRY_COMPARE(inWindow(shop), inWindow(area));
    w->maximizeWindow();
    QTRY_COMPARE(inWindow(shop), inWindow(area));

    QTest::mouseClick(shopButton, Qt::LeftButton);
    // A second click on the shop button keeps the same page rather than building a new one.
    QCOMPARE(w->shopPage(), shop.data());

    // The page's own way back: other actions are ignored.
    auto *view = qobject_cast<ZELWebViewBase *>(shop.data());
    // Any other action from the shop page, here 33, is ignored: the page stays and no action is
    // emitted.
    emit view->sigFunctionClicked(33, QString());
    QVERIFY(shop->isVisible());
    QVERIFY(actions.isEmpty());
    // ActionGoDevicePage shows the device page, deletes the shop page (the QPointer turns null)
    // and emits one refresh with bNeedTip false.
    emit view->sigFunctionClicked(ActionGoDevicePage, QString());
    QVERIFY(w->devicePage()->isVisible());
    QVERIFY(deviceButton->isChecked());
    QTRY_VERIFY(!shop);
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.first().at(0).toInt(), int(ActionRefreshList));
    QCOMPARE(actions.first().at(1).toString(), QStringLiteral("{\"bNeedTip\":false}"));

    // A click on the device page while it shows asks for nothing.
    QTest::mouseClick(deviceButton, Qt::LeftButton);
    // The device button on the device page emits nothing more.
    QCOMPARE(actions.size(), 1);

    // Each visit builds a new shop page.
    QTest::mouseClick(shopButton, Qt::LeftButton);
    // A new shop page is built for this visit; leaving it deletes it and emits a second refresh.
    QVERIFY(w->shopPage());
    QTest::mouseClick(deviceButton, Qt::LeftButton);
    QTRY_VERIFY(!w->shopPage());
    QCOMPARE(actions.size(), 2);
}

void TstMainWindow::aboutOpensOverTheWindow()
{
    QTest::mouseClick(child<QPushButton>("pushButton_about"), Qt::LeftButton);
    const auto popups = popupsWith<CAboutWid>();
    QCOMPARE(popups.size(), 1);
    // A short wait before the screenshot so the popup has painted.
    QTest::qWait(300);
    testkit::saveScreen(mainWindow(), QStringLiteral("main_window_about"));
}

void TstMainWindow::refreshToastShowsOncePerRequest()
{
    // A refresh that asks for a tip shows the success toast.
    ZELObject::instance()->sltFunction(ActionRefreshList, QStringLiteral("{\"bNeedTip\":true}"));
    QTRY_COMPARE(testkit::toastTexts(), QStringList{QStringLiteral("刷新成功")});
    testkit::discardPopups();

    // An outcome nobody asked a toast for shows nothing.
    QTest::qWait(200);
    // The log is cleared, then the model's own refresh signal makes a request that nobody asked a
    // toast for, and none may show.
    m_env->service().clearRequests();
    ZELGroupDeviceModel::instance()->sigNeedRefreshRequest();
    QTRY_VERIFY(!m_env->service().requestsTo(kGroupDevicesPath).isEmpty());
    QTest::qWait(200);
    QVERIFY(testkit::toastTexts().isEmpty());

    // With the group list failing, a refresh that asks for a tip shows the failure toast.
    m_env->service().failPath(kGroupListPath, FakeService::Failure::ServerError);
    ZELObject::instance()->sltFunction(ActionRefreshList, QStringLiteral("{\"bNeedTip\":true}"));
    QTRY_COMPARE(testkit::toastTexts(), QStringList{QStringLiteral("刷新失败，请检查网络后重试")});
}

void TstMainWindow::failedLoadOffersOneRetryBox()
{
    // A failing device load opens a retry box; a second refresh while it is up asks again (two
    // requests) but still leaves just one box.
    m_env->service().failPath(kGroupDevicesPath, FakeService::Failure::ServerError);
    ZELObject::instance()->sltFunction(ActionRefreshList, QStringLiteral("{\"bNeedTip\":false}"));
    QTRY_COMPARE(testkit::findConfirmBoxes(mainWindow()).size(), 1);
    ZELObject::instance()->sltFunction(ActionRefreshList, QStringLiteral("{\"bNeedTip\":false}"));
    QTRY_COMPARE(m_env->service().requestsTo(kGroupDevicesPath).size(), 2);
    QTest::qWait(200);
    const auto boxes = testkit::findConfirmBoxes(mainWindow());
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(testkit::confirmTitle(boxes.first()), QStringLiteral("云机信息获取失败"));
    QCOMPARE(testkit::confirmText(boxes.first()), QStringLiteral("请检查网络后重试"));
    testkit::saveScreen(mainWindow(), QStringLiteral("main_window_load_failed"));

    // Failures and the log are cleared before retrying, so the retry's single request succeeds and
    // the box goes.
    m_env->service().clearFailures();
    m_env->service().clearRequests();
    QVERIFY(testkit::clickConfirm(boxes.first(), true));
    QTRY_COMPARE(m_env->service().requestsTo(kGroupDevicesPath).size(), 1);
    QTRY_VERIFY(testkit::findConfirmBoxes(mainWindow()).isEmpty());
}

// While the service is down the retry brings the box straight back. It lies
// over the window below the title bar, so minimise, maximise, restore,
// dragging and closing (the window's button or the desktop's close) work with
// it up. Clicks go to the window at the buttons' places, as a user's do.
void TstMainWindow::failedLoadBoxLeavesTheTitleBarToTheUser()
{
    m_env->service().failPath(kGroupDevicesPath, FakeService::Failure::ServerError);
    ZELObject::instance()->sltFunction(ActionRefreshList, QStringLiteral("{\"bNeedTip\":false}"));
    QTRY_COMPARE(testkit::findConfirmBoxes(mainWindow()).size(), 1);
    QPointer<ZELMainWid> w = mainWindow();
    // The frame is the first popup over the window; the QPointer tells when it closes.
    const QPointer<ZELBasePopupWid> frame = testkit::findPopups(w).value(0);
    QVERIFY(frame);
    QWidget *body = w->bodyArea();
    QWindow *window = w->windowHandle();
    const auto placeOf = [&](const char *name) {
        auto *button = child<QPushButton>(name);
        return button->mapTo(w, button->rect().center());
    };
    // Each title bar button, at its own centre, is the topmost widget even while the box is up.
    for (const char *name : {"pushButton_min", "pushButton_max", "pushButton_close"})
        QCOMPARE(w->childAt(placeOf(name)), child<QPushButton>(name));
    // Below the title bar the box still shuts the window off.
    QCOMPARE(frame->geometry(), body->rect());
    // A point 10 px inside the body's corner falls on the frame or a widget within it.
    QVERIFY(frame->isAncestorOf(w->childAt(body->mapTo(w, QPoint(10, 10)))));

    // After maximise and after restore the frame covers the body again.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, placeOf("pushButton_max"));
    QTRY_VERIFY(w->isMaximized());
    QTRY_COMPARE(frame->geometry(), body->rect());
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, placeOf("pushButton_restore"));
    QTRY_VERIFY(!w->isMaximized());
    QTRY_COMPARE(frame->geometry(), body->rect());
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, placeOf("pushButton_min"));
    QTRY_VERIFY(w->isMinimized());
    // Clears the minimised state as the task bar would.
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized); // back from the task bar
    QTRY_VERIFY(!w->isMinimized());

    // Dragged by the title bar's empty middle.
    auto *version = child<QLabel>("label_ver");
    // The grip lies 20 px right of the version label, in the title bar's empty middle, which must
    // be widget_top itself.
    const QPoint grip = version->mapTo(w, QPoint(version->width() + 20, version->height() / 2));
    QCOMPARE(w->childAt(grip), child<QWidget>("widget_top"));
    const QPoint before = w->pos();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(window, grip + QPoint(40, 30));
    // The release uses the same window coordinates as the press; the window has moved by (40, 30)
    // under the pointer, so that is where the pointer is.
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, grip); // where the pointer is, on the moved window
    QTRY_COMPARE(w->pos(), before + QPoint(40, 30));

    // The desktop's close, then the window's own button, each close it.
    QCloseEvent close;
    // A close event sent to the window stands for the desktop's close; it is accepted and hides
    // the window.
    QCoreApplication::sendEvent(window, &close);
    QVERIFY(close.isAccepted());
    QVERIFY(!w->isVisible());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, placeOf("pushButton_close"));
    QTRY_VERIFY(!w->isVisible());
    // Closing only hides the window; it is shown again for the next test.
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
}

void TstMainWindow::failedLoadBoxLiesOverTheShopPage_data()
{
    // askedBeforeShop: the load is requested on the device page and its failure answered on the
    // shop page; otherwise the shop page itself triggers the reload.
    QTest::addColumn<bool>("askedBeforeShop");
    QTest::addColumn<bool>("maximise");
    // A move, a rename or a group change asks for the lists again.
    QTest::newRow("reload after a move") << false << false;
    QTest::newRow("reload after a move, window maximised") << false << true;
    QTest::newRow("load asked on the device page, answered on the shop page") << true << false;
}

// The box lies over the window's body and shuts the navigation off: over the
// shop page too, its retry is on top and works, and then "设备" does.
void TstMainWindow::failedLoadBoxLiesOverTheShopPage()
{
    QFETCH(bool, askedBeforeShop);
    QFETCH(bool, maximise);
    ZELMainWid *w = mainWindow();
    m_env->service().failPath(kGroupDevicesPath, FakeService::Failure::ServerError);
    if (askedBeforeShop)
        ZELObject::instance()->sltFunction(ActionRefreshList, QStringLiteral("{\"bNeedTip\":false}"));
    clickAt(child<QToolButton>("toolButton_shop"));
    QPointer<QWidget> shop = w->shopPage();
    QVERIFY(shop && shop->isVisible());
    // The model's refresh signal asks for the lists again while the shop page shows.
    if (!askedBeforeShop)
        emit ZELGroupDeviceModel::instance()->sigNeedRefreshRequest();
    QTRY_COMPARE(testkit::findConfirmBoxes(w).size(), 1);
    ZELConfirmWid *box = testkit::findConfirmBoxes(w).first();
    QCOMPARE(testkit::confirmTitle(box), QStringLiteral("云机信息获取失败"));
    const QPointer<ZELBasePopupWid> frame = testkit::findPopups(w).value(0);
    QVERIFY(frame);
    auto *retry = box->findChild<QPushButton *>(QStringLiteral("pushButton_ok"));
    QVERIFY(retry && retry->isVisible());
    // The page is placed again when the window changes size; the box stays over it.
    if (maximise) {
        clickAt(child<QPushButton>("pushButton_max"));
        QTRY_VERIFY(w->isMaximized());
        // Maximised, the shop page is placed again and the frame still covers the window's body.
        QTRY_COMPARE(inWindow(shop), inWindow(child<QWidget>("widget_right")));
        QTRY_COMPARE(frame->geometry(), w->bodyArea()->rect());
    }
    // The retry button is on top, and the device button is covered by the frame.
    QVERIFY(onTop(retry));
    QVERIFY(frame->isAncestorOf(w->childAt(inWindow(child<QToolButton>("toolButton_device")).center())));
    if (!maximise) {
        // The screenshot waits until the retry button has its full width.
        QTRY_VERIFY(retry->width() >= retry->sizeHint().width());
        testkit::saveScreen(w, QStringLiteral("main_window_shop_load_failed"));
    }

    // With failures cleared the retry closes the box and makes one request, and the shop page
    // stays.
    m_env->service().clearFailures();
    m_env->service().clearRequests();
    clickAt(retry);
    QTRY_VERIFY(!frame);
    QTRY_COMPARE(m_env->service().requestsTo(kGroupDevicesPath).size(), 1);
    QVERIFY(shop && shop->isVisible());
    m_env->service().clearRequests();
    // Leaving for the device page deletes the shop page and makes a fresh load, which is waited
    // for so it does not land in the next row.
    clickAt(child<QToolButton>("toolButton_device"));
    QVERIFY(w->devicePage()->isVisible());
    QTRY_VERIFY(!shop);
    // The lists the device page asks for are on their way before the next row.
    QTRY_COMPARE(m_env->service().requestsTo(kGroupDevicesPath).size(), 1);
}

void TstMainWindow::popupsStayOverTheShopPage_data()
{
    QTest::addColumn<bool>("upgrade"); // else 关于
    QTest::newRow("about") << false;
    QTest::newRow("upgrade box") << true;
}

// A popup opened over the shop page stays on top when the window changes size
// and the page is placed again.
void TstMainWindow::popupsStayOverTheShopPage()
{
    QFETCH(bool, upgrade);
    ZELMainWid *w = mainWindow();
    clickAt(child<QToolButton>("toolButton_shop"));
    QPointer<QWidget> shop = w->shopPage();
    QVERIFY(shop && shop->isVisible());

    QPushButton *wayOut = nullptr;
    if (upgrade) {
        // An optional upgrade, so the box has a later button to leave by.
        m_env->service().setUpgradeInfo(2, QStringLiteral("https://download.example.com/zelInstall.exe"),
                                        QStringLiteral("2.0.0"));
        clickAt(child<QPushButton>("pushButton_upgrade"));
        QTRY_COMPARE(testkit::findConfirmBoxes(w).size(), 1);
        wayOut = testkit::findConfirmBoxes(w).first()->findChild<QPushButton *>(QStringLiteral("pushButton_cancel"));
        QCOMPARE(wayOut->text(), QStringLiteral("下次再说"));
    } else {
        clickAt(child<QPushButton>("pushButton_about"));
        QCOMPARE(popupsWith<CAboutWid>().size(), 1);
        wayOut = popupsWith<CAboutWid>().first()->findChild<QPushButton *>(QStringLiteral("pushButton_close"));
    }
    QVERIFY(wayOut && wayOut->isVisible());
    const QPointer<ZELBasePopupWid> frame = testkit::findPopups(w).value(0);
    QVERIFY(frame);
    QVERIFY(onTop(wayOut));

    // The window shrinks by 120 x 80; the shop page follows the content area and the frame follows
    // the window minus 10 px each way, so a 1160 x 640 window gives a 1150 x 630 frame.
    w->resize(w->size() - QSize(120, 80));
    QTRY_COMPARE(inWindow(shop), inWindow(child<QWidget>("widget_right")));
    QTRY_COMPARE(frame->size(), w->size() - QSize(10, 10));
    QVERIFY(onTop(wayOut));
    QVERIFY(frame->isAncestorOf(w->childAt(inWindow(shop).center())));
    if (upgrade)
        QTRY_VERIFY(wayOut->width() >= wayOut->sizeHint().width());
    testkit::saveScreen(w, upgrade ? QStringLiteral("main_window_shop_upgrade_resized")
                                   : QStringLiteral("main_window_shop_about_resized"));

    // The way out closes the popup, the shop page stays, and going to the device page loads the
    // lists once.
    clickAt(wayOut);
    QTRY_VERIFY(!frame);
    QVERIFY(shop && shop->isVisible());
    m_env->service().clearRequests();
    clickAt(child<QToolButton>("toolButton_device"));
    QVERIFY(w->devicePage()->isVisible());
    QTRY_COMPARE(m_env->service().requestsTo(kGroupDevicesPath).size(), 1);
}

// The account comes from the sign-in reply; one that looks like markup shows
// as it is, tags and all.
void TstMainWindow::accountShowsAsPlainText()
{
    ZELUserModel *user = ZELUserModel::Instance();
    const qint64 id = user->getUserId();
    const QString account = user->getAccount();
    const QString openId = user->getOpenId();
    const QString token = user->getAuthInfo();
    // The real user info goes back after the test, even on failure.
    const auto restore = qScopeGuard([&] { user->setAutoInfo(id, account, openId, token); });
    const QString markup = QStringLiteral("<i>13800001111</i>");
    // The markup is set before the window is built, so the new window reads it for its label.
    user->setAutoInfo(id, markup, openId, token);

    ZELMainWid window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *label = window.findChild<QLabel *>(QStringLiteral("label_user"));
    QCOMPARE(label->text(), markup);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // The label must be wide enough for the whole text.
    QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(markup));
}

void TstMainWindow::closingEndsPlayersFirst_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("close button") << true;
    // What the upgrade asks for once the installer runs or the user quits.
    QTest::newRow("program exit hook") << false;
}

void TstMainWindow::closingEndsPlayersFirst()
{
    QFETCH(bool, byButton);
    // A player is open before the window closes.
    ZELObject::instance()->sltFunction(
        ActionPlay, QStringLiteral("{\"id\":880001,\"cid\":\"%1\",\"playing\":false}").arg(kPhoneA));
    QPointer<ZELPhonePlayer> player = testkit::findPlayers().value(0);
    QVERIFY(player);
    QPointer<ZELMainWid> w = mainWindow();
    if (byButton)
        QTest::mouseClick(child<QPushButton>("pushButton_close"), Qt::LeftButton);
    else
        zelshell::requestProgramExit();
    // The window hides at once; the player goes afterwards, which QTRY waits for.
    QVERIFY(!w->isVisible());
    QTRY_VERIFY(!player);
    QVERIFY(w); // closing does not delete the window; shut-down does
    w->show();
}

int main(int argc, char **argv)
{
    // Runs the test object in the program's own application, made as main makes it.
    return testkit::runProgramTest<TstMainWindow>(argc, argv);
}

#include "tst_mainwindow.moc"
