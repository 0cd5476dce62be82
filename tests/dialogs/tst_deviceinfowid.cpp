// The device information popup as the user meets it: the fields and buttons
// a record gives, rename with its rules, reboot and reset behind their
// confirm boxes, copy and upload, against the fake service.
#include "dialogfixture.h"
#include "screens.h"
#include "testbounds.h"
#include "widgetfinders.h"
#include "zelbasepopupwid.h"
#include "zelconfirmwid.h"
#include "zeldeviceinfowid.h"
#include "zelgroupdevicemodel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include <algorithm>
#include <cmath>

using dialogtest::waitForToast;

namespace {

// The three request paths the popup uses; failures are set and requests counted on the fake by
// these paths.
const QByteArray kRename = "/cloud_device/rename";
const QByteArray kReboot = "/cloud_device/reboot";
const QByteArray kReset = "/cloud_device/reset";

template<typename T>
T *child(QWidget *w, const char *name)
{
    // Returns null when no child has the name, after warning with that name, so a crash on the
    // result can be traced back to the missing widget.
    auto *found = w->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

// The contrast of two colours as the web's accessibility guidelines define it:
// 1 for equal colours, 21 for black on white; body text needs 4.5.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        // Turns an sRGB channel in 0 to 1 into linear light: values up to 0.03928 are divided by
        // 12.92, larger ones are raised to the power 2.4 after the offset.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Black on white gives (1 + 0.05) / (0 + 0.05) = 21, and any colour against itself gives 1;
    // the order of the two colours does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QStringList visibleBadges(QWidget *w)
{
    // Names of the four badge labels that are visible relative to w, kept in this fixed order so
    // they can be compared with a test's list; isVisibleTo ignores whether the window itself is
    // shown.
    QStringList out;
    for (const char *name : {"label_state_time", "label_state", "label_state_auth_to", "label_state_authed"})
        if (child<QLabel>(w, name)->isVisibleTo(w))
            out << QLatin1String(name);
    return out;
}

} // namespace

// Each slot opens its own popup over the shared environment, which init resets, so renames and
// failures from one slot do not carry over to the next.
class TstDeviceInfoWid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void fieldsAndButtonsFromRecord_data();
    void fieldsAndButtonsFromRecord();
    void badgesAreReadable_data();
    void badgesAreReadable();
    void renameShowsTheNameThatWasSent();
    void renameRules_data();
    void renameRules();
    void refusedRenameKeepsTheEditPage();
    void renameAnsweredAfterThePopupClosedShows();
    void rebootAndResetAskFirst_data();
    void rebootAndResetAskFirst();
    void copyPutsThePhoneIdOnTheClipboard();
    void uploadAsksForTheTransferPageAndCloses();

private:
    // The popup for a phone, in its frame over the main window.
    ZELDeviceInfoWid *open(const LogicStruct::device_node &node);
    LogicStruct::device_node samplePhone() const;

    dialogtest::DialogEnv m_env;
    QString m_cid;
};

void TstDeviceInfoWid::initTestCase()
{
    QVERIFY(m_env.start());
    // The reset is also done here because fieldsAndButtonsFromRecord_data runs before init and
    // reads the sample phone from the model; an empty cid is caught in that data function.
    QVERIFY(m_env.reset());
    m_cid = m_env.phonesOf(1).value(0);
}

void TstDeviceInfoWid::init()
{
    QVERIFY(m_env.reset());
}

LogicStruct::device_node TstDeviceInfoWid::samplePhone() const
{
    // The record comes from the shared group model, so it reflects the last reset and any rename
    // made earlier in the same slot.
    return ZELGroupDeviceModel::instance()->getDeviceInfoById(m_cid);
}

ZELDeviceInfoWid *TstDeviceInfoWid::open(const LogicStruct::device_node &node)
{
    auto *info = new ZELDeviceInfoWid;
    info->setDeviceInfo(node);
    dialogtest::showInPopup(QStringLiteral("设备信息"), info);
    return info;
}

