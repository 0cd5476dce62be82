// One thread of a stand-in SDK: runs tasks at their due time, in due order.
// Callbacks of the simulated streams are delivered from such threads, never
// from the thread that called into the SDK.
//
// The thread is a QThread, although it runs no event loop: drawing a phone
// screen's text makes Qt's per-thread font cache start a timer, which only a
// thread started by QThread (one with an event dispatcher) can have.
#pragma once

#include "sdkstandin_global.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

namespace standin {

class SDKSTANDIN_EXPORT TimedWorker
{
public:
    using Clock = std::chrono::steady_clock;

    explicit TimedWorker(const QString &name);
    ~TimedWorker();
    TimedWorker(const TimedWorker &) = delete;
    TimedWorker &operator=(const TimedWorker &) = delete;

    void post(Clock::time_point when, std::function<void()> task);
    void postNow(std::function<void()> task) { post(Clock::now(), std::move(task)); }
    // Drops what is queued and joins the thread; tasks posted later are dropped.
    void stop();

    QString name() const { return m_name; }

    // Name of the stand-in thread that runs the caller, or empty on any other thread.
    static QString currentName();

private:
    struct Item
    {
        Clock::time_point when;
        quint64 seq;
        std::function<void()> task;
    };

    void run();

    const QString m_name;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Item> m_queue; // a heap: the earliest item first
    quint64 m_seq = 0;
    bool m_stopping = false;
    std::unique_ptr<QThread> m_thread;
};

} // namespace standin
