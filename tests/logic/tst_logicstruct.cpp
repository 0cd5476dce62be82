// The records as the reply parsers fill them from real-looking server JSON:
// defaults, missing keys, ids as numbers or numeric strings, wrong types,
// group order, app counts, the Baidu session values, and records crossing
// threads in queued signals under their registered names.
#include "logicstruct.h"
#include "zelkepttexts.h"
#include "zelhttpdata.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

using namespace LogicStruct;

namespace {

QJsonObject object(const char *json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s", qPrintable(error.errorString()));
    return doc.object();
}

// Every field of a phone record by name, so tables can name the field they check.
const QHash<QString, std::function<QVariant(const device_node &)>> &phoneFieldTable()
{
    static const QHash<QString, std::function<QVariant(const device_node &)>> fields = {
        {"can_renew", [](const device_node &d) { return QVariant(d.can_renew); }},
        {"category", [](const device_node &d) { return QVariant(d.category); }},
        {"cloudDeviceStatus", [](const device_node &d) { return QVariant(d.cloudDeviceStatus); }},
        {"device_type", [](const device_node &d) { return QVariant(d.device_type); }},
        {"gpStatus", [](const device_node &d) { return QVariant(d.gpStatus); }},
        {"ram", [](const device_node &d) { return QVariant(d.ram); }},
        {"rom", [](const device_node &d) { return QVariant(d.rom); }},
        {"status", [](const device_node &d) { return QVariant(d.status); }},
        {"dmsstatus", [](const device_node &d) { return QVariant(d.dmsstatus); }},
        {"fileUploadMapperId", [](const device_node &d) { return QVariant(d.fileUploadMapperId); }},
        {"id", [](const device_node &d) { return QVariant(d.id); }},
        {"interfaceId", [](const device_node &d) { return QVariant(d.interfaceId); }},
        {"remain_time", [](const device_node &d) { return QVariant(d.remain_time); }},
        {"service_end_time", [](const device_node &d) { return QVariant(d.service_end_time); }},
        {"service_start_time", [](const device_node &d) { return QVariant(d.service_start_time); }},
        {"user_id", [](const device_node &d) { return QVariant(d.user_id); }},
        {"userDeviceGroupId", [](const device_node &d) { return QVariant(d.userDeviceGroupId); }},
        {"deviceStatus", [](const device_node &d) { return QVariant(d.deviceStatus); }},
        {"belongMachineRoom", [](const device_node &d) { return QVariant(d.belongMachineRoom); }},
        {"cid", [](const device_node &d) { return QVariant(d.cid); }},
        {"countDown", [](const device_node &d) { return QVariant(d.countDown); }},
        {"dmsmattersNeedAttention", [](const device_node &d) { return QVariant(d.dmsmattersNeedAttention); }},
        {"dmstitle", [](const device_node &d) { return QVariant(d.dmstitle); }},
        {"feeName", [](const device_node &d) { return QVariant(d.feeName); }},
        {"feeNameSmallUrl", [](const device_node &d) { return QVariant(d.feeNameSmallUrl); }},
        {"grantAccount", [](const device_node &d) { return QVariant(d.grantAccount); }},
        {"groupCode", [](const device_node &d) { return QVariant(d.groupCode); }},
        {"logisticsStatus", [](const device_node &d) { return QVariant(d.logisticsStatus); }},
        {"phoneStatus", [](const device_node &d) { return QVariant(d.phoneStatus); }},
        {"providerMachineCode", [](const device_node &d) { return QVariant(d.providerMachineCode); }},
        {"romType", [](const device_node &d) { return QVariant(d.romType); }},
        {"romVersionCode", [](const device_node &d) { return QVariant(d.romVersionCode); }},
        {"romVersionName", [](const device_node &d) { return QVariant(d.romVersionName); }},
        {"screen_image_uri", [](const device_node &d) { return QVariant(d.screen_image_uri); }},
        {"serviceId", [](const device_node &d) { return QVariant(d.serviceId); }},
        {"specName", [](const device_node &d) { return QVariant(d.specName); }},
        {"title", [](const device_node &d) { return QVariant(d.title); }},
    };
    return fields;
}

QVariant field(const device_node &n, const QString &name)
{
    const auto &fields = phoneFieldTable();
    if (!fields.contains(name))
        qFatal("no field %s", qPrintable(name));
    return fields.value(name)(n);
}

// Replies as the server sends them, kept beside the test.
QJsonObject sample(const char *name)
{
    static const QJsonObject samples = [] {
        QFile file(QFINDTESTDATA("data/replies.json"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("test data missing");
        return QJsonDocument::fromJson(file.readAll()).object();
    }();
    return samples.value(QLatin1String(name)).toObject();
}

} // namespace

class TstLogicStruct : public QObject
{
    Q_OBJECT

signals:
    void sigDevices(std::list<LogicStruct::device_node> devices);
    void sigGroups(std::list<LogicStruct::device_group> groups);
    void sigApps(std::list<LogicStruct::app_info> apps);
    void sigNode(LogicStruct::device_node node);

private slots:
    void initTestCase();

    void fullPhoneIsParsed();
    void phoneFields_data();
    void phoneFields();
    void phoneListReaderReadsLikeTheParser();
    void groupIsParsed_data();
    void groupIsParsed();
    void groupsSortStablyBySorting();
    void appListCountsOnlyDeveloperModeOne();
    void appDetailReadsStatus();
    void baiduSession_data();
    void baiduSession();
    void recordsCrossThreadsInQueuedSignals();
};

void TstLogicStruct::initTestCase()
{
    registerMetaTypes();
    registerMetaTypes();
}

void TstLogicStruct::fullPhoneIsParsed()
{
    const device_node n = parseDeviceNode(sample("fullPhone"));
    QCOMPARE(n.can_renew, 1);
    QCOMPARE(n.category, 3);
    QCOMPARE(n.cloudDeviceStatus, 2);
    QCOMPARE(n.device_type, 1);
    QCOMPARE(n.gpStatus, 0);
    QCOMPARE(n.ram, 4);
    QCOMPARE(n.rom, 64);
    QCOMPARE(n.status, 1);
    QCOMPARE(n.dmsstatus, 0);
    QCOMPARE(n.fileUploadMapperId, 5566);
    QCOMPARE(n.id, Q_INT64_C(1790000000000000123));
    QCOMPARE(n.interfaceId, 77);
    QCOMPARE(n.remain_time, 2592000);
    QCOMPARE(n.service_end_time, Q_INT64_C(1767225600000));
    QCOMPARE(n.service_start_time, Q_INT64_C(1764633600000));
    QCOMPARE(n.user_id, 900123);
    QCOMPARE(n.userDeviceGroupId, 1);
    QCOMPARE(n.deviceStatus, 1);
    QCOMPARE(n.belongMachineRoom, QStringLiteral("华东一区"));
    QCOMPARE(n.cid, QStringLiteral("ACP2411120001"));
    QCOMPARE(n.countDown, QStringLiteral("30天"));
    QCOMPARE(n.dmsmattersNeedAttention, QString());
    QCOMPARE(n.dmstitle, QStringLiteral("维护通知"));
    QCOMPARE(n.feeName, QStringLiteral("标准版"));
    QCOMPARE(n.feeNameSmallUrl, QStringLiteral("https://img.example.test/fee.png"));
    QCOMPARE(n.grantAccount, QStringLiteral("13900000000"));
    QCOMPARE(n.groupCode, QStringLiteral("G1"));
    QCOMPARE(n.logisticsStatus, QStringLiteral("done"));
    QCOMPARE(n.phoneStatus, QStringLiteral("running"));
    QCOMPARE(n.providerMachineCode, QStringLiteral("PM-9"));
    QCOMPARE(n.romType, QStringLiteral("android-a10"));
    QCOMPARE(n.romVersionCode, QStringLiteral("1001"));
    QCOMPARE(n.romVersionName, QStringLiteral("1.0.1"));
    QCOMPARE(n.screen_image_uri, QStringLiteral("https://img.example.test/shot/ACP2411120001.jpg"));
    QCOMPARE(n.serviceId, QStringLiteral("S-42"));
    QCOMPARE(n.specName, QStringLiteral("8核4G"));
    QCOMPARE(n.title, QStringLiteral("我的云机1"));
}

void TstLogicStruct::phoneFields_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("missing integer is 0, not -1") << QByteArray(R"({"cid":"c"})") << "category" << QVariant(0);
    QTest::newRow("missing id is 0") << QByteArray(R"({"cid":"c"})") << "id" << QVariant(0LL);
    QTest::newRow("missing text is empty") << QByteArray(R"({"id":1})") << "title" << QVariant(QString());
    QTest::newRow("no grantInfo: deviceStatus 0") << QByteArray(R"({"cid":"c"})") << "deviceStatus" << QVariant(0);
    QTest::newRow("no grantInfo: grantAccount empty")
        << QByteArray(R"({"cid":"c"})") << "grantAccount" << QVariant(QString());
    QTest::newRow("grantInfo null") << QByteArray(R"({"grantInfo":null})") << "deviceStatus" << QVariant(0);
    QTest::newRow("grantInfo a string") << QByteArray(R"({"grantInfo":"{\"deviceStatus\":2}"})") << "deviceStatus"
                                        << QVariant(0);
    QTest::newRow("grantInfo authorised by other")
        << QByteArray(R"({"grantInfo":{"deviceStatus":2,"grantAccount":"a@b.c"}})") << "deviceStatus" << QVariant(2);
    QTest::newRow("can_renew true") << QByteArray(R"({"can_renew":true})") << "can_renew" << QVariant(1);
    QTest::newRow("can_renew number 1") << QByteArray(R"({"can_renew":1})") << "can_renew" << QVariant(0);
    QTest::newRow("can_renew string") << QByteArray(R"({"can_renew":"true"})") << "can_renew" << QVariant(0);
    QTest::newRow("id as numeric string") << QByteArray(R"({"id":"123456789012"})") << "id"
                                          << QVariant(123456789012LL);
    QTest::newRow("id as number") << QByteArray(R"({"id":123456789012})") << "id" << QVariant(123456789012LL);
    QTest::newRow("group id as string") << QByteArray(R"({"userDeviceGroupId":"-3"})") << "userDeviceGroupId"
                                        << QVariant(-3LL);
    QTest::newRow("id as other text") << QByteArray(R"({"id":"abc"})") << "id" << QVariant(0LL);
    QTest::newRow("id null") << QByteArray(R"({"id":null})") << "id" << QVariant(0LL);
    QTest::newRow("id as JSON true") << QByteArray(R"({"id":true})") << "id" << QVariant(1LL);
    QTest::newRow("id as JSON false") << QByteArray(R"({"id":false})") << "id" << QVariant(0LL);
    QTest::newRow("id as an array") << QByteArray(R"({"id":[7]})") << "id" << QVariant(0LL);
    QTest::newRow("category as numeric string") << QByteArray(R"({"category":"3"})") << "category" << QVariant(0);
    QTest::newRow("fractional integer") << QByteArray(R"({"ram":3.5})") << "ram" << QVariant(0);
    QTest::newRow("number under a text key") << QByteArray(R"({"countDown":30})") << "countDown"
                                             << QVariant(QString());
    QTest::newRow("cid as number") << QByteArray(R"({"cid":12345})") << "cid" << QVariant(QString());
    QTest::newRow("maintenance") << QByteArray(R"({"dmsstatus":1})") << "dmsstatus" << QVariant(1);
    QTest::newRow("members the record does not know, around it")
        << QByteArray(R"({"aaa":1,"Title":"T","title":"t","titles":"x","zzz":{"title":"y"}})") << "title"
        << QVariant(QStringLiteral("t"));
    QTest::newRow("member named in another script") << QByteArray(R"({"标题":"x","id":7,"名":1})") << "id"
                                                    << QVariant(7LL);
    QTest::newRow("repeated member: the last one counts")
        << QByteArray(R"({"cid":"a","title":"t","cid":"b"})") << "cid" << QVariant(QStringLiteral("b"));
}

void TstLogicStruct::phoneFields()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    const device_node n = parseDeviceNode(object(json.constData()));
    const QVariant got = ::field(n, field);
    if (expected.type() == QVariant::String)
        QCOMPARE(got.toString(), expected.toString());
    else
        QCOMPARE(got.toLongLong(), expected.toLongLong());
}

