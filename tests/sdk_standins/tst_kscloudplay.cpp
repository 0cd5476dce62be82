// The stand-in for the maker's streaming SDK as a client sees it: callbacks on
// threads of their own, scripted connections and failures, readable frames,
// the journal of input, detaching that waits for a callback in flight (and
// ends the program when it would wait too long), and a clean count of live
// objects after release on another thread.
#include "kscloudplay.h"
#include "standincontrol.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <QTransform>
#include <QtTest>

#include <cstring>
#include <functional>
#include <thread>

using standin::PhoneScript;
using standin::ScriptEvent;

namespace {

// Shared limit in milliseconds for every poll or semaphore wait on work done by SDK threads, so a
// hang fails the test instead of blocking the run.
constexpr int kWaitMs = 30000;

void copyText(char *field, const QByteArray &text)
{
    // Copies at most 255 bytes of the text into the fixed-size field, so a longer text is cut off;
    // a shorter one leaves the rest of those 255 bytes zero-filled by strncpy.
    std::strncpy(field, text.constData(), 255);
}

// A client of the SDK: one data source and one player for one phone, with
// every callback recorded together with the thread it came on.
class KsClient : public kscp::IKSCloudDataSourceCallback, public kscp::IKSCloudDisplayCallback
{
public:
    // One recorded callback: its name, its arguments packed as variants, and the id of the thread
    // that ran it, which tests compare with the test thread's id.
    struct Event
    {
        QString name;
        QVariantList args;
        Qt::HANDLE thread;
    };

    // The order matters: the data source gets its callback and play parameters (phone id and
    // package) before the player is given it, and the display callback is set before the output
    // format. Output defaults to 720x1280; tests pass smaller sizes to get thumbnail-sized frames.
    explicit KsClient(const QString &phone, QSize output = QSize(720, 1280))
    {
        source = kscp::IKSCloudDataSource::Create();
        source->SetCallback(this);
        kscp::CloudPlayParams params;
        copyText(params.phoneId, phone.toUtf8());
        copyText(params.packageName, "com.kestrum.cloudphone.phone");
        source->SetPlayParams(&params);
        player = kscp::IKSCloudPlayer::Create(kscp::CloudPlayerTypeDefault);
        player->SetDataSource(source);
        display = player->GetDisplay();
        display->SetDisplayCallback(this);
        display->SetOutputFormat(1, output.width(), output.height(), 0);
    }

    ~KsClient() override { detach(); }

    // Clears the display callback, the player's data source and the source callback, in that
    // order. Nulling display last makes a second call a no-op, and it also makes OnRenderFrame
    // skip copying a frame once the client has detached.
    void detach()
    {
        if (!display)
            return;
        display->SetDisplayCallback(nullptr);
        player->SetDataSource(nullptr);
        source->SetCallback(nullptr);
        display = nullptr;
    }

    // Counts under the lock because callbacks keep appending from SDK threads while the test
    // thread polls.
    int count(const QString &name) const
    {
        QMutexLocker lock(&m_mutex);
        int n = 0;
        for (const Event &e : m_events)
            n += e.name == name ? 1 : 0;
        return n;
    }
    // Returns a copy, so callers can iterate while callbacks keep appending.
    QList<Event> events() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }
    // Frame callbacks are left out because their number depends on timing; what is left is the
    // order of the other callbacks, which the tests compare with fixed lists. Works on the copy
    // from events(), so the lock is not held while filtering.
    QStringList names() const
    {
        QStringList out;
        for (const Event &e : events()) {
            if (e.name != QLatin1String("OnRenderFrame"))
                out << e.name;
        }
        return out;
    }
    QImage lastFrame() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lastFrame;
    }
    QList<quint32> counters() const
    {
        QMutexLocker lock(&m_mutex);
        return m_counters;
    }

    std::function<void(const QString &)> hook; // runs inside every callback, after it was recorded

    // Shared pointers so that stopAndReleaseOnAnotherThreadLeaveNothingAlive can move them out and
    // release them on another thread.
    std::shared_ptr<kscp::IKSCloudPlayer> player;
    std::shared_ptr<kscp::IKSCloudDataSource> source;
    // Obtained from the player in the constructor and set to null by detach(); never deleted by
    // the client.
    kscp::IKSCloudDisplay *display = nullptr;

    // Writes a fixed token and timestamp; scriptedPhoneEventsReachTheClient finds these, with the
    // returned true, in the journal entry for this callback.
    bool OnUpdatePhoneToken(char *token, long long *timestamp) override
    {
        std::strcpy(token, "fresh-token");
        *timestamp = 42;
        record("OnUpdatePhoneToken");
        return true;
    }
    void OnReconnecting(int attempt) override { record("OnReconnecting", {attempt}); }
    void OnConnected() override { record("OnConnected"); }
    void OnDisconnected(int code) override { record("OnDisconnected", {code}); }
    void OnConnectFailed(const char *code, const char *reason) override
    {
        record("OnConnectFailed", {QString::fromUtf8(code), QString::fromUtf8(reason)});
    }
    void OnGetResolutionsInfo(kscp::SceneDataResolutions *) override { record("OnGetResolutionsInfo"); }
    // Copies the image bytes and the isJpeg flag out of the SDK's buffer, since the test decodes
    // them after the callback has returned.
    void OnGetScreenCapture(kscp::SceneScreenShotData *data) override
    {
        record("OnGetScreenCapture",
               {QByteArray(reinterpret_cast<const char *>(data->data), data->length), data->isJpeg});
    }
    void OnPlayInfo(const char *) override { record("OnPlayInfo"); }
    void OnCopyToRemoteRes(int) override { record("OnCopyToRemoteRes"); }
    void OnTransparentConnected() override { record("OnTransparentConnected"); }
    void OnTransparentDisconnected() override { record("OnTransparentDisconnected"); }
    void OnTransparentMsg(const char *msg) override { record("OnTransparentMsg", {QString::fromUtf8(msg)}); }
    void OnTransparentBinaryData(unsigned char *data, int length) override
    {
        record("OnTransparentBinaryData", {QByteArray(reinterpret_cast<const char *>(data), length)});
    }
    void OnCopyFromRemote(const char *text, int length) override
    {
        record("OnCopyFromRemote", {QString::fromUtf8(text, length)});
    }
    void OnRemoteOrientationChanged(int orientation) override { record("OnRemoteOrientationChanged", {orientation}); }
    void OnRemoteStartIM(float, float) override { record("OnRemoteStartIM"); }
    void OnRemoteStopIM() override { record("OnRemoteStopIM"); }
    void OnRenderedFirstFrame(int w, int h) override { record("OnRenderedFirstFrame", {w, h}); }
    void OnVideoSizeChanged(int sw, int sh, int w, int h) override { record("OnVideoSizeChanged", {sw, sh, w, h}); }
    // Reads display once into a local, since detach() may null it from another thread in between.
    // QImage only wraps the SDK buffer, so copy() must run before UnlockFrame; afterwards the
    // buffer may be redrawn. The frame is read and stored after the frame lock is released, and
    // only frames that read as valid add their counter, so counters lists consecutive numbers only
    // when every frame was caught.
    void OnRenderFrame() override
    {
        kscp::IKSCloudDisplay *d = display;
        if (d && d->HaveVideoFrame()) {
            d->LockFrame();
            const kscp::CloudVideoFrame *f = d->GetVideoFrame();
            const QImage frame =
                QImage(f->data, f->width, f->height, f->width * 4, QImage::Format_ARGB32).copy();
            d->UnlockFrame();
            const standin::FrameReading reading = standin::readFrame(frame);
            QMutexLocker lock(&m_mutex);
            m_lastFrame = frame;
            if (reading.valid)
                m_counters << reading.counter;
        }
        record("OnRenderFrame");
    }