void TstDeviceInfoWid::fieldsAndButtonsFromRecord_data()
{
    QTest::addColumn<LogicStruct::device_node>("node");
    QTest::addColumn<QString>("remain");
    QTest::addColumn<QString>("authTo"); // empty: hidden
    QTest::addColumn<QStringList>("badges");
    QTest::addColumn<bool>("canRename");
    QTest::addColumn<QString>("enabled"); // upload, restart, recover as "1"/"0"

    // The sample phones have 30 days less a minute per id step.
    LogicStruct::device_node phone = samplePhone();
    QVERIFY(!phone.cid.isEmpty());
    // Setting exactly 30 days gives every derived row the same starting time, whatever the sample
    // phone's id.
    phone.remain_time = 2592000;
    const auto with = [&](auto change) {
        LogicStruct::device_node n = phone;
        change(n);
        return n;
    };
    // remain(s) is a copy of the phone with only remain_time changed.
    const auto remain = [&](qint64 s) { return with([s](LogicStruct::device_node &n) { n.remain_time = s; }); };

    // A default record has no cid and no time left: rename is hidden and only reset is disabled.
    QTest::newRow("unknown phone: the default record")
        << LogicStruct::device_node() << "剩余时间：0天0小时0分钟" << "授权给用户：未授权" << QStringList() << false
        << "110";
    QTest::newRow("30 days left") << remain(2592000) << "剩余时间：30天0小时0分钟" << "授权给用户：未授权"
                                  << QStringList() << true << "111";
    // The 3599 s rows drop the leftover seconds to show 59 minutes; under one hour rename is
    // hidden and reset is disabled, and 3600 s is the first value that has both.
    QTest::newRow("3599 s left") << remain(3599) << "剩余时间：0天0小时59分钟" << "授权给用户：未授权"
                                 << QStringList() << false << "110";
    QTest::newRow("3600 s left") << remain(3600) << "剩余时间：0天1小时0分钟" << "授权给用户：未授权"
                                 << QStringList() << true << "111";
    // -61 s divided by 60 truncates toward zero, giving -1 minute with 0 days and 0 hours.
    QTest::newRow("negative time left") << remain(-61) << "剩余时间：0天0小时-1分钟" << "授权给用户：未授权"
                                        << QStringList() << false << "110";
    // The low 32 bits hold 90061 = 86400 + 3600 + 61, which is 1 day, 1 hour and 1 minute, with
    // the last second dropped.
    QTest::newRow("only the low 32 bits count")
        << remain((qint64(1) << 32) + 90061) << "剩余时间：1天1小时1分钟" << "授权给用户：未授权" << QStringList()
        << true << "111";
    // Status 1 with an account shows that account and the authorised-to badge; rename is hidden
    // and all three buttons are disabled.
    QTest::newRow("authorised to an account")
        << with([](LogicStruct::device_node &n) {
               n.deviceStatus = 1;
               n.grantAccount = QStringLiteral("138****6666");
           })
        << "剩余时间：30天0小时0分钟" << "授权给用户：138****6666" << QStringList{"label_state_auth_to"} << false
        << "000";
    // Status 1 without an account shows the unused-code text in place of an account name.
    QTest::newRow("authorised, code not used yet")
        << with([](LogicStruct::device_node &n) { n.deviceStatus = 1; }) << "剩余时间：30天0小时0分钟"
        << "授权给用户：授权码未使用" << QStringList{"label_state_auth_to"} << false << "000";
    // Status 2 hides the authorised-to line, shows its own badge and disables only reset.
    QTest::newRow("authorised by another account")
        << with([](LogicStruct::device_node &n) { n.deviceStatus = 2; }) << "剩余时间：30天0小时0分钟" << ""
        << QStringList{"label_state_authed"} << false << "110";
    // Maintenance adds a badge only; rename and all three buttons stay as they are for 30 days
    // left.
    QTest::newRow("under maintenance")
        << with([](LogicStruct::device_node &n) { n.dmsstatus = 1; }) << "剩余时间：30天0小时0分钟"
        << "授权给用户：未授权" << QStringList{"label_state"} << true << "111";
}

