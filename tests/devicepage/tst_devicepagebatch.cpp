// The device page's batch tool bar as a user meets it: each operation's guard
// (nothing ticked, too few or too many phones for sync, phones authorised by
// another account, a phone open in a player), its confirm box, the request the
// fake service receives when OK is pressed, and the toast or notice that
// follows; the batch menu, the select menu and the move menu.
#include "pagefixture.h"

#include "cgroupmenuwid.h"
#include "zelapplistwid.h"
#include "logicstruct.h"
#include "zelconfig.h"
#include "zeldevicelistwid.h"
#include "zeldevicemodel.h"
#include "zeldevicewid.h"
#include "zelgrouplistitem.h"
#include "zelgroupdevicemodel.h"
#include "zeltipswid.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QJsonObject>
#include <QPushButton>
#include <QtTest>


using pagetest::PageFixture;

namespace {

// The fake service records requests by these paths. Reboot and reset send a JSON body, developer
// mode sends a form-encoded body (read back with decodeQuery), and the move body is searched as
// raw text.
const QByteArray kRebootPath = "/cloud_device/batch/reboot";
const QByteArray kResetPath = "/cloud_device/batch/reset";
const QByteArray kDevModePath = "/batch/new/phone/root/updateRoots";
const QByteArray kMovePath = "/deviceGroup/changeGroup";

// Ticks each phone straight through the model rather than by clicking, passing the group id the
// group model holds for that phone, so the tick belongs to the group the phone is listed under.
void operate(const QStringList &cids)
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    for (const QString &cid : cids)
        model->selectDevice(ZELGroupDeviceModel::instance()->getDeviceInfoById(cid).userDeviceGroupId, cid, true);
}

// The move menu the move button opened, once it shows; null if none does.
CGroupMenuWid *openMoveMenu(const PageFixture &fx)
{
    // Every top-level widget is scanned on each poll. menu keeps the last CGroupMenuWid seen even
    // when that one is hidden, so the return below checks visibility again instead of trusting the
    // assignment.
    fx.click("pushButton_move");
    CGroupMenuWid *menu = nullptr;
    apitest::waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if ((menu = qobject_cast<CGroupMenuWid *>(w)) && w->isVisible())
                return true;
        return false;
    });
    return menu && menu->isVisible() ? menu : nullptr;
}

// A body that is not a JSON object gives an empty object here. A later value("cids") then yields
// an empty string and the comparison fails without crashing.
QJsonObject jsonBody(const testkit::RecordedRequest &req)
{
    return QJsonDocument::fromJson(req.body).object();
}

} // namespace

// One PageFixture serves every test function: the service starts once, and each test gets a fresh
// page. Model singletons such as ZELDeviceModel outlive the page, so tests that change their state
// undo it themselves.
class TstDevicePageBatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void guards_data();
    void guards();
    void guardsRunAgainWhenOkIsPressed_data();
    void guardsRunAgainWhenOkIsPressed();
    void rebootSendsTheTickedPhones();
    void resetLeavesOutPhonesAuthorisedByOthers();
    void resetListIsTakenWhenOkIsPressed();
    void developerModeRequestAndResult_data();
    void developerModeRequestAndResult();
    void failedOperationShowsTheServersMessage();
    void syncAcceptsTwoToThreeHundredPhones_data();
    void syncAcceptsTwoToThreeHundredPhones();
    void batchMenuEntries();
    void appChooserSendsOneRequestForItsAction_data();
    void appChooserSendsOneRequestForItsAction();
    void moveToAGroupAboveTwoToTheFiftyThree();
    void moveOfAPhoneAuthorisedByOthersIsRefused();
    void moveIsRefusedForAPhoneAuthorisedByOthersTickedThroughItsOwnGroup();

private:
    PageFixture m_fx;
};

void TstDevicePageBatch::initTestCase()
{
    QVERIFY(m_fx.start());
}

void TstDevicePageBatch::cleanupTestCase()
{
    m_fx.stop();
}

void TstDevicePageBatch::init()
{
    // needTipForRoot is off by default, so a developer-mode result appears as a toast. Only the
    // notice rows of developerModeRequestAndResult turn it on.
    QVERIFY(m_fx.newPage());
    ZELConfig::instance()->setNeedTipForRoot(false);
}

