/*
 * Keeps a bounded deque of call and callback entries and an unbounded list of violation texts,
 * both under one mutex. record stamps each entry with the calling thread, a sequence number and
 * the time since construction. The query methods filter by name and phone.
 */
#include "journal.h"

#include "timedworker.h"

#include <QDebug>
#include <QThread>

namespace standin {

namespace {
bool matches(const JournalEntry &e, const QString &name, const QString &phone)
{
    // An empty name or phone matches every entry.
    return (name.isEmpty() || e.name == name) && (phone.isEmpty() || e.phone == phone);
}
} // namespace

Journal::Journal()
{
    m_clock.start();
}

void Journal::record(JournalEntry entry)
{
    entry.thread = QThread::currentThreadId();
    // A thread counts as an SDK thread exactly when TimedWorker reports a name for it. Any other
    // thread is named by its QThread object name.
    entry.threadName = TimedWorker::currentName();
    entry.sdkThread = !entry.threadName.isEmpty();
    if (!entry.sdkThread)
        entry.threadName = QThread::currentThread()->objectName();
    std::lock_guard<std::mutex> lock(m_mutex);
    // The sequence number and time are taken under the lock, so the deque is ordered by both. The
    // first entry gets 1.
    entry.seq = ++m_seq;
    entry.msecs = m_clock.elapsed();
    m_entries.push_back(std::move(entry));
    // Past 50000 entries, the oldest one is dropped. Sequence numbers keep counting, so gaps show
    // what was lost.
    if (m_entries.size() > size_t(kCapacity))
        m_entries.pop_front();
}

QList<JournalEntry> Journal::entries(const QString &name, const QString &phone) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<JournalEntry> out;
    for (const JournalEntry &e : m_entries) {
        if (matches(e, name, phone))
            out.append(e);
    }
    return out;
}

int Journal::count(const QString &name, const QString &phone) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const JournalEntry &e : m_entries)
        n += matches(e, name, phone) ? 1 : 0;
    return n;
}

void Journal::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}

void Journal::violation(const QString &text)
{
    // The warning is printed before the lock is taken, so it appears even when the text is not
    // kept.
    qWarning().noquote() << "SDK stand-in:" << text;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_violations.append(text);
}

QStringList Journal::violations() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_violations;
}

void Journal::clearViolations()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_violations.clear();
}

} // namespace standin
