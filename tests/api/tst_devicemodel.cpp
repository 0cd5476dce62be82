// The device model's selection and operated set: which phones enter and leave
// each set, in which order its lists come, which signals follow each
// operation, how it follows new phone lists, and that the GUI thread may read
// it while replies change it.
#include "apifixture.h"
#include "modelfixture.h"
#include "zeldevicemodel.h"
#include "zelgroupdevicemodel.h"
#include "zellogicthreadpool.h"
#include "zelorderedwalk.h"

#include <QThread>
#include <QtTest>

using apitest::EventLog;
using apitest::PhoneSpec;

namespace {

// Groups -3, -2, 1 and 5 of an account; m1 is under maintenance, Y2 was
// authorised to this account by another one, X3 to another account by this one.
void storeSampleAccount()
{
    // init stores this list after clearing the models, so the ids and orders expected below are
    // built from these seven phones in this order.
    apitest::storePhones({{"X3", -3}, {"Y2", -2, 0, 2, 2}, {"a1", 1}, {"a2", 1}, {"m1", 1, 1}, {"c1", 5}, {"c2", 5}});
}

// A phone listed under a fixed group and under group 5 as well, each listing a
// copy of its own that carries the service's group, 5. Which copies carry the
// phone's authorisation state: "both", the "fixed" group's only, or "none"
// (the listing alone says it). c1 is an ordinary phone of group 5.
void storeListedTwice(const QString &cid, qint64 fixedGroup, int state, const QString &marked)
{
    // The fixed group's copy carries the state unless marked is none, and group 5's copy carries
    // it only when marked is both. For example, marked fixed with state 1 gives the fixed copy
    // state 1 and the group 5 copy 0.
    const LogicStruct::device_node fixed = apitest::makePhone({cid, 5, 0, 1, marked == "none" ? 0 : state});
    const LogicStruct::device_node ordinary = apitest::makePhone({cid, 5, 0, 1, marked == "both" ? state : 0});
    ZELGroupDeviceModel::DeviceMap phones;
    phones[fixedGroup] = {fixed};
    // Group 5 lists c1 and the second copy of cid, so cid sits in two groups at once.
    phones[5] = {apitest::makePhone({"c1", 5}), ordinary};
    ZELGroupDeviceModel::instance()->updateDevices(phones);
}

// Each test driven by these runs once per marking of storeListedTwice.
const QStringList kMarkings{"both", "fixed", "none"};

// Ticks the phone cid of group 5 as the user does: the page's select-all
// ("all"), the group's box ("box"), its "组内反选" ("reverse"), the phone's
// row ("row") or its card ("card").
void tickInGroup5(const QString &how, const QString &cid)
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    if (how == "all")
        model->selectAll();
    else if (how == "box")
        model->selectDeviceByGroup(5);
    else if (how == "reverse")
        model->reverseSelectByGroup(5);
    else if (how == "row")
        model->selectDevice(5, cid, true);
    else
        model->addOperateDevice(QStringList{cid});
}

// Keeps the list's order, so comparisons of the selection check its order too.
QStringList cidsOf(const std::list<LogicStruct::device_node> &nodes)
{
    QStringList out;
    for (const auto &n : nodes)
        out << n.cid;
    return out;
}

QStringList selected()
{
    return cidsOf(ZELDeviceModel::instance()->getSelectDeviceList());
}

// Comes sorted by id, unlike the selection, which keeps the order the phones were ticked or stored
// in.
QStringList operated()
{
    return ZELDeviceModel::instance()->getOperateDeviceCids();
}

// The signals selectAll sends.
QStringList selectAllWatched()
{
    // Each EventLog entry is a signal name with its arguments, for example
    // sigSelectionChanged(-1,,true). The log is local, so only selectAll's signals are returned.
    ZELDeviceModel *model = ZELDeviceModel::instance();
    EventLog log;
    log.watch(model, &ZELDeviceModel::sigOperateChanged, "sigOperateChanged");
    log.watch(model, &ZELDeviceModel::sigSelectionChanged, "sigSelectionChanged");
    log.watch(model, &ZELDeviceModel::sigRefreshSelectState, "sigRefreshSelectState");
    model->selectAll();
    return log.events;
}

} // namespace

class TstDeviceModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void livesInTheDeviceModelThread();
    void phoneIdOrderIsQStringOrder_data();
    void phoneIdOrderIsQStringOrder();
    void selectAllLeavesOutGrantedOutAndMaintenance();
    void selectAllTwiceGivesTheSameSelection();
    void selectAllAgainTakesWhatChangedSince();
    void phoneInTwoGroupsIsSelectedOnce();
    void cancelSelectReleasesEveryOperatedPhone();
    void selectDevice_data();
    void selectDevice();
    void unSelectDeviceReportsTheStoredGroup();
    void unSelectDeviceOfAPhoneNotSelectedDoesNothing();
    void selectDeviceByGroupLeavesOutMaintenance();
    void unSelectDeviceByGroupReleasesEveryPhoneOnce();
    void reverseSelectByGroupFlipsEachPhone();
    void groupFormsTakeAPhoneListedTwiceOnce_data();
    void groupFormsTakeAPhoneListedTwiceOnce();
    void phoneAuthorisedToAnotherAccountIsNeverSelected_data();
    void phoneAuthorisedToAnotherAccountIsNeverSelected();
    void maintenancePhoneCanAlwaysBeUnticked_data();
    void maintenancePhoneCanAlwaysBeUnticked();
    void deleteOperateDeviceOfAnUnknownPhoneStillReleases();
    void addOperateDeviceForms_data();
    void addOperateDeviceForms();
    void operatedListsComeInAscendingOrder();
    void updateOperateDeviceReverseFlipsTheSelection();
    void reversalStoresEachPhonesOwnRecord();
    void selectMenuAll();
    void bCanMoveToOther_data();
    void bCanMoveToOther();
    void moveGuardJudgesThePhoneNotItsCopy_data();
    void moveGuardJudgesThePhoneNotItsCopy();
    void isCanShake_data();
    void isCanShake();
    void isCanReset();
    void appInformation();
    void sharkDevices();
    void refreshDropsGoneAndGrantedOutPhones();
    void refreshFollowsPhonesTickedOnTheirOwn();
    void refreshDropsAPhoneNowListedUnderGrantedOut_data();
    void refreshDropsAPhoneNowListedUnderGrantedOut();
    void renameReachesTheSelectionAndTheOperatedSet();
    void clearForgetsEverythingSilently();
    void guiReadsWhileRepliesWrite();

