#include "streamfixture.h"

#include "bdplayerdestory.h"
#include "kscloudplay.h"
#include "swplay_u.h"
#include "zelphonecontrolbase.h"
#include "zelplayerdestory.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

namespace streamtest {

bool Environment::start()
{
    // Nothing of the SDKs is set up when the base environment fails to start.
    if (!apitest::Environment::start(kBusinessSpace))
        return false;
    KSCLOUD_ENV_Init("log");
    SWRuntime::getInstance()->init(2, (folder.workingDir() + QStringLiteral("/baiduyun")).toLocal8Bit().constData());
    resetStandIns();
    return true;
}

void Environment::useBaseUrl(const QString &url)
{
    // An empty url means the fake server's own address.
    configure(url.isEmpty() ? fake.baseUrl() : url, kBusinessSpace);
}

void Environment::resetStandIns()
{
    standin::reset();
    standin::PhoneScript fast;
    // Fast timings: a 10 ms connect, a 50 ms reconnect and 60 frames a second.
    fast.connectDelayMs = 10;
    fast.reconnectDelayMs = 50;
    fast.fps = 60;
    standin::setDefaultScript(fast);
}

// Returns an empty string when stop() waited for the lock, otherwise a message saying what went
// wrong.
QString stopWaitsForTheLock(ZELPhoneControlBase *control, std::recursive_mutex &lock)
{
    ControlLog log(control);
    // The thread that announces the first frame is held up right after it,
    // as a loaded machine may do: a stream counts as connected only once its
    // first frame is counted too, which comes after that frame's announcement.
    const auto announced = std::make_shared<std::atomic<bool>>(false);
    // A direct connection makes the sleep run on the thread that emits; exchange lets only the
    // first frame sleep.
    const QMetaObject::Connection slowAfterFirstFrame = QObject::connect(
        control, &ZELPhoneControlBase::updateImg, control,
        [announced](const QImage &, qlonglong, const QString &) {
            if (!announced->exchange(true))
                QThread::msleep(100);
        },
        Qt::DirectConnection);
    control->startPlay();
    // Connected means the first updateImg was seen and the state then reached StateConnected
    // within kWaitMs.
    const bool connected = log.waitFor(QStringLiteral("updateImg"))
                           && QTest::qWaitFor([control] {
                                  return control->getConnectState() == ZELPhoneControlBase::StateConnected;
                              }, kWaitMs);
    // Removed before stop() runs, so later frames are not held up.
    QObject::disconnect(slowAfterFirstFrame);
    if (!connected)
        return QStringLiteral("the stream did not connect");
    // Qt threads, like every other thread of the program: the adapter's
    // locks are Qt mutexes, which ThreadSanitizer cannot see (tools/tsan.supp).
    std::atomic<bool> held{false};
    std::atomic<bool> letGo{false};
    std::unique_ptr<QThread> holder(QThread::create([&] {
        lock.lock();
        held = true;
        while (!letGo)
            QThread::msleep(1);
        lock.unlock();
    }));
    holder->start();
    // The stopper starts only once the holder has the lock, so stop() surely finds it taken.
    while (!held)
        QThread::msleep(1);
    std::unique_ptr<QThread> stopper(QThread::create([control] { control->stop(); }));
    stopper->start();
    // stop() cannot get the lock: whatever it changes meanwhile, it changed
    // outside the lock.
    QThread::msleep(50);
    // Read while stop() is blocked: mode and state must still be ModePlay and StateConnected.
    const int modeWhileWaiting = control->mode();
    const int stateWhileWaiting = control->getConnectState();
    // Letting go lets stop() take the lock and finish, so the stopper is joined first and the
    // holder after.
    letGo = true;
    stopper->wait();
    holder->wait();
    if (modeWhileWaiting != ZELPhoneControlBase::ModePlay || stateWhileWaiting != ZELPhoneControlBase::StateConnected)
        return QStringLiteral("stop() set mode %1, state %2 before it had the lock")
            .arg(modeWhileWaiting)
            .arg(stateWhileWaiting);
    // Once stop() has had the lock, the control must have reached ModeStopped.
    if (control->mode() != ZELPhoneControlBase::ModeStopped)
        return QStringLiteral("not stopped afterwards");
    return QString();
}

void release(ZELPhoneControlBase *control)
{
    // A blocking queued call runs the delete on the control's own thread and waits for it, so the
    // caller must be on another thread.
    QMetaObject::invokeMethod(control, [control] { delete control; }, Qt::BlockingQueuedConnection);
}

bool waitAllClear()
{
    // Polls every 10 ms; qWait processes events in between, so queued releases can complete.
    QDeadlineTimer deadline(kWaitMs);
    while (!deadline.hasExpired()) {
        if (ZELPlayerDestory::bAllClear() && BDPlayerDestory::bAllClear()
            && standin::liveObjectCount(QStringLiteral("stream")) == 0)
            return true;
        QTest::qWait(10);
    }
    return false;
}

ControlLog::ControlLog(ZELPhoneControlBase *control)
{
    // Every connection takes this log as its context, so each ends with the log; the last image,
    // capture and clipboard text are kept beside the names.
    const auto note = [this](const QString &name) { events << name; };
    connect(control, &ZELPhoneControlBase::updateImg, this, [this, note](const QImage &image, qlonglong, QString) {
        lastImage = image;
        note(QStringLiteral("updateImg"));
    });
    connect(control, &ZELPhoneControlBase::sigStartIM, this, [note] { note(QStringLiteral("sigStartIM")); });
    connect(control, &ZELPhoneControlBase::sigStopIM, this, [note] { note(QStringLiteral("sigStopIM")); });
    connect(control, &ZELPhoneControlBase::sigPlaySucc, this, [note] { note(QStringLiteral("sigPlaySucc")); });
    connect(control, &ZELPhoneControlBase::sigConnected, this, [note] { note(QStringLiteral("sigConnected")); });
    connect(control, &ZELPhoneControlBase::sigConnectFailed, this, [note](qlonglong id) {
        // The id is noted in parentheses, so count matches it under the bare name
        // sigConnectFailed.
        note(QStringLiteral("sigConnectFailed(%1)").arg(id));
    });
    connect(control, &ZELPhoneControlBase::sigCapture, this, [this, note](const QByteArray &data, const QString &format) {
        lastCapture = data;
        lastCaptureFormat = format;
        note(QStringLiteral("sigCapture"));
    });
    connect(control, &ZELPhoneControlBase::sigCaptureImg, this, [note] { note(QStringLiteral("sigCaptureImg")); });
    connect(control, &ZELPhoneControlBase::sigCopyToClipBoard, this, [this, note](const QString &text) {
        lastClipboard = text;
        note(QStringLiteral("sigCopyToClipBoard"));
    });
}

int ControlLog::count(const QString &name) const
{
    // A name counts when it matches exactly or is followed by '(': "sigConnectFailed(42)" counts
    // for sigConnectFailed, while "sigCaptureImg" does not count for sigCapture.
    int n = 0;
    for (const QString &e : events)
        n += e == name || e.startsWith(name + QLatin1Char('(')) ? 1 : 0;
    return n;
}

bool ControlLog::waitFor(const QString &name, int n, int timeoutMs) const
{
    // Waits for at least n entries; qWait of 5 ms lets queued signals arrive, and false comes back
    // on timeout.
    QDeadlineTimer deadline(timeoutMs);
    while (count(name) < n) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

} // namespace streamtest
