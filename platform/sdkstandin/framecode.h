// Machine-readable marks on every simulated frame: a pure red square in the
// top-left corner of the frame as drawn, and right of it a strip of 24 black
// or white cells holding the frame number (most significant bit first). A
// test finds the corner to learn how the client turned the frame, and reads
// the strip to learn which frame it is.
#pragma once

#include "sdkstandin_global.h"
#include "standincontrol.h"

#include <QImage>

namespace standin {

class SDKSTANDIN_EXPORT FrameCode
{
public:
    static constexpr int kBits = 24;
    static constexpr QRgb kMarker = 0xffff0000;

    // Side of the red square, also the height of the strip.
    static int markerSide(const QSize &frame);
    // Draws both marks onto a 32-bit frame.
    static void stamp(QImage &frame, quint32 counter);
    static FrameReading read(const QImage &image);
};

} // namespace standin
