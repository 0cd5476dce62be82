// The control interface shared by both SDK adapters: the connection state
// machine, the frame store with its single pending announcement, the turn in
// landscape, and the starts that run in the object's own thread.
#include "zelcontrollistener.h"
#include "zelframecopier.h"
#include "zellogicthreadpool.h"
#include "zelphonecontrolbase.h"
#include "testbounds.h"

#include <QThread>
#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The smallest adapter: starts set their mode and open a "stream" at once.
class TestControl : public ZELPhoneControlBase
{
public:
    TestControl()
        : ZELPhoneControlBase(nullptr, 4711, 1, QStringLiteral("phone-4711"), QStringLiteral("alice"))
    {
    }

    std::atomic<int> stops{0};
    std::atomic<QThread *> autoRefreshRanOn{nullptr};
    std::atomic<QThread *> syncRanOn{nullptr};
    std::atomic<int> autoRefreshRuns{0};
    std::atomic<int> syncRuns{0};

    void startPlay() override { openStream(ModePlay); }
    void stop() override
    {
        ++stops;
        m_firstFrame = false;
        m_mode = ModeStopped;
        m_connectState = StateNotConnected;
    }
    void startAutoRefreshInThread() override
    {
        autoRefreshRanOn = QThread::currentThread();
        ++autoRefreshRuns;
        openStream(ModeThumbnail);
    }
    void startSyncInThread() override
    {
        syncRanOn = QThread::currentThread();
        ++syncRuns;
        openStream(ModeSync);
    }
    void onMouseEvent(int, const QPointF &) override {}
    void onKeyEvent(int, int) override {}
    void onInputString(const std::string &) override {}
    int screenShort() override { return 1; }
    void onPaste(const std::string &) override {}
    void setRatio(double ratio) override { m_ratio = ratio; }

    void store(const QImage &image) { storeFrame(image); }
    bool emitArmed() const { return m_emitImage.load(); }

private:
    void openStream(int mode)
    {
        if (alreadyStreaming(mode))
            return;
        stop();
        m_mode = mode;
        startStreamClocks();
    }
};

// Waits until another thread sets the flag, with no order between the two
// threads that ThreadSanitizer sees (the loads are relaxed); whether it came.
bool awaitUnordered(const std::atomic<bool> &flag)
{
    QDeadlineTimer deadline(testkit::kEventWaitMs);
    while (!flag.load(std::memory_order_relaxed) && !deadline.hasExpired())
        std::this_thread::yield();
    return flag.load(std::memory_order_relaxed);
}

QImage solidFrame(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A portrait frame with one red marker pixel near its top-right corner.
QImage markedFrame(int width, int height)
{
    QImage image = solidFrame(width, height, qRgb(0, 0, 80));
    image.setPixel(width - 2, 1, qRgb(255, 0, 0));
    return image;
}

void deleteInItsThread(QObject *object)
{
    QMetaObject::invokeMethod(object, [object] { delete object; }, Qt::BlockingQueuedConnection);
}

// Records every signal of a control object in emission order.
class SignalLog : public QObject
{
public:
    explicit SignalLog(ZELPhoneControlBase *control)
    {
        auto note = [this](const char *name) { return [this, name] { names << QString::fromLatin1(name); }; };
        connect(control, &ZELPhoneControlBase::sigPlaySucc, this, note("playSucc"), Qt::DirectConnection);
        connect(control, &ZELPhoneControlBase::sigConnected, this, note("connected"), Qt::DirectConnection);
        connect(control, &ZELPhoneControlBase::sigConnectFailed, this, note("connectFailed"),
                Qt::DirectConnection);
        connect(control, &ZELPhoneControlBase::updateImg, this, note("updateImg"), Qt::DirectConnection);
        connect(control, &ZELPhoneControlBase::sigCopyToClipBoard, this, note("clipboard"),
                Qt::DirectConnection);
    }
    QStringList names;
};

// Notes what the control object tells its listener into the same list as the
// signals, and on which thread.
class NoteListener : public ZELControlListener
{
public:
    explicit NoteListener(QStringList &names) : m_names(names) {}
    void controlConnectionChanged(ZELPhoneControlBase *) override { note(QStringLiteral("listener:connection")); }
    void controlInputMethodChanged(ZELPhoneControlBase *, bool open) override
    {
        note(open ? QStringLiteral("listener:startIM") : QStringLiteral("listener:stopIM"));
    }
    void controlCopiedText(ZELPhoneControlBase *, const QString &text) override
    {
        note(QStringLiteral("listener:copied ") + text);
    }
    std::atomic<QThread *> heardOn{nullptr};

private:
    void note(const QString &name)
    {
        m_names << name;
        heardOn = QThread::currentThread();
    }
    QStringList &m_names;
};

} // namespace

class TstPhoneControlBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void connectionStateFollowsTheEvents_data();
    void connectionStateFollowsTheEvents();
    void failureStopsTheStreamAndKeepsItsCode();
    void lostStreamIsStartedAgainButARunningOneIsNot();
    void syncSwitchKeepsTheConnectedState();
    void startsRunInTheControlThread();
    void firstStartsFromSeveralThreadsEachRunOnce();
    void listenerHearsEachReportRightAfterItsSignal();
    void clipboardTextIsCutAtItsZeroByte();
    void framesAreAnnouncedOncePerRead();
    void framesAfterADisconnectionStaySilentUntilRead();
    void readersShareTheStoredFrame();
    void heldFrameKeepsItsPixelsWhileLaterFramesCome_data();
    void heldFrameKeepsItsPixelsWhileLaterFramesCome();
    void storedFrameDoesNotAliasTheSdkBuffer();
    void nullFrameLeavesThePreviousImage();
    void landscapeTurnsTheFrameButNotTheVideoSize();
    void switchingOrientationDoesNotTurnTheStoredFrame();
    void frameCopyMatchesQtsTurn_data();
    void frameCopyMatchesQtsTurn();
    void copierNotesOpaqueThumbnails_data();
    void copierNotesOpaqueThumbnails();
    void copierReusesTheBufferOfAnImageItGaveUp();
    void bufferHandedBackComesAfterItsLastFrame();
    void pixelsReadOnAnotherThreadComeBeforeTheNextFrame();
    void stalledReaderGetsOneAnnouncement();
    void stateIsReadWhileSdkThreadsReport();
    void firstFramesFromSeveralThreadsAtOnce();

private:
    TestControl *m_control = nullptr;
};

void TstPhoneControlBase::initTestCase()
{
    ZELLogicThreadPool::instance()->init();
}

void TstPhoneControlBase::cleanupTestCase()
{
    ZELLogicThreadPool::instance()->unInit();
}

void TstPhoneControlBase::init()
{
    m_control = new TestControl;
}

void TstPhoneControlBase::cleanup()
{
    deleteInItsThread(m_control);
    m_control = nullptr;
}

void TstPhoneControlBase::connectionStateFollowsTheEvents_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("signalNames");

    const QStringList none;
    QTest::newRow("fresh object") << none << 0 << none;
    QTest::newRow("connected without a frame") << QStringList{"play", "connected"} << 0 << none;
    QTest::newRow("connected, then the first frame")
        << QStringList{"play", "connected", "firstFrame"} << 1 << QStringList{"playSucc", "connected"};
    QTest::newRow("first frame before the connection")
        << QStringList{"play", "firstFrame", "connected"} << 1
        << QStringList{"playSucc", "connected", "connected"};
    QTest::newRow("a second connection report is ignored")
        << QStringList{"play", "firstFrame", "connected", "connected"} << 1
        << QStringList{"playSucc", "connected", "connected"};
    QTest::newRow("reconnecting") << QStringList{"play", "firstFrame", "connected", "reconnecting"} << 0
                                  << QStringList{"playSucc", "connected", "connected"};
    QTest::newRow("each reconnection gives one more connected")
        << QStringList{"play", "firstFrame", "connected", "reconnecting", "connected"} << 1
        << QStringList{"playSucc", "connected", "connected", "connected"};
    QTest::newRow("two disconnections give one report")
        << QStringList{"play", "firstFrame", "connected", "disconnected", "disconnected"} << 2
        << QStringList{"playSucc", "connected", "connected", "connectFailed"};
    QTest::newRow("two failures give two reports")
        << QStringList{"play", "failed", "failed"} << 2 << QStringList{"connectFailed", "connectFailed"};
    QTest::newRow("disconnection after a failure is ignored")
        << QStringList{"play", "failed", "disconnected"} << 2 << QStringList{"connectFailed"};
    QTest::newRow("stop after a connection")
        << QStringList{"play", "firstFrame", "connected", "stop"} << 0
        << QStringList{"playSucc", "connected", "connected"};
    QTest::newRow("connected again after a stop needs a new first frame")
        << QStringList{"play", "firstFrame", "connected", "stop", "thumbnail", "connected"} << 0
        << QStringList{"playSucc", "connected", "connected"};
}