void TstDeviceInfoWid::fieldsAndButtonsFromRecord()
{
    QFETCH(LogicStruct::device_node, node);
    QFETCH(QString, remain);
    QFETCH(QString, authTo);
    QFETCH(QStringList, badges);
    QFETCH(bool, canRename);
    QFETCH(QString, enabled);

    ZELDeviceInfoWid *info = open(node);

    QCOMPARE(child<QLabel>(info, "label_title")->text(), node.title);
    QCOMPARE(child<QLabel>(info, "label_cid")->text(), QStringLiteral("设备ID：") + node.cid);
    QCOMPARE(child<QLabel>(info, "label_remainTime")->text(), remain);
    auto *authLabel = child<QLabel>(info, "label_authTo");
    QCOMPARE(authLabel->isVisibleTo(info), !authTo.isEmpty());
    if (!authTo.isEmpty())
        QCOMPARE(authLabel->text(), authTo);
    QCOMPARE(visibleBadges(info), badges);
    QCOMPARE(child<QPushButton>(info, "pushButton_edit")->isVisibleTo(info), canRename);
    // The enabled states of upload, restart and recover, joined as digits such as "110", to
    // compare with the data column.
    const QString actual = QString::number(child<QPushButton>(info, "pushButton_upload")->isEnabled()) +
                           QString::number(child<QPushButton>(info, "pushButton_restart")->isEnabled()) +
                           QString::number(child<QPushButton>(info, "pushButton_recover")->isEnabled());
    QCOMPARE(actual, enabled);
    QCOMPARE(info->property("cid").toString(), node.cid);
    QCOMPARE(info->property("id").toLongLong(), node.id);
    QVERIFY(child<QPushButton>(info, "pushButton_copy")->isEnabled());

    // Screenshots are taken for three rows only, picked by their data tag.
    if (QByteArray(QTest::currentDataTag()) == "under maintenance")
        testkit::saveScreen(info->window(), QStringLiteral("deviceinfo_maintenance"));
    if (QByteArray(QTest::currentDataTag()) == "authorised to an account")
        testkit::saveScreen(info->window(), QStringLiteral("deviceinfo_authorised"));
    if (QByteArray(QTest::currentDataTag()) == "authorised by another account")
        testkit::saveScreen(info->window(), QStringLiteral("deviceinfo_authorised_by_other"));
}

