// What the card grid costs for 300 selected phones at 30 % and 100 % zoom:
// one thumbnail refresh pass (the worker's share each second) and one paint
// of all 300 cards, each as a ratio to a bare QPainter draw of the same 300
// images into the same rectangles, measured in the same run; and the paint of
// one full-HD screen of cards, which is what the repaint after each pass
// costs the GUI thread.
// Goals: the pass at most 1.5x the bare draw; pass and repaint together under
// 10 % of one core at 1 Hz.
// Left out: the streaming SDKs (control objects that only hold a frame of the
// thumbnail size the zoom asks for), the backing store's flush to the screen,
// and the rebuild of the cards, which runs only when the selection changes.
#include "benchkit.h"
#include "logicstruct.h"
#include "zeldevicemodel.h"
#include "zelgroupdevicemodel.h"
#include "zellogicthreadpool.h"
#include "zelphonegroupwid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kPhones = 300;
constexpr int kGridWidth = 1920;

QString cidOf(int n)
{
    return QStringLiteral("BG%1").arg(n, 6, 10, QLatin1Char('0'));
}

// 300 selected phones, each with a thumbnail of the size a stream at this
// zoom delivers, and a grid laid out over them.
struct Scene
{
    explicit Scene(int zoom)
    {
        ZELDeviceModel *model = ZELDeviceModel::instance();
        model->clear();
        useQuietControls();
        ZELGroupDeviceModel::DeviceMap phones;
        for (int i = 0; i < kPhones; ++i) {
            LogicStruct::device_node node = LogicStruct::parseDeviceNode({});
            node.cid = cidOf(i);
            node.id = 600000 + i;
            node.userDeviceGroupId = 1;
            node.dmsstatus = 0;
            node.device_type = 1;
            node.cloudDeviceStatus = 1;
            node.title = QStringLiteral("云机-%1").arg(i, 4, 10, QLatin1Char('0'));
            phones[1].push_back(node);
        }
        ZELGroupDeviceModel::instance()->updateDevices(phones);

        host.resize(1280, 720);
        grid = new ZELPhoneGroupWid(&host);
        grid->setZoom(zoom);
        grid->resize(kGridWidth, 720);
        host.show(); // the window stays small; the grid is drawn off it below
        model->selectAll();
        const QSize thumb = QSize(216, 384) * (zoom / 100.0);
        for (int i = 0; i < kPhones; ++i) {
            QImage frame(thumb, QImage::Format_RGB32);
            frame.fill(QColor::fromHsv(i * 37 % 360, 120, 220));
            static_cast<QuietControl *>(model->getControl(cidOf(i)))->show(frame);
        }
        grid->resize(kGridWidth, grid->minimumHeight());
        grid->refreshImages();
        target = QImage(grid->size(), QImage::Format_ARGB32_Premultiplied);
    }
    ~Scene()
    {
        delete grid;
        ZELDeviceModel::instance()->cancelSelect();
        ZELDeviceModel::instance()->clear();
    }

    // The baseline: the same 300 images drawn into the same rectangles, as
    // painting them does, with nothing else.
    void bareDraw()
    {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const PhoneCard &card : cards)
            painter.drawImage(card.imageRect, card.image);
    }
    double bareDrawMs()
    {
        cards = grid->cards();
        std::vector<double> runs;
        for (int i = 0; i < 15; ++i) {
            QElapsedTimer t;
            t.start();
            bareDraw();
            runs.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }

    QWidget host;
    ZELPhoneGroupWid *grid = nullptr;
    QImage target;
    QList<PhoneCard> cards;
};

void report(benchmark::State &state, double totalMs, double bareMs)
{
    const double perRun = totalMs / double(state.iterations());
    state.counters["ms"] = perRun;
    state.counters["bare_draw_ms"] = bareMs;
    state.counters["ratio_to_bare_draw"] = perRun / bareMs;
    state.counters["core_share_at_1Hz_pct"] = perRun / 10.0;
}

void refreshPass(benchmark::State &state)
{
    Scene scene(int(state.range(0)));
    const double bare = scene.bareDrawMs();
    QElapsedTimer t;
    t.start();
    for (auto _ : state)
        scene.grid->refreshImages();
    report(state, t.nsecsElapsed() / 1e6, bare);
}
BENCHMARK(refreshPass)->ArgName("zoom")->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

void paintAllCards(benchmark::State &state)
{
    Scene scene(int(state.range(0)));
    const double bare = scene.bareDrawMs();
    QElapsedTimer t;
    t.start();
    for (auto _ : state)
        scene.grid->render(&scene.target);
    report(state, t.nsecsElapsed() / 1e6, bare);
}
BENCHMARK(paintAllCards)->ArgName("zoom")->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

// What the repaint after each pass costs on a full-HD screen: only the cards
// in view are painted.
void paintScreen(benchmark::State &state)
{
    Scene scene(int(state.range(0)));
    const double bare = scene.bareDrawMs();
    QImage screen(kGridWidth, 1080, QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer t;
    t.start();
    for (auto _ : state)
        scene.grid->render(&screen, QPoint(), QRegion(0, 0, kGridWidth, 1080));
    report(state, t.nsecsElapsed() / 1e6, bare);
}
BENCHMARK(paintScreen)->ArgName("zoom")->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

void bareDraw(benchmark::State &state)
{
    Scene scene(int(state.range(0)));
    scene.cards = scene.grid->cards();
    for (auto _ : state)
        scene.bareDraw();
}
BENCHMARK(bareDraw)->ArgName("zoom")->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    benchkit::enterHome(home, true); // the card icons
    QApplication app(argc, argv);
    LogicStruct::registerMetaTypes();
    ZELLogicThreadPool::instance()->init();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    ZELLogicThreadPool::instance()->unInit();
    return 0;
}