void TstPhoneControlBase::connectionStateFollowsTheEvents()
{
    QFETCH(QStringList, events);
    QFETCH(int, state);
    QFETCH(QStringList, signalNames);

    SignalLog log(m_control);
    for (const QString &event : qAsConst(events)) {
        if (event == QLatin1String("play"))
            m_control->startPlay();
        else if (event == QLatin1String("thumbnail"))
            QMetaObject::invokeMethod(m_control, [this] { m_control->startAutoRefreshInThread(); },
                                      Qt::BlockingQueuedConnection);
        else if (event == QLatin1String("connected"))
            m_control->OnConnectedBase();
        else if (event == QLatin1String("firstFrame"))
            m_control->OnRenderedFirstFrameBase(720, 1280);
        else if (event == QLatin1String("reconnecting"))
            m_control->OnReconnectingBase(1);
        else if (event == QLatin1String("disconnected"))
            m_control->OnDisconnectedBase(5);
        else if (event == QLatin1String("failed"))
            m_control->OnConnectFailedBase("100104001", "no route");
        else if (event == QLatin1String("stop"))
            m_control->stop();
        else
            QFAIL(qPrintable(event));
    }
    QCOMPARE(int(m_control->getConnectState()), state);
    QCOMPARE(log.names, signalNames);
}

void TstPhoneControlBase::failureStopsTheStreamAndKeepsItsCode()
{
    m_control->startPlay();
    m_control->OnConnectFailedBase("100211005", "phone offline");
    QCOMPARE(m_control->stops.load(), 2); // the start's own stop, then the failure's
    QCOMPARE(m_control->mode(), int(ZELPhoneControlBase::ModeStopped));
    QCOMPARE(m_control->getErrCode(), QStringLiteral("100211005"));

    // A later success does not clear the code; a disconnection does not change it.
    m_control->startPlay();
    m_control->OnRenderedFirstFrameBase(0, 0);
    m_control->OnConnectedBase();
    QCOMPARE(int(m_control->getConnectState()), 1);
    m_control->OnDisconnectedBase(7);
    QCOMPARE(m_control->getErrCode(), QStringLiteral("100211005"));
    QCOMPARE(m_control->mode(), int(ZELPhoneControlBase::ModePlay)); // a disconnection keeps the mode
}

void TstPhoneControlBase::lostStreamIsStartedAgainButARunningOneIsNot()
{
    m_control->startPlay();
    m_control->startPlay();
    QCOMPARE(m_control->stops.load(), 1);

    m_control->OnDisconnectedBase(5);
    m_control->startPlay();
    QCOMPARE(m_control->stops.load(), 2);
    QCOMPARE(int(m_control->getConnectState()), 0);
}

void TstPhoneControlBase::syncSwitchKeepsTheConnectedState()
{
    QMetaObject::invokeMethod(m_control, [this] { m_control->startAutoRefreshInThread(); },
                              Qt::BlockingQueuedConnection);
    m_control->OnConnectedBase();
    m_control->OnRenderedFirstFrameBase(0, 0);
    QCOMPARE(int(m_control->getConnectState()), 1);

    // startSync leaves the state to the adapter, which here restarts the stream
    // (its stop sets 0) but would keep the state on a switch without reconnecting.
    // The control thread is held while the state is read, so the restart cannot
    // run in between.
    QSemaphore held, release;
    QMetaObject::invokeMethod(m_control, [&] {
        held.release();
        release.acquire();
    });
    held.acquire();
    m_control->startSync();
    const int stateAfterStartSync = int(m_control->getConnectState());
    release.release();
    QCOMPARE(stateAfterStartSync, 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_control->mode(), int(ZELPhoneControlBase::ModeSync), 30000);
}

void TstPhoneControlBase::startsRunInTheControlThread()
{
    QThread *own = m_control->thread();
    QVERIFY(own != QThread::currentThread());
    m_control->startAutoRefresh();
    QTRY_COMPARE_WITH_TIMEOUT(m_control->autoRefreshRanOn.load(), own, 30000);
    m_control->startSync();
    QTRY_COMPARE_WITH_TIMEOUT(m_control->syncRanOn.load(), own, 30000);
}

