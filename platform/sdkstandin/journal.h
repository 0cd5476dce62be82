// The stand-ins' record of every call into either SDK and every callback it
// made, plus the misuse it noticed. Bounded: the oldest entries give way.
#pragma once

#include "sdkstandin_global.h"
#include "standincontrol.h"

#include <QElapsedTimer>

#include <deque>
#include <mutex>

namespace standin {

class SDKSTANDIN_EXPORT Journal
{
public:
    static constexpr int kCapacity = 50000;

    Journal();

    // Fills in the sequence number, the time and the calling thread.
    void record(JournalEntry entry);
    QList<JournalEntry> entries(const QString &name = QString(), const QString &phone = QString()) const;
    int count(const QString &name, const QString &phone) const;
    void clear();

    void violation(const QString &text);
    QStringList violations() const;
    void clearViolations();

private:
    mutable std::mutex m_mutex;
    std::deque<JournalEntry> m_entries;
    QStringList m_violations;
    qint64 m_seq = 0;
    QElapsedTimer m_clock;
};

} // namespace standin
