// The seven worker threads of the logic library. Long-lived logic objects move
// themselves to one of them when constructed, so their queued slots run off
// the GUI thread: one each for the device model, the API callers and the
// group-device model, and two pairs handed out in turn to the per-phone
// control objects and to the player destroyers.
#pragma once

#include "zellogic_global.h"

#include <QAtomicInteger>
#include <QList>
#include <QObject>

class QThread;

class ZELLOGIC_EXPORT ZELLogicThreadPool : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELLogicThreadPool)

public:
    // Created on first use and never destroyed.
    static ZELLogicThreadPool *instance();

    // Creates and starts the seven threads; does nothing while they run.
    void init();
    // Ends every thread, waiting for the slot each may be running.
    void unInit();

    // Null before init.
    QThread *getDeviceModelThread() const;
    QThread *getLogicThread() const;
    QThread *getGroupDeviceThread() const;
    // Alternate over their pair, also when called from several threads at once.
    // Null before init and after unInit; must not race with either.
    QThread *getControlItemThread();
    QThread *getDestoryThread();
    // Whether thread is one of the control threads; the same rule as above.
    bool isControlItemThread(const QThread *thread) const;
    // Returns once each control thread has handled what was posted to it
    // before the call (for callers that must know, as tests do). Not from a
    // control thread, nor while holding a lock a control thread may wait for.
    void waitForControlThreads();

private:
    ZELLogicThreadPool();
    ~ZELLogicThreadPool() override;

    QThread *startThread(const char *name);
    static QThread *nextOf(const QList<QThread *> &pair, QAtomicInteger<quint32> &counter);
    static void endThread(QThread *thread);

    QThread *m_deviceModelThread = nullptr;
    QList<QThread *> m_destoryThreads;
    QThread *m_logicThread = nullptr;
    QList<QThread *> m_controlThreads;
    QThread *m_groupDeviceThread = nullptr;

    QAtomicInteger<quint32> m_controlCounter{0};
    QAtomicInteger<quint32> m_destoryCounter{0};
};