void TstPhoneControlBase::firstStartsFromSeveralThreadsEachRunOnce()
{
    constexpr int kCallers = 4;
    QSemaphore go;
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i)
        callers.emplace_back([this, &go, i] {
            go.acquire();
            if (i % 2)
                m_control->startSync();
            else
                m_control->startAutoRefresh();
        });
    go.release(kCallers);
    for (std::thread &caller : callers)
        caller.join();
    QTRY_COMPARE_WITH_TIMEOUT(m_control->autoRefreshRuns.load() + m_control->syncRuns.load(), kCallers, 30000);
    QCOMPARE(m_control->autoRefreshRuns.load(), kCallers / 2);
    QCOMPARE(m_control->autoRefreshRanOn.load(), m_control->thread());
    QCOMPARE(m_control->syncRanOn.load(), m_control->thread());
    QTest::qWait(20);
    QCOMPARE(m_control->autoRefreshRuns.load() + m_control->syncRuns.load(), kCallers); // none twice
}

void TstPhoneControlBase::listenerHearsEachReportRightAfterItsSignal()
{
    SignalLog log(m_control);
    connect(m_control, &ZELPhoneControlBase::sigStartIM, &log, [&log] { log.names << "startIM"; },
            Qt::DirectConnection);
    connect(m_control, &ZELPhoneControlBase::sigStopIM, &log, [&log] { log.names << "stopIM"; },
            Qt::DirectConnection);
    NoteListener listener(log.names);
    m_control->setListener(&listener);
    std::thread sdk([this] {
        m_control->startPlay();
        m_control->OnRenderedFirstFrameBase(0, 0);
        m_control->OnConnectedBase();
        m_control->OnStartIMBase();
        m_control->OnCopyFromRemoteBase("abc", 3);
        m_control->OnStopIMBase();
        m_control->OnDisconnectedBase(7);
        m_control->OnDisconnectedBase(7); // no second report
        m_control->OnConnectFailedBase("100104001", "scripted");
    });
    sdk.join();
    QCOMPARE(log.names, (QStringList{"playSucc", "connected", "listener:connection", "connected",
                                     "listener:connection", "startIM", "listener:startIM", "clipboard",
                                     "listener:copied abc", "stopIM", "listener:stopIM", "connectFailed",
                                     "listener:connection", "connectFailed", "listener:connection"}));
    QVERIFY(listener.heardOn != m_control->thread()); // on the reporting thread itself
    m_control->setListener(nullptr);
}

void TstPhoneControlBase::clipboardTextIsCutAtItsZeroByte()
{
    QSignalSpy spy(m_control, &ZELPhoneControlBase::sigCopyToClipBoard);
    const char text[] = "h\xc3\xa9llo\0hidden";
    m_control->OnCopyFromRemoteBase(text, int(sizeof text - 1));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("h\u00e9llo"));
}

void TstPhoneControlBase::framesAreAnnouncedOncePerRead()
{
    QSignalSpy spy(m_control, &ZELPhoneControlBase::updateImg);
    for (int i = 0; i < 5; ++i)
        m_control->renderOneFrameFinish(solidFrame(8, 16, qRgb(i, 0, 0)));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).toLongLong(), 4711);
    QCOMPARE(spy.at(0).at(2).toString(), QStringLiteral("phone-4711"));

    QCOMPARE(m_control->getImage().pixel(0, 0), qRgb(4, 0, 0)); // always the latest frame
    m_control->renderOneFrameFinish(solidFrame(8, 16, qRgb(9, 0, 0)));
    m_control->renderOneFrameFinish(solidFrame(8, 16, qRgb(10, 0, 0)));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).value<QImage>().pixel(0, 0), qRgb(9, 0, 0));
}

void TstPhoneControlBase::framesAfterADisconnectionStaySilentUntilRead()
{
    m_control->startPlay();
    m_control->OnDisconnectedBase(3);
    QSignalSpy spy(m_control, &ZELPhoneControlBase::updateImg);
    m_control->renderOneFrameFinish(solidFrame(8, 16, qRgb(1, 2, 3)));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(m_control->getImage().pixel(0, 0), qRgb(1, 2, 3)); // stored all the same
    m_control->renderOneFrameFinish(solidFrame(8, 16, qRgb(4, 5, 6)));
    QCOMPARE(spy.count(), 1);
}

