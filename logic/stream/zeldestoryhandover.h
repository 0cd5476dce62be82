// What both player destroyers do alike: count the players they hold until
// released, and put themselves on a destroy thread, to be deleted there when
// sigDestory arrives. Each destroyer keeps its own count and lock.
#pragma once

#include "zellogicthreadpool.h"

#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QThread>

namespace ZELDestoryHandover {

// Called from a destroyer's constructor.
template <typename Destroyer>
void adopt(Destroyer *destroyer, bool holdsPlayer, int &count, QMutex &mutex)
{
    if (holdsPlayer) {
        QMutexLocker lock(&mutex);
        ++count;
    }
    QObject::connect(destroyer, &Destroyer::sigDestory, destroyer, &QObject::deleteLater);
    if (QThread *thread = ZELLogicThreadPool::instance()->getDestoryThread())
        destroyer->moveToThread(thread);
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