void TstDevicePageBatch::cleanup()
{
    m_fx.dropPage();
}

void TstDevicePageBatch::guards_data()
{
    // Each row gives the phones to tick, whether the first of them is playing, the object name of
    // the button to press, and the single toast the guard must raise.
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<bool>("playFirst");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("toast");

    const QStringList none;
    // One phone is enough for every batch operation except sync, which needs at least two.
    const QStringList one{"QRA0000001"};
    QTest::newRow("reboot, nothing ticked") << none << false << "pushButton_restart" << "批量重启至少选择一个设备";
    QTest::newRow("reset, nothing ticked") << none << false << "pushButton_recover" << "批量恢复出厂至少选择一个设备";
    QTest::newRow("reset, only phones authorised by others")
        << QStringList{"QRB0000010"} << false << "pushButton_recover" << "被授权设备无法恢复出厂设置";
    QTest::newRow("developer mode on, nothing ticked")
        << none << false << "pushButton_openDev" << "批量操作至少选择一个设备";
    QTest::newRow("developer mode off, nothing ticked")
        << none << false << "pushButton_closeDev" << "批量操作至少选择一个设备";
    // Two phones are ticked but only the first plays, so one playing phone among several is enough
    // to block the operation.
    QTest::newRow("developer mode on, a ticked phone plays")
        << QStringList{"QRA0000001", "QRA0000002"} << true << "pushButton_openDev"
        << "勾选设备中存在播放中的设备，请关闭后重试";
    QTest::newRow("developer mode off, a ticked phone plays")
        << QStringList{"QRA0000001", "QRA0000002"} << true << "pushButton_closeDev"
        << "勾选设备中存在播放中的设备，请关闭后重试";
    QTest::newRow("sync, nothing ticked") << none << false << "pushButton_syncPhone"
                                          << "云机同步至少选择两个设备，最多不超过300个";
    QTest::newRow("sync, one phone") << one << false << "pushButton_syncPhone"
                                     << "云机同步至少选择两个设备，最多不超过300个";
    QTest::newRow("batch menu, nothing ticked") << none << false << "pushButton_batch" << "批量操作至少选择一个设备";
}

void TstDevicePageBatch::guards()
{
    QFETCH(QStringList, ticked);
    QFETCH(bool, playFirst);
    QFETCH(QString, button);
    QFETCH(QString, toast);

    // QRA0000004 ends up selected but not in the operate list. The "nothing ticked" rows therefore
    // show that a guard counts only the ticked phones and ignores a merely selected one.
    operate(QStringList{"QRA0000004"});
    ZELDeviceModel::instance()->deleteAllSelectDeviceToOperate(); // selected, not ticked
    operate(ticked);
    if (playFirst)
        ZELDeviceModel::instance()->startPlay(ticked.first());
    m_fx.click(button.toLatin1().constData());
    // Exactly one toast of kind 1 must appear, the same kind as the server-failure toast in
    // failedOperationShowsTheServersMessage. No confirm box or popup may appear.
    QCOMPARE(PageFixture::toasts(), QStringList{toast});
    QCOMPARE(PageFixture::toastKinds(), QList<int>{1});
    QVERIFY(!PageFixture::hasConfirm());
    QVERIFY(!QApplication::activePopupWidget()); // no batch menu either
    // The wait gives any queued network call time to leave before the test asserts that none went
    // out.
    QTest::qWait(100);
    QVERIFY(m_fx.apiRequests().isEmpty());
    QVERIFY(m_fx.takeActions().isEmpty());
    // The model is a singleton that survives dropPage, so a phone left playing would trip the
    // playing guard in later tests.
    if (playFirst)
        ZELDeviceModel::instance()->stopPlay(ticked.first());
}