private:
    testkit::TempAppFolder m_folder;
    ZELDeviceModel *m_model = nullptr;
};

void TstDeviceModel::initTestCase()
{
    LogicStruct::registerMetaTypes();
    ZELLogicThreadPool::instance()->init();
    m_model = ZELDeviceModel::instance();
}

void TstDeviceModel::cleanupTestCase()
{
    // Screenshot downloads still under way must end before the application
    // object goes; shut-down cancels them and waits.
    m_model->destory();
    apitest::freeReleasedControls();
}

// Every test starts from empty models holding the sample account.
void TstDeviceModel::init()
{
    apitest::Environment::clearModels();
    storeSampleAccount();
}

void TstDeviceModel::cleanup()
{
    // The model is one instance shared by all tests, and sharkDevices and
    // clearForgetsEverythingSilently turn sync operation on.
    m_model->setSyncOperate(false);
}

// The model belongs to the pool's device-model thread while the tests call it directly;
// guiReadsWhileRepliesWrite also calls it from two threads at once.
void TstDeviceModel::livesInTheDeviceModelThread()
{
    QCOMPARE(m_model->thread(), ZELLogicThreadPool::instance()->getDeviceModelThread());
    QCOMPARE(ZELDeviceModel::instance(), m_model);
}

// Of the seven sample phones, X3 (authorised to another account) and m1 (under maintenance) are
// left out. The other five come in stored order, which here is also sorted. The operated signal
// comes first, then the selection signal with group -1 and an empty id, then the refresh.
void TstDeviceModel::selectAllLeavesOutGrantedOutAndMaintenance()
{
    const QStringList events = selectAllWatched();
    QCOMPARE(selected(), (QStringList{"Y2", "a1", "a2", "c1", "c2"}));
    QCOMPARE(operated(), (QStringList{"Y2", "a1", "a2", "c1", "c2"}));
    QCOMPARE(m_model->getSelectDeviceNum(), 5);
    QCOMPARE(m_model->getOperateDeviceNum(), 5);
    QCOMPARE(events, (QStringList{"sigOperateChanged()", "sigSelectionChanged(-1,,true)", "sigRefreshSelectState()"}));
}

// A second selectAll over unchanged phones neither doubles nor drops any.
void TstDeviceModel::selectAllTwiceGivesTheSameSelection()
{
    m_model->selectAll();
    m_model->selectAll();
    QCOMPARE(selected(), (QStringList{"Y2", "a1", "a2", "c1", "c2"}));
}

void TstDeviceModel::selectAllAgainTakesWhatChangedSince()
{
    m_model->selectAll();
    // A new name reaches the stored phones without a refresh of the selection.
    const qint64 a1 = std::next(m_model->getSelectDeviceList().begin())->id;
    ZELGroupDeviceModel::instance()->updateDeviceName(a1, QStringLiteral("renamed"));
    QCOMPARE(ZELGroupDeviceModel::instance()->getDeviceInfoById("a1").title, QStringLiteral("renamed"));
    // Same phones in the same order: the selection keeps its entries, a1's now with the new title,
    // and the same three signals follow.
    const QStringList events = selectAllWatched();
    QCOMPARE(selected(), (QStringList{"Y2", "a1", "a2", "c1", "c2"}));
    // Y2 keeps its generated title, so only the renamed phone has changed.
    QCOMPARE(m_model->getSelectDeviceList().front().title, QStringLiteral("phone Y2"));
    QCOMPARE(std::next(m_model->getSelectDeviceList().begin())->title, QStringLiteral("renamed"));
    // Index 1 of the sorted operated set is a1 as well, since Y2 sorts before it.
    QCOMPARE(m_model->getOperateDevices().value(1).title, QStringLiteral("renamed"));
    QCOMPARE(events, (QStringList{"sigOperateChanged()", "sigSelectionChanged(-1,,true)", "sigRefreshSelectState()"}));

    // Other phones, or the same in another order: the selection is made anew.
    apitest::storePhones({{"c2", 1}, {"a1", 1}, {"n1", 5}});
    m_model->selectAll();
    // The selection follows the new stored order c2, a1, n1, while the operated set sorts them; Y2
    // has left both.
    QCOMPARE(selected(), (QStringList{"c2", "a1", "n1"}));
    QCOMPARE(operated(), (QStringList{"a1", "c2", "n1"}));
    QVERIFY(!m_model->isDeviceSelected("Y2"));
}

// s1 is stored twice, under groups 1 and 5, with the same record apart from its group. selectAll
// lists it once, and one unSelectDevice clears it from both sets.
void TstDeviceModel::phoneInTwoGroupsIsSelectedOnce()
{
    LogicStruct::device_node shared = apitest::makePhone({"s1", 1});
    LogicStruct::device_node copy = shared;
    copy.userDeviceGroupId = 5;
    apitest::storePhones(std::list<LogicStruct::device_node>{shared, copy});
    m_model->selectAll();
    QCOMPARE(selected(), QStringList{"s1"});
    m_model->unSelectDevice("s1");
    QVERIFY(!m_model->isDeviceSelected("s1"));
    QVERIFY(!m_model->hasDeviceToOperate());
}

// cancelSelect sends sigStopPlay for each operated phone in sorted order, then the set-wide
// signals, with group -1 and false.
void TstDeviceModel::cancelSelectReleasesEveryOperatedPhone()
{
    m_model->selectAll();
    EventLog log;
    log.watch(m_model, &ZELDeviceModel::sigStopPlay, "sigStopPlay");
    log.watch(m_model, &ZELDeviceModel::sigOperateChanged, "sigOperateChanged");
    log.watch(m_model, &ZELDeviceModel::sigSelectionChanged, "sigSelectionChanged");
    log.watch(m_model, &ZELDeviceModel::sigRefreshSelectState, "sigRefreshSelectState");
    m_model->cancelSelect();
    QVERIFY(selected().isEmpty());
    QVERIFY(!m_model->hasDeviceToOperate());
    QCOMPARE(log.events, (QStringList{"sigStopPlay(Y2)", "sigStopPlay(a1)", "sigStopPlay(a2)", "sigStopPlay(c1)",
                                      "sigStopPlay(c2)", "sigOperateChanged()", "sigSelectionChanged(-1,,false)",
                                      "sigRefreshSelectState()"}));
}

