// How long the device model's selection and operated-set operations, and the
// refresh of an account's phone lists, take for an account of 10,000 phones in
// 50 groups, with auto-refresh on as a user has it: every operated phone gets
// its control object and a thumbnail start is queued to its thread. The
// phones are stored as the group devices reply's handler stores them, their
// repeated texts shared. Goal: at most 5 ms per operation ("x_goal" is the
// figure over 5 ms).
//
// And the whole handler of the group devices reply (10,000 phones, 8 MB of
// JSON), timed in the same loop as a bare QJsonDocument::fromJson of the same
// text (document freed included); "x_fromJson" is the ratio of the medians.
// The handler gets the result as the HTTP library delivers it, with the body
// both as the bytes received and as decoded text, and parses the bytes; the
// bare fromJson parses the very same bytes. Goal: at most 1.5.
//
// The control objects of newly operated phones are made in their control
// threads once the operation has returned, and released ones are deleted in
// theirs: neither is in the operation's figure. "settled_ms" is the median time
// from the operation's start until every operated phone's control object
// exists and every released one is freed (GUI thread's events included).
//
// Leaves out: the streaming SDKs (the control objects open no stream; what the
// adapters and SDKs cost per stream is bench_devicemodel_streams'), the
// freeing of replaced or dropped phone records
// and of the parsed reply (handed to the idle group-device thread; each timed
// operation, the reply handler and its bare fromJson start once it is done, as
// a user's next click or a reply finds it), and the views'
// handling of the model's signals. The allocator's deferred bookkeeping of the
// freed control objects (glibc sorts their chunks at the next large
// allocation) is not left out: it lands in whichever timed operation
// allocates first.
#include "logicstruct.h"
#include "quietcontrol.h"
#include "zeldevicemodel.h"
#include "zelgroupdevicemodel.h"
#include "zelhttpdata.h"
#include "zellogicgroup.h"
#include "zellogicthreadpool.h"
#include "zelphonecontrolbase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

namespace {

constexpr double kGoalMs = 5.0;


// Waits until the group-device thread has freed what was handed to it.
void drainFreedElsewhere()
{
    QObject *model = ZELGroupDeviceModel::instance();
    if (model->thread() != QThread::currentThread())
        QMetaObject::invokeMethod(model, [] {}, Qt::BlockingQueuedConnection);
}


// Lets the control threads make the queued control objects and run their
// queued starts, and the GUI thread its deferred deletions, until exactly
// `live` control objects are left, the control threads are idle and the
// group-device thread has freed what it was handed.
void settleControls(int live)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ZELLogicThreadPool::instance()->waitForControlThreads();
    } while (QuietControl::live().load() != live && timer.elapsed() < 30000);
    drainFreedElsewhere();
}


using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

int operated();

// Times op() alone after each untimed prepare(); reports the median and its
// share of the goal.
template <typename Prepare, typename Op>
void timeOperation(benchmark::State &state, const Prepare &prepare, const Op &op)
{
    std::vector<double> ms;
    std::vector<double> settled;
    for (auto _ : state) {
        prepare();
        const auto start = Clock::now();
        op();
        const double took = millisSince(start);
        state.SetIterationTime(took / 1e3);
        ms.push_back(took);
        state.PauseTiming();
        settleControls(operated());
        settled.push_back(millisSince(start));
        state.ResumeTiming();
    }
    state.counters["median_ms"] = median(ms);
    state.counters["settled_ms"] = median(settled);
    state.counters["x_goal"] = median(ms) / kGoalMs;
    state.counters["controls"] = QuietControl::live().load();
}

constexpr int kGroups = 50;
constexpr int kPhonesPerGroup = 200;
constexpr int kPhones = kGroups * kPhonesPerGroup;

QString cidOf(int n)
{
    return QStringLiteral("QR%1").arg(n, 8, 10, QLatin1Char('0'));
}