void TstLogicStruct::phoneListReaderReadsLikeTheParser()
{
    // Texts that repeat, alternate over more values than the reader keeps,
    // differ only in case or in how the JSON spells them, change type, or are
    // unique to each phone (ids, names, addresses).
    QByteArray json = "[";
    for (int i = 0; i < 60; ++i) {
        QByteArray phone = "{\"belongMachineRoom\":\"\xe5\x8d\x8e\xe4\xb8\x9c\",\"cid\":\"QR" + QByteArray::number(i) + "\"";
        phone += ",\"romType\":\"R" + QByteArray::number(i % 3) + "\"";
        phone += ",\"romVersionName\":\"V" + QByteArray::number(i % 6) + "\"";
        phone += i % 2 ? ",\"feeName\":\"std\"" : ",\"feeName\":\"STD\"";
        phone += i % 3 ? ",\"specName\":\"caf\xc3\xa9\"" : ",\"specName\":\"caf\\u00e9\"";
        if (i % 13 != 0) {
            const QByteArray countDown = i % 7 == 0    ? "30"
                                         : i % 11 == 0 ? "null"
                                         : i % 5 == 0  ? "\"\""
                                                       : "\"29d\"";
            phone += ",\"countDown\":" + countDown;
        }
        phone += ",\"phoneStatus\":\"" + QByteArray(i < 30 ? "s" + QByteArray::number(i) : "running") + "\"";
        phone += ",\"grantInfo\":{\"deviceStatus\":" + QByteArray::number(i % 3) + ",\"grantAccount\":\"a@b.c\"}";
        phone += ",\"id\":" + QByteArray::number(1000 + i) + ",\"ram\":4,\"title\":\"\xe4\xba\x91" +
                 QByteArray::number(i) + "\",\"zz\":\"x\"}";
        json += (i ? "," : "") + phone;
    }
    json += "]";
    QJsonParseError error;
    const QJsonArray phones = QJsonDocument::fromJson(json, &error).array();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(phones.size(), 60);

    DeviceNodeReader reader;
    std::vector<device_node> read;
    for (const QJsonValue &phone : phones) {
        const device_node got = reader.read(phone.toObject());
        const device_node expected = parseDeviceNode(phone.toObject());
        const auto &fields = phoneFieldTable();
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
            const QVariant a = it.value()(got), b = it.value()(expected);
            QVERIFY2(a == b && a.toString().isNull() == b.toString().isNull(),
                     qPrintable(QStringLiteral("%1 of %2: %3, not %4").arg(it.key(), expected.cid, a.toString(), b.toString())));
        }
        read.push_back(got);
    }
    QCOMPARE(read[7].countDown, QString());
    QCOMPARE(read[10].countDown, QString(""));
    QCOMPARE(read[0].specName, QString::fromUtf8("caf\xc3\xa9"));
    // A repeated text is one string from its second phone on, however far
    // apart the phones are.
    QCOMPARE(read.back().belongMachineRoom.constData(), read[1].belongMachineRoom.constData());
    QCOMPARE(read.front().belongMachineRoom, read[1].belongMachineRoom);
    QCOMPARE(read[59].romType.constData(), read[5].romType.constData());
    QCOMPARE(read[59].romVersionName, QStringLiteral("V5"));
    // Texts that come again are kept for the program's life; copies of them
    // count no reference. The time left changes with time: shared, not kept.
    QVERIFY(ZELKeptTexts::isKept(read.back().belongMachineRoom));
    QVERIFY(ZELKeptTexts::isKept(read[59].romType));
    QCOMPARE(read[2].countDown.constData(), read[1].countDown.constData());
    QVERIFY(!ZELKeptTexts::isKept(read[1].countDown));
    QVERIFY(!ZELKeptTexts::isKept(read[3].title));
    QVERIFY(!ZELKeptTexts::isKept(parseDeviceNode(phones[59].toObject()).belongMachineRoom));
}

