// The stand-in for Baidu's cloud-phone SDK as a client sees it: a listener
// that is at once frame sink, stream listener and size listener, frames of
// the asked size that carry the phone's own screen size, scripted events in
// Baidu's forms, input in the journal, and the release order of the player
// destroyer.
#include "standincontrol.h"
#include "swplay_u.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <memory>
#include <thread>

using standin::PhoneScript;
using standin::ScriptEvent;

namespace {

constexpr int kWaitMs = 30000;

// Shaped like the client's listener: one object for all three roles.
class SwListener : public VideoDisplayWinBase, public SWDataSourceListener, public OnDisplaySizeChangedListener
{
public:
    // One callback as received: its name, its arguments and the thread it ran on, which the tests
    // compare with the test thread.
    struct Event
    {
        QString name;
        QVariantList args;
        Qt::HANDLE thread;
    };

    // The listener registers itself as its own size listener, so onDisplaySizeChanged reaches this
    // same object.
    SwListener() { setOnVideoSizeChangedListener(this); }

    void onConnected() override { record("onConnected"); }
    void onDisconnected(int code, const char *message) override
    {
        record("onDisconnected", {code, QString::fromUtf8(message)});
    }
    void onReconnecting(int attempt) override { record("onReconnecting", {attempt}); }
    void onKeyboardStatus(int code) override { record("onKeyboardStatus", {code}); }
    void onCopyFromRemote(const char *text, int length) override
    {
        record("onCopyFromRemote", {QString::fromUtf8(text, length)});
    }
    void onDisplaySizeChanged(int w, int h) override { record("onDisplaySizeChanged", {w, h}); }
    void onRenderFrame() override
    {
        // The QImage built over getFrameBuffer() only borrows that memory, so it is copied while
        // the buffer is locked; the stride assumes four bytes per pixel and no row padding.
        lockFrameBuffer();
        const QImage frame =
            QImage(getFrameBuffer(), getFrameWidth(), getFrameHeight(), getFrameWidth() * 4, QImage::Format_ARGB32)
                .copy();
        unlockFrameBuffer();
        // The source size is the phone's own screen, apart from the frame's asked size: 720x1280
        // against 108x192 in the frames test.
        const QSize source(getSrcWidth(), getSrcHeight());
        QMutexLocker lock(&m_mutex);
        m_lastFrame = frame;
        m_source = source;
        ++m_frames;
        m_frameThread = QThread::currentThreadId();
    }

    // A linear count of callbacks by exact name, taken under the mutex because callbacks keep
    // arriving on other threads.
    int count(const QString &name) const
    {
        QMutexLocker lock(&m_mutex);
        int n = 0;
        for (const Event &e : m_events)
            n += e.name == name ? 1 : 0;
        return n;
    }
    QList<Event> events() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }
    int frames() const
    {
        QMutexLocker lock(&m_mutex);
        return m_frames;
    }
    QImage lastFrame() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lastFrame;
    }
    QSize source() const
    {
        QMutexLocker lock(&m_mutex);
        return m_source;
    }
    Qt::HANDLE frameThread() const
    {
        QMutexLocker lock(&m_mutex);
        return m_frameThread;
    }

private:
    // Every callback goes through here; the mutex orders appends from SDK threads against reads
    // from the test thread.
    void record(const char *name, const QVariantList &args = {})
    {
        QMutexLocker lock(&m_mutex);
        m_events.append({QLatin1String(name), args, QThread::currentThreadId()});
    }

    // Mutable so that the const getters can lock it.
    mutable QMutex m_mutex;
    QList<Event> m_events;
    QImage m_lastFrame;
    QSize m_source;
    int m_frames = 0;
    // Null until the first frame has been rendered.
    Qt::HANDLE m_frameThread = nullptr;
};

// One stream as the client builds it.
struct SwStreamUnderTest
{
    std::unique_ptr<SwListener> listener = std::make_unique<SwListener>();
    std::shared_ptr<SWPlayer> player = std::make_shared<SWPlayer>();
    // Made in the constructor, not here, because it needs the player's id and the listener.
    std::shared_ptr<SWDataSource> source;