void TstPhoneControlBase::readersShareTheStoredFrame()
{
    m_control->renderOneFrameFinish(solidFrame(720, 1280, qRgb(1, 2, 3)));
    const QImage first = m_control->getImage();
    const QImage second = m_control->getImage();
    QCOMPARE(first.constBits(), second.constBits());
}

void TstPhoneControlBase::heldFrameKeepsItsPixelsWhileLaterFramesCome_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("thumbnail") << QSize(216, 384);
    QTest::newRow("player size, on huge pages where the system has them") << QSize(720, 1280);
}

void TstPhoneControlBase::heldFrameKeepsItsPixelsWhileLaterFramesCome()
{
    // Frame buffers are written again once nobody reads them: never one a
    // reader still holds, and never under a cache key a painted picture had.
    QFETCH(QSize, size);
    m_control->renderOneFrameFinish(solidFrame(size.width(), size.height(), qRgb(1, 0, 0)));
    const QImage held = m_control->getImage();
    QSet<qint64> cacheKeys{held.cacheKey()};
    QSet<const uchar *> buffers;
    for (int i = 2; i < 12; ++i) {
        m_control->setHortial(i >= 6);
        m_control->renderOneFrameFinish(solidFrame(size.width(), size.height(), qRgb(i, 0, 0)));
        const QImage latest = m_control->getImage();
        QCOMPARE(latest.pixel(5, 5), qRgb(i, 0, 0));
        QVERIFY(!cacheKeys.contains(latest.cacheKey()));
        cacheKeys.insert(latest.cacheKey());
        if (i >= 8)
            buffers.insert(latest.constBits());
    }
    QCOMPARE(held.pixel(5, 5), qRgb(1, 0, 0));
    QVERIFY(!buffers.contains(held.constBits()));
    // A steady stream that nobody else holds cycles through two buffers.
    QCOMPARE(buffers.size(), 2);
}

void TstPhoneControlBase::storedFrameDoesNotAliasTheSdkBuffer()
{
    std::vector<quint32> sdkBuffer(16 * 8, 0xff112233u);
    const QImage wrapped(reinterpret_cast<const uchar *>(sdkBuffer.data()), 8, 16, 32, QImage::Format_ARGB32);
    m_control->renderOneFrameFinish(wrapped);
    std::fill(sdkBuffer.begin(), sdkBuffer.end(), 0xffffffffu);
    QCOMPARE(m_control->getImage().pixel(3, 3), 0xff112233u);
}

void TstPhoneControlBase::nullFrameLeavesThePreviousImage()
{
    m_control->renderOneFrameFinish(solidFrame(8, 16, qRgb(7, 7, 7)));
    m_control->OnRenderedFirstFrameBase(0, 0);
    m_control->renderOneFrameFinish(QImage());
    QCOMPARE(m_control->getImage().pixel(0, 0), qRgb(7, 7, 7));
    QCOMPARE(m_control->videoWidth(), 8);
    QCOMPARE(m_control->videoHeight(), 16);
}

void TstPhoneControlBase::landscapeTurnsTheFrameButNotTheVideoSize()
{
    m_control->setHortial(true);
    const QImage frame = markedFrame(720, 1280);
    m_control->renderOneFrameFinish(frame);
    const QImage stored = m_control->getImage();
    QCOMPARE(stored.size(), QSize(1280, 720));
    // A quarter turn counter-clockwise brings the top-right corner to the top-left.
    QCOMPARE(stored.pixel(1, 1), qRgb(255, 0, 0));
    QCOMPARE(stored, frame.transformed(QTransform().rotate(-90)));
    QCOMPARE(m_control->videoWidth(), 720);
    QCOMPARE(m_control->videoHeight(), 1280);
}

void TstPhoneControlBase::switchingOrientationDoesNotTurnTheStoredFrame()
{
    m_control->renderOneFrameFinish(markedFrame(720, 1280));
    m_control->setHortial(true);
    QCOMPARE(m_control->getImage().size(), QSize(720, 1280));
    m_control->renderOneFrameFinish(markedFrame(720, 1280));
    QCOMPARE(m_control->getImage().size(), QSize(1280, 720));
}