void TstDeviceInfoWid::badgesAreReadable_data()
{
    QTest::addColumn<QString>("badge");
    for (const char *name : {"label_state_time", "label_state", "label_state_auth_to", "label_state_authed"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// A badge shows live state the user must read: its text stands out from its
// background, where the shared colours of its border would leave it faint.
void TstDeviceInfoWid::badgesAreReadable()
{
    QFETCH(QString, badge);
    ZELDeviceInfoWid *info = open(samplePhone());
    // The rule must read "QLabel#name{color:#rrggbb;" with no spaces, and the background colour
    // must come later in the same block; only six-digit hex colours match, and on failure the
    // whole sheet is printed.
    const QString sheet = child<QWidget>(info, "widget_bg")->styleSheet();
    const QRegularExpression rule(QStringLiteral("QLabel#%1\\{color:(#[0-9A-Fa-f]{6});[^}]*background-color:(#[0-9A-Fa-f]{6});")
                                      .arg(badge));
    const QRegularExpressionMatch match = rule.match(sheet);
    QVERIFY2(match.hasMatch(), qPrintable(sheet));
    const double ratio = contrast(QColor(match.captured(1)), QColor(match.captured(2)));
    // The ratio must reach 4.5, the value the comment above contrast gives for body text.
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3").arg(match.captured(1), match.captured(2)).arg(ratio)));
}

void TstDeviceInfoWid::renameShowsTheNameThatWasSent()
{
    const LogicStruct::device_node phone = samplePhone();
    ZELDeviceInfoWid *info = open(phone);
    auto *stack = child<QStackedWidget>(info, "stackedWidget");
    auto *edit = child<QLineEdit>(info, "lineEdit_name");
    auto *ok = child<QPushButton>(info, "pushButton_ok");

    QTest::mouseClick(child<QPushButton>(info, "pushButton_edit"), Qt::LeftButton);
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("page_edit"));
    QCOMPARE(edit->text(), phone.title);
    edit->clear();
    dialogtest::typeText(edit, QStringLiteral("办公机"));
    testkit::saveScreen(info->window(), QStringLiteral("deviceinfo_rename"));

    // The delay keeps the rename request out long enough to try a second send and an edit while it
    // is pending.
    m_env.fake().setDelay(kRename, 300);
    // Enter sends it as OK does.
    QTest::keyClick(edit, Qt::Key_Return);
    // One rename at a time: a second OK or Enter while the first is out sends nothing.
    QVERIFY(!ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_Enter);
    // This text is typed while the request is out; the sent name, the title and the model all have
    // to keep the name that was sent.
    edit->setText(QStringLiteral("打字未完"));

    QVERIFY(waitForToast(QStringLiteral("修改成功！")));
    QCOMPARE(m_env.requestsTo(kRename).size(), 1);
    const QJsonObject body = m_env.lastBody(kRename);
    QCOMPARE(body.value(QStringLiteral("name")).toString(), QStringLiteral("办公机"));
    // The request names the phone by its record id, sent as userItemId, not by its cid.
    QCOMPARE(body.value(QStringLiteral("userItemId")).toVariant().toLongLong(), phone.id);
    QCOMPARE(child<QLabel>(info, "label_title")->text(), QStringLiteral("办公机"));
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("page_info"));
    QVERIFY(ok->isEnabled());
    // Besides the label, the shared model holds the new name, so other lists can show it too.
    QCOMPARE(ZELGroupDeviceModel::instance()->getDeviceInfoById(phone.cid).title, QStringLiteral("办公机"));

    // Editing again starts from the new name.
    QTest::mouseClick(child<QPushButton>(info, "pushButton_edit"), Qt::LeftButton);
    QCOMPARE(edit->text(), QStringLiteral("办公机"));
    // Cancel goes back to the info page without changing the title.
    QTest::mouseClick(child<QPushButton>(info, "pushButton_cancel"), Qt::LeftButton);
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("page_info"));
    QCOMPARE(child<QLabel>(info, "label_title")->text(), QStringLiteral("办公机"));
}

void TstDeviceInfoWid::renameAnsweredAfterThePopupClosedShows()
{
    const LogicStruct::device_node phone = samplePhone();
    // QPointer shows when the popup has been deleted after it is closed.
    QPointer<ZELDeviceInfoWid> info = open(phone);
    QTest::mouseClick(child<QPushButton>(info, "pushButton_edit"), Qt::LeftButton);
    auto *edit = child<QLineEdit>(info, "lineEdit_name");
    edit->clear();
    dialogtest::typeText(edit, QStringLiteral("前台机"));
    // The delay makes sure the popup is closed before the rename answer arrives.
    m_env.fake().setDelay(kRename, 400);
    QTest::mouseClick(child<QPushButton>(info, "pushButton_ok"), Qt::LeftButton);
    QTest::mouseClick(info->window()->findChild<QPushButton *>(QStringLiteral("pushButton_close")), Qt::LeftButton);
    // Waits until the closed popup has been deleted.
    QTRY_VERIFY(!info);

    // The service renamed the phone; the lists say so once it answers.
    QTRY_COMPARE_WITH_TIMEOUT(ZELGroupDeviceModel::instance()->getDeviceInfoById(phone.cid).title,
                              QStringLiteral("前台机"), testkit::kEventWaitMs);
    // Closing neither resends the rename nor cancels it.
    QCOMPARE(m_env.requestsTo(kRename).size(), 1);
}

