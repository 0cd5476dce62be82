// What one running thumbnail stream holds, for 300 operated phones (240 of the
// maker's SDK, 60 of Baidu's) started through the device model as the device
// page starts them, over the stand-in SDKs, with a view reading every phone's
// picture as the card grid's refresh pass does:
// - "MB_per_stream": resident memory per stream once every stream has
//   delivered frames (goal: 1.2 MB), "x_goal" that over its goal;
// - its parts: "pictures_per_stream" (frame-sized images alive: the stand-ins'
//   frame buffers and screens, the frame copiers' images wherever they are
//   held, with the buffer a copier keeps from the last reader of an image it
//   gave up to its next frame: most of a fourth picture here, where the view
//   lags a frame or two; without it each such frame maps fresh pages, and
//   bench_devicepage's live refresh pass with three frames between passes
//   took several times as long), "picture_MB" (one thumbnail picture),
//   "heap_MB_per_stream" (the C heap in use: the stream's bookkeeping,
//   objects and queues of the client and the stand-ins) and
//   "other_MB_per_stream" (the rest of the resident
//   growth: thread stacks as far as they are touched, the heap's free room);
// - "floor_MB": three pictures (one being made, one waiting, one shown) and the
//   bookkeeping measured here, and "x_floor" the figure over it;
// - over start/stop cycles: resident memory and heap in use after each
//   teardown, their growth from the first cycle to the last (goal: none that
//   grows with the cycles), and the pictures left after the last (goal: 0).
// Leaves out: painting and the views' own copies of their cells.
#include "bdplayerdestory.h"
#include "benchkit.h"
#include "streambenchkit.h"
#include "kscloudplay.h"
#include "logicstruct.h"
#include "standincontrol.h"
#include "swplay_u.h"
#include "zelcontrolcontract.h"
#include "zeldevicemodel.h"
#include "zelframecopier.h"
#include "zelgroupdevicemodel.h"
#include "zellogicthreadpool.h"
#include "zelplayerdestory.h"

#include <benchmark/benchmark.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QTemporaryDir>

#include <malloc.h>

#include <fstream>
#include <string>

namespace {

using benchkit::residentMB;
using benchkit::waitFor;

constexpr int kWaitMs = 60000;  // how long a stage may take before the run fails
constexpr int kBaiduEvery = 5;  // one phone in five is a Baidu phone, as in the sample accounts
constexpr int kFramesSeen = 3;  // new pictures each phone shows before the figure is taken
constexpr double kMB = 1024.0 * 1024.0;

QString cidOf(int n)
{
    return QStringLiteral("SM%1").arg(n, 6, 10, QLatin1Char('0'));
}

QStringList cids(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << cidOf(i);
    return out;
}

bool noStreamLeft()
{
    return ZELPlayerDestory::bAllClear() && BDPlayerDestory::bAllClear() && standin::liveObjectCount("stream") == 0 &&
           standin::liveObjectCount("IKSCloudPlayer") == 0 && standin::liveObjectCount("SWPlayer") == 0;
}

// n phones in group 1, none selected, after every stream of the last account
// is gone; every fifth one served by Baidu's SDK with a session the model
// already holds, so no server is needed.
bool account(int n)
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->setAutoRefresh(false);
    model->destory();
    model->clear();
    if (!waitFor([] { return noStreamLeft() && standin::totalLiveObjects() == 0; }, kWaitMs))
        return false;
    ZELGroupDeviceModel::DeviceMap phones;
    for (int i = 0; i < n; ++i) {
        LogicStruct::device_node node = LogicStruct::parseDeviceNode({});
        node.cid = cidOf(i);
        node.id = 600000 + i;
        node.userDeviceGroupId = 1;
        node.dmsstatus = 0;
        node.device_type = 1;
        node.cloudDeviceStatus = i % kBaiduEvery == kBaiduEvery - 1 ? 2 : 1;
        if (node.cloudDeviceStatus == 2)
            model->setBaiduyunSessionByCid(node.cid, "127.0.0.1", 9012, "bench-session",
                                           QStringLiteral("PAD-%1").arg(node.cid).toStdString(), 7);
        phones[1].push_back(node);
    }
    ZELGroupDeviceModel::instance()->updateDevices(phones);
    return true;
}

// The heap in use: the blocks of every arena and those mapped on their own.
double heapMB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / kMB;
}

