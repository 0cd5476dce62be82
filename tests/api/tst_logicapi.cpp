// The server API callers against the fake service: what each request puts on
// the wire, what each reply parser stores and emits, how every kind of failure
// is reported without touching the models, that a result reaches only the
// caller that sent it, and that a caller released with requests out still
// reads their answers before it goes.
#include "apifixture.h"
#include "zeldevicemodel.h"
#include "zelgroupdevicemodel.h"
#include "zelhttpmanage.h"
#include "zellogicdevice.h"
#include "zellogicgroup.h"
#include "zellogicthreadpool.h"
#include "zelrequesttypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using apitest::EventLog;
using apitest::ReplyWaiter;
using testkit::FakeService;
using testkit::RecordedRequest;

namespace {

// Passed to the fake at start-up and written as "businessSpace":5 into nearly every expected body
// and query below, so changing it means changing those literal rows as well.
constexpr int kBusinessSpace = 5;
// Only the time-out rows shorten the wait; every other request keeps the
// manager's own time-out, so a slow machine never turns an answer into a failure.
constexpr int kTimeoutMs = 700;
// The Content-Type header is compared byte for byte, so the charset suffix and its spelling must
// match exactly what the manager sends.
const QByteArray kJson = "application/json;charset=UTF-8";
const QByteArray kForm = "application/x-www-form-urlencoded;charset=UTF-8";
// Expected failure text when the reply carries no usable message. The failure rows use it for
// every kind except those marked appText.
const QString kNetwork = QString::fromUtf8("网络异常，请检查网络后重试");
// The network text that the app-detail and app-developer-mode callers report in place of kNetwork.
const QString kNetworkApps = QString::fromUtf8("网络异常请稍后重试");
// The message expected when the fake fails with a code and a message: the caller passes that
// message on instead of a network text.
const QString kRefusal = QString::fromUtf8("服务繁忙，请稍后再试");
// 2^53 + 1: the first integer a JSON double cannot hold.
constexpr qint64 kHugeId = 9007199254740993;
// The same id as text, for the calls that take ids as strings. The wire rows expect it back as
// exact digits, so it must never pass through a double.
const char kHugeIdText[] = "9007199254740993";

// Holds the manager's time-out for one scope. The destructor restores the old value, so a QVERIFY
// that returns early still leaves later tests with the normal time-out.
class ScopedTimeout
{
public:
    // m_old is read in the initialiser list before the body overwrites the value, so the restore
    // in the destructor brings back the time-out that was set before.
    explicit ScopedTimeout(int ms) : m_old(ZELHttpManage::instance()->timeoutMs())
    {
        ZELHttpManage::instance()->setTimeoutMs(ms);
    }
    ~ScopedTimeout() { ZELHttpManage::instance()->setTimeoutMs(m_old); }
    // Copying would restore the same saved value twice, possibly after another scope has changed
    // it, so copies are disabled.
    Q_DISABLE_COPY(ScopedTimeout)

private:
    // The time-out in milliseconds that was in force when this object was made.
    int m_old;
};

// One request made by a caller, by name, so the tables can name it.
using Call = std::function<void(ZELLogicGroup &, ZELLogicDevice &)>;

// Built once on first use. Every name a test passes must be a key here: value() of a missing key
// gives an empty std::function, and calling it throws std::bad_function_call.
const QHash<QString, Call> &calls()
{
    // The arguments here fix the expected wire rows. For example, groupDevices sends "1", "-2" and
    // "abc", which go out as [1,-2,0], so a non-numeric id is sent as 0.
    static const QHash<QString, Call> table = {
        {"groupList", [](ZELLogicGroup &g, ZELLogicDevice &) { g.requestGroupList(); }},
        {"groupDevices", [](ZELLogicGroup &g, ZELLogicDevice &) { g.requestGroupDevices({"1", "-2", "abc"}); }},
        {"addGroup", [](ZELLogicGroup &g, ZELLogicDevice &) { g.requestAddGroup(QString::fromUtf8("新分组")); }},
        {"groupDevicesHugeId", [](ZELLogicGroup &g, ZELLogicDevice &) { g.requestGroupDevices({kHugeIdText}); }},
        {"modifyGroup", [](ZELLogicGroup &g, ZELLogicDevice &) { g.requestModifyGroup(5, QString::fromUtf8("办公室")); }},
        {"modifyGroupHugeId",
         [](ZELLogicGroup &g, ZELLogicDevice &) { g.requestModifyGroup(kHugeId, QString::fromUtf8("办公室")); }},
        {"moveToGroup", [](ZELLogicGroup &g, ZELLogicDevice &) { g.requestChangeOperateDeviceToGroup(9); }},
        {"moveToGroupHugeId", [](ZELLogicGroup &g, ZELLogicDevice &) { g.requestChangeOperateDeviceToGroup(kHugeId); }},
        {"upgrade", [](ZELLogicGroup &g, ZELLogicDevice &) { g.requestUpgradeInfo(); }},
        {"appList", [](ZELLogicGroup &g, ZELLogicDevice &) { g.requestAppList(); }},
        {"deleteGroup", [](ZELLogicGroup &g, ZELLogicDevice &) { g.deleteGroup(5); }},
        {"customerService", [](ZELLogicGroup &g, ZELLogicDevice &) { g.requestCustomerServiceUrl(); }},
        {"launchApp", [](ZELLogicGroup &, ZELLogicDevice &d) { d.requestStartOperateDeivceApp("com.tencent.mm"); }},
        {"stopApp", [](ZELLogicGroup &, ZELLogicDevice &d) { d.requestStopOperateDeivceApp("com.tencent.mm"); }},
        {"uninstallApp", [](ZELLogicGroup &, ZELLogicDevice &d) { d.requestUninstallOperateDeivceApp("com.tencent.mm"); }},
        {"batchReset", [](ZELLogicGroup &, ZELLogicDevice &d) { d.requestBatchReset(); }},
        {"batchResetListed", [](ZELLogicGroup &, ZELLogicDevice &d) { d.requestBatchReset({"QRA0000002"}); }},
        {"batchReboot", [](ZELLogicGroup &, ZELLogicDevice &d) { d.requestBatchRestart(); }},
        {"openDev", [](ZELLogicGroup &, ZELLogicDevice &d) { d.requestBatchOpenDev(); }},
        {"closeDev", [](ZELLogicGroup &, ZELLogicDevice &d) { d.requestBatchCloseDev(); }},
        {"batchRename",
         [](ZELLogicGroup &, ZELLogicDevice &d) {
             // With "3" as the number, the body carries "num":"3" as a string next to the name.
             d.requestBatchRename({"QRA0000001", "QRB0000003"}, QString::fromUtf8("办公机"), "3");
         }},
        {"batchRenameNoNum",
         [](ZELLogicGroup &, ZELLogicDevice &d) {
             // An empty QString as the number drops the num key from the body altogether, as the
             // batchRenameNoNum row expects.
             d.requestBatchRename({"QRA0000001", "QRB0000003"}, QString::fromUtf8("办公机"), QString());
         }},
        {"serch", [](ZELLogicGroup &, ZELLogicDevice &d) { d.requestSerchDeviceByCidOrName(QString::fromUtf8("云机")); }},
        {"rename", [](ZELLogicGroup &, ZELLogicDevice &d) { d.requestRenameDevice(880001, QString::fromUtf8("我的云机")); }},
        {"renameHugeId",
         [](ZELLogicGroup &, ZELLogicDevice &d) { d.requestRenameDevice(kHugeId, QString::fromUtf8("我的云机")); }},
        {"changeRoot",
         [](ZELLogicGroup &, ZELLogicDevice &d) {
             // The package names travel as one comma-joined string. A failed request echoes that
             // same string back in sigChangeRoot.
             d.requestChangeAppRootModel("com.tencent.mm,com.taobao.taobao", "QRA0000001");
         }},
        {"shake", [](ZELLogicGroup &, ZELLogicDevice &d) { d.requestShakeAndStop("QRA0000001"); }},
        {"shakeSync",
         [](ZELLogicGroup &, ZELLogicDevice &d) {
             // In sync mode the shake goes to every operated phone, not just the cid given, so the
             // query lists QRA0000001%2CQRB0000003.
             ZELDeviceModel::instance()->setSyncOperate(true);
             d.requestShakeAndStop("QRA0000001");
             // Switched back straight after the call, so the setting does not leak into later rows
             // or tests that share the model singleton.
             ZELDeviceModel::instance()->setSyncOperate(false);
         }},
        {"appDetail", [](ZELLogicGroup &, ZELLogicDevice &d) { d.requestDeviceDetail(12, "QRA0000001"); }},
        {"reboot", [](ZELLogicGroup &, ZELLogicDevice &d) { d.requestRebootDevice("QRA0000001"); }},
        {"rebootEncoded", [](ZELLogicGroup &, ZELLogicDevice &d) { d.requestRebootDevice(QString::fromUtf8("a b,c/云~")); }},
        {"reset", [](ZELLogicGroup &, ZELLogicDevice &d) { d.requestResetDevice("QRA0000001"); }},
    };
    // Returns a reference to the one static table, so each lookup does not rebuild it.
    return table;
}

} // namespace

