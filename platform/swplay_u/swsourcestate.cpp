/*
 * Guards the phone and the weak session link of a data source with one mutex, so the player's
 * thread and the stream's threads can read and change them at the same time.
 */
#include "swsourcestate.h"

#include "phonesession.h"

SwSourceState::SwSourceState(const void *owner)
    : m_owner(owner), m_listener(QStringLiteral("SWDataSourceListener"))
{
}

void SwSourceState::setPhone(const QString &phone)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_phone = phone;
}

QString SwSourceState::phone() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_phone;
}

void SwSourceState::setSession(const std::shared_ptr<standin::PhoneSession> &session)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_session = session;
}

// Returns the session if it is still alive and clears the link either way, so a second take yields
// null.
std::shared_ptr<standin::PhoneSession> SwSourceState::takeSession()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto session = m_session.lock();
    m_session.reset();
    return session;
}
