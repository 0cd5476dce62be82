// The group list of the device page against the fake service's sample
// account: rows in display order and reused across refreshes, tri-state group
// boxes and the aggregate state following the model's selection, the group
// menu (invert, rename, delete and its guard; the rename popup by the group's
// line, on the screen, and a change made after it closed shown all the same),
// and the phone rows' states,
// remaining times, selection and names. In a scroll area as the device page
// has it, small and large groups show on screen every phone of the part
// that shows, as the model has it, after expanding, refreshing, scrolling,
// collapsing and expanding again, with as few phone rows as the screen needs,
// and Tab walks its phones in their order.
#include "apifixture.h"
#include "modelfixture.h"
#include "screens.h"
#include "skinresources.h"
#include "widgetfinders.h"
#include "zelactiondata.h"
#include "zeldevicelistwid.h"
#include "zeldevicemodel.h"
#include "zelelidedtext.h"
#include "zelgroupdevicemodel.h"
#include "zelgrouplistitem.h"
#include "zelnewgroupwid.h"
#include "zelphonegroupitem.h"
#include "zelstylesheet.h"
#include "zeltoastwid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

using apitest::waitUntil;

Q_DECLARE_METATYPE(Qt::CheckState)

namespace {

// The sample account: group 1 "默认分组" (A1, A2, B3), -2 (B10, authorised by
// another account), -3 (A9, authorised to another account), 5 "办公" (A4, B5
// and A6 under maintenance), 9 "游戏" (A7, B8).
const QList<qint64> kDisplayOrder{1, -2, -3, 5, 9};

QCheckBox *groupBox(ZELGroupListItem *row)
{
    return row->findChild<QCheckBox *>("pushButton_check");
}

QString counter(ZELGroupListItem *row)
{
    return row->findChild<QLabel *>("label_cal")->text();
}

// The phone rows of a group that show in its window, from the top: rows are
// made only for the part of a group on screen.
QList<ZELPhoneGroupItem *> phoneRows(ZELGroupListItem *row)
{
    QList<ZELPhoneGroupItem *> out;
    for (ZELPhoneGroupItem *p : row->findChildren<ZELPhoneGroupItem *>()) {
        const QRect inWindow(p->mapTo(p->window(), QPoint(0, 0)), p->size());
        if (p->isVisible() && inWindow.intersects(p->window()->rect()))
            out << p;
    }
    std::sort(out.begin(), out.end(), [](ZELPhoneGroupItem *a, ZELPhoneGroupItem *b) { return a->y() < b->y(); });
    return out;
}

// A click on a group's box as the user makes it.
void clickBox(ZELGroupListItem *row)
{
    QCheckBox *box = groupBox(row);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
}

void expand(ZELGroupListItem *row, bool on = true)
{
    auto *button = row->findChild<QPushButton *>("pushButton_expand_retract");
    if (button->isChecked() != on)
        button->click();
}

QMenu *openMenu(ZELGroupListItem *row)
{
    row->findChild<QPushButton *>("pushButton_oper")->click();
    return row->groupMenu();
}

QAction *menuEntry(QMenu *menu, int id)
{
    for (QAction *a : menu->actions())
        if (a->property("id").toInt() == id)
            return a;
    return nullptr;
}

LogicStruct::device_node phoneRecord(int dms, int grant, qint64 remain, qint64 group = 5)
{
    LogicStruct::device_node n = apitest::makePhone({"QRX0000001", group, dms, 1, grant});
    n.remain_time = remain;
    n.title = "云机-0001";
    return n;
}

constexpr int kRowHeight = 24;

// The device page's group list: a scroll area without scroll bars (the wheel
// scrolls it) holding the list.
struct ScrolledList
{
    explicit ScrolledList(int height)
    {
        area.setFrameShape(QFrame::NoFrame);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setWidgetResizable(true);
        auto *contents = new QWidget;
        auto *layout = new QVBoxLayout(contents);
        layout->setContentsMargins(0, 0, 0, 0);
        list = new ZELDeviceListWid;
        layout->addWidget(list);
        area.setWidget(contents);
        area.resize(225, height);
        area.show();
        list->updateGroups(ZELGroupDeviceModel::instance()->getGroupList());
        settle();
    }

    // Layouts done: a group that grew moves the rows below it and the
    // scroll range once the list is laid out again.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // The group expanded and the list's window active, so keys reach it.
    bool expandInActiveWindow(ZELGroupListItem *group)
    {
        expand(group);
        settle();
        area.activateWindow();
        return QTest::qWaitForWindowActive(&area);
    }

    void scrollTo(int value)
    {
        area.verticalScrollBar()->setValue(value);
        settle();
    }

    // The phone at index of the group at the top of the viewport.
    void scrollToPhone(ZELGroupListItem *group, int index)
    {
        auto *phoneArea = group->findChild<QWidget *>("widget_item");
        scrollTo(phoneArea->mapTo(area.widget(), QPoint(0, 0)).y() + index * kRowHeight);
    }

    // The phone rows of a group that show in the viewport, from the top.
    QList<ZELPhoneGroupItem *> rowsOnScreen(ZELGroupListItem *group) const
    {
        QList<ZELPhoneGroupItem *> out;
        QWidget *viewport = area.viewport();
        for (ZELPhoneGroupItem *row : group->findChildren<ZELPhoneGroupItem *>()) {
            const QRect at(row->mapTo(viewport, QPoint(0, 0)), row->size());
            if (row->isVisible() && at.intersects(viewport->rect()))
                out << row;
        }
        std::sort(out.begin(), out.end(), [](ZELPhoneGroupItem *a, ZELPhoneGroupItem *b) { return a->y() < b->y(); });
        return out;
    }

    // Empty when the group's part in the viewport shows, row under row, each
    // of its phones there in the model's order as the model has it (name,
    // remaining time, state colour, box); else the first difference.
    QString rowsMismatch(ZELGroupListItem *group) const
    {
        const std::list<LogicStruct::device_node> listed =
            ZELGroupDeviceModel::instance()->getGroupDeivce(group->groupId());
        const std::vector<LogicStruct::device_node> phones(listed.begin(), listed.end());
        const QList<ZELPhoneGroupItem *> rows = rowsOnScreen(group);
        auto *phoneArea = group->findChild<QWidget *>("widget_item");
        const QRect areaInViewport(phoneArea->mapTo(area.viewport(), QPoint(0, 0)), phoneArea->size());
        const QRect shown = phoneArea->isVisible() ? areaInViewport & area.viewport()->rect() : QRect();
        if (shown.isEmpty())
            return rows.isEmpty() ? QString() : QStringLiteral("%1 rows while no phone shows").arg(rows.size());
        const int first = (shown.top() - areaInViewport.top()) / kRowHeight;
        const int last = (shown.bottom() - areaInViewport.top()) / kRowHeight;
        if (rows.size() != last - first + 1)
            return QStringLiteral("%1 rows on screen for phones %2 to %3").arg(rows.size()).arg(first).arg(last);
        for (int k = 0; k < rows.size(); ++k) {
            ZELPhoneGroupItem *row = rows.at(k);
            const int index = first + k;
            const LogicStruct::device_node &phone = phones.at(size_t(index));
            const bool selected = ZELDeviceModel::instance()->isDeviceSelected(phone.cid);
            QString colour = "#52C41A";
            if (phone.dmsstatus == 1)
                colour = "#ea7b84";
            else if (phone.deviceStatus == 1)
                colour = "#d2d4d3";
            else if (phone.deviceStatus == 2)
                colour = "#1e78f2";
            const bool usable = phone.dmsstatus != 1 && phone.deviceStatus != 1;
            auto *box = row->findChild<QCheckBox *>("pushButton_check");
            const QString shownAs = QStringLiteral("%1 %2 %3 %4 %5 %6 at %7,%8 %9x%10")
                                        .arg(row->cid(), row->findChild<QLabel *>("label_name")->text(),
                                             row->findChild<QLabel *>("label_time")->text(), row->stateColour())
                                        .arg(box->isEnabled())
                                        .arg(box->isChecked())
                                        .arg(row->x())
                                        .arg(row->y())
                                        .arg(row->width())
                                        .arg(row->height());
            const QString wanted = QStringLiteral("%1 %2 %3 %4 %5 %6 at %7,%8 %9x%10")
                                       .arg(phone.cid, phone.title,
                                            ZELPhoneGroupItem::remainTimeText(phone.remain_time), colour)
                                       .arg(usable)
                                       .arg(usable && selected)
                                       .arg(0)
                                       .arg(index * kRowHeight)
                                       .arg(phoneArea->width())
                                       .arg(kRowHeight);
            if (shownAs != wanted)
                return QStringLiteral("phone %1 shows as %2, wanted %3").arg(index).arg(shownAs, wanted);
        }
        return QString();
    }

    QScrollArea area;
    ZELDeviceListWid *list = nullptr;
};

// One group of n phones of every state, with varied names and remaining
// times; every step-th selectable phone selected.
void storeOneGroup(int n, int step, qint64 group = 1)
{
    ZELGroupDeviceModel::instance()->updateGroup({apitest::makeGroup(group, 1, n)});
    std::list<LogicStruct::device_node> phones;
    for (int i = 0; i < n; ++i) {
        LogicStruct::device_node p = apitest::makePhone(
            {QStringLiteral("QRL%1").arg(i, 7, 10, QLatin1Char('0')), group, i % 7 == 3 ? 1 : 0, 1,
             i % 11 == 5 ? 1 : (i % 13 == 6 ? 2 : 0)});
        p.id = 800000 + i;
        p.title = QStringLiteral("云机-%1").arg(i);
        p.remain_time = qint64(i) * 2999;
        phones.push_back(p);
    }
    apitest::storePhones(phones);
    for (int i = 1; i < n; i += step)
        ZELDeviceModel::instance()->selectDevice(group, QStringLiteral("QRL%1").arg(i, 7, 10, QLatin1Char('0')), true);
}

} // namespace