// Qt Test runs init() before every slot below and creates each slot's callers afresh, so no caller
// outlives the test that made it.
class TstLogicApi : public QObject
{
    Q_OBJECT

private slots:
    // Starts the fake service once for the whole run.
    void initTestCase();
    // Puts the fake account and both model singletons back into the sample state before each test.
    void init();

    void pathTableMatchesTheService_data();
    void pathTableMatchesTheService();
    void emptyBaseUrlLeavesThePathAlone();
    void requestOnTheWire_data();
    void requestOnTheWire();

    void refreshChainStoresGroupsThenPhones();
    void groupListParserPutsTheDefaultGroupFirst();
    void emptyGroupListStillAsksForTheHeldGroups();
    void phonesOfBothSdksAreParsed();
    void appListFillsTheDeviceModel();
    void appDetailReadsStatusAsDeveloperMode();
    void serchFindsPhonesLikeTheGroupList();
    void renameChangesTheModelBeforeTheSignal();
    void batchRenameAndGroupChangesAskForARefresh_data();
    void batchRenameAndGroupChangesAskForARefresh();
    void changeRootEchoesTheApps();
    void outcomeSignals_data();
    void outcomeSignals();
    void shakeReportsNothing();
    void upgradeAndCustomerServiceReadTheResult();
    void replyReadsAsItsDecodedText_data();
    void replyReadsAsItsDecodedText();
    void customerServiceAddressWhateverTheCode_data();
    void customerServiceAddressWhateverTheCode();

    void failures_data();
    void failures();
    void refusedPhonesReplyKeepsPhonesAndSelection();

    // Checks that results go only to the caller that sent them.
    void eachCallerGetsOnlyItsOwnResults();
    void resultOfADeletedCallerReachesNoNewerCaller();
    void callersThatGoWhileResultsAreBroadcastLeaveNothingBehind();
    void aReleasedCallerGoesOnceItsRequestsAreAnswered_data();
    void aReleasedCallerGoesOnceItsRequestsAreAnswered();

private:
    // Creates fresh callers, runs one named call and waits for its replies.
    bool run(const QString &call, int replies = 1);

    // Shared by every test: the fake service, its recorded requests and the client's configuration
    // pointing at it.
    apitest::Environment m_env;
};

void TstLogicApi::initTestCase()
{
    // If the fake cannot start, the whole run stops here rather than each test failing on its own.
    QVERIFY(m_env.start(kBusinessSpace));
}

void TstLogicApi::init()
{
    // Failures set by a previous test are cleared first; otherwise the refresh below could fail.
    m_env.fake.clearFailures();
    m_env.fake.loadSampleAccount();
    apitest::Environment::clearModels();
    // Fills the models from the sample account through the real refresh chain, so every test
    // starts from parsed data.
    QVERIFY(m_env.refresh());
    // Requests made by the refresh are dropped, so each test sees only the requests it makes
    // itself.
    m_env.fake.clearRequests();
}

// Returns whether the expected number of results arrived. The callers are released either way, so
// a failed wait leaves nothing alive for the next test.
bool TstLogicApi::run(const QString &call, int replies)
{
    auto *group = new ZELLogicGroup;
    auto *device = new ZELLogicDevice;
    ReplyWaiter groupWaiter(group);
    ReplyWaiter deviceWaiter(device);
    // The lambda decides which of the two callers actually sends anything. The other one simply
    // records no results.
    calls().value(call)(*group, *device);
    // Results are counted across both callers, because a named call may run on either. The
    // 10-second cap keeps a lost reply from hanging the run.
    const bool answered =
        QTest::qWaitFor([&] { return groupWaiter.results.size() + deviceWaiter.results.size() >= replies; }, 10000) &&
        groupWaiter.wait(0) && deviceWaiter.wait(0);
    // deleteLater lets each caller be destroyed from its own thread's event loop, after results
    // already queued to it have been handled.
    group->deleteLater();
    device->deleteLater();
    return answered;
}

// --- the request table ---------------------------------------------------------------

void TstLogicApi::pathTableMatchesTheService_data()
{
    // Covers one value below the range and values past the highest type used, so unknown types
    // must also map to the path the fake gives them.
    QTest::addColumn<int>("type");
    for (int type = -1; type <= 110; ++type)
        QTest::addRow("type %d", type) << type;
}

void TstLogicApi::pathTableMatchesTheService()
{
    QFETCH(int, type);
    // The path is compared in Latin-1 bytes against the fake's route table, which is the same
    // table the wire tests use.
    QCOMPARE(ZELLogicBase::getRequestPath(type).toLatin1(), FakeService::route(type).path);
    // The full URL is the configured base URL with the path appended unchanged.
    QCOMPARE(ZELLogicBase::getRequestUrl(type), m_env.fake.baseUrl() + QString::fromLatin1(FakeService::route(type).path));
}

void TstLogicApi::emptyBaseUrlLeavesThePathAlone()
{
    // Points the client at an empty base URL to read the bare path.
    m_env.configure(QString(), kBusinessSpace);
    const QString url = ZELLogicBase::getRequestUrl(104);
    // The base URL is restored before the comparison. A failing QCOMPARE returns from the slot,
    // and doing it after would leave every later test without a server.
    m_env.configure(m_env.fake.baseUrl(), kBusinessSpace);
    QCOMPARE(url, QStringLiteral("/cloud_device/reboot"));
}