void TstLogicStruct::groupIsParsed_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("num");
    QTest::addColumn<int>("sorting");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<qint64>("userId");
    QTest::addColumn<QString>("name");

    QTest::newRow("full") << QByteArray(R"({"num":12,"sorting":2,"id":35,"userId":900123,"name":"游戏组",
                                            "updateTime":"2024-11-12 10:00:00","createTime":"2024-11-01 09:00:00"})")
                          << 12 << 2 << qint64(35) << qint64(900123) << "游戏组";
    QTest::newRow("ids as strings") << QByteArray(R"({"num":0,"sorting":1,"id":"1","userId":"900123","name":"默认分组"})")
                                    << 0 << 1 << qint64(1) << qint64(900123) << "默认分组";
    QTest::newRow("empty object") << QByteArray("{}") << 0 << 0 << qint64(0) << qint64(0) << "";
    QTest::newRow("wrong types") << QByteArray(R"({"num":"5","sorting":null,"id":[1],"name":7})") << 0 << 0
                                 << qint64(0) << qint64(0) << "";
}

void TstLogicStruct::groupIsParsed()
{
    QFETCH(QByteArray, json);
    const device_group g = parseDeviceGroup(object(json.constData()));
    QTEST(g.num, "num");
    QTEST(g.sorting, "sorting");
    QTEST(g.id, "id");
    QTEST(g.userId, "userId");
    QTEST(g.name, "name");
}