void TstDevicePageBatch::guardsRunAgainWhenOkIsPressed_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("untickedWhileAsked");
    QTest::addColumn<bool>("playWhileAsked");
    QTest::addColumn<QString>("toast");

    // Both phones are ticked before the button is pressed, so the first guard passes and the
    // confirm box opens. Each row then breaks a guard while the box waits.
    const QStringList all{"QRA0000001", "QRA0000002"};
    QTest::newRow("reboot") << "pushButton_restart" << all << false << "批量重启至少选择一个设备";
    QTest::newRow("developer mode on, a ticked phone plays")
        << "pushButton_openDev" << QStringList() << true << "勾选设备中存在播放中的设备，请关闭后重试";
    QTest::newRow("developer mode off") << "pushButton_closeDev" << all << false << "批量操作至少选择一个设备";
    // Unticking QRA0000002 leaves one phone, which is below the minimum of two for sync.
    QTest::newRow("sync, one phone left")
        << "pushButton_syncPhone" << QStringList{"QRA0000002"} << false << "云机同步至少选择两个设备，最多不超过300个";
    QTest::newRow("move") << "pushButton_move" << all << false << "请选择设备";
}

void TstDevicePageBatch::guardsRunAgainWhenOkIsPressed()
{
    // The ticked phones can change while the confirm box waits; OK checks them anew.
    QFETCH(QString, button);
    QFETCH(QStringList, untickedWhileAsked);
    QFETCH(bool, playWhileAsked);
    QFETCH(QString, toast);

    operate({"QRA0000001", "QRA0000002"});
    m_fx.click(button.toLatin1().constData());
    // Move asks for a group before it confirms. Emitting sigSel with the name and the id "5"
    // chooses "办公" without clicking its label, and the confirm box then follows.
    if (button == QLatin1String("pushButton_move")) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *menu = qobject_cast<CGroupMenuWid *>(w))
                if (menu->isVisible()) {
                    emit menu->sigSel(QStringLiteral("办公"), QStringLiteral("5"));
                    menu->close();
                }
    }
    QVERIFY(PageFixture::hasConfirm());
    QVERIFY(PageFixture::toasts().isEmpty());
    ZELDeviceModel::instance()->deleteOperateDevice(untickedWhileAsked);
    if (playWhileAsked)
        ZELDeviceModel::instance()->startPlay(QStringLiteral("QRA0000001"));
    // Pressing OK must re-check the guards against the ticked phones as they are now, not as they
    // were when the box opened.
    QVERIFY(PageFixture::answerConfirm(true));
    QCOMPARE(PageFixture::toasts(), QStringList{toast});
    QTest::qWait(100);
    QVERIFY(m_fx.apiRequests().isEmpty());
    QVERIFY(m_fx.takeActions().isEmpty());
    if (playWhileAsked)
        ZELDeviceModel::instance()->stopPlay(QStringLiteral("QRA0000001"));
}

void TstDevicePageBatch::rebootSendsTheTickedPhones()
{
    // Phones are ticked out of order and include QRB ones. The request below lists them sorted and
    // all five are counted, so the cid order does not follow the ticking order.
    operate({"QRA0000001", "QRA0000002", "QRB0000003", "QRA0000004", "QRB0000005"});
    m_fx.click("pushButton_restart");
    QCOMPARE(PageFixture::confirmTexts(),
             (QStringList{"确认执行”批量重启“吗?", "当前选中5台设备，重启后，请等待1分钟后再尝试播流"}));
    // Declining must not send anything. The second press opens a new box for the same five phones.
    PageFixture::answerConfirm(false); // declined: nothing happens
    QTest::qWait(100);
    QVERIFY(m_fx.apiRequests().isEmpty());

    m_fx.click("pushButton_restart");
    QVERIFY(PageFixture::answerConfirm(true));
    QCOMPARE(jsonBody(m_fx.waitForRequest(kRebootPath)).value("cids").toString(),
             QStringLiteral("QRA0000001,QRA0000002,QRA0000004,QRB0000003,QRB0000005"));
    // The reply comes back asynchronously, so the toast is waited for. Kind 0 goes with success.
    QVERIFY(apitest::waitUntil([] { return !PageFixture::toasts().isEmpty(); }));
    QCOMPARE(PageFixture::toasts(), QStringList{"操作成功"});
    QCOMPARE(PageFixture::toastKinds(), QList<int>{0});
}