void TstLogicApi::requestOnTheWire_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("rawQuery");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");

    // The expected order of the cids differs from the order addOperateDevice gets in
    // requestOnTheWire, so these rows pin the order the model keeps, not the order of adding.
    const QByteArray cids = "QRA0000001,QRB0000003";
    auto row = [](const char *name, const char *call, int type, const QByteArray &query, const QByteArray &body,
                  const QByteArray &contentType) {
        QTest::newRow(name) << QString::fromLatin1(call) << type << query << body << contentType;
    };
    // The "abc" id from the call table goes out as 0, while "-2" keeps its sign.
    row("1 phones of groups", "groupDevices", 1, "", R"({"businessSpace":5,"id":[1,-2,0]})", kJson);
    // Expects all 17 digits of 2^53 + 1 in the body; a double would round it to 9007199254740992.
    row("1 phones of groups, id above 2^53", "groupDevicesHugeId", 1, "",
        R"({"businessSpace":5,"id":[9007199254740993]})", kJson);
    row("2 launch app", "launchApp", 2, "",
        R"({"businessSpace":5,"cids":")" + cids + R"(","packageName":"com.tencent.mm"})", kJson);
    row("3 stop app", "stopApp", 3, "", R"({"businessSpace":5,"cids":")" + cids + R"(","packageName":"com.tencent.mm"})",
        kJson);
    row("4 uninstall app", "uninstallApp", 4, "",
        R"({"businessSpace":5,"cids":")" + cids + R"(","packageName":"com.tencent.mm"})", kJson);
    row("5 batch reset", "batchReset", 5, "", R"({"businessSpace":5,"cids":")" + cids + R"(","rebootType":1})", kJson);
    row("5 batch reset of listed phones", "batchResetListed", 5, "",
        R"({"businessSpace":5,"cids":"QRA0000002","rebootType":1})", kJson);
    row("6 batch reboot", "batchReboot", 6, "", R"({"businessSpace":5,"cids":")" + cids + R"("})", kJson);
    // The developer-mode calls send a form body, with the comma encoded as %2C and the space key
    // and value exactly as written here, not kBusinessSpace.
    row("7 developer mode on", "openDev", 7, "", "cids=QRA0000001%2CQRB0000003&optType=1&bussinessSpace=0", kForm);
    row("8 developer mode off", "closeDev", 8, "", "cids=QRA0000001%2CQRB0000003&optType=2&bussinessSpace=0", kForm);
    // Batch rename is the one JSON body here without a businessSpace key.
    row("10 batch rename", "batchRename", 10, "",
        QString::fromUtf8(R"({"cidList":["QRA0000001","QRB0000003"],"name":"办公机","num":"3"})").toUtf8(), kJson);
    row("10 batch rename without number", "batchRenameNoNum", 10, "",
        QString::fromUtf8(R"({"cidList":["QRA0000001","QRB0000003"],"name":"办公机"})").toUtf8(), kJson);
    row("11 add group", "addGroup", 11, "", QString::fromUtf8(R"({"businessSpace":5,"name":"新分组"})").toUtf8(), kJson);
    row("12 rename group", "modifyGroup", 12, "",
        QString::fromUtf8(R"({"businessSpace":5,"userDeviceGroups":[{"id":5,"name":"办公室"}]})").toUtf8(), kJson);
    row("12 rename group, id above 2^53", "modifyGroupHugeId", 12, "",
        QString::fromUtf8(R"({"businessSpace":5,"userDeviceGroups":[{"id":9007199254740993,"name":"办公室"}]})").toUtf8(),
        kJson);
    // The operated phones go out as their numeric ids (880001 is QRA0000001), not as cids.
    row("13 move to group", "moveToGroup", 13, "", R"({"businessSpace":5,"deviceIds":[880001,880003],"id":9})", kJson);
    row("13 move to group, id above 2^53", "moveToGroupHugeId", 13, "",
        R"({"businessSpace":5,"deviceIds":[880001,880003],"id":9007199254740993})", kJson);
    // The search asks for one page of up to 10000 phones.
    row("14 search", "serch", 14, "",
        QString::fromUtf8(R"({"businessSpace":5,"keyword":"云机","pageNum":1,"pageSize":10000})").toUtf8(), kJson);
    row("15 rename", "rename", 15, "",
        QString::fromUtf8(R"({"businessSpace":5,"name":"我的云机","userItemId":880001})").toUtf8(), kJson);
    row("15 rename, id above 2^53", "renameHugeId", 15, "",
        QString::fromUtf8(R"({"businessSpace":5,"name":"我的云机","userItemId":9007199254740993})").toUtf8(), kJson);
    row("16 developer mode of apps", "changeRoot", 16, "",
        R"({"apps":"com.tencent.mm,com.taobao.taobao","businessSpace":5,"cid":"QRA0000001"})", kJson);
    // Shake puts everything into the query and sends an empty body, yet still declares the form
    // content type.
    row("17 shake one", "shake", 17, "businessSpace=5&cids=QRA0000001", "", kForm);
    row("17 shake all operated in sync", "shakeSync", 17, "businessSpace=5&cids=QRA0000001%2CQRB0000003", "", kForm);
    // The client's channel and version fields are fixed in the query.
    row("18 upgrade", "upgrade", 18, "businessSpace=5&channel=vov001&clientType=8&versionCode=180&versionName=1.8.0",
        "", kForm);
    // cloudDeviceStatus is sent with an empty value, and the JSON content type is declared even
    // though the body is empty.
    row("101 group list", "groupList", 101, "businessSpace=5&cloudDeviceStatus=", "", kJson);
    row("102 app list", "appList", 102, "businessSpace=5", "", kJson);
    row("103 app detail", "appDetail", 103, "businessSpace=5&cid=QRA0000001&openId=12&type=2", "", kJson);
    row("104 reboot", "reboot", 104, "businessSpace=5&cid=QRA0000001", "", kJson);
    // Percent-encoding of the value: space becomes %20, comma %2C, slash %2F, and the CJK
    // character becomes its three UTF-8 bytes. The tilde is unreserved, so it is left as it is.
    row("104 reboot, value encoded", "rebootEncoded", 104, "businessSpace=5&cid=a%20b%2Cc%2F%E4%BA%91~", "", kJson);
    row("105 reset", "reset", 105, "businessSpace=5&cid=QRA0000001&reboot_type=1", "", kJson);
    row("106 delete group", "deleteGroup", 106, "businessSpace=5&id=5", "", kJson);
    row("107 customer service", "customerService", 107, "businessSpace=5", "", kJson);
}

// Compares only the first request the call sends with the expected method, path, query, body and
// headers. The reply is not awaited.
void TstLogicApi::requestOnTheWire()
{
    QFETCH(QString, call);
    QFETCH(int, type);
    QFETCH(QByteArray, rawQuery);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);

    // Two operated phones give the batch and move calls their cids; the order of adding is the
    // reverse of what the rows expect.
    ZELDeviceModel::instance()->addOperateDevice(QStringList{"QRB0000003", "QRA0000001"});
    // Anything the model change triggered is dropped, so first() below is the call's own request.
    m_env.fake.clearRequests();
    auto *group = new ZELLogicGroup;
    auto *device = new ZELLogicDevice;
    calls().value(call)(*group, *device);
    // Waits for the request to reach the fake, not for the answer. The callers may be released
    // before the reply is read.
    QVERIFY(m_env.fake.waitForRequests(1));
    group->deleteLater();
    device->deleteLater();

    const RecordedRequest got = m_env.fake.requests().first();
    const FakeService::Route route = FakeService::route(type);
    QCOMPARE(got.method, route.method);
    QCOMPARE(got.path, route.path);
    QCOMPARE(got.rawQuery, rawQuery);
    QCOMPARE(got.body, body);
    QCOMPARE(got.header("Content-Type"), contentType);
    // Every request must carry the session token in the auth_info cookie.
    QCOMPARE(got.header("Cookie"), QByteArray("auth_info=") + apitest::kToken);
}

// --- parsers ----------------------------------------------------------------------------------

void TstLogicApi::refreshChainStoresGroupsThenPhones()
{
    // The models are emptied first, so the ids in the phones request can only come from the group
    // list just parsed.
    apitest::Environment::clearModels();
    auto *group = new ZELLogicGroup;
    ReplyWaiter waiter(group);
    EventLog log;
    log.watch(ZELGroupDeviceModel::instance(), &ZELGroupDeviceModel::sigGroupChanged, "model.sigGroupChanged");
    log.watch(ZELDeviceModel::instance(), &ZELDeviceModel::sigRefreshSelectState, "device.sigRefreshSelectState");
    log.watch(group, &ZELLogicGroup::sigGroupChanged, "sigGroupChanged");
    log.watch(group, &ZELLogicGroup::sigRefresh, "sigRefresh");
    log.watch(group, &ZELLogicGroup::sigInitDeviceSucc, "sigInitDeviceSucc");
    log.watch(group, &ZELLogicGroup::sigInitDeviceFailed, "sigInitDeviceFailed");
    group->requestGroupList();
    // Two results on one caller: the group list, then the phones request that its parser sends.
    QVERIFY(waiter.wait(2));
    group->deleteLater();

    const QList<RecordedRequest> sent = m_env.fake.requests();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).path, QByteArray("/deviceGroup/list"));
    QCOMPARE(sent.at(1).path, QByteArray("/pc/deviceGroup/listGroupsDevices"));
    // The server lists groups 1, 5 and 9. The parser adds -2 and -3 itself, and all five go into
    // the phones request.
    QCOMPARE(sent.at(1).body, QByteArray(R"({"businessSpace":5,"id":[1,-2,-3,5,9]})"));
    // The model emits sigGroupChanged after each of the two replies. The caller's own signals come
    // only once the phones are in: change, refresh(true), then success.
    QCOMPARE(log.events, (QStringList{"model.sigGroupChanged()", "device.sigRefreshSelectState()",
                                      "model.sigGroupChanged()", "sigGroupChanged()", "sigRefresh(true)",
                                      "sigInitDeviceSucc()"}));

    QStringList groups;
    for (const auto &g : ZELGroupDeviceModel::instance()->getGroupList())
        groups << QStringLiteral("%1 %2 %3").arg(g.id).arg(g.name).arg(g.num);
    // Each entry reads "id name count". The two added groups each hold one phone here.
    QCOMPARE(groups, (QStringList{QString::fromUtf8("1 默认分组 3"), QString::fromUtf8("-2 被授权设备 1"),
                                  QString::fromUtf8("-3 已授权设备 1"), QString::fromUtf8("5 办公 3"),
                                  QString::fromUtf8("9 游戏 2")}));
    QStringList phones;
    for (const auto &n : ZELGroupDeviceModel::instance()->getGroupDeivce(5))
        phones << n.cid;
    // Phones keep the order the server gives within a group.
    QCOMPARE(phones, (QStringList{"QRA0000004", "QRB0000005", "QRA0000006"}));
}

