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

QStringList describe(const std::list<device_group> &groups)
{
    QStringList out;
    for (const device_group &g : groups)
        out << QStringLiteral("%1/%2/%3").arg(g.id).arg(g.sorting).arg(g.num);
    return out;
}

} // namespace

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
    void renameChangesTheFirstCopyOnly();
    void renameOfAnUnknownPhoneEmitsNothing();
    void clearEmitsNothing();

private:
    testkit::TempAppFolder m_folder;
    ZELGroupDeviceModel *m_model = nullptr;
};

void TstGroupDeviceModel::initTestCase()
{
    LogicStruct::registerMetaTypes();
    ZELLogicThreadPool::instance()->init();
    m_model = ZELGroupDeviceModel::instance();
    QCOMPARE(m_model->thread(), ZELLogicThreadPool::instance()->getGroupDeviceThread());
}

void TstGroupDeviceModel::init()
{
    apitest::Environment::clearModels();
}

void TstGroupDeviceModel::updateGroupAddsFixedGroupsInDisplayOrder_data()
{
    QTest::addColumn<std::list<device_group>>("server");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("no groups") << std::list<device_group>{} << QStringList{"-2/-2/0", "-3/-1/0"};
    QTest::newRow("default group first") << std::list<device_group>{makeGroup(1, -3), makeGroup(5, 0), makeGroup(9, 0)}
                                         << QStringList{"1/-3/0", "-2/-2/0", "-3/-1/0", "5/0/0", "9/0/0"};
    QTest::newRow("server order breaks ties")
        << std::list<device_group>{makeGroup(9, 2), makeGroup(7, 0), makeGroup(8, 0)}
        << QStringList{"-2/-2/0", "-3/-1/0", "7/0/0", "8/0/0", "9/2/0"};
    QTest::newRow("server group before a fixed one of equal sorting")
        << std::list<device_group>{makeGroup(4, -2, 3)} << QStringList{"4/-2/3", "-2/-2/0", "-3/-1/0"};
}

void TstGroupDeviceModel::updateGroupAddsFixedGroupsInDisplayOrder()
{
    QFETCH(std::list<device_group>, server);
    QFETCH(QStringList, stored);
    EventLog log;
    log.watch(m_model, &ZELGroupDeviceModel::sigGroupChanged, "sigGroupChanged");
    m_model->updateGroup(server);
    QCOMPARE(describe(m_model->getGroupList()), stored);
    QCOMPARE(log.events, QStringList{"sigGroupChanged()"});
}

void TstGroupDeviceModel::fixedGroupsAreNamedAndNeverDoubled()
{
    const std::list<device_group> server{makeGroup(1, -3)};
    m_model->updateGroup(server);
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
    apitest::storePhones({{"a1", 1}, {"a2", 1}, {"x3", -3}});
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
    QCOMPARE(describe(m_model->getGroupList()), (QStringList{"1/-3/9", "-2/-2/0", "-3/-1/1", "5/0/4"}));
}

void TstGroupDeviceModel::getGroupDeivceOfAnUnknownGroupIsEmpty()
{
    apitest::storePhones({{"a1", 1}, {"b1", 5}});
    QVERIFY(m_model->getGroupDeivce(42).empty());
    QCOMPARE(m_model->getGroupDeivce(5).front().cid, QStringLiteral("b1"));
    QCOMPARE(int(m_model->getAllDevice().size()), 2);
}

void TstGroupDeviceModel::lookupFindsFixedGroupsFirst()
{
    apitest::storePhones({{"c1", 5}, {"c1", -3}, {"d1", 1}});
    QCOMPARE(m_model->getDeviceInfoById("c1").userDeviceGroupId, qint64(-3));
    QCOMPARE(m_model->getDeviceInfoById("d1").userDeviceGroupId, qint64(1));
    QCOMPARE(m_model->getDeviceInfoById("D1").cid, QString()); // exact, case-sensitive
}

void TstGroupDeviceModel::lookupOfAnUnknownPhoneGivesTheDefaultRecord()
{
    apitest::storePhones({{"a1", 1}});
    const LogicStruct::device_node n = m_model->getDeviceInfoById("nope");
    QCOMPARE(n.cid, QString());
    QCOMPARE(n.id, qint64(-1));
    QCOMPARE(n.dmsstatus, -1);
    QCOMPARE(n.deviceStatus, -1);
    QCOMPARE(n.userDeviceGroupId, qint64(-1));
}

void TstGroupDeviceModel::renameChangesTheFirstCopyOnly()
{
    LogicStruct::device_node inFixed = makePhone({"c1", -3});
    LogicStruct::device_node inGroup = inFixed;
    inGroup.userDeviceGroupId = 5;
    apitest::storePhones(std::list<LogicStruct::device_node>{inGroup, inFixed});
    EventLog log;
    log.watch(m_model, &ZELGroupDeviceModel::sigDeviceInfoChanged, "sigDeviceInfoChanged");
    m_model->updateDeviceName(inFixed.id, QString::fromUtf8("新名字"));
    QCOMPARE(log.events, QStringList{QString::fromUtf8("sigDeviceInfoChanged(c1:新名字)")});
    QCOMPARE(m_model->getGroupDeivce(-3).front().title, QString::fromUtf8("新名字"));
    QCOMPARE(m_model->getGroupDeivce(5).front().title, QStringLiteral("phone c1"));
    QCOMPARE(m_model->getDeviceInfoById("c1").title, QString::fromUtf8("新名字"));
}

void TstGroupDeviceModel::renameOfAnUnknownPhoneEmitsNothing()
{
    apitest::storePhones({{"a1", 1}});
    EventLog log;
    log.watch(m_model, &ZELGroupDeviceModel::sigDeviceInfoChanged, "sigDeviceInfoChanged");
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
    QVERIFY(log.events.isEmpty());
    QVERIFY(m_model->getGroupList().empty());
    QVERIFY(m_model->getAllDevice().empty());
    QCOMPARE(m_model->getDeviceInfoById("a1").cid, QString());
}

QTEST_GUILESS_MAIN(TstGroupDeviceModel)
#include "tst_groupdevicemodel.moc"
