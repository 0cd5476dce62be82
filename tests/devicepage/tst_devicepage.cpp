// The device page as a user meets it, apart from its batch tool bar: the form
// as built, select all and the select menu with the counters, the coupled
// auto-refresh and sync toggles, card actions forwarded with the orientation,
// the zoom field applied as a value is finished, search with its hits, and the
// connection summary with the retry of failed streams.
#include "pagefixture.h"

#include "failedinit.h"
#include "screens.h"
#include "standincontrol.h"
#include "testcontrol.h"
#include "zeldevicemodel.h"
#include "zeldevicewid.h"
#include "zeldevicelistwid.h"
#include "zelgroupdevicemodel.h"
#include "zelgrouplistitem.h"
#include "zelhttpmanage.h"
#include "zelnewgroupwid.h"
#include "zelphonecontrolbase.h"
#include "zelphonegroupwid.h"
#include "zellogicdevice.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

using pagetest::kSelectable;

namespace {

const QByteArray kSerchPath = "/deviceGroup/listDevicesByCidOrTitle";

// Waits until the API thread has handled every result it was given so far and
// the signals it sent have reached this thread.
void settleApiThread()
{
    auto *probe = new ZELLogicDevice;
    QMetaObject::invokeMethod(probe, [] {}, Qt::BlockingQueuedConnection);
    probe->deleteLater();
    QCoreApplication::processEvents(); // the signals
    QCoreApplication::processEvents(); // what they made: a widget laid out shows a pass later
}

// The phone ids of the search hits shown, from the top.
QStringList hitTexts(const QWidget *page, bool enabledOnly = false)
{
    QStringList out;
    QLayout *hits = page->findChild<QWidget *>("widget_device_serch")->layout();
    for (int i = 0; i < hits->count(); ++i) {
        const auto *box = qobject_cast<QCheckBox *>(hits->itemAt(i)->widget());
        if (box && box->isVisibleTo(page) && (!enabledOnly || box->isEnabled()))
            out << box->property("cid").toString();
    }
    return out;
}

// The zoom a phone's stream was given since the last clear, as "ratio x" calls.
QStringList ratioCalls(const modeltest::TestControl *control)
{
    QStringList ratios;
    for (const QString &call : control->calls())
        if (call.startsWith(QLatin1String("ratio")))
            ratios << call;
    return ratios;
}

// A1, A2 and A4 fail to connect: their first failAttempts attempts, or every
// one (-1), each after connectDelayMs.
void scriptThreeFailures(int failAttempts, int connectDelayMs)
{
    standin::PhoneScript fails = standin::defaultScript();
    fails.connectDelayMs = connectDelayMs;
    fails.failCode = "100302001";
    fails.failAttempts = failAttempts;
    for (const QString &cid : QStringList{"QRA0000001", "QRA0000002", "QRA0000004"})
        standin::setScript(cid, fails);
}

} // namespace

class TstDevicePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void serchHintIsLighterThanTypedText();
    void flatButtonsShowNoBox();
    void toolBarGapsComeFromTheStyle();
    void formAsBuilt_data();
    void formAsBuilt();
    void selectAllAndTheSelectMenuDriveTheCounters();
    void selectAllClearsAgainWhatItSelected_data();
    void selectAllClearsAgainWhatItSelected();
    void selectAllFollowsANewPhone();
    void togglesAreCoupled_data();
    void togglesAreCoupled();
    void viewSettingsGoBackIntoTheModel();
    void cardActionsCarryTheOrientation();
    void zoomAppliesOnlyFinishedValues_data();
    void zoomAppliesOnlyFinishedValues();
    void zoomChosenFromTheListAppliesAtOnce();
    void onlyTheLatestSearchShowsItsHits();
    void hitsThatCannotBeSelectedAreDisabled();
    void failedSearchShowsItsMessage();
    void emptiedSearchReturnsToTheGroups();
    void hitsFollowTheModels();
    void aHitTickedUnderAnotherGroupMovesTheRowThatShowsIt();
    void connectionSummaryAndRetry();
    void summaryCatchesUpWhenThePageShowsAgain();
    void refreshAndColumnButtons();
    void screenWithThirtyPhones();

private:
    pagetest::PageFixture m_fx;
};

void TstDevicePage::initTestCase()
{
    QVERIFY(m_fx.start());
}

void TstDevicePage::cleanupTestCase()
{
    m_fx.stop();
}

void TstDevicePage::init()
{
    QVERIFY(m_fx.newPage());
    QVERIFY2(!testkit::firstInitFails(), "ZEL_FAIL_FIRST_INIT");
}

void TstDevicePage::cleanup()
{
    m_fx.dropPage();
}

// --- the form --------------------------------------------------------------------------------