void TstDeviceInfoWid::renameRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");  // empty: nothing sent
    QTest::addColumn<QString>("toast");

    const QString twenty = QStringLiteral("云手机一号云手机二号云手机三号云手机四号");
    // The limit counts QString units; each of these characters is a single unit, so size() gives
    // 20.
    QCOMPARE(twenty.size(), 20);
    QTest::newRow("20 characters are sent") << twenty << twenty << "修改成功！";
    QTest::newRow("21 characters are refused") << twenty + QLatin1Char('x') << "" << "名称不能超过20个字符！";
    // Names are taken as typed: spaces count and are sent.
    QTest::newRow("20 characters inside spaces are 22: refused")
        << QStringLiteral(" %1 ").arg(twenty) << "" << "名称不能超过20个字符！";
    QTest::newRow("spaces around a name are sent") << " 机 " << " 机 " << "修改成功！";
    // An empty name gets its own message and sends nothing, while a name of spaces only passes and
    // is sent untrimmed.
    QTest::newRow("empty") << "" << "" << "请输入名称！";
    QTest::newRow("spaces only are sent unchanged") << "    " << "    " << "修改成功！";
    QTest::newRow("markup is a name like any other") << "<b>机</b>" << "<b>机</b>" << "修改成功！";
}

void TstDeviceInfoWid::renameRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QFETCH(QString, toast);

    ZELDeviceInfoWid *info = open(samplePhone());
    QTest::mouseClick(child<QPushButton>(info, "pushButton_edit"), Qt::LeftButton);
    // setText puts the name in exactly as given, including spaces and markup.
    child<QLineEdit>(info, "lineEdit_name")->setText(typed);
    QTest::mouseClick(child<QPushButton>(info, "pushButton_ok"), Qt::LeftButton);

    // Every row ends in a toast, whether the name is sent or refused.
    QVERIFY(waitForToast(toast));
    if (sent.isEmpty()) {
        // For a refused name, settling gives any late request time to show before checking that
        // none was sent.
        dialogtest::settle();
        QCOMPARE(m_env.requestsTo(kRename).size(), 0);
        return;
    }
    QCOMPARE(m_env.lastBody(kRename).value(QStringLiteral("name")).toString(), sent);
    auto *title = child<QLabel>(info, "label_title");
    QCOMPARE(title->text(), sent);
    // Plain text, so a name with markup is shown literally.
    QCOMPARE(title->textFormat(), Qt::PlainText);
}

void TstDeviceInfoWid::refusedRenameKeepsTheEditPage()
{
    const LogicStruct::device_node phone = samplePhone();
    // Every rename is refused with this message.
    m_env.fake().failPath(kRename, testkit::FakeService::Failure::CodeWithMsg, QStringLiteral("名称包含敏感词"));
    QPointer<ZELDeviceInfoWid> info = open(phone);
    QTest::mouseClick(child<QPushButton>(info, "pushButton_edit"), Qt::LeftButton);
    child<QLineEdit>(info, "lineEdit_name")->setText(QStringLiteral("新名字"));
    QTest::mouseClick(child<QPushButton>(info, "pushButton_ok"), Qt::LeftButton);

    QVERIFY(waitForToast(QStringLiteral("名称包含敏感词")));
    // After the refusal the popup still exists and stays on the edit page with the old title, and
    // OK is enabled again so the user can try another name.
    QVERIFY(info);
    QCOMPARE(child<QStackedWidget>(info, "stackedWidget")->currentWidget()->objectName(), QStringLiteral("page_edit"));
    QCOMPARE(child<QLabel>(info, "label_title")->text(), phone.title);
    QVERIFY(child<QPushButton>(info, "pushButton_ok")->isEnabled());
}

void TstDeviceInfoWid::rebootAndResetAskFirst_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("failure"); // the server's refusal, or empty
    QTest::addColumn<QString>("toast");   // empty: none

    const QString rebootTitle = QStringLiteral("确认要重启吗？");
    const QString rebootText = QStringLiteral("重启后，请等待1分钟后再尝试播流。");
    const QString resetTitle = QStringLiteral("确认要恢复出厂吗？");
    const QString resetText = QStringLiteral("恢复出厂后，请等待2分钟后再尝试播流。");
    QTest::newRow("reboot") << "pushButton_restart" << rebootTitle << rebootText << kReboot << true << ""
                            << "操作成功";
    QTest::newRow("reboot cancelled") << "pushButton_restart" << rebootTitle << rebootText << kReboot << false << ""
                                      << "";
    QTest::newRow("reboot refused") << "pushButton_restart" << rebootTitle << rebootText << kReboot << true
                                    << "设备正在重启中" << "设备正在重启中";
    QTest::newRow("reset") << "pushButton_recover" << resetTitle << resetText << kReset << true << "" << "操作成功";
    QTest::newRow("reset cancelled") << "pushButton_recover" << resetTitle << resetText << kReset << false << ""
                                     << "";
    QTest::newRow("reset refused") << "pushButton_recover" << resetTitle << resetText << kReset << true
                                   << "设备维护中" << "设备维护中";
}