private:
    // The event is appended under the lock, but the hook runs after the lock is released, so a
    // hook may block for a long time or call count() and events() without deadlocking.
    void record(const char *name, const QVariantList &args = {})
    {
        {
            QMutexLocker lock(&m_mutex);
            m_events.append({QLatin1String(name), args, QThread::currentThreadId()});
        }
        if (hook)
            hook(QLatin1String(name));
    }

    // Mutable so the const getters can lock it; it guards the event list, the last frame and the
    // counters.
    mutable QMutex m_mutex;
    QList<Event> m_events;
    QImage m_lastFrame;
    QList<quint32> m_counters;
};

// Starts the client's stream and holds the SDK's thread in OnConnected:
// `entered` is released once it is there, and it waits there for `release`.
void holdInOnConnected(KsClient &client, QSemaphore &entered, QSemaphore &release)
{
    // The semaphores are captured by reference and must outlive the held callback; only
    // OnConnected is held, every other callback passes through.
    client.hook = [&entered, &release](const QString &name) {
        if (name == QLatin1String("OnConnected")) {
            entered.release();
            release.acquire();
        }
    };
    // Start comes after the hook is set so the very first OnConnected is caught.
    client.player->Start();
}

PhoneScript quickScript()
{
    // No connection delay and 50 frames per second, so a frame comes about every 20 ms and five
    // frames take about 100 ms.
    PhoneScript s;
    s.connectDelayMs = 0;
    s.fps = 50;
    return s;
}

} // namespace

class TstKsCloudPlay : public QObject
{
    Q_OBJECT

private slots:
    // Init once for the whole run and Deinit in cleanupTestCase; misuseIsReported deinits and
    // re-inits in between and must leave it initialised.
    void initTestCase() { QCOMPARE(KSCLOUD_ENV_Init("log"), 0); }
    void init()
    {
        standin::reset();
        standin::setDefaultScript(quickScript());
    }
    void cleanup()
    {
        // Polls rather than checks once, because objects released at the end of a test may be torn
        // down on SDK threads after the test body returns; any violation recorded during the test
        // fails it here.
        QTRY_COMPARE_WITH_TIMEOUT(standin::totalLiveObjects(), 0, kWaitMs);
        QCOMPARE(standin::violations(), QStringList());
    }
    void cleanupTestCase() { QCOMPARE(KSCLOUD_ENV_Deinit(), 0); }

    void callbacksArriveOnThreadsOfTheirOwn();
    void scriptedStreams_data();
    void scriptedStreams();
    void connectionWaitsForTheScriptedDelay();
    void framesAreReadablePhoneScreens_data();
    void framesAreReadablePhoneScreens();
    void turnedFramesAreRecognised();
    void scriptedPhoneEventsReachTheClient();
    void journalRecordsInputWithPhoneAndArguments();
    void detachWaitsForACallbackInFlight();
    void detachThatGivesUpEndsTheProgram();
    void secondStopWaitsForTheFrameInFlight_data();
    void secondStopWaitsForTheFrameInFlight();
    void restartsAndResizesUnderAReaderKeepFramesIntact();
    void callbackMayStopItsOwnStream();
    void stopAndReleaseOnAnotherThreadLeaveNothingAlive();
    void misuseIsReported();
    void tokensAreSignedTexts();
};

