// The group-device model: display order and fixed groups, phone counts, the
// lookups the device model and the views rely on, and renames.
#include "apifixture.h"
#include "modelfixture.h"
#include "zelgroupdevicemodel.h"
#include "zellogicthreadpool.h"

#include <QtTest>

using apitest::EventLog;
using apitest::makeGroup;
using apitest::makePhone;
using LogicStruct::device_group;


namespace {

// Renders each group as "id/sorting/num" so a whole stored list can be compared against one
// QStringList; makeGroup(4, -2, 3) in the data rows shows up as "4/-2/3", and a group made without
// a count shows 0.
QStringList describe(const std::list<device_group> &groups)
{
    QStringList out;
    for (const device_group &g : groups)
        out << QStringLiteral("%1/%2/%3").arg(g.id).arg(g.sorting).arg(g.num);
    return out;
}

// "cid@group" or "cid@group#id", one phone each, in list order; the title
// tells which list a record came from.
std::list<LogicStruct::device_node> phonesOf(const QStringList &specs, const QString &title)
{
    std::list<LogicStruct::device_node> nodes;
    for (const QString &spec : specs) {
        // Splitting on either separator turns "a@-3#11" into "a", "-3" and "11", so the second
        // part becomes the group id; every spec needs at least a cid and a group, or parts[1] is
        // out of range.
        const QStringList parts = spec.split(QRegularExpression(QStringLiteral("[@#]")));
        LogicStruct::device_node n = makePhone({parts[0], parts[1].toLongLong()});
        // The id is replaced only when a "#" part is present, so "c@5" keeps the id that makePhone
        // gave it.
        if (parts.size() > 2)
            n.id = parts[2].toLongLong();
        // The title marks which storePhones call a record came from, which lets
        // lookupFollowsEachNewList tell a stale record from the latest one.
        n.title = title;
        nodes.push_back(n);
    }
    return nodes;
}

} // namespace

// Every slot works on the one shared model instance; init empties it before each test function, so
// no group or phone carries over between tests.
class TstGroupDeviceModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void updateGroupAddsFixedGroupsInDisplayOrder_data();
    void updateGroupAddsFixedGroupsInDisplayOrder();
    void fixedGroupsAreNamedAndNeverDoubled();
    void phonesCountOnlyForListedGroups();
    void newGroupListKeepsCountsOfHeldPhones();
    void getGroupDeivceOfAnUnknownGroupIsEmpty();
    void lookupFindsFixedGroupsFirst();
    void lookupOfAnUnknownPhoneGivesTheDefaultRecord();
    void lookupFollowsEachNewList_data();
    void lookupFollowsEachNewList();
    void renameReachesEveryCopyOfThePhone();
    void renameOfAnUnknownPhoneEmitsNothing();
    void clearEmitsNothing();

private:
    testkit::TempAppFolder m_folder;
    // Not owned: it points at the singleton fetched in initTestCase.
    ZELGroupDeviceModel *m_model = nullptr;
};

void TstGroupDeviceModel::initTestCase()
{
    LogicStruct::registerMetaTypes();
    ZELLogicThreadPool::instance()->init();
    m_model = ZELGroupDeviceModel::instance();
    // The model lives on the pool's group-device thread, so the test's calls into it come from
    // another thread.
    QCOMPARE(m_model->thread(), ZELLogicThreadPool::instance()->getGroupDeviceThread());
}

void TstGroupDeviceModel::init()
{
    // Runs before every test function, so each one starts with empty group and phone lists.
    apitest::Environment::clearModels();
}