void TstPhoneControlBase::frameCopyMatchesQtsTurn_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("padding"); // extra bytes at the end of each source row
    QTest::newRow("player 720x1280") << QSize(720, 1280) << 0;
    QTest::newRow("large frame with a ragged edge 723x1280") << QSize(723, 1280) << 0;
    QTest::newRow("thumbnail 216x384") << QSize(216, 384) << 0;
    QTest::newRow("last band of rows shorter, padded rows 200x336") << QSize(200, 336) << 8;
    QTest::newRow("ragged frame with padded rows 203x96") << QSize(203, 96) << 12;
    QTest::newRow("zoomed thumbnail 43x77") << QSize(43, 77) << 0;
    QTest::newRow("sync tile 151x268, padded rows") << QSize(151, 268) << 20;
    QTest::newRow("one pixel") << QSize(1, 1) << 0;
    QTest::newRow("landscape source 5x3") << QSize(5, 3) << 4;
}

void TstPhoneControlBase::frameCopyMatchesQtsTurn()
{
    QFETCH(QSize, size);
    QFETCH(int, padding);

    QImage pattern(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            pattern.setPixel(x, y, qRgba(x & 0xff, y & 0xff, (x * 7 + y) & 0xff, 0xff - (y & 0x3f)));
    }
    const int bpl = size.width() * 4 + padding;
    QByteArray buffer(bpl * size.height(), '\x5a');
    for (int y = 0; y < size.height(); ++y)
        memcpy(buffer.data() + bpl * y, pattern.constScanLine(y), size_t(size.width()) * 4);
    const auto *pixels = reinterpret_cast<const uchar *>(buffer.constData());

    const QImage turned = pattern.transformed(QTransform().rotate(-90));
    using Kernel = ZELFrameCopier::Kernel;
    for (const auto kernel : {Kernel::Fastest, Kernel::Portable, Kernel::Vector, Kernel::Streaming, Kernel::Wide}) {
        ZELFrameCopier copier(kernel);
        QCOMPARE(copier.copyFrame(pixels, size.width(), size.height(), bpl, false), pattern);
        QCOMPARE(copier.copyFrame(pixels, size.width(), size.height(), bpl, true), turned);
    }
}

void TstPhoneControlBase::copierNotesOpaqueThumbnails_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("turn");
    QTest::addColumn<QPoint>("seeThrough"); // a pixel of alpha 0xFE, if any
    QTest::addColumn<bool>("opaque");
    QTest::newRow("thumbnail") << QSize(216, 384) << false << QPoint(-1, -1) << true;
    QTest::newRow("thumbnail, turned") << QSize(216, 384) << true << QPoint(-1, -1) << true;
    QTest::newRow("zoomed thumbnail") << QSize(43, 77) << false << QPoint(-1, -1) << true;
    QTest::newRow("see-through in a row's vector part") << QSize(43, 77) << false << QPoint(3, 70) << false;
    QTest::newRow("see-through in a row's last block") << QSize(43, 77) << false << QPoint(35, 5) << false;
    QTest::newRow("see-through in a row's last pixels") << QSize(43, 77) << false << QPoint(42, 10) << false;
    QTest::newRow("see-through, turned") << QSize(216, 384) << true << QPoint(100, 383) << false;
    QTest::newRow("player frame: not looked at") << QSize(720, 1280) << false << QPoint(-1, -1) << false;
}

// A thumbnail's opacity is known from its copy; the mark goes with that
// frame alone, never with a later one written into the same buffer.
void TstPhoneControlBase::copierNotesOpaqueThumbnails()
{
    QFETCH(QSize, size);
    QFETCH(bool, turn);
    QFETCH(QPoint, seeThrough);
    QFETCH(bool, opaque);

    QImage frame = solidFrame(size.width(), size.height(), qRgb(10, 20, 30));
    if (seeThrough.x() >= 0)
        frame.setPixel(seeThrough, qRgba(10, 20, 30, 0xfe));
    const bool noted = size.width() * size.height() * 4 <= (1 << 20); // a thumbnail's size
    ZELFrameCopier copier;
    QImage opaqueFirst = copier.copyFrame(solidFrame(size.width(), size.height(), qRgb(1, 2, 3)), turn);
    const uchar *firstBuffer = opaqueFirst.constBits();
    QCOMPARE(ZELFrameCopier::isOpaque(opaqueFirst), noted);
    const QImage held = copier.copyFrame(frame, turn);
    QCOMPARE(held.format(), QImage::Format_ARGB32);
    QCOMPARE(ZELFrameCopier::isOpaque(held), opaque);
    QCOMPARE(ZELFrameCopier::isOpaque(opaqueFirst), noted);
    opaqueFirst = QImage();
    const QImage again = copier.copyFrame(frame, turn);
    QCOMPARE(again.constBits(), firstBuffer); // written into the first frame's buffer
    QCOMPARE(ZELFrameCopier::isOpaque(again), opaque);
    QVERIFY(!ZELFrameCopier::isOpaque(QImage()));
    QVERIFY(!ZELFrameCopier::isOpaque(frame)); // not a copier's
}