    explicit SwStreamUnderTest(const QByteArray &padCode, QSize output = QSize(216, 384))
    {
        // The stream is built in the client's order: the source bound to the player's id and the
        // listener, login and play parameters, then the player gets source and display, and last
        // the listener asks for the output size.
        source = std::make_shared<SWDataSource>(player->getId(), listener.get());
        source->setLoginParams("10.0.0.1", 9000, 7, "session-1", padCode.constData(), 0);
        source->setBusinessType(1);
        // The play parameters always ask 216x384; the frames' size comes from setDstFormat below,
        // as the frames test shows with 108x192.
        source->setPlayParams(nullptr, 2, 216, 384, 1, 1, -1, -1, 3, -1, 1, -1, 0);
        player->setDataSource(source);
        player->setDisplay(listener.get());
        listener->setDstFormat(-1, output.width(), output.height(), 0);
    }

    // The destroyer's order: stop the player, stop the source, release both, delete the listener.
    void release()
    {
        // The null checks let release run twice, from a test and again from the destructor,
        // without stopping anything a second time.
        if (player)
            player->stop();
        if (source)
            source->stop();
        player.reset();
        source.reset();
        listener.reset();
    }
    ~SwStreamUnderTest() { release(); }
};

PhoneScript quickScript()
{
    // Connects at once and sends 50 frames a second, so waits for frames end quickly.
    PhoneScript s;
    s.connectDelayMs = 0;
    s.fps = 50;
    return s;
}

} // namespace

class TstSwPlay : public QObject
{
    Q_OBJECT

private slots:
    // The runtime is set up once for every test and torn down in cleanupTestCase.
    void initTestCase() { SWRuntime::getInstance()->init(2, "/tmp/baiduyun"); }
    void init()
    {
        standin::reset();
        standin::setDefaultScript(quickScript());
    }
    void cleanup()
    {
        QTRY_COMPARE_WITH_TIMEOUT(standin::totalLiveObjects(), 0, kWaitMs);
        QCOMPARE(standin::violations(), QStringList());
    }
    void cleanupTestCase() { SWRuntime::getInstance()->deinit(); }

    void framesHaveTheAskedSizeAndCarryThePhonesScreenSize();
    void scriptedEventsTakeBaiduForms_data();
    void scriptedEventsTakeBaiduForms();
    void inputIsJournalled();
    void destroyerOrderOnAnotherThreadLeavesNothingAlive();
    void listenerDestroyedBeforeItsSourceStoppedIsReported();
};

void TstSwPlay::framesHaveTheAskedSizeAndCarryThePhonesScreenSize()
{
    // 108x192 is asked for; the 720x1280 read below is the phone's screen under a script that
    // names none.
    SwStreamUnderTest s("pad-frames", QSize(108, 192));
    s.player->start();
    QTRY_VERIFY_WITH_TIMEOUT(s.listener->frames() >= 3, kWaitMs);
    QCOMPARE(s.listener->lastFrame().size(), QSize(108, 192));
    QCOMPARE(s.listener->source(), QSize(720, 1280));
    QVERIFY(standin::readFrame(s.listener->lastFrame()).valid);
    QVERIFY(s.listener->frameThread() != QThread::currentThreadId());
    const auto events = s.listener->events();
    // onConnected comes first and the size change second, before any other event, carrying the
    // phone's screen size.
    QCOMPARE(events.at(0).name, QStringLiteral("onConnected"));
    QCOMPARE(events.at(1).name, QStringLiteral("onDisplaySizeChanged"));
    QCOMPARE(events.at(1).args, (QVariantList{720, 1280}));
    // Every callback ran off the test thread, and the journal marks onConnected as made on an SDK
    // thread.
    for (const SwListener::Event &e : events)
        QVERIFY(e.thread != QThread::currentThreadId());
    QVERIFY(standin::journal(QStringLiteral("SWDataSourceListener::onConnected"), QStringLiteral("pad-frames"))
                .first()
                .sdkThread);
}