void TstGroupDeviceModel::updateGroupAddsFixedGroupsInDisplayOrder_data()
{
    QTest::addColumn<std::list<device_group>>("server");
    QTest::addColumn<QStringList>("stored");
    // The fixed groups -2 and -3 are always added, with sortings -2 and -1, and the list is
    // ordered by ascending sorting; with no server groups, only these two are stored.
    QTest::newRow("no groups") << std::list<device_group>{} << QStringList{"-2/-2/0", "-3/-1/0"};
    // Group 1 has sorting -3, below both fixed groups, so it comes first.
    QTest::newRow("default group first") << std::list<device_group>{makeGroup(1, -3), makeGroup(5, 0), makeGroup(9, 0)}
                                         << QStringList{"1/-3/0", "-2/-2/0", "-3/-1/0", "5/0/0", "9/0/0"};
    // Groups 7 and 8 share sorting 0 and keep their server order, while 9, with sorting 2, goes
    // last even though the server sent it first.
    QTest::newRow("server order breaks ties")
        << std::list<device_group>{makeGroup(9, 2), makeGroup(7, 0), makeGroup(8, 0)}
        << QStringList{"-2/-2/0", "-3/-1/0", "7/0/0", "8/0/0", "9/2/0"};
    // A server group whose sorting equals a fixed group's, -2 here, is placed before that fixed
    // group.
    QTest::newRow("server group before a fixed one of equal sorting")
        << std::list<device_group>{makeGroup(4, -2, 3)} << QStringList{"4/-2/3", "-2/-2/0", "-3/-1/0"};
}

void TstGroupDeviceModel::updateGroupAddsFixedGroupsInDisplayOrder()
{
    QFETCH(std::list<device_group>, server);
    QFETCH(QStringList, stored);
    EventLog log;
    // Watching starts just before the update, so exactly one sigGroupChanged is expected per
    // updateGroup call.
    log.watch(m_model, &ZELGroupDeviceModel::sigGroupChanged, "sigGroupChanged");
    m_model->updateGroup(server);
    QCOMPARE(describe(m_model->getGroupList()), stored);
    QCOMPARE(log.events, QStringList{"sigGroupChanged()"});
}

void TstGroupDeviceModel::fixedGroupsAreNamedAndNeverDoubled()
{
    const std::list<device_group> server{makeGroup(1, -3)};
    m_model->updateGroup(server);
    // The same list is sent twice to show that the fixed groups are replaced rather than appended
    // again: exactly three names must remain.
    m_model->updateGroup(server);
    QStringList names;
    for (const device_group &g : m_model->getGroupList())
        names << g.name;
    QCOMPARE(names, (QStringList{"group 1", QString::fromUtf8("被授权设备"), QString::fromUtf8("已授权设备")}));
}

void TstGroupDeviceModel::phonesCountOnlyForListedGroups()
{
    m_model->updateGroup({makeGroup(1, -3, 7), makeGroup(5, 0, 4)});
    EventLog log;
    log.watch(m_model, &ZELGroupDeviceModel::sigGroupChanged, "sigGroupChanged");
    // The log starts after updateGroup, so the one expected sigGroupChanged comes from storing the
    // phones.
    apitest::storePhones({{"a1", 1}, {"a2", 1}, {"x3", -3}});
    // Groups that now hold phones get the phone count, so group 1 goes from 7 to 2 and group -3 to
    // 1; group 5 holds no phone and keeps the server's 4.
    QCOMPARE(describe(m_model->getGroupList()), (QStringList{"1/-3/2", "-2/-2/0", "-3/-1/1", "5/0/4"}));
    QCOMPARE(log.events, QStringList{"sigGroupChanged()"});
}

void TstGroupDeviceModel::newGroupListKeepsCountsOfHeldPhones()
{
    m_model->updateGroup({makeGroup(1, -3)});
    apitest::storePhones({{"a1", 1}, {"a2", 1}, {"x3", -3}});
    // The server counts its own groups; the fixed groups, which the server
    // does not list, count the phones held until the new phones arrive.
    m_model->updateGroup({makeGroup(1, -3, 9), makeGroup(5, 0, 4)});
    // Group 1 takes the server's 9 rather than the 2 phones held, while fixed group -3 keeps 1 for
    // the held phone x3.
    QCOMPARE(describe(m_model->getGroupList()), (QStringList{"1/-3/9", "-2/-2/0", "-3/-1/1", "5/0/4"}));
}

void TstGroupDeviceModel::getGroupDeivceOfAnUnknownGroupIsEmpty()
{
    apitest::storePhones({{"a1", 1}, {"b1", 5}});
    // An unknown group gives an empty list, not an error.
    QVERIFY(m_model->getGroupDeivce(42).empty());
    QCOMPARE(m_model->getGroupDeivce(5).front().cid, QStringLiteral("b1"));
    // getAllDevice pairs each group with its phones, so the 2 here counts groups 1 and 5.
    QCOMPARE(int(m_model->getAllDevice().size()), 2);
}