void TstDevicePageBatch::resetLeavesOutPhonesAuthorisedByOthers()
{
    // Of three ticked phones, QRB0000010 is the one the reset guard refuses. The text gives the
    // worked split: 3 chosen, 1 refused, 2 reset. The request then carries only the two QRA
    // phones.
    operate({"QRA0000001", "QRB0000010", "QRA0000002"});
    m_fx.click("pushButton_recover");
    QCOMPARE(PageFixture::confirmTexts(),
             (QStringList{"确认执行”批量恢复出厂“吗?",
                          "当前选中3台设备，其中1台被授权设备无法恢复出厂设置，将恢复出厂2台；"
                          "恢复出厂后，请等待2分钟后再尝试播流"}));
    QVERIFY(PageFixture::answerConfirm(true));
    QCOMPARE(jsonBody(m_fx.waitForRequest(kResetPath)).value("cids").toString(),
             QStringLiteral("QRA0000001,QRA0000002"));
    QVERIFY(apitest::waitUntil([] { return PageFixture::toasts() == QStringList{"操作成功"}; }));

    // Nothing left out: the usual text.
    PageFixture::discardPopups();
    // With QRB0000010 unticked nothing is refused, and the second line drops the "其中…" clause and
    // reports 2 phones.
    ZELDeviceModel::instance()->unSelectDevice(QStringLiteral("QRB0000010"));
    m_fx.click("pushButton_recover");
    QCOMPARE(PageFixture::confirmTexts().value(1), QStringLiteral("当前选中2台设备，恢复出厂后，请等待2分钟后再尝试播流"));
}

void TstDevicePageBatch::resetListIsTakenWhenOkIsPressed()
{
    operate({"QRA0000001", "QRB0000010", "QRA0000002"});
    m_fx.click("pushButton_recover");
    // QRA0000002 is unticked while the box is open. The cids sent are read at OK, so only
    // QRA0000001 goes out.
    ZELDeviceModel::instance()->unSelectDevice(QStringLiteral("QRA0000002"));
    QVERIFY(PageFixture::answerConfirm(true));
    QCOMPARE(jsonBody(m_fx.waitForRequest(kResetPath)).value("cids").toString(),
             QStringLiteral("QRA0000001"));

    // Only a phone authorised by another account is ticked by the time OK is pressed.
    m_fx.env.fake.clearRequests();
    PageFixture::discardPopups();
    m_fx.click("pushButton_recover");
    // After this untick only QRB0000010 is ticked, so OK raises the refusal toast and sends
    // nothing.
    ZELDeviceModel::instance()->unSelectDevice(QStringLiteral("QRA0000001"));
    QVERIFY(PageFixture::answerConfirm(true));
    QCOMPARE(PageFixture::toasts(), QStringList{"被授权设备无法恢复出厂设置"});
    QTest::qWait(100);
    QVERIFY(m_fx.apiRequests().isEmpty());
}

void TstDevicePageBatch::developerModeRequestAndResult_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("confirm");
    // optType is "1" to turn developer mode on and "2" to turn it off. needTips chooses whether
    // the result appears as a toast or as a ZELTipsWid notice.
    QTest::addColumn<QString>("optType");
    QTest::addColumn<bool>("needTips");

    const QStringList on{"开启开发者模式", "将开启当前所选的云手机开发者模式，是否确认开启？"};
    const QStringList off{"关闭开发者模式", "将关闭当前所选的云手机开发者模式，是否确认关闭？"};
    QTest::newRow("on, toast") << "pushButton_openDev" << on << "1" << false;
    QTest::newRow("off, toast") << "pushButton_closeDev" << off << "2" << false;
    QTest::newRow("on, notice") << "pushButton_openDev" << on << "1" << true;
    QTest::newRow("off, notice") << "pushButton_closeDev" << off << "2" << true;
}

void TstDevicePageBatch::developerModeRequestAndResult()
{
    QFETCH(QString, button);
    QFETCH(QStringList, confirm);
    QFETCH(QString, optType);
    QFETCH(bool, needTips);

    ZELConfig::instance()->setNeedTipForRoot(needTips);
    operate({"QRA0000001", "QRB0000003"});
    m_fx.click(button.toLatin1().constData());
    QCOMPARE(PageFixture::confirmTexts(), confirm);
    QVERIFY(PageFixture::answerConfirm(true));
    // This request is form-encoded, so its fields are read from the query-style body and not as
    // JSON.
    const auto form = testkit::FakeService::decodeQuery(m_fx.waitForRequest(kDevModePath).body);
    QCOMPARE(form.value("cids"), QStringLiteral("QRA0000001,QRB0000003"));
    QCOMPARE(form.value("optType"), optType);
    if (needTips) {
        QVERIFY(apitest::waitUntil([] {
            // The notice is searched among all widgets, not only top-level ones. While it shows,
            // no toast may appear.
            for (QWidget *w : QApplication::allWidgets())
                if (qobject_cast<ZELTipsWid *>(w) && w->isVisible())
                    return true;
            return false;
        }));
        QVERIFY(PageFixture::toasts().isEmpty());
        return;
    }
    QVERIFY(apitest::waitUntil([] { return PageFixture::toasts() == QStringList{"操作成功"}; }));
}

