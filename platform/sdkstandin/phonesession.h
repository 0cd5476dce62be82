// One simulated stream to one phone, from the SDK's start to its stop: it
// connects or fails as the phone's script says, draws frames at the script's
// rate on a render thread, and plays the script's timeline (disconnect,
// reconnect, orientation, clipboard, input method, capture...) on an event
// thread. stop() may come from any thread, also from inside a callback of
// this stream; it returns once no callback of the stream runs on another
// thread.
#pragma once

#include "phonescreen.h"
#include "phonescript.h"
#include "sdkstandin_global.h"
#include "standincontrol.h"
#include "timedworker.h"

#include <atomic>
#include <memory>

namespace standin {

class CallbackGate;
class PhoneState;
class StreamEndpoint;

class SDKSTANDIN_EXPORT PhoneSession : public std::enable_shared_from_this<PhoneSession>
{
public:
    static std::shared_ptr<PhoneSession> start(Sdk sdk, const QString &phone,
                                               std::shared_ptr<StreamEndpoint> endpoint);
    ~PhoneSession();
    PhoneSession(const PhoneSession &) = delete;
    PhoneSession &operator=(const PhoneSession &) = delete;

    void stop();
    void trigger(const ScriptEvent &event);

    QString phone() const { return m_phone; }
    int attempt() const { return m_attempt; }

private:
    enum Link { Connecting, Connected, Reconnecting, Ended };

    PhoneSession(Sdk sdk, const QString &phone, std::shared_ptr<StreamEndpoint> endpoint);

    // Runs f on the event thread at when, unless the stream was stopped by then.
    template <typename F>
    void onEvents(TimedWorker::Clock::time_point when, F f);
    bool enter();
    void leave();
    bool setLink(Link from, Link to);

    void connectStep();
    void announceConnected();
    void startRendering(TimedWorker::Clock::time_point when);
    void renderStep(int generation);
    void runEvent(const ScriptEvent &event);
    void reconnected();
    bool appliesToThisAttempt(const ScriptEvent &event) const;

    const Sdk m_sdk;
    const QString m_phone;
    const PhoneScript m_script;
    const std::shared_ptr<PhoneState> m_state;
    const int m_attempt;
    const std::shared_ptr<StreamEndpoint> m_endpoint;
    const std::shared_ptr<CallbackGate> m_gate; // open while the stream runs
    TimedWorker *const m_events;
    TimedWorker *const m_render;

    std::atomic<int> m_link{Connecting};
    std::atomic<int> m_renderGeneration{0};
    std::atomic<bool> m_stopped{false};
    int m_reconnects = 0;                      // event thread
    quint32 m_frames = 0;                      // render thread
    TimedWorker::Clock::time_point m_nextFrame; // render thread
    PhoneScreen m_screen;                       // render thread
};

} // namespace standin
