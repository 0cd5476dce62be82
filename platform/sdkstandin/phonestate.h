// The memory of one simulated phone across all its streams: the input it
// received, its orientation and input method, and counts of its streams and
// frames. Written from the client's threads and the stand-ins' threads; the
// screen redraws what it shows when the version changes.
#pragma once

#include "sdkstandin_global.h"
#include "standincontrol.h"

#include <QSize>

#include <atomic>
#include <mutex>

namespace standin {

class SDKSTANDIN_EXPORT PhoneState
{
public:
    // x and y as sent; ref is the size they are measured on.
    void touch(Sdk sdk, int action, int x, int y, QSize ref);
    void key(Sdk sdk, int action, int code);
    void typed(const QString &text);
    void pasted(const QString &text);
    void copied(const QString &text);
    void setImeShown(bool shown);
    void setLandscape(bool landscape);

    int nextAttempt();
    void streamStarted();
    void streamEnded();
    void frameDelivered() { m_frames.fetch_add(1, std::memory_order_relaxed); }

    PhoneSnapshot snapshot() const;
    bool landscape() const { return m_landscape.load(); }
    // Changes with everything the phone's screen shows besides clock and counter.
    quint64 version() const { return m_version.load(); }
    void reset();

private:
    void changed() { m_version.fetch_add(1); }

    mutable std::mutex m_mutex;
    PhoneSnapshot m_memory; // the counts and flags below are kept apart
    std::atomic<quint64> m_version{1};
    std::atomic<int> m_attempts{0};
    std::atomic<int> m_running{0};
    std::atomic<qint64> m_frames{0};
    std::atomic<bool> m_landscape{false};
    std::atomic<bool> m_ime{false};
};

} // namespace standin
