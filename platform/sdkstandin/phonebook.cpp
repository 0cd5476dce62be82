/*
 * Maps each phone name to its state and a list of weak references to its sessions, under one
 * mutex. state creates the PhoneState on first request. Sessions are held weakly, so the book
 * never keeps a stream alive; they are pruned on each addSession and skipped in sessions().
 */
#include "phonebook.h"

#include "phonesession.h"
#include "phonestate.h"

#include <algorithm>

namespace standin {

std::shared_ptr<PhoneState> PhoneBook::state(const QString &phone)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // operator[] inserts an entry, so asking for a phone's state registers the phone in contains()
    // and phones().
    Entry &e = m_phones[phone];
    if (!e.state)
        e.state = std::make_shared<PhoneState>();
    return e.state;
}

bool PhoneBook::contains(const QString &phone) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_phones.contains(phone);
}

QStringList PhoneBook::phones() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_phones.keys();
}

void PhoneBook::addSession(const QString &phone, const std::shared_ptr<PhoneSession> &session)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto &list = m_phones[phone].sessions;
    // Expired sessions are pruned before each add, so the list only grows with sessions that are
    // still alive.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto &w) { return w.expired(); }), list.end());
    list.push_back(session);
}

std::vector<std::shared_ptr<PhoneSession>> PhoneBook::sessions(const QString &phone)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::shared_ptr<PhoneSession>> out;
    const auto it = m_phones.constFind(phone);
    if (it == m_phones.constEnd())
        return out;
    for (const auto &w : it->sessions) {
        // The returned shared pointers keep these sessions alive while the caller uses them.
        if (auto s = w.lock())
            out.push_back(std::move(s));
    }
    return out;
}

void PhoneBook::resetAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The state is reset in place, so every holder of the same shared pointer sees the reset.
    // Session lists are left as they are.
    for (Entry &e : m_phones) {
        if (e.state)
            e.state->reset();
    }
}

} // namespace standin