// One phone as the service lists it, every member the parser reads present.
QJsonObject phoneJson(int n, qint64 group)
{
    const bool baidu = n % 5 == 4;
    return QJsonObject{
        {"can_renew", true}, {"category", 1}, {"cloudDeviceStatus", baidu ? 2 : 1}, {"device_type", baidu ? 3 : 1},
        {"gpStatus", 0}, {"ram", 4}, {"rom", 64}, {"status", 1}, {"dmsstatus", n % 97 == 0 ? 1 : 0},
        {"fileUploadMapperId", 0}, {"id", 900000 + n}, {"interfaceId", 12}, {"remain_time", 2591000},
        {"service_end_time", 1767225600000LL}, {"service_start_time", 1764633600000LL}, {"user_id", 100234},
        {"userDeviceGroupId", group},
        {"grantInfo", QJsonObject{{"deviceStatus", 0}, {"grantAccount", ""}}},
        {"belongMachineRoom", QString::fromUtf8("华东一区")}, {"cid", cidOf(n)},
        {"countDown", QString::fromUtf8("29天23小时")}, {"dmsmattersNeedAttention", ""}, {"dmstitle", ""},
        {"feeName", QString::fromUtf8("标准版")}, {"feeNameSmallUrl", "https://static.example.invalid/fee/std.png"},
        {"groupCode", QStringLiteral("G%1").arg(group)}, {"logisticsStatus", ""}, {"phoneStatus", "running"},
        {"providerMachineCode", QStringLiteral("KS-%1").arg(n)}, {"romType", baidu ? "BD12-B2-arm64" : "A11-V4-arm64"},
        {"romVersionCode", "1100"}, {"romVersionName", "Android 11"},
        {"screen_image_uri", QStringLiteral("https://img.example.invalid/screenshot/%1.jpg").arg(cidOf(n))},
        {"serviceId", QStringLiteral("svc-%1").arg(n)}, {"specName", QString::fromUtf8("4核4G")},
        {"title", QString::fromUtf8("云机-%1").arg(n)},
    };
}

// The group devices reply for the whole account.
const QString &accountReply()
{
    static const QString text = [] {
        QJsonObject byGroup;
        for (int g = 1; g <= kGroups; ++g) {
            QJsonArray phones;
            for (int i = 0; i < kPhonesPerGroup; ++i)
                phones.append(phoneJson((g - 1) * kPhonesPerGroup + i, g));
            byGroup.insert(QString::number(g), phones);
        }
        const QJsonObject envelope{{"code", 10000}, {"msg", ""}, {"result", byGroup}};
        return QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
    }();
    return text;
}

// The account's phones as the reply handler stores them: one reader per
// reply, so the phones share the texts they repeat (machine room, fee, spec,
// ROM, status). Each `reply` (0 or 1) is parsed on its own, so the two hold no
// string in common, as two replies received one after the other.
const ZELGroupDeviceModel::DeviceMap &accountPhones(int reply = 0)
{
    static const auto parse = [] {
        ZELGroupDeviceModel::DeviceMap m;
        const QJsonObject byGroup =
            QJsonDocument::fromJson(accountReply().toUtf8()).object().value("result").toObject();
        LogicStruct::DeviceNodeReader reader;
        for (auto it = byGroup.constBegin(); it != byGroup.constEnd(); ++it)
            for (const QJsonValue &v : it.value().toArray())
                m[it.key().toLongLong()].push_back(reader.read(v.toObject()));
        return m;
    };
    static const ZELGroupDeviceModel::DeviceMap maps[2] = {parse(), parse()};
    return maps[reply];
}

QStringList allCids()
{
    QStringList cids;
    for (int n = 0; n < kPhones; ++n)
        cids << cidOf(n);
    return cids;
}