class TstGroupList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rowsFollowTheGroupsInDisplayOrder();
    void boxesAndAggregateFollowTheModel();
    void clickingAGroupBoxSelectsAndUnselects();
    void rowsAreReusedAcrossARefresh();
    void aGroupListedTwiceShowsOneRow();
    void invertWithinAGroupHoldingAPhoneUnderMaintenance();
    void aSelectedPhoneUnderMaintenanceCountsAsSelected_data();
    void aSelectedPhoneUnderMaintenanceCountsAsSelected();
    void theAggregateFollowsAPhoneListRefresh_data();
    void theAggregateFollowsAPhoneListRefresh();
    void aGroupWithNothingToSelectHoldsNoAggregateBack_data();
    void aGroupWithNothingToSelectHoldsNoAggregateBack();
    void aPhoneAuthorisedToAnotherAccountHoldsNoGroupBack_data();
    void aPhoneAuthorisedToAnotherAccountHoldsNoGroupBack();
    void menuEntriesByGroup_data();
    void menuEntriesByGroup();
    void fixedGroupsHideTheMenuButtonOnHover();
    void counterReturnsWhenTheMenuClosesElsewhere();
    void deleteIsRefusedWhileTheGroupHasPhones();
    void deleteAnswers();
    void renameShowsTheNewName();
    void renameAnswerAfterTheRowWasDropped();
    void renamePopupOpensByTheGroupsLine_data();
    void renamePopupOpensByTheGroupsLine();
    void aChangeAnsweredAfterThePopupClosedShows_data();
    void aChangeAnsweredAfterThePopupClosedShows();
    void phoneRowStates_data();
    void phoneRowStates();
    void remainingTime_data();
    void remainingTime();
    void phoneRowTickIsWhetherItsPhoneIsSelected();
    void aGroupRowFollowsAPhoneSelectedThroughAnotherGroup();
    void phoneRowStyleSheetOnlyOnAStateChange();
    void phoneRowInfoButtonAndRename();
    void namesShowAsPlainText();
    void groupListScreen();
    void groupShowsItsPhonesOnScreen_data();
    void groupShowsItsPhonesOnScreen();
    void aRefreshRepaintsOnlyWhatChanged();
    void aReusedRowActsForThePhoneItShows();
    void aReusedRowTakesNeitherKeyboardNorHover();
    void tabWalksThePhonesOfAGroupInOrder();
    void aRowReusedBehindAnotherWindowKeepsNoKeyboard_data();
    void aRowReusedBehindAnotherWindowKeepsNoKeyboard();
    void aRenameOffScreenShowsWhenScrolledTo();
    void aRenameReachesEachRowOfAPhoneListedTwice();
    void phoneRowsTakeTheirStyleUnderAStyledWindow();

private:
    ZELGroupListItem *row(qint64 id) const { return m_list->row(id); }
    Qt::CheckState aggregate();

    apitest::Environment m_env;
    ZELDeviceModel *m_model = nullptr;
    std::unique_ptr<ZELDeviceListWid> m_list;
};

void TstGroupList::initTestCase()
{
    qRegisterMetaType<Qt::CheckState>();
    // As the shell does at start-up.
    qApp->setStyleSheet(applicationStyleSheet());
    QVERIFY(testkit::linkResourcesInto(m_env.folder.workingDir()));
    QVERIFY(m_env.start());
    m_model = ZELDeviceModel::instance();
    // Selection only: no streams in these tests.
    m_model->setControlFactory([](const LogicStruct::device_node &) { return nullptr; });
}

void TstGroupList::init()
{
    m_list.reset(new ZELDeviceListWid);
    m_list->resize(225, 600);
    m_list->show();
    m_env.fake.loadSampleAccount();
    QVERIFY(m_env.refresh());
    QCOMPARE(m_list->rowsInOrder().size(), kDisplayOrder.size());
}

void TstGroupList::cleanup()
{
    m_model->cancelSelect();
    m_list.reset();
    apitest::Environment::clearModels();
    m_env.fake.clearFailures();
    m_env.fake.clearRequests();
    testkit::discardPopups();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_env.fake.setDelay("/deviceGroup/add", 0);
    m_env.fake.setDelay("/deviceGroup/modify", 0);
}

Qt::CheckState TstGroupList::aggregate()
{
    QSignalSpy spy(m_list.get(), &ZELDeviceListWid::sigCheckedStateChanged);
    m_list->sltRefreshUi();
    return spy.takeFirst().at(0).value<Qt::CheckState>();
}

