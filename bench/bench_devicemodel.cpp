// How long the device model's selection and operated-set operations, and the
// refresh of an account's phone lists, take for an account of 10,000 phones in
// 50 groups. The goal is at most 10 ms per operation.
#include "logicstruct.h"
#include "zeldevicemodel.h"
#include "zelgroupdevicemodel.h"
#include "zelhttpdata.h"
#include "zellogicgroup.h"
#include "zellogicthreadpool.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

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

const ZELGroupDeviceModel::DeviceMap &accountPhones()
{
    static const ZELGroupDeviceModel::DeviceMap map = [] {
        ZELGroupDeviceModel::DeviceMap m;
        const QJsonObject byGroup =
            QJsonDocument::fromJson(accountReply().toUtf8()).object().value("result").toObject();
        for (auto it = byGroup.constBegin(); it != byGroup.constEnd(); ++it)
            for (const QJsonValue &v : it.value().toArray())
                m[it.key().toLongLong()].push_back(LogicStruct::parseDeviceNode(v.toObject()));
        return m;
    }();
    return map;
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
    // With thumbnails on no screenshot is downloaded: the selection side alone.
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

// The select-all box ticked with nothing selected.
void BM_SelectAll(benchmark::State &state)
{
    freshAccount();
    for (auto _ : state) {
        state.PauseTiming();
        ZELDeviceModel::instance()->cancelSelect();
        state.ResumeTiming();
        ZELDeviceModel::instance()->selectAll();
    }
    state.counters["selected"] = ZELDeviceModel::instance()->getSelectDeviceNum();
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);

// selectAll again with every phone already selected and operated.
void BM_SelectAllAgain(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel::instance()->selectAll();
    for (auto _ : state)
        ZELDeviceModel::instance()->selectAll();
}
BENCHMARK(BM_SelectAllAgain)->Unit(benchmark::kMillisecond);

void BM_CancelSelect(benchmark::State &state)
{
    freshAccount();
    for (auto _ : state) {
        state.PauseTiming();
        ZELDeviceModel::instance()->selectAll();
        state.ResumeTiming();
        ZELDeviceModel::instance()->cancelSelect();
    }
}
BENCHMARK(BM_CancelSelect)->Unit(benchmark::kMillisecond);

// One phone ticked and unticked again while every other phone is selected.
void BM_SelectAndUnselectOnePhone(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel::instance()->selectAll();
    const QString cid = cidOf(kPhones / 2);
    ZELDeviceModel::instance()->unSelectDevice(cid);
    for (auto _ : state) {
        ZELDeviceModel::instance()->selectDevice(26, cid, true);
        ZELDeviceModel::instance()->unSelectDevice(cid);
    }
}
BENCHMARK(BM_SelectAndUnselectOnePhone)->Unit(benchmark::kMicrosecond);

// A group of 200 ticked and unticked again while every other phone is selected.
void BM_SelectAndUnselectGroup(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel::instance()->selectAll();
    ZELDeviceModel::instance()->unSelectDeviceByGroup(kGroups);
    for (auto _ : state) {
        ZELDeviceModel::instance()->selectDeviceByGroup(kGroups);
        ZELDeviceModel::instance()->unSelectDeviceByGroup(kGroups);
    }
}
BENCHMARK(BM_SelectAndUnselectGroup)->Unit(benchmark::kMillisecond);

// Two reversals of one group, back where it started, with 10,000 phones selected.
void BM_ReverseSelectByGroupTwice(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel::instance()->selectAll();
    for (auto _ : state) {
        ZELDeviceModel::instance()->reverseSelectByGroup(kGroups / 2);
        ZELDeviceModel::instance()->reverseSelectByGroup(kGroups / 2);
    }
}
BENCHMARK(BM_ReverseSelectByGroupTwice)->Unit(benchmark::kMillisecond);

// The card check boxes of every phone (the controller's list-of-ids form).
void BM_AddOperateDeviceIds(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel::instance()->selectAll();
    ZELDeviceModel::instance()->deleteAllSelectDeviceToOperate();
    const QStringList cids = allCids();
    for (auto _ : state) {
        ZELDeviceModel::instance()->addOperateDevice(cids);
        state.PauseTiming();
        ZELDeviceModel::instance()->deleteAllSelectDeviceToOperate();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddOperateDeviceIds)->Unit(benchmark::kMillisecond);

void BM_SelectMenuNoneThenAll(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel::instance()->selectAll();
    for (auto _ : state) {
        ZELDeviceModel::instance()->deleteAllSelectDeviceToOperate();
        ZELDeviceModel::instance()->addAllSelectedDeviceToOperate();
    }
}
BENCHMARK(BM_SelectMenuNoneThenAll)->Unit(benchmark::kMillisecond);

// Two reversals of the operated set, half of the 10,000 selected phones operated.
void BM_UpdateOperateDeviceReverseTwice(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel::instance()->selectAll();
    QStringList half;
    for (int n = 0; n < kPhones; n += 2)
        half << cidOf(n);
    ZELDeviceModel::instance()->deleteOperateDevice(half);
    for (auto _ : state) {
        ZELDeviceModel::instance()->updateOperateDeviceReverse();
        ZELDeviceModel::instance()->updateOperateDeviceReverse();
    }
}
BENCHMARK(BM_UpdateOperateDeviceReverseTwice)->Unit(benchmark::kMillisecond);

void BM_OperatedQueries(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel::instance()->selectAll();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZELDeviceModel::instance()->getOperateDeviceCids());
        benchmark::DoNotOptimize(ZELDeviceModel::instance()->getOperateDeviceIds());
        benchmark::DoNotOptimize(ZELDeviceModel::instance()->bCanMoveToOther());
        benchmark::DoNotOptimize(ZELDeviceModel::instance()->isDeviceSelected(cidOf(kPhones - 1)));
        benchmark::DoNotOptimize(ZELDeviceModel::instance()->isDeviceOperate(cidOf(kPhones - 1)));
    }
}
BENCHMARK(BM_OperatedQueries)->Unit(benchmark::kMillisecond);