// An account whose phones are all held, with nothing selected.
void freshAccount()
{
    ZELDeviceModel::instance()->clear();
    settleControls(0);
    ZELDeviceModel::instance()->setAutoRefresh(true);
    ZELGroupDeviceModel::instance()->clear();
    std::list<LogicStruct::device_group> groups;
    for (int g = 1; g <= kGroups; ++g) {
        LogicStruct::device_group group;
        group.id = g;
        group.sorting = g == 1 ? -3 : g;
        groups.push_back(group);
    }
    ZELGroupDeviceModel::instance()->updateGroup(groups);
    ZELGroupDeviceModel::instance()->updateDevices(accountPhones());
}

int operated()
{
    return ZELDeviceModel::instance()->getOperateDeviceNum();
}

// The select-all box ticked with nothing selected.
void BM_SelectAll(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel *model = ZELDeviceModel::instance();
    timeOperation(
        state,
        [model] {
            model->cancelSelect();
            settleControls(0);
        },
        [model] { model->selectAll(); });
    state.counters["selected"] = model->getSelectDeviceNum();
}
BENCHMARK(BM_SelectAll)->UseManualTime()->Unit(benchmark::kMillisecond);

// selectAll again with every phone already selected and operated.
void BM_SelectAllAgain(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->selectAll();
    timeOperation(state, [] { settleControls(operated()); }, [model] { model->selectAll(); });
}
BENCHMARK(BM_SelectAllAgain)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CancelSelect(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel *model = ZELDeviceModel::instance();
    timeOperation(
        state,
        [model] {
            model->selectAll();
            settleControls(operated());
        },
        [model] { model->cancelSelect(); });
}
BENCHMARK(BM_CancelSelect)->UseManualTime()->Unit(benchmark::kMillisecond);

// One phone ticked and unticked again while every other phone is selected.
void BM_SelectAndUnselectOnePhone(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->selectAll();
    const QString cid = cidOf(kPhones / 2);
    model->unSelectDevice(cid);
    settleControls(operated());
    for (auto _ : state) {
        model->selectDevice(26, cid, true);
        model->unSelectDevice(cid);
    }
    settleControls(operated());
}
BENCHMARK(BM_SelectAndUnselectOnePhone)->Unit(benchmark::kMicrosecond);

// A group of 200 ticked and unticked again while every other phone is selected.
void BM_SelectAndUnselectGroup(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->selectAll();
    model->unSelectDeviceByGroup(kGroups);
    timeOperation(state, [] { settleControls(operated()); },
                  [model] {
                      model->selectDeviceByGroup(kGroups);
                      model->unSelectDeviceByGroup(kGroups);
                  });
}
BENCHMARK(BM_SelectAndUnselectGroup)->UseManualTime()->Unit(benchmark::kMillisecond);

// One reversal of a group of 200 with 10,000 phones selected.
void BM_ReverseSelectByGroup(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->selectAll();
    timeOperation(state, [] { settleControls(operated()); },
                  [model] { model->reverseSelectByGroup(kGroups / 2); });
}
BENCHMARK(BM_ReverseSelectByGroup)->UseManualTime()->Unit(benchmark::kMillisecond);

// The card check boxes of every phone (the controller's list-of-ids form).
void BM_AddOperateDeviceIds(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->selectAll();
    const QStringList cids = allCids();
    timeOperation(
        state,
        [model] {
            model->deleteAllSelectDeviceToOperate();
            settleControls(0);
        },
        [model, &cids] { model->addOperateDevice(cids); });
}
BENCHMARK(BM_AddOperateDeviceIds)->UseManualTime()->Unit(benchmark::kMillisecond);

// The select menu's "none" with every selected phone operated.
void BM_SelectMenuNone(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->selectAll();
    timeOperation(
        state,
        [model] {
            model->addAllSelectedDeviceToOperate();
            settleControls(operated());
        },
        [model] { model->deleteAllSelectDeviceToOperate(); });
}
BENCHMARK(BM_SelectMenuNone)->UseManualTime()->Unit(benchmark::kMillisecond);