void TstGroupList::rowsFollowTheGroupsInDisplayOrder()
{
    QList<qint64> ids;
    for (ZELGroupListItem *r : m_list->rowsInOrder())
        ids << r->groupId();
    QCOMPARE(ids, kDisplayOrder);
    QCOMPARE(row(1)->groupName(), QString("默认分组"));
    QCOMPARE(counter(row(1)), QString("选中0/3"));
    QCOMPARE(counter(row(5)), QString("选中0/3"));
    QVERIFY(!groupBox(row(-3))->isEnabled());
    QVERIFY(groupBox(row(-2))->isEnabled());
    QCOMPARE(row(1)->height(), 24); // collapsed
    // Group -3 counts as Checked, so nothing selected reads as partly; the
    // device page shows its box unchecked while nothing is selected.
    QCOMPARE(aggregate(), Qt::PartiallyChecked);

    // An empty list: no rows, Unchecked.
    m_list->updateGroups({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_list->rowsInOrder().isEmpty());
    QCOMPARE(aggregate(), Qt::Unchecked);
}

void TstGroupList::boxesAndAggregateFollowTheModel()
{
    QSignalSpy spy(m_list.get(), &ZELDeviceListWid::sigCheckedStateChanged);
    const auto last = [&] { return spy.last().at(0).value<Qt::CheckState>(); };

    m_model->selectDevice(1, "QRA0000001", true);
    QCOMPARE(groupBox(row(1))->checkState(), Qt::PartiallyChecked);
    QCOMPARE(counter(row(1)), QString("选中1/3"));
    QCOMPARE(last(), Qt::PartiallyChecked);

    // A4 and B5 selected, A6 under maintenance: the group counts as full.
    m_model->selectDeviceByGroup(5);
    QCOMPARE(groupBox(row(5))->checkState(), Qt::Checked);
    QCOMPARE(counter(row(5)), QString("选中2/3"));
    m_model->unSelectDevice("QRA0000001");
    QCOMPARE(groupBox(row(1))->checkState(), Qt::Unchecked);
    QCOMPARE(last(), Qt::PartiallyChecked); // Checked and Unchecked rows mixed

    m_model->selectAll();
    for (qint64 id : {1, -2, 5, 9})
        QCOMPARE(groupBox(row(id))->checkState(), Qt::Checked);
    QCOMPARE(last(), Qt::Checked); // group -3 never holds it back

    m_model->cancelSelect();
    for (qint64 id : {1, -2, 5, 9})
        QCOMPARE(groupBox(row(id))->checkState(), Qt::Unchecked);
    QCOMPARE(last(), Qt::PartiallyChecked); // group -3 still counts as Checked
}

void TstGroupList::clickingAGroupBoxSelectsAndUnselects()
{
    QCheckBox *box = groupBox(row(9));
    box->click(); // Unchecked -> PartiallyChecked: select the group
    QCOMPARE(box->checkState(), Qt::Checked);
    QVERIFY(m_model->isDeviceSelected("QRA0000007"));
    QVERIFY(m_model->isDeviceSelected("QRB0000008"));
    box->click(); // Checked -> Unchecked
    QCOMPARE(box->checkState(), Qt::Unchecked);
    QCOMPARE(m_model->getSelectDeviceNum(), 0);
}

void TstGroupList::rowsAreReusedAcrossARefresh()
{
    expand(row(1));
    QCOMPARE(phoneRows(row(1)).size(), 3);
    QCOMPARE(row(1)->height(), 24 + 3 * 24);
    const QList<ZELPhoneGroupItem *> before = phoneRows(row(1));
    QPointer<ZELGroupListItem> group1 = row(1);
    QPointer<ZELGroupListItem> group9 = row(9);
    QCOMPARE(before.at(1)->cid(), QString("QRA0000002"));

    // The server drops a phone of group 1 and adds another, and drops group 9.
    m_env.fake.removePhone("QRA0000002");
    m_env.fake.addPhone(m_env.fake.makePhone(880099, "QRA0000099", 1, testkit::FakeService::Sdk::Maker));
    QVERIFY(m_env.refresh());
    std::list<LogicStruct::device_group> groups = ZELGroupDeviceModel::instance()->getGroupList();
    groups.remove_if([](const LogicStruct::device_group &g) { return g.id == 9; });
    m_list->updateGroups(groups);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(row(1), group1.data());
    QVERIFY(group1->isExpanded());
    QVERIFY(group9.isNull());
    // The rows stay where they are and show the phones now in their places.
    const QList<ZELPhoneGroupItem *> after = phoneRows(group1);
    QCOMPARE(after, before);
    QStringList cids;
    for (ZELPhoneGroupItem *p : after)
        cids << p->cid();
    QCOMPARE(cids, QStringList({"QRA0000001", "QRB0000003", "QRA0000099"}));
    QCOMPARE(group1->phoneRowCount(), 3);
}

void TstGroupList::aGroupListedTwiceShowsOneRow()
{
    std::list<LogicStruct::device_group> groups = ZELGroupDeviceModel::instance()->getGroupList();
    LogicStruct::device_group added;
    added.id = 77;
    added.name = QStringLiteral("新分组");
    groups.push_back(added);
    groups.push_back(added);
    m_list->updateGroups(groups);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<qint64> shown;
    for (ZELGroupListItem *r : m_list->findChildren<ZELGroupListItem *>())
        if (r->isVisibleTo(m_list.get()))
            shown << r->groupId();
    std::sort(shown.begin(), shown.end());
    QList<qint64> expected = kDisplayOrder;
    expected << 77;
    std::sort(expected.begin(), expected.end());
    QCOMPARE(shown, expected);
}

void TstGroupList::invertWithinAGroupHoldingAPhoneUnderMaintenance()
{
    m_model->selectDevice(5, "QRA0000004", true);
    expand(row(5));
    QMenu *menu = openMenu(row(5));
    QVERIFY(menu);
    menuEntry(menu, 1)->trigger();
    QVERIFY(!m_model->isDeviceSelected("QRA0000004"));
    QVERIFY(m_model->isDeviceSelected("QRB0000005"));
    QVERIFY(!m_model->isDeviceSelected("QRA0000006"));
    // B5 selected, A6 never selectable, A4 left: partly.
    QCOMPARE(groupBox(row(5))->checkState(), Qt::PartiallyChecked);
    QCOMPARE(counter(row(5)), QString("选中1/3"));
    const QList<ZELPhoneGroupItem *> phones = phoneRows(row(5));
    QCOMPARE(phones.size(), 3);
    QCOMPARE(phones.at(2)->cid(), QString("QRA0000006"));
    QVERIFY(!phones.at(2)->findChild<QCheckBox *>("pushButton_check")->isEnabled());
    QVERIFY(!phones.at(2)->findChild<QCheckBox *>("pushButton_check")->isChecked());
    QVERIFY(phones.at(1)->findChild<QCheckBox *>("pushButton_check")->isChecked());
}

// A phone stays selected when it goes under maintenance: its group counts it
// among the selected, and only the phones under maintenance nobody selected
// as set aside. The same whether the group shows its phones or not.
void TstGroupList::aSelectedPhoneUnderMaintenanceCountsAsSelected_data()
{
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<QString>("selected"); // a phone, or "group" for a click on the group's box
    QTest::addColumn<QString>("changed");  // the phone whose maintenance state the server changes
    QTest::addColumn<int>("dms");
    QTest::addColumn<Qt::CheckState>("state");
    QTest::addColumn<QString>("count");

    // Group 5: A4, B5, and A6 under maintenance.
    for (bool expanded : {false, true}) {
        const char *shown = expanded ? "expanded" : "collapsed";
        QTest::addRow("%s: the selected phone goes under maintenance, a normal one is left", shown)
            << expanded << "QRA0000004" << "QRA0000004" << 1 << Qt::PartiallyChecked << "选中1/3";
        QTest::addRow("%s: a selected phone goes under maintenance, the other one selected", shown)
            << expanded << "group" << "QRA0000004" << 1 << Qt::Checked << "选中2/3";
        QTest::addRow("%s: the phone set aside leaves maintenance", shown)
            << expanded << "group" << "QRA0000006" << 0 << Qt::PartiallyChecked << "选中2/3";
    }
}

void TstGroupList::aSelectedPhoneUnderMaintenanceCountsAsSelected()
{
    QFETCH(bool, expanded);
    QFETCH(QString, selected);
    QFETCH(QString, changed);
    QFETCH(int, dms);
    QFETCH(Qt::CheckState, state);
    QFETCH(QString, count);

    if (expanded)
        expand(row(5));
    if (selected == "group")
        clickBox(row(5));
    else
        m_model->selectDevice(5, selected, true);
    m_env.fake.setPhoneValue(changed, "dmsstatus", dms);
    QVERIFY(m_env.refresh());

    QVERIFY(m_model->isDeviceSelected(selected == "group" ? QString("QRA0000004") : selected));
    QCOMPARE(groupBox(row(5))->checkState(), state);
    QCOMPARE(counter(row(5)), count);
    QCOMPARE(row(5)->isExpanded(), expanded);
    if (expanded && QByteArray(QTest::currentDataTag()).contains("normal one is left")) {
        m_list->resize(225, 240);
        m_list->setStyleSheet("ZELDeviceListWid{background:#ffffff;}");
        m_list->setAttribute(Qt::WA_StyledBackground);
        QVERIFY(testkit::saveScreen(m_list.get(), "group_list_selected_under_maintenance"));
    }
}

// The select-all state is counted again once the rows have read the new
// phone list, in whichever direction the list moved it.
void TstGroupList::theAggregateFollowsAPhoneListRefresh_data()
{
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<QString>("unselected"); // a phone taken out after all were selected
    QTest::addColumn<QString>("change");
    QTest::addColumn<Qt::CheckState>("before");
    QTest::addColumn<Qt::CheckState>("after");

    for (bool expanded : {false, true}) {
        const char *shown = expanded ? "expanded" : "collapsed";
        QTest::addRow("%s: a new phone arrives", shown)
            << expanded << QString() << "add QRA0000099" << Qt::Checked << Qt::PartiallyChecked;
        QTest::addRow("%s: a phone leaves maintenance", shown)
            << expanded << QString() << "repair QRA0000006" << Qt::Checked << Qt::PartiallyChecked;
        QTest::addRow("%s: the one phone left out goes", shown)
            << expanded << "QRA0000007" << "remove QRA0000007" << Qt::PartiallyChecked << Qt::Checked;
        QTest::addRow("%s: a phone left out goes, another stays out", shown)
            << expanded << "QRA0000007" << "remove QRA0000001" << Qt::PartiallyChecked << Qt::PartiallyChecked;
    }
}

void TstGroupList::theAggregateFollowsAPhoneListRefresh()
{
    QFETCH(bool, expanded);
    QFETCH(QString, unselected);
    QFETCH(QString, change);
    QFETCH(Qt::CheckState, before);
    QFETCH(Qt::CheckState, after);

    QSignalSpy spy(m_list.get(), &ZELDeviceListWid::sigCheckedStateChanged);
    const auto last = [&] { return spy.isEmpty() ? Qt::CheckState(-1) : spy.last().at(0).value<Qt::CheckState>(); };
    for (qint64 id : {1, -2, 5, 9}) {
        if (expanded)
            expand(row(id));
        clickBox(row(id));
    }
    if (!unselected.isEmpty())
        m_model->unSelectDevice(unselected);
    QCOMPARE(last(), before);

    const QString cid = change.section(' ', 1);
    if (change.startsWith("add"))
        m_env.fake.addPhone(m_env.fake.makePhone(880099, cid, 9, testkit::FakeService::Sdk::Maker));
    else if (change.startsWith("remove"))
        m_env.fake.removePhone(cid);
    else
        m_env.fake.setPhoneValue(cid, "dmsstatus", 0);
    // The refresh ends once its last signal reached this thread.
    QVERIFY(m_env.refresh());
    QCOMPARE(last(), after);
}

// A group whose phones are all under maintenance has nothing to select: after
// everything else was selected, it leaves the aggregate Checked, as an empty
// group does, while its own box stays Unchecked.
void TstGroupList::aGroupWithNothingToSelectHoldsNoAggregateBack_data()
{
    QTest::addColumn<QStringList>("underMaintenance");
    QTest::addColumn<Qt::CheckState>("groupState");
    QTest::addColumn<QString>("count");
    QTest::addColumn<Qt::CheckState>("aggregate");

    QTest::newRow("every phone of the group under maintenance")
        << QStringList{"QRA0000004", "QRB0000005"} << Qt::Unchecked << "选中0/3" << Qt::Checked;
    QTest::newRow("one phone of the group selectable")
        << QStringList{"QRA0000004"} << Qt::Checked << "选中1/3" << Qt::Checked;
}

void TstGroupList::aGroupWithNothingToSelectHoldsNoAggregateBack()
{
    QFETCH(QStringList, underMaintenance);
    QFETCH(Qt::CheckState, groupState);
    QFETCH(QString, count);
    QFETCH(Qt::CheckState, aggregate);

    for (const QString &cid : underMaintenance)
        m_env.fake.setPhoneValue(cid, "dmsstatus", 1);
    QVERIFY(m_env.refresh());
    QSignalSpy spy(m_list.get(), &ZELDeviceListWid::sigCheckedStateChanged);
    for (qint64 id : {1, -2, 5, 9})
        clickBox(row(id));
    QCOMPARE(groupBox(row(5))->checkState(), groupState);
    QCOMPARE(counter(row(5)), count);
    QVERIFY(!spy.isEmpty());
    QCOMPARE(spy.last().at(0).value<Qt::CheckState>(), aggregate);

    // Taking one group out leaves the aggregate partly checked.
    clickBox(row(1));
    QCOMPARE(spy.last().at(0).value<Qt::CheckState>(), Qt::PartiallyChecked);
}

// A phone authorised to another account may be listed under its ordinary
// group too. No selection takes it there either, so, like a phone under
// maintenance, it holds neither that group's box nor the aggregate back.
void TstGroupList::aPhoneAuthorisedToAnotherAccountHoldsNoGroupBack_data()
{
    QTest::addColumn<bool>("selectAll"); // else the group boxes, clicked
    QTest::newRow("the page's select-all") << true;
    QTest::newRow("every group box") << false;
}

void TstGroupList::aPhoneAuthorisedToAnotherAccountHoldsNoGroupBack()
{
    QFETCH(bool, selectAll);
    QJsonObject copy = m_env.fake.phone("QRA0000009");
    copy["userDeviceGroupId"] = 5;
    m_env.fake.addPhone(copy);
    QVERIFY(m_env.refresh());
    expand(row(5));
    QCOMPARE(phoneRows(row(5)).size(), 4);
    QVERIFY(!phoneRows(row(5)).last()->findChild<QCheckBox *>("pushButton_check")->isEnabled());

    if (selectAll) {
        m_model->selectAll();
    } else {
        for (qint64 id : {1, -2, 5, 9})
            clickBox(row(id));
    }
    QTRY_COMPARE(counter(row(5)), QStringLiteral("选中2/4"));
    QVERIFY(!m_model->isDeviceSelected("QRA0000009"));
    QCOMPARE(groupBox(row(5))->checkState(), Qt::Checked);
    QCOMPARE(aggregate(), Qt::Checked);
}

void TstGroupList::menuEntriesByGroup_data()
{
    QTest::addColumn<qint64>("group");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("default group") << qint64(1) << QStringList{"组内反选"};
    QTest::newRow("authorised by others") << qint64(-2) << QStringList{"组内反选"};
    QTest::newRow("ordinary group") << qint64(5) << QStringList{"组内反选", "修改分组", "删除分组"};
}

void TstGroupList::menuEntriesByGroup()
{
    QFETCH(qint64, group);
    QFETCH(QStringList, entries);
    QMenu *menu = openMenu(row(group));
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << a->text();
    QCOMPARE(texts, entries);
    QFont font;
    font.setPixelSize(14);
    int widest = 0;
    for (const QString &t : entries)
        widest = qMax(widest, QFontMetrics(font).horizontalAdvance(t));
    QCOMPARE(menu->width(), int(widest * 1.5 + 8 + 4));
    auto *button = row(group)->findChild<QPushButton *>("pushButton_oper");
    // Just below the button (the headless platform may add its 2-pixel window frame).
    const QPoint below = button->mapToGlobal(QPoint(0, button->height() + 5));
    QVERIFY2((menu->pos() - below).manhattanLength() <= 4, qPrintable(QString("%1,%2").arg(menu->x()).arg(menu->y())));
    menu->hide();
    QCOMPARE(openMenu(row(group)), menu); // built once
    menu->hide();
}

void TstGroupList::counterReturnsWhenTheMenuClosesElsewhere()
{
    auto *info = row(5)->findChild<QWidget *>("widget_groupInfo");
    auto *oper = row(5)->findChild<QPushButton *>("pushButton_oper");
    auto *cal = row(5)->findChild<QLabel *>("label_cal");
    QEvent enter(QEvent::HoverEnter);
    QCoreApplication::sendEvent(info, &enter);
    info->setAttribute(Qt::WA_UnderMouse); // what the pointer's entering sets
    QMenu *menu = openMenu(row(5));
    QVERIFY(menu && menu->isVisible());

    // The pointer went on to an entry, away from the header; no hover-leave comes.
    QCursor::setPos(info->mapToGlobal(QPoint(info->width() + 200, info->height() + 200)));
    menu->hide();
    QVERIFY(!oper->isVisibleTo(row(5)));
    QVERIFY(cal->isVisibleTo(row(5)));
    QVERIFY(!info->underMouse()); // no hover background left behind

    // Closed with the pointer back on the header, the button stays for it.
    QCoreApplication::sendEvent(info, &enter);
    openMenu(row(5));
    QCursor::setPos(info->mapToGlobal(info->rect().center()));
    menu->hide();
    QVERIFY(oper->isVisibleTo(row(5)));
}

void TstGroupList::fixedGroupsHideTheMenuButtonOnHover()
{
    for (qint64 id : {qint64(-3), qint64(5)}) {
        auto *info = row(id)->findChild<QWidget *>("widget_groupInfo");
        auto *oper = row(id)->findChild<QPushButton *>("pushButton_oper");
        auto *cal = row(id)->findChild<QLabel *>("label_cal");
        QEvent enter(QEvent::HoverEnter);
        QCoreApplication::sendEvent(info, &enter);
        QCOMPARE(oper->isVisibleTo(row(id)), id != -3);
        QCOMPARE(cal->isVisibleTo(row(id)), id == -3);
        QEvent leave(QEvent::HoverLeave);
        QCoreApplication::sendEvent(info, &leave);
        QVERIFY(!oper->isVisibleTo(row(id)));
        QVERIFY(cal->isVisibleTo(row(id)));
    }
}

void TstGroupList::deleteIsRefusedWhileTheGroupHasPhones()
{
    menuEntry(openMenu(row(9)), 3)->trigger();
    QCOMPARE(testkit::toastTexts(), QStringList{"删除分组前，请移除分组下所有设备"});
    QCOMPARE(testkit::findToasts().first()->type(), 1);
    QVERIFY(testkit::findConfirmBoxes().isEmpty());
    QTest::qWait(100);
    QVERIFY(m_env.fake.requestsTo("/deviceGroup/delete").isEmpty());
}

void TstGroupList::deleteAnswers()
{
    m_env.fake.addGroup(12, "空分组", 5);
    QVERIFY(m_env.refresh());
    QPointer<ZELGroupListItem> empty = row(12);
    QVERIFY(empty);

    // Refused by the server: the row stays.
    m_env.fake.failType(106, testkit::FakeService::Failure::CodeWithMsg, "分组不存在");
    menuEntry(openMenu(empty), 3)->trigger();
    QCOMPARE(testkit::findConfirmBoxes().size(), 1);
    QCOMPARE(testkit::confirmTitle(testkit::findConfirmBoxes().first()), QString("确定要删除分组吗？"));
    QVERIFY(testkit::clickConfirm(testkit::findConfirmBoxes().first(), true));
    QVERIFY(waitUntil([] { return testkit::toastTexts().contains("分组不存在"); }));
    QVERIFY(empty->isVisible());
    testkit::discardPopups();

    // Accepted: the row hides at once and goes with the next group list.
    m_env.fake.clearFailures();
    menuEntry(openMenu(empty), 3)->trigger();
    QVERIFY(testkit::clickConfirm(testkit::findConfirmBoxes().first(), true));
    QVERIFY(waitUntil([] { return testkit::toastTexts().contains("分组已删除"); }));
    QVERIFY(!empty->isVisible());
    QCOMPARE(m_env.fake.requestsTo("/deviceGroup/delete").size(), 2);
    QVERIFY(m_env.refresh());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(empty.isNull());
}

void TstGroupList::renameShowsTheNewName()
{
    menuEntry(openMenu(row(5)), 2)->trigger();
    ZELNewGroupWid *popup = row(5)->renamePopup();
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    auto *edit = popup->findChild<QLineEdit *>("lineEdit_name");
    QCOMPARE(edit->text(), QString("办公"));
    auto *line = row(5)->findChild<QWidget *>("widget_group");
    QCOMPARE(popup->pos(), line->mapToGlobal(QPoint(line->width() + 10, line->height() + 10)));
    edit->setText("  销售部  ");
    popup->findChild<QPushButton *>("pushButton_ok")->click();
    // The name goes as typed, spaces included.
    QVERIFY(waitUntil([this] { return row(5)->groupName() == "  销售部  "; }));
}

void TstGroupList::renameAnswerAfterTheRowWasDropped()
{
    m_env.fake.setDelay("/deviceGroup/modify", 300);
    menuEntry(openMenu(row(5)), 2)->trigger();
    QPointer<ZELNewGroupWid> popup = row(5)->renamePopup();
    popup->findChild<QLineEdit *>("lineEdit_name")->setText("销售部");
    popup->findChild<QPushButton *>("pushButton_ok")->click();

    // A group list without group 5 comes first: its row is deleted.
    QPointer<ZELGroupListItem> dropped = row(5);
    std::list<LogicStruct::device_group> groups = ZELGroupDeviceModel::instance()->getGroupList();
    groups.remove_if([](const LogicStruct::device_group &g) { return g.id == 5; });
    m_list->updateGroups(groups);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dropped.isNull());

    // The answer then reaches the popup alone.
    QVERIFY(waitUntil([&] { return popup.isNull(); }));
    QVERIFY(testkit::toastTexts().contains("操作成功！"));
    m_env.fake.setDelay("/deviceGroup/modify", 0);
}