int threadCount()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    }
    return 0;
}

int picturesAlive()
{
    return standin::liveFramePictures() + ZELFrameCopier::liveImages();
}

// Reads every phone's picture ten times a second, each time the way the card
// grid's refresh pass does, until each phone has shown kFramesSeen pictures
// after its first.
bool readUntilSteady(const QStringList &phones)
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    QHash<QString, qint64> last;
    QHash<QString, int> seen;
    QDeadlineTimer deadline(kWaitMs);
    while (!deadline.hasExpired()) {
        const QVector<QImage> pictures = model->getImages(phones);
        int steady = 0;
        for (int i = 0; i < phones.size(); ++i) {
            const QImage &picture = pictures.at(i);
            const QString &cid = phones.at(i);
            if (picture.width() != ZELControl::kThumbnailWidth) // the default picture: no frame yet
                continue;
            if (last.value(cid) != picture.cacheKey()) {
                last[cid] = picture.cacheKey();
                ++seen[cid];
            }
            if (seen.value(cid) > kFramesSeen)
                ++steady;
        }
        if (steady == phones.size())
            return true;
        waitFor([] { return false; }, 100);
    }
    return false;
}

void streamMemory(benchmark::State &state)
{
    const int n = int(state.range(0));
    const int cycles = int(state.range(1));
    ZELDeviceModel *model = ZELDeviceModel::instance();
    const QStringList phones = cids(n);
    if (!account(0)) {
        state.SkipWithError("an earlier stream was not released");
        return;
    }
    malloc_trim(0);
    const double rssBefore = residentMB();
    const double heapBefore = heapMB();
    const int picturesBefore = picturesAlive();
    const int threadsBefore = threadCount();
    double perStream = 0, heapPerStream = 0, pictures = 0, threads = 0;
    double rssAfterFirst = 0, rssAfterLast = 0, heapAfterFirst = 0, heapAfterLast = 0;
    int picturesLeft = 0;
    for (auto _ : state) {
        for (int cycle = 0; cycle < cycles; ++cycle) {
            if (!account(n)) {
                state.SkipWithError("streams were not released");
                return;
            }
            model->setAutoRefresh(true);
            model->addOperateDevice(phones);
            if (!waitFor([n] { return standin::liveObjectCount("stream") == n; }, kWaitMs)
                || !readUntilSteady(phones)) {
                state.SkipWithError("streams did not deliver frames");
                return;
            }
            if (cycle == 0) {
                perStream = (residentMB() - rssBefore) / n;
                heapPerStream = (heapMB() - heapBefore) / n;
                pictures = double(picturesAlive() - picturesBefore) / n;
                threads = double(threadCount() - threadsBefore) / n;
            }
            if (!account(0)) {
                state.SkipWithError("streams were not released");
                return;
            }
            standin::clearJournal(); // the stand-ins' record of every call, not the client's memory
            malloc_trim(0);
            (cycle == 0 ? rssAfterFirst : rssAfterLast) = residentMB();
            (cycle == 0 ? heapAfterFirst : heapAfterLast) = heapMB();
            picturesLeft = picturesAlive() - picturesBefore;
        }
    }
    const double picture = double(ZELControl::kThumbnailWidth) * ZELControl::kThumbnailHeight * 4 / kMB;
    const double floor = 3 * picture + heapPerStream;
    state.counters["MB_per_stream"] = perStream;
    state.counters["x_goal"] = perStream / 1.2;
    state.counters["picture_MB"] = picture;
    state.counters["pictures_per_stream"] = pictures;
    state.counters["heap_MB_per_stream"] = heapPerStream;
    state.counters["other_MB_per_stream"] = perStream - pictures * picture - heapPerStream;
    state.counters["threads_per_stream"] = threads;
    state.counters["floor_MB"] = floor;
    state.counters["x_floor"] = perStream / floor;
    state.counters["MB_before"] = rssBefore;
    state.counters["growth_MB"] = rssAfterLast - rssAfterFirst;
    state.counters["heap_growth_MB"] = heapAfterLast - heapAfterFirst;
    state.counters["pictures_left"] = picturesLeft;
}
BENCHMARK(streamMemory)->ArgNames({"streams", "cycles"})->Args({300, 5})->Iterations(1)
    ->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // streams that draw thumbnails at a real rate
    return streambench::run(argc, argv, 20, [] { account(0); });
}
