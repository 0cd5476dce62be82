// The Windows virtual-key code of a key event: what both streaming SDKs take
// for a keyboard key. On Windows it is the event's native virtual key; on other
// systems the native code is the window system's own (an X11 key symbol), so
// the code is looked up from Qt's key, as a US keyboard lays the keys out.
#pragma once

#include <Qt>

class QKeyEvent;

namespace zelplatform {

// 0 for a key that has no virtual-key code.
int virtualKeyOf(const QKeyEvent &event);

// The table itself: Qt's key, the keypad modifier telling the number pad
// apart. Like Windows' key messages it does not tell left and right modifier
// keys apart (both Shift keys give 0x10).
int virtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);

} // namespace zelplatform
