// One 720 x 1280 phone frame on its way from the control object to the
// player window's video label, as the GUI thread pays for it: the queued
// announcement, the read of the frame from the device model, the label's
// store and its paint (a smooth scaled draw into the window's backing store).
// The frame's copy by the control object happens on the SDK's thread and is
// left out, as is the window system's own presentation of the backing store.
//
// Counters:
//   x_bare_draw      the cost per frame as a ratio to one bare smooth scaled
//                    QPainter draw of the same frame into an image of the
//                    picture's size, measured in the same run (goal <= 1.3)
//   draws_per_frame  scaled draws of the label per frame (goal <= 1)
//   draws_per_burst  draws after 10 frames arrived while the GUI thread was
//                    busy (goal 1: nothing queues behind a slow paint)
#include "benchkit.h"
#include "logicstruct.h"
#include "zeldevicemodel.h"
#include "zelgroupdevicemodel.h"
#include "zelimagelabel.h"
#include "zellogicthreadpool.h"
#include "zelphoneplayer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace {

const QString kPhone = QStringLiteral("BENCH0001");

// A quiet control object that, when played, connects and shows its first
// frame at once, as a stream would.
class FrameControl : public QuietControl
{
public:
    using QuietControl::QuietControl;
    void startPlay() override
    {
        QuietControl::startPlay();
        OnConnectedBase();
        OnRenderedFirstFrameBase(0, 0);
    }
};

// Counts the label's paints.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

QImage phoneFrame()
{
    QImage frame(720, 1280, QImage::Format_ARGB32);
    for (int y = 0; y < frame.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(frame.scanLine(y));
        for (int x = 0; x < frame.width(); ++x)
            line[x] = 0xff000000u | (quint32(x * 7 + y * 13) * 2654435761u >> 8);
    }
    return frame;
}

using Clock = std::chrono::steady_clock;

// One bare smooth scaled draw of the frame into an image of the picture's
// size: what painting a frame costs at the least.
class BareDraw
{
public:
    explicit BareDraw(const QSize &target)
        : m_canvas(target, QImage::Format_ARGB32_Premultiplied)
    {
        m_canvas.fill(Qt::white);
    }

    void draw(const QImage &frame)
    {
        QPainter painter(&m_canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(m_canvas.rect(), frame);
        painter.end();
        benchmark::DoNotOptimize(m_canvas.constBits());
    }

private:
    QImage m_canvas;
};

struct Fixture
{
    Fixture()
    {
        ZELGroupDeviceModel::DeviceMap phones;
        LogicStruct::device_node node = LogicStruct::parseDeviceNode({});
        node.cid = kPhone;
        node.id = 700001;
        node.userDeviceGroupId = 1;
        node.dmsstatus = 0;
        node.device_type = 1;
        node.cloudDeviceStatus = 1;
        phones[1].push_back(node);
        ZELGroupDeviceModel::instance()->updateDevices(phones);
        ZELDeviceModel::instance()->setControlFactory([this](const LogicStruct::device_node &n) {
            control = new FrameControl(n);
            return control;
        });
        player = new ZELPhonePlayer(kPhone, false, nullptr);
        player->initPlay(kPhone, QStringLiteral("bench"));
        player->show();
        label = player->findChild<ZELImageLabel *>(QStringLiteral("label_img"));
        label->installEventFilter(&counter);
        // The first frame: connected, announced, painted.
        control->show(frame);
        settle();
    }

    ~Fixture()
    {
        player->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ZELDeviceModel::instance()->destory();
        ZELDeviceModel::instance()->setControlFactory({});
    }

    // Runs the GUI thread's queue until the label painted once more.
    void paintOnce()
    {
        const int before = counter.paints;
        while (counter.paints == before)
            QCoreApplication::processEvents();
    }

    void settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    QImage frame = phoneFrame();
    FrameControl *control = nullptr;
    ZELPhonePlayer *player = nullptr;
    ZELImageLabel *label = nullptr;
    PaintCounter counter;
};

void frameToPaint(benchmark::State &state)
{
    Fixture f;
    BareDraw bare(f.label->imageRect().size());
    // Two frames that differ, so nothing downstream could skip a repeat.
    const QImage frames[2] = {f.frame, f.frame.mirrored(true, false)};
    const int paintsBefore = f.counter.paints;
    double pathNs = 0;
    double bareNs = 0;
    qint64 frameCount = 0;
    // A bare draw goes with each frame, before or after it in turn, so both
    // see the same load and neither always finds the caches warm.
    auto timeBare = [&](const QImage &frame) {
        state.PauseTiming();
        const auto start = Clock::now();
        bare.draw(frame);
        bareNs += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        state.ResumeTiming();
    };
    for (auto _ : state) {
        const QImage &frame = frames[frameCount % 2];
        if (frameCount % 2)
            timeBare(frame);
        state.PauseTiming();
        f.control->show(frame); // the SDK thread's share
        state.ResumeTiming();
        const auto start = Clock::now();
        f.paintOnce();
        pathNs += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        if (frameCount % 2 == 0)
            timeBare(frame);
        ++frameCount;
    }
    f.settle();
    state.counters["bare_draw_us"] = bareNs / double(frameCount) / 1000.0;
    state.counters["frame_us"] = pathNs / double(frameCount) / 1000.0;
    state.counters["x_bare_draw"] = pathNs / bareNs;
    state.counters["draws_per_frame"] = double(f.counter.paints - paintsBefore) / double(frameCount);

    // Ten frames while the GUI thread is busy: one announcement waits, and
    // it fetches the newest frame.
    const int beforeBurst = f.counter.paints;
    for (int i = 0; i < 10; ++i)
        f.control->show(frames[i % 2]);
    f.settle();
    state.counters["draws_per_burst"] = f.counter.paints - beforeBurst;
}

} // namespace

BENCHMARK(frameToPaint)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    benchkit::enterHome(home, false);
    QApplication app(argc, argv);
    LogicStruct::registerMetaTypes();
    ZELLogicThreadPool::instance()->init();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    ZELLogicThreadPool::instance()->unInit();
    return 0;
}
