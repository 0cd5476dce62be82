#include "testcontrol.h"

#include "zellogicthreadpool.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

namespace modeltest {

void settleControlThreads()
{
    ZELLogicThreadPool::instance()->waitForControlThreads();
}

// Atomic, because controls can be made and destroyed on control threads while the test thread
// reads the count.
std::atomic<int> TestControl::s_live{0};

TestControl::TestControl(const LogicStruct::device_node &node)
    : ZELPhoneControlBase(nullptr, node.id, node.device_type, node.cid, QStringLiteral("tester"))
{
    ++s_live;
}

TestControl::~TestControl()
{
    --s_live;
}

int TestControl::liveCount()
{
    return s_live.load();
}

QStringList TestControl::calls() const
{
    QMutexLocker lock(&m_callsMutex);
    return m_calls;
}

int TestControl::count(const QString &prefix) const
{
    QMutexLocker lock(&m_callsMutex);
    int n = 0;
    for (const QString &c : m_calls)
        n += c.startsWith(prefix) ? 1 : 0;
    return n;
}

void TestControl::clearCalls()
{
    QMutexLocker lock(&m_callsMutex);
    m_calls.clear();
}

void TestControl::record(const QString &call)
{
    QMutexLocker lock(&m_callsMutex);
    m_calls << call;
}

void TestControl::connectWithFrame()
{
    OnConnectedBase();
    OnRenderedFirstFrameBase(0, 0);
}

void TestControl::fail(const char *code)
{
    OnConnectFailedBase(code, "scripted");
}

void TestControl::start(int mode, const char *name)
{
    // Every request is counted, even one that changes nothing. Switching to a different mode goes
    // through stop() first, so play then thumbnail logs "play", "stop", "thumbnail".
    ++m_asked[mode];
    if (alreadyStreaming(mode))
        return;
    stop();
    m_mode = mode;
    record(QString::fromLatin1(name));
}

void TestControl::startPlay()
{
    start(ModePlay, "play");
}

void TestControl::stop()
{
    // "stop" is logged only when a mode was running. The first-frame flag and the connection state
    // are reset, so a later start has to reconnect.
    if (m_mode != ModeStopped)
        record(QStringLiteral("stop"));
    m_firstFrame = false;
    m_mode = ModeStopped;
    m_connectState = StateNotConnected;
}

void TestControl::startAutoRefreshInThread()
{
    start(ModeThumbnail, "thumbnail");
}

void TestControl::startSyncInThread()
{
    start(ModeSync, "sync");
}

void TestControl::onMouseEvent(int action, const QPointF &pos)
{
    record(QStringLiteral("mouse %1 %2,%3").arg(action).arg(pos.x()).arg(pos.y()));
}

void TestControl::onKeyEvent(int action, int key)
{
    record(QStringLiteral("key %1 %2").arg(action).arg(key));
}

void TestControl::onInputString(const std::string &text)
{
    record(QStringLiteral("text ") + QString::fromStdString(text));
}

int TestControl::screenShort()
{
    return captureCurrentFrame();
}

void TestControl::onPaste(const std::string &text)
{
    record(QStringLiteral("paste ") + QString::fromStdString(text));
}

void TestControl::setRatio(double ratio)
{
    // exchange stores the new ratio and returns the old one in one step. Only a real change is
    // logged, so setting 0.5 twice leaves one "ratio 0.5".
    if (m_ratio.exchange(ratio) != ratio)
        record(QStringLiteral("ratio %1").arg(ratio));
}

TestControlFactory::TestControlFactory()
{
    // Runs wherever the model calls it and returns null for a refused phone. A newer control for
    // the same cid replaces the older entry, while m_made counts every creation.
    auto make = [this](const LogicStruct::device_node &node) -> ZELPhoneControlBase * {
        QMutexLocker lock(&m_mutex);
        if (m_refused.contains(node.cid))
            return nullptr;
        auto *control = new TestControl(node);
        m_controls.insert(node.cid, control);
        ++m_made[node.cid];
        return control;
    };
    // Registered with this as the key; the destructor passes the same key to dropControlFactory.
    ZELDeviceModel::instance()->setControlFactory(make, this);
}

TestControlFactory::~TestControlFactory()
{
    ZELDeviceModel::instance()->dropControlFactory(this);
}

void TestControlFactory::refuse(const QString &cid)
{
    QMutexLocker lock(&m_mutex);
    m_refused.insert(cid);
}

TestControl *TestControlFactory::control(const QString &cid) const
{
    settleControlThreads();
    QMutexLocker lock(&m_mutex);
    // The QPointer reads as null once the model has deleted the control.
    return m_controls.value(cid).data();
}

int TestControlFactory::made(const QString &cid) const
{
    settleControlThreads();
    return madeSoFar(cid);
}

int TestControlFactory::madeSoFar(const QString &cid) const
{
    QMutexLocker lock(&m_mutex);
    return m_made.value(cid);
}

ControlThreadsHeld::ControlThreadsHeld()
{
    ZELLogicThreadPool *pool = ZELLogicThreadPool::instance();
    // Each probe is moved to a control thread, and a queued lambda runs there. It announces entry,
    // then blocks on m_leave. Waiting for two entries means both threads are blocked before the
    // constructor returns.
    for (QThread *thread : {pool->getControlItemThread(), pool->getControlItemThread()}) {
        auto *probe = new QObject;
        probe->moveToThread(thread);
        QMetaObject::invokeMethod(
            probe,
            [this, probe] {
                m_entered.release();
                m_leave.acquire();
                delete probe;
                m_left.release(); // the last touch of this object
            },
            Qt::QueuedConnection);
    }
    m_entered.acquire(2);
}

ControlThreadsHeld::~ControlThreadsHeld()
{
    release();
}

void ControlThreadsHeld::release()
{
    if (m_released)
        return;
    // The flag makes a second call, from the destructor after an explicit release, do nothing.
    m_released = true;
    m_leave.release(2);
    // Gone right after, it would leave a probe not yet past its wait waiting
    // on freed memory, holding its thread for good.
    m_left.acquire(2);
}

} // namespace modeltest