void TstLogicApi::groupListParserPutsTheDefaultGroupFirst()
{
    // Only the three groups added here exist, with the default group added in the middle.
    m_env.fake.clearAccount();
    m_env.fake.addGroup(7, QString::fromUtf8("七"), 0);
    m_env.fake.addGroup(1, QString::fromUtf8("默认分组"), 12);
    m_env.fake.addGroup(8, QString::fromUtf8("八"), 0);
    QVERIFY(m_env.refresh());
    QList<qint64> ids;
    QList<int> sortings;
    for (const auto &g : ZELGroupDeviceModel::instance()->getGroupList()) {
        ids << g.id;
        sortings << g.sorting;
    }
    // Group 1 is moved to the front and followed by the added -2 and -3. The server's other groups
    // keep their order after them.
    QCOMPARE(ids, (QList<qint64>{1, -2, -3, 7, 8}));
    // The three leading groups get sorting values -3, -2 and -1, which places them before the
    // server groups at 0.
    QCOMPARE(sortings, (QList<int>{-3, -2, -1, 0, 0}));
}

void TstLogicApi::emptyGroupListStillAsksForTheHeldGroups()
{
    // Snapshot of both models while the sample account is still loaded.
    const QString before = apitest::modelSnapshot();
    m_env.fake.clearAccount();
    m_env.fake.clearRequests();
    QVERIFY(m_env.refresh());
    // The server now lists no groups, but the phones request still names the five groups the model
    // held.
    QCOMPARE(m_env.fake.requestsTo("/pc/deviceGroup/listGroupsDevices").value(0).body,
             QByteArray(R"({"businessSpace":5,"id":[1,-2,-3,5,9]})"));
    // The groups stay; the server now lists no phone in them.
    QVERIFY(before != apitest::modelSnapshot());
    // getGroupList's size is a size_t, so the expected value is cast to match the QCOMPARE types.
    QCOMPARE(ZELGroupDeviceModel::instance()->getGroupList().size(), size_t(5));
    QVERIFY(ZELGroupDeviceModel::instance()->getGroupDeivce(1).empty());

    // With the models also emptied, nothing is held, so the id list goes out empty.
    apitest::Environment::clearModels();
    m_env.fake.clearRequests();
    QVERIFY(m_env.refresh());
    QCOMPARE(m_env.fake.requestsTo("/pc/deviceGroup/listGroupsDevices").value(0).body,
             QByteArray(R"({"businessSpace":5,"id":[]})"));
}

void TstLogicApi::phonesOfBothSdksAreParsed()
{
    ZELGroupDeviceModel *model = ZELGroupDeviceModel::instance();
    // A phone from the sample account, read back field by field as the group-devices parser stored
    // it.
    const auto maker = model->getDeviceInfoById("QRA0000001");
    QCOMPARE(maker.id, qint64(880001));
    QCOMPARE(maker.cloudDeviceStatus, 1);
    QCOMPARE(maker.userDeviceGroupId, qint64(1));
    QCOMPARE(maker.romType, QStringLiteral("A11-V4-arm64"));
    QCOMPARE(maker.can_renew, 1);
    QCOMPARE(maker.deviceStatus, 0);
    // The screenshot is stored as a full address under the fake's base URL.
    QCOMPARE(maker.screen_image_uri, m_env.fake.baseUrl() + "/screenshot/QRA0000001.jpg");
    QCOMPARE(maker.title, QString::fromUtf8("云机-0001"));

    const auto baidu = model->getDeviceInfoById("QRB0000003");
    // This phone carries the other status and type values, and its spec name is read as well.
    QCOMPARE(baidu.cloudDeviceStatus, 2);
    QCOMPARE(baidu.device_type, 3);
    QCOMPARE(baidu.specName, QString::fromUtf8("8核6G"));

    // A phone granted to this account sits in group -2, with a deviceStatus of 2 and the account
    // masked as the server sends it.
    const auto grantedIn = model->getDeviceInfoById("QRB0000010");
    QCOMPARE(grantedIn.userDeviceGroupId, qint64(-2));
    QCOMPARE(grantedIn.deviceStatus, 2);
    QCOMPARE(grantedIn.grantAccount, QStringLiteral("186****7311"));

    // dmsstatus is read for this phone as well.
    QCOMPARE(model->getDeviceInfoById("QRA0000006").dmsstatus, 1);
}

void TstLogicApi::appListFillsTheDeviceModel()
{
    EventLog log;
    log.watch(ZELDeviceModel::instance(), &ZELDeviceModel::sigDeviceAppInfoChanged, "sigDeviceAppInfoChanged");
    // The sample account answers the app list through run(), which waits for one result.
    QVERIFY(run("appList"));
    // One model signal for the whole list, not one per phone.
    QCOMPARE(log.events, QStringList{"sigDeviceAppInfoChanged()"});
    const auto odd = ZELDeviceModel::instance()->getDeviceAppInfo("QRA0000001");
    QCOMPARE(odd.cid, QStringLiteral("QRA0000001"));
    QCOMPARE(odd.total, 3);
    QCOMPARE(odd.rootAppsCount, 2);
    QCOMPARE(odd.deviceName, QString::fromUtf8("云机-0001"));
    // The int cast lets QCOMPARE match types with the container's size.
    QCOMPARE(int(odd.appList.size()), 3);
    QCOMPARE(odd.appList.front().label, QString::fromUtf8("微信"));
    QCOMPARE(ZELDeviceModel::instance()->getDeviceAppInfo("QRA0000002").rootAppsCount, 1);
    // A phone missing from the app list reply gives a default entry, whose cid is empty.
    QCOMPARE(ZELDeviceModel::instance()->getDeviceAppInfo("QRA0000006").cid, QString());
}

void TstLogicApi::appDetailReadsStatusAsDeveloperMode()
{
    auto *device = new ZELLogicDevice;
    ReplyWaiter waiter(device);
    std::list<LogicStruct::app_info> apps;
    // The waiter is the context, so the lambda is disconnected when the waiter goes, before the
    // captured list goes out of scope.
    connect(device, &ZELLogicDevice::sigDeviceAppDetail, &waiter,
            [&](bool, QString, std::list<LogicStruct::app_info> list) { apps = list; });
    device->requestDeviceDetail(100234, "QRA0000001");
    QVERIFY(waiter.wait(1));
    device->deleteLater();
    QCOMPARE(int(apps.size()), 3);
    QCOMPARE(apps.front().pkgName, QStringLiteral("com.tencent.mm"));
    // The reply's status field is what ends up in rootStatus; the first app reads 1 and the last
    // reads 0.
    QCOMPARE(apps.front().rootStatus, 1);
    QCOMPARE(apps.front().monitorStatus, 0);
    QCOMPARE(apps.back().rootStatus, 0);
}

