// What the device model's stream side costs on the GUI thread: one input event
// fanned out to N operated phones (the model's own share is measured with
// control objects that do nothing, and against N bare calls into the SDK
// stand-in), one thumbnail refresh pass over 300 phones as the program's
// refresh workers make it once a second, and the shut-down of 300 streams of
// both SDKs until every SDK object is released.
// Goals: at most 1 ms per event at N = 300 (SDK cost excluded), a refresh pass
// under 10% of one core at 1 Hz (100 ms), shut-down within 2 s.
#include "bdplayerdestory.h"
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
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kBaiduEvery = 5; // one phone in five is a Baidu phone, as in the sample accounts

QString cidOf(int n)
{
    return QStringLiteral("BM%1").arg(n, 6, 10, QLatin1Char('0'));
}

QString padOf(int n)
{
    return QStringLiteral("PAD-BM%1").arg(n, 6, 10, QLatin1Char('0'));
}

// A control object that does nothing: what remains is the model's own cost.
class IdleControl : public ZELPhoneControlBase
{
public:
    explicit IdleControl(const LogicStruct::device_node &node)
        : ZELPhoneControlBase(nullptr, node.id, node.device_type, node.cid, QString())
    {
    }
    void startPlay() override { m_mode = ModePlay; }
    void stop() override { m_mode = ModeStopped; }
    void startAutoRefreshInThread() override { m_mode = ModeThumbnail; }
    void startSyncInThread() override { m_mode = ModeSync; }
    void onMouseEvent(int, const QPointF &) override {}
    void onKeyEvent(int, int) override {}
    void onInputString(const std::string &) override {}
    int screenShort() override { return captureCurrentFrame(); }
    void onPaste(const std::string &) override {}
    void setRatio(double) override {}
    void show(const QImage &frame) { renderOneFrameFinish(frame); }
};

bool waitFor(const std::function<bool()> &done, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// n phones in group 1, none selected; every fifth one served by Baidu's SDK
// with a session the model already holds, so no server is needed.
void account(int n)
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->destory();
    waitFor([] { return ZELPlayerDestory::bAllClear() && BDPlayerDestory::bAllClear(); });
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
    ZELDeviceModel::instance()->setControlFactory(
        [](const LogicStruct::device_node &node) { return new IdleControl(node); });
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
    return waitFor([n] { return standin::liveObjectCount("stream") == n; });
}

void inputFanOutModelOnly(benchmark::State &state)
{
    const int n = int(state.range(0));
    operateIdle(n);
    ZELDeviceModel *model = ZELDeviceModel::instance();
    const QString first = cidOf(0);
    for (auto _ : state)
        model->mouseEvent(QEvent::MouseMove, QPointF(0.5, 0.5), first, true);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(inputFanOutModelOnly)->ArgName("phones")->Arg(2)->Arg(10)->Arg(50)->Arg(150)->Arg(300)
    ->Unit(benchmark::kMicrosecond);

void inputFanOutToStandins(benchmark::State &state)
{
    const int n = int(state.range(0));
    if (!operateStreaming(n)) {
        state.SkipWithError("streams did not start");
        return;
    }
    ZELDeviceModel *model = ZELDeviceModel::instance();
    const QString first = cidOf(0);
    for (auto _ : state)
        model->mouseEvent(QEvent::MouseMove, QPointF(0.5, 0.5), first, true);
    state.SetItemsProcessed(state.iterations());
    ZELDeviceModel::instance()->setAutoRefresh(false);
}
BENCHMARK(inputFanOutToStandins)->ArgName("phones")->Arg(2)->Arg(10)->Arg(50)->Arg(150)->Arg(300)
    ->Unit(benchmark::kMicrosecond);

// The SDK's share: the same touch sent straight to n data sources.
void bareStandinTouches(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::vector<std::shared_ptr<kscp::IKSCloudDataSource>> sources;
    for (int i = 0; i < n; ++i) {
        auto source = kscp::IKSCloudDataSource::Create();
        kscp::CloudPlayParams params;
        std::strncpy(params.phoneId, cidOf(i).toUtf8().constData(), 255);
        source->SetPlayParams(&params);
        sources.push_back(source);
    }
    for (auto _ : state) {
        for (const auto &source : sources) {
            int x = 108, y = 192;
            source->SendTouchEvent(3, 1, &x, &y);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(bareStandinTouches)->ArgName("phones")->Arg(2)->Arg(10)->Arg(50)->Arg(150)->Arg(300)
    ->Unit(benchmark::kMicrosecond);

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
        static_cast<IdleControl *>(model->getControl(cid))->show(frame);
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

// From the shut-down's first step until both destroyers report all clear and
// no SDK object is left.
void shutDownStreams(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        if (!operateStreaming(n)) {
            state.SkipWithError("streams did not start");
            return;
        }
        state.ResumeTiming();
        ZELDeviceModel::instance()->destory();
        const bool clear = waitFor([] {
            return ZELPlayerDestory::bAllClear() && BDPlayerDestory::bAllClear() &&
                   standin::liveObjectCount("stream") == 0 && standin::liveObjectCount("IKSCloudPlayer") == 0 &&
                   standin::liveObjectCount("SWPlayer") == 0;
        });
        if (!clear) {
            state.SkipWithError("streams were not released");
            return;
        }
    }
}
BENCHMARK(shutDownStreams)->ArgName("streams")->Arg(300)->Iterations(3)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home; // the model and the configuration write nothing into the user's folders
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QDir::setCurrent(home.path());
    QGuiApplication app(argc, argv);
    LogicStruct::registerMetaTypes();
    ZELLogicThreadPool::instance()->init();
    KSCLOUD_ENV_Init("log");
    SWRuntime::getInstance()->init(2, (home.path() + "/baiduyun").toLocal8Bit().constData());
    standin::PhoneScript quiet; // streams that connect at once and draw one frame a second
    quiet.connectDelayMs = 0;
    quiet.fps = 1;
    standin::setDefaultScript(quiet);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    account(0);
    ZELLogicThreadPool::instance()->unInit();
    KSCLOUD_ENV_Deinit();
    SWRuntime::getInstance()->deinit();
    return 0;
}