void TstDeviceModel::selectDevice_data()
{
    // selection and operatedSet hold what remains after the call; events holds what the call sent,
    // empty when it changed nothing.
    QTest::addColumn<QString>("before"); // phone selected first, if any
    QTest::addColumn<QString>("cid");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QStringList>("operatedSet");

    const QStringList added{"sigSelectionChanged(5,c1,true)", "sigOperateChanged()", "sigRefreshSelectState()"};
    // A first tick reports the phone's own group and id, then the operated and refresh signals.
    QTest::newRow("new phone") << "" << "c1" << added << QStringList{"c1"} << QStringList{"c1"};
    // Ticking an already selected phone again sends nothing.
    QTest::newRow("already selected") << "c1" << "c1" << QStringList{} << QStringList{"c1"} << QStringList{"c1"};
    QTest::newRow("under maintenance: neither selected nor operated")
        << "" << "m1" << QStringList{} << QStringList{} << QStringList{};
    // zz is not stored, so it enters neither set.
    QTest::newRow("phone the account does not hold") << "" << "zz" << QStringList{} << QStringList{} << QStringList{};
}

// before is ticked before the log starts, so only the second call's signals are compared.
void TstDeviceModel::selectDevice()
{
    QFETCH(QString, before);
    QFETCH(QString, cid);
    QFETCH(QStringList, events);
    if (!before.isEmpty())
        m_model->selectDevice(5, before, true);
    EventLog log;
    log.watch(m_model, &ZELDeviceModel::sigOperateChanged, "sigOperateChanged");
    log.watch(m_model, &ZELDeviceModel::sigSelectionChanged, "sigSelectionChanged");
    log.watch(m_model, &ZELDeviceModel::sigRefreshSelectState, "sigRefreshSelectState");
    m_model->selectDevice(5, cid, true);
    QCOMPARE(log.events, events);
    QTEST(selected(), "selection");
    QTEST(operated(), "operatedSet");
}

// c1 is ticked under group 99, but the selection signal carries 5, the group in c1's stored
// record. It comes before the stop, the operated signal and the refresh.
void TstDeviceModel::unSelectDeviceReportsTheStoredGroup()
{
    m_model->selectDevice(99, "c1", true);
    EventLog log;
    log.watch(m_model, &ZELDeviceModel::sigStopPlay, "sigStopPlay");
    log.watch(m_model, &ZELDeviceModel::sigOperateChanged, "sigOperateChanged");
    log.watch(m_model, &ZELDeviceModel::sigSelectionChanged, "sigSelectionChanged");
    log.watch(m_model, &ZELDeviceModel::sigRefreshSelectState, "sigRefreshSelectState");
    m_model->unSelectDevice("c1");
    QCOMPARE(log.events, (QStringList{"sigSelectionChanged(5,c1,false)", "sigStopPlay(c1)", "sigOperateChanged()",
                                      "sigRefreshSelectState()"}));
    QVERIFY(!m_model->isDeviceSelected("c1"));
    QVERIFY(!m_model->isDeviceOperate("c1"));
}

// Unticking a2, which was never ticked, sends no signal and leaves a1 selected.
void TstDeviceModel::unSelectDeviceOfAPhoneNotSelectedDoesNothing()
{
    m_model->selectDevice(1, "a1", true);
    EventLog log;
    log.watch(m_model, &ZELDeviceModel::sigStopPlay, "sigStopPlay");
    log.watch(m_model, &ZELDeviceModel::sigOperateChanged, "sigOperateChanged");
    m_model->unSelectDevice("a2");
    QVERIFY(log.events.isEmpty());
    QCOMPARE(selected(), QStringList{"a1"});
}

// Group 1 holds a1, a2 and m1, and m1 is left out. The group signal carries 1 and an empty id,
// after sigOperateChanged.
void TstDeviceModel::selectDeviceByGroupLeavesOutMaintenance()
{
    EventLog log;
    log.watch(m_model, &ZELDeviceModel::sigOperateChanged, "sigOperateChanged");
    log.watch(m_model, &ZELDeviceModel::sigSelectionChanged, "sigSelectionChanged");
    log.watch(m_model, &ZELDeviceModel::sigRefreshSelectState, "sigRefreshSelectState");
    m_model->selectDeviceByGroup(1);
    QCOMPARE(selected(), (QStringList{"a1", "a2"}));
    QCOMPARE(operated(), (QStringList{"a1", "a2"}));
    QCOMPARE(log.events, (QStringList{"sigOperateChanged()", "sigSelectionChanged(1,,true)", "sigRefreshSelectState()"}));
}

// Every phone of group 1 gets one stop, a2 and m1 included although neither was ticked. The group
// signal follows the stops, and c1 of group 5 stays in both sets.
void TstDeviceModel::unSelectDeviceByGroupReleasesEveryPhoneOnce()
{
    m_model->selectDevice(1, "a1", true);
    m_model->selectDevice(5, "c1", true);
    EventLog log;
    log.watch(m_model, &ZELDeviceModel::sigStopPlay, "sigStopPlay");
    log.watch(m_model, &ZELDeviceModel::sigOperateChanged, "sigOperateChanged");
    log.watch(m_model, &ZELDeviceModel::sigSelectionChanged, "sigSelectionChanged");
    log.watch(m_model, &ZELDeviceModel::sigRefreshSelectState, "sigRefreshSelectState");
    m_model->unSelectDeviceByGroup(1);
    QCOMPARE(log.events, (QStringList{"sigStopPlay(a1)", "sigStopPlay(a2)", "sigStopPlay(m1)",
                                      "sigSelectionChanged(1,,false)", "sigOperateChanged()", "sigRefreshSelectState()"}));
    QCOMPARE(selected(), QStringList{"c1"});
    QCOMPARE(operated(), QStringList{"c1"});
}

