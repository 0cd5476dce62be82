#include "zellogicthreadpool.h"

#include <QMetaObject>
#include <QThread>

ZELLogicThreadPool *ZELLogicThreadPool::instance()
{
    // Never destroyed: objects living in its threads may outlast the application object.
    static ZELLogicThreadPool *const pool = new ZELLogicThreadPool;
    return pool;
}

ZELLogicThreadPool::ZELLogicThreadPool() = default;

ZELLogicThreadPool::~ZELLogicThreadPool()
{
    for (QThread *thread : findChildren<QThread *>(QString(), Qt::FindDirectChildrenOnly))
        endThread(thread);
}

QThread *ZELLogicThreadPool::startThread(const char *name)
{
    auto *thread = new QThread(this);
    thread->setObjectName(QLatin1String(name));
    thread->start();
    return thread;
}

void ZELLogicThreadPool::init()
{
    if (m_logicThread && m_logicThread->isRunning())
        return;
    m_deviceModelThread = startThread("zel-device-model");
    m_logicThread = startThread("zel-logic");
    m_controlThreads.append(startThread("zel-control-1"));
    m_controlThreads.append(startThread("zel-control-2"));
    m_destoryThreads.append(startThread("zel-destory-1"));
    m_destoryThreads.append(startThread("zel-destory-2"));
    m_groupDeviceThread = startThread("zel-group-device");
}

void ZELLogicThreadPool::endThread(QThread *thread)
{
    thread->quit();
    thread->wait();
}

void ZELLogicThreadPool::unInit()
{
    if (!m_logicThread)
        return;
    endThread(m_deviceModelThread);
    endThread(m_logicThread);
    for (QThread *thread : qAsConst(m_destoryThreads))
        endThread(thread);
    for (QThread *thread : qAsConst(m_controlThreads))
        endThread(thread);
    endThread(m_groupDeviceThread);
    qDeleteAll(m_destoryThreads);
    m_destoryThreads.clear();
    qDeleteAll(m_controlThreads);
    m_controlThreads.clear();
}

QThread *ZELLogicThreadPool::getDeviceModelThread() const
{
    return m_deviceModelThread;
}

QThread *ZELLogicThreadPool::getLogicThread() const
{
    return m_logicThread;
}

QThread *ZELLogicThreadPool::getGroupDeviceThread() const
{
    return m_groupDeviceThread;
}

QThread *ZELLogicThreadPool::nextOf(const QList<QThread *> &pair, QAtomicInteger<quint32> &counter)
{
    if (pair.isEmpty())
        return nullptr;
    return pair.at(int(counter.fetchAndAddRelaxed(1) % quint32(pair.size())));
}

QThread *ZELLogicThreadPool::getControlItemThread()
{
    return nextOf(m_controlThreads, m_controlCounter);
}

bool ZELLogicThreadPool::isControlItemThread(const QThread *thread) const
{
    return thread && m_controlThreads.contains(const_cast<QThread *>(thread));
}

void ZELLogicThreadPool::waitForControlThreads()
{
    QThread *here = QThread::currentThread();
    for (QThread *thread : qAsConst(m_controlThreads)) {
        if (thread == here)
            continue;
        auto *probe = new QObject;
        probe->moveToThread(thread);
        // Runs after everything posted to the thread before it; hands the
        // probe back so it is deleted where it lives.
        QMetaObject::invokeMethod(
            probe, [probe, here] { probe->moveToThread(here); }, Qt::BlockingQueuedConnection);
        delete probe;
    }
}

QThread *ZELLogicThreadPool::getDestoryThread()
{
    return nextOf(m_destoryThreads, m_destoryCounter);
}