void TstKsCloudPlay::callbacksArriveOnThreadsOfTheirOwn()
{
    KsClient client(QStringLiteral("phone-threads"));
    // Three frames ensure both the event thread and the render thread have delivered something
    // before the thread ids are checked.
    client.player->Start();
    QTRY_VERIFY_WITH_TIMEOUT(client.count(QStringLiteral("OnRenderFrame")) >= 3, kWaitMs);
    const Qt::HANDLE self = QThread::currentThreadId();
    for (const KsClient::Event &e : client.events())
        QVERIFY2(e.thread != self, qPrintable(e.name + QLatin1String(" came on the calling thread")));
    // The journal is filtered by call name and by phone id; exactly one OnConnected is expected,
    // marked as coming from an SDK thread.
    const auto callbacks = standin::journal(QStringLiteral("IKSCloudDataSourceCallback::OnConnected"),
                                            QStringLiteral("phone-threads"));
    QCOMPARE(callbacks.size(), 1);
    QVERIFY(callbacks.first().sdkThread);
    QVERIFY(callbacks.first().threadName.startsWith(QLatin1String("sdk-event-")));
    const auto first = standin::journal(QStringLiteral("IKSCloudDisplayCallback::OnRenderedFirstFrame"));
    QCOMPARE(first.size(), 1);
    QVERIFY(first.first().threadName.startsWith(QLatin1String("sdk-render-")));
    // One live stream while started; the later tests check that this count drops to zero after
    // Stop.
    QCOMPARE(standin::liveObjectCount(QStringLiteral("stream")), 1);
    client.detach();
    client.player->Stop();
}

void TstKsCloudPlay::scriptedStreams_data()
{
    QTest::addColumn<PhoneScript>("script");
    // Each row is one script: the expected non-frame callbacks in order and the minimum number of
    // frames before the run is judged.
    QTest::addColumn<QStringList>("want"); // callbacks in order, frames left out
    QTest::addColumn<int>("frames");       // frames shown in the end

    PhoneScript connects = quickScript();
    QTest::newRow("connects and shows frames")
        << connects
        << QStringList{"OnConnected", "OnGetResolutionsInfo", "OnVideoSizeChanged", "OnRenderedFirstFrame"} << 5;

    PhoneScript fails = quickScript();
    fails.failCode = QStringLiteral("100104001");
    fails.failReason = QStringLiteral("network down");
    QTest::newRow("fails with the scripted code") << fails << QStringList{"OnConnectFailed"} << 0;

    PhoneScript drops = quickScript();
    // The disconnect follows the fifth frame, so exactly five frames arrive; scriptedStreams
    // checks that count and the disconnect code.
    drops.events << ScriptEvent::disconnect(QStringLiteral("100211002")).afterFrame(5);
    QTest::newRow("disconnects after five frames")
        << drops
        << QStringList{"OnConnected", "OnGetResolutionsInfo", "OnVideoSizeChanged", "OnRenderedFirstFrame",
                       "OnDisconnected"}
        << 5;

    PhoneScript recovers = quickScript();
    // A token refresh is expected between OnReconnecting and the second OnConnected. With 8 frames
    // the row skips the exact-length check, since the resumed stream may still deliver more
    // callbacks.
    recovers.reconnectDelayMs = 50;
    recovers.events << ScriptEvent::reconnect().afterFrame(3);
    QTest::newRow("reconnects and goes on")
        << recovers
        << QStringList{"OnConnected",    "OnGetResolutionsInfo", "OnVideoSizeChanged", "OnRenderedFirstFrame",
                       "OnReconnecting", "OnUpdatePhoneToken",   "OnConnected",        "OnGetResolutionsInfo"}
        << 8;

    PhoneScript silent = quickScript();
    // A negative first-frame delay is expected to give a connected stream that never shows a
    // frame, so only two callbacks and no frames are waited for.
    silent.firstFrameDelayMs = -1;
    QTest::newRow("connected but never a frame") << silent << QStringList{"OnConnected", "OnGetResolutionsInfo"} << 0;

    PhoneScript early = quickScript();
    // Here the size and first-frame callbacks are expected before OnConnected.
    early.frameBeforeConnected = true;
    QTest::newRow("first frame before the connection")
        << early
        << QStringList{"OnVideoSizeChanged", "OnRenderedFirstFrame", "OnConnected", "OnGetResolutionsInfo"} << 3;
}

void TstKsCloudPlay::scriptedStreams()
{
    QFETCH(PhoneScript, script);
    QFETCH(QStringList, want);
    QFETCH(int, frames);
    // The script is bound to the phone id before the client is created, so the stream started
    // below follows it.
    standin::setScript(QStringLiteral("phone-scripted"), script);

    KsClient client(QStringLiteral("phone-scripted"));
    client.player->Start();
    // Waits for both the listed callbacks and the frame count, since frames may arrive before or
    // after the last listed callback.
    QTRY_VERIFY_WITH_TIMEOUT(client.names().size() >= want.size()
                                 && client.count(QStringLiteral("OnRenderFrame")) >= frames,
                             kWaitMs);
    QTest::qWait(150); // nothing more may follow that the table does not list
    const QStringList got = client.names();
    // Only the prefix is compared here; whether more may follow depends on the row.
    QCOMPARE(got.mid(0, want.size()), want);
    // Rows ending in a failure, a disconnect or a silent stream must stop at the listed callbacks;
    // the reconnect row, with 8 frames, keeps streaming and may add more.
    if (frames <= 5)
        QCOMPARE(got.size(), want.size());
    if (!script.failCode.isEmpty()) {
        // For the failing row OnConnectFailed is the last event, carrying the scripted code and
        // reason as texts.
        const KsClient::Event failure = client.events().last();
        QCOMPARE(failure.args, (QVariantList{script.failCode, script.failReason}));
    }
    // Only the disconnect row starts with a Disconnect event; its last event must carry the
    // scripted code as a number.
    if (!script.events.isEmpty() && script.events.first().kind == ScriptEvent::Kind::Disconnect) {
        QCOMPARE(client.count(QStringLiteral("OnRenderFrame")), 5);
        QCOMPARE(client.events().last().args, QVariantList{100211002});
    }
    client.detach();
    client.player->Stop();
}

