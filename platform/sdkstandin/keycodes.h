// Key codes as the simulated phones understand them: the maker's SDK takes
// native virtual-key codes plus its own phone keys 4081..4085; Baidu's SDK
// takes Linux input-event codes, which its Keyboard maps from virtual keys.
#pragma once

#include "sdkstandin_global.h"
#include "standincontrol.h"

#include <QString>

namespace standin {

class SDKSTANDIN_EXPORT KeyCodes
{
public:
    // The Linux input-event code of a virtual key; 0 for a key the phone lacks.
    static int linuxFromVirtualKey(int virtualKey);
    // A readable name ("Enter", "A", "HOME"), or the number when unknown.
    static QString name(Sdk sdk, int code);
    // "down", "up" or "click" for actions 1, 2 and 3; the number otherwise.
    static QString actionName(int action);
};

} // namespace standin
