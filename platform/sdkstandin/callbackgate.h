// Guards one callback target of a stand-in SDK object against its removal:
// a delivery enters the gate, and detaching waits until no delivery on another
// thread is inside, as a real SDK does when a callback is unregistered. The
// thread that is itself delivering may detach without waiting (a callback
// that stops its own stream must not dead-lock). A wait longer than the
// stand-ins' limit ends the program, naming the gate.
#pragma once

#include "sdkstandin_global.h"

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace standin {

class SDKSTANDIN_EXPORT CallbackGate : public std::enable_shared_from_this<CallbackGate>
{
public:
    // what: how misuse reports name the gate ("IKSCloudDataSource callback").
    static std::shared_ptr<CallbackGate> create(const QString &what);
    ~CallbackGate();
    CallbackGate(const CallbackGate &) = delete;
    CallbackGate &operator=(const CallbackGate &) = delete;

    // Aims the gate at target (null detaches); a replaced target is waited
    // for like a detached one.
    void attach(void *target);
    void detach() { attach(nullptr); }
    bool isAttached() const;

    // The target, counted as in flight until leave(); null when detached.
    void *enter();
    void leave();

    // Detaches every gate still aimed at target; the number detached. Called
    // by the destructors of callback bases, where a still-attached gate means
    // the client destroyed its callback object before detaching it.
    static int detachAll(const void *target);

private:
    explicit CallbackGate(const QString &what);
    void waitForOthers(std::unique_lock<std::mutex> &lock);

    const QString m_what;
    mutable std::mutex m_mutex;
    std::condition_variable m_left;
    void *m_target = nullptr;
    std::vector<std::thread::id> m_inFlight;
};

// Typed face of a gate: call(f) runs f(target) when a target is attached.
template <typename T>
class Gate
{
public:
    explicit Gate(const QString &what) : m_gate(CallbackGate::create(what)) {}

    void attach(T *target) { m_gate->attach(target); }
    void detach() { m_gate->detach(); }
    bool isAttached() const { return m_gate->isAttached(); }

    template <typename F>
    bool call(F &&f) const
    {
        T *target = static_cast<T *>(m_gate->enter());
        if (!target)
            return false;
        struct Leave
        {
            CallbackGate *g;
            ~Leave() { g->leave(); }
        } leave{m_gate.get()};
        f(target);
        return true;
    }

private:
    std::shared_ptr<CallbackGate> m_gate;
};

} // namespace standin
