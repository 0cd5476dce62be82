// The device page with one group of 1,000 or 10,000 phones: the real page
// (group list, phone rows, card grid) in a window of 1600 x 1000, over a
// device model of control objects that open no stream, every card showing
// the default phone picture, auto-refresh off as the page starts. Each step
// starts as a user's click does and is timed until the window's paint pass
// that painted what it changed has ended. Goals ("x_goal" is the figure over
// its goal):
// - BM_ExpandGroup: the collapsed group expanded until the phone rows on
//   screen are painted; at most 300 ms.
// - BM_TickOnePhone: a click on the box of an unticked phone row on screen
//   until that row and the card grid, rebuilt for the new card, are painted;
//   at most 30 ms; "scrolled" 1 after the list was scrolled through the whole
//   group once ("rows_made" shows that the phone rows stay as many).
// - BM_SelectAll: the page's select-all box clicked with the group expanded
//   until the rows on screen and the card grid are painted, less the device
//   model's own selectAll (timed in the same run before the page exists); at
//   most 300 ms. "cancel_settled_ms": the selection cancelled again until
//   the page has handled what that sent it (no goal).
// - BM_CardGridMemory: 3,000 selected phones at 30 % zoom, the card grid's
//   scroll area scrolled through all of them a screen at a time, each screen
//   painted; the growth of resident memory, landscape and portrait; at most
//   30 MB in landscape.
// - BM_ScreenPaint: one full-HD screen of landscape cards showing portrait
//   pictures (all the one default picture) repainted with no new picture, as
//   hover, scrolling and a refresh pass with auto-refresh off repaint it,
//   beside a bare draw of the same pictures into the same rectangles in the
//   same loop ("x_bare_draw"); at most 1.5x. "first_paint_ms" is the first
//   paint after a layout, which composes every card's overlay anew and makes
//   each picture at its cell's size.
// - BM_LiveRefreshPass: what users have with auto-refresh on. A window of
//   1920 x 1080 filled with cards (grid in a scroll area as on the page),
//   portrait or landscape cells at 30 % or 100 %; before each pass every
//   phone's control object is handed a new picture, unlike every other, of
//   the thumbnail stream's size (216 x 384 times zoom / 100, portrait), as
//   the stream hands frames to it ("frames" of them between two passes: a
//   live stream delivers several a second, so the grid's pictures are
//   often given up by the stream's copier before the pass lets go of them);
//   the pass is started as the grid's timer
//   starts one (the worker reads the pictures in its thread) and timed until
//   the window's paint pass that painted what it brought has ended.
//   "x_bare" is that time over the floor under it, in the same run: the
//   same pixels put into the same picture rectangles of an image of the
//   window's size and surface format the cheapest way the grid could, with
//   nothing else (each picture is of its cell's size: copied row by row, or
//   in landscape turned a quarter pixel for pixel, no pixel blended or
//   smoothed), over copies of the pass's new pictures made before the
//   timing, as new to it as the pass's, which the stream's copier wrote
//   just before the pass, are to the pass; at most 1.5x ("x_goal" is
//   x_bare / 1.5). The floor leaves out what any pass does besides: the
//   worker's reading of the model, the white between the cards, the frames
//   and texts over the pictures, the window's paint pass. "read_ms" and "paint_ms" are the pass's two shares
//   apart (the worker's reading, the grid's repaint), measured on the GUI
//   thread after the timed pass. "stale_passes" counts passes that never
//   painted the new pictures (0).
// Leaves out: the streaming SDKs, the flush of the painted window to a real
// screen (offscreen platform), the thumbnail worker's pass that follows a
// rebuild in its own thread (it repaints the grid a second time), and
// screenshot downloads (the phones have no screenshot address, so none is
// fetched).
#include "benchkit.h"
#include "logicstruct.h"
#include "zeldevicelistwid.h"
#include "zeldevicemodel.h"
#include "zeldevicewid.h"
#include "zelgroupdevicemodel.h"
#include "zelgrouplistitem.h"
#include "zellogicthreadpool.h"
#include "zelphonegroupitem.h"
#include "zelphonegroupwid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBackingStore>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using benchkit::residentMB;
using benchkit::waitFor;