void TstLogicApi::serchFindsPhonesLikeTheGroupList()
{
    auto *device = new ZELLogicDevice;
    ReplyWaiter waiter(device);
    std::list<LogicStruct::device_node> found;
    EventLog log;
    log.watch(device, &ZELLogicDevice::sigSerch, "sigSerch");
    // Keeps the list the signal carries, to compare each phone with what the model holds.
    connect(device, &ZELLogicDevice::sigSerch, &waiter,
            [&](bool, QString, std::list<LogicStruct::device_node> list) { found = list; });
    // A lowercase keyword. The fake returns the four QRB phones for it.
    device->requestSerchDeviceByCidOrName("qrb");
    QVERIFY(waiter.wait(1));
    device->deleteLater();
    // The event shows success, an empty message, the list size and the keyword echoed back.
    QCOMPARE(log.events, QStringList{"sigSerch(true,,[4],qrb)"});
    QStringList cids;
    for (const auto &n : found) {
        cids << n.cid;
        const auto stored = ZELGroupDeviceModel::instance()->getDeviceInfoById(n.cid);
        QCOMPARE(n.title, stored.title);
        // Each phone found matches the stored entry for the same cid in title and group, and has
        // status 2.
        QCOMPARE(n.cloudDeviceStatus, 2);
        QCOMPARE(n.userDeviceGroupId, stored.userDeviceGroupId);
    }
    // Results keep the fake's order, so the phone in group -2 comes first.
    QCOMPARE(cids, (QStringList{"QRB0000010", "QRB0000003", "QRB0000005", "QRB0000008"}));
}

void TstLogicApi::renameChangesTheModelBeforeTheSignal()
{
    auto *device = new ZELLogicDevice;
    ReplyWaiter waiter(device);
    QString nameWhenSignalled;
    EventLog log;
    log.watch(ZELGroupDeviceModel::instance(), &ZELGroupDeviceModel::sigDeviceInfoChanged, "sigDeviceInfoChanged");
    log.watch(device, &ZELLogicDevice::sigRename, "sigRename");
    // Reads the model at the moment the signal arrives, which shows whether the model was updated
    // before the signal was emitted.
    connect(device, &ZELLogicDevice::sigRename, &waiter, [&] {
        nameWhenSignalled = ZELGroupDeviceModel::instance()->getDeviceInfoById("QRA0000001").title;
    });
    device->requestRenameDevice(880001, QString::fromUtf8("我的云机"));
    QVERIFY(waiter.wait(1));
    device->deleteLater();
    // The model's change comes first, then the caller's success signal with an empty message.
    QCOMPARE(log.events, (QStringList{QString::fromUtf8("sigDeviceInfoChanged(QRA0000001:我的云机)"), "sigRename(true,)"}));
    QCOMPARE(nameWhenSignalled, QString::fromUtf8("我的云机"));
}

void TstLogicApi::batchRenameAndGroupChangesAskForARefresh_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("signal");
    QTest::newRow("batch rename") << "batchRename" << "sigBatchOperate(true,)";
    QTest::newRow("add group") << "addGroup" << "sigNewGroup(true,)";
    QTest::newRow("rename group") << "modifyGroup" << "sigModifyGroup(true,)";
    QTest::newRow("delete group") << "deleteGroup" << "sigDeleteGroup(true,)";
    QTest::newRow("move phones") << "moveToGroup" << "sigMoveDeviceToGroup(true,)";
}

void TstLogicApi::batchRenameAndGroupChangesAskForARefresh()
{
    QFETCH(QString, call);
    QFETCH(QString, signal);
    // One operated phone gives the batch rename and move calls a target.
    ZELDeviceModel::instance()->addOperateDevice(QStringLiteral("QRA0000001"));
    const QString before = apitest::modelSnapshot();
    EventLog log;
    log.watch(ZELGroupDeviceModel::instance(), &ZELGroupDeviceModel::sigNeedRefreshRequest, "sigNeedRefreshRequest");
    auto *group = new ZELLogicGroup;
    auto *device = new ZELLogicDevice;
    ReplyWaiter groupWaiter(group), deviceWaiter(device);
    log.watch(group, &ZELLogicGroup::sigNewGroup, "sigNewGroup");
    log.watch(group, &ZELLogicGroup::sigModifyGroup, "sigModifyGroup");
    log.watch(group, &ZELLogicGroup::sigDeleteGroup, "sigDeleteGroup");
    log.watch(group, &ZELLogicGroup::sigMoveDeviceToGroup, "sigMoveDeviceToGroup");
    log.watch(device, &ZELLogicDevice::sigBatchOperate, "sigBatchOperate");
    calls().value(call)(*group, *device);
    // Exactly one result across both callers; each row's call uses only one of them.
    QVERIFY(QTest::qWaitFor([&] { return groupWaiter.results.size() + deviceWaiter.results.size() == 1; }, 10000));
    QVERIFY(groupWaiter.wait(0) && deviceWaiter.wait(0));
    group->deleteLater();
    device->deleteLater();
    // The model only asks for a refresh, and does so before the caller reports success.
    QCOMPARE(log.events, (QStringList{"sigNeedRefreshRequest()", signal}));
    // The lists change only through the refresh that the controller asks for.
    QCOMPARE(apitest::modelSnapshot(), before);
}

// Two concurrent requests on one caller. Each success signal echoes the apps of its own request.
void TstLogicApi::changeRootEchoesTheApps()
{
    auto *device = new ZELLogicDevice;
    ReplyWaiter waiter(device);
    EventLog log;
    log.watch(device, &ZELLogicDevice::sigChangeRoot, "sigChangeRoot");
    device->requestChangeAppRootModel("com.tencent.mm", "QRA0000001");
    device->requestChangeAppRootModel("com.taobao.taobao", "QRA0000002");
    QVERIFY(waiter.wait(2));
    device->deleteLater();
    // The two replies may arrive in either order, so the events are sorted before comparing.
    log.events.sort();
    QCOMPARE(log.events, (QStringList{"sigChangeRoot(true,,com.taobao.taobao)", "sigChangeRoot(true,,com.tencent.mm)"}));
    // The fake's stored status for the first app of QRA0000001 reads 0 after the requests.
    QCOMPARE(m_env.fake.apps("QRA0000001").at(0).toObject().value("rootStatus").toInt(), 0);
}

void TstLogicApi::outcomeSignals_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("signal");
    QTest::newRow("launch") << "launchApp" << "sigBatchOperate(true,)";
    QTest::newRow("stop") << "stopApp" << "sigBatchOperate(true,)";
    QTest::newRow("uninstall") << "uninstallApp" << "sigBatchOperate(true,)";
    QTest::newRow("batch reset") << "batchReset" << "sigBatchOperate(true,)";
    QTest::newRow("batch reboot") << "batchReboot" << "sigBatchOperate(true,)";
    QTest::newRow("developer mode on") << "openDev" << "sigOpenRoot(true,)";
    QTest::newRow("developer mode off") << "closeDev" << "sigCloseRoot(true,)";
    QTest::newRow("reboot") << "reboot" << "sigReboot(true,)";
    QTest::newRow("reset") << "reset" << "sigReset(true,)";
    // The encoded cid is unknown to the fake, so it refuses with a message that the caller passes
    // on.
    QTest::newRow("reboot refused") << "rebootEncoded" << QString::fromUtf8("sigReboot(false,设备不存在)");
}

void TstLogicApi::outcomeSignals()
{
    QFETCH(QString, call);
    QFETCH(QString, signal);
    // Two operated phones give the batch calls their cids.
    ZELDeviceModel::instance()->addOperateDevice(QStringList{"QRA0000001", "QRA0000002"});
    auto *group = new ZELLogicGroup;
    auto *device = new ZELLogicDevice;
    // Only the device caller is waited on, because every row here calls through it.
    ReplyWaiter waiter(device);
    EventLog log;
    log.watch(device, &ZELLogicDevice::sigBatchOperate, "sigBatchOperate");
    log.watch(device, &ZELLogicDevice::sigOpenRoot, "sigOpenRoot");
    log.watch(device, &ZELLogicDevice::sigCloseRoot, "sigCloseRoot");
    log.watch(device, &ZELLogicDevice::sigReboot, "sigReboot");
    log.watch(device, &ZELLogicDevice::sigReset, "sigReset");
    calls().value(call)(*group, *device);
    QVERIFY(waiter.wait(1));
    group->deleteLater();
    device->deleteLater();
    // Exactly one signal, and no other outcome signal, for each call.
    QCOMPARE(log.events, QStringList{signal});
}

