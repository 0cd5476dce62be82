// What the simulated phones of the SDK stand-ins cost: drawing one frame at
// the sizes the client asks for, and the CPU that 300 thumbnail streams take
// with a client that copies every frame (reported as cores busy).
#include "kscloudplay.h"
#include "phonescreen.h"
#include "phonestate.h"
#include "standincontrol.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QThread>

#include <sys/resource.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void paintFrame(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    standin::PhoneState phone;
    phone.setLandscape(state.range(2) != 0);
    phone.touch(standin::Sdk::Kscp, 1, size.width() / 2, size.height() / 2, size);
    phone.typed(QStringLiteral("hello"));
    standin::PhoneScreen screen(QStringLiteral("bench-phone-0001"), standin::Sdk::Kscp);
    QImage frame(size, QImage::Format_RGB32);
    quint32 counter = 0;
    for (auto _ : state) {
        screen.paint(frame, ++counter, 20, phone);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(paintFrame)
    ->ArgNames({"w", "h", "landscape"})
    ->Args({720, 1280, 0})
    ->Args({720, 1280, 1})
    ->Args({216, 384, 0})
    ->Args({151, 268, 0})
    ->Unit(benchmark::kMicrosecond);

// A client as thin as an adapter: copies each frame under the frame lock.
class Copier : public kscp::IKSCloudDataSourceCallback, public kscp::IKSCloudDisplayCallback
{
public:
    explicit Copier(const QString &phone)
    {
        source = kscp::IKSCloudDataSource::Create();
        kscp::CloudPlayParams params;
        std::strncpy(params.phoneId, phone.toUtf8().constData(), 255);
        source->SetPlayParams(&params);
        source->SetCallback(this);
        player = kscp::IKSCloudPlayer::Create(kscp::CloudPlayerTypeDefault);
        player->SetDataSource(source);
        display = player->GetDisplay();
        display->SetDisplayCallback(this);
        display->SetOutputFormat(1, 216, 384, 0);
        player->Start();
    }
    ~Copier() override
    {
        display->SetDisplayCallback(nullptr);
        player->SetDataSource(nullptr);
        source->SetCallback(nullptr);
        player->Stop();
    }

    bool OnUpdatePhoneToken(char *, long long *) override { return true; }
    void OnReconnecting(int) override {}
    void OnConnected() override {}
    void OnDisconnected(int) override {}
    void OnConnectFailed(const char *, const char *) override {}
    void OnGetResolutionsInfo(kscp::SceneDataResolutions *) override {}
    void OnGetScreenCapture(kscp::SceneScreenShotData *) override {}
    void OnPlayInfo(const char *) override {}
    void OnCopyToRemoteRes(int) override {}
    void OnTransparentConnected() override {}
    void OnTransparentDisconnected() override {}
    void OnTransparentMsg(const char *) override {}
    void OnTransparentBinaryData(unsigned char *, int) override {}
    void OnCopyFromRemote(const char *, int) override {}
    void OnRemoteStartIM(float, float) override {}
    void OnRemoteStopIM() override {}
    void OnRenderedFirstFrame(int, int) override {}
    void OnVideoSizeChanged(int, int, int, int) override {}
    void OnRenderFrame() override
    {
        display->LockFrame();
        const kscp::CloudVideoFrame *f = display->GetVideoFrame();
        last = QImage(f->data, f->width, f->height, f->width * 4, QImage::Format_ARGB32).copy();
        display->UnlockFrame();
        frames.fetch_add(1, std::memory_order_relaxed);
    }

    std::shared_ptr<kscp::IKSCloudPlayer> player;
    std::shared_ptr<kscp::IKSCloudDataSource> source;
    kscp::IKSCloudDisplay *display = nullptr;
    QImage last;
    std::atomic<int> frames{0};
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void threeHundredThumbnails(benchmark::State &state)
{
    standin::PhoneScript script;
    script.connectDelayMs = 0;
    script.fps = int(state.range(0));
    standin::setDefaultScript(script);
    std::vector<std::unique_ptr<Copier>> phones;
    for (int i = 0; i < 300; ++i)
        phones.push_back(std::make_unique<Copier>(QStringLiteral("bench-cid-%1").arg(i, 4, 10, QLatin1Char('0'))));
    QThread::msleep(500); // every stream connected and drawing
    for (auto _ : state) {
        int before = 0;
        for (const auto &p : phones)
            before += p->frames.load();
        const double cpu = cpuSeconds();
        QThread::msleep(2000);
        int after = 0;
        for (const auto &p : phones)
            after += p->frames.load();
        state.counters["cores_busy"] = (cpuSeconds() - cpu) / 2.0;
        state.counters["frames_per_s"] = (after - before) / 2.0;
    }
    phones.clear();
}
BENCHMARK(threeHundredThumbnails)->ArgName("fps")->Arg(20)->Arg(30)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    KSCLOUD_ENV_Init("log");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    KSCLOUD_ENV_Deinit();
    return 0;
}