// Starting with a1 ticked, a flip of group 1 unticks a1 with a stop, ticks a2 and skips m1. It
// sends sigGroupSelectChanged(1) instead of sigSelectionChanged. A second flip turns the set back
// to a1 alone.
void TstDeviceModel::reverseSelectByGroupFlipsEachPhone()
{
    m_model->selectDevice(1, "a1", true);
    EventLog log;
    log.watch(m_model, &ZELDeviceModel::sigStopPlay, "sigStopPlay");
    log.watch(m_model, &ZELDeviceModel::sigGroupSelectChanged, "sigGroupSelectChanged");
    log.watch(m_model, &ZELDeviceModel::sigOperateChanged, "sigOperateChanged");
    log.watch(m_model, &ZELDeviceModel::sigRefreshSelectState, "sigRefreshSelectState");
    m_model->reverseSelectByGroup(1);
    QCOMPARE(selected(), QStringList{"a2"});
    QCOMPARE(operated(), QStringList{"a2"}); // under maintenance: neither selected nor operated
    QCOMPARE(log.events, (QStringList{"sigStopPlay(a1)", "sigGroupSelectChanged(1)", "sigOperateChanged()",
                                      "sigRefreshSelectState()"}));
    m_model->reverseSelectByGroup(1);
    QCOMPARE(selected(), QStringList{"a1"});
    QCOMPARE(operated(), QStringList{"a1"});
}

void TstDeviceModel::groupFormsTakeAPhoneListedTwiceOnce_data()
{
    QTest::addColumn<QString>("how"); // ticked, then unticked, through group 5
    QTest::newRow("reverse in group twice") << "reverse";
    QTest::newRow("group box on, then off") << "box";
}

void TstDeviceModel::groupFormsTakeAPhoneListedTwiceOnce()
{
    QFETCH(QString, how);
    // Group 5 lists d1 twice, shown as two rows.
    const LogicStruct::device_node d1 = apitest::makePhone({"d1", 5});
    // The group holds three rows, but the selection takes d1 once, in list order, while the sorted
    // operated set puts it after c1. Ticking sends no stop, and unticking sends one stop per
    // phone, not one per row.
    apitest::storePhones(std::list<LogicStruct::device_node>{d1, apitest::makePhone({"c1", 5}), d1});
    QCOMPARE(ZELGroupDeviceModel::instance()->getGroupDeivce(5).size(), size_t(3));
    EventLog log;
    log.watch(m_model, &ZELDeviceModel::sigStopPlay, "sigStopPlay");
    if (how == "reverse")
        m_model->reverseSelectByGroup(5);
    else
        m_model->selectDeviceByGroup(5);
    QCOMPARE(selected(), (QStringList{"d1", "c1"}));
    QCOMPARE(operated(), (QStringList{"c1", "d1"}));
    QVERIFY(log.events.isEmpty());

    if (how == "reverse")
        m_model->reverseSelectByGroup(5);
    else
        m_model->unSelectDeviceByGroup(5);
    QVERIFY(selected().isEmpty());
    QVERIFY(!m_model->hasDeviceToOperate());
    QCOMPARE(log.events, (QStringList{"sigStopPlay(d1)", "sigStopPlay(c1)"}));
}

void TstDeviceModel::phoneAuthorisedToAnotherAccountIsNeverSelected_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("marked"); // see storeListedTwice
    QTest::addColumn<QStringList>("selection");
    // Four ways of ticking for each of the three markings make twelve rows. The three group-wide
    // forms still take c1, while ticking g1's own row selects nothing.
    for (const QString &marked : kMarkings) {
        const QString copies = ", marked: " + marked;
        QTest::newRow(qPrintable("select all" + copies)) << "all" << marked << QStringList{"c1"};
        QTest::newRow(qPrintable("group box" + copies)) << "box" << marked << QStringList{"c1"};
        QTest::newRow(qPrintable("reverse in group" + copies)) << "reverse" << marked << QStringList{"c1"};
        QTest::newRow(qPrintable("its row" + copies)) << "row" << marked << QStringList{};
    }
}

// g1 is listed under the granted-out group and in group 5. Whichever copy carries its state 1, g1
// must not enter either set.
void TstDeviceModel::phoneAuthorisedToAnotherAccountIsNeverSelected()
{
    QFETCH(QString, how);
    QFETCH(QString, marked);
    storeListedTwice("g1", ZELGroupDeviceModel::kGrantedOutGroupId, 1, marked);
    tickInGroup5(how, "g1");
    QTEST(selected(), "selection");
    QTEST(operated(), "selection");
    QVERIFY(!m_model->isDeviceSelected("g1"));
    // Ticking the box again goes by the same judgement.
    if (how == "all") {
        m_model->selectAll();
        QTEST(selected(), "selection");
    }
}

void TstDeviceModel::maintenancePhoneCanAlwaysBeUnticked_data()
{
    QTest::addColumn<QString>("how");
    // Eight ways of unticking, one row each.
    for (const char *how : {"deleteOperateDevice", "deleteOperateDevice list", "unSelectDevice", "select none",
                            "select reverse", "reverse group", "unselect group", "cancel"})
        QTest::newRow(how) << QString::fromLatin1(how);
}

void TstDeviceModel::maintenancePhoneCanAlwaysBeUnticked()
{
    QFETCH(QString, how);
    // a1 is ticked as well, so m1 is not the only phone in the set the set-wide forms work on.
    m_model->selectDevice(1, "a1", true);
    // Ticked on its own, as a phone that went under maintenance after it was ticked.
    m_model->addOperateDevice(QStringLiteral("m1"));
    QVERIFY(m_model->isDeviceOperate("m1"));
    EventLog log;
    log.watch(m_model, &ZELDeviceModel::sigStopPlay, "sigStopPlay");
    if (how == "deleteOperateDevice")
        m_model->deleteOperateDevice(QStringLiteral("m1"));
    else if (how == "deleteOperateDevice list")
        m_model->deleteOperateDevice(QStringList{"m1"});
    else if (how == "unSelectDevice")
        m_model->unSelectDevice("m1");
    else if (how == "select none")
        m_model->deleteAllSelectDeviceToOperate();
    else if (how == "select reverse")
        m_model->updateOperateDeviceReverse();
    else if (how == "reverse group")
        m_model->reverseSelectByGroup(1);
    else if (how == "unselect group")
        m_model->unSelectDeviceByGroup(1);
    else
        m_model->cancelSelect();
    QVERIFY(!m_model->isDeviceOperate("m1"));
    // Each way must stop m1's play exactly once.
    QCOMPARE(log.named("sigStopPlay(m1)").size(), 1);
}

