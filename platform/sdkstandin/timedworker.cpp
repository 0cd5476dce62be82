#include "timedworker.h"

#include <QThread>

#include <algorithm>

namespace standin {

namespace {
thread_local const TimedWorker *t_current = nullptr;

bool later(const std::chrono::steady_clock::time_point &a, quint64 sa,
           const std::chrono::steady_clock::time_point &b, quint64 sb)
{
    return a > b || (a == b && sa > sb);
}
} // namespace

TimedWorker::TimedWorker(const QString &name) : m_name(name)
{
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(name);
    m_thread->start();
}

TimedWorker::~TimedWorker()
{
    stop();
}

void TimedWorker::post(Clock::time_point when, std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return;
        m_queue.push_back({when, m_seq++, std::move(task)});
        std::push_heap(m_queue.begin(), m_queue.end(),
                       [](const Item &a, const Item &b) { return later(a.when, a.seq, b.when, b.seq); });
    }
    m_wake.notify_one();
}

void TimedWorker::stop()
{
    std::vector<Item> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_queue);
    }
    m_wake.notify_one();
    if (!m_thread)
        return;
    if (QThread::currentThread() == m_thread.get()) {
        // Stopped by one of its own tasks: the thread ends when that task
        // returns, and cannot wait for itself. Its QThread is left to end on
        // its own, as a detached thread would be.
        m_thread.release();
        return;
    }
    m_thread->wait();
    m_thread.reset();
}

QString TimedWorker::currentName()
{
    return t_current ? t_current->m_name : QString();
}

void TimedWorker::run()
{
    t_current = this;
    const auto cmp = [](const Item &a, const Item &b) { return later(a.when, a.seq, b.when, b.seq); };
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        if (m_queue.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const Clock::time_point due = m_queue.front().when;
        if (due > Clock::now()) {
            m_wake.wait_until(lock, due);
            continue;
        }
        std::pop_heap(m_queue.begin(), m_queue.end(), cmp);
        std::function<void()> task = std::move(m_queue.back().task);
        m_queue.pop_back();
        lock.unlock();
        task();
        task = nullptr; // whatever the task held goes here, outside the lock
        lock.lock();
    }
}

} // namespace standin
