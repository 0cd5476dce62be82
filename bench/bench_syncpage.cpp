// What sync mode costs with 300 followers streaming at 30 fps from the SDK
// stand-ins through the real adapters, the sync page shown (main tile, grid of
// 299 painted tiles in a scroll area, its refresh worker):
// - GUI-thread load: the GUI thread's CPU time over wall time while the page
//   runs for 10 s (goal: under 0.5 of one core), beside the same streams
//   running for the same time without the page (the baseline, same process);
// - memory: resident memory sampled each second over a minute of the page
//   running (goal: no growth from the first ten seconds to the last);
// - input fan-out: one touch given on the main tile's video label until the
//   last of the 300 phones has received it (the call is synchronous down to
//   the SDK's input call), beside the same touch handed to the device model
//   directly (the baseline) and with the SDK's input calls returning at once
//   (goal: 1 ms plus the SDK's own cost).
// Leaves out: the SDKs' networking and decoding (the stand-ins draw their
// frames), and the flush of the backing store to a real screen (offscreen).
#include "bdplayerdestory.h"
#include "benchkit.h"
#include "kscloudplay.h"
#include "logicstruct.h"
#include "standincontrol.h"
#include "swplay_u.h"
#include "zelconfig.h"
#include "zeldevicemodel.h"
#include "zelgroupdevicemodel.h"
#include "zelimagelabel.h"
#include "zellogicthreadpool.h"
#include "zelphonesyncwid.h"
#include "zelplayerdestory.h"
#include "zelsyncphoneitem.h"
#include "zelsyncphonewid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

using benchkit::residentMB;
using benchkit::waitFor;
using Clock = std::chrono::steady_clock;

constexpr int kPhones = 300; // the main phone and 299 followers
constexpr int kBaiduEvery = 5;

QString cidOf(int n)
{
    return QStringLiteral("SY%1").arg(n, 6, 10, QLatin1Char('0'));
}

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Runs the GUI thread's event loop for the time given; its CPU share.
double runLoop(int msecs)
{
    // A real event loop: the thread sleeps while nothing is queued for it.
    QEventLoop loop;
    QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
    const double cpu = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    loop.exec();
    return (threadCpuSeconds() - cpu) / (double(wall.elapsed()) / 1000.0);
}

// 300 phones selected and operated, every fifth served by Baidu's SDK with a
// session the model already holds; sync started as the controller starts it.
bool startSync()
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    ZELGroupDeviceModel::DeviceMap phones;
    for (int i = 0; i < kPhones; ++i) {
        LogicStruct::device_node node = LogicStruct::parseDeviceNode({});
        node.cid = cidOf(i);
        node.id = 700000 + i;
        node.title = QStringLiteral("云机-%1").arg(i);
        node.userDeviceGroupId = 1;
        node.dmsstatus = 0;
        node.device_type = 1;
        node.cloudDeviceStatus = i % kBaiduEvery == kBaiduEvery - 1 ? 2 : 1;
        if (node.cloudDeviceStatus == 2)
            model->setBaiduyunSessionByCid(node.cid, "127.0.0.1", 9012, "bench-session",
                                           QStringLiteral("PAD-SY%1").arg(i).toStdString(), 7);
        phones[1].push_back(node);
    }
    ZELGroupDeviceModel::instance()->updateDevices(phones);
    ZELConfig::instance()->setMainSyncPhoneId(cidOf(0));
    for (int i = 0; i < kPhones; ++i)
        model->selectDevice(1, cidOf(i), true);
    model->setHortial(false, QString());
    model->startSync();
    return waitFor([] { return standin::liveObjectCount("stream") == kPhones; });
}

std::unique_ptr<ZELPhoneSyncWid> openPage()
{
    std::unique_ptr<ZELPhoneSyncWid> page(new ZELPhoneSyncWid(nullptr));
    page->resize(1600, 900);
    page->show();
    const bool ready = waitFor([&] {
        if (page->mainTile()->state() != ZELSyncPhoneItem::ItemPlaying)
            return false;
        for (const SyncTileInfo &t : page->followerGrid()->tiles())
            if (t.status != ZELSyncPhoneWid::TileConnected)
                return false;
        return true;
    });
    if (!ready)
        page.reset();
    return page;
}