void TstLogicStruct::groupsSortStablyBySorting()
{
    std::list<device_group> groups;
    const std::pair<int, const char *> input[] = {{5, "e"}, {-2, "authorised"}, {1, "a"}, {-3, "default"},
                                                  {1, "b"}, {-1, "granted"}, {1, "c"}};
    for (const auto &g : input) {
        device_group group;
        group.sorting = g.first;
        group.name = QString::fromUtf8(g.second);
        groups.push_back(group);
    }
    groups.sort();
    QStringList names;
    for (const device_group &g : groups)
        names << g.name;
    QCOMPARE(names, (QStringList{"default", "authorised", "granted", "a", "b", "c", "e"}));
    device_group low;
    low.sorting = -3;
    device_group high;
    high.sorting = -2;
    QVERIFY(low < high);
    QVERIFY(!(high < low));
    QVERIFY(!(low < low));
}

void TstLogicStruct::appListCountsOnlyDeveloperModeOne()
{
    const device_app_info d = parseDeviceAppInfo(sample("appList"));
    QCOMPARE(d.cid, QStringLiteral("ACP1"));
    QCOMPARE(d.deviceName, QStringLiteral("云机A"));
    QCOMPARE(d.monitorAppsCount, 3);
    QCOMPARE(d.total, 5);
    QCOMPARE(d.rootAppsCount, 2);
    QStringList pkgs;
    for (const app_info &a : d.appList)
        pkgs << a.pkgName;
    QCOMPARE(pkgs, (QStringList{"com.tencent.mm", "com.two", "com.string", "", "com.last"}));
    const app_info &first = d.appList.front();
    QCOMPARE(first.monitorStatus, 1);
    QCOMPARE(first.label, QStringLiteral("微信"));
    QCOMPARE(first.appIcon, QStringLiteral("https://i.example.test/a.png"));
    QCOMPARE(first.versionCode, QStringLiteral("2400"));
    QCOMPARE(first.versionName, QStringLiteral("8.0.40"));

    const device_app_info noList = parseDeviceAppInfo(object(R"({"cid":"ACP2","appList":{"a":1}})"));
    QVERIFY(noList.appList.empty());
    QCOMPARE(noList.rootAppsCount, 0);

    const device_app_info copy = d;
    QCOMPARE(copy.appList.size(), d.appList.size());
    QCOMPARE(copy.appList.back().pkgName, QStringLiteral("com.last"));
}