constexpr qint64 kGroup = 1;
constexpr int kWindowWidth = 1600;
constexpr int kWindowHeight = 1000;

// Notes when each widget was painted and when each paint pass of a window
// ended, on one clock.
class PaintClock : public QApplication
{
public:
    PaintClock(int &argc, char **argv)
        : QApplication(argc, argv)
    {
        m_clock.start();
    }

    qint64 now() const { return m_clock.nsecsElapsed(); }
    qint64 paintedAt(const QObject *w) const { return m_painted.value(w, -1); }

    // When the first paint pass that ended after `at` ended; -1 if none yet.
    qint64 passEndAfter(qint64 at) const
    {
        for (qint64 end : m_passEnds)
            if (end >= at)
                return end;
        return -1;
    }
    void forgetPasses() { m_passEnds.clear(); }

    bool notify(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint)
            m_painted.insert(receiver, now());
        const bool done = QApplication::notify(receiver, event);
        if (type == QEvent::UpdateRequest && receiver->isWidgetType()
            && static_cast<QWidget *>(receiver)->isWindow())
            m_passEnds.push_back(now());
        return done;
    }

private:
    QElapsedTimer m_clock;
    QHash<const QObject *, qint64> m_painted;
    std::vector<qint64> m_passEnds;
};

PaintClock *paintClock()
{
    return static_cast<PaintClock *>(QCoreApplication::instance());
}

// Runs events until each widget that targets() names was painted after
// start and the paint pass that painted the last of them has ended; the
// milliseconds from start to that end, or -1 when time ran out.
double msUntilPainted(qint64 start, const std::function<QList<QWidget *>()> &targets)
{
    qint64 end = -1;
    const bool done = waitFor([&] {
        const QList<QWidget *> widgets = targets();
        if (widgets.isEmpty())
            return false;
        qint64 last = start;
        for (QWidget *w : widgets) {
            const qint64 at = paintClock()->paintedAt(w);
            if (at < start)
                return false;
            last = std::max(last, at);
        }
        end = paintClock()->passEndAfter(last);
        return end >= 0;
    });
    return done ? double(end - start) / 1e6 : -1;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

QString cidOf(int n)
{
    return QStringLiteral("DP%1").arg(n, 6, 10, QLatin1Char('0'));
}

// One group of `phones` phones, nothing selected.
void fillModel(int phones)
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->cancelSelect();
    model->clear();
    model->setAutoRefresh(false);
    ZELGroupDeviceModel::instance()->clear();
    LogicStruct::device_group group;
    group.id = kGroup;
    group.num = phones;
    group.name = QStringLiteral("默认分组");
    ZELGroupDeviceModel::instance()->updateGroup({group});
    ZELGroupDeviceModel::DeviceMap map;
    for (int i = 0; i < phones; ++i) {
        LogicStruct::device_node node = LogicStruct::parseDeviceNode({});
        node.cid = cidOf(i);
        node.id = 700000 + i;
        node.userDeviceGroupId = kGroup;
        node.device_type = 1;
        node.cloudDeviceStatus = 1;
        node.remain_time = 86400 * (i % 40) + 3600;
        node.title = QStringLiteral("云机-%1").arg(i, 5, 10, QLatin1Char('0'));
        map[kGroup].push_back(node);
    }
    ZELGroupDeviceModel::instance()->updateDevices(map);
}

