#include "failedinit.h"

#include <QtGlobal>

#include <atomic>

namespace testkit {

bool firstInitFails()
{
    static std::atomic<bool> asked{false};
    return !asked.exchange(true) && qEnvironmentVariableIsSet("ZEL_FAIL_FIRST_INIT");
}

} // namespace testkit