// c2 was never selected or operated, yet deleting it still sends its stop and sigOperateChanged;
// a1 stays.
void TstDeviceModel::deleteOperateDeviceOfAnUnknownPhoneStillReleases()
{
    m_model->selectDevice(1, "a1", true);
    EventLog log;
    log.watch(m_model, &ZELDeviceModel::sigStopPlay, "sigStopPlay");
    log.watch(m_model, &ZELDeviceModel::sigOperateChanged, "sigOperateChanged");
    m_model->deleteOperateDevice(QStringLiteral("c2"));
    QCOMPARE(log.events, (QStringList{"sigStopPlay(c2)", "sigOperateChanged()"}));
    QCOMPARE(operated(), QStringList{"a1"});
}

void TstDeviceModel::addOperateDeviceForms_data()
{
    QTest::addColumn<QString>("form");
    // storedTitle is a1's title in the operated set after the call, and operateSignals counts the
    // sigOperateChanged the call sent.
    QTest::addColumn<QString>("storedTitle"); // of a1, already operated before
    QTest::addColumn<QStringList>("operatedSet");
    QTest::addColumn<int>("operateSignals");
    // Forms that take ids look up the stored record, so a1 gets the renamed title. The list of ids
    // adds m1 despite maintenance and skips the unknown id.
    QTest::newRow("one id") << "id" << "renamed" << QStringList{"a1"} << 1;
    QTest::newRow("list of ids") << "ids" << "renamed" << QStringList{"a1", "m1"} << 1;
    // One record replaces a1's copy without a signal.
    QTest::newRow("one record") << "node" << "renamed" << QStringList{"a1"} << 0;
    // A list of records keeps the existing copy of a1, with its old title, and leaves m1 out.
    QTest::newRow("list of records") << "nodes" << "phone a1" << QStringList{"a1"} << 1;
}

void TstDeviceModel::addOperateDeviceForms()
{
    QFETCH(QString, form);
    // a1 is operated before the store, so storing renamed refreshes its copy.
    m_model->addOperateDevice(QStringLiteral("a1"));
    LogicStruct::device_node renamed = apitest::makePhone({"a1", 1});
    renamed.title = QStringLiteral("renamed");
    LogicStruct::device_node maintenance = apitest::makePhone({"m1", 1, 1});
    apitest::storePhones(std::list<LogicStruct::device_node>{renamed, maintenance});
    QCOMPARE(m_model->getOperateDevices().value(0).title, QStringLiteral("renamed")); // refreshed copy
    // Put the old title back into the operated copy to see which forms replace it.
    m_model->addOperateDevice(apitest::makePhone({"a1", 1}));

    EventLog log;
    log.watch(m_model, &ZELDeviceModel::sigOperateChanged, "sigOperateChanged");
    if (form == "id")
        m_model->addOperateDevice(QStringLiteral("a1"));
    else if (form == "ids")
        m_model->addOperateDevice(QStringList{"a1", "m1", "unknown"});
    else if (form == "node")
        m_model->addOperateDevice(renamed);
    else
        m_model->addOperateDevice(std::list<LogicStruct::device_node>{renamed, maintenance});
    QTEST(m_model->getOperateDevices().value(0).title, "storedTitle");
    QTEST(operated(), "operatedSet");
    QTEST(int(log.events.size()), "operateSignals");
}

void TstDeviceModel::operatedListsComeInAscendingOrder()
{
    // Added as c2, a1, Y2, the set lists Y2, a1, c2; ids and records come in that same order.
    m_model->addOperateDevice(QStringList{"c2", "a1", "Y2"});
    QCOMPARE(operated(), (QStringList{"Y2", "a1", "c2"}));
    const auto records = m_model->getOperateDevices();
    QCOMPARE(m_model->getOperateDeviceIds(), (QList<qint64>{records[0].id, records[1].id, records[2].id}));
    QCOMPARE(records[2].cid, QStringLiteral("c2"));
}

// Group 5 plus a1, with c1 then dropped, leaves a1 and c2 operated. The reversal works over the
// selection c1, c2, a1: it operates c1 alone, stops c2 and a1 in selection order and leaves the
// selection as it was.
void TstDeviceModel::updateOperateDeviceReverseFlipsTheSelection()
{
    m_model->selectDeviceByGroup(5);
    m_model->selectDevice(1, "a1", true);
    m_model->deleteOperateDevice(QStringLiteral("c1"));
    QCOMPARE(operated(), (QStringList{"a1", "c2"}));
    EventLog log;
    log.watch(m_model, &ZELDeviceModel::sigStopPlay, "sigStopPlay");
    log.watch(m_model, &ZELDeviceModel::sigOperateChanged, "sigOperateChanged");
    m_model->updateOperateDeviceReverse();
    QCOMPARE(operated(), QStringList{"c1"});
    QCOMPARE(selected(), (QStringList{"c1", "c2", "a1"}));
    QCOMPARE(log.events, (QStringList{"sigStopPlay(c2)", "sigStopPlay(a1)", "sigOperateChanged()"}));
}

// A reversal takes the whole operated set out and stores the phones it ticks
// in a new one, over and over: each must carry its own current record.
void TstDeviceModel::reversalStoresEachPhonesOwnRecord()
{
    m_model->selectAll(); // Y2 a1 a2 c1 c2
    m_model->deleteOperateDevice(QStringList{"a2", "c2"});
    QCOMPARE(operated(), (QStringList{"Y2", "a1", "c1"}));
    for (int round = 0; round < 3; ++round) {
        m_model->updateOperateDeviceReverse();
        // Even rounds take the complement a2, c2, and odd rounds bring back Y2, a1, c1.
        const QStringList expected = round % 2 == 0 ? QStringList{"a2", "c2"} : QStringList{"Y2", "a1", "c1"};
        QCOMPARE(operated(), expected);
        for (const LogicStruct::device_node &node : m_model->getOperateDevices()) {
            // Each operated copy must match the stored record for its own id, not a neighbour's.
            const LogicStruct::device_node current = ZELGroupDeviceModel::instance()->getDeviceInfoById(node.cid);
            QCOMPARE(node.id, current.id);
            QCOMPARE(node.title, current.title);
            QVERIFY(m_model->isDeviceOperate(node.cid));
        }
        QCOMPARE(m_model->getOperateDeviceCids(), expected);
    }
}