void TstDeviceInfoWid::rebootAndResetAskFirst()
{
    QFETCH(QString, button);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QByteArray, path);
    QFETCH(bool, accept);
    QFETCH(QString, failure);
    QFETCH(QString, toast);

    // The failure is set only on the path of the button under test.
    if (!failure.isEmpty())
        m_env.fake().failPath(path, testkit::FakeService::Failure::CodeWithMsg, failure);
    QPointer<ZELDeviceInfoWid> info = open(samplePhone());
    QTest::mouseClick(child<QPushButton>(info, button.toLatin1().constData()), Qt::LeftButton);

    // Clicking the button shows exactly one confirm box over the main window and sends nothing
    // until it is answered.
    const QList<ZELConfirmWid *> boxes = testkit::findConfirmBoxes(m_env.mainWindow());
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(testkit::confirmTitle(boxes.first()), title);
    QCOMPARE(testkit::confirmText(boxes.first()), text);
    if (QByteArray(QTest::currentDataTag()) == "reboot")
        testkit::saveScreen(m_env.mainWindow(), QStringLiteral("deviceinfo_reboot_confirm"));
    QVERIFY(testkit::clickConfirm(boxes.first(), accept));

    if (!accept) {
        // After a cancel, 200 ms passes with no request and no toast.
        dialogtest::settle(200);
        QVERIFY(m_env.requestsTo(path).isEmpty());
        QVERIFY(testkit::toastTexts().isEmpty());
        return;
    }
    QVERIFY(waitForToast(toast));
    QCOMPARE(m_env.requestsTo(path).size(), 1);
    // The request carries the phone's cid in its query, and the popup stays open whether the
    // server accepts or refuses.
    QCOMPARE(m_env.lastQuery(path).value(QStringLiteral("cid")), m_cid);
    QVERIFY(info && info->isVisible());
}

void TstDeviceInfoWid::copyPutsThePhoneIdOnTheClipboard()
{
    ZELDeviceInfoWid *info = open(samplePhone());
    // Clearing the clipboard first means the check below can only pass on a fresh copy.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(child<QPushButton>(info, "pushButton_copy"), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard), m_cid);
    QVERIFY(waitForToast(QStringLiteral("复制成功")));
}

void TstDeviceInfoWid::uploadAsksForTheTransferPageAndCloses()
{
    QPointer<ZELDeviceInfoWid> info = open(samplePhone());
    // Both spies are attached before the click, so they record the signals the click emits at
    // once.
    QSignalSpy function(info.data(), &ZELDeviceInfoWid::sigFunction);
    QSignalSpy closed(info.data(), &ZELDeviceInfoWid::sigClose);
    testkit::saveScreen(m_env.mainWindow(), QStringLiteral("deviceinfo"));

    QTest::mouseClick(child<QPushButton>(info, "pushButton_upload"), Qt::LeftButton);
    QCOMPARE(function.size(), 1);
    // The upload asks for function 33 with a compact JSON object holding only the cid.
    QCOMPARE(function.first().at(0).toInt(), 33);
    QCOMPARE(function.first().at(1).toString(), QStringLiteral("{\"cid\":\"%1\"}").arg(m_cid));
    QCOMPARE(closed.size(), 1);
    dialogtest::settle();
    // Once the events have run, the popup has been deleted and no popup frame is left over the
    // main window.
    QVERIFY(!info);
    QVERIFY(testkit::findPopups(m_env.mainWindow()).isEmpty());
}

QTEST_MAIN(TstDeviceInfoWid)
#include "tst_deviceinfowid.moc"