void TstKsCloudPlay::connectionWaitsForTheScriptedDelay()
{
    PhoneScript slow = quickScript();
    // A 300 ms delay, checked below against 290 ms to allow for timer granularity.
    slow.connectDelayMs = 300;
    standin::setScript(QStringLiteral("phone-slow"), slow);
    KsClient client(QStringLiteral("phone-slow"));
    QElapsedTimer clock;
    clock.start();
    client.player->Start();
    QTRY_COMPARE_WITH_TIMEOUT(client.count(QStringLiteral("OnConnected")), 1, kWaitMs);
    QVERIFY2(clock.elapsed() >= 290, qPrintable(QString::number(clock.elapsed())));
    client.detach();
    client.player->Stop();
}

void TstKsCloudPlay::framesAreReadablePhoneScreens_data()
{
    QTest::addColumn<QSize>("output");
    // Sizes from the full player down to 43x77, to check that the frame marks stay readable when
    // small.
    QTest::newRow("player 720x1280") << QSize(720, 1280);
    QTest::newRow("thumbnail 216x384") << QSize(216, 384);
    QTest::newRow("sync tile 151x268") << QSize(151, 268);
    QTest::newRow("tiny thumbnail 43x77") << QSize(43, 77);
}

void TstKsCloudPlay::framesAreReadablePhoneScreens()
{
    QFETCH(QSize, output);
    const QString phone = QStringLiteral("phone-frames");
    KsClient client(phone, output);
    client.player->Start();
    // Six readable frames give at least five consecutive steps to compare below.
    QTRY_VERIFY_WITH_TIMEOUT(client.counters().size() >= 6, kWaitMs);
    // Each frame is drawn over the one before in the display's one buffer:
    // the stream holds no other picture.
    QCOMPARE(standin::liveFramePictures(), 1);
    client.detach();
    client.player->Stop();

    // Read after Stop so the list no longer grows; it must start at 1 and step by exactly one, so
    // no frame was lost or repeated on its way to the client.
    const QList<quint32> counters = client.counters();
    QCOMPARE(counters.first(), 1u);
    for (int i = 1; i < counters.size(); ++i)
        QCOMPARE(counters.at(i), counters.at(i - 1) + 1);

    const QImage frame = client.lastFrame();
    QCOMPARE(frame.size(), output);
    const standin::FrameReading reading = standin::readFrame(frame);
    QVERIFY(reading.valid);
    QCOMPARE(reading.quarterTurns, 0);
    // Below the marks, at the left edge, the phone's own colour shows.
    const QColor bg = standin::phoneColor(phone);
    // The pixel one in from the left edge and two up from the bottom lies below the marks.
    QCOMPARE(QColor(frame.pixel(1, output.height() - 2)).rgb(), bg.rgb());
    // The ink check runs only from 96 pixels wide, so the 43x77 row skips it. For 720x1280 it
    // scans rows 213 to 639 and counts pixels with gray below 80.
    if (output.width() >= 96) {
        // The phone id and the frame number are drawn in dark ink mid-screen.
        int ink = 0;
        for (int y = output.height() / 6; y < output.height() / 2; ++y)
            for (int x = 0; x < output.width(); ++x)
                ink += qGray(frame.pixel(x, y)) < 80 ? 1 : 0;
        QVERIFY2(ink > 20, qPrintable(QString::number(ink)));
    }
}

void TstKsCloudPlay::turnedFramesAreRecognised()
{
    KsClient client(QStringLiteral("phone-turned"), QSize(216, 384));
    client.player->Start();
    // One readable frame is enough; the same frame is then turned four ways.
    QTRY_VERIFY_WITH_TIMEOUT(!client.counters().isEmpty(), kWaitMs);
    client.detach();
    client.player->Stop();
    const QImage frame = client.lastFrame();
    const quint32 counter = standin::readFrame(frame).counter;
    // Rotating by -90 degrees per turn, readFrame must report that many quarter turns, the same
    // counter, and the size the frame had before turning.
    for (int turns = 0; turns < 4; ++turns) {
        const QImage turned = frame.transformed(QTransform().rotate(-90 * turns));
        const standin::FrameReading r = standin::readFrame(turned);
        QVERIFY(r.valid);
        QCOMPARE(r.quarterTurns, turns);
        QCOMPARE(r.counter, counter);
        QCOMPARE(r.rawSize, QSize(216, 384));
    }
    // A landscape frame turned as the client does (a quarter counter-clockwise)
    // has the red corner at the bottom left.
    const QImage landscape = frame.transformed(QTransform().rotate(-90));
    QCOMPARE(landscape.pixel(0, landscape.height() - 1), 0xffff0000u);
}