void TstDevicePageBatch::failedOperationShowsTheServersMessage()
{
    // The fake answers reboot with an error code and the message "设备繁忙". The toast must show that
    // message exactly, with kind 1.
    m_fx.env.fake.failPath(kRebootPath, testkit::FakeService::Failure::CodeWithMsg, QStringLiteral("设备繁忙"));
    operate({"QRA0000001"});
    m_fx.click("pushButton_restart");
    QVERIFY(PageFixture::answerConfirm(true));
    QVERIFY(apitest::waitUntil([] { return !PageFixture::toasts().isEmpty(); }));
    QCOMPARE(PageFixture::toasts(), QStringList{"设备繁忙"});
    QCOMPARE(PageFixture::toastKinds(), QList<int>{1});
}

void TstDevicePageBatch::syncAcceptsTwoToThreeHundredPhones_data()
{
    QTest::addColumn<int>("ticked");
    QTest::addColumn<bool>("accepted");
    // These rows test the accepted range at both ends (2 and 300) and just past the top (301). The
    // low end, one phone, is covered by the guards rows.
    QTest::newRow("2") << 2 << true;
    QTest::newRow("300") << 300 << true;
    QTest::newRow("301") << 301 << false;
}

void TstDevicePageBatch::syncAcceptsTwoToThreeHundredPhones()
{
    QFETCH(int, ticked);
    QFETCH(bool, accepted);

    // The account is replaced with `ticked` phones, and "check all" ticks every one of them. The
    // count is checked first so that a failed refresh cannot pass as a refused sync.
    m_fx.env.fake.loadLargeAccount(1, ticked);
    QVERIFY(m_fx.env.refresh());
    m_fx.click("checkBox_checkall");
    QCOMPARE(ZELDeviceModel::instance()->getOperateDeviceNum(), ticked);
    // Auto refresh is turned on so the test can check that sync turns it off. takeActions drops
    // the action this click records.
    m_fx.click("pushButton_autoRefresh");
    m_fx.takeActions();

    m_fx.click("pushButton_syncPhone");
    if (!accepted) {
        QCOMPARE(PageFixture::toasts(), QStringList{"云机同步至少选择两个设备，最多不超过300个"});
        QVERIFY(!PageFixture::hasConfirm());
        return;
    }
    QCOMPARE(PageFixture::confirmTexts(),
             (QStringList{"开启云机同步",
                          "开启云机同步，需要关闭所有正在播流的播放器，并退出自动刷新功能，确定要开启吗？"}));
    QVERIFY(PageFixture::answerConfirm(true));
    // After OK, exactly one action "24" with an empty payload is recorded. Auto refresh and the
    // sync button must both be unchecked and the connection panel hidden.
    QCOMPARE(m_fx.takeActions(), QStringList{"24 "});
    QVERIFY(!m_fx.child<QPushButton>("pushButton_autoRefresh")->isChecked());
    QVERIFY(!m_fx.child<QPushButton>("pushButton_sync")->isChecked());
    QVERIFY(!m_fx.child<QWidget>("widget_connectInfo")->isVisible());
    // The model's auto-refresh flag is a singleton setting and is reset here so later tests start
    // with it off.
    ZELDeviceModel::instance()->setAutoRefresh(false);
}