// Emptying the operated set from the selection menu keeps the selection, and adding all selected
// phones fills the set again from it.
void TstDeviceModel::selectMenuAll()
{
    m_model->selectDeviceByGroup(5);
    m_model->deleteAllSelectDeviceToOperate();
    QVERIFY(!m_model->hasDeviceToOperate());
    QCOMPARE(selected(), (QStringList{"c1", "c2"}));
    m_model->addAllSelectedDeviceToOperate();
    QCOMPARE(operated(), (QStringList{"c1", "c2"}));
}

void TstDeviceModel::bCanMoveToOther_data()
{
    QTest::addColumn<QStringList>("operatedSet");
    QTest::addColumn<bool>("canMove");
    // Moving is refused as soon as one operated phone was authorised to this account by another.
    // X3, which this account authorised to another, does not block it, and neither does an empty
    // set.
    QTest::newRow("nothing operated") << QStringList{} << true;
    QTest::newRow("own phones") << QStringList{"a1", "c1"} << true;
    QTest::newRow("one authorised by another account") << QStringList{"a1", "Y2"} << false;
    QTest::newRow("authorised to another account") << QStringList{"X3"} << true;
}

void TstDeviceModel::bCanMoveToOther()
{
    QFETCH(QStringList, operatedSet);
    m_model->addOperateDevice(operatedSet);
    QTEST(m_model->bCanMoveToOther(), "canMove");
}

void TstDeviceModel::moveGuardJudgesThePhoneNotItsCopy_data()
{
    QTest::addColumn<QString>("how"); // how y1 was ticked
    QTest::addColumn<QString>("marked"); // see storeListedTwice
    for (const QString &marked : kMarkings) {
        const QString copies = ", marked: " + marked;
        QTest::newRow(qPrintable("group box" + copies)) << "box" << marked;
        QTest::newRow(qPrintable("reverse in group" + copies)) << "reverse" << marked;
        QTest::newRow(qPrintable("its row" + copies)) << "row" << marked;
        QTest::newRow(qPrintable("its card" + copies)) << "card" << marked;
    }
}

// y1 is listed under the granted-in group with state 2 and again in group 5, so the operated copy
// may be group 5's. However y1 was ticked, the guard must refuse the move until y1 leaves. After
// the group forms c1 is still operated, and the last check shows it does not block the move on its
// own.
void TstDeviceModel::moveGuardJudgesThePhoneNotItsCopy()
{
    QFETCH(QString, how);
    QFETCH(QString, marked);
    storeListedTwice("y1", ZELGroupDeviceModel::kGrantedInGroupId, 2, marked);
    tickInGroup5(how, "y1");
    QVERIFY(m_model->isDeviceOperate("y1"));
    QVERIFY(!m_model->bCanMoveToOther());
    m_model->deleteOperateDevice(QStringLiteral("y1"));
    if (how == "box" || how == "reverse")
        QVERIFY(m_model->isDeviceOperate("c1"));
    QVERIFY(m_model->bCanMoveToOther());
}

void TstDeviceModel::isCanShake_data()
{
    QTest::addColumn<QString>("romType");
    QTest::addColumn<int>("cloudDeviceStatus");
    QTest::addColumn<bool>("canShake");
    // Every row but the last uses status 1, so there the verdict comes from romType alone. The
    // last row pairs a romType without a dash with status 2 and expects shaking to be allowed.
    QTest::newRow("no dash") << "A11V4" << 1 << false;
    QTest::newRow("second part of one character") << "A11-4-arm" << 1 << false;
    QTest::newRow("V4") << "A11-V4-arm64" << 1 << true;
    QTest::newRow("44") << "A11-44" << 1 << true;
    QTest::newRow("A401") << "X-A401-y" << 1 << true;
    QTest::newRow("V3") << "A10-V3-arm64" << 1 << false;
    QTest::newRow("V40") << "A10-V40" << 1 << false;
    QTest::newRow("empty second part") << "A--V4" << 1 << false;
    QTest::newRow("lower-case is another code") << "a-v4" << 1 << true;
    QTest::newRow("Baidu phone") << "BD12" << 2 << true;
}

void TstDeviceModel::isCanShake()
{
    QFETCH(QString, romType);
    QFETCH(int, cloudDeviceStatus);
    PhoneSpec spec{"s1", 1};
    spec.romType = romType;
    spec.cloudDeviceStatus = cloudDeviceStatus;
    apitest::storePhones({spec});
    QTEST(m_model->isCanShake("s1"), "canShake");
    // An id that is not stored cannot be shaken.
    QVERIFY(!m_model->isCanShake("unknown"));
}

// Only Y2, authorised to this account by another, is refused; X3 and an unstored id are allowed.
void TstDeviceModel::isCanReset()
{
    QVERIFY(!m_model->isCanReset("Y2"));
    QVERIFY(m_model->isCanReset("a1"));
    QVERIFY(m_model->isCanReset("X3"));
    QVERIFY(m_model->isCanReset("unknown"));
}

// An unknown phone yields a default record with an empty id and total 0. With a1 twice in one
// list, the later entry wins (5, not 3) and the whole list sends one signal. A later list replaces
// the earlier one, so a1 is forgotten.
void TstDeviceModel::appInformation()
{
    EventLog log;
    log.watch(m_model, &ZELDeviceModel::sigDeviceAppInfoChanged, "sigDeviceAppInfoChanged");
    QCOMPARE(m_model->getDeviceAppInfo("a1").cid, QString());
    QCOMPARE(m_model->getDeviceAppInfo("a1").total, 0);

    LogicStruct::device_app_info first, later, other;
    first.cid = later.cid = "a1";
    first.total = 3;
    later.total = 5;
    other.cid = "c1";
    other.rootAppsCount = 2;
    m_model->setDeviceAppInfo({first, other, later});
    QCOMPARE(m_model->getDeviceAppInfo("a1").total, 5);
    QCOMPARE(m_model->getDeviceAppInfo("c1").rootAppsCount, 2);
    QCOMPARE(log.events, QStringList{"sigDeviceAppInfoChanged()"});

    m_model->setDeviceAppInfo({other});
    QCOMPARE(m_model->getDeviceAppInfo("a1").cid, QString());
}