void BM_GetOperateDevices(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel::instance()->selectAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(ZELDeviceModel::instance()->getOperateDevices());
}
BENCHMARK(BM_GetOperateDevices)->Unit(benchmark::kMillisecond);

// New phone lists stored while every phone is selected and operated: the
// group-device model's update with the device model following it.
void BM_RefreshStoredPhones(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel::instance()->selectAll();
    for (auto _ : state) {
        state.PauseTiming();
        ZELGroupDeviceModel::DeviceMap copy = accountPhones();
        state.ResumeTiming();
        ZELGroupDeviceModel::instance()->updateDevices(std::move(copy));
    }
}
BENCHMARK(BM_RefreshStoredPhones)->Unit(benchmark::kMillisecond);

// The whole group devices reply on the API-caller thread: JSON of 10,000
// phones parsed, stored, and the selection brought up to date.
void BM_GroupDevicesReply(benchmark::State &state)
{
    freshAccount();
    ZELDeviceModel::instance()->selectAll();
    auto *caller = new ZELLogicGroup;
    ZELHttpData::request_result result;
    result.type = 1;
    result.owner = caller->ownerId();
    result.response = accountReply();
    for (auto _ : state) {
        QMetaObject::invokeMethod(caller, "sltGetCallBack", Qt::BlockingQueuedConnection,
                                  Q_ARG(ZELHttpData::request_result, result));
    }
    state.counters["replyMB"] = double(accountReply().toUtf8().size()) / (1024.0 * 1024.0);
    caller->deleteLater();
}
BENCHMARK(BM_GroupDevicesReply)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LogicStruct::registerMetaTypes();
    ZELLogicThreadPool::instance()->init();
    // The selection side alone: no control objects, so no streams.
    ZELDeviceModel::instance()->setControlFactory([](const LogicStruct::device_node &) { return nullptr; });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    ZELLogicThreadPool::instance()->unInit();
    return 0;
}
