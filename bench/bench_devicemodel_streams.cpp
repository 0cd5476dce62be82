// What the device model's stream side costs, for 300 operated phones (240 of
// the maker's SDK, 60 of Baidu's) streaming thumbnails through the real SDK
// adapters over the stand-in SDKs:
// - one input event fanned out to N phones, through the model with control
//   objects that do nothing (goal at N = 300: 20 us), and through the model
//   and the real adapters into stand-in input calls that return at once
//   (goal: 50 us); "x_goal" is the figure over its goal;
// - one thumbnail refresh pass as the program's refresh workers make it once
//   a second (goal: under 10% of a core);
// - the whole teardown of 300 streams: the program's shut-down (destory(),
//   the wait for both destroyers, the logic threads ended and joined) with
//   every control object released and freed, as a logout does, and no stream
//   object left in the stand-ins (goal: 200 ms);
// - memory: resident memory per stream with 300 thumbnail streams and a view
//   reading every phone's picture (goal: 1.2 MB), and over 20 start/stop
//   cycles the growth of resident memory after teardown from the first cycle
//   to the last (goal: 50 MB). "standin_MB_per_stream" is what the stand-in
//   SDK itself keeps per stream (the display's frame buffer, of the output
//   size), included in the figure as a real SDK's decoder buffer would be.
// Leaves out: the SDKs' own input handling and networking; the views' painting.
#include "bdplayerdestory.h"
#include "benchkit.h"
#include "streambenchkit.h"
#include "kscloudplay.h"
#include "logicstruct.h"
#include "standincontrol.h"
#include "swplay_u.h"
#include "zeldevicemodel.h"
#include "zelgroupdevicemodel.h"
#include "zellogicthreadpool.h"
#include "zelphonecontrolbase.h"
#include "zelplayerdestory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <memory>
#include <vector>

namespace {

using benchkit::residentMB;
using benchkit::waitFor;
using Clock = std::chrono::steady_clock;

constexpr int kWaitMs = 30000; // how long a stage may take before the run fails

constexpr int kBaiduEvery = 5; // one phone in five is a Baidu phone, as in the sample accounts

QString cidOf(int n)
{
    return QStringLiteral("BM%1").arg(n, 6, 10, QLatin1Char('0'));
}

QString padOf(int n)
{
    return QStringLiteral("PAD-BM%1").arg(n, 6, 10, QLatin1Char('0'));
}

// n phones in group 1, none selected; every fifth one served by Baidu's SDK
// with a session the model already holds, so no server is needed.
void account(int n)
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->destory();
    waitFor([] { return ZELPlayerDestory::bAllClear() && BDPlayerDestory::bAllClear(); }, kWaitMs);
    model->clear();
    waitFor([] { return standin::totalLiveObjects() == 0; }, 5000);
    ZELGroupDeviceModel::DeviceMap phones;
    for (int i = 0; i < n; ++i) {
        LogicStruct::device_node node = LogicStruct::parseDeviceNode({});
        node.cid = cidOf(i);
        node.id = 500000 + i;
        node.userDeviceGroupId = 1;
        node.dmsstatus = 0;
        node.device_type = 1;
        node.cloudDeviceStatus = i % kBaiduEvery == kBaiduEvery - 1 ? 2 : 1;
        if (node.cloudDeviceStatus == 2)
            model->setBaiduyunSessionByCid(node.cid, "127.0.0.1", 9012, "bench-session", padOf(i).toStdString(), 7);
        phones[1].push_back(node);
    }
    ZELGroupDeviceModel::instance()->updateDevices(phones);
}

QStringList cids(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << cidOf(i);
    return out;
}

void operateIdle(int n)
{
    account(n);
    useQuietControls();
    ZELDeviceModel::instance()->addOperateDevice(cids(n));
}

// n operated phones streaming thumbnails through the SDK adapters.
bool operateStreaming(int n)
{
    account(n);
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->setControlFactory({});
    model->setAutoRefresh(true);
    model->addOperateDevice(cids(n));
    return waitFor([n] { return standin::liveObjectCount("stream") == n; }, kWaitMs);
}

// Times each event alone; the median over its goal.
void fanOut(benchmark::State &state, double goalUs)
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    const QString first = cidOf(0);
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = Clock::now();
        model->mouseEvent(QEvent::MouseMove, QPointF(0.5, 0.5), first, true);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::nth_element(us.begin(), us.begin() + us.size() / 2, us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["x_goal"] = us[us.size() / 2] / goalUs;
    state.SetItemsProcessed(state.iterations());
}

void inputFanOutModelOnly(benchmark::State &state)
{
    operateIdle(int(state.range(0)));
    fanOut(state, 20.0);
}
BENCHMARK(inputFanOutModelOnly)->ArgName("phones")->Arg(2)->Arg(50)->Arg(300)->Unit(benchmark::kMicrosecond);

