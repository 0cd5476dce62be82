// The error codes the streaming SDKs report for a failed stream, and the one
// rule the program applies to them: a failure the user may retry after checking
// the network, or a phone that is unavailable. Codes are decimal texts under
// the root "100": six-digit group codes and nine-digit member codes.
#pragma once

#include "zellogic_global.h"

#include <QString>

namespace ZELStatusCode {
constexpr const char kRoot[] = "100";

constexpr const char kGroup100000[] = "100000";
constexpr const char kCode100000001[] = "100000001";
constexpr const char kCode100000002[] = "100000002";

constexpr const char kGroup100104[] = "100104";
constexpr const char kCode100104001[] = "100104001";
constexpr const char kCode100104002[] = "100104002";
constexpr const char kCode100104003[] = "100104003";
constexpr const char kCode100104004[] = "100104004";
constexpr const char kCode100104005[] = "100104005";
constexpr const char kCode100104006[] = "100104006";
constexpr const char kCode100104007[] = "100104007";

constexpr const char kGroup100108[] = "100108";
constexpr const char kCode100108001[] = "100108001";
constexpr const char kCode100108002[] = "100108002";
constexpr const char kCode100108003[] = "100108003";
constexpr const char kCode100108004[] = "100108004";
constexpr const char kCode100108005[] = "100108005";

constexpr const char kGroup100211[] = "100211";
constexpr const char kCode100211001[] = "100211001";
constexpr const char kCode100211002[] = "100211002";
constexpr const char kCode100211003[] = "100211003";
constexpr const char kCode100211004[] = "100211004";
constexpr const char kCode100211005[] = "100211005";
constexpr const char kCode100211006[] = "100211006";
constexpr const char kCode100211007[] = "100211007";
constexpr const char kCode100211008[] = "100211008";

constexpr const char kGroup100221[] = "100221";
constexpr const char kCode100221001[] = "100221001";
constexpr const char kCode100221002[] = "100221002";
constexpr const char kCode100221003[] = "100221003";
constexpr const char kCode100221004[] = "100221004";
constexpr const char kCode100221005[] = "100221005";
constexpr const char kCode100221006[] = "100221006";
constexpr const char kCode100221007[] = "100221007";
constexpr const char kCode100221008[] = "100221008";
constexpr const char kCode100221009[] = "100221009";

constexpr const char kGroup100099[] = "100099";
constexpr const char kCode100099001[] = "100099001";
constexpr const char kCode100099002[] = "100099002";
constexpr const char kCode100099003[] = "100099003";
constexpr const char kCode100099004[] = "100099004";
constexpr const char kCode100099005[] = "100099005";
constexpr const char kCode100099006[] = "100099006";
constexpr const char kCode100099009[] = "100099009";
constexpr const char kCode100099010[] = "100099010";
constexpr const char kCode100099011[] = "100099011";
constexpr const char kCode100099100[] = "100099100";

constexpr const char kGroup100666[] = "100666";
constexpr const char kCode100666001[] = "100666001";
constexpr const char kCode100666002[] = "100666002";
constexpr const char kCode100666003[] = "100666003";
constexpr const char kCode100666004[] = "100666004";
constexpr const char kCode100666005[] = "100666005";
constexpr const char kCode100666006[] = "100666006";
constexpr const char kCode100666007[] = "100666007";
constexpr const char kCode100666008[] = "100666008";
constexpr const char kCode100666009[] = "100666009";
constexpr const char kCode100666010[] = "100666010";
constexpr const char kCode100666011[] = "100666011";
constexpr const char kCode100666012[] = "100666012";
constexpr const char kCode100666013[] = "100666013";
constexpr const char kCode100666014[] = "100666014";
constexpr const char kCode100666015[] = "100666015";
constexpr const char kCode100666016[] = "100666016";
constexpr const char kCode100666017[] = "100666017";
constexpr const char kCode100666018[] = "100666018";
constexpr const char kCode100666019[] = "100666019";
constexpr const char kCode100666020[] = "100666020";

// How a failed phone is shown: the connection state 2 (failed) either stays a
// failure of the network kind or becomes an unavailable phone.
enum ConnectClass {
    ClassNetworkFailure = 2,
    ClassUnavailable = 3,
};

// True for the codes that mean a network failure: twelve listed member codes
// (exact match) and every text beginning with the group codes 100099 or 100666.
ZELLOGIC_EXPORT bool isNetworkFailure(const QString &errCode);

// The connection state a view shows for a phone: any state other than 2 is
// returned unchanged; 2 becomes ClassNetworkFailure or ClassUnavailable by its code.
ZELLOGIC_EXPORT int classifyConnectState(int state, const QString &errCode);

} // namespace ZELStatusCode