void TstDevicePage::formAsBuilt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("checked"); // -1: not checkable
    QTest::addColumn<QString>("text");

    auto row = [](const char *name, const char *cls, bool visible, int checked, const QString &text) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(cls) << visible << checked << text;
    };
    row("lineEdit_serch", "QLineEdit", true, -1, QString());
    row("pushButton_serch", "QPushButton", true, -1, QString());
    row("stackedWidget_left", "QStackedWidget", true, -1, QString());
    row("pushButton_newGroup", "QPushButton", true, -1, "新增分组");
    row("pushButton_refreshList", "QPushButton", true, -1, "刷新列表");
    row("checkBox_checkall", "QCheckBox", true, 0, "全选");
    row("label_normal", "QLabel", true, -1, "正常");
    row("label_wh", "QLabel", true, -1, "维护中");
    row("label_sq", "QLabel", true, -1, "已授权");
    row("label_bsq", "QLabel", true, -1, "被授权");
    row("label_cal", "QLabel", true, -1, "已选中 0 台设备");
    row("widget_left", "QWidget", true, -1, QString());
    row("pushButton_expand", "QPushButton", false, -1, QString());
    row("pushButton_retract", "QPushButton", true, -1, QString());
    row("pushButton_selectPhone", "QPushButton", true, -1, "选择设备");
    row("pushButton_syncPhone", "QPushButton", true, -1, "云机同步");
    row("pushButton_source", "QPushButton", true, -1, "资源云盘");
    row("pushButton_batch", "QPushButton", true, -1, "批量操作");
    row("pushButton_restart", "QPushButton", true, -1, "重启");
    row("pushButton_recover", "QPushButton", true, -1, "恢复出厂");
    row("pushButton_move", "QPushButton", true, -1, "移动到");
    row("pushButton_openDev", "QPushButton", true, -1, "开启开发者模式");
    row("pushButton_closeDev", "QPushButton", true, -1, "关闭开发者模式");
    row("pushButton_devDetail", "QPushButton", true, -1, "开发者模式操作明细");
    row("widget_connectInfo", "QWidget", false, -1, QString());
    row("pushButton_retry", "QPushButton", false, -1, "重试");
    row("label_calRight", "QLabel", true, -1, "已选中0/0");
    row("label_11", "QLabel", true, -1, "同步操作");
    row("pushButton_sync", "QPushButton", true, 0, QString());
    row("label_12", "QLabel", true, -1, "自动刷新");
    row("pushButton_autoRefresh", "QPushButton", true, 0, QString());
    row("label", "QLabel", true, -1, "视图");
    row("comboBox_ratio", "QComboBox", true, -1, "100");
    row("label_ratio", "QLabel", true, -1, "%");
    row("label_13", "QLabel", true, -1, "方向");
    row("pushButton_v", "QPushButton", true, 1, QString());
    row("pushButton_h", "QPushButton", true, 0, QString());
    row("widget_list", "", true, -1, QString());
    row("widget_devices", "", true, -1, QString());
}

void TstDevicePage::formAsBuilt()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(bool, visible);
    QFETCH(int, checked);
    QFETCH(QString, text);

    // The page as its constructor leaves it, before any list arrives.
    ZELDeviceWid fresh(nullptr);
    QWidget *page = &fresh;
    QWidget *w = pagetest::PageFixture::ownChild(page, name.toLatin1().constData());
    QVERIFY2(w, qPrintable(name));
    if (!className.isEmpty())
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
    QCOMPARE(w->isVisibleTo(page), visible);
    QVERIFY(w->isEnabled());
    if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        QCOMPARE(button->isCheckable(), checked >= 0);
        if (checked >= 0)
            QCOMPARE(int(button->isChecked()), checked);
        QCOMPARE(button->text(), text);
    } else if (auto *label = qobject_cast<QLabel *>(w)) {
        QCOMPARE(label->text(), text);
        // The counter's first wording, until the operated set first changes,
        // and shown whole on the page as laid out.
        if (name == QLatin1String("label_calRight")) {
            fresh.resize(1280, 800);
            fresh.show();
            QVERIFY(QTest::qWaitForWindowExposed(&fresh));
            testkit::saveScreen(&fresh, QStringLiteral("devicepage_fresh"));
            QCOMPARE(label->text(), text);
            QVERIFY(label->isVisible());
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                     qPrintable(QStringLiteral("%1 px of text in %2 px")
                                    .arg(label->fontMetrics().horizontalAdvance(label->text()))
                                    .arg(label->contentsRect().width())));
        }
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        QCOMPARE(combo->currentText(), text);
        QVERIFY(combo->isEditable());
        QCOMPARE(combo->count(), 6);
        QCOMPARE(combo->itemText(5), QStringLiteral("30"));
    } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        QCOMPARE(edit->text(), text);
        QCOMPARE(edit->placeholderText(), QStringLiteral("搜索云手机"));
    } else if (auto *stack = qobject_cast<QStackedWidget *>(w)) {
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("page_group"));
    }
    QVERIFY(page->findChild<QCheckBox *>("checkBox_checkall")->isTristate());
    QVERIFY(!ZELDeviceModel::instance()->isAutoRefresh());
    QVERIFY(!ZELDeviceModel::instance()->isSyncOperate());
}

// --- selection and counters ---------------------------------------------------------------------

void TstDevicePage::selectAllAndTheSelectMenuDriveTheCounters()
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    auto *all = m_fx.child<QCheckBox>("checkBox_checkall");
    auto *selected = m_fx.child<QLabel>("label_cal");
    auto *operated = m_fx.child<QLabel>("label_calRight");
    auto *autoRefresh = m_fx.child<QPushButton>("pushButton_autoRefresh");
    auto *sync = m_fx.child<QPushButton>("pushButton_sync");

    m_fx.click(all);
    QCOMPARE(all->checkState(), Qt::Checked);
    QCOMPARE(model->getSelectDeviceNum(), kSelectable.size());
    QCOMPARE(selected->text(), QStringLiteral("已选中 8 台设备"));
    QCOMPARE(operated->text(), QStringLiteral("已选 8/8"));
    QVERIFY(autoRefresh->isEnabled() && sync->isEnabled());

    const struct
    {
        const char *id;
        const char *counter;
    } steps[] = {{"reverse", "已选 0/8"}, {"all", "已选 8/8"}, {"cancel", "已选 0/8"}, {"reverse", "已选 8/8"}};
    for (const auto &step : steps) {
        pagetest::PageFixture::chooseInNextMenu(QString::fromLatin1(step.id));
        m_fx.click("pushButton_selectPhone");
        QCOMPARE(operated->text(), QString::fromUtf8(step.counter));
    }

    m_fx.click(autoRefresh);
    m_fx.click(sync);
    QVERIFY(model->isAutoRefresh() && model->isSyncOperate());
    m_fx.click(all); // the last phone goes: both toggles off and disabled
    QCOMPARE(all->checkState(), Qt::Unchecked);
    QCOMPARE(model->getSelectDeviceNum(), 0);
    QCOMPARE(selected->text(), QStringLiteral("已选中 0 台设备"));
    QCOMPARE(operated->text(), QStringLiteral("已选 0/0"));
    QVERIFY(!autoRefresh->isEnabled() && !sync->isEnabled());
    QVERIFY(!autoRefresh->isChecked() && !sync->isChecked());
    QVERIFY(!model->isAutoRefresh() && !model->isSyncOperate());
    QVERIFY(!m_fx.child<QWidget>("widget_connectInfo")->isVisible());
}