void TstLogicStruct::appDetailReadsStatus()
{
    const app_info a = parseAppDetail(sample("appDetail"));
    QCOMPARE(a.monitorStatus, 0);
    QCOMPARE(a.rootStatus, 1);
    QCOMPARE(a.label, QStringLiteral("抖音"));
    QCOMPARE(a.pkgName, QStringLiteral("com.ss.android.ugc.aweme"));
    QCOMPARE(a.cid, QStringLiteral("ACP1"));

    const app_info listed = parseAppInfo(object(R"({"monitorStatus": 1, "rootStatus": 0, "status": 1})"));
    QCOMPARE(listed.monitorStatus, 1);
    QCOMPARE(listed.rootStatus, 0);
}

void TstLogicStruct::baiduSession_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<int>("userId");
    QTest::addColumn<QByteArray>("sessionId");
    QTest::addColumn<QByteArray>("padCode");
    QTest::addColumn<QByteArray>("controlIp");
    QTest::addColumn<int>("controlPort");

    QTest::newRow("full") << QByteArray(R"({"padCode":"PAD01","resultInfo":{"userId":42,"sessionId":"sess-1",
        "controlList":[{"controlInfoList":[{"controlIp":"10.0.0.8","controlPort":9000},
                                           {"controlIp":"10.0.0.9","controlPort":9001}]},
                       {"controlInfoList":[{"controlIp":"10.0.1.1","controlPort":1}]}]}})")
                          << 42 << QByteArray("sess-1") << QByteArray("PAD01") << QByteArray("10.0.0.8") << 9000;
    QTest::newRow("no control list keeps the previous address")
        << QByteArray(R"({"padCode":"PAD02","resultInfo":{"userId":7,"sessionId":"sess-2"}})") << 7
        << QByteArray("sess-2") << QByteArray("PAD02") << QByteArray("192.168.1.1") << 1234;
    QTest::newRow("empty control info list keeps the previous address")
        << QByteArray(R"({"resultInfo":{"sessionId":"s","controlList":[{"controlInfoList":[]}]}})") << 0
        << QByteArray("s") << QByteArray() << QByteArray("192.168.1.1") << 1234;
    QTest::newRow("no result info") << QByteArray(R"({"padCode":"P"})") << 0 << QByteArray() << QByteArray("P")
                                    << QByteArray("192.168.1.1") << 1234;
}