// A shake succeeds on the wire without any outcome signal.
void TstLogicApi::shakeReportsNothing()
{
    auto *device = new ZELLogicDevice;
    ReplyWaiter waiter(device);
    EventLog log;
    log.watch(device, &ZELLogicDevice::sigBatchOperate, "sigBatchOperate");
    log.watch(device, &ZELLogicDevice::sigReboot, "sigReboot");
    device->requestShakeAndStop("QRA0000001");
    QVERIFY(waiter.wait(1));
    device->deleteLater();
    // err 0 means the exchange itself succeeded; the silence is not a failure.
    QCOMPARE(waiter.results.first().err, 0);
    QVERIFY(log.events.isEmpty());
}

void TstLogicApi::upgradeAndCustomerServiceReadTheResult()
{
    // Both values are set in the fake before the requests, so the signals can be checked word for
    // word.
    m_env.fake.setUpgradeInfo(2, "https://dl.example.invalid/zelInstall.exe", "1.9.6");
    m_env.fake.setCustomerServiceUrl("https://kf.example.invalid/chat?id=7");
    auto *group = new ZELLogicGroup;
    ReplyWaiter waiter(group);
    EventLog log;
    log.watch(group, &ZELLogicGroup::sigUpgradeInfoCallBack, "sigUpgradeInfoCallBack");
    log.watch(group, &ZELLogicGroup::sigCustomerServiceCallBack, "sigCustomerServiceCallBack");
    group->requestUpgradeInfo();
    // wait takes a running total: 1 after the first request, 2 once the second is answered.
    QVERIFY(waiter.wait(1));
    group->requestCustomerServiceUrl();
    QVERIFY(waiter.wait(2));
    group->deleteLater();
    // The upgrade signal carries its number, URL and version as the fake returns them, and the
    // customer-service signal carries the address.
    QCOMPARE(log.events, (QStringList{"sigUpgradeInfoCallBack(2,https://dl.example.invalid/zelInstall.exe,1.9.6)",
                                      "sigCustomerServiceCallBack(https://kf.example.invalid/chat?id=7)"}));
}

void TstLogicApi::replyReadsAsItsDecodedText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");
    const auto reply = [](const QByteArray &url) {
        // Builds a customer-service reply whose skipAddress is the given bytes, inserted
        // unescaped.
        return QByteArray(R"({"code":10000,"result":{"customer_service":{"skipAddress":")") + url + R"("}}})";
    };
    // As the HTTP library decodes a body: the whole of it.
    const auto decoded = [](const QByteArray &bytes) { return QString::fromUtf8(bytes.constData(), bytes.size()); };
    // The address is written as escaped UTF-8 bytes, so the source encoding cannot change the
    // data.
    const QByteArray utf8 = reply("https://kf.example.invalid/\xe5\xae\xa2\xe6\x9c\x8d");
    QTest::newRow("UTF-8") << utf8 << decoded(utf8) << QString::fromUtf8("https://kf.example.invalid/客服");
    const QByteArray notUtf8 = reply("https://kf.example.invalid/\xff");
    // A lone 0xff is invalid UTF-8 and decodes to the replacement character U+FFFD.
    QTest::newRow("not UTF-8") << notUtf8 << decoded(notUtf8) << QStringLiteral("https://kf.example.invalid/\uFFFD");
    // An explicit length of 30 keeps the NUL: 28 characters up to "a", then the NUL and "b".
    const QByteArray withNul = reply(QByteArray("https://kf.example.invalid/a\0b", 30));
    QTest::newRow("NUL inside a text") << withNul << decoded(withNul)
                                       << QString::fromLatin1("https://kf.example.invalid/a\0b", 30);
    // The raw bytes are empty and only the decoded text is set: the parser must read the text
    // field.
    QTest::newRow("text without its bytes") << QByteArray() << decoded(utf8)
                                            << QString::fromUtf8("https://kf.example.invalid/客服");
    QTest::newRow("text with a NUL, without its bytes") << QByteArray() << decoded(withNul)
                                                        << QString::fromLatin1("https://kf.example.invalid/a\0b", 30);
}

namespace {

// What the customer-service parser reports for a reply body, handed to it as
// the HTTP library would hand it over.
QStringList customerServiceEvents(const QByteArray &bytes, const QString &text)
{
    // A fresh caller with no request out. Its reply is delivered by hand instead of through the
    // network.
    auto *group = new ZELLogicGroup;
    EventLog log;
    log.watch(group, &ZELLogicGroup::sigCustomerServiceCallBack, "sigCustomerServiceCallBack");
    ZELHttpData::request_result result;
    result.type = ZELRequest::CustomerService;
    // Setting the owner to this caller's id makes the result count as its own.
    result.owner = group->ownerId();
    result.responseData = bytes;
    result.response = text;
    // Calls the reply slot by name with the default connection type, so it runs in the caller's
    // thread whichever thread that is.
    QMetaObject::invokeMethod(group, "sltGetCallBack", Q_ARG(ZELHttpData::request_result, result));
    // If nothing arrives within the wait, the returned empty list makes the caller's QCOMPARE
    // fail.
    QTest::qWaitFor([&] { return !log.events.isEmpty(); }, testkit::kEventWaitMs);
    group->deleteLater();
    return log.events;
}

} // namespace

void TstLogicApi::replyReadsAsItsDecodedText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, url);
    QCOMPARE(customerServiceEvents(bytes, text), QStringList{"sigCustomerServiceCallBack(" + url + ")"});
}

void TstLogicApi::customerServiceAddressWhateverTheCode_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("url");
    QTest::newRow("accepted") << QByteArray(R"({"code":10000,"result":{"customer_service":{"skipAddress":"https://kf.example.invalid/a"}}})")
                              << "https://kf.example.invalid/a";
    QTest::newRow("refused, with an address")
        << QByteArray(R"({"code":500,"msg":"busy","result":{"customer_service":{"skipAddress":"https://kf.example.invalid/b"}}})")
        << "https://kf.example.invalid/b";
    // Without an address in the reply, the signal still fires, with an empty string.
    QTest::newRow("refused, without one") << QByteArray(R"({"code":500,"msg":"busy"})") << "";
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << "";
}

void TstLogicApi::customerServiceAddressWhateverTheCode()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, url);
    // Here the text is simply the bytes decoded as UTF-8.
    QCOMPARE(customerServiceEvents(reply, QString::fromUtf8(reply)), QStringList{"sigCustomerServiceCallBack(" + url + ")"});
}

// --- failures ---------------------------------------------------------------------------------

void TstLogicApi::failures_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("replies");
    QTest::addColumn<QStringList>("expected"); // "%1" stands for the message

    // One kind of request: its call, its route type, how many results it produces and the events
    // it must emit on failure.
    struct Kind
    {
        const char *name;
        const char *call;
        int type;
        int replies;
        QStringList events;
        // When true, the network text is kNetworkApps instead of kNetwork.
        bool appText;
    };
    // In "phones of groups" the group list is answered and only the phones request (type 1) fails,
    // so two results arrive. App list reports nothing.
    const QList<Kind> kinds = {
        {"reboot", "reboot", 104, 1, {"sigReboot(false,%1)"}, false},
        {"app detail", "appDetail", 103, 1, {"sigDeviceAppDetail(false,%1,[0])"}, true},
        {"apps developer mode", "changeRoot", 16, 1,
         {"sigChangeRoot(false,%1,com.tencent.mm,com.taobao.taobao)"}, true},
        {"rename", "rename", 15, 1, {"sigRename(false,%1)"}, false},
        {"batch rename", "batchRename", 10, 1, {"sigBatchOperate(false,%1)"}, false},
        {"developer mode on", "openDev", 7, 1, {"sigOpenRoot(false,%1)"}, false},
        {"search", "serch", 14, 1, {"sigSerch(false,%1,[0],云机)"}, false},
        {"add group", "addGroup", 11, 1, {"sigNewGroup(false,%1)"}, false},
        {"group list", "groupList", 101, 1, {"sigErr(%1)", "sigRefresh(false)", "sigInitDeviceFailed()"}, false},
        {"phones of groups", "groupList", 1, 2, {"sigErr(%1)", "sigRefresh(false)", "sigInitDeviceFailed()"}, false},
        {"app list", "appList", 102, 1, {}, false},
        {"upgrade", "upgrade", 18, 1, {"sigUpgradeInfoCallBack(-1,,)"}, false},
        {"customer service", "customerService", 107, 1, {"sigCustomerServiceCallBack()"}, false},
    };
    // One way the fake can fail a path.
    struct Mode
    {
        const char *name;
        FakeService::Failure failure;
    };
    const QList<Mode> modes = {
        {"not JSON", FakeService::Failure::NotJson},
        {"JSON array", FakeService::Failure::NotAnObject},
        {"no code", FakeService::Failure::MissingCode},
        {"code 500 with msg", FakeService::Failure::CodeWithMsg},
        {"code 500 without msg", FakeService::Failure::CodeWithoutMsg},
        {"code 500 empty msg", FakeService::Failure::CodeWithEmptyMsg},
        {"404", FakeService::Failure::NotFound},
        {"500 page", FakeService::Failure::ServerError},
        {"time-out", FakeService::Failure::Never},
        {"hang-up", FakeService::Failure::CloseWithoutReply},
    };
    // Every kind is crossed with every mode: 13 × 10 rows.
    for (const Kind &k : kinds) {
        for (const Mode &m : modes) {
            // Only a refusal with a message passes the server's text through. Every other failure
            // shows the fixed network text.
            const QString msg = m.failure == FakeService::Failure::CodeWithMsg ? kRefusal
                                                                             : (k.appText ? kNetworkApps : kNetwork);
            QStringList expected;
            for (const QString &e : k.events)
                expected << QString(e).replace(QLatin1String("%1"), msg);
            QTest::addRow("%s, %s", k.name, m.name)
                << int(m.failure) << FakeService::route(k.type).path << QString::fromLatin1(k.call) << k.replies
                << expected;
        }
    }
}

