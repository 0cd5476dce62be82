// The follower grid's refresh worker: a thread of its own that runs one of the
// grid's refresh passes, then sleeps, until it is stopped. A stop wakes the
// sleep at once, so a closing sync page waits at most for a pass in progress.
#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class ZELSyncPhoneWid;

class updateImgThread : public QThread
{
    Q_OBJECT
    Q_DISABLE_COPY(updateImgThread)

public:
    // No parent: the grid owns it and deletes it after stopping it.
    explicit updateImgThread(ZELSyncPhoneWid *grid);
    // Stops and waits.
    ~updateImgThread() override;

    // Ends the loop after the pass in progress; a sleeping worker wakes now.
    void stop();
    // Cuts the current sleep short, so the next pass runs now.
    void wake();
    // The sleep between two passes; 1000 ms unless a test says otherwise.
    void setIntervalMs(int msecs);

protected:
    void run() override;

private:
    ZELSyncPhoneWid *m_grid;
    QMutex m_mutex;
    QWaitCondition m_wakeUp;
    bool m_bRun = true;    // under m_mutex
    bool m_bWoken = false; // under m_mutex
    std::atomic<int> m_intervalMs{1000};
};