void TstKsCloudPlay::scriptedPhoneEventsReachTheClient()
{
    const QString phone = QStringLiteral("phone-events");
    PhoneScript script = quickScript();
    // Events are scheduled 10 ms apart, with the token refresh last, so waiting for
    // OnUpdatePhoneToken means every earlier event has been delivered.
    script.events << ScriptEvent::clipboard(QStringLiteral("复制的文字")).at(0) << ScriptEvent::imeStart().at(10)
                  << ScriptEvent::orientation(true).at(20) << ScriptEvent::capture(false).at(30)
                  << ScriptEvent::imeStop().at(40) << ScriptEvent::transparent(QStringLiteral("0x00ff10")).at(50)
                  << ScriptEvent::transparent(QStringLiteral("hello")).at(60) << ScriptEvent::tokenRefresh().at(70);
    standin::setScript(phone, script);
    KsClient client(phone);
    client.player->Start();
    QTRY_COMPARE_WITH_TIMEOUT(client.count(QStringLiteral("OnUpdatePhoneToken")), 1, kWaitMs);

    const QStringList want{"OnCopyFromRemote", "OnRemoteStartIM",        "OnRemoteOrientationChanged",
                           "OnGetScreenCapture", "OnRemoteStopIM",       "OnTransparentBinaryData",
                           "OnTransparentMsg",   "OnUpdatePhoneToken"};
    QStringList got;
    QList<KsClient::Event> scripted;
    // Picks out only the scripted callbacks, keeping their order; connection and frame callbacks
    // are dropped, so the indices below follow the order of want.
    for (const KsClient::Event &e : client.events()) {
        if (want.contains(e.name)) {
            got << e.name;
            scripted << e;
        }
    }
    QCOMPARE(got, want);
    QCOMPARE(scripted.at(0).args.first().toString(), QStringLiteral("复制的文字"));
    // orientation(true) reaches the client as the number 1.
    QCOMPARE(scripted.at(2).args, QVariantList{1});
    const QImage capture = QImage::fromData(scripted.at(3).args.first().toByteArray(), "PNG");
    QCOMPARE(capture.size(), QSize(1280, 720)); // the phone turned to landscape
    // capture(false) arrives with isJpeg 0, and its bytes decode as PNG above.
    QCOMPARE(scripted.at(3).args.at(1).toInt(), 0);
    // A transparent text of the form 0x followed by hex digits arrives as binary data with those
    // bytes, while plain text arrives as a message.
    QCOMPARE(scripted.at(5).args.first().toByteArray(), QByteArray::fromHex("00ff10"));
    QCOMPARE(scripted.at(6).args.first().toString(), QStringLiteral("hello"));
    const auto token = standin::journal(QStringLiteral("IKSCloudDataSourceCallback::OnUpdatePhoneToken"), phone);
    QCOMPARE(token.size(), 1);
    // The journal records the callback's return value followed by what it wrote into the token and
    // timestamp.
    QCOMPARE(token.first().args, (QVariantList{true, QStringLiteral("fresh-token"), 42}));

    const standin::PhoneSnapshot snap = standin::phone(phone);
    QVERIFY(snap.landscape);
    // The IME stop came after the start, so the phone ends with the IME hidden, in landscape,
    // holding the copied text.
    QVERIFY(!snap.imeShown);
    QCOMPARE(snap.copied, QStringLiteral("复制的文字"));
    client.detach();
    client.player->Stop();
}

void TstKsCloudPlay::journalRecordsInputWithPhoneAndArguments()
{
    const QString phone = QStringLiteral("phone-input");
    KsClient client(phone);
    client.player->Start();
    QTRY_VERIFY_WITH_TIMEOUT(client.count(QStringLiteral("OnRenderFrame")) >= 1, kWaitMs);

    const int x = 360, y = 640;
    // The input calls are checked without waiting, so the journal entries are expected to be
    // written before each call returns.
    client.source->SendTouchEvent(1, 1, &x, &y);
    client.source->SendKeyEvent(3, 4081);
    client.source->SendKeyEvent(1, 0x0D);
    const QByteArray text = QStringLiteral("你好").toUtf8();
    client.source->SendInputText(text.constData(), text.size());
    client.source->UpdateStreamParams(1000, 0.3f);

    const auto touches = standin::journal(QStringLiteral("IKSCloudDataSource::SendTouchEvent"), phone);
    QCOMPARE(touches.size(), 1);
    // Touch coordinates are recorded as lists, one entry per pointer, after the pointer count and
    // action.
    QCOMPARE(touches.first().args, (QVariantList{1, 1, QVariantList{360}, QVariantList{640}}));
    QCOMPARE(touches.first().thread, QThread::currentThreadId());
    // Input runs on the caller's thread, so the entry carries the test thread's id and is not
    // marked as an SDK thread.
    QVERIFY(!touches.first().sdkThread);
    const auto keys = standin::journal(QStringLiteral("IKSCloudDataSource::SendKeyEvent"), phone);
    QCOMPARE(keys.size(), 2);
    QCOMPARE(keys.at(0).args, (QVariantList{3, 4081}));
    const auto typed = standin::journal(QStringLiteral("IKSCloudDataSource::SendInputText"), phone);
    // The text is journaled as decoded text with the byte length passed, 6 for these two
    // characters in UTF-8.
    QCOMPARE(typed.first().args, (QVariantList{QStringLiteral("你好"), text.size()}));
    const auto update = standin::journal(QStringLiteral("IKSCloudDataSource::UpdateStreamParams"), phone);
    QCOMPARE(update.first().args.at(0).toInt(), 1000);
    QCOMPARE(update.first().args.at(1).toFloat(), 0.3f);
    const auto params = standin::journal(QStringLiteral("IKSCloudDataSource::SetPlayParams"), phone);
    QCOMPARE(params.size(), 1);
    // SetPlayParams was called once, in the client constructor; its parameters are journaled as a
    // map holding the phone id.
    QCOMPARE(params.first().args.first().toMap().value(QStringLiteral("phoneId")).toString(), phone);

    const standin::PhoneSnapshot snap = standin::phone(phone);
    QCOMPARE(snap.touches.size(), 1);
    QCOMPARE(snap.touches.first().action, standin::TouchRecord::Action::Down);
    // The touch at 360,640 on a 720x1280 output reaches the phone as 0.5,0.5 in normalised
    // coordinates.
    QCOMPARE(snap.touches.first().nx, 0.5);
    QCOMPARE(snap.touches.first().ny, 0.5);
    // The two key calls reach the phone as a HOME click and an Enter down, in call order.
    QCOMPARE(snap.keys, (QStringList{"click HOME", "down Enter"}));
    QCOMPARE(snap.text, QStringLiteral("你好"));
    client.detach();
    client.player->Stop();
}

