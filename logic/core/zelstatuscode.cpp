#include "zelstatuscode.h"

#include <QLatin1String>

namespace ZELStatusCode {

namespace {

constexpr int kFailedState = 2;

// The member codes that count as a network failure one by one; the others of
// their groups mean the phone itself is unavailable.
const char *const kNetworkCodes[] = {
    kCode100104001, kCode100104002, kCode100104003,
    kCode100108001, kCode100108002, kCode100108003,
    kCode100211001, kCode100211002, kCode100211003,
    kCode100221001, kCode100221002, kCode100221003,
};

// Whole groups that count as a network failure, whether or not a code is listed.
const char *const kNetworkGroups[] = {kGroup100099, kGroup100666};

} // namespace

bool isNetworkFailure(const QString &errCode)
{
    for (const char *code : kNetworkCodes) {
        if (errCode == QLatin1String(code))
            return true;
    }
    for (const char *group : kNetworkGroups) {
        if (errCode.startsWith(QLatin1String(group)))
            return true;
    }
    return false;
}

int classifyConnectState(int state, const QString &errCode)
{
    if (state != kFailedState)
        return state;
    return isNetworkFailure(errCode) ? ClassNetworkFailure : ClassUnavailable;
}

} // namespace ZELStatusCode
