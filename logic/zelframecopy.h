// The one copy a decoded frame gets on its way from a streaming SDK's buffer to
// the views: the SDK owns its buffer only until it is unlocked, so the pixels
// are copied out into an image of our own, turned a quarter turn in the same
// pass for a phone shown in landscape. Readers then share that image.
#pragma once

#include "zellogic_global.h"

#include <QImage>

namespace ZELFrameCopy {

// Copies 32-bit pixels, rows `bytesPerLine` apart, into a new ARGB32 image.
// With `quarterTurn` the image is turned a quarter turn counter-clockwise as
// displayed (height x width), as QTransform().rotate(-90) would turn it.
// Gives a null image for an empty frame.
ZELLOGIC_EXPORT QImage copyFrame(const uchar *pixels, int width, int height, qsizetype bytesPerLine,
                                 bool quarterTurn);

// The same for a frame wrapped as an image; a frame in another format than
// ARGB32 is converted first.
ZELLOGIC_EXPORT QImage copyFrame(const QImage &frame, bool quarterTurn);

} // namespace ZELFrameCopy