void TstGroupList::renamePopupOpensByTheGroupsLine_data()
{
    QTest::addColumn<int>("phones");
    QTest::addColumn<QPoint>("listAt"); // the list window's place on the 800 x 600 screen
    QTest::addColumn<bool>("movedIn");  // kept on the screen, off its place beside the line

    QTest::newRow("collapsed") << 3 << QPoint(0, 0) << false;
    QTest::newRow("expanded, its phones past the screen's foot") << 40 << QPoint(0, 0) << false;
    // The group's line is the third, 48 px from the list's top; the window's
    // frame adds its own 2 px.
    QTest::newRow("the line at the screen's foot") << 3 << QPoint(0, 522) << true;
    QTest::newRow("the line at the screen's right and foot") << 3 << QPoint(573, 522) << true;
}

void TstGroupList::renamePopupOpensByTheGroupsLine()
{
    QFETCH(int, phones);
    QFETCH(QPoint, listAt);
    QFETCH(bool, movedIn);
    storeOneGroup(phones, 3, 7);
    m_list->updateGroups(ZELGroupDeviceModel::instance()->getGroupList());
    m_list->move(listAt);
    ZELGroupListItem *group = row(7);
    QVERIFY(group);
    expand(group, phones > 3);
    QCoreApplication::processEvents();
    menuEntry(openMenu(group), 2)->trigger();
    ZELNewGroupWid *popup = group->renamePopup();
    QVERIFY(popup && popup->isVisible());

    auto *widgetLine = group->findChild<QWidget *>("widget_group");
    const QRect line(widgetLine->mapToGlobal(QPoint(0, 0)), widgetLine->size());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(screen.contains(line), qPrintable(QString("%1,%2 %3x%4").arg(line.x()).arg(line.y()).arg(line.width()).arg(line.height())));
    const QPoint beside = line.bottomRight() + QPoint(11, 11);
    const QRect shown(popup->pos(), popup->size());
    QVERIFY2(screen.contains(shown), qPrintable(QString("%1,%2 %3x%4").arg(shown.x()).arg(shown.y())
                                                    .arg(shown.width()).arg(shown.height())));
    // Beside the line, below it; above it where there is no room below;
    // moved left where there is none to the right. Never over the line.
    const bool roomBelow = beside.y() + shown.height() <= screen.bottom() + 1;
    const QPoint placed(qMin(beside.x(), screen.right() + 1 - shown.width()),
                        roomBelow ? beside.y() : line.top() - 10 - shown.height());
    QCOMPARE(shown.topLeft(), placed);
    QCOMPARE(placed != beside, movedIn);
    QVERIFY(!shown.intersects(line));
    // It takes the keyboard where the user sees it.
    QTRY_COMPARE(QApplication::focusWidget(), popup->findChild<QWidget *>("lineEdit_name"));

    // The screen as the user sees it: the list and the popup over it.
    QImage picture(screen.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor("#e8e8e8"));
    QPainter painter(&picture);
    painter.drawPixmap(m_list->mapToGlobal(QPoint(0, 0)), m_list->grab());
    painter.drawPixmap(popup->mapToGlobal(QPoint(0, 0)), popup->grab());
    painter.end();
    QVERIFY(picture.save(testkit::screensDir() + QStringLiteral("/group_rename_popup_%1.png")
                                                     .arg(QString(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "_"))));
}

