/*
 * Keeps one count per kind name in a map under a mutex. A kind whose count falls back to zero is
 * removed, so all() lists only kinds with a non-zero count.
 */
#include "objectcounter.h"

namespace standin {

void ObjectCounter::up(const char *kind)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counts[QLatin1String(kind)];
}

void ObjectCounter::down(const char *kind)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString key = QLatin1String(kind);
    // Only an exact zero removes the key. A down with no up before it inserts -1, which then stays
    // listed.
    if (--m_counts[key] == 0)
        m_counts.remove(key);
}

int ObjectCounter::count(const QString &kind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A kind that is not in the map counts as 0.
    return m_counts.value(kind);
}

int ObjectCounter::total() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    // total adds negative counts too.
    for (int c : m_counts)
        n += c;
    return n;
}

QMap<QString, int> ObjectCounter::all() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_counts;
}

} // namespace standin