// The select-all box cycles between all and nothing whatever groups the
// account holds besides those with phones to select.
void TstDevicePage::selectAllClearsAgainWhatItSelected_data()
{
    QTest::addColumn<QStringList>("underMaintenance");
    QTest::addColumn<bool>("emptyGroup");

    // Group 5 holds A4, B5 and A6, which is under maintenance.
    QTest::newRow("a group with every phone under maintenance")
        << QStringList{"QRA0000004", "QRB0000005"} << false;
    QTest::newRow("a group with one phone to select") << QStringList{"QRA0000004"} << false;
    QTest::newRow("an empty group") << QStringList() << true;
}

void TstDevicePage::selectAllClearsAgainWhatItSelected()
{
    QFETCH(QStringList, underMaintenance);
    QFETCH(bool, emptyGroup);

    for (const QString &cid : underMaintenance)
        m_fx.env.fake.setPhoneValue(cid, "dmsstatus", 1);
    if (emptyGroup)
        m_fx.env.fake.addGroup(14, QStringLiteral("空分组"), 7);
    QVERIFY(m_fx.env.refresh());
    ZELDeviceModel *model = ZELDeviceModel::instance();
    auto *all = m_fx.child<QCheckBox>("checkBox_checkall");
    const int selectable = kSelectable.size() - underMaintenance.size();

    for (int round = 0; round < 2; ++round) {
        m_fx.click(all);
        QCOMPARE(all->checkState(), Qt::Checked);
        QCOMPARE(model->getSelectDeviceNum(), selectable);
        m_fx.click(all);
        QCOMPARE(all->checkState(), Qt::Unchecked);
        QCOMPARE(model->getSelectDeviceNum(), 0);
    }
}

// With every phone selected, one the next phone list brings is not: the box
// shows it at once.
void TstDevicePage::selectAllFollowsANewPhone()
{
    auto *all = m_fx.child<QCheckBox>("checkBox_checkall");
    m_fx.click(all);
    QCOMPARE(all->checkState(), Qt::Checked);
    m_fx.env.fake.addPhone(m_fx.env.fake.makePhone(880099, "QRA0000099", 9, testkit::FakeService::Sdk::Maker));
    // The refresh ends once its last signal reached this thread.
    QVERIFY(m_fx.env.refresh());
    QCOMPARE(all->checkState(), Qt::PartiallyChecked);
    // A click then selects the new phone too.
    m_fx.click(all);
    QCOMPARE(all->checkState(), Qt::Checked);
    QVERIFY(ZELDeviceModel::instance()->isDeviceSelected("QRA0000099"));
}

void TstDevicePage::togglesAreCoupled_data()
{
    QTest::addColumn<bool>("autoBefore");
    QTest::addColumn<bool>("syncBefore");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("autoAfter");
    QTest::addColumn<bool>("syncAfter");

    QTest::newRow("auto refresh on") << false << false << "pushButton_autoRefresh" << true << false;
    QTest::newRow("sync on forces auto refresh on") << false << false << "pushButton_sync" << true << true;
    QTest::newRow("sync on with auto refresh on") << true << false << "pushButton_sync" << true << true;
    QTest::newRow("sync off keeps auto refresh") << true << true << "pushButton_sync" << true << false;
    QTest::newRow("auto refresh off forces sync off") << true << true << "pushButton_autoRefresh" << false << false;
    QTest::newRow("auto refresh off") << true << false << "pushButton_autoRefresh" << false << false;
}

void TstDevicePage::togglesAreCoupled()
{
    QFETCH(bool, autoBefore);
    QFETCH(bool, syncBefore);
    QFETCH(QString, clicked);
    QFETCH(bool, autoAfter);
    QFETCH(bool, syncAfter);

    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->selectDevice(1, QStringLiteral("QRA0000001"), true);
    auto *autoRefresh = m_fx.child<QPushButton>("pushButton_autoRefresh");
    auto *sync = m_fx.child<QPushButton>("pushButton_sync");
    if (syncBefore)
        m_fx.click(sync);
    else if (autoBefore)
        m_fx.click(autoRefresh);
    QCOMPARE(autoRefresh->isChecked(), autoBefore);
    QCOMPARE(sync->isChecked(), syncBefore);

    m_fx.click(clicked == QLatin1String("pushButton_sync") ? sync : autoRefresh);
    QCOMPARE(autoRefresh->isChecked(), autoAfter);
    QCOMPARE(sync->isChecked(), syncAfter);
    QCOMPARE(model->isAutoRefresh(), autoAfter);
    QCOMPARE(model->isSyncOperate(), syncAfter);
    QCOMPARE(m_fx.child<QWidget>("widget_connectInfo")->isVisible(), autoAfter);
}

