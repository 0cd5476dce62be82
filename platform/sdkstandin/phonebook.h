// Every phone the stand-ins have met: its memory and its running streams.
#pragma once

#include "sdkstandin_global.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace standin {

class PhoneSession;
class PhoneState;

class SDKSTANDIN_EXPORT PhoneBook
{
public:
    std::shared_ptr<PhoneState> state(const QString &phone);
    bool contains(const QString &phone) const;
    QStringList phones() const;

    void addSession(const QString &phone, const std::shared_ptr<PhoneSession> &session);
    std::vector<std::shared_ptr<PhoneSession>> sessions(const QString &phone);

    void resetAll(); // every phone's memory, in place (running streams keep theirs)

private:
    struct Entry
    {
        std::shared_ptr<PhoneState> state;
        std::vector<std::weak_ptr<PhoneSession>> sessions;
    };

    mutable std::mutex m_mutex;
    QHash<QString, Entry> m_phones;
};

} // namespace standin