void TstSwPlay::scriptedEventsTakeBaiduForms_data()
{
    // Each row scripts one event and names the one callback it must become, with its arguments: a
    // connect failure turns into onDisconnected with its code parsed to a number, the keyboard
    // opening and closing into onKeyboardStatus with 32767 and 32764, and clipboard text into a
    // JSON object under content with its quotes escaped.
    QTest::addColumn<PhoneScript>("script");
    QTest::addColumn<QString>("want");
    QTest::addColumn<QVariantList>("args");

    PhoneScript fails = quickScript();
    fails.failCode = QStringLiteral("100104001");
    fails.failReason = QStringLiteral("no route");
    QTest::newRow("a failure is a disconnection with the code")
        << fails << "onDisconnected" << QVariantList{100104001, QStringLiteral("no route")};

    PhoneScript drops = quickScript();
    // The text code "5" arrives as the int 5, after frame 2.
    drops.events << ScriptEvent::disconnect(QStringLiteral("5"), QStringLiteral("bye")).afterFrame(2);
    QTest::newRow("disconnect") << drops << "onDisconnected" << QVariantList{5, QStringLiteral("bye")};

    PhoneScript opens = quickScript();
    opens.events << ScriptEvent::imeStart();
    QTest::newRow("keyboard opened") << opens << "onKeyboardStatus" << QVariantList{32767};

    PhoneScript closes = quickScript();
    closes.events << ScriptEvent::imeStop();
    QTest::newRow("keyboard closed") << closes << "onKeyboardStatus" << QVariantList{32764};

    PhoneScript copies = quickScript();
    copies.events << ScriptEvent::clipboard(QStringLiteral("云机 \"text\""));
    QTest::newRow("clipboard as JSON") << copies << "onCopyFromRemote"
                                       << QVariantList{QStringLiteral(R"({"content":"云机 \"text\""})")};

    PhoneScript recovers = quickScript();
    recovers.events << ScriptEvent::reconnect().afterFrame(1);
    QTest::newRow("reconnecting") << recovers << "onReconnecting" << QVariantList{1};
}

void TstSwPlay::scriptedEventsTakeBaiduForms()
{
    // Waits for the one matching callback and checks its arguments; for the clipboard row the JSON
    // is also parsed back to the scripted text, so the escaping of quotes and non-ASCII is checked
    // both ways.
    QFETCH(PhoneScript, script);
    QFETCH(QString, want);
    QFETCH(QVariantList, args);
    standin::setScript(QStringLiteral("pad-events"), script);
    SwStreamUnderTest s("pad-events");
    s.player->start();
    QTRY_VERIFY_WITH_TIMEOUT(s.listener->count(want) == 1, kWaitMs);
    for (const SwListener::Event &e : s.listener->events()) {
        if (e.name == want)
            QCOMPARE(e.args, args);
    }
    if (want == QLatin1String("onCopyFromRemote"))
        QCOMPARE(QJsonDocument::fromJson(args.first().toString().toUtf8()).object().value("content").toString(),
                 script.events.first().text);
}

void TstSwPlay::inputIsJournalled()
{
    // Input goes in through the source and is checked twice: as the raw journal of each call and
    // as the phone's decoded snapshot.
    const QString pad = QStringLiteral("pad-input");
    SwStreamUnderTest s(pad.toUtf8());
    s.player->start();
    QTRY_VERIFY_WITH_TIMEOUT(s.listener->frames() >= 1, kWaitMs);

    // 360x640 is the middle of the phone's 720x1280 screen, which is why the snapshot reads nx
    // 0.5.
    int x = 360, y = 640;
    float pressure = 0.0f;
    // OnTouchEvent takes arrays of coordinates with a count of 1; the journal records each array
    // as a list, as in {360} and {640}.
    s.source->OnTouchEvent(0, 1, &x, &y, &pressure);
    int up = -1;
    // The lift carries -1 coordinates, yet the snapshot places it at ny 0.5, where the touch went
    // down.
    s.source->OnTouchEvent(1, 1, &up, &up, &pressure);
    QCOMPARE(Keyboard::GetInstance()->getKeyCode(0x41), 30); // A
    QCOMPARE(Keyboard::GetInstance()->getKeyCode(0x0D), 28); // Enter
    // These two calls come out in the snapshot as "click HOME" and "down A".
    s.source->sendKeyEvent(3, 172);
    s.source->sendKeyEvent(1, 30);
    const QByteArray typed = QStringLiteral("输入").toUtf8();
    // The length passed is in bytes of UTF-8, not characters.
    s.source->sendInputString(typed.constData(), typed.size());
    s.source->copyToRemote("pasted", 6);

    const auto touches = standin::journal(QStringLiteral("SWDataSource::OnTouchEvent"), pad);
    QCOMPARE(touches.size(), 2);
    QCOMPARE(touches.at(0).args, (QVariantList{0, 1, QVariantList{360}, QVariantList{640}, QVariantList{0.0}}));
    QCOMPARE(touches.at(1).args.at(2), QVariant(QVariantList{-1}));
    QCOMPARE(standin::journal(QStringLiteral("SWDataSource::sendKeyEvent"), pad).first().args, (QVariantList{3, 172}));
    QCOMPARE(standin::journal(QStringLiteral("SWDataSource::copyToRemote"), pad).first().args,
             (QVariantList{QStringLiteral("pasted"), 6}));
    const auto login = standin::journal(QStringLiteral("SWDataSource::setLoginParams"), pad);
    QCOMPARE(login.first().args, (QVariantList{QStringLiteral("10.0.0.1"), 9000, 7, QStringLiteral("session-1"), pad, 0}));
    const auto play = standin::journal(QStringLiteral("SWDataSource::setPlayParams"), pad);
    // The twelve numbers after the null first argument of setPlayParams are journalled together as
    // one list at index 1.
    QCOMPARE(play.first().args.at(1).toList().size(), 12);

    const standin::PhoneSnapshot snap = standin::phone(pad);
    QCOMPARE(snap.touches.size(), 2);
    QCOMPARE(snap.touches.at(0).nx, 0.5); // on the phone's own 720x1280 screen
    QCOMPARE(snap.touches.at(1).action, standin::TouchRecord::Action::Up);
    QCOMPARE(snap.touches.at(1).ny, 0.5); // lifted where it went down
    QCOMPARE(snap.keys, (QStringList{"click HOME", "down A"}));
    QCOMPARE(snap.text, QStringLiteral("输入"));
    QCOMPARE(snap.pasted, QStringLiteral("pasted"));
}