// Sync mode leaves the model in portrait with auto-refresh and sync operation
// off; the page puts what its buttons show back.
void TstDevicePage::viewSettingsGoBackIntoTheModel()
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->selectDevice(1, QStringLiteral("QRA0000001"), true);
    m_fx.click("pushButton_h");
    m_fx.click("pushButton_sync");
    QVERIFY(model->isAutoRefresh() && model->isSyncOperate());

    model->setHortial(false, QString());
    model->setAutoRefresh(false);
    model->setSyncOperate(false);
    m_fx.page()->applyViewSettings();
    QVERIFY(model->isAutoRefresh());
    QVERIFY(model->isSyncOperate());
    // The model-wide orientation shows in a control object made afterwards.
    model->selectDevice(1, QStringLiteral("QRA0000002"), true);
    QVERIFY(model->getControl(QStringLiteral("QRA0000002")));
    QVERIFY(model->getControl(QStringLiteral("QRA0000002"))->isHortial());

    m_fx.click("pushButton_v");
    m_fx.click("pushButton_autoRefresh"); // off, and sync operation with it
    model->setAutoRefresh(true);
    model->setSyncOperate(true);
    m_fx.page()->applyViewSettings();
    QVERIFY(!model->isAutoRefresh());
    QVERIFY(!model->isSyncOperate());
}

// --- card actions, zoom and orientation ---------------------------------------------------------

void TstDevicePage::cardActionsCarryTheOrientation()
{
    auto *grid = m_fx.child<ZELPhoneGroupWid>("widget_devices");
    QVERIFY(grid);
    const QString card = QStringLiteral(R"({"cid":"QRA0000001","id":880001,"playing":false,"title":"t","user_id":7})");
    auto cardAction = [&](int action, const QString &data) { emit grid->sigFunction(action, data); };

    cardAction(10, card);
    m_fx.click("pushButton_h");
    cardAction(6, card);
    cardAction(9, QString()); // no data still gets the key
    m_fx.click("pushButton_h"); // checked already: stays landscape
    m_fx.click("pushButton_v");
    cardAction(10, card);
    QCOMPARE(m_fx.takeActions(),
             (QStringList{
                 R"(10 {"cid":"QRA0000001","id":880001,"isHortail":false,"playing":false,"title":"t","user_id":7})",
                 "12 ",
                 R"(6 {"cid":"QRA0000001","id":880001,"isHortail":true,"playing":false,"title":"t","user_id":7})",
                 R"(9 {"isHortail":true})",
                 "12 ",
                 "11 ",
                 R"(10 {"cid":"QRA0000001","id":880001,"isHortail":false,"playing":false,"title":"t","user_id":7})",
             }));
    QVERIFY(m_fx.child<QPushButton>("pushButton_v")->isChecked());
    QVERIFY(!m_fx.child<QPushButton>("pushButton_h")->isChecked());
}

void TstDevicePage::zoomAppliesOnlyFinishedValues_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");   // while typing, with the field's completion
    QTest::addColumn<bool>("enter");      // finished with Return, else by leaving the field
    QTest::addColumn<QStringList>("applied");
    QTest::addColumn<QString>("after");   // the field once left
    QTest::addColumn<QString>("added");   // the item Return adds to the list (Qt's default), or none

    // The field completes what is typed from its list (Qt's inline completion of
    // an editable combo): "3" shows as "30", and a refused first digit brings up
    // the first item, "100". Nothing shown on the way is applied.
    QTest::newRow("35, Return") << "35" << "35" << true << QStringList{"ratio 0.35"} << "35" << "35";
    QTest::newRow("35, left") << "35" << "35" << false << QStringList{"ratio 0.35"} << "35" << "";
    QTest::newRow("3 completed to 30, Return") << "3" << "30" << true << QStringList{"ratio 0.3"} << "30" << "";
    QTest::newRow("100, Return") << "100" << "100" << true << QStringList{"ratio 1"} << "100" << "";
    QTest::newRow("45, Return") << "45" << "45" << true << QStringList{"ratio 0.45"} << "45" << "45";
    QTest::newRow("101: the last 1 is refused") << "101" << "100" << true << QStringList{"ratio 1"} << "100" << "";
    QTest::newRow("29: the 2 is refused, 9 left") << "29" << "9" << false << QStringList{} << "100" << "";
    QTest::newRow("9, Return: not finished") << "9" << "9" << true << QStringList{} << "100" << "";
    QTest::newRow("cleared, left") << "" << "" << false << QStringList{} << "100" << "";
}

void TstDevicePage::zoomAppliesOnlyFinishedValues()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, enter);
    QFETCH(QStringList, applied);
    QFETCH(QString, after);
    QFETCH(QString, added);

    modeltest::TestControlFactory factory;
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->selectDevice(1, QStringLiteral("QRA0000001"), true);
    QVERIFY(model->getControl(QStringLiteral("QRA0000001")));
    model->setShowRatio(0.5);
    modeltest::TestControl *control = factory.control(QStringLiteral("QRA0000001"));
    control->clearCalls();

    auto *combo = m_fx.child<QComboBox>("comboBox_ratio");
    auto *grid = m_fx.child<ZELPhoneGroupWid>("widget_devices");
    QLineEdit *field = combo->lineEdit();
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    for (const QChar digit : typed) {
        QTest::keyClick(field, digit.toLatin1());
        QVERIFY2(ratioCalls(control).isEmpty(), qPrintable(field->text()));
        QCOMPARE(grid->zoom(), 100);
    }
    QCOMPARE(field->text(), shown);

    if (enter) {
        // A finished value not listed yet joins the list at its end (the
        // combo's own insert policy).
        QCOMPARE(combo->insertPolicy(), QComboBox::InsertAtBottom);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(combo->count(), added.isEmpty() ? 6 : 7);
        QCOMPARE(combo->itemText(combo->count() - 1), added.isEmpty() ? QStringLiteral("30") : added);
    }
    // Leaving the field applies what it shows, once, or shows again the zoom
    // the cards have.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(combo, &leave); // the combo holds the focus for its field
    QCOMPARE(ratioCalls(control), applied);
    QCOMPARE(field->text(), after);
    QCOMPARE(QString::number(grid->zoom()), after);
    model->cancelSelect();
}