void TstGroupList::aChangeAnsweredAfterThePopupClosedShows_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("byClick"); // closed by a click outside, else by Escape

    QTest::newRow("rename, Escape") << 1 << false;
    QTest::newRow("rename, a click outside") << 1 << true;
    QTest::newRow("add, Escape") << 0 << false;
    QTest::newRow("add, a click outside") << 0 << true;
}

// Closed while its request runs, the popup says nothing of the answer; the
// service's change shows all the same, once the lists are loaded again.
void TstGroupList::aChangeAnsweredAfterThePopupClosedShows()
{
    QFETCH(int, mode);
    QFETCH(bool, byClick);
    apitest::ListReloader controller;
    const QByteArray path = mode == 0 ? "/deviceGroup/add" : "/deviceGroup/modify";
    m_env.fake.setDelay(path, 400);
    QPointer<ZELNewGroupWid> popup;
    if (mode == 0) {
        popup = new ZELNewGroupWid(0, nullptr);
        popup->showBeside(row(1));
    } else {
        menuEntry(openMenu(row(5)), 2)->trigger();
        popup = row(5)->renamePopup();
    }
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    popup->findChild<QLineEdit *>("lineEdit_name")->setText("销售部");
    popup->findChild<QPushButton *>("pushButton_ok")->click();
    QVERIFY(popup->isWaiting());
    if (byClick)
        QTest::mouseClick(m_list->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 500));
    else
        QTest::keyClick(popup, Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return popup.isNull(); }));
    QVERIFY(waitUntil([&] { return m_env.fake.requestsTo(path).size() == 1; }));

    const auto named = [this] {
        for (ZELGroupListItem *r : m_list->rowsInOrder())
            if (r->groupName() == QStringLiteral("销售部"))
                return r;
        return static_cast<ZELGroupListItem *>(nullptr);
    };
    QVERIFY(waitUntil([&] { return named() != nullptr; }));
    QCOMPARE(controller.reloads, 1);
    if (mode == 0) {
        QCOMPARE(m_list->rowsInOrder().size(), kDisplayOrder.size() + 1);
    } else {
        QCOMPARE(named(), row(5));
        QCOMPARE(m_list->rowsInOrder().size(), kDisplayOrder.size());
    }
    QVERIFY(testkit::toastTexts().isEmpty());
}

void TstGroupList::phoneRowStates_data()
{
    QTest::addColumn<int>("dms");
    QTest::addColumn<int>("grant");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checked");

    QTest::newRow("normal") << 0 << 0 << false << "#52C41A" << true << false;
    QTest::newRow("normal, selected") << 0 << 0 << true << "#52C41A" << true << true;
    QTest::newRow("maintenance, said selected") << 1 << 0 << true << "#ea7b84" << false << false;
    QTest::newRow("maintenance before authorised") << 1 << 2 << false << "#ea7b84" << false << false;
    QTest::newRow("authorised to another") << 0 << 1 << true << "#d2d4d3" << false << false;
    QTest::newRow("authorised by another") << 0 << 2 << true << "#1e78f2" << true << true;
}

void TstGroupList::phoneRowStates()
{
    QFETCH(int, dms);
    QFETCH(int, grant);
    QFETCH(bool, selected);
    QFETCH(QString, colour);
    QFETCH(bool, enabled);
    QFETCH(bool, checked);

    ZELPhoneGroupItem item;
    item.setDevice(phoneRecord(dms, grant, 3600), selected);
    auto *box = item.findChild<QCheckBox *>("pushButton_check");
    QCOMPARE(item.stateColour(), colour);
    QCOMPARE(box->isEnabled(), enabled);
    QCOMPARE(box->isChecked(), checked);
    QCOMPARE(item.findChild<QLabel *>("label_state")->styleSheet(),
             QString("QLabel#label_state{background-color:%1;border-radius:3px;}").arg(colour));
    // A select-all ticks only a box the user can use.
    apitest::storePhones(std::list<LogicStruct::device_node>{phoneRecord(dms, grant, 3600)});
    m_model->selectAll();
    QCOMPARE(box->isChecked(), enabled);
}

void TstGroupList::remainingTime_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0 s") << qint64(0) << "0分钟";
    QTest::newRow("59 s") << qint64(59) << "0分钟";
    QTest::newRow("one hour") << qint64(3600) << "1小时";
    QTest::newRow("a day less a second") << qint64(86399) << "23小时";
    QTest::newRow("one day") << qint64(86400) << "1天";
    QTest::newRow("1 d 1 h 1 min 1 s") << qint64(90061) << "1天";
    QTest::newRow("999 days") << qint64(999) * 86400 << "999天";
    QTest::newRow("1000 days") << qint64(1000) * 86400 << "999+天";
    QTest::newRow("-30 s") << qint64(-30) << "0分钟";
    QTest::newRow("-90 s") << qint64(-90) << "-1分钟";
    QTest::newRow("low 32 bits only") << ((qint64(1) << 32) + 120) << "2分钟";
}

void TstGroupList::remainingTime()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    ZELPhoneGroupItem item;
    item.setDevice(phoneRecord(0, 0, seconds), false);
    QCOMPARE(item.findChild<QLabel *>("label_time")->text(), text);
}

// The fixed group -2 lists B10 with the server's group 1, an ordinary group
// of this account that does not list it. Whatever selects or unselects, each
// phone row's box shows whether its phone is selected, and the group row that
// lists the phone counts it.
void TstGroupList::phoneRowTickIsWhetherItsPhoneIsSelected()
{
    ZELGroupDeviceModel::DeviceMap lists = ZELGroupDeviceModel::instance()->getAllDevice();
    QCOMPARE(lists[-2].size(), size_t(1));
    lists[-2].front().userDeviceGroupId = 1;
    ZELGroupDeviceModel::instance()->updateDevices(lists);
    QVERIFY(waitUntil([&] { return phoneRows(row(-2)).isEmpty() && counter(row(-2)) == "选中0/1"; }));
    for (qint64 id : {1, -2, 5})
        expand(row(id));
    const QString granted = QStringLiteral("QRB0000010");
    ZELPhoneGroupItem *grantedRow = phoneRows(row(-2)).value(0);
    QVERIFY(grantedRow && grantedRow->cid() == granted);
    auto *grantedBox = grantedRow->findChild<QCheckBox *>("pushButton_check");

    struct Step
    {
        const char *what;
        std::function<void()> act;
        bool grantedSelected;
        QString grantedCounter; // of group -2
    };
    const QList<Step> steps{
        {"group 1 selected", [&] { clickBox(row(1)); }, false, "选中0/1"},
        {"B10 ticked", [&] { QTest::mouseClick(grantedBox, Qt::LeftButton, {}, grantedBox->rect().center()); },
         true, "选中1/1"},
        {"group 1 unselected",
         [&] {
             clickBox(row(1));
             ScrolledList::settle(); // the rows below the expanded groups laid out again
             testkit::saveScreen(m_list.get(), QStringLiteral("grouplist_granted_phone_kept"));
         },
         true, "选中1/1"},
        {"group 5 selected", [&] { clickBox(row(5)); }, true, "选中1/1"},
        {"B10 unticked", [&] { QTest::mouseClick(grantedBox, Qt::LeftButton, {}, grantedBox->rect().center()); },
         false, "选中0/1"},
        {"group 1 selected again", [&] { clickBox(row(1)); }, false, "选中0/1"},
        {"all selected", [&] { m_model->selectAll(); }, true, "选中1/1"},
        {"all cancelled", [&] { m_model->cancelSelect(); }, false, "选中0/1"},
    };
    for (const Step &step : steps) {
        step.act();
        QCOMPARE(m_model->isDeviceSelected(granted), step.grantedSelected);
        QVERIFY2(grantedBox->isChecked() == step.grantedSelected, step.what);
        QVERIFY2(counter(row(-2)) == step.grantedCounter, qPrintable(QString(step.what) + ": " + counter(row(-2))));
        for (qint64 id : {1, -2, 5}) {
            for (ZELPhoneGroupItem *phone : phoneRows(row(id))) {
                auto *box = phone->findChild<QCheckBox *>("pushButton_check");
                const bool shown = box->isEnabled() && m_model->isDeviceSelected(phone->cid());
                QVERIFY2(box->isChecked() == shown, qPrintable(QString(step.what) + ": " + phone->cid()));
            }
        }
    }
}