// A view that keeps its picture while the stream sends several frames makes
// the copier give that image up for a third; when the view lets go of it, its
// buffer goes back to the copier, which writes the next such frame into it
// instead of mapping new pages, and hands it back to the system when a frame
// does not need it or with the copier.
void TstPhoneControlBase::copierReusesTheBufferOfAnImageItGaveUp()
{
    const int before = ZELFrameCopier::liveImages();
    const QImage frame = solidFrame(24, 40, qRgb(10, 20, 30));
    auto copier = std::make_unique<ZELFrameCopier>();
    QImage a = copier->copyFrame(frame, false);
    QImage b = copier->copyFrame(frame, false);
    QImage c = copier->copyFrame(frame, false); // a and b held: a is given up
    QCOMPARE(ZELFrameCopier::liveImages(), before + 3);
    const uchar *givenUp = a.constBits();
    // The view lets go on its own thread.
    std::thread([view = std::move(a)]() mutable { view = QImage(); }).join();
    QCOMPARE(ZELFrameCopier::liveImages(), before + 3); // kept by the copier

    QImage d = copier->copyFrame(frame, false); // b and c held
    QCOMPARE(d.constBits(), givenUp);
    QCOMPARE(d, frame);
    QCOMPARE(ZELFrameCopier::liveImages(), before + 3);

    b = QImage(); // given up for d: kept in turn
    c = QImage();
    QCOMPARE(ZELFrameCopier::liveImages(), before + 3);
    QCOMPARE(copier->copyFrame(frame, false), frame); // into c's image: the kept one goes
    QCOMPARE(ZELFrameCopier::liveImages(), before + 2);

    copier.reset();
    QCOMPARE(ZELFrameCopier::liveImages(), before + 1); // d, still held
    d = QImage();
    QCOMPARE(ZELFrameCopier::liveImages(), before);
}

// A buffer handed back is written again after the frame last written into
// it, on another thread. Here the image given up goes with the copier's own
// handle, dropped by the thread that needed a picture of another size, and
// that thread writes the next frame of the first size into the buffer. The
// two threads meet only through relaxed flags and the copier, so under
// ThreadSanitizer the copier alone must give the order.
void TstPhoneControlBase::bufferHandedBackComesAfterItsLastFrame()
{
    ZELFrameCopier copier;
    const QImage frame = solidFrame(64, 48, qRgb(10, 20, 30));
    const QImage other = solidFrame(48, 64, qRgb(40, 50, 60));
    std::atomic<bool> written{false};
    std::atomic<bool> done{false};
    std::thread first([&] {
        QImage older = copier.copyFrame(frame, false);
        copier.copyFrame(frame, false); // written last, held by the copier alone
        written.store(true, std::memory_order_relaxed);
        awaitUnordered(done);
    });
    bool firstWrote = false;
    QImage again;
    std::thread second([&] {
        firstWrote = awaitUnordered(written);
        if (firstWrote) {
            // Two of the other size give up both images; the one written
            // last goes back to the copier with the copier's handle.
            const QImage a = copier.copyFrame(other, false);
            const QImage b = copier.copyFrame(other, false);
            again = copier.copyFrame(frame, false); // into the buffer handed back
        }
        done.store(true, std::memory_order_relaxed);
    });
    second.join();
    first.join();
    QVERIFY(firstWrote);
    QCOMPARE(again, frame);
}

