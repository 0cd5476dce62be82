// The operations that keep the places the client never calls. A call to one
// of them means that the client and this library disagree about where an
// operation sits, so it is reported rather than served.
#pragma once

#include <QString>

namespace kscp {

int reservedCalled(const char *name, const QString &phone, const void *object);

} // namespace kscp
