// The player window's own frame as pure functions: which edge zone a point of
// the window lies in, and how one mouse move while an edge is held resizes
// and moves the window. The window feeds them its geometry; tests feed them
// tables.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

namespace zelframe {

enum EdgeZone {
    ZoneNone = 0,
    ZoneTop = 1,
    ZoneBottom = 2,
    ZoneLeft = 3,
    ZoneRight = 4,
    ZoneBottomRight = 5,
    ZoneTopRight = 6,
    ZoneTopLeft = 7,
    ZoneBottomLeft = 8,
};

// Width of the band along each edge that resizes; fixed pixels, not scaled.
constexpr int kZoneMargin = 10;

EdgeZone zoneAt(const QPoint &pos, const QSize &windowSize);
Qt::CursorShape cursorOf(EdgeZone zone);

// What the previous mouse move recorded.
struct LastMove
{
    QPoint cursor;     // global cursor position
    QSize size;        // window size
    QRect geometry;    // window geometry: the corners come from it
};

struct ResizeResult
{
    QRect geometry;    // the window's new geometry
    bool changed = false;
};

// One move of the cursor to `cursor` (global) while `zone` is held: the
// window's new geometry, the minimum size limiting every resize. An edge
// follows the cursor outward only while the cursor is beyond it, inward at
// once; the opposite edge stays where it was at the previous move.
ResizeResult resizeStep(EdgeZone zone, const QPoint &cursor, const LastMove &last, const QRect &current,
                        const QSize &minimum);

} // namespace zelframe