// B10 listed in group 9 too: selecting, unselecting or inverting group 9
// changes the phone that group -2 lists, and row -2 follows at once.
void TstGroupList::aGroupRowFollowsAPhoneSelectedThroughAnotherGroup()
{
    ZELGroupDeviceModel::DeviceMap lists = ZELGroupDeviceModel::instance()->getAllDevice();
    LogicStruct::device_node twice = lists[-2].front();
    twice.userDeviceGroupId = 9;
    lists[9].push_back(twice);
    ZELGroupDeviceModel::instance()->updateDevices(lists);
    QVERIFY(waitUntil([&] { return counter(row(9)) == "选中0/3"; }));
    expand(row(-2));

    struct Step
    {
        const char *what;
        std::function<void()> act;
        QString counter; // of group -2
        Qt::CheckState box;
    };
    const QList<Step> steps{
        {"group 9 selected", [&] { clickBox(row(9)); }, "选中1/1", Qt::Checked},
        {"group 9 unselected", [&] { clickBox(row(9)); }, "选中0/1", Qt::Unchecked},
        {"group 9 inverted", [&] { menuEntry(openMenu(row(9)), 1)->trigger(); }, "选中1/1", Qt::Checked},
        {"group 9 inverted again", [&] { menuEntry(openMenu(row(9)), 1)->trigger(); }, "选中0/1", Qt::Unchecked},
    };
    for (const Step &step : steps) {
        step.act();
        QVERIFY2(counter(row(-2)) == step.counter, qPrintable(QString(step.what) + ": " + counter(row(-2))));
        QVERIFY2(groupBox(row(-2))->checkState() == step.box, step.what);
        auto *box = phoneRows(row(-2)).value(0)->findChild<QCheckBox *>("pushButton_check");
        QVERIFY2(box->isChecked() == (step.box == Qt::Checked), step.what);
    }
}

void TstGroupList::phoneRowStyleSheetOnlyOnAStateChange()
{
    ZELPhoneGroupItem item;
    item.show();
    auto *dot = item.findChild<QLabel *>("label_state");
    struct StyleCounter : QObject
    {
        int changes = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            changes += e->type() == QEvent::StyleChange ? 1 : 0;
            return false;
        }
    } counter;
    item.setDevice(phoneRecord(0, 0, 60), false);
    dot->installEventFilter(&counter);
    for (int i = 0; i < 5; ++i)
        item.setDevice(phoneRecord(0, 0, 60 * i), i % 2);
    QCOMPARE(counter.changes, 0);
    item.setDevice(phoneRecord(1, 0, 60), false);
    QVERIFY(counter.changes > 0);
}

void TstGroupList::phoneRowInfoButtonAndRename()
{
    expand(row(1));
    QCOMPARE(phoneRows(row(1)).size(), 3);
    ZELPhoneGroupItem *phone = phoneRows(row(1)).first();
    auto *info = phone->findChild<QWidget *>("widget_itemInfo");
    auto *oper = phone->findChild<QPushButton *>("pushButton_oper");
    auto *time = phone->findChild<QLabel *>("label_time");
    QEvent enter(QEvent::HoverEnter);
    QCoreApplication::sendEvent(info, &enter);
    QVERIFY(oper->isVisibleTo(phone));
    QVERIFY(!time->isVisibleTo(phone));

    QSignalSpy spy(m_list.get(), &ZELDeviceListWid::sigFunction);
    QTest::mouseClick(oper, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 6);
    QCOMPARE(spy.at(0).at(1).toString(), QString("{\"cid\":\"QRA0000001\"}"));

    QEvent leave(QEvent::HoverLeave);
    QCoreApplication::sendEvent(info, &leave);
    QVERIFY(!oper->isVisibleTo(phone));
    QVERIFY(time->isVisibleTo(phone));

    // A rename reported by the model reaches only the matching row.
    LogicStruct::device_node node = ZELGroupDeviceModel::instance()->getDeviceInfoById("QRA0000001");
    node.title = "新名字";
    emit ZELGroupDeviceModel::instance()->sigDeviceInfoChanged(node);
    QCOMPARE(phone->findChild<QLabel *>("label_name")->text(), QString("新名字"));
    QVERIFY(phoneRows(row(1)).at(1)->findChild<QLabel *>("label_name")->text() != "新名字");

    // Ticking a phone row selects the phone.
    phoneRows(row(1)).at(1)->findChild<QCheckBox *>("pushButton_check")->click();
    QVERIFY(m_model->isDeviceSelected("QRA0000002"));
    QCOMPARE(groupBox(row(1))->checkState(), Qt::PartiallyChecked);
}

void TstGroupList::namesShowAsPlainText()
{
    m_env.fake.setPhoneValue("QRA0000001", "title", "<b>粗体</b>");
    m_env.fake.addGroup(13, "<i>斜体</i>", 6);
    QVERIFY(m_env.refresh());
    expand(row(1));
    auto *name = phoneRows(row(1)).first()->findChild<QLabel *>("label_name");
    QCOMPARE(name->textFormat(), Qt::PlainText);
    QCOMPARE(name->text(), QString("<b>粗体</b>"));
    auto *group = row(13)->findChild<QLabel *>("label_name");
    QCOMPARE(group->textFormat(), Qt::PlainText);
    QCOMPARE(group->text(), QString("<i>斜体</i>"));
}

void TstGroupList::groupListScreen()
{
    // Names as long as users make them: shortened in the rows, the list
    // keeps its width and every row its counts.
    const QString longPhone = QStringLiteral("华东一区办公室的云手机测试用机编号零零三");
    const QString longGroup = QStringLiteral("一个名字起得特别长的分组用来看看列表");
    m_env.fake.setPhoneValue("QRB0000003", "title", longPhone);
    m_env.fake.addGroup(14, longGroup, 7);
    QVERIFY(m_env.refresh());
    m_model->selectDeviceByGroup(5);
    m_model->selectDevice(1, "QRA0000002", true);
    expand(row(1));
    expand(row(5));
    expand(row(-3));
    m_list->resize(225, 320);
    m_list->setStyleSheet("ZELDeviceListWid{background:#ffffff;}");
    m_list->setAttribute(Qt::WA_StyledBackground);
    auto *info = row(5)->findChild<QWidget *>("widget_groupInfo");
    QEvent enter(QEvent::HoverEnter);
    QCoreApplication::sendEvent(info, &enter);
    QVERIFY(testkit::saveScreen(m_list.get(), "group_list"));
    QCOMPARE(m_list->width(), 225);
    QCOMPARE(testkit::clippedTexts(m_list.get()), QStringList());
    auto *group = row(14)->findChild<ZELElidedLabel *>("label_name");
    QCOMPARE(group->text(), longGroup);
    QVERIFY(group->shownText().endsWith(QChar(0x2026)));
    QVERIFY(row(14)->findChild<QLabel *>("label_cal")->isVisible());
    auto *phone = phoneRows(row(1)).at(2)->findChild<ZELElidedLabel *>("label_name");
    QCOMPARE(phone->text(), longPhone);
    QVERIFY(phone->shownText().endsWith(QChar(0x2026)));
}

void TstGroupList::groupShowsItsPhonesOnScreen_data()
{
    QTest::addColumn<int>("phones");
    QTest::addColumn<int>("selectEvery");
    QTest::newRow("small group") << 6 << 2;
    QTest::newRow("large group") << 3000 << 40;
}

void TstGroupList::groupShowsItsPhonesOnScreen()
{
    QFETCH(int, phones);
    QFETCH(int, selectEvery);
    storeOneGroup(phones, selectEvery);
    ScrolledList view(300);
    ZELGroupListItem *group = view.list->row(1);
    QVERIFY(view.rowsOnScreen(group).isEmpty());
    const int screenRows = view.area.viewport()->height() / kRowHeight + 1;

    expand(group);
    view.settle();
    QCOMPARE(group->height(), kRowHeight + phones * kRowHeight);
    QCOMPARE(view.rowsMismatch(group), QString());

    // A refresh: a phone ticked through its row, one put under maintenance
    // and one renamed by the next phone list. The rows stay where they are.
    const QList<ZELPhoneGroupItem *> before = view.rowsOnScreen(group);
    before.at(4)->findChild<QCheckBox *>("pushButton_check")->click();
    QCOMPARE(view.rowsMismatch(group), QString());
    std::list<LogicStruct::device_node> listed = ZELGroupDeviceModel::instance()->getGroupDeivce(1);
    std::next(listed.begin(), 1)->dmsstatus = 1;
    std::next(listed.begin(), 2)->title = QStringLiteral("改名的云机");
    apitest::storePhones(listed);
    view.settle();
    QCOMPARE(view.rowsMismatch(group), QString());
    QCOMPARE(view.rowsOnScreen(group), before);

    // Scrolled to the middle, to the end, and a screen at a time through the
    // whole group: never more rows than two screens hold.
    QScrollBar *bar = view.area.verticalScrollBar();
    for (int value : {bar->maximum() / 2, bar->maximum()}) {
        view.scrollTo(value);
        QCOMPARE(view.rowsMismatch(group), QString());
    }
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
        view.scrollTo(value);
        QVERIFY2(view.rowsMismatch(group).isEmpty(), qPrintable(view.rowsMismatch(group)));
    }
    QVERIFY2(group->phoneRowCount() <= 2 * screenRows, qPrintable(QString::number(group->phoneRowCount())));

    // Collapsed: no phone shows; expanded again, from the top.
    view.scrollTo(bar->maximum());
    expand(group, false);
    view.settle();
    QVERIFY(view.rowsOnScreen(group).isEmpty());
    QCOMPARE(group->height(), kRowHeight);
    m_model->selectAll();
    expand(group);
    view.settle();
    QCOMPARE(view.rowsMismatch(group), QString());
    QVERIFY(!view.rowsOnScreen(group).isEmpty());
}

