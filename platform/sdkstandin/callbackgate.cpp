#include "callbackgate.h"

#include "engine.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <unordered_map>

namespace standin {

namespace {

// Which gates aim at which target, so that a callback object's destructor can
// find the gates it was left attached to.
struct TargetRegistry
{
    std::mutex mutex;
    std::unordered_multimap<const void *, std::weak_ptr<CallbackGate>> gates;

    void add(const void *target, const std::shared_ptr<CallbackGate> &gate)
    {
        std::lock_guard<std::mutex> lock(mutex);
        gates.emplace(target, gate);
    }
    void remove(const void *target, const CallbackGate *gate)
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto range = gates.equal_range(target);
        for (auto it = range.first; it != range.second;) {
            const auto locked = it->second.lock();
            if (locked && locked.get() != gate) {
                ++it;
                continue;
            }
            it = gates.erase(it); // ours, or one whose gate is gone
        }
    }
    std::vector<std::shared_ptr<CallbackGate>> take(const void *target)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::shared_ptr<CallbackGate>> found;
        auto range = gates.equal_range(target);
        for (auto it = range.first; it != range.second; ++it) {
            if (auto g = it->second.lock())
                found.push_back(std::move(g));
        }
        return found;
    }
};

// Never destroyed, like the engine: gates may go during the program's exit.
TargetRegistry &registry()
{
    static TargetRegistry *r = new TargetRegistry;
    return *r;
}

} // namespace

std::shared_ptr<CallbackGate> CallbackGate::create(const QString &what)
{
    return std::shared_ptr<CallbackGate>(new CallbackGate(what));
}

CallbackGate::CallbackGate(const QString &what) : m_what(what) {}

CallbackGate::~CallbackGate()
{
    if (m_target)
        registry().remove(m_target, this);
}

void CallbackGate::attach(void *target)
{
    void *old = nullptr;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_target == target) {
            // A second detacher must not return while the first still waits
            // for a callback in flight: its caller may free what the callback uses.
            if (!target)
                waitForOthers(lock);
            return;
        }
        old = m_target;
        m_target = target;
        waitForOthers(lock);
    }
    if (old)
        registry().remove(old, this);
    if (target)
        registry().add(target, shared_from_this());
}

bool CallbackGate::isAttached() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_target != nullptr;
}

void *CallbackGate::enter()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_target)
        m_inFlight.push_back(std::this_thread::get_id());
    return m_target;
}

void CallbackGate::leave()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = std::find(m_inFlight.begin(), m_inFlight.end(), std::this_thread::get_id());
        if (it != m_inFlight.end())
            m_inFlight.erase(it);
    }
    m_left.notify_all();
}

void CallbackGate::waitForOthers(std::unique_lock<std::mutex> &lock)
{
    const auto self = std::this_thread::get_id();
    const auto isOther = [&](std::thread::id id) { return id != self; };
    const auto othersDone = [&] { return std::none_of(m_inFlight.begin(), m_inFlight.end(), isOther); };
    const int limitMs = Engine::instance().detachWaitLimitMs();
    if (m_left.wait_for(lock, std::chrono::milliseconds(limitMs), othersDone))
        return;
    // Going on would let the detaching client free what the callback still
    // uses, and a callback held that long is a fault either way: the program
    // ends here, saying what it waited for, instead of later and elsewhere.
    const auto others = std::count_if(m_inFlight.begin(), m_inFlight.end(), isOther);
    qFatal("%s: detaching gave up after %d ms waiting for %d callback(s) in flight on another thread "
           "(does the callback wait for the detaching thread?)",
           qPrintable(m_what), limitMs, int(others));
}

int CallbackGate::detachAll(const void *target)
{
    int n = 0;
    for (const auto &gate : registry().take(target)) {
        std::unique_lock<std::mutex> lock(gate->m_mutex);
        if (gate->m_target != target)
            continue;
        gate->m_target = nullptr;
        gate->waitForOthers(lock);
        ++n;
        lock.unlock();
        registry().remove(target, gate.get());
    }
    return n;
}

} // namespace standin