void TstLogicStruct::baiduSession()
{
    QFETCH(QByteArray, token);
    baiduyun_play_login_info previous;
    previous.controlIp = "192.168.1.1";
    previous.controlPort = 1234;
    previous.sessionId = "old";
    const baiduyun_play_login_info info = parseBaiduPlayLoginInfo(object(token.constData()), previous);
    QTEST(info.userId, "userId");
    QTEST(QByteArray::fromStdString(info.sessionId), "sessionId");
    QTEST(QByteArray::fromStdString(info.padCode), "padCode");
    QTEST(QByteArray::fromStdString(info.controlIp), "controlIp");
    QTEST(info.controlPort, "controlPort");
}

void TstLogicStruct::recordsCrossThreadsInQueuedSignals()
{
    std::list<device_node> gotDevices;
    std::list<device_group> gotGroups;
    std::list<app_info> gotApps;
    device_node gotNode;
    connect(this, &TstLogicStruct::sigDevices, this, [&](std::list<device_node> l) { gotDevices = l; },
            Qt::QueuedConnection);
    connect(this, &TstLogicStruct::sigGroups, this, [&](std::list<device_group> l) { gotGroups = l; },
            Qt::QueuedConnection);
    connect(this, &TstLogicStruct::sigApps, this, [&](std::list<app_info> l) { gotApps = l; }, Qt::QueuedConnection);
    connect(this, &TstLogicStruct::sigNode, this, [&](device_node n) { gotNode = n; }, Qt::QueuedConnection);

    std::unique_ptr<QThread> sender(QThread::create([this] {
        std::list<device_node> phones{parseDeviceNode(sample("fullPhone")), parseDeviceNode(object(R"({"cid":"B"})"))};
        std::list<device_group> list{parseDeviceGroup(object(R"({"id":"1","name":"默认分组"})"))};
        std::list<app_info> appList{parseAppInfo(object(R"({"pkgName":"com.a"})"))};
        emit sigDevices(phones);
        emit sigGroups(list);
        emit sigApps(appList);
        emit sigNode(phones.front());
    }));
    sender->start();
    QVERIFY(sender->wait(30000));
    QTRY_VERIFY_WITH_TIMEOUT(!gotNode.cid.isEmpty(), 30000);
    QCOMPARE(gotDevices.size(), size_t(2));
    QCOMPARE(gotDevices.front().title, QStringLiteral("我的云机1"));
    QCOMPARE(gotDevices.back().cid, QStringLiteral("B"));
    QCOMPARE(gotGroups.front().id, qint64(1));
    QCOMPARE(gotApps.front().pkgName, QStringLiteral("com.a"));
    QCOMPARE(gotNode.cid, QStringLiteral("ACP2411120001"));
}

QTEST_GUILESS_MAIN(TstLogicStruct)
#include "tst_logicstruct.moc"
