/*
 * Writes frame marks and reads them back. stamp fills the red square and then the 24-cell strip
 * starting two marker sides in. read finds the corner where the red square ended up and turns the
 * image back by that many quarter turns. It then measures the square's side along the top row,
 * checks it against markerSide, and samples the centre of each cell, most significant bit first.
 * Any mismatch leaves the reading invalid.
 */
#include "framecode.h"

#include <QTransform>

#include <algorithm>

namespace standin {

namespace {

// The strip starts at 2 * side, and one more side is left free at the right. For example, width
// 480 with side 15 gives (480 - 45) / 24 = 18 pixels per cell.
int cellWidth(const QSize &frame, int side)
{
    return (frame.width() - 3 * side) / FrameCode::kBits;
}

bool isMarker(QRgb p)
{
    return qRed(p) == 255 && qGreen(p) == 0 && qBlue(p) == 0;
}

} // namespace

int FrameCode::markerSide(const QSize &frame)
{
    // One twenty-fourth of the shorter side, never below 2. For example, 360×640 gives 15.
    return std::max(2, std::min(frame.width(), frame.height()) / 24);
}

void FrameCode::stamp(QImage &frame, quint32 counter)
{
    const int side = markerSide(frame.size());
    // A frame smaller than the square gets no marks at all.
    if (frame.width() < side || frame.height() < side)
        return;
    for (int y = 0; y < side; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(frame.scanLine(y));
        std::fill(line, line + side, kMarker);
    }
    const int cell = cellWidth(frame.size(), side);
    // If the strip has no room for one-pixel cells, the frame gets only the square.
    if (cell < 1)
        return;
    for (int y = 0; y < side; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(frame.scanLine(y)) + 2 * side;
        for (int bit = 0; bit < kBits; ++bit) {
            // Bit 23 goes into the leftmost cell.
            const bool one = (counter >> (kBits - 1 - bit)) & 1u;
            std::fill(line + bit * cell, line + (bit + 1) * cell, one ? 0xffffffffu : 0xff000000u);
        }
    }
}

FrameReading FrameCode::read(const QImage &image)
{
    FrameReading r;
    if (image.isNull())
        return r;
    // The corners are listed in the order the top-left corner moves under successive
    // counter-clockwise quarter turns.
    const int w = image.width() - 1;
    const int h = image.height() - 1;
    // Where the top-left corner of the frame as drawn ended up, by the number
    // of quarter turns counter-clockwise that put it there.
    const QPoint corners[4] = {{0, 0}, {0, h}, {w, h}, {w, 0}};
    int turns = -1;
    for (int i = 0; i < 4; ++i) {
        if (isMarker(image.pixel(corners[i]))) {
            turns = i;
            break;
        }
    }
    if (turns < 0)
        return r;
    // Qt's positive rotation is clockwise on screen, so rotating by 90 * turns brings the red
    // corner back to the top left. The conversion lets pixels compare as opaque RGB32.
    const QImage raw =
        turns == 0 ? image : image.transformed(QTransform().rotate(90 * turns)).convertToFormat(QImage::Format_RGB32);
    int side = 0;
    // The side is measured by counting red pixels from the top-left along row 0.
    while (side < raw.width() && isMarker(raw.pixel(side, 0)))
        ++side;
    const int cell = cellWidth(raw.size(), side);
    // A side other than the one stamp would draw means the image was scaled, cropped or never
    // stamped.
    if (side != markerSide(raw.size()) || cell < 1)
        return r;
    quint32 counter = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        // Each cell is sampled at its horizontal centre and half way down the strip.
        const QRgb p = raw.pixel(2 * side + bit * cell + cell / 2, side / 2);
        const QRgb opaque = p | 0xff000000u;
        // Alpha is forced opaque so that images with an alpha channel compare too. Any grey or
        // colour rejects the whole reading.
        if (opaque != 0xffffffffu && opaque != 0xff000000u)
            return r;
        counter = (counter << 1) | (qRed(p) > 127 ? 1u : 0u);
    }
    r.valid = true;
    r.quarterTurns = turns;
    r.counter = counter;
    r.rawSize = raw.size();
    return r;
}

} // namespace standin
