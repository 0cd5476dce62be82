// Cost of taking one decoded frame from an SDK buffer into a control object:
// the copy, the turn in landscape, the store and the announcement to a view
// that listens queued on its own thread and reads the image on each
// announcement, as the player does. Each frame is timed on the delivering
// thread next to one plain memcpy of the same frame into one of two buffers
// in turn, alternately in the same loop; "x_memcpy" is the ratio of the two
// medians. Goal: at most 1.3.
//
// Every timed frame is announced: the next frame comes only once the view has
// read the last one and had time to fall asleep again, as between the frames
// of a real stream. Waking the view is timed, on the delivering thread; the
// scheduler often runs the woken view on that thread's core at once, so the
// view's read can land in the figure too. "wake_us" is a bare queued signal to
// the same view timed the same way, each sent as long after its pause as the
// matching frame's announcement was: an idle core sleeps deeper the longer it
// idles (on this machine's virtual processors a wake costs about 3 us within
// the first 200 us or so and 15-40 us after), so a signal sent straight after
// the pause would understate it.
// "x_memcpy_less_wake" is (ingest - wake) / memcpy, what the ingest costs
// beyond waking a sleeping thread once. "x_floor" is a plain copy of the
// frame followed by a bare queued signal to the same sleeping view, timed
// together and run as the frames are, over the same memcpy: what an ingest
// with nothing but the copy and the wake would score on this machine.
// "x_floor_copy" is the same run with the signal sent just after the timing
// stops: the plain copy alone, so x_floor - x_floor_copy is what waking the
// view costs right after a frame's copy.
// Rows with view 0 have nothing connected (as the device grid, which polls
// the pictures): the announcement reaches nobody. The one-pending-announcement
// rule is checked throughout: the run fails if a second announcement was sent
// before the view read the first. The label names the kernel that turns the frame.
//
// Leaves out: the SDK's decoding and its frame lock, the view's painting.
#include "quietcontrol.h"
#include "zelframecopier.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A view on its own thread: on each announcement it reads the image and keeps
// it until the next one, as a player keeps the picture it paints.
class View : public QObject
{
public:
    void onPing() { pinged.fetch_add(1); }
    std::atomic<int> pinged{0};

    explicit View(ZELPhoneControlBase *control) : m_control(control) {}

    void onUpdate()
    {
        const int sent = announced.load();
        if (sent - taken.load() > 1)
            overlapped.store(true);
        taken.fetch_add(1);
        m_painted = m_control->getImage();
        read.fetch_add(1);
    }

    std::atomic<int> announced{0};
    std::atomic<int> taken{0}; // announcements the view has begun to handle
    std::atomic<int> read{0};  // ... and read the image for, which allows the next one
    std::atomic<bool> overlapped{false};

private:
    ZELPhoneControlBase *const m_control;
    QImage m_painted;
};

class Pinger : public QObject
{
    Q_OBJECT
signals:
    void ping();
};

using Clock = std::chrono::steady_clock;

LogicStruct::device_node phone()
{
    LogicStruct::device_node node;
    node.id = 1;
    node.device_type = 1;
    node.cid = QStringLiteral("bench");
    return node;
}

// Waits until done() holds and then a little longer, so the view thread is
// asleep again; false after 5 s.
template <typename Done>
bool settle(const Done &done)
{
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        QThread::yieldCurrentThread();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    return true;
}

std::vector<quint32> sdkFrame(int width, int height)
{
    std::vector<quint32> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xff000000u | quint32(i * 2654435761u >> 8);
    return pixels;
}

const char *turnKernelName(int width, int height)
{
    switch (ZELFrameCopier::turnKernel(ZELFrameCopier::Kernel::Fastest, width, height)) {
    case ZELFrameCopier::Kernel::Streaming:
        return "turn: streaming";
    case ZELFrameCopier::Kernel::Wide:
        return "turn: wide";
    case ZELFrameCopier::Kernel::Vector:
        return "turn: vector";
    default:
        return "turn: portable";
    }
}

double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

