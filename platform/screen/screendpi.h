// The horizontal logical DPI of the whole desktop: on Windows the device
// context of the screen (LOGPIXELSX); here the primary screen as Qt sees it.
#pragma once

namespace zelplatform {

// 96 when there is no screen to ask.
double desktopLogicalDpiX();

} // namespace zelplatform
