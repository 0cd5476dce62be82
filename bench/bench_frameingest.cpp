// Cost of taking one decoded frame from an SDK buffer into a control object
// (the copy, the turn in landscape, the store and the announcement), next to
// one plain memcpy of the same frame measured in the same run. The counter
// "x_memcpy" is that ratio; the goal is at most 1.5.
#include "zelphonecontrolbase.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

class IngestControl : public ZELPhoneControlBase
{
public:
    IngestControl() : ZELPhoneControlBase(nullptr, 1, 1, QStringLiteral("bench"), QStringLiteral("bench")) {}
    void startPlay() override {}
    void stop() override {}
    void startAutoRefreshInThread() override {}
    void startSyncInThread() override {}
    void onMouseEvent(int, const QPointF &) override {}
    void onKeyEvent(int, int) override {}
    void onInputString(const std::string &) override {}
    int screenShort() override { return 1; }
    void onPaste(const std::string &) override {}
    void setRatio(double) override {}
};

using Clock = std::chrono::steady_clock;

// Nanoseconds of one memcpy of `bytes` into a buffer that was written before,
// the best of several rounds.
double memcpyNanos(const std::vector<quint32> &src)
{
    std::vector<quint32> dst(src.size(), 1u);
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        constexpr int kCopies = 50;
        const auto start = Clock::now();
        for (int i = 0; i < kCopies; ++i) {
            std::memcpy(dst.data(), src.data(), src.size() * sizeof(quint32));
            benchmark::DoNotOptimize(dst.data());
            benchmark::ClobberMemory();
        }
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kCopies;
        best = std::min(best, ns);
    }
    return best;
}

std::vector<quint32> sdkFrame(int width, int height)
{
    std::vector<quint32> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xff000000u | quint32(i * 2654435761u >> 8);
    return pixels;
}

// A reader that keeps the frame it last painted, as the player does, while
// the SDK thread delivers the next one.
void BM_FrameIngest(benchmark::State &state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const bool landscape = state.range(2) != 0;
    const std::vector<quint32> pixels = sdkFrame(width, height);
    const QImage wrapped(reinterpret_cast<const uchar *>(pixels.data()), width, height, width * 4,
                         QImage::Format_ARGB32);
    IngestControl control;
    control.setHortial(landscape);
    QImage painted;

    double totalNs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        control.renderOneFrameFinish(wrapped);
        painted = control.getImage();
        benchmark::DoNotOptimize(painted.constBits());
        totalNs += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    }
    const double memcpyNs = memcpyNanos(pixels);
    state.counters["memcpy_us"] = memcpyNs / 1000.0;
    state.counters["ingest_us"] = totalNs / double(state.iterations()) / 1000.0;
    state.counters["x_memcpy"] = totalNs / double(state.iterations()) / memcpyNs;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size() * sizeof(quint32)));
}

} // namespace

BENCHMARK(BM_FrameIngest)
    ->ArgNames({"w", "h", "landscape"})
    ->Args({720, 1280, 0})
    ->Args({720, 1280, 1})
    ->Args({216, 384, 0})
    ->Args({216, 384, 1})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
