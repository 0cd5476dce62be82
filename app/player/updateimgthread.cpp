#include "updateimgthread.h"

#include "zelsyncphonewid.h"

#include <QDeadlineTimer>

updateImgThread::updateImgThread(ZELSyncPhoneWid *grid)
    : m_grid(grid)
{
    setObjectName(QStringLiteral("sync-followers"));
}

updateImgThread::~updateImgThread()
{
    stop();
    wait();
}

void updateImgThread::stop()
{
    QMutexLocker lock(&m_mutex);
    m_bRun = false;
    m_wakeUp.wakeAll();
}

void updateImgThread::wake()
{
    QMutexLocker lock(&m_mutex);
    m_bWoken = true;
    m_wakeUp.wakeAll();
}

void updateImgThread::setIntervalMs(int msecs)
{
    m_intervalMs = msecs;
}

void updateImgThread::run()
{
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            if (!m_bRun)
                return;
        }
        m_grid->refreshItems();
        QMutexLocker lock(&m_mutex);
        QDeadlineTimer deadline(m_intervalMs.load());
        while (m_bRun && !m_bWoken) {
            if (!m_wakeUp.wait(&m_mutex, deadline))
                break;
        }
        m_bWoken = false;
    }
}