void TstGroupDeviceModel::lookupFindsFixedGroupsFirst()
{
    // c1 is stored in group 5 before group -3, yet the lookup returns the -3 record, so store
    // order does not decide the result.
    apitest::storePhones({{"c1", 5}, {"c1", -3}, {"d1", 1}});
    QCOMPARE(m_model->getDeviceInfoById("c1").userDeviceGroupId, qint64(-3));
    QCOMPARE(m_model->getDeviceInfoById("d1").userDeviceGroupId, qint64(1));
    // Only "d1" is stored, so "D1" matches nothing and gets the default record.
    QCOMPARE(m_model->getDeviceInfoById("D1").cid, QString()); // exact, case-sensitive
}

void TstGroupDeviceModel::lookupOfAnUnknownPhoneGivesTheDefaultRecord()
{
    apitest::storePhones({{"a1", 1}});
    // A miss gives a record with an empty cid and -1 for the id, both statuses and the group.
    const LogicStruct::device_node n = m_model->getDeviceInfoById("nope");
    QCOMPARE(n.cid, QString());
    QCOMPARE(n.id, qint64(-1));
    QCOMPARE(n.dmsstatus, -1);
    QCOMPARE(n.deviceStatus, -1);
    QCOMPARE(n.userDeviceGroupId, qint64(-1));
}

void TstGroupDeviceModel::lookupFollowsEachNewList_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    // Phone "a" appears twice, once in fixed group -3 and once in group 1, so every row also
    // covers a cid held in two groups.
    const QStringList base{"a@-3", "b@1", "a@1", "c@5", "d@5"};
    QTest::newRow("same phones, same places") << base << base;
    QTest::newRow("server id changed") << base << QStringList{"a@-3#11", "b@1#12", "a@1#11", "c@5", "d@5#14"};
    QTest::newRow("moved to another group") << base << QStringList{"a@-3", "b@5", "a@1", "c@1", "d@5"};
    QTest::newRow("left the fixed group") << base << QStringList{"b@1", "a@1", "c@5", "d@5"};
    QTest::newRow("swapped in a list") << base << QStringList{"a@-3", "b@1", "a@1", "d@5", "c@5"};
    QTest::newRow("cid changed in place") << base << QStringList{"a@-3", "b@1", "a@1", "c@5", "e@5"};
    QTest::newRow("phone added") << base << (base + QStringList{"e@5"});
    QTest::newRow("phone gone") << base << QStringList{"a@-3", "b@1", "a@1", "c@5"};
    QTest::newRow("group emptied") << base << QStringList{"a@-3", "b@1", "a@1"};
    QTest::newRow("group added") << base << (base + QStringList{"e@7"});
    QTest::newRow("everything gone") << base << QStringList{};
    QTest::newRow("from nothing") << QStringList{} << base;
    const QStringList unique{"a@-3", "b@1", "c@5", "d@5"};
    QTest::newRow("no cid twice, same places") << unique << unique;
    QTest::newRow("no cid twice, swapped") << unique << QStringList{"a@-3", "c@1", "b@5", "d@5"};
    QTest::newRow("a cid comes twice") << unique << QStringList{"a@-3", "b@1", "c@5", "b@5"};
    QTest::newRow("no cid twice any more") << base << unique;
}