// Fails one path in one way, then checks the caller's signals, the time-out error where the
// request hangs, and that neither model changed.
void TstLogicApi::failures()
{
    QFETCH(int, failure);
    QFETCH(QByteArray, path);
    QFETCH(QString, call);
    QFETCH(int, replies);
    QFETCH(QStringList, expected);

    // A selection and a loaded app list give the snapshot content that a failed reply could
    // wrongly clear.
    ZELDeviceModel::instance()->selectDeviceByGroup(5);
    QVERIFY(run("appList"));
    // The snapshot is taken before the failure is set, so it holds the answered state.
    const QString before = apitest::modelSnapshot();
    m_env.fake.failPath(path, FakeService::Failure(failure));

    auto *group = new ZELLogicGroup;
    auto *device = new ZELLogicDevice;
    ReplyWaiter groupWaiter(group), deviceWaiter(device);
    EventLog log;
    // Model signals are watched as well, so any change a failed reply made to the models would
    // show up as an unexpected event.
    log.watch(ZELGroupDeviceModel::instance(), &ZELGroupDeviceModel::sigNeedRefreshRequest, "sigNeedRefreshRequest");
    log.watch(ZELGroupDeviceModel::instance(), &ZELGroupDeviceModel::sigDeviceInfoChanged, "sigDeviceInfoChanged");
    log.watch(ZELDeviceModel::instance(), &ZELDeviceModel::sigDeviceAppInfoChanged, "sigDeviceAppInfoChanged");
    log.watch(ZELDeviceModel::instance(), &ZELDeviceModel::sigStopPlay, "sigStopPlay");
    log.watch(group, &ZELLogicGroup::sigErr, "sigErr");
    log.watch(group, &ZELLogicGroup::sigRefresh, "sigRefresh");
    log.watch(group, &ZELLogicGroup::sigInitDeviceFailed, "sigInitDeviceFailed");
    log.watch(group, &ZELLogicGroup::sigInitDeviceSucc, "sigInitDeviceSucc");
    log.watch(group, &ZELLogicGroup::sigNewGroup, "sigNewGroup");
    log.watch(group, &ZELLogicGroup::sigUpgradeInfoCallBack, "sigUpgradeInfoCallBack");
    log.watch(group, &ZELLogicGroup::sigCustomerServiceCallBack, "sigCustomerServiceCallBack");
    log.watch(device, &ZELLogicDevice::sigReboot, "sigReboot");
    log.watch(device, &ZELLogicDevice::sigDeviceAppDetail, "sigDeviceAppDetail");
    log.watch(device, &ZELLogicDevice::sigChangeRoot, "sigChangeRoot");
    log.watch(device, &ZELLogicDevice::sigRename, "sigRename");
    log.watch(device, &ZELLogicDevice::sigBatchOperate, "sigBatchOperate");
    log.watch(device, &ZELLogicDevice::sigOpenRoot, "sigOpenRoot");
    log.watch(device, &ZELLogicDevice::sigSerch, "sigSerch");
    const bool timesOut = FakeService::Failure(failure) == FakeService::Failure::Never;
    // Holds nullptr for every mode except time-out, so only the hanging request gets the short
    // wait. The old time-out comes back when the slot returns.
    std::unique_ptr<ScopedTimeout> shortTimeout(timesOut ? new ScopedTimeout(kTimeoutMs) : nullptr);
    calls().value(call)(*group, *device);
    QVERIFY(QTest::qWaitFor([&] { return groupWaiter.results.size() + deviceWaiter.results.size() >= replies; }, 10000));
    QVERIFY(groupWaiter.wait(0) && deviceWaiter.wait(0));
    group->deleteLater();
    device->deleteLater();

    // The group's last result is preferred when it has one; otherwise the device caller produced
    // the reply.
    const ZELHttpData::request_result last =
        groupWaiter.results.isEmpty() ? deviceWaiter.results.last() : groupWaiter.results.last();
    if (timesOut)
        QCOMPARE(last.err, int(QNetworkReply::TimeoutError));
    QCOMPARE(log.events, expected);
    // No failure mode may alter either model.
    QCOMPARE(apitest::modelSnapshot(), before);
}

void TstLogicApi::refusedPhonesReplyKeepsPhonesAndSelection()
{
    // Everything is selected, to check that a failed phones reply keeps the selection.
    ZELDeviceModel::instance()->selectAll();
    const int selected = ZELDeviceModel::instance()->getSelectDeviceNum();
    // The group list itself was answered: its groups carry the server's new
    // counts. Everything else stays as it was.
    const auto withoutGroups = [] {
        QStringList lines = apitest::modelSnapshot().split(QLatin1Char('\n'));
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const QString &line) { return line.startsWith(QLatin1String("group ")); }),
                    lines.end());
        return lines;
    };
    const QStringList before = withoutGroups();
    // One phone leaves the account, and the phones request is refused with an empty message.
    m_env.fake.removePhone("QRA0000001");
    m_env.fake.failPath("/pc/deviceGroup/listGroupsDevices", FakeService::Failure::CodeWithEmptyMsg);
    // The group list itself succeeds, but the refresh as a whole reports failure.
    QVERIFY(!m_env.refresh());
    QCOMPARE(withoutGroups(), before);
    // Group 1 held three phones; the answered group list already counts two.
    QCOMPARE(ZELGroupDeviceModel::instance()->getGroupList().front().num, 2);

    m_env.fake.clearFailures();
    // Once the phones request succeeds, the removed phone leaves both the selection and the
    // operated set.
    QVERIFY(m_env.refresh());
    QCOMPARE(ZELDeviceModel::instance()->getSelectDeviceNum(), selected - 1);
    QVERIFY(!ZELDeviceModel::instance()->isDeviceOperate("QRA0000001"));
}

// --- delivery ----------------------------------------------------------------------------------

void TstLogicApi::eachCallerGetsOnlyItsOwnResults()
{
    auto *first = new ZELLogicDevice;
    auto *second = new ZELLogicDevice;
    // Owners must differ, since the results are matched by owner id.
    QVERIFY(first->ownerId() != second->ownerId());
    ReplyWaiter firstWaiter(first), secondWaiter(second);
    EventLog firstLog, secondLog;
    firstLog.watch(first, &ZELLogicDevice::sigReboot, "sigReboot");
    secondLog.watch(second, &ZELLogicDevice::sigReboot, "sigReboot");
    // Requests from the two callers interleave, so each must pick out its own results from the
    // shared stream.
    first->requestRebootDevice("QRA0000001");
    second->requestRebootDevice("QRA9999999");
    first->requestRebootDevice("QRA0000002");
    QVERIFY(firstWaiter.wait(2));
    QVERIFY(secondWaiter.wait(1));
    first->deleteLater();
    second->deleteLater();
    QCOMPARE(firstLog.events, (QStringList{"sigReboot(true,)", "sigReboot(true,)"}));
    // Only the second caller sees the refusal for the unknown cid.
    QCOMPARE(secondLog.events, QStringList{QString::fromUtf8("sigReboot(false,设备不存在)")});
}

