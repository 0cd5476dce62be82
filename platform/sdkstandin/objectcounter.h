// Counts the living objects of each kind (SDK objects, the client's callback
// objects, running streams) so that a test can assert a clean shut-down.
#pragma once

#include "sdkstandin_global.h"

#include <QMap>
#include <QString>

#include <mutex>

namespace standin {

class SDKSTANDIN_EXPORT ObjectCounter
{
public:
    void up(const char *kind);
    void down(const char *kind);
    int count(const QString &kind) const;
    int total() const;
    QMap<QString, int> all() const;

private:
    mutable std::mutex m_mutex;
    QMap<QString, int> m_counts;
};

} // namespace standin