// Without sync operation a phone shakes alone. With it, an operated phone brings the whole
// operated set, sorted, while c2, outside the set, still shakes alone.
void TstDeviceModel::sharkDevices()
{
    m_model->addOperateDevice(QStringList{"c1", "a1"});
    QCOMPARE(m_model->getSharkDevices("c1"), QStringList{"c1"});
    m_model->setSyncOperate(true);
    QCOMPARE(m_model->getSharkDevices("c1"), (QStringList{"a1", "c1"}));
    QCOMPARE(m_model->getSharkDevices("c2"), QStringList{"c2"});
}

// Before the store a1, a2, c1 and c2 are selected and c2 is not operated. The new list drops a1,
// moves a2 to group 5 with a new title, puts c1 under group -3 and keeps c2 and m1. a1 and c1 are
// stopped and leave both sets, a2 keeps its place with the new record, and c2 stays selected only.
// The stops come first, then the refresh, then the operated signal.
void TstDeviceModel::refreshDropsGoneAndGrantedOutPhones()
{
    m_model->selectDevice(1, "a1", true);
    m_model->selectDevice(1, "a2", true);
    m_model->selectDevice(5, "c1", true);
    m_model->selectDevice(5, "c2", true);
    m_model->deleteOperateDevice(QStringLiteral("c2"));

    LogicStruct::device_node moved = apitest::makePhone({"a2", 5});
    moved.title = QStringLiteral("moved");
    EventLog log;
    log.watch(m_model, &ZELDeviceModel::sigStopPlay, "sigStopPlay");
    log.watch(m_model, &ZELDeviceModel::sigOperateChanged, "sigOperateChanged");
    log.watch(m_model, &ZELDeviceModel::sigRefreshSelectState, "sigRefreshSelectState");
    apitest::storePhones(std::list<LogicStruct::device_node>{
        moved, apitest::makePhone({"c1", -3}), apitest::makePhone({"c2", 5}), apitest::makePhone({"m1", 1, 1})});

    QCOMPARE(selected(), (QStringList{"a2", "c2"}));
    QCOMPARE(operated(), QStringList{"a2"});
    QCOMPARE(m_model->getSelectDeviceList().front().title, QStringLiteral("moved"));
    QCOMPARE(m_model->getSelectDeviceList().front().userDeviceGroupId, qint64(5));
    QCOMPARE(m_model->getOperateDevices().value(0).title, QStringLiteral("moved"));
    QCOMPARE(log.events, (QStringList{"sigStopPlay(a1)", "sigStopPlay(c1)", "sigRefreshSelectState()",
                                      "sigOperateChanged()"}));
}

// m1, ticked on its own, follows the refresh of its record and leaves the set once a list without
// it is stored.
void TstDeviceModel::refreshFollowsPhonesTickedOnTheirOwn()
{
    m_model->addOperateDevice(QStringLiteral("m1"));
    LogicStruct::device_node renamed = apitest::makePhone({"m1", 1, 1});
    renamed.title = QStringLiteral("still in maintenance");
    apitest::storePhones(std::list<LogicStruct::device_node>{renamed});
    QCOMPARE(m_model->getOperateDevices().value(0).title, QStringLiteral("still in maintenance"));
    apitest::storePhones({{"a1", 1}});
    QVERIFY(!m_model->hasDeviceToOperate());
}

void TstDeviceModel::refreshDropsAPhoneNowListedUnderGrantedOut_data()
{
    QTest::addColumn<QString>("marked"); // see storeListedTwice
    for (const QString &marked : kMarkings)
        QTest::newRow(qPrintable("marked: " + marked)) << marked;
}

// g1 is first an ordinary operated phone of group 5. It leaves both sets, with one stop, once a
// new list puts it under the granted-out group, whichever copy carries the state.
void TstDeviceModel::refreshDropsAPhoneNowListedUnderGrantedOut()
{
    QFETCH(QString, marked);
    apitest::storePhones({{"g1", 5}, {"c1", 5}});
    m_model->selectDeviceByGroup(5);
    QCOMPARE(operated(), (QStringList{"c1", "g1"}));
    EventLog log;
    log.watch(m_model, &ZELDeviceModel::sigStopPlay, "sigStopPlay");
    storeListedTwice("g1", ZELGroupDeviceModel::kGrantedOutGroupId, 1, marked);
    QCOMPARE(selected(), QStringList{"c1"});
    QCOMPARE(operated(), QStringList{"c1"});
    QCOMPARE(log.events, QStringList{"sigStopPlay(g1)"});
}

void TstDeviceModel::renameReachesTheSelectionAndTheOperatedSet()
{
    // a1 selected and operated, a2 selected only, m1 (under maintenance)
    // operated without a selection entry.
    m_model->selectDevice(1, "a1", true);
    m_model->selectDevice(1, "a2", true);
    m_model->deleteOperateDevice(QStringLiteral("a2"));
    m_model->addOperateDevice(QStringLiteral("m1"));
    ZELGroupDeviceModel *groups = ZELGroupDeviceModel::instance();
    // A view told of the new name rebuilds from the device model's copies.
    QStringList seenByView;
    QObject view;
    // A direct connection runs the handler inside updateDeviceName, so it sees the model's copies
    // at the moment the signal goes out.
    connect(groups, &ZELGroupDeviceModel::sigDeviceInfoChanged, &view, [&](const LogicStruct::device_node &node) {
        for (const LogicStruct::device_node &n : m_model->getSelectDeviceList())
            if (n.cid == node.cid)
                seenByView << n.title;
    }, Qt::DirectConnection);

    for (const char *cid : {"a1", "a2", "m1"})
        groups->updateDeviceName(groups->getDeviceInfoById(cid).id, QStringLiteral("new ") + cid);
    // m1 is not in the selection, so the view sees only a1 and a2, and their copies already carry
    // the new names when the signal fires.
    QCOMPARE(seenByView, (QStringList{"new a1", "new a2"}));
    QStringList titles;
    for (const LogicStruct::device_node &n : m_model->getSelectDeviceList())
        titles << n.title;
    QCOMPARE(titles, (QStringList{"new a1", "new a2"}));
    titles.clear();
    for (const LogicStruct::device_node &n : m_model->getOperateDevices())
        titles << n.title;
    QCOMPARE(titles, (QStringList{"new a1", "new m1"}));
    // The other phones keep their names.
    QCOMPARE(groups->getDeviceInfoById("c1").title, QStringLiteral("phone c1"));
}