// The page in a window of its own, the group's list built.
struct Page
{
    Page()
    {
        window.resize(kWindowWidth, kWindowHeight);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new ZELDeviceWid(&window);
        layout->addWidget(page);
        window.show();
        waitFor([this] { return window.windowHandle() && window.windowHandle()->isExposed(); });
        // As the controller does when the lists arrive.
        emit ZELGroupDeviceModel::instance()->sigGroupChanged();
        list = page->findChild<ZELDeviceListWid *>(QStringLiteral("widget_list"));
        grid = page->findChild<ZELPhoneGroupWid *>(QStringLiteral("widget_devices"));
        groupScroll = page->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
        cardScroll = page->findChild<QScrollArea *>(QStringLiteral("scrollArea_2"));
        settle();
    }
    ~Page() { ZELDeviceModel::instance()->cancelSelect(); }

    ZELGroupListItem *group() const { return list->row(kGroup); }
    QPushButton *expandButton() const
    {
        return group()->findChild<QPushButton *>(QStringLiteral("pushButton_expand_retract"));
    }

    // The phone rows of the group that show in the list's scroll area.
    QList<ZELPhoneGroupItem *> rowsOnScreen() const
    {
        QList<ZELPhoneGroupItem *> out;
        QWidget *viewport = groupScroll->viewport();
        for (ZELPhoneGroupItem *row : group()->findChildren<ZELPhoneGroupItem *>()) {
            if (!row->isVisible())
                continue;
            const QRect at(row->mapTo(viewport, QPoint(0, 0)), row->size());
            if (at.intersects(viewport->rect()))
                out << row;
        }
        std::sort(out.begin(), out.end(), [](auto *a, auto *b) { return a->y() < b->y(); });
        return out;
    }

    // Lets the window finish what is pending: layouts, paints, the worker's pass.
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        window.repaint();
        paintClock()->forgetPasses();
    }

    void setExpanded(bool on)
    {
        if (group()->isExpanded() != on)
            expandButton()->click();
        settle();
    }

    // Scrolls the group list from top to bottom a screen at a time, each
    // screen painted, and back to the top.
    void scrollThroughGroup()
    {
        scrollThrough(groupScroll, [this] {
            const QList<ZELPhoneGroupItem *> rows = rowsOnScreen();
            return rows.isEmpty() ? QList<QWidget *>() : QList<QWidget *>{rows.last()};
        });
        groupScroll->verticalScrollBar()->setValue(0);
        settle();
    }

    // From the top to the bottom a screen at a time, each time until the
    // newly shown part (named by shown()) is painted; the screens shown.
    int scrollThrough(QScrollArea *area, const std::function<QList<QWidget *>()> &shown)
    {
        QScrollBar *bar = area->verticalScrollBar();
        bar->setValue(0);
        settle();
        int screens = 1;
        for (int v = bar->pageStep(); bar->value() < bar->maximum(); v += bar->pageStep(), ++screens) {
            const qint64 start = paintClock()->now();
            bar->setValue(std::min(v, bar->maximum()));
            msUntilPainted(start, shown);
        }
        return screens;
    }

    QWidget window;
    ZELDeviceWid *page = nullptr;
    ZELDeviceListWid *list = nullptr;
    ZELPhoneGroupWid *grid = nullptr;
    QScrollArea *groupScroll = nullptr;
    QScrollArea *cardScroll = nullptr;
};

void BM_ExpandGroup(benchmark::State &state)
{
    fillModel(int(state.range(0)));
    Page page;
    std::vector<double> ms;
    for (auto _ : state) {
        page.setExpanded(false);
        const qint64 start = paintClock()->now();
        page.expandButton()->click();
        const double took = msUntilPainted(start, [&page] {
            const QList<ZELPhoneGroupItem *> rows = page.rowsOnScreen();
            return rows.isEmpty() ? QList<QWidget *>() : QList<QWidget *>{rows.first(), rows.last()};
        });
        state.SetIterationTime(took / 1e3);
        ms.push_back(took);
    }
    state.counters["median_ms"] = median(ms);
    state.counters["x_goal"] = median(ms) / 300.0;
    state.counters["rows_on_screen"] = page.rowsOnScreen().size();
    state.counters["rows_made"] = page.group()->phoneRowCount();
}
BENCHMARK(BM_ExpandGroup)->ArgName("phones")->Arg(1000)->Arg(10000)->Iterations(7)->UseManualTime()->Unit(
    benchmark::kMillisecond);

