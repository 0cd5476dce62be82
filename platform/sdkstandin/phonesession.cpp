#include "phonesession.h"

#include "callbackgate.h"
#include "engine.h"
#include "phonestate.h"
#include "streamendpoint.h"

#include <QBuffer>
#include <QImageWriter>

#include <chrono>

namespace standin {

namespace {
using Clock = TimedWorker::Clock;

Clock::time_point after(int ms)
{
    return Clock::now() + std::chrono::milliseconds(std::max(0, ms));
}

QByteArray encode(const QImage &image, bool jpeg)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, jpeg ? QByteArrayLiteral("jpg") : QByteArrayLiteral("png"));
    writer.write(image);
    return bytes;
}
} // namespace

std::shared_ptr<PhoneSession> PhoneSession::start(Sdk sdk, const QString &phone,
                                                  std::shared_ptr<StreamEndpoint> endpoint)
{
    std::shared_ptr<PhoneSession> s(new PhoneSession(sdk, phone, std::move(endpoint)));
    Engine &engine = Engine::instance();
    engine.objects().up("stream");
    s->m_state->streamStarted();
    engine.phones().addSession(phone, s);
    s->m_gate->attach(s.get());
    s->onEvents(after(s->m_script.connectDelayMs), [](PhoneSession *self) { self->connectStep(); });
    return s;
}

PhoneSession::PhoneSession(Sdk sdk, const QString &phone, std::shared_ptr<StreamEndpoint> endpoint)
    : m_sdk(sdk),
      m_phone(phone),
      m_script(Engine::instance().scripts().scriptFor(phone)),
      m_state(Engine::instance().phones().state(phone)),
      m_attempt(m_state->nextAttempt()),
      m_endpoint(std::move(endpoint)),
      m_gate(CallbackGate::create(QStringLiteral("stream to %1").arg(phone))),
      m_events(Engine::instance().eventWorker()),
      m_render(Engine::instance().renderWorker()),
      m_screen(phone, sdk)
{
}

PhoneSession::~PhoneSession()
{
    stop();
}

void PhoneSession::stop()
{
    const bool first = !m_stopped.exchange(true);
    m_link = Ended;
    // Every caller waits for a frame or event in flight on another thread,
    // not only the first: each may go on to release what the stream draws into.
    m_gate->detach();
    if (!first)
        return;
    m_state->streamEnded();
    Engine::instance().objects().down("stream");
}

template <typename F>
void PhoneSession::onEvents(Clock::time_point when, F f)
{
    std::weak_ptr<PhoneSession> weak = shared_from_this();
    m_events->post(when, [weak, f] {
        if (auto self = weak.lock()) {
            if (self->enter()) {
                f(self.get());
                self->leave();
            }
        }
    });
}

bool PhoneSession::enter()
{
    return m_gate->enter() != nullptr;
}

void PhoneSession::leave()
{
    m_gate->leave();
}

bool PhoneSession::setLink(Link from, Link to)
{
    int expected = from;
    return m_link.compare_exchange_strong(expected, to);
}

bool PhoneSession::appliesToThisAttempt(const ScriptEvent &event) const
{
    return event.attempt == 0 || event.attempt == m_attempt;
}

void PhoneSession::connectStep()
{
    if (m_script.failsOnAttempt(m_attempt)) {
        if (setLink(Connecting, Ended))
            m_endpoint->failed(m_script.failCode, m_script.failReason);
        return;
    }
    if (m_script.frameBeforeConnected)
        startRendering(Clock::now());
    else
        announceConnected();
}

void PhoneSession::announceConnected()
{
    if (!setLink(Connecting, Connected))
        return;
    m_endpoint->connected();
    for (const ScriptEvent &e : m_script.events) {
        if (e.atFrame <= 0 && appliesToThisAttempt(e))
            onEvents(after(e.atMs), [e](PhoneSession *self) { self->runEvent(e); });
    }
    if (!m_script.frameBeforeConnected && m_script.firstFrameDelayMs >= 0)
        startRendering(after(m_script.firstFrameDelayMs));
}

void PhoneSession::startRendering(Clock::time_point when)
{
    const int generation = ++m_renderGeneration;
    std::weak_ptr<PhoneSession> weak = shared_from_this();
    m_render->post(when, [weak, generation] {
        if (auto self = weak.lock())
            self->renderStep(generation);
    });
}

