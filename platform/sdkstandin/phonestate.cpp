#include "phonestate.h"

#include "keycodes.h"

namespace standin {

namespace {
constexpr int kKept = 8;
constexpr int kTextKept = 200;

TouchRecord::Action touchAction(Sdk sdk, int action)
{
    // The maker's SDK numbers press, release and move 1, 2, 3; Baidu's 0, 1, 2.
    const int base = sdk == Sdk::Kscp ? 1 : 0;
    switch (action - base) {
    case 0:
        return TouchRecord::Action::Down;
    case 1:
        return TouchRecord::Action::Up;
    case 2:
        return TouchRecord::Action::Move;
    default:
        return TouchRecord::Action::Other;
    }
}

template <typename T>
void keepLast(QList<T> &list, const T &item)
{
    list.append(item);
    while (list.size() > kKept)
        list.removeFirst();
}
} // namespace

void PhoneState::touch(Sdk sdk, int action, int x, int y, QSize ref)
{
    TouchRecord t;
    t.action = touchAction(sdk, action);
    t.rawAction = action;
    t.x = x;
    t.y = y;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Baidu's release carries -1, -1: it lifts the finger where it was.
        if (x < 0 && y < 0 && !m_memory.touches.isEmpty()) {
            t.nx = m_memory.touches.last().nx;
            t.ny = m_memory.touches.last().ny;
        } else if (ref.width() > 0 && ref.height() > 0) {
            t.nx = double(x) / ref.width();
            t.ny = double(y) / ref.height();
        }
        keepLast(m_memory.touches, t);
    }
    changed();
}

void PhoneState::key(Sdk sdk, int action, int code)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        keepLast(m_memory.keys, KeyCodes::actionName(action) + QLatin1Char(' ') + KeyCodes::name(sdk, code));
    }
    changed();
}

void PhoneState::typed(const QString &text)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_memory.text = (m_memory.text + text).right(kTextKept);
    }
    changed();
}

void PhoneState::pasted(const QString &text)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_memory.pasted = text;
    }
    changed();
}

void PhoneState::copied(const QString &text)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_memory.copied = text;
    }
    changed();
}

void PhoneState::setImeShown(bool shown)
{
    m_ime = shown;
    changed();
}

void PhoneState::setLandscape(bool landscape)
{
    m_landscape = landscape;
    changed();
}

int PhoneState::nextAttempt()
{
    return m_attempts.fetch_add(1) + 1;
}

void PhoneState::streamStarted()
{
    m_running.fetch_add(1);
}

void PhoneState::streamEnded()
{
    m_running.fetch_sub(1);
}

PhoneSnapshot PhoneState::snapshot() const
{
    PhoneSnapshot s;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        s = m_memory;
    }
    s.attempts = m_attempts.load();
    s.runningStreams = m_running.load();
    s.framesDelivered = m_frames.load();
    s.landscape = m_landscape.load();
    s.imeShown = m_ime.load();
    return s;
}

void PhoneState::reset()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_memory = PhoneSnapshot();
    }
    m_attempts = 0;
    m_frames = 0;
    m_landscape = false;
    m_ime = false;
    changed();
}

} // namespace standin
