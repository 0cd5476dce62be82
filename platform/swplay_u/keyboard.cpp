#include "keyboard.h"

#include "engine.h"
#include "keycodes.h"

using standin::Engine;
using standin::Sdk;

Keyboard *Keyboard::GetInstance()
{
    static Keyboard keyboard;
    return &keyboard;
}

int Keyboard::getKeyCode(int virtualKey)
{
    const int code = standin::KeyCodes::linuxFromVirtualKey(virtualKey);
    Engine::instance().call(Sdk::Swplay, "Keyboard::getKeyCode", QString(), this, {virtualKey, code});
    return code;
}