void TstDevicePage::zoomChosenFromTheListAppliesAtOnce()
{
    modeltest::TestControlFactory factory;
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->selectDevice(1, QStringLiteral("QRA0000001"), true);
    QVERIFY(model->getControl(QStringLiteral("QRA0000001")));
    modeltest::TestControl *control = factory.control(QStringLiteral("QRA0000001"));
    control->clearCalls();
    auto *combo = m_fx.child<QComboBox>("comboBox_ratio");
    auto *grid = m_fx.child<ZELPhoneGroupWid>("widget_devices");

    // A click on "60" in the list the arrow opens.
    combo->setFocus();
    combo->showPopup();
    QAbstractItemView *list = combo->view();
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    const QRect item = list->visualRect(combo->model()->index(combo->findText(QStringLiteral("60")), 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    QTRY_VERIFY(!list->window()->isVisible());
    QCOMPARE(ratioCalls(control), QStringList{"ratio 0.6"});
    QCOMPARE(grid->zoom(), 60);
    QCOMPARE(combo->currentText(), QStringLiteral("60"));

    // The arrow key steps to the next item and applies it as well.
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(ratioCalls(control), (QStringList{"ratio 0.6", "ratio 0.5"}));
    QCOMPARE(grid->zoom(), 50);
    // Leaving the field after a choice applies nothing more.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(combo, &leave);
    QCOMPARE(ratioCalls(control).size(), 2);
    model->cancelSelect();
}

// --- search --------------------------------------------------------------------------------------

void TstDevicePage::onlyTheLatestSearchShowsItsHits()
{
    // The first search answers last.
    m_fx.env.fake.setDelayRule([](const testkit::RecordedRequest &req) {
        return req.path == kSerchPath && req.body.contains("\"QRA\"") ? 600 : -1;
    });
    int answered = 0;
    QObject counter;
    connect(ZELHttpManage::instance(), &ZELHttpManage::sigRequestRes, &counter,
            [&](const ZELHttpData::request_result &r) { answered += r.type == 14; });

    auto *field = m_fx.child<QLineEdit>("lineEdit_serch");
    QTest::keyClicks(field, "QRA");
    m_fx.click("pushButton_serch");
    field->selectAll();
    QTest::keyClicks(field, "QRB");
    m_fx.click("pushButton_serch");
    QVERIFY(apitest::waitUntil([&] { return answered == 2; }));
    settleApiThread();

    QCOMPARE(m_fx.child<QStackedWidget>("stackedWidget_left")->currentWidget()->objectName(),
             QStringLiteral("page_device"));
    // In the service's order (group -2 first).
    QCOMPARE(hitTexts(m_fx.page()), (QStringList{"QRB0000010", "QRB0000003", "QRB0000005", "QRB0000008"}));

    // The same search twice shows its hits once.
    m_fx.click("pushButton_serch");
    QVERIFY(apitest::waitUntil([&] { return answered == 3; }));
    settleApiThread();
    QCOMPARE(hitTexts(m_fx.page()).size(), 4);
}

void TstDevicePage::hitsThatCannotBeSelectedAreDisabled()
{
    // A phone the service has but the local lists do not (added after the refresh).
    m_fx.env.fake.addPhone(m_fx.env.fake.makePhone(880011, QStringLiteral("QRA0000011"), 1,
                                                    testkit::FakeService::Sdk::Maker));
    ZELDeviceModel::instance()->selectDevice(1, QStringLiteral("QRA0000002"), true);
    m_fx.env.fake.setPhoneValue(QStringLiteral("QRA0000007"), QStringLiteral("title"), QStringLiteral("办公&游戏"));

    QTest::keyClicks(m_fx.child<QLineEdit>("lineEdit_serch"), "QRA");
    m_fx.click("pushButton_serch");
    QVERIFY(apitest::waitUntil([&] { return hitTexts(m_fx.page()).size() == 7; }));
    // Under maintenance (6), authorised to another account (9), not held locally (11).
    QCOMPARE(hitTexts(m_fx.page(), true),
             (QStringList{"QRA0000001", "QRA0000002", "QRA0000004", "QRA0000007"}));

    QCheckBox *second = nullptr;
    QCheckBox *first = nullptr;
    for (QCheckBox *box : m_fx.page()->findChildren<QCheckBox *>()) {
        if (box->property("cid") == QStringLiteral("QRA0000002"))
            second = box;
        if (box->property("cid") == QStringLiteral("QRA0000001"))
            first = box;
    }
    QVERIFY(second && second->isChecked());
    for (QCheckBox *box : m_fx.page()->findChildren<QCheckBox *>())
        if (box->property("cid") == QStringLiteral("QRA0000007"))
            QCOMPARE(box->text(), QStringLiteral("办公&&游戏")); // shown as typed, no shortcut letter
    QVERIFY(first && !first->isChecked());
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(4, first->height() / 2)); // on the box itself
    QVERIFY(ZELDeviceModel::instance()->isDeviceSelected(QStringLiteral("QRA0000001")));
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(4, second->height() / 2));
    QVERIFY(!ZELDeviceModel::instance()->isDeviceSelected(QStringLiteral("QRA0000002")));
    QCOMPARE(m_fx.child<QLabel>("label_cal")->text(), QStringLiteral("已选中 1 台设备"));

    // A phone put under maintenance since the search: the model refuses it,
    // and its box goes back to what the model holds.
    QCheckBox *fourth = nullptr;
    for (QCheckBox *box : m_fx.page()->findChildren<QCheckBox *>())
        if (box->property("cid") == QStringLiteral("QRA0000004"))
            fourth = box;
    QVERIFY(fourth && fourth->isEnabled());
    ZELGroupDeviceModel::DeviceMap lists = ZELGroupDeviceModel::instance()->getAllDevice();
    for (auto &group : lists)
        for (LogicStruct::device_node &phone : group.second)
            if (phone.cid == QStringLiteral("QRA0000004"))
                phone.dmsstatus = 1;
    ZELGroupDeviceModel::instance()->updateDevices(lists);
    QTest::mouseClick(fourth, Qt::LeftButton, {}, QPoint(4, fourth->height() / 2));
    QVERIFY(!ZELDeviceModel::instance()->isDeviceSelected(QStringLiteral("QRA0000004")));
    QVERIFY(!fourth->isChecked());
}