void BM_FrameIngest(benchmark::State &state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const bool landscape = state.range(2) != 0;
    const bool viewConnected = state.range(3) != 0;
    const std::vector<quint32> decoded = sdkFrame(width, height);
    std::vector<quint32> sdkBuffer = decoded;
    const size_t bytes = decoded.size() * sizeof(quint32);
    const QImage wrapped(reinterpret_cast<const uchar *>(sdkBuffer.data()), width, height, width * 4,
                         QImage::Format_ARGB32);
    // Two targets in turn: a copy that readers may still hold while the next
    // frame comes needs at least two buffers, as the control object does.
    std::vector<quint32> copyTargets[2] = {std::vector<quint32>(decoded.size(), 1u),
                                           std::vector<quint32>(decoded.size(), 1u)};

    QuietControl control{phone()};
    control.setHortial(landscape);
    QThread viewThread;
    viewThread.start();
    View view(&control);
    view.moveToThread(&viewThread);
    // Counted where it is sent, before the queued delivery to the view.
    Clock::time_point announcedAt;
    QObject::connect(&control, &ZELPhoneControlBase::updateImg, &control,
                     [&view, &announcedAt] {
                         announcedAt = Clock::now();
                         view.announced.fetch_add(1);
                     },
                     Qt::DirectConnection);
    if (viewConnected)
        QObject::connect(&control, &ZELPhoneControlBase::updateImg, &view, &View::onUpdate, Qt::QueuedConnection);

    std::vector<double> ingestNs, memcpyNs;
    std::vector<Clock::duration> announceDelays; // from the end of the pause
    bool stalled = false;
    for (auto _ : state) {
        // The view has read the last frame, so this one is announced.
        if (!viewConnected) {
            // Nobody listens: the picture is read here, untimed, so the next frame is announced.
            benchmark::DoNotOptimize(control.getImage());
            view.read.store(view.announced.load());
        }
        if (!settle([&view] { return view.read.load() == view.announced.load(); })) {
            stalled = true;
            break;
        }
        const auto paused = Clock::now();

        // The SDK has just decoded the frame into its buffer. Which of the two
        // runs first alternates: the first one after the pause pays for the
        // thread waking up.
        const auto ingest = [&] {
            std::memcpy(sdkBuffer.data(), decoded.data(), bytes);
            const auto start = Clock::now();
            control.renderOneFrameFinish(wrapped);
            ingestNs.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
            announceDelays.push_back(announcedAt - paused);
        };
        const auto copy = [&] {
            std::memcpy(sdkBuffer.data(), decoded.data(), bytes);
            const auto start = Clock::now();
            quint32 *target = copyTargets[memcpyNs.size() % 2].data();
            std::memcpy(target, sdkBuffer.data(), bytes);
            benchmark::DoNotOptimize(target);
            benchmark::ClobberMemory();
            memcpyNs.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
        };
        if (ingestNs.size() % 2 == 0) {
            ingest();
            copy();
        } else {
            copy();
            ingest();
        }
    }
    Pinger pinger;
    QObject::connect(&pinger, &Pinger::ping, &view, &View::onPing, Qt::QueuedConnection);
    std::vector<double> wakeNs;
    for (size_t i = 0; i < std::min<size_t>(ingestNs.size(), 1000) && !stalled; ++i) {
        if (!settle([&view, i] { return view.pinged.load() == int(i); })) {
            stalled = true;
            break;
        }
        const auto paused = Clock::now();
        while (Clock::now() - paused < announceDelays[i]) {
        }
        const auto start = Clock::now();
        emit pinger.ping();
        wakeNs.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    }
    // The least an ingest can cost here: a plain copy of the frame and then a
    // bare queued signal to the same sleeping view, timed together and run as
    // the frames were, in turn with an untimed plain copy. The copy leaves the
    // caches as a frame's copy does; the wake costs more after it than after
    // the pause alone (wake_us).
    std::vector<double> floorNs, floorCopyNs;
    // Two buffers of its own in turn, as cold as the control object's images.
    std::vector<quint32> floorTargets[2];
    if (viewConnected) {
        floorTargets[0].assign(decoded.size(), 1u);
        floorTargets[1].assign(decoded.size(), 1u);
    }
    const int pinged = int(wakeNs.size()); // each handled before the next is sent
    // Pairs of runs with the signal timed and pairs with it sent untimed, in
    // turn, at least one pair of each.
    const size_t floorRuns = 4 * ((std::min<size_t>(ingestNs.size(), 1000) + 1) / 2);
    for (size_t i = 0; viewConnected && i < floorRuns && !stalled; ++i) {
        if (!settle([&view, pinged, i] { return view.pinged.load() == pinged + int(i); })) {
            stalled = true;
            break;
        }
        const bool wakeTimed = i % 4 < 2;
        const auto copyAndWake = [&] {
            std::memcpy(sdkBuffer.data(), decoded.data(), bytes);
            const auto start = Clock::now();
            quint32 *target = floorTargets[i % 2].data();
            std::memcpy(target, sdkBuffer.data(), bytes);
            benchmark::DoNotOptimize(target);
            benchmark::ClobberMemory();
            if (wakeTimed)
                emit pinger.ping();
            const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
            if (!wakeTimed)
                emit pinger.ping();
            (wakeTimed ? floorNs : floorCopyNs).push_back(ns);
        };
        const auto copy = [&] {
            std::memcpy(sdkBuffer.data(), decoded.data(), bytes);
            std::memcpy(copyTargets[i % 2].data(), sdkBuffer.data(), bytes);
            benchmark::ClobberMemory();
        };
        if (i % 2 == 0) {
            copyAndWake();
            copy();
        } else {
            copy();
            copyAndWake();
        }
    }
    viewThread.quit();
    viewThread.wait();
    QCoreApplication::sendPostedEvents(); // the view's last read, if any

    if (stalled) {
        state.SkipWithError("the view stopped reading");
        return;
    }
    if (view.overlapped.load()) {
        state.SkipWithError("a second announcement was sent before the first was read");
        return;
    }
    if (view.announced.load() != int(ingestNs.size())) {
        state.SkipWithError("a frame was not announced");
        return;
    }
    const double ingest = median(ingestNs);
    const double copy = median(memcpyNs);
    state.counters["ingest_us"] = ingest / 1000.0;
    state.counters["memcpy_us"] = copy / 1000.0;
    state.counters["x_memcpy"] = ingest / copy;
    const double wake = median(wakeNs);
    state.counters["wake_us"] = wake / 1000.0;
    if (viewConnected) {
        state.counters["x_memcpy_less_wake"] = (ingest - wake) / copy;
        state.counters["x_floor"] = median(floorNs) / copy;
        state.counters["x_floor_copy"] = median(floorCopyNs) / copy;
    }
    state.SetLabel(landscape ? turnKernelName(width, height) : "copy");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

} // namespace

BENCHMARK(BM_FrameIngest)
    ->ArgNames({"w", "h", "landscape", "view"})
    ->Args({720, 1280, 0, 1})
    ->Args({720, 1280, 1, 1})
    ->Args({216, 384, 0, 1})
    ->Args({216, 384, 1, 1})
    ->Args({216, 384, 0, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

#include "bench_frameingest.moc"