// A view that read a picture's pixels itself (one the copier could not vouch
// for) and let go of it on its own thread comes before the frame written
// into that image next on another thread. The two threads meet only through
// the image's share count and a relaxed flag, so under ThreadSanitizer the
// copier alone must give the order. Both are threads of their own: accesses
// from a test function are left out by the suppression of QtTest's library.
void TstPhoneControlBase::pixelsReadOnAnotherThreadComeBeforeTheNextFrame()
{
    ZELFrameCopier copier;
    const QImage frame = solidFrame(64, 48, qRgb(10, 20, 30));
    const QImage nextFrame = solidFrame(64, 48, qRgb(1, 2, 3));
    QImage read = copier.copyFrame(frame, false);
    const QImage shown = copier.copyFrame(frame, false);
    std::atomic<bool> letGo{false};
    bool opaque = false;
    std::thread view([&opaque, &letGo, picture = std::move(read)]() mutable {
        opaque = ZELFrameCopier::pixelsOpaque(picture);
        picture = QImage();
        letGo.store(true, std::memory_order_relaxed);
    });
    bool viewLetGo = false;
    QImage next;
    std::thread stream([&] {
        viewLetGo = awaitUnordered(letGo);
        // Into the image the view read: the only one no reader holds.
        if (viewLetGo)
            next = copier.copyFrame(nextFrame, false);
    });
    stream.join();
    view.join();
    QVERIFY(viewLetGo);
    QVERIFY(opaque);
    QCOMPARE(next, nextFrame);
    QCOMPARE(shown, frame);
}

void TstPhoneControlBase::stalledReaderGetsOneAnnouncement()
{
    // The reader lives in this thread, which does not run its event loop while
    // an SDK thread delivers many frames.
    std::atomic<int> announced{0};
    connect(m_control, &ZELPhoneControlBase::updateImg, this, [&announced] { ++announced; });
    std::thread sdk([this] {
        for (int i = 0; i < 300; ++i)
            m_control->renderOneFrameFinish(solidFrame(216, 384, qRgb(i & 0xff, 0, 0)));
    });
    sdk.join();
    QCoreApplication::processEvents();
    QCOMPARE(announced.load(), 1);
    QCOMPARE(m_control->getImage().pixel(0, 0), qRgb(299 & 0xff, 0, 0));
    disconnect(m_control, &ZELPhoneControlBase::updateImg, this, nullptr);
}

void TstPhoneControlBase::stateIsReadWhileSdkThreadsReport()
{
    std::atomic<bool> running{true};
    std::thread sdk([this, &running] {
        int n = 0;
        while (running.load()) {
            m_control->OnConnectedBase();
            m_control->OnRenderedFirstFrameBase(0, 0);
            m_control->OnVideoSizeChangedBase(0, 0, 720 + (n & 1), 1280);
            m_control->renderOneFrameFinish(solidFrame(16, 32, qRgb(n & 0xff, 0, 0)));
            m_control->OnReconnectingBase(n);
            m_control->OnConnectFailedBase(n & 1 ? "100104001" : "100666002", "flaky");
            ++n;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        m_control->setHortial(i & 1);
        QVERIFY(m_control->getConnectState() <= ZELPhoneControlBase::StateFailed);
        const QString code = m_control->getErrCode();
        QVERIFY(code.isEmpty() || code.startsWith(QLatin1String("100")));
        const QImage image = m_control->getImage();
        QVERIFY(image.isNull() || image.width() == 16 || image.width() == 32);
        m_control->setRatio(1.0 + i);
        QVERIFY(m_control->videoWidth() >= 0);
    }
    running = false;
    sdk.join();
    QLoggingCategory::setFilterRules(QString());
}

void TstPhoneControlBase::firstFramesFromSeveralThreadsAtOnce()
{
    // The copier's buffers are set up by whichever frame comes first.
    constexpr int kThreads = 4;
    std::atomic<int> ready{0};
    std::vector<std::thread> sdk;
    for (int t = 0; t < kThreads; ++t) {
        sdk.emplace_back([this, t, &ready] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
            }
            for (int n = 0; n < 20; ++n)
                m_control->renderOneFrameFinish(solidFrame(16, 32, qRgb(t, n, 0)));
        });
    }
    for (std::thread &thread : sdk)
        thread.join();
    const QImage image = m_control->getImage();
    QCOMPARE(image.size(), QSize(16, 32));
    QCOMPARE(qGreen(image.pixel(0, 0)), 19);
}

QTEST_GUILESS_MAIN(TstPhoneControlBase)
#include "tst_phonecontrolbase.moc"