// clear empties the selection, the operated set, the app records and the sync flag without sending
// any signal.
void TstDeviceModel::clearForgetsEverythingSilently()
{
    m_model->selectAll();
    m_model->setSyncOperate(true);
    LogicStruct::device_app_info apps;
    apps.cid = "a1";
    m_model->setDeviceAppInfo({apps});
    EventLog log;
    log.watch(m_model, &ZELDeviceModel::sigStopPlay, "sigStopPlay");
    log.watch(m_model, &ZELDeviceModel::sigOperateChanged, "sigOperateChanged");
    log.watch(m_model, &ZELDeviceModel::sigSelectionChanged, "sigSelectionChanged");
    m_model->clear();
    QVERIFY(log.events.isEmpty());
    QVERIFY(selected().isEmpty());
    QVERIFY(operated().isEmpty());
    QCOMPARE(m_model->getDeviceAppInfo("a1").cid, QString());
    m_model->addOperateDevice(QStringList{"a1", "c1"});
    QCOMPARE(m_model->getSharkDevices("a1"), QStringList{"a1"}); // sync operation is off again
}

void TstDeviceModel::guiReadsWhileRepliesWrite()
{
    // Replies land on the API-caller thread while the GUI thread works the
    // selection; every container is guarded, in one lock order.
    std::list<LogicStruct::device_node> phones;
    // Ids p000 to p199, padded to three digits so string order matches number order, spread over
    // groups 1 to 4.
    for (int i = 0; i < 200; ++i)
        phones.push_back(apitest::makePhone({QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')), 1 + i % 4}));
    apitest::storePhones(phones);

    QAtomicInt stop(0);
    QThread *replies = QThread::create([&] {
        // Ends after 300 rounds or once the main loop has finished, whichever comes first.
        for (int round = 0; !stop.loadAcquire() && round < 300; ++round) {
            auto changed = phones;
            // Each round stores between 150 and 199 of the phones, so phones keep leaving and
            // coming back while the main thread works on them.
            changed.resize(150 + round % 50);
            apitest::storePhones(changed);
            ZELGroupDeviceModel::instance()->updateDeviceName(phones.front().id, QStringLiteral("renamed"));
            LogicStruct::device_app_info apps;
            apps.cid = QStringLiteral("p001");
            apps.total = round;
            m_model->setDeviceAppInfo({apps});
        }
    });
    replies->start();
    bool sortedEachTime = true;
    bool recordsKeyedByCid = true;
    for (int round = 0; round < 300; ++round) {
        // Six operations in turn, each followed by reads, while the other thread stores lists,
        // renames a phone and sets app records.
        switch (round % 6) {
        case 0: m_model->selectAll(); break;
        case 1: m_model->reverseSelectByGroup(2); break;
        case 2: m_model->updateOperateDeviceReverse(); break;
        case 3: m_model->addOperateDevice(QStringList{"p010", "p020", "p199"}); break;
        case 4: m_model->unSelectDeviceByGroup(3); break;
        default: m_model->cancelSelect(); break;
        }
        const QStringList cids = operated();
        // The results are only collected here and checked after the thread has been joined, so a
        // failing check cannot return while the thread still uses this function's locals.
        sortedEachTime = sortedEachTime && std::is_sorted(cids.cbegin(), cids.cend());
        const QList<LogicStruct::device_node> records = m_model->getOperateDevices();
        for (const auto &n : records)
            recordsKeyedByCid = recordsKeyedByCid && !n.cid.isEmpty();
        m_model->getSelectDeviceList();
        m_model->getDeviceAppInfo(QStringLiteral("p001"));
        m_model->bCanMoveToOther();
    }
    // The release store pairs with the thread's acquire load.
    stop.storeRelease(1);
    replies->wait();
    delete replies;
    QVERIFY(sortedEachTime);
    QVERIFY(recordsKeyedByCid);

    // With the full list stored again, selectAll must take all 200 phones into both sets.
    apitest::storePhones(phones);
    m_model->selectAll();
    QCOMPARE(m_model->getSelectDeviceNum(), 200);
    QCOMPARE(m_model->getOperateDeviceNum(), 200);
}

void TstDeviceModel::phoneIdOrderIsQStringOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // Rows cover equal ids, a difference at the first or the last unit, prefixes, empty strings
    // and case. The last three rows use text beyond ASCII.
    QTest::newRow("equal") << "QR00000001" << "QR00000001";
    QTest::newRow("last unit") << "QR00000001" << "QR00000002";
    QTest::newRow("first unit") << "AR00000001" << "QR00000001";
    QTest::newRow("in the second four") << "QR000100" << "QR000200";
    QTest::newRow("prefix") << "QR0000" << "QR00001";
    QTest::newRow("prefix of four") << "QR00" << "QR000000";
    QTest::newRow("empty") << "" << "Q";
    QTest::newRow("both empty") << "" << "";
    // QString compares by UTF-16 code unit, so Q (0x51) sorts before q (0x71) and qr0001 comes
    // after QR0001.
    QTest::newRow("case") << "qr0001" << "QR0001";
    QTest::newRow("above 0x7fff") << QString::fromUtf8("QR\xef\xbc\xa1x") << QString::fromUtf8("QR\xe4\xb8\x80y");
    QTest::newRow("surrogate pair") << QString::fromUtf8("ID\xf0\x9f\x98\x80") << QString::fromUtf8("ID\xef\xbf\xbd");
    QTest::newRow("high byte differs") << QString(QChar(0x0141)) + "abcd" << QString(QChar(0x0241)) + "abcd";
}

void TstDeviceModel::phoneIdOrderIsQStringOrder()
{
    // The maps keyed by phone id compare inline, in QString's own order.
    QFETCH(QString, a);
    QFETCH(QString, b);
    const ZELOrderedWalk::CidLess less;
    QCOMPARE(less(a, b), a < b);
    QCOMPARE(less(b, a), b < a);
    QCOMPARE(ZELOrderedWalk::sameCid(a, b), a == b);
    QString copy = a;
    // The copy shares a's data, and the comparer must still report equal text as not less.
    QVERIFY(!less(a, copy)); // the same text shared
    // After detach the two strings hold separate buffers with the same text, and sameCid must
    // compare their content.
    copy.detach();
    QVERIFY(ZELOrderedWalk::sameCid(a, copy));
}

// Runs the tests with a QCoreApplication and no GUI application object.
QTEST_GUILESS_MAIN(TstDeviceModel)
#include "tst_devicemodel.moc"