void TstDevicePage::failedSearchShowsItsMessage()
{
    m_fx.env.fake.failType(14, testkit::FakeService::Failure::CodeWithMsg, QStringLiteral("搜索服务繁忙"));
    QTest::keyClicks(m_fx.child<QLineEdit>("lineEdit_serch"), "QRA");
    m_fx.click("pushButton_serch");
    QVERIFY(apitest::waitUntil([] { return !pagetest::PageFixture::toasts().isEmpty(); }));
    QCOMPARE(pagetest::PageFixture::toasts(), QStringList{"搜索服务繁忙"});
    QCOMPARE(pagetest::PageFixture::toastKinds(), QList<int>{1});
    QVERIFY(hitTexts(m_fx.page()).isEmpty());
    QCOMPARE(m_fx.child<QStackedWidget>("stackedWidget_left")->currentWidget()->objectName(),
             QStringLiteral("page_device"));
}

void TstDevicePage::emptiedSearchReturnsToTheGroups()
{
    m_fx.env.fake.setDelayRule([](const testkit::RecordedRequest &req) { return req.path == kSerchPath ? 300 : -1; });
    auto *stack = m_fx.child<QStackedWidget>("stackedWidget_left");
    auto *field = m_fx.child<QLineEdit>("lineEdit_serch");
    m_fx.click("pushButton_serch"); // nothing to search for
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("page_group"));

    // Enter in the field searches as the button does.
    QTest::keyClicks(field, "QRB");
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(apitest::waitUntil([&] { return hitTexts(m_fx.page()).size() == 4; }));
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("page_device"));
    field->clear(); // what the clear button does
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("page_group"));
    QVERIFY(hitTexts(m_fx.page()).isEmpty());

    // A reply that arrives after the field was emptied belongs to no search.
    QTest::keyClicks(field, "QRB");
    m_fx.click("pushButton_serch");
    field->clear();
    QVERIFY(apitest::waitUntil([&] { return m_fx.env.fake.requestsTo(kSerchPath).size() == 2; }));
    QTest::qWait(500);
    settleApiThread();
    QVERIFY(hitTexts(m_fx.page()).isEmpty());
    QCOMPARE(m_fx.env.fake.requestsTo(kSerchPath).size(), 2);
}

static QCheckBox *hitBox(const QWidget *page, const QString &cid)
{
    for (QCheckBox *box : page->findChildren<QCheckBox *>())
        if (box->property("cid") == cid && box->isVisibleTo(page))
            return box;
    return nullptr;
}

// While shown, hits follow the models as the group rows do: the selection
// made elsewhere, a rename, a phone that arrives in the lists later and one
// that leaves the account.
void TstDevicePage::hitsFollowTheModels()
{
    m_fx.env.fake.addPhone(m_fx.env.fake.makePhone(880011, QStringLiteral("QRA0000011"), 1,
                                                    testkit::FakeService::Sdk::Maker));
    QTest::keyClicks(m_fx.child<QLineEdit>("lineEdit_serch"), "QRA");
    m_fx.click("pushButton_serch");
    QVERIFY(apitest::waitUntil([&] { return hitTexts(m_fx.page()).size() == 7; }));
    const QString a1 = QStringLiteral("QRA0000001");
    const QString a11 = QStringLiteral("QRA0000011");
    QVERIFY(!hitBox(m_fx.page(), a11)->isEnabled());

    ZELDeviceModel::instance()->selectAll();
    QCOMPARE(hitTexts(m_fx.page(), true), (QStringList{"QRA0000001", "QRA0000002", "QRA0000004", "QRA0000007"}));
    for (const QString &cid : hitTexts(m_fx.page()))
        QVERIFY2(hitBox(m_fx.page(), cid)->isChecked() == kSelectable.contains(cid), qPrintable(cid));
    ZELDeviceModel::instance()->unSelectDevice(QStringLiteral("QRA0000002"));
    QVERIFY(!hitBox(m_fx.page(), QStringLiteral("QRA0000002"))->isChecked());

    ZELGroupDeviceModel::instance()->updateDeviceName(880001, QStringLiteral("改过的&名字"));
    QTRY_COMPARE(hitBox(m_fx.page(), a1)->text(), QStringLiteral("改过的&&名字"));

    // A1 leaves the account, A11 arrives in the lists.
    m_fx.env.fake.removePhone(a1);
    QVERIFY(m_fx.env.refresh());
    QTRY_VERIFY(hitBox(m_fx.page(), a11)->isEnabled());
    QCheckBox *gone = hitBox(m_fx.page(), a1);
    QVERIFY(!gone->isChecked());
    QVERIFY(!gone->isEnabled());
    QVERIFY(!hitBox(m_fx.page(), a11)->isChecked());
    testkit::saveScreen(m_fx.mainWindow(), QStringLiteral("devicepage_hits_follow"));
}