void TstSwPlay::destroyerOrderOnAnotherThreadLeavesNothingAlive()
{
    const QString pad = QStringLiteral("pad-release");
    // Released on a plain std::thread as the client's destroyer does; each stop and destructor
    // must then run once, on that thread, leave nothing alive and stop all drawing.
    auto s = std::make_unique<SwStreamUnderTest>(pad.toUtf8());
    s->player->start();
    QTRY_VERIFY_WITH_TIMEOUT(s->listener->frames() >= 3, kWaitMs);
    // While streaming there is one player, one listener and one stream.
    QCOMPARE(standin::liveObjectCount(QStringLiteral("SWPlayer")), 1);
    QCOMPARE(standin::liveObjectCount(QStringLiteral("SWDataSourceListener")), 1);
    QCOMPARE(standin::liveObjectCount(QStringLiteral("stream")), 1);

    Qt::HANDLE releasedOn = nullptr;
    std::thread destroyer([&] {
        // Written by the destroyer thread and read only after join, which orders the write before
        // the reads.
        releasedOn = QThread::currentThreadId();
        s->release();
    });
    destroyer.join();
    for (const char *name : {"SWPlayer::stop", "SWDataSource::stop", "SWPlayer::~SWPlayer", "SWDataSource::~SWDataSource"}) {
        const auto calls = standin::journal(QLatin1String(name), pad);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().thread, releasedOn);
    }
    QCOMPARE(standin::totalLiveObjects(), 0);
    // The delivered-frame count must not move over the next 100 ms.
    const qint64 frames = standin::phone(pad).framesDelivered;
    QTest::qWait(100);
    QCOMPARE(standin::phone(pad).framesDelivered, frames); // nothing drawn after the stop
}

void TstSwPlay::listenerDestroyedBeforeItsSourceStoppedIsReported()
{
    // Connected without frames, so that no callback can run into the half-destroyed listener.
    PhoneScript still = quickScript();
    // A first-frame delay of -1 keeps the stream connected without frames.
    still.firstFrameDelayMs = -1;
    standin::setScript(QStringLiteral("pad-early"), still);
    SwStreamUnderTest s("pad-early");
    s.player->start();
    QTRY_COMPARE_WITH_TIMEOUT(s.listener->count(QStringLiteral("onConnected")), 1, kWaitMs);
    s.listener.reset(); // while the player still streams to it and the source still names it
    const QStringList v = standin::violations();
    // One violation for each role the listener still held, the data-source listener first and then
    // the display.
    QCOMPARE(v.size(), 2);
    QVERIFY(v.at(0).contains(QLatin1String("SWDataSourceListener")));
    QVERIFY(v.at(1).contains(QLatin1String("VideoDisplayWinBase")));
    // Cleared so that cleanup's check for no violations passes.
    standin::clearViolations();
}

QTEST_MAIN(TstSwPlay)
#include "tst_swplay.moc"