void TstGroupDeviceModel::lookupFollowsEachNewList()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    apitest::storePhones(phonesOf(before, QStringLiteral("old")));
    apitest::storePhones(phonesOf(after, QStringLiteral("new")));
    // The third store repeats the second list, so any lookup state built from "new" must still
    // yield the "newer" records.
    apitest::storePhones(phonesOf(after, QStringLiteral("newer"))); // the same list once more

    // Each lookup gives the first record of the phone, fixed groups first.
    std::map<QString, LogicStruct::device_node> first;
    // emplace leaves an existing key alone, so first keeps the record met first for each cid while
    // walking the entries in order.
    for (const auto &entry : m_model->getAllDevice())
        for (const LogicStruct::device_node &n : entry.second)
            first.emplace(n.cid, n);
    // Cids present only in before, plus "zz" which is never stored, check the miss path: they must
    // come back with an empty cid.
    for (const QString &spec : before + after + QStringList{"zz@1"}) {
        const QString cid = spec.section('@', 0, 0);
        const LogicStruct::device_node found = m_model->getDeviceInfoById(cid);
        const auto it = first.find(cid);
        if (it == first.end()) {
            QCOMPARE(found.cid, QString());
            continue;
        }
        QCOMPARE(found.cid, cid);
        // Checking the title proves the lookup returns the latest stored record, not a copy from
        // an earlier list.
        QCOMPARE(found.title, QStringLiteral("newer"));
        QCOMPARE(found.id, it->second.id);
        QCOMPARE(found.userDeviceGroupId, it->second.userDeviceGroupId);
    }

    // A walk that passes where it last found a phone finds what the plain
    // lookup finds, in map order or not, twice-listed cids included.
    QStringList walk;
    for (const QString &spec : after + before + QStringList{"zz@1"})
        walk << spec.section('@', 0, 0);
    // The lock object is held for the whole walk, so both findDeviceLocked forms run under it.
    const auto lock = m_model->lockDevices();
    // Walking forward and then reversed moves the carried position both with and against the
    // stored order.
    for (const QStringList &order : {walk, QStringList(walk.crbegin(), walk.crend())}) {
        // next carries the position between calls and is reset for each order, while the
        // one-argument call, which has no hint, serves as the reference.
        size_t next = 0;
        for (const QString &cid : order)
            QCOMPARE(m_model->findDeviceLocked(cid, next), m_model->findDeviceLocked(cid));
    }
}

void TstGroupDeviceModel::renameReachesEveryCopyOfThePhone()
{
    LogicStruct::device_node inFixed = makePhone({"c1", -3});
    LogicStruct::device_node inGroup = inFixed;
    inGroup.userDeviceGroupId = 5;
    // Both c1 records share one id, and the group-5 copy is stored first.
    apitest::storePhones(std::list<LogicStruct::device_node>{inGroup, inFixed, makePhone({"c2", 5})});
    EventLog log;
    log.watch(m_model, &ZELGroupDeviceModel::sigDeviceInfoChanged, "sigDeviceInfoChanged");
    m_model->updateDeviceName(inFixed.id, QString::fromUtf8("新名字"));
    // Two records change, but only one signal is emitted for the cid.
    QCOMPARE(log.events, QStringList{QString::fromUtf8("sigDeviceInfoChanged(c1:新名字)")});
    QCOMPARE(m_model->getGroupDeivce(-3).front().title, QString::fromUtf8("新名字"));
    QCOMPARE(m_model->getGroupDeivce(5).front().title, QString::fromUtf8("新名字"));
    // c2 sits in the same group and keeps its own title.
    QCOMPARE(m_model->getGroupDeivce(5).back().title, QStringLiteral("phone c2"));
    QCOMPARE(m_model->getDeviceInfoById("c1").title, QString::fromUtf8("新名字"));
}

void TstGroupDeviceModel::renameOfAnUnknownPhoneEmitsNothing()
{
    apitest::storePhones({{"a1", 1}});
    EventLog log;
    log.watch(m_model, &ZELGroupDeviceModel::sigDeviceInfoChanged, "sigDeviceInfoChanged");
    // No stored phone has id 123, so nothing changes and no signal follows.
    m_model->updateDeviceName(123, QStringLiteral("x"));
    QVERIFY(log.events.isEmpty());
}

void TstGroupDeviceModel::clearEmitsNothing()
{
    m_model->updateGroup({makeGroup(1, -3)});
    apitest::storePhones({{"a1", 1}});
    EventLog log;
    log.watch(m_model, &ZELGroupDeviceModel::sigGroupChanged, "sigGroupChanged");
    m_model->clear();
    // clear empties the lists without emitting sigGroupChanged.
    QVERIFY(log.events.isEmpty());
    QVERIFY(m_model->getGroupList().empty());
    QVERIFY(m_model->getAllDevice().empty());
    // After clear, the lookup finds nothing either, so its state is emptied along with the lists.
    QCOMPARE(m_model->getDeviceInfoById("a1").cid, QString());
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, which needs no GUI.
QTEST_GUILESS_MAIN(TstGroupDeviceModel)
#include "tst_groupdevicemodel.moc"