// The service lists A4 in group 9 now; the local lists, not yet refreshed,
// in group 5. A tick on its hit shows on the row that shows the phone and
// in the select-all box.
void TstDevicePage::aHitTickedUnderAnotherGroupMovesTheRowThatShowsIt()
{
    const QString a4 = QStringLiteral("QRA0000004");
    m_fx.env.fake.setPhoneValue(a4, QStringLiteral("userDeviceGroupId"), 9);
    QTest::keyClicks(m_fx.child<QLineEdit>("lineEdit_serch"), a4);
    m_fx.click("pushButton_serch");
    QVERIFY(apitest::waitUntil([&] { return hitTexts(m_fx.page()) == QStringList{a4}; }));
    QCheckBox *hit = hitBox(m_fx.page(), a4);
    QCOMPARE(hit->property("groupid").toLongLong(), 9);
    QTest::mouseClick(hit, Qt::LeftButton, {}, QPoint(4, hit->height() / 2));
    QVERIFY(ZELDeviceModel::instance()->isDeviceSelected(a4));

    ZELGroupListItem *office = m_fx.child<ZELDeviceListWid>("widget_list")->row(5);
    QCOMPARE(office->findChild<QLabel *>("label_cal")->text(), QStringLiteral("选中1/3"));
    QCOMPARE(office->findChild<QCheckBox *>("pushButton_check")->checkState(), Qt::PartiallyChecked);
    QCOMPARE(m_fx.child<ZELDeviceListWid>("widget_list")->row(9)->findChild<QLabel *>("label_cal")->text(),
             QStringLiteral("选中0/2"));
    QCOMPARE(m_fx.child<QCheckBox>("checkBox_checkall")->checkState(), Qt::PartiallyChecked);
    QCOMPARE(m_fx.child<QLabel>("label_cal")->text(), QStringLiteral("已选中 1 台设备"));

    QTest::mouseClick(hit, Qt::LeftButton, {}, QPoint(4, hit->height() / 2));
    QCOMPARE(office->findChild<QLabel *>("label_cal")->text(), QStringLiteral("选中0/3"));
    QCOMPARE(m_fx.child<QCheckBox>("checkBox_checkall")->checkState(), Qt::Unchecked);
}

// --- connection summary -------------------------------------------------------------------------

void TstDevicePage::connectionSummaryAndRetry()
{
    scriptThreeFailures(1, standin::defaultScript().connectDelayMs);

    m_fx.click("checkBox_checkall");
    m_fx.click("pushButton_autoRefresh");
    auto *connected = m_fx.child<QLabel>("label_connected");
    auto *failed = m_fx.child<QLabel>("label_failed");
    auto *connecting = m_fx.child<QLabel>("label_connecting");
    auto *retry = m_fx.child<QPushButton>("pushButton_retry");
    QVERIFY(m_fx.child<QWidget>("widget_connectInfo")->isVisible());
    QVERIFY2(apitest::waitUntil([&] { return failed->text() == QStringLiteral("连接失败：3") &&
                                             connected->text() == QStringLiteral("已连接：5"); },
                                30000),
             qPrintable(connected->text() + failed->text() + connecting->text()));
    QCOMPARE(connecting->text(), QStringLiteral("连接中：0"));
    QVERIFY(retry->isVisible());

    m_fx.click(retry);
    QVERIFY2(apitest::waitUntil([&] { return connected->text() == QStringLiteral("已连接：8"); }, 30000),
             qPrintable(connected->text() + failed->text() + connecting->text()));
    QCOMPARE(failed->text(), QStringLiteral("连接失败：0"));
    QVERIFY(!retry->isVisible());
}

// Streams that fail while the page is away (the shop page, sync mode) send
// nothing once settled: the bar counts them when the page shows again.
void TstDevicePage::summaryCatchesUpWhenThePageShowsAgain()
{
    scriptThreeFailures(-1, 800); // failed once the page is away

    m_fx.click("checkBox_checkall");
    m_fx.click("pushButton_autoRefresh");
    auto *failed = m_fx.child<QLabel>("label_failed");
    auto *connected = m_fx.child<QLabel>("label_connected");
    auto *retry = m_fx.child<QPushButton>("pushButton_retry");
    QCOMPARE(failed->text(), QStringLiteral("连接失败：0"));
    QVERIFY(!retry->isVisible());
    m_fx.page()->hide();

    ZELDeviceModel *model = ZELDeviceModel::instance();
    QVERIFY(apitest::waitUntil(
        [&] {
            int up = 0, down = 0, pending = 0;
            model->getConnectDetail(up, down, pending);
            return up == 5 && down == 3 && pending == 0;
        },
        30000));
    settleApiThread();
    m_fx.page()->show();
    QCOMPARE(failed->text(), QStringLiteral("连接失败：3"));
    QCOMPARE(connected->text(), QStringLiteral("已连接：5"));
    QVERIFY(retry->isVisible());
    testkit::saveScreen(m_fx.mainWindow(), QStringLiteral("devicepage_summary_shown_again"));
}

// --- other buttons ---------------------------------------------------------------------------