void inputFanOutThroughAdapters(benchmark::State &state)
{
    if (!operateStreaming(int(state.range(0)))) {
        state.SkipWithError("streams did not start");
        return;
    }
    standin::setInputIgnored(true);
    fanOut(state, 50.0);
    standin::setInputIgnored(false);
    ZELDeviceModel::instance()->setAutoRefresh(false);
}
BENCHMARK(inputFanOutThroughAdapters)->ArgName("phones")->Arg(2)->Arg(50)->Arg(300)->Unit(benchmark::kMicrosecond);

// What one refresh worker does for 300 thumbnails each second.
void thumbnailRefreshPass(benchmark::State &state)
{
    const int n = int(state.range(0));
    operateIdle(n);
    ZELDeviceModel *model = ZELDeviceModel::instance();
    const QStringList phones = cids(n);
    QImage frame(216, 384, QImage::Format_ARGB32);
    frame.fill(Qt::darkCyan);
    for (const QString &cid : phones)
        static_cast<QuietControl *>(model->getControl(cid))->show(frame);
    for (auto _ : state) {
        for (const QString &cid : phones) {
            benchmark::DoNotOptimize(model->getImage(cid, false));
            QString err;
            benchmark::DoNotOptimize(model->getDeviceConnectStatus(cid, err));
        }
    }
    state.counters["core_share_at_1Hz"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(thumbnailRefreshPass)->ArgName("phones")->Arg(300)->Unit(benchmark::kMillisecond);

// The live control objects of the operated phones, counted down as they are freed.
std::shared_ptr<std::atomic<int>> countControls(int n)
{
    auto live = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < n; ++i) {
        if (ZELPhoneControlBase *control = ZELDeviceModel::instance()->getControl(cidOf(i))) {
            live->fetch_add(1);
            QObject::connect(control, &QObject::destroyed, [live] { live->fetch_sub(1); });
        }
    }
    return live;
}

bool noStreamLeft()
{
    return ZELPlayerDestory::bAllClear() && BDPlayerDestory::bAllClear() && standin::liveObjectCount("stream") == 0 &&
           standin::liveObjectCount("IKSCloudPlayer") == 0 && standin::liveObjectCount("SWPlayer") == 0;
}

// Streams stopped and control objects released, until every control object
// is freed (which needs the GUI thread's queue) and no SDK object is left.
bool tearDown(const std::shared_ptr<std::atomic<int>> &live)
{
    ZELDeviceModel::instance()->destory();
    ZELDeviceModel::instance()->clear();
    return waitFor([&live] { return live->load() == 0 && noStreamLeft(); }, kWaitMs);
}

// The program's shut-down after its event loop, with the control objects freed.
void shutDownStreams(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ZELLogicThreadPool::instance()->init();
        if (!operateStreaming(n)) {
            state.SkipWithError("streams did not start");
            return;
        }
        const auto live = countControls(n);
        state.ResumeTiming();
        const bool clear = tearDown(live);
        ZELLogicThreadPool::instance()->unInit();
        if (!clear) {
            state.SkipWithError("streams were not released");
            return;
        }
        state.PauseTiming();
        ZELLogicThreadPool::instance()->init();
        state.ResumeTiming();
    }
    state.counters["x_goal"] = benchmark::Counter(double(state.iterations()) * 0.2,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(shutDownStreams)->ArgName("streams")->Arg(300)->Iterations(5)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A view that reads every phone's picture, as the device grid's refresh worker does.
void readEveryPicture(int n)
{
    for (int i = 0; i < n; ++i)
        benchmark::DoNotOptimize(ZELDeviceModel::instance()->getImage(cidOf(i), false));
}

void thumbnailMemory(benchmark::State &state)
{
    const int n = int(state.range(0));
    const int cycles = int(state.range(1));
    streambench::streamsAt(20); // thumbnails at a real rate, so every buffer is in use
    account(0);
    const double before = residentMB();
    double perStream = 0, afterFirst = 0, afterLast = 0;
    for (auto _ : state) {
        for (int cycle = 0; cycle < cycles; ++cycle) {
            if (!operateStreaming(n)) {
                state.SkipWithError("streams did not start");
                return;
            }
            for (int pass = 0; pass < 10; ++pass) {
                readEveryPicture(n);
                waitFor([] { return false; }, 100);
            }
            if (cycle == 0)
                perStream = (residentMB() - before) / n;
            if (!tearDown(countControls(n))) {
                state.SkipWithError("streams were not released");
                return;
            }
            account(0);
            standin::clearJournal(); // the stand-ins' record of every call, not the client's memory
            (cycle == 0 ? afterFirst : afterLast) = residentMB();
        }
    }
    state.counters["MB_per_stream"] = perStream;
    state.counters["standin_MB_per_stream"] = 216.0 * 384 * 4 / (1024.0 * 1024.0);
    state.counters["MB_before"] = before;
    state.counters["MB_after_first_teardown"] = afterFirst;
    state.counters["MB_after_last_teardown"] = afterLast;
    state.counters["growth_MB"] = afterLast - afterFirst;
    streambench::streamsAt(1);
}
BENCHMARK(thumbnailMemory)->ArgNames({"streams", "cycles"})->Args({300, 20})->Iterations(1)
    ->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // streams that draw one frame a second
    return streambench::run(argc, argv, 1, [] { account(0); });
}