void PhoneSession::renderStep(int generation)
{
    if (generation != m_renderGeneration.load() || !enter())
        return;
    const int link = m_link.load();
    const bool drawing = link == Connected || (link == Connecting && m_script.frameBeforeConnected);
    if (!drawing) {
        leave();
        return;
    }
    const quint32 counter = m_frames + 1;
    const bool shown = m_endpoint->presentFrame(m_screen, counter, m_script.fps, *m_state, m_script.screen);
    leave();

    const Clock::time_point now = Clock::now();
    bool lastFrame = false; // a scripted end follows this frame: draw none after it
    if (shown) {
        m_frames = counter;
        m_state->frameDelivered();
        if (counter == 1 && m_script.frameBeforeConnected)
            onEvents(now, [](PhoneSession *self) { self->announceConnected(); });
        for (const ScriptEvent &e : m_script.events) {
            if (e.atFrame != int(counter) || !appliesToThisAttempt(e))
                continue;
            lastFrame = lastFrame || e.kind == ScriptEvent::Kind::Disconnect || e.kind == ScriptEvent::Kind::Fail
                        || e.kind == ScriptEvent::Kind::Reconnect;
            onEvents(now, [e](PhoneSession *self) { self->runEvent(e); });
        }
    }
    if (lastFrame)
        return;

    // Frames are due at a steady rate; a late one is not made up for.
    const auto interval = std::chrono::microseconds(1000000 / std::max(1, m_script.fps));
    m_nextFrame = (m_nextFrame + interval < now) ? now + interval : m_nextFrame + interval;
    std::weak_ptr<PhoneSession> weak = shared_from_this();
    m_render->post(m_nextFrame, [weak, generation] {
        if (auto self = weak.lock())
            self->renderStep(generation);
    });
}

void PhoneSession::trigger(const ScriptEvent &event)
{
    onEvents(Clock::now(), [event](PhoneSession *self) { self->runEvent(event); });
}

void PhoneSession::runEvent(const ScriptEvent &e)
{
    switch (e.kind) {
    case ScriptEvent::Kind::Disconnect:
        if (setLink(Connected, Ended) || setLink(Reconnecting, Ended) || setLink(Connecting, Ended))
            m_endpoint->disconnected(e.code.isEmpty() ? QStringLiteral("0") : e.code, e.text);
        return;
    case ScriptEvent::Kind::Fail:
        if (setLink(Connected, Ended) || setLink(Reconnecting, Ended) || setLink(Connecting, Ended))
            m_endpoint->failed(e.code, e.text.isEmpty() ? m_script.failReason : e.text);
        return;
    case ScriptEvent::Kind::Reconnect:
        if (!setLink(Connected, Reconnecting)) {
            if (m_link.load() != Ended)
                startRendering(Clock::now()); // a scripted reconnect stopped the frames
            return;
        }
        m_endpoint->reconnecting(++m_reconnects);
        m_endpoint->tokenRefresh();
        onEvents(after(m_script.reconnectDelayMs), [](PhoneSession *self) { self->reconnected(); });
        return;
    default:
        break;
    }
    if (m_link.load() == Ended)
        return;
    switch (e.kind) {
    case ScriptEvent::Kind::Orientation:
        m_state->setLandscape(e.landscape);
        m_endpoint->orientationChanged(e.landscape);
        break;
    case ScriptEvent::Kind::Clipboard:
        m_state->copied(e.text);
        m_endpoint->clipboard(e.text);
        break;
    case ScriptEvent::Kind::ImeStart:
    case ScriptEvent::Kind::ImeStop:
        m_state->setImeShown(e.kind == ScriptEvent::Kind::ImeStart);
        m_endpoint->imeChanged(e.kind == ScriptEvent::Kind::ImeStart);
        break;
    case ScriptEvent::Kind::Capture:
        m_endpoint->screenCapture(encode(m_screen.capture(m_script.screen, *m_state), e.jpeg), e.jpeg);
        break;
    case ScriptEvent::Kind::TokenRefresh:
        m_endpoint->tokenRefresh();
        break;
    case ScriptEvent::Kind::Transparent:
        m_endpoint->transparentMessage(e.text);
        break;
    default:
        break;
    }
}

void PhoneSession::reconnected()
{
    if (!setLink(Reconnecting, Connected))
        return;
    m_endpoint->connected();
    startRendering(Clock::now());
}

} // namespace standin