// One reversal of the operated set: half of the 10,000 selected phones
// operated, the other half afterwards.
void BM_UpdateOperateDeviceReverse(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->selectAll();
    QStringList half;
    for (int n = 0; n < kPhones; n += 2)
        half << cidOf(n);
    model->deleteOperateDevice(half);
    timeOperation(state, [] { settleControls(operated()); }, [model] { model->updateOperateDeviceReverse(); });
}
BENCHMARK(BM_UpdateOperateDeviceReverse)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OperatedQueries(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->selectAll();
    settleControls(operated());
    for (auto _ : state) {
        benchmark::DoNotOptimize(model->getOperateDeviceCids());
        benchmark::DoNotOptimize(model->getOperateDeviceIds());
        benchmark::DoNotOptimize(model->bCanMoveToOther());
        benchmark::DoNotOptimize(model->isDeviceSelected(cidOf(kPhones - 1)));
        benchmark::DoNotOptimize(model->isDeviceOperate(cidOf(kPhones - 1)));
    }
}
BENCHMARK(BM_OperatedQueries)->Unit(benchmark::kMillisecond);

void BM_GetOperateDevices(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->selectAll();
    settleControls(operated());
    for (auto _ : state)
        benchmark::DoNotOptimize(model->getOperateDevices());
}
BENCHMARK(BM_GetOperateDevices)->Unit(benchmark::kMillisecond);

// New phone lists stored while every phone is selected and operated: the
// group-device model's update with the device model following it (the old
// lists freed included).
void BM_RefreshStoredPhones(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel::instance()->selectAll();
    ZELGroupDeviceModel::DeviceMap copy;
    int reply = 0;
    timeOperation(
        state,
        [&copy, &reply] {
            settleControls(operated());
            // Every refresh brings texts of a reply the stored phones do not hold.
            reply = 1 - reply;
            copy = accountPhones(reply);
        },
        [&copy] { ZELGroupDeviceModel::instance()->updateDevices(std::move(copy)); });
}
BENCHMARK(BM_RefreshStoredPhones)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole group devices reply on the API-caller thread, as the HTTP library
// delivers it: JSON of 10,000 phones read, stored, and the selection brought
// up to date, every phone selected and operated.
void BM_GroupDevicesReply(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel::instance()->selectAll();
    auto *caller = new ZELLogicGroup;
    ZELHttpData::request_result result;
    result.type = 1;
    result.owner = caller->ownerId();
    const QByteArray utf8 = accountReply().toUtf8();
    result.responseData = utf8;
    result.response = accountReply();
    std::vector<double> handlerMs, parseMs;
    for (auto _ : state) {
        settleControls(operated());
        drainFreedElsewhere();
        auto start = Clock::now();
        QMetaObject::invokeMethod(caller, "sltGetCallBack", Qt::BlockingQueuedConnection,
                                  Q_ARG(ZELHttpData::request_result, result));
        handlerMs.push_back(millisSince(start));
        drainFreedElsewhere();
        start = Clock::now();
        {
            const QJsonDocument doc = QJsonDocument::fromJson(utf8);
            benchmark::DoNotOptimize(doc.isObject());
        }
        parseMs.push_back(millisSince(start));
        state.SetIterationTime(handlerMs.back() / 1e3);
    }
    state.counters["handler_ms"] = median(handlerMs);
    state.counters["fromJson_ms"] = median(parseMs);
    state.counters["x_fromJson"] = median(handlerMs) / median(parseMs);
    state.counters["replyMB"] = double(utf8.size()) / (1024.0 * 1024.0);
    state.counters["phones"] = ZELDeviceModel::instance()->getSelectDeviceNum();
    caller->deleteLater();
}
BENCHMARK(BM_GroupDevicesReply)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LogicStruct::registerMetaTypes();
    ZELLogicThreadPool::instance()->init();
    useQuietControls();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    ZELDeviceModel::instance()->clear();
    settleControls(0);
    ZELLogicThreadPool::instance()->unInit();
    return 0;
}