// Ticking one phone repaints its row and nothing of the other rows.
void TstGroupList::aRefreshRepaintsOnlyWhatChanged()
{
    storeOneGroup(3000, 40);
    ScrolledList view(300);
    ZELGroupListItem *group = view.list->row(1);
    expand(group);
    view.settle();
    view.area.repaint();
    const QList<ZELPhoneGroupItem *> rows = view.rowsOnScreen(group);
    struct PaintCounter : QObject
    {
        QList<ZELPhoneGroupItem *> rows;
        QHash<ZELPhoneGroupItem *, int> painted;
        bool eventFilter(QObject *receiver, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                for (ZELPhoneGroupItem *row : qAsConst(rows))
                    if (receiver == row || row->isAncestorOf(qobject_cast<QWidget *>(receiver)))
                        ++painted[row];
            return false;
        }
    } counter;
    counter.rows = rows;
    qApp->installEventFilter(&counter);
    m_model->selectDevice(1, rows.at(4)->cid(), true);
    view.settle();
    emit ZELGroupDeviceModel::instance()->sigDeviceChanged(1); // a refresh that changes nothing
    view.settle();
    qApp->removeEventFilter(&counter);
    QCOMPARE(view.rowsMismatch(group), QString());
    QVERIFY(counter.painted.value(rows.at(4)) > 0);
    counter.painted.remove(rows.at(4));
    QCOMPARE(counter.painted.size(), 0);
}

// A row reused for another phone as the list scrolls opens that phone's
// information and ticks that phone.
void TstGroupList::aReusedRowActsForThePhoneItShows()
{
    storeOneGroup(3000, 40);
    ScrolledList view(300);
    ZELGroupListItem *group = view.list->row(1);
    expand(group);
    view.settle();
    const QList<ZELPhoneGroupItem *> top = view.rowsOnScreen(group);
    view.scrollToPhone(group, 1000);
    QCOMPARE(view.rowsMismatch(group), QString());
    // A row made for the top of the list, now showing a phone that can be ticked.
    ZELPhoneGroupItem *row = nullptr;
    for (ZELPhoneGroupItem *r : view.rowsOnScreen(group)) {
        auto *box = r->findChild<QCheckBox *>("pushButton_check");
        if (top.contains(r) && box->isEnabled() && !box->isChecked()) {
            row = r;
            break;
        }
    }
    QVERIFY(row);
    const QString cid = QStringLiteral("QRL%1").arg(row->y() / kRowHeight, 7, 10, QLatin1Char('0'));
    QCOMPARE(row->cid(), cid);

    QSignalSpy spy(view.list, &ZELDeviceListWid::sigFunction);
    row->findChild<QPushButton *>("pushButton_oper")->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("{\"cid\":\"%1\"}").arg(cid));
    row->findChild<QCheckBox *>("pushButton_check")->click();
    QVERIFY(m_model->isDeviceSelected(cid));
    QCOMPARE(view.rowsMismatch(group), QString());
}

// Rows are reused by position. A row that scrolls off and is given to another
// phone takes neither the keyboard nor the hover look of the phone it showed:
// Space then ticks no phone the user did not choose. The keyboard is back on
// the phone's box once its row shows again.
void TstGroupList::aReusedRowTakesNeitherKeyboardNorHover()
{
    m_list->hide(); // the pointer goes to the one window on screen
    storeOneGroup(3000, 40);
    ScrolledList view(300);
    ZELGroupListItem *group = view.list->row(1);
    QVERIFY(view.expandInActiveWindow(group));
    QWindow *window = view.area.windowHandle();
    const QString chosen = QStringLiteral("QRL0000000");

    QPointer<ZELPhoneGroupItem> top = view.rowsOnScreen(group).first();
    QCOMPARE(top->cid(), chosen);
    top->findChild<QCheckBox *>("pushButton_check")->setFocus(Qt::TabFocusReason);
    auto *info = top->findChild<QWidget *>("widget_itemInfo");
    auto *oper = top->findChild<QPushButton *>("pushButton_oper");
    auto *time = top->findChild<QLabel *>("label_time");
    QTest::mouseMove(info, info->rect().center());
    QTRY_VERIFY(info->underMouse());
    QVERIFY(oper->isVisibleTo(top));

    view.scrollTo(8 * kRowHeight);
    QVERIFY(top);
    QVERIFY2(top->isVisible() && top->cid() != chosen, "the scroll gave the row to another phone");
    QCOMPARE(view.rowsMismatch(group), QString());
    QWidget *focused = QApplication::focusWidget();
    for (ZELPhoneGroupItem *row : group->findChildren<ZELPhoneGroupItem *>())
        QVERIFY2(row != focused && !row->isAncestorOf(focused), qPrintable(row->cid()));
    QVERIFY(!info->underMouse());
    QVERIFY(!oper->isVisibleTo(top));
    QVERIFY(time->isVisibleTo(top));

    const int selected = m_model->getSelectDeviceNum();
    QTest::keyClick(window, Qt::Key_Space);
    QCOMPARE(m_model->getSelectDeviceNum(), selected);
    QVERIFY(!m_model->isDeviceSelected(top->cid()));
    QCOMPARE(view.rowsMismatch(group), QString());

    view.scrollTo(0);
    ZELPhoneGroupItem *back = view.rowsOnScreen(group).first();
    QCOMPARE(back->cid(), chosen);
    QCOMPARE(QApplication::focusWidget(), back->findChild<QCheckBox *>("pushButton_check"));
    QTest::keyClick(window, Qt::Key_Space);
    QVERIFY(m_model->isDeviceSelected(chosen));
    QCOMPARE(m_model->getSelectDeviceNum(), selected + 1);

    // A refresh that drops the first phone: every row's place now holds the
    // next phone. The keyboard follows the phone, not the row.
    const QString next = QStringLiteral("QRL0000002");
    ZELPhoneGroupItem *nextRow = view.rowsOnScreen(group).at(2);
    QCOMPARE(nextRow->cid(), next);
    nextRow->findChild<QCheckBox *>("pushButton_check")->setFocus(Qt::TabFocusReason);
    std::list<LogicStruct::device_node> listed = ZELGroupDeviceModel::instance()->getGroupDeivce(1);
    listed.pop_front();
    apitest::storePhones(listed);
    view.settle();
    QCOMPARE(view.rowsMismatch(group), QString());
    ZELPhoneGroupItem *nowAt = view.rowsOnScreen(group).at(1);
    QCOMPARE(nowAt->cid(), next);
    QCOMPARE(QApplication::focusWidget(), nowAt->findChild<QCheckBox *>("pushButton_check"));
}

// The phone row that holds the keyboard, if any.
ZELPhoneGroupItem *focusedPhoneRow()
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto *phone = qobject_cast<ZELPhoneGroupItem *>(w))
            return phone;
    return nullptr;
}

// Rows are reused by position as the list scrolls. Tab still walks the
// phones of an expanded group in their order, the list scrolling each on as
// it gets the keyboard, and Shift+Tab walks them back to the group's header.
void TstGroupList::tabWalksThePhonesOfAGroupInOrder()
{
    m_list->hide();
    storeOneGroup(60, 1000);
    ScrolledList view(300);
    ZELGroupListItem *group = view.list->row(1);
    QVERIFY(view.expandInActiveWindow(group));
    QWindow *window = view.area.windowHandle();

    QStringList selectable; // the phones whose box takes the keyboard
    for (const LogicStruct::device_node &phone : ZELGroupDeviceModel::instance()->getGroupDeivce(1))
        if (phone.dmsstatus != 1 && phone.deviceStatus != 1)
            selectable << phone.cid;
    QVERIFY(selectable.size() > 40);

    const auto walk = [&](Qt::KeyboardModifiers modifiers, int presses) {
        QStringList walked;
        for (int i = 0; i < presses; ++i) {
            QTest::keyClick(window, Qt::Key_Tab, modifiers);
            view.settle();
            ZELPhoneGroupItem *phone = focusedPhoneRow();
            if (!phone) {
                walked << QStringLiteral("(none)");
                continue;
            }
            // The box that has the keyboard shows.
            QWidget *box = QApplication::focusWidget();
            const QRect at(box->mapTo(view.area.viewport(), QPoint(0, 0)), box->size());
            walked << (view.area.viewport()->rect().contains(at) ? phone->cid() : phone->cid() + " off screen");
        }
        return walked;
    };

    groupBox(group)->setFocus(Qt::TabFocusReason);
    QCOMPARE(walk(Qt::NoModifier, selectable.size()), selectable);
    QCOMPARE(view.rowsMismatch(group), QString());
    testkit::saveScreen(&view.area, QStringLiteral("grouplist_tab_last_phone"));
    QStringList back = selectable;
    std::reverse(back.begin(), back.end());
    back.removeFirst(); // Shift+Tab from the last phone goes to the one before it
    QCOMPARE(walk(Qt::ShiftModifier, back.size()), back);
    QCOMPARE(view.rowsMismatch(group), QString());
    QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY(!focusedPhoneRow());
}

