// What a data source of Baidu's SDK shares with its running stream: the
// client's listener behind its gate and the phone named by the login
// parameters. Kept apart from the data source so that a stream finishing on
// a stand-in thread never becomes the place where the client's object dies.
#pragma once

#include "callbackgate.h"

#include <QString>

#include <memory>
#include <mutex>

namespace standin {
class PhoneSession;
}

class SWDataSourceListener;

class SwSourceState
{
public:
    explicit SwSourceState(const void *owner);

    const void *owner() const { return m_owner; }
    standin::Gate<SWDataSourceListener> &listener() { return m_listener; }

    void setPhone(const QString &phone);
    QString phone() const;

    // The stream a player runs from this source, so that stopping the source ends it.
    void setSession(const std::shared_ptr<standin::PhoneSession> &session);
    std::shared_ptr<standin::PhoneSession> takeSession();

private:
    const void *const m_owner;
    standin::Gate<SWDataSourceListener> m_listener;
    mutable std::mutex m_mutex;
    QString m_phone;
    std::weak_ptr<standin::PhoneSession> m_session;
};
