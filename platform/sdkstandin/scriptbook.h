// The scripts of the simulated phones: built-in defaults, defaults of the
// current run, and per-phone scripts.
#pragma once

#include "phonescript.h"
#include "sdkstandin_global.h"

#include <QHash>

#include <mutex>

namespace standin {

class SDKSTANDIN_EXPORT ScriptBook
{
public:
    void setDefaults(const PhoneScript &script);
    PhoneScript defaults() const;
    void set(const QString &phone, const PhoneScript &script);
    PhoneScript scriptFor(const QString &phone) const;
    void clear();
    // On success replaces every script; detachWaitLimitMs is -1 when absent.
    bool load(const QByteArray &json, int *detachWaitLimitMs, QString *error);

private:
    mutable std::mutex m_mutex;
    PhoneScript m_defaults;
    QHash<QString, PhoneScript> m_phones;
};

} // namespace standin