void TstGroupList::aRowReusedBehindAnotherWindowKeepsNoKeyboard_data()
{
    QTest::addColumn<QString>("front"); // what is in front: "", "window" or "rename"
    QTest::addColumn<bool>("wheel");    // the wheel scrolls the phone away, else a refresh moves it up
    QTest::addColumn<bool>("unnamed");  // the focused control has no object name

    QTest::newRow("wheel, another window in front") << "window" << true << false;
    QTest::newRow("refresh, another window in front") << "window" << false << false;
    QTest::newRow("refresh, the group's rename popup in front") << "rename" << false << false;
    QTest::newRow("wheel, a control without a name") << "" << true << true;
    QTest::newRow("wheel, a control without a name, another window in front") << "window" << true << true;
}

// The keyboard the main window gives back once active again is its own focus
// child, which a wheel scroll or a refresh behind another window can give to
// another phone: the row's box then still has it, and Space ticks that phone.
// The control is known by its place in the row, so one without a name
// comes back too.
void TstGroupList::aRowReusedBehindAnotherWindowKeepsNoKeyboard()
{
    QFETCH(QString, front);
    QFETCH(bool, wheel);
    QFETCH(bool, unnamed);

    m_list->hide();
    constexpr qint64 kGroup = 7;
    storeOneGroup(3000, 40, kGroup);
    ScrolledList view(300);
    ZELGroupListItem *group = view.list->row(kGroup);
    expand(group);
    view.settle();
    view.area.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view.area));

    const QString chosen = QStringLiteral("QRL0000002");
    QPointer<ZELPhoneGroupItem> chosenRow = view.rowsOnScreen(group).at(2);
    QCOMPARE(chosenRow->cid(), chosen);
    auto *box = chosenRow->findChild<QCheckBox *>("pushButton_check");
    if (unnamed)
        box->setObjectName(QString());
    box->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), box);

    QWidget other;
    other.resize(200, 100);
    QWidget *inFront = nullptr;
    const auto bringToFront = [&] {
        if (front == QLatin1String("window")) {
            other.show();
            inFront = &other;
        } else if (front == QLatin1String("rename")) {
            if (!group->renamePopup()) {
                QMenu *menu = openMenu(group);
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menuEntry(menu, 2)).center());
                if (!QTest::qWaitFor([menu] { return !menu->isVisible(); }))
                    return false;
            }
            inFront = group->renamePopup();
        }
        if (!inFront)
            return true;
        inFront->activateWindow();
        return QTest::qWaitForWindowActive(inFront);
    };
    const auto backToList = [&] {
        // The rename popup keeps the keyboard while it is open: it is closed.
        if (ZELNewGroupWid *popup = group->renamePopup()) {
            QTest::mouseClick(popup->findChild<QPushButton *>("pushButton_cancel"), Qt::LeftButton);
            if (!QTest::qWaitFor([popup] { return !popup->isVisible(); }))
                return false;
        }
        view.area.activateWindow();
        return QTest::qWaitForWindowActive(&view.area);
    };
    // The row that shows the chosen phone on screen, if any.
    const auto chosenOnScreen = [&]() -> ZELPhoneGroupItem * {
        for (ZELPhoneGroupItem *r : view.rowsOnScreen(group))
            if (r->cid() == chosen)
                return r;
        return nullptr;
    };
    // One notch at a time over the list, as a mouse wheel sends it, until the
    // chosen phone's row has gone from the rows made or shows again.
    const auto turnWheel = [&](int notch, bool toChosen) {
        for (int i = 0; i < 40; ++i) {
            if (toChosen ? chosenOnScreen() != nullptr : chosenRow->cid() != chosen)
                return true;
            QWidget *viewport = view.area.viewport();
            const QPoint at = viewport->rect().center();
            QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &event);
            view.settle();
        }
        return false;
    };
    // The phone rows that show another phone hold neither the window's
    // keyboard nor the application's.
    const auto keyboardOffOtherPhones = [&] {
        for (ZELPhoneGroupItem *r : group->findChildren<ZELPhoneGroupItem *>()) {
            if (r->cid() == chosen && r->isVisible())
                continue;
            for (QWidget *focused : {view.area.focusWidget(), QApplication::focusWidget()})
                if (focused && (focused == r || r->isAncestorOf(focused)))
                    return r->cid();
        }
        return QString();
    };
    const auto chosenHasTheKeyboard = [&] {
        ZELPhoneGroupItem *r = chosenOnScreen();
        return r && view.area.focusWidget() == r->findChild<QCheckBox *>();
    };

    QVERIFY(bringToFront());
    const int selected = m_model->getSelectDeviceNum();
    if (wheel) {
        QVERIFY(turnWheel(-120, false));
        QVERIFY2(chosenRow->isVisible(), "the scroll gave the row to another phone");
    } else {
        // A refresh that drops the first phone: every row's place now holds
        // the next phone.
        std::list<LogicStruct::device_node> listed = ZELGroupDeviceModel::instance()->getGroupDeivce(kGroup);
        listed.pop_front();
        apitest::storePhones(listed);
        view.settle();
        QCOMPARE(view.rowsOnScreen(group).at(2)->cid(), QStringLiteral("QRL0000003"));
    }
    QCOMPARE(keyboardOffOtherPhones(), QString());

    QVERIFY(backToList());
    QCOMPARE(keyboardOffOtherPhones(), QString());
    if (wheel) {
        QTest::keyClick(view.area.windowHandle(), Qt::Key_Space);
        QCOMPARE(m_model->getSelectDeviceNum(), selected);
        // Back to the chosen phone, with the other window in front again.
        QVERIFY(bringToFront());
        QVERIFY(turnWheel(120, true));
        QCOMPARE(keyboardOffOtherPhones(), QString());
        QVERIFY(backToList());
    }
    QVERIFY(chosenHasTheKeyboard());
    QCOMPARE(QApplication::focusWidget(), view.area.focusWidget());
    QTest::keyClick(view.area.windowHandle(), Qt::Key_Space);
    QVERIFY(m_model->isDeviceSelected(chosen));
    QCOMPARE(m_model->getSelectDeviceNum(), selected + 1);
}

// The name a phone took while its row was off screen is the one its row
// shows when scrolled to.
void TstGroupList::aRenameOffScreenShowsWhenScrolledTo()
{
    storeOneGroup(3000, 40);
    ScrolledList view(300);
    ZELGroupListItem *group = view.list->row(1);
    expand(group);
    view.settle();
    ZELGroupDeviceModel::instance()->updateDeviceName(800000 + 2000, QStringLiteral("新名字"));
    view.scrollToPhone(group, 2000);
    const QList<ZELPhoneGroupItem *> rows = view.rowsOnScreen(group);
    QCOMPARE(rows.first()->cid(), QString("QRL0002000"));
    QCOMPARE(rows.first()->findChild<QLabel *>("label_name")->text(), QString("新名字"));
    QCOMPARE(view.rowsMismatch(group), QString());
}

// A phone the service lists twice in one group shows two rows: both take
// the new name, though neither was on screen when it was renamed.
void TstGroupList::aRenameReachesEachRowOfAPhoneListedTwice()
{
    storeOneGroup(3000, 40);
    std::list<LogicStruct::device_node> phones = ZELGroupDeviceModel::instance()->getGroupDeivce(1);
    *std::next(phones.begin(), 2500) = *std::next(phones.begin(), 2000);
    apitest::storePhones(phones);
    ScrolledList view(300);
    ZELGroupListItem *group = view.list->row(1);
    expand(group);
    view.settle();
    ZELGroupDeviceModel::instance()->updateDeviceName(800000 + 2000, QStringLiteral("新名字"));
    for (int index : {2000, 2500}) {
        view.scrollToPhone(group, index);
        const QList<ZELPhoneGroupItem *> rows = view.rowsOnScreen(group);
        QCOMPARE(rows.first()->cid(), QString("QRL0002000"));
        QCOMPARE(rows.first()->findChild<QLabel *>("label_name")->text(), QString("新名字"));
    }
}

// The main window has a style sheet of its own; phone rows made under it
// still show in theirs (the remaining time small and light grey).
void TstGroupList::phoneRowsTakeTheirStyleUnderAStyledWindow()
{
    ScrolledList view(300);
    view.area.setStyleSheet("QLabel#label_title{font-size:14px;color:#353535;}");
    expand(view.list->row(1));
    view.settle();
    const QList<ZELPhoneGroupItem *> rows = view.rowsOnScreen(view.list->row(1));
    QCOMPARE(rows.size(), 3);
    for (ZELPhoneGroupItem *row : rows) {
        for (const char *name : {"label_time", "label_name"}) {
            auto *label = row->findChild<QLabel *>(name);
            QCOMPARE(label->font().pixelSize(), 12);
            QCOMPARE(label->palette().color(QPalette::WindowText).name(),
                     QString(name == QLatin1String("label_time") ? "#bfbfbf" : "#1f1f1f"));
        }
    }
}

QTEST_MAIN(TstGroupList)
#include "tst_grouplist.moc"