void guiThreadLoad(benchmark::State &state)
{
    for (auto _ : state) {
        const double baseline = runLoop(5000);
        std::unique_ptr<ZELPhoneSyncWid> page = openPage();
        if (!page) {
            state.SkipWithError("the sync page did not connect");
            return;
        }
        runLoop(2000); // settled
        const double share = runLoop(10000);
        state.counters["gui_core_share"] = share;
        state.counters["baseline_core_share"] = baseline;
        state.counters["x_goal"] = share / 0.5;
    }
}
BENCHMARK(guiThreadLoad)->Iterations(1)->Unit(benchmark::kSecond);

void memoryOverAMinute(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<ZELPhoneSyncWid> page = openPage();
        if (!page) {
            state.SkipWithError("the sync page did not connect");
            return;
        }
        std::vector<double> samples;
        for (int s = 0; s < 60; ++s) {
            runLoop(1000);
            samples.push_back(residentMB());
        }
        const auto firstTen = std::minmax_element(samples.begin(), samples.begin() + 10);
        const auto lastTen = std::minmax_element(samples.end() - 10, samples.end());
        state.counters["first10s_max_MB"] = *firstTen.second;
        state.counters["last10s_max_MB"] = *lastTen.second;
        state.counters["growth_MB"] = *lastTen.second - *firstTen.second;
        state.counters["peak_MB"] = *std::max_element(samples.begin(), samples.end());
    }
}
BENCHMARK(memoryOverAMinute)->Iterations(1)->Unit(benchmark::kSecond);

double medianOf(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// One touch (a press) from the main tile's label until the last phone has it.
void inputFanOut(benchmark::State &state)
{
    const bool sdkIgnoresInput = state.range(0) != 0;
    std::unique_ptr<ZELPhoneSyncWid> page = openPage();
    if (!page) {
        state.SkipWithError("the sync page did not connect");
        return;
    }
    standin::setInputIgnored(sdkIgnoresInput);
    ZELImageLabel *label = page->mainTile()->videoLabel();
    const QPoint at = label->imageRect().center();
    ZELDeviceModel *model = ZELDeviceModel::instance();
    std::vector<double> viaLabel;
    std::vector<double> viaModel;
    for (auto _ : state) {
        QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        auto start = Clock::now();
        QApplication::sendEvent(label, &press);
        viaLabel.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(label, &release);

        start = Clock::now();
        model->mouseEvent(QEvent::MouseButtonPress, QPointF(0.5, 0.5), cidOf(0), true);
        viaModel.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        model->mouseEvent(QEvent::MouseButtonRelease, QPointF(0.5, 0.5), cidOf(0), true);
    }
    standin::setInputIgnored(false);
    const double label_us = medianOf(viaLabel);
    const double model_us = medianOf(viaModel);
    state.counters["label_median_us"] = label_us;
    state.counters["model_median_us"] = model_us;
    state.counters["x_model"] = label_us / model_us;
    // Above what the same touch costs through the model and the SDK calls.
    state.counters["page_share_us"] = label_us - model_us;
}
BENCHMARK(inputFanOut)->ArgName("sdk_input_ignored")->Arg(1)->Arg(0)->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    benchkit::enterHome(home, true); // skins and the default phone image
    QApplication app(argc, argv);
    LogicStruct::registerMetaTypes();
    ZELLogicThreadPool::instance()->init();
    ZELConfig::instance()->initConfig();
    ZELConfig::instance()->initUserConfig(QStringLiteral("bench"));
    KSCLOUD_ENV_Init("log");
    SWRuntime::getInstance()->init(2, (home.path() + "/baiduyun").toLocal8Bit().constData());
    standin::PhoneScript lively;
    lively.connectDelayMs = 0;
    lively.fps = 30;
    standin::setDefaultScript(lively);

    benchmark::Initialize(&argc, argv);
    if (startSync())
        benchmark::RunSpecifiedBenchmarks();
    else
        fprintf(stderr, "the streams did not start\n");

    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->stopSync();
    model->destory();
    waitFor([] { return ZELPlayerDestory::bAllClear() && BDPlayerDestory::bAllClear(); }, 10000);
    ZELLogicThreadPool::instance()->unInit();
    KSCLOUD_ENV_Deinit();
    SWRuntime::getInstance()->deinit();
    return 0;
}