void TstDevicePage::refreshAndColumnButtons()
{
    m_fx.click("pushButton_refreshList");
    m_fx.page()->refreshList(); // the main window shows the page again
    QCOMPARE(m_fx.takeActions(), (QStringList{R"(22 {"bNeedTip":true})", R"(22 {"bNeedTip":false})"}));

    auto *left = m_fx.child<QWidget>("widget_left");
    m_fx.click("pushButton_retract");
    QVERIFY(!left->isVisible());
    QVERIFY(m_fx.child<QWidget>("pushButton_expand")->isVisible());
    QVERIFY(!m_fx.child<QWidget>("pushButton_retract")->isVisible());
    m_fx.click("pushButton_expand");
    QVERIFY(left->isVisible());
    QVERIFY(m_fx.child<QWidget>("pushButton_retract")->isVisible());

    auto *button = m_fx.child<QPushButton>("pushButton_newGroup");
    m_fx.click(button);
    ZELNewGroupWid *popup = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<ZELNewGroupWid *>(w); p && p->isVisible())
            popup = p;
    QVERIFY(popup);
    QCOMPARE(popup->pos(), button->mapToGlobal(QPoint(button->width() + 10, button->height() + 10)));
    popup->close();
}

// --- what the user sees -------------------------------------------------------------------------

void TstDevicePage::screenWithThirtyPhones()
{
    m_fx.env.fake.loadLargeAccount(3, 10);
    // Long names as users give them: shortened, never cut or pushing others.
    m_fx.env.fake.addGroup(77, "一个名字起得特别长的分组用来看看列表", 9);
    m_fx.env.fake.setPhoneValue("QR00000001", "title", "华东一区办公室的云手机测试用机编号零零一");
    QVERIFY(m_fx.env.refresh());
    m_fx.click("checkBox_checkall");
    m_fx.click("pushButton_autoRefresh");
    QCOMPARE(m_fx.child<QLabel>("label_calRight")->text(), QStringLiteral("已选 30/30"));
    auto *connected = m_fx.child<QLabel>("label_connected");
    QVERIFY2(apitest::waitUntil([&] { return connected->text() == QStringLiteral("已连接：30"); }, 30000),
             qPrintable(connected->text()));
    QTest::qWait(1500); // one thumbnail pass of the grid
    testkit::saveScreen(m_fx.mainWindow(), QStringLiteral("devicepage_30_selected"));
    QCOMPARE(testkit::clippedTexts(m_fx.mainWindow()), QStringList());

    // The long name as a search hit in the left column.
    QTest::keyClicks(m_fx.child<QLineEdit>("lineEdit_serch"), "QR00000001");
    m_fx.click("pushButton_serch");
    QVERIFY(apitest::waitUntil([&] { return hitTexts(m_fx.page()).contains(QStringLiteral("QR00000001")); }));
    testkit::saveScreen(m_fx.mainWindow(), QStringLiteral("devicepage_search"));
    QCOMPARE(testkit::clippedTexts(m_fx.mainWindow()), QStringList());
}

void TstDevicePage::serchHintIsLighterThanTypedText()
{
    // The hint "搜索云手机" must not look like a keyword already typed.
    auto *field = m_fx.child<QLineEdit>("lineEdit_serch");
    QVERIFY(field->text().isEmpty());
    const auto darkestInk = [field] { return testkit::darkestGrey(field->grab().toImage(), 2); };
    field->clearFocus(); // no text cursor in the picture
    const int hint = darkestInk();
    field->setText(QStringLiteral("搜索云手机"));
    const int typed = darkestInk();
    field->clear();
    QVERIFY2(typed < 80, qPrintable(QString::number(typed)));
    QVERIFY2(hint > typed + 60, qPrintable(QStringLiteral("hint %1, typed %2").arg(hint).arg(typed)));
}

void TstDevicePage::flatButtonsShowNoBox()
{
    // A flat button lets the page show through around its icon and text: with
    // only a transparent background the style drew a dark box there.
    QVERIFY(QTest::qWaitForWindowExposed(m_fx.mainWindow()));
    for (const char *name :
         {"pushButton_serch", "pushButton_newGroup", "pushButton_refreshList", "pushButton_selectPhone",
          "pushButton_syncPhone", "pushButton_source", "pushButton_batch", "pushButton_restart", "pushButton_recover",
          "pushButton_move", "pushButton_openDev", "pushButton_closeDev", "pushButton_devDetail", "pushButton_sync",
          "pushButton_autoRefresh", "pushButton_h", "pushButton_v"}) {
        auto *button = m_fx.child<QPushButton>(name);
        QVERIFY2(button && button->isVisible(), name);
        QWidget *window = m_fx.mainWindow();
        const QImage image = window->grab(QRect(button->mapTo(window, QPoint(0, 0)), button->size())).toImage();
        for (const QPoint &corner : {QPoint(1, 1), QPoint(image.width() - 2, image.height() - 2)}) {
            const int grey = qGray(image.pixel(corner));
            QVERIFY2(grey > 200, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name)).arg(grey)));
        }
    }
}

void TstDevicePage::toolBarGapsComeFromTheStyle()
{
    // The tool bar's buttons stand as far apart as the style sets push buttons,
    // not at the layout's spacing property.
    QVERIFY(QTest::qWaitForWindowExposed(m_fx.mainWindow()));
    auto *first = m_fx.child<QPushButton>("pushButton_selectPhone");
    auto *second = m_fx.child<QPushButton>("pushButton_syncPhone");
    QCOMPARE(second->y(), first->y());
    auto *toolBar = m_fx.child<QWidget>("widget_operBatch");
    const int gap = toolBar->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, toolBar);
    QVERIFY(gap >= 0);
    QCOMPARE(second->x() - (first->x() + first->width()), gap);
}

QTEST_MAIN(TstDevicePage)
#include "tst_devicepage.moc"