void TstKsCloudPlay::detachWaitsForACallbackInFlight()
{
    KsClient client(QStringLiteral("phone-detach"));
    QSemaphore entered, release;
    holdInOnConnected(client, entered, release);
    // After this the SDK thread is inside OnConnected and stays there until release.
    QVERIFY(entered.tryAcquire(1, kWaitMs));

    std::atomic<bool> detached{false};
    // Detaching runs on its own thread because it is expected to block while the callback is held,
    // which would stop the test thread.
    std::thread detacher([&] {
        client.source->SetCallback(nullptr);
        detached = true;
    });
    // 200 ms is long enough that a detach not waiting would have returned by now.
    QTest::qWait(200);
    QVERIFY2(!detached, "SetCallback(nullptr) returned while OnConnected was still running");
    release.release();
    detacher.join();
    QVERIFY(detached);
    // Taken after the detach returned; everything after it must be display-side, since only the
    // data-source callback was cleared.
    const int seen = client.events().size();
    QTest::qWait(100);
    QCOMPARE(client.names().mid(0, 1), QStringList{"OnConnected"});
    // No data-source callback after the detach; frames may go on to the display.
    for (const KsClient::Event &e : client.events().mid(seen))
        QVERIFY2(e.name == QLatin1String("OnRenderFrame") || e.name.startsWith(QLatin1String("OnRendered"))
                     || e.name == QLatin1String("OnVideoSizeChanged"),
                 qPrintable(e.name));
    client.detach();
    client.player->Stop();
}