// Callers come and go on their thread (a popup's caller goes with the popup)
// while results are broadcast from another thread. Nothing of a caller may
// stay behind; what would, LeakSanitizer reports (tools/asan.sh).
void TstLogicApi::callersThatGoWhileResultsAreBroadcastLeaveNothingBehind()
{
    // The loop is shortened under the sanitizer because each iteration costs more there.
    const int callers = testkit::kSanitizerBuild ? 5000 : 20000;
    QThread *callerThread = ZELLogicThreadPool::instance()->getLogicThread();
    // A helper living in the caller thread, used to run empty tasks there from the broadcaster.
    auto *onCallerThread = new QObject;
    onCallerThread->moveToThread(callerThread);
    ZELHttpData::request_result nobodys;
    nobodys.type = ZELRequest::Reboot;
    // Owner -1 belongs to no caller; each caller alive still receives the broadcast and must
    // ignore it.
    nobodys.owner = -1;
    std::atomic<bool> stop{false};
    std::atomic<int> broadcasts{0};
    // Emits from a plain std::thread, so each connected caller gets a queued call.
    std::thread broadcaster([&] {
        while (!stop) {
            emit ZELHttpManage::instance()->sigRequestRes(nobodys);
            // Every broadcast queues a call to every caller alive: now and
            // then the callers' thread catches up, so few wait at a time.
            if (++broadcasts % 8 == 0)
                QMetaObject::invokeMethod(onCallerThread, [] {}, Qt::BlockingQueuedConnection);
        }
    });
    for (int i = 0; i < callers; ++i) {
        auto *caller = new ZELLogicDevice;
        // The delete is queued to the caller's own thread, where it lands among the broadcasts
        // queued there.
        QMetaObject::invokeMethod(caller, [caller] { delete caller; }, Qt::QueuedConnection);
        // Every 64 callers the loop waits for the caller thread, so the deletions run while
        // broadcasts continue.
        if (i % 64 == 63)
            apitest::drainThread(callerThread);
    }
    // The broadcaster is joined before the helper is released, because its blocking calls target
    // that helper.
    stop = true;
    broadcaster.join();
    onCallerThread->deleteLater();
    // Runs the helper's deferred deletion and any broadcasts still queued.
    apitest::drainThread(callerThread);
    // At least one broadcast must have overlapped the callers for the test to mean anything.
    QVERIFY(broadcasts > 0);
}

void TstLogicApi::aReleasedCallerGoesOnceItsRequestsAreAnswered_data()
{
    // The empty row releases a caller with nothing out.
    QTest::addColumn<QString>("sent"); // what is out when the caller is released
    QTest::addColumn<QStringList>("events");
    QTest::newRow("nothing") << "" << QStringList();
    QTest::newRow("a group change") << "add" << QStringList{"sigNeedRefreshRequest()"};
    // The group list's parser sends the phones' request: both are read.
    QTest::newRow("the refresh chain") << "lists" << QStringList{"sigGroupChanged()"};
}

void TstLogicApi::aReleasedCallerGoesOnceItsRequestsAreAnswered()
{
    QFETCH(QString, sent);
    QFETCH(QStringList, events);
    // The delays keep the requests out while the caller is released.
    m_env.fake.setDelay("/deviceGroup/add", 200);
    m_env.fake.setDelay("/pc/deviceGroup/listGroupsDevices", 200);
    apitest::Environment::clearModels();
    EventLog log;
    log.watch(ZELGroupDeviceModel::instance(), &ZELGroupDeviceModel::sigNeedRefreshRequest, "sigNeedRefreshRequest");
    log.watch(ZELGroupDeviceModel::instance(), &ZELGroupDeviceModel::sigGroupChanged, "sigGroupChanged");
    auto *group = new ZELLogicGroup;
    QThread *callerThread = group->thread();
    // Gives the queued connection a receiver in this thread, so the flag is set here and not in
    // the caller thread.
    QObject here;
    bool gone = false;
    connect(group, &QObject::destroyed, &here, [&] { gone = true; }, Qt::QueuedConnection);
    if (sent == QLatin1String("add"))
        group->requestAddGroup(QStringLiteral("新分组"));
    else if (sent == QLatin1String("lists"))
        group->requestGroupList();
    // Releases the caller; it goes only after every request it sent has been answered.
    group->releaseWhenAnswered();
    QVERIFY(apitest::waitUntil([&] { return gone; }));
    // Handles whatever the caller thread still had queued before the events are checked.
    apitest::drainThread(callerThread);
    // The group list's own change signal comes first, then the phones'.
    log.events.removeDuplicates();
    QCOMPARE(log.events, events);
    if (sent == QLatin1String("lists"))
        QVERIFY(!ZELGroupDeviceModel::instance()->getGroupDeivce(1).empty());
    // The delays are removed so that later tests run undelayed.
    m_env.fake.setDelay("/deviceGroup/add", 0);
    m_env.fake.setDelay("/pc/deviceGroup/listGroupsDevices", 0);
}

void TstLogicApi::resultOfADeletedCallerReachesNoNewerCaller()
{
    // The newer caller is built at the very address of the older one, as the
    // allocator may do: a result must not find it by its sender's address.
    alignas(ZELLogicDevice) unsigned char storage[sizeof(ZELLogicDevice)];
    // A helper in the caller thread. The blocking calls below run work there and wait for it to
    // finish.
    QThread *callerThread = ZELLogicThreadPool::instance()->getLogicThread();
    auto *onCallerThread = new QObject;
    onCallerThread->moveToThread(callerThread);
    const auto onThatThread = [&](const std::function<void()> &work) {
        QMetaObject::invokeMethod(onCallerThread, work, Qt::BlockingQueuedConnection);
    };

    // The delay makes the reply arrive only after the old caller is destroyed.
    m_env.fake.setDelay("/cloud_device/reboot", 200);
    // Built by placement new in the stack buffer, so a second caller can be built at the very same
    // address.
    auto *old = new (storage) ZELLogicDevice;
    // Kept to recognise the old caller's result when the manager broadcasts it.
    const qint64 oldOwner = old->ownerId();
    old->requestRebootDevice("QRA0000001");
    // The request has reached the fake before the old caller is destroyed.
    QVERIFY(m_env.fake.waitForRequests(1));
    onThatThread([old] { old->~ZELLogicDevice(); }); // freed in its own thread, before the reply
    auto *newer = new (storage) ZELLogicDevice;
    // The test is meaningful only if the two callers share an address.
    QCOMPARE(static_cast<void *>(newer), static_cast<void *>(old));

    EventLog log;
    log.watch(newer, &ZELLogicDevice::sigReboot, "sigReboot");
    bool oldResultSeen = false;
    // The log is the context, so this connection ends with the log at the end of the test.
    connect(ZELHttpManage::instance(), &ZELHttpManage::sigRequestRes, &log,
            [&](const ZELHttpData::request_result &r) { oldResultSeen = oldResultSeen || r.owner == oldOwner; });
    QVERIFY(QTest::qWaitFor([&] { return oldResultSeen; }, 10000));
    // The caller thread has handled the result once it ran a later task; then
    // what the newer caller emitted has reached this thread too.
    onThatThread([] {});
    // Delivers to this thread any signal the newer caller emitted.
    QCoreApplication::processEvents();
    m_env.fake.setDelay("/cloud_device/reboot", 0);
    // The buffer is stack storage, so the newer caller is destroyed by an explicit destructor call
    // in its own thread, never by delete.
    onThatThread([newer] { newer->~ZELLogicDevice(); });
    onCallerThread->deleteLater();
    // The newer caller must not have picked up the old caller's reboot result.
    QVERIFY(log.events.isEmpty());
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstLogicApi)
#include "tst_logicapi.moc"
