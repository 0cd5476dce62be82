// Maps the native virtual-key codes of the client's keyboard to the key
// codes of Baidu's SDK (Linux input-event codes).
#pragma once

#include "swplay_global.h"

class SWPLAY_EXPORT Keyboard
{
public:
    static Keyboard *GetInstance();
    // 0 for a key the phone has no code for.
    int getKeyCode(int virtualKey);

private:
    Keyboard() = default;
    Keyboard(const Keyboard &) = delete;
    Keyboard &operator=(const Keyboard &) = delete;
};