void TstDevicePageBatch::batchMenuEntries()
{
    // The phones are ticked in reverse order, yet entry 30 copies them sorted to the clipboard and
    // toasts success.
    operate({"QRA0000002", "QRA0000001"});
    QGuiApplication::clipboard()->clear();

    m_fx.click("pushButton_batch");
    PageFixture::chooseInOpenMenu(QStringLiteral("30"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("QRA0000001,QRA0000002"));
    QCOMPARE(PageFixture::toasts(), QStringList{"操作成功"});
    QCOMPARE(PageFixture::toastKinds(), QList<int>{0});
    // At 1.5 s the toast is still up. It must then disappear within another 1.5 s.
    QTest::qWait(1500);
    QCOMPARE(PageFixture::toasts().size(), 1);
    QVERIFY(QTest::qWaitFor([] { return PageFixture::toasts().isEmpty(); }, 1500)); // gone after 2 s

    // Entries 31–33 record their action with the sorted cids as JSON, while 30 and 27 record an
    // empty payload. Entry 27 opens the app chooser, which discardPopups closes.
    for (int id : {31, 32, 33, 27}) {
        m_fx.click("pushButton_batch");
        PageFixture::chooseInOpenMenu(QString::number(id));
    }
    PageFixture::discardPopups();
    QCOMPARE(m_fx.takeActions(), (QStringList{
                                     "30 ",
                                     R"(31 {"cid":"QRA0000001,QRA0000002"})",
                                     R"(32 {"cid":"QRA0000001,QRA0000002"})",
                                     R"(33 {"cid":"QRA0000001,QRA0000002"})",
                                     "27 ",
                                 }));
}

void TstDevicePageBatch::appChooserSendsOneRequestForItsAction_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QByteArray>("path");
    // Each menu action id must lead to its own batch app path.
    QTest::newRow("launch") << 27 << QByteArray("/cloud_device/batch/app/launch");
    QTest::newRow("stop") << 28 << QByteArray("/cloud_device/batch/app/stop");
    QTest::newRow("uninstall") << 29 << QByteArray("/cloud_device/batch/app/unInstall");
}

void TstDevicePageBatch::appChooserSendsOneRequestForItsAction()
{
    QFETCH(int, action);
    QFETCH(QByteArray, path);
    operate({"QRA0000001"});
    // Earlier requests are dropped so that the counts below see only this test's traffic.
    m_fx.env.fake.clearRequests();

    m_fx.click("pushButton_batch");
    PageFixture::chooseInOpenMenu(QString::number(action));
    ZELAppListWid *chooser = nullptr;
    QVERIFY(apitest::waitUntil([&] {
        // The chooser is looked for among the children of the page's window, not among top-level
        // widgets.
        const QList<ZELAppListWid *> open = m_fx.page()->window()->findChildren<ZELAppListWid *>();
        chooser = open.isEmpty() ? nullptr : open.first();
        return chooser != nullptr;
    }));
    auto *name = chooser->findChild<QComboBox *>(QStringLiteral("comboBox_name"));
    name->setCurrentText(QStringLiteral("com.example.notes"));
    QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);

    m_fx.waitForRequest(path);
    QVERIFY(apitest::waitUntil([] { return !PageFixture::toasts().isEmpty(); }));
    // Pressing OK must send exactly one request, to the path for this action and to no other batch
    // app path. The menu action itself is recorded once.
    QCOMPARE(m_fx.env.fake.requestsTo(path).size(), 1);
    int appRequests = 0;
    for (const testkit::RecordedRequest &req : m_fx.apiRequests())
        appRequests += req.path.startsWith("/cloud_device/batch/app/") ? 1 : 0;
    QCOMPARE(appRequests, 1);
    QCOMPARE(m_fx.takeActions(), QStringList{QString::number(action) + QLatin1Char(' ')});
    PageFixture::discardPopups();
}