void TstKsCloudPlay::detachThatGivesUpEndsTheProgram()
{
    // Run again in a process of its own, which the give-up ends.
    if (qEnvironmentVariableIsSet("ZEL_HELD_CALLBACK_CHILD")) {
        // The child lowers the detach wait limit to 200 ms and holds OnConnected past it, so
        // SetCallback(nullptr) is expected to end the process; reaching QFAIL means it returned
        // instead.
        standin::setDetachWaitLimitMs(200);
        KsClient client(QStringLiteral("phone-held"));
        QSemaphore entered, release;
        holdInOnConnected(client, entered, release);
        QVERIFY(entered.tryAcquire(1, kWaitMs));
        client.source->SetCallback(nullptr);
        release.release();
        QFAIL("SetCallback(nullptr) returned while OnConnected was still running");
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEL_HELD_CALLBACK_CHILD"), QStringLiteral("1"));
    // Stack and core dumps are turned off so the child's output holds little beside the give-up
    // message.
    env.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
    env.insert(QStringLiteral("QTEST_DISABLE_CORE_DUMP"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child runs this binary with only this test function named, and the variable above sends
    // it into the branch above.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("detachThatGivesUpEndsTheProgram")});
    QVERIFY(child.waitForFinished(kWaitMs));
    const QByteArray output = child.readAll();
    // A crash exit is expected, since the give-up ends the program; the merged output is shown
    // when the check fails.
    QVERIFY2(child.exitStatus() == QProcess::CrashExit, output.constData());
    QVERIFY2(output.contains("IKSCloudDataSource callback: detaching gave up after 200 ms waiting for 1 callback(s) "
                             "in flight on another thread"),
             output.constData());
}

void TstKsCloudPlay::secondStopWaitsForTheFrameInFlight_data()
{
    QTest::addColumn<bool>("detachDisplay"); // else Stop the player
    QTest::newRow("Stop") << false;
    QTest::newRow("SetDisplayCallback(nullptr)") << true;
}

// A client that stops a player from two threads at once may start the next
// stream, or free what its frame callback uses, as soon as either call
// returns: neither may return while a frame is still being delivered.
void TstKsCloudPlay::secondStopWaitsForTheFrameInFlight()
{
    QFETCH(bool, detachDisplay);
    KsClient client(QStringLiteral("phone-twostops"));
    // Kept in a local so the stop lambda still reaches the display, as the hook and threads run
    // before the final detach.
    kscp::IKSCloudDisplay *display = client.display;
    QSemaphore entered, release;
    std::atomic<bool> blocked{false};
    client.hook = [&](const QString &name) {
        // exchange lets only the first frame callback be held; later frames pass straight through.
        if (name == QLatin1String("OnRenderFrame") && !blocked.exchange(true)) {
            entered.release();
            release.acquire();
        }
    };
    client.player->Start();
    QVERIFY(entered.tryAcquire(1, kWaitMs));

    const auto stop = [&] {
        if (detachDisplay)
            display->SetDisplayCallback(nullptr);
        else
            client.player->Stop();
    };
    std::atomic<int> returned{0};
    std::thread first([&] {
        stop();
        ++returned;
    });
    // The second stop starts only after the first has had 100 ms to begin waiting, so the two
    // overlap on the held frame.
    QTest::qWait(100); // the first one waits for the frame by now
    std::thread second([&] {
        stop();
        ++returned;
    });
    QTest::qWait(200);
    // Taken before the release, 300 ms after the first stop began; both threads are joined before
    // the check, so a failing QVERIFY never leaves a joinable thread behind.
    const int early = returned.load();
    release.release();
    first.join();
    second.join();
    QVERIFY2(early == 0, "a stop returned while the frame callback was still running");
    client.detach();
    client.player->Stop();
}

// Many stops, restarts and resizes of one player, each stop made from two
// threads at once, while one thread copies frames out under the frame lock
// all the time and the frame callback copies each new one: every frame read
// must be whole, of a size asked for, and no buffer may be re-mapped or freed
// under a reader or under the drawing of another stream. Meant for the
// sanitizer builds as much as for its own checks.
void TstKsCloudPlay::restartsAndResizesUnderAReaderKeepFramesIntact()
{
    // Large frames at a high rate keep the render thread drawing nearly all
    // the time, so most stops come while a frame is being drawn.
    PhoneScript fast = quickScript();
    fast.fps = 250;
    // The player's phone has no script of its own, so it uses this default; init restores the
    // usual one for the next test.
    standin::setDefaultScript(fast);
    // Four output sizes; the reader only accepts frames of one of these sizes.
    const QList<QSize> sizes{{1080, 1920}, {720, 1280}, {540, 960}, {96, 170}};
    KsClient client(QStringLiteral("phone-churn"), sizes.first());
    kscp::IKSCloudDisplay *display = client.display;

    std::atomic<bool> done{false};
    std::atomic<int> read{0};
    QStringList bad; // written by the reader, read after it ended
    // The reader runs for the whole churn; a null frame from GetVideoFrame is skipped, and the
    // copy is made before the lock is released.
    std::thread reader([&] {
        while (!done.load()) {
            if (!display->HaveVideoFrame()) {
                std::this_thread::yield();
                continue;
            }
            display->LockFrame();
            const kscp::CloudVideoFrame *f = display->GetVideoFrame();
            const QImage frame = f ? QImage(f->data, f->width, f->height, f->width * 4, QImage::Format_ARGB32).copy()
                                   : QImage();
            display->UnlockFrame();
            if (frame.isNull())
                continue;
            ++read;
            // A frame counts as bad when its size was never asked for or its marks do not read, as
            // in a torn or half-drawn frame.
            if (!sizes.contains(frame.size()) || !standin::readFrame(frame).valid)
                bad << QStringLiteral("%1x%2").arg(frame.width()).arg(frame.height());
        }
    });

    constexpr int kCycles = 30;
    for (int i = 0; i < kCycles; ++i) {
        // With 30 cycles each size is used seven or eight times, and every cycle switches size
        // while a stream may still be drawing.
        const QSize size = sizes.at(i % sizes.size());
        const QSize next = sizes.at((i + 1) % sizes.size());
        display->SetOutputFormat(1, size.width(), size.height(), 0);
        const int before = client.count(QStringLiteral("OnRenderFrame"));
        client.player->Start();
        // Waits for a new frame so each cycle is stopped while frames are flowing.
        QVERIFY(QTest::qWaitFor([&] { return client.count(QStringLiteral("OnRenderFrame")) > before; }, kWaitMs));
        // The next stream draws at another size while this one may still draw.
        display->SetOutputFormat(1, next.width(), next.height(), 0);
        // Two threads stop it at once, and each starts it again right away:
        // the one that returns first starts the next stream.
        const auto restart = [&] {
            client.player->Stop();
            client.player->Start();
        };
        std::thread other(restart);
        // The second restart runs on the test thread itself, overlapping the other thread's
        // restart.
        restart();
        other.join();
        // Each cycle ends stopped, so the next one starts from no running stream.
        client.player->Stop();
    }
    // The reader is stopped and joined before detach, so it no longer touches the display.
    done = true;
    reader.join();
    client.detach();
    QVERIFY(read.load() > 0);
    // Shows at most five of the bad sizes.
    QVERIFY2(bad.isEmpty(), qPrintable(bad.mid(0, 5).join(QLatin1String(", "))));
}

void TstKsCloudPlay::callbackMayStopItsOwnStream()
{
    PhoneScript fails = quickScript();
    fails.failCode = QStringLiteral("100099003");
    standin::setScript(QStringLiteral("phone-selfstop"), fails);
    KsClient client(QStringLiteral("phone-selfstop"));
    std::atomic<bool> stopped{false};
    // The hook runs on the SDK thread delivering OnConnectFailed, so detach and Stop are called
    // from inside a callback of the stream being stopped.
    client.hook = [&](const QString &name) {
        if (name == QLatin1String("OnConnectFailed")) {
            client.detach();
            client.player->Stop();
            stopped = true;
        }
    };
    client.player->Start();
    QTRY_VERIFY_WITH_TIMEOUT(stopped, kWaitMs);
    // Checked right after the flag, so Stop from inside the callback must have ended the stream
    // before returning.
    QCOMPARE(standin::liveObjectCount(QStringLiteral("stream")), 0);
    // No phone filter is needed: init reset the journal, so the first Stop is the one made by the
    // hook.
    QVERIFY(standin::journal(QStringLiteral("IKSCloudPlayer::Stop")).first().sdkThread);
}

void TstKsCloudPlay::stopAndReleaseOnAnotherThreadLeaveNothingAlive()
{
    const QString phone = QStringLiteral("phone-release");
    auto client = std::make_unique<KsClient>(phone);
    client->player->Start();
    QTRY_VERIFY_WITH_TIMEOUT(client->count(QStringLiteral("OnRenderFrame")) >= 3, kWaitMs);
    QCOMPARE(standin::liveObjectCount(QStringLiteral("IKSCloudPlayer")), 1);
    QCOMPARE(standin::liveObjectCount(QStringLiteral("IKSCloudDataSource")), 1);
    QCOMPARE(standin::liveObjectCount(QStringLiteral("stream")), 1);

    // Detached first so no callback reaches the client while its SDK objects are released
    // elsewhere.
    client->detach();
    std::shared_ptr<kscp::IKSCloudPlayer> player = std::move(client->player);
    std::shared_ptr<kscp::IKSCloudDataSource> source = std::move(client->source);
    Qt::HANDLE releasedOn = nullptr;
    // Both pointers are moved into the lambda, so the thread holds the last references and the
    // destructors run there.
    std::thread destroyer([&, p = std::move(player), s = std::move(source)]() mutable {
        releasedOn = QThread::currentThreadId();
        p->Stop();
        p.reset();
        s.reset();
    });
    destroyer.join();
    const auto stops = standin::journal(QStringLiteral("IKSCloudPlayer::Stop"), phone);
    QCOMPARE(stops.size(), 1);
    // Stop and both destructors are journaled on the releasing thread.
    QCOMPARE(stops.first().thread, releasedOn);
    QCOMPARE(standin::journal(QStringLiteral("IKSCloudPlayer::~IKSCloudPlayer"), phone).first().thread, releasedOn);
    QCOMPARE(standin::journal(QStringLiteral("IKSCloudDataSource::~IKSCloudDataSource"), phone).first().thread,
             releasedOn);
    QCOMPARE(standin::liveObjectCount(QStringLiteral("IKSCloudPlayer")), 0);
    QCOMPARE(standin::liveObjectCount(QStringLiteral("IKSCloudDataSource")), 0);
    QCOMPARE(standin::liveObjectCount(QStringLiteral("stream")), 0);
    QCOMPARE(standin::phone(phone).runningStreams, 0);
    // The client owns no SDK object any more and display is null, so its destructor's detach does
    // nothing; the total must already be zero.
    client.reset();
    QCOMPARE(standin::totalLiveObjects(), 0);
}

void TstKsCloudPlay::misuseIsReported()
{
    {
        KsClient client(QStringLiteral("phone-misuse"));
        client.display->LockFrame();
        client.display->UnlockFrame();
        // The second unlock is not held and format 2 is not the 1 used everywhere else; these two
        // calls are expected to be the two reported violations.
        client.display->UnlockFrame(); // not held
        client.display->SetOutputFormat(2, 10, 10, 0);
    }
    QCOMPARE(standin::violations().size(), 2);
    standin::clearViolations();

    KSCLOUD_ENV_Deinit();
    { auto player = kscp::IKSCloudPlayer::Create(kscp::CloudPlayerTypeDefault); }
    KSCLOUD_ENV_Init("log");
    QCOMPARE(standin::violations().size(), 1);
    QVERIFY(standin::violations().first().contains(QLatin1String("KSCLOUD_ENV_Init")));
    standin::clearViolations();

    auto source = kscp::IKSCloudDataSource::Create();
    {
        KsClient leftAttached(QStringLiteral("phone-dangling"));
        // A second data source is pointed at this client; the client's own detach clears only its
        // own source, so this one still refers to it when it is destroyed.
        source->SetCallback(&leftAttached);
    } // destroyed while still set on a data source
    // That is reported once, naming the callback interface; the outer source is released at the
    // end of this function, before cleanup counts objects.
    QCOMPARE(standin::violations().size(), 1);
    QVERIFY(standin::violations().first().contains(QLatin1String("IKSCloudDataSourceCallback")));
    standin::clearViolations();
}

void TstKsCloudPlay::tokensAreSignedTexts()
{
    char a[256], b[256], c[256];
    QCOMPARE(KSCLOUD_ENV_GenerateToken("account|package|id", "secret", a), 0);
    QCOMPARE(KSCLOUD_ENV_GenerateToken("account|package|id", "secret", b), 0);
    // Same text and secret must give the same 64-character token; another secret must give
    // another.
    QCOMPARE(KSCLOUD_ENV_GenerateToken("account|package|id", "other", c), 0);
    QCOMPARE(QByteArray(a).size(), 64);
    QCOMPARE(QByteArray(a), QByteArray(b));
    QVERIFY(QByteArray(a) != QByteArray(c));
    // An empty secret must fail with a non-zero result and leave an empty text in the output
    // buffer.
    QVERIFY(KSCLOUD_ENV_GenerateToken("text", "", a) != 0);
    QCOMPARE(QByteArray(a), QByteArray());
    const auto calls = standin::journal(QStringLiteral("KSCLOUD_ENV_GenerateToken"));
    QCOMPARE(calls.size(), 4);
    // Four calls in all, the failing one included; the first entry holds the text, the secret and
    // 0.
    QCOMPARE(calls.first().args.mid(0, 3), (QVariantList{QStringLiteral("account|package|id"), QStringLiteral("secret"), 0}));
}

QTEST_MAIN(TstKsCloudPlay)
#include "tst_kscloudplay.moc"