void BM_TickOnePhone(benchmark::State &state)
{
    fillModel(int(state.range(0)));
    Page page;
    page.setExpanded(true);
    if (state.range(1))
        page.scrollThroughGroup();
    std::vector<double> ms;
    int n = 0;
    for (auto _ : state) {
        // A different row each time, in the middle of the screen.
        const QList<ZELPhoneGroupItem *> rows = page.rowsOnScreen();
        ZELPhoneGroupItem *row = rows.at(rows.size() / 4 + n++ % (rows.size() / 2));
        auto *box = row->findChild<QCheckBox *>(QStringLiteral("pushButton_check"));
        const qint64 start = paintClock()->now();
        box->click();
        const double took = msUntilPainted(start, [&] { return QList<QWidget *>{row, page.grid}; });
        state.SetIterationTime(took / 1e3);
        ms.push_back(took);
        state.PauseTiming();
        ZELDeviceModel::instance()->cancelSelect();
        page.settle();
        state.ResumeTiming();
    }
    state.counters["median_ms"] = median(ms);
    state.counters["x_goal"] = median(ms) / 30.0;
    state.counters["rows_made"] = page.group()->phoneRowCount();
}
BENCHMARK(BM_TickOnePhone)
    ->ArgNames({"phones", "scrolled"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SelectAll(benchmark::State &state)
{
    fillModel(int(state.range(0)));
    ZELDeviceModel *model = ZELDeviceModel::instance();
    // The model alone, timed between the page's runs so both meet the same
    // machine: its signals blocked, as if nothing listened, and undone before
    // the page could see it.
    std::vector<double> modelMs;
    const auto timeModelAlone = [model, &modelMs] {
        const QSignalBlocker quiet(model);
        QElapsedTimer t;
        t.start();
        model->selectAll();
        modelMs.push_back(t.nsecsElapsed() / 1e6);
        model->cancelSelect();
    };

    Page page;
    page.setExpanded(true);
    auto *box = page.page->findChild<QCheckBox *>(QStringLiteral("checkBox_checkall"));
    std::vector<double> ms;
    std::vector<double> cancelMs;
    for (auto _ : state) {
        const qint64 start = paintClock()->now();
        box->click();
        const double took = msUntilPainted(start, [&page] {
            QList<QWidget *> targets{page.grid};
            const QList<ZELPhoneGroupItem *> rows = page.rowsOnScreen();
            if (rows.isEmpty())
                return QList<QWidget *>();
            return targets << rows.first() << rows.last();
        });
        state.SetIterationTime(took / 1e3);
        ms.push_back(took);
        state.PauseTiming();
        state.counters["cards"] = page.grid->cards().size();
        QElapsedTimer cancel;
        cancel.start();
        model->cancelSelect();
        page.settle();
        cancelMs.push_back(cancel.nsecsElapsed() / 1e6);
        timeModelAlone();
        page.settle();
        state.ResumeTiming();
    }
    state.counters["cancel_settled_ms"] = median(cancelMs);
    const double modelOwn = median(modelMs);
    const double total = median(ms);
    state.counters["total_ms"] = total;
    state.counters["model_ms"] = modelOwn;
    state.counters["beyond_model_ms"] = total - modelOwn;
    state.counters["x_goal"] = (total - modelOwn) / 300.0;
}
BENCHMARK(BM_SelectAll)->ArgName("phones")->Arg(1000)->Arg(10000)->Iterations(5)->UseManualTime()->Unit(
    benchmark::kMillisecond);

// Resident memory grown by scrolling the card grid through every card, a
// screen at a time, each screen painted.
double scrollCardsGrowthMB(Page &page, int *screens)
{
    page.cardScroll->verticalScrollBar()->setValue(0);
    page.settle();
    const double before = residentMB();
    *screens = page.scrollThrough(page.cardScroll, [&page] { return QList<QWidget *>{page.grid}; });
    page.settle();
    return residentMB() - before;
}

void BM_CardGridMemory(benchmark::State &state)
{
    constexpr int kCards = 3000;
    fillModel(kCards);
    Page page;
    // The zoom field applies a value as it is finished: Return.
    auto *zoom = page.page->findChild<QComboBox *>(QStringLiteral("comboBox_ratio"));
    zoom->setEditText(QStringLiteral("30"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(zoom->lineEdit(), &enter);
    if (page.grid->zoom() != 30) {
        state.SkipWithError("the zoom field did not apply 30 %");
        return;
    }
    page.page->findChild<QCheckBox *>(QStringLiteral("checkBox_checkall"))->click();
    page.settle();
    double landscape = 0;
    double portrait = 0;
    int screens = 0;
    int overlaysKept = 0;
    for (auto _ : state) {
        page.page->findChild<QPushButton *>(QStringLiteral("pushButton_h"))->click();
        landscape = scrollCardsGrowthMB(page, &screens);
        overlaysKept = page.grid->keptOverlayCount();
        page.page->findChild<QPushButton *>(QStringLiteral("pushButton_v"))->click();
        portrait = scrollCardsGrowthMB(page, &screens);
    }
    state.counters["cards"] = page.grid->cards().size();
    state.counters["screens"] = screens;
    state.counters["card_overlays_kept"] = overlaysKept;
    state.counters["rss_growth_landscape_MB"] = landscape;
    state.counters["rss_growth_portrait_MB"] = portrait;
    state.counters["x_goal"] = landscape / 30.0;
}
BENCHMARK(BM_CardGridMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// One full-HD screen of cards laid out in landscape, in a window of that
// size.
struct ScreenOfCards
{
    explicit ScreenOfCards(int zoom)
    {
        host.resize(screen.size());
        grid = new ZELPhoneGroupWid(&host);
        grid->setZoom(zoom);
        grid->setOrientation(1);
        grid->resize(screen.size());
        host.show();
        grid->rebuildCards();
        grid->resize(screen.width(), grid->minimumHeight());
        for (const PhoneCard &card : grid->cards())
            if (card.cardRect.intersects(screen.rect()))
                onScreen << card;
    }

    double paintMs()
    {
        QElapsedTimer t;
        t.start();
        grid->render(&screen, QPoint(), QRegion(screen.rect()));
        return t.nsecsElapsed() / 1e6;
    }

    // The first paint after a layout: every turned picture made anew.
    double firstPaintMs()
    {
        const int zoom = grid->zoom();
        grid->setZoom(zoom + 1);
        grid->setZoom(zoom);
        return paintMs();
    }

    // The same pictures drawn into the same cells, with nothing else.
    double bareDrawMs()
    {
        QElapsedTimer t;
        t.start();
        QPainter painter(&screen);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const PhoneCard &card : qAsConst(onScreen))
            painter.drawImage(card.imageRect, card.image);
        painter.end();
        return t.nsecsElapsed() / 1e6;
    }

    QImage screen{1920, 1080, QImage::Format_ARGB32_Premultiplied};
    QWidget host;
    ZELPhoneGroupWid *grid = nullptr;
    QList<PhoneCard> onScreen;
};

void BM_ScreenPaint(benchmark::State &state)
{
    constexpr int kCards = 600;
    fillModel(kCards);
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->selectAll();
    // Portrait pictures (the default phone picture) in landscape cells.
    ScreenOfCards screen(int(state.range(0)));
    screen.paintMs();
    std::vector<double> paintMs;
    std::vector<double> firstMs;
    std::vector<double> bareMs;
    for (auto _ : state) {
        paintMs.push_back(screen.paintMs());
        state.SetIterationTime(paintMs.back() / 1e3);
        bareMs.push_back(screen.bareDrawMs());
        firstMs.push_back(screen.firstPaintMs());
    }
    state.counters["cards_on_screen"] = screen.onScreen.size();
    state.counters["paint_ms"] = median(paintMs);
    state.counters["first_paint_ms"] = median(firstMs);
    state.counters["bare_draw_ms"] = median(bareMs);
    state.counters["x_bare_draw"] = median(paintMs) / median(bareMs);
    state.counters["x_goal"] = median(paintMs) / median(bareMs) / 1.5;
    model->cancelSelect();
}
BENCHMARK(BM_ScreenPaint)->ArgName("zoom")->Arg(30)->Arg(100)->Iterations(40)->UseManualTime()->Unit(
    benchmark::kMillisecond);

// Runs events until done() holds, waking for each event as it comes (no
// polling pause): the refresh pass is timed to a fraction of a millisecond.
bool waitAwake(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer tick; // wakes the wait now and then should nothing else come
    tick.start(50);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A window of 1920 x 1080 filled with cards, the grid in a scroll area as on
// the device page, each card's phone streaming thumbnails through a control
// object that opens no stream.
struct LiveScreen
{
    LiveScreen(int zoom, int orientation)
    {
        window.resize(1920, 1080);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        area = new QScrollArea(&window);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        layout->addWidget(area);
        grid = new ZELPhoneGroupWid;
        grid->setZoom(zoom);
        grid->setOrientation(orientation);
        area->setWidget(grid);
        window.show();
        waitFor([this] { return window.windowHandle() && window.windowHandle()->isExposed(); });

        // As many phones as reach the window: every card is on screen.
        ZELDeviceModel *model = ZELDeviceModel::instance();
        fillModel(1000);
        model->selectAll();
        settle();
        int reaching = 0;
        for (const PhoneCard &card : grid->cards())
            reaching += onScreen(card) ? 1 : 0;
        fillModel(reaching);
        model->selectAll();
        model->setAutoRefresh(true);
        settle();
        thumbnail = QSize(216, 384) * (zoom / 100.0);
        for (const PhoneCard &card : grid->cards())
            controls << static_cast<QuietControl *>(model->getControl(card.cid));
        // Each timed pass is started as the grid's timer starts one; the
        // timer's own are held back, lest one run into a timed pass.
        for (QTimer *timer : grid->findChildren<QTimer *>())
            timer->stop();
        QBackingStore *store = window.backingStore();
        const QImage *surface = store ? dynamic_cast<QImage *>(store->paintDevice()) : nullptr;
        bare = QImage(window.size(), surface ? surface->format() : QImage::Format_RGB32);
        bare.fill(Qt::white);
    }
    ~LiveScreen()
    {
        ZELDeviceModel::instance()->setAutoRefresh(false);
        ZELDeviceModel::instance()->cancelSelect();
    }

    bool onScreen(const PhoneCard &card) const
    {
        const QRect shown(grid->mapFrom(area->viewport(), QPoint(0, 0)), area->viewport()->size());
        return card.cardRect.intersects(shown);
    }

    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        window.repaint();
    }

    // Every phone's stream delivers a new picture, unlike any other card's
    // and unlike its own last one.
    void newPictures()
    {
        ++round;
        for (int i = 0; i < controls.size(); ++i) {
            // Wrapped as the controls wrap an SDK's decoded frame.
            QImage frame(thumbnail, QImage::Format_ARGB32);
            frame.fill(QColor::fromHsv((i * 37 + round * 11) % 360, 80 + round % 100, 120 + i % 100));
            QPainter marks(&frame);
            marks.fillRect(QRect(round % 20, i % 40, frame.width() / 3, frame.height() / 5), QColor(i % 256, round % 256, 90));
            marks.end();
            controls.at(i)->show(frame);
        }
    }

    // One refresh pass as the timer starts it, until the grid painted what
    // it brought; milliseconds.
    double passMs()
    {
        const qint64 start = paintClock()->now();
        const int passesBefore = grid->refreshPassCount();
        emit grid->sigUpdateImg(); // the worker's pass, queued to its thread
        qint64 end = -1;
        waitAwake([&] {
            // Painted since the pass ended, with what it brought.
            if (grid->refreshPassCount() == passesBefore || paintClock()->paintedAt(grid) < start)
                return false;
            end = paintClock()->passEndAfter(paintClock()->paintedAt(grid));
            return end >= 0 && staleCards() == 0;
        });
        return end < 0 ? -1 : double(end - start) / 1e6;
    }

    // The cards on screen whose picture is not the one their phone sent last.
    int staleCards() const
    {
        ZELDeviceModel *model = ZELDeviceModel::instance();
        int stale = 0;
        for (const PhoneCard &card : grid->cards())
            stale += card.image.cacheKey() == model->getImage(card.cid, false).cacheKey() ? 0 : 1;
        return stale;
    }

    // One card's share of the floor: its picture, opaque as a stream's
    // frame is, and its cell in the window, with the part of the cell that
    // shows.
    struct BarePicture
    {
        QImage picture;
        QRect cell;
        QRect shown;
        bool turned;
    };

    // Copies of the pictures the phones hold now, each in memory of its own
    // written just now, as the stream's copier writes the pass's pictures
    // just before the pass; false when a picture is not of its cell's size,
    // turned or not (the pass would then scale it, and the floor would not
    // be one). The floor takes no new pictures of its own: another frame
    // between two passes would make the copier give up the images the grid
    // holds, and the passes would pay for that.
    bool barePictures(QVector<BarePicture> *out) const
    {
        ZELDeviceModel *model = ZELDeviceModel::instance();
        const QPoint offset = grid->mapTo(&window, QPoint(0, 0));
        const QRect viewport(area->viewport()->mapTo(&window, QPoint(0, 0)), area->viewport()->size());
        out->clear();
        for (const PhoneCard &card : grid->cards()) {
            const QRect cell = card.imageRect.translated(offset);
            const QRect shown = cell & viewport;
            if (shown.isEmpty())
                continue;
            const QImage frame = model->getImage(card.cid, false);
            if (frame.depth() != 32 || (frame.size() != cell.size() && frame.size() != cell.size().transposed()))
                return false;
            out->append({frame.copy(), cell, shown, frame.size() != cell.size()});
        }
        return true;
    }

    // The floor under a pass: the part of each new picture that shows put
    // into its cell in an image of the window's size and surface format, the
    // cheapest way the grid could put the same pixels there, with nothing
    // else: a picture of its cell's shape copied row by row, one of the
    // other shape turned a quarter counter-clockwise (as the grid turns a
    // picture taller than wide into a wide cell) pixel by pixel in square
    // tiles, so that the lines read and the lines written stay in the
    // processor's cache.
    double bareMs(const QVector<BarePicture> &pictures)
    {
        constexpr int kTile = 32;
        uchar *const bits = bare.bits();
        const qsizetype outLine = bare.bytesPerLine();
        QElapsedTimer t;
        t.start();
        for (const BarePicture &p : pictures) {
            const uchar *const from = p.picture.constBits();
            const qsizetype inLine = p.picture.bytesPerLine();
            const QRect part = p.shown.translated(-p.cell.topLeft()); // in the cell
            uchar *const to = bits + p.cell.y() * outLine + p.cell.x() * 4;
            if (!p.turned) {
                for (int y = part.top(); y <= part.bottom(); ++y)
                    std::memcpy(to + y * outLine + part.left() * 4, from + y * inLine + part.left() * 4,
                                size_t(part.width()) * 4);
                continue;
            }
            // Row y of the cell is column w - 1 - y of the picture, column x
            // of the cell its row x.
            const int last = p.picture.width() - 1;
            for (int ty = part.top(); ty <= part.bottom(); ty += kTile)
                for (int tx = part.left(); tx <= part.right(); tx += kTile)
                    for (int y = ty; y <= std::min(ty + kTile - 1, part.bottom()); ++y) {
                        auto *line = reinterpret_cast<quint32 *>(to + y * outLine);
                        const uchar *column = from + (last - y) * 4;
                        for (int x = tx; x <= std::min(tx + kTile - 1, part.right()); ++x)
                            line[x] = *reinterpret_cast<const quint32 *>(column + x * inLine);
                    }
        }
        return t.nsecsElapsed() / 1e6;
    }

    QWidget window;
    QScrollArea *area = nullptr;
    ZELPhoneGroupWid *grid = nullptr;
    QList<QuietControl *> controls;
    QSize thumbnail;
    QImage bare;
    int round = 0;
};

void BM_LiveRefreshPass(benchmark::State &state)
{
    LiveScreen screen(int(state.range(0)), int(state.range(1)));
    const int frames = int(state.range(2));
    const auto newFrames = [&screen, frames] {
        for (int i = 0; i < frames; ++i)
            screen.newPictures();
    };
    newFrames();
    screen.passMs();
    std::vector<double> passMs;
    std::vector<double> bareMs;
    std::vector<double> readMs;
    std::vector<double> paintMs;
    int stalePasses = 0;
    for (auto _ : state) {
        state.PauseTiming();
        newFrames();
        state.ResumeTiming();
        passMs.push_back(screen.passMs());
        state.SetIterationTime(passMs.back() / 1e3);
        state.PauseTiming();
        stalePasses += screen.staleCards() > 0 ? 1 : 0;
        // The floor, over pictures as new to it as the pass's were to the
        // pass, into an image painted just before them, as the window was
        // painted (after the previous pass) just before the pass's pictures
        // came.
        screen.bare.fill(Qt::white);
        QVector<LiveScreen::BarePicture> pictures;
        if (!screen.barePictures(&pictures)) {
            state.SkipWithError("a picture is not of its cell's size");
            break;
        }
        bareMs.push_back(screen.bareMs(pictures));
        pictures.clear();
        // Its two shares, apart: the worker's reading, the window's paint.
        newFrames();
        QElapsedTimer share;
        share.start();
        screen.grid->refreshImages();
        readMs.push_back(share.nsecsElapsed() / 1e6);
        share.restart();
        screen.grid->repaint();
        paintMs.push_back(share.nsecsElapsed() / 1e6);
        state.ResumeTiming();
    }
    state.counters["cards_on_screen"] = screen.controls.size();
    state.counters["stale_passes"] = stalePasses;
    state.counters["pass_ms"] = median(passMs);
    state.counters["bare_ms"] = median(bareMs);
    state.counters["read_ms"] = median(readMs);
    state.counters["paint_ms"] = median(paintMs);
    state.counters["x_bare"] = median(passMs) / median(bareMs);
    state.counters["x_goal"] = median(passMs) / median(bareMs) / 1.5;
}
BENCHMARK(BM_LiveRefreshPass)
    ->ArgNames({"zoom", "landscape", "frames"})
    ->Args({30, 0, 1})
    ->Args({30, 1, 1})
    ->Args({100, 0, 1})
    ->Args({100, 1, 1})
    ->Args({30, 0, 3})
    ->Args({100, 1, 3})
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    benchkit::enterHome(home, true); // skins and the default phone picture
    PaintClock app(argc, argv);
    LogicStruct::registerMetaTypes();
    ZELLogicThreadPool::instance()->init();
    useQuietControls();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();

    ZELDeviceModel::instance()->cancelSelect();
    ZELDeviceModel::instance()->clear();
    ZELLogicThreadPool::instance()->unInit();
    return 0;
}
