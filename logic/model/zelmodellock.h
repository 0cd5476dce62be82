// A scoped lock of one of the device model's recursive mutexes that also holds
// back the model's signals: a signal asked for while the thread holds any such
// lock is emitted only once the thread has released the last of them, in the
// order asked. So no view ever runs a handler (synchronously, on the GUI
// thread) while a model lock is held, and a view that takes its own lock in
// that handler cannot deadlock with a worker that holds the view's lock and
// waits for the model.
#pragma once

#include "zellogic_global.h"

#include <QtGlobal>

#include <functional>
#include <mutex>

class ZELLOGIC_EXPORT ZELModelLock
{
public:
    explicit ZELModelLock(std::recursive_mutex &mutex);
    ~ZELModelLock();

    // Runs the emission now when this thread holds no model lock, else right after it
    // released the last one.
    static void notify(std::function<void()> emission);

private:
    Q_DISABLE_COPY(ZELModelLock)

    std::recursive_mutex &m_mutex;
};
