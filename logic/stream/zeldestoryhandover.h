// What both player destroyers do alike: count the players they hold until
// released, and go to a destroy thread to be deleted there. Each destroyer
// keeps its own count and lock.
#pragma once

#include "zellogicthreadpool.h"

#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QThread>

namespace ZELDestoryHandover {

// Called from a destroyer's constructor.
inline void countPlayer(bool holdsPlayer, int &count, QMutex &mutex)
{
    if (!holdsPlayer)
        return;
    QMutexLocker lock(&mutex);
    ++count;
}

// Puts a destroyer made on this thread on a destroy thread and posts its
// deletion there; the one way a destroyer leaves its maker. The posted
// deletion is the last touch: the destroy thread may run it at once, so
// nothing here, and nothing of the caller, reads the destroyer afterwards
// (not even a signal of its own, whose emission reads it after posting).
inline void handOver(QObject *destroyer)
{
    if (QThread *thread = ZELLogicThreadPool::instance()->getDestoryThread())
        destroyer->moveToThread(thread);
    destroyer->deleteLater();
}

// Called from a destroyer's destructor, once its player is released.
inline void released(bool heldPlayer, int &count, QMutex &mutex)
{
    if (!heldPlayer)
        return;
    QMutexLocker lock(&mutex);
    --count;
}

inline bool allClear(const int &count, QMutex &mutex)
{
    QMutexLocker lock(&mutex);
    return count == 0;
}

} // namespace ZELDestoryHandover