void TstDevicePageBatch::moveToAGroupAboveTwoToTheFiftyThree()
{
    // This is 2^53 + 1. A double cannot hold it and rounds it to 9007199254740992, so a group id
    // that passed through a double would send different digits and fail the body check.
    const qint64 big = 9007199254740993LL;
    std::list<LogicStruct::device_group> groups = ZELGroupDeviceModel::instance()->getGroupList();
    LogicStruct::device_group large;
    large.id = big;
    large.name = QStringLiteral("大号分组");
    large.sorting = 99;
    groups.push_back(large);
    ZELGroupDeviceModel::instance()->updateGroup(groups);
    m_fx.env.fake.addGroup(big, large.name, large.sorting); // refuses a move to any other id
    operate({"QRA0000001"});

    CGroupMenuWid *menu = openMoveMenu(m_fx);
    QVERIFY(menu);
    // The groups of phones authorised to or by others are never offered.
    QStringList offered;
    QLabel *target = nullptr;
    for (QLabel *entry : menu->findChildren<QLabel *>()) {
        offered << entry->text();
        if (entry->text() == QStringLiteral("大号分组"))
            target = entry;
    }
    // The comparison depends on order. The added group, appended with sorting 99, must come last
    // after the three existing ones.
    QCOMPARE(offered, (QStringList{"默认分组", "办公", "游戏", "大号分组"}));
    QTest::mouseClick(target, Qt::LeftButton);
    QCOMPARE(PageFixture::confirmTexts(), (QStringList{"移动设备分组", "确定要将勾选的1台设备移动到 大号分组 ？"}));
    QVERIFY(PageFixture::answerConfirm(true));
    const QByteArray body = m_fx.waitForRequest(kMovePath).body;
    // On failure the raw body is printed. Matching the exact digits catches an id that was rounded
    // or sent as a string.
    QVERIFY2(body.contains("\"id\":9007199254740993"), body.constData());
    QVERIFY(apitest::waitUntil([] { return PageFixture::toasts() == QStringList{"移动成功"}; }));
}

void TstDevicePageBatch::moveOfAPhoneAuthorisedByOthersIsRefused()
{
    // Presses move and, if a visible group menu appears, chooses "办公" with id "5" through its
    // signal. When no menu shows, the loop does nothing.
    const auto chooseGroup = [this] {
        m_fx.click("pushButton_move");
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *menu = qobject_cast<CGroupMenuWid *>(w))
                if (menu->isVisible()) {
                    emit menu->sigSel(QStringLiteral("办公"), QStringLiteral("5"));
                    menu->close();
                }
    };
    chooseGroup();
    QCOMPARE(PageFixture::toasts(), QStringList{"请选择设备"});
    // The first toast is cleared so the next comparison sees only the refusal.
    PageFixture::discardPopups();
    operate({"QRA0000001", "QRB0000010"});
    chooseGroup();
    QCOMPARE(PageFixture::toasts(), QStringList{"被授权设备不能移动分组"});
    // This refusal uses kind 2, unlike the kind 1 of the other guards.
    QCOMPARE(PageFixture::toastKinds(), QList<int>{2});
    QVERIFY(!PageFixture::hasConfirm());
}

// The service may list a phone authorised by another account under its own
// group too. Ticked through that group's box, it is refused all the same.
void TstDevicePageBatch::moveIsRefusedForAPhoneAuthorisedByOthersTickedThroughItsOwnGroup()
{
    // A copy of QRB0000010 is added under group 9, so after the refresh the phone appears both
    // where it was and in group 9.
    QJsonObject copy = m_fx.env.fake.phone("QRB0000010");
    copy["userDeviceGroupId"] = 9;
    m_fx.env.fake.addPhone(copy);
    QVERIFY(m_fx.env.refresh());
    ZELGroupListItem *group = m_fx.page()->findChild<ZELDeviceListWid *>()->row(9);
    QVERIFY(group);
    QCheckBox *box = group->findChild<QCheckBox *>("pushButton_check");
    // Clicking the group's own check box, aimed at its centre, ticks every phone listed in group
    // 9, including the copied one.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    QVERIFY(ZELDeviceModel::instance()->isDeviceOperate("QRB0000010"));

    CGroupMenuWid *menu = openMoveMenu(m_fx);
    QVERIFY(menu);
    QLabel *target = nullptr;
    for (QLabel *entry : menu->findChildren<QLabel *>())
        if (entry->text() == QStringLiteral("办公"))
            target = entry;
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton);
    QCOMPARE(PageFixture::toasts(), QStringList{"被授权设备不能移动分组"});
    QVERIFY(!PageFixture::hasConfirm());
    // The refusal comes when a group is chosen, before any confirm box, so no move request reaches
    // the fake.
    QVERIFY(m_fx.env.fake.requestsTo(kMovePath).isEmpty());
}

QTEST_MAIN(TstDevicePageBatch)
#include "tst_devicepagebatch.moc"
