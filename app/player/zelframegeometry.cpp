#include "zelframegeometry.h"

#include <algorithm>

namespace zelframe {

EdgeZone zoneAt(const QPoint &pos, const QSize &windowSize)
{
    const int x = pos.x();
    const int y = pos.y();
    const int w = windowSize.width();
    const int h = windowSize.height();
    const int m = kZoneMargin;
    if (x > w - m && y > h - m)
        return ZoneBottomRight;
    if (x > w - m && x > m && y < m)
        return ZoneTopRight;
    if (x < m && y < m)
        return ZoneTopLeft;
    if (x < m && y > h - m)
        return ZoneBottomLeft;
    if (x < m)
        return ZoneLeft;
    if (x > w - m && y < h - m)
        return ZoneRight;
    if (x > m && y < m)
        return ZoneTop;
    if (y > h - m)
        return ZoneBottom;
    return ZoneNone;
}

Qt::CursorShape cursorOf(EdgeZone zone)
{
    switch (zone) {
    case ZoneTop:
    case ZoneBottom:
        return Qt::SizeVerCursor;
    case ZoneLeft:
    case ZoneRight:
        return Qt::SizeHorCursor;
    case ZoneBottomRight:
    case ZoneTopLeft:
        return Qt::SizeFDiagCursor;
    case ZoneTopRight:
    case ZoneBottomLeft:
        return Qt::SizeBDiagCursor;
    case ZoneNone:
        break;
    }
    return Qt::ArrowCursor;
}

namespace {

// The window as the rules see it: each resize keeps the top-left corner and
// is limited by the minimum size; values are read afresh after each step.
class Window
{
public:
    Window(const QRect &geometry, const QSize &minimum)
        : m_geo(geometry)
        , m_min(minimum)
    {
    }

    int x() const { return m_geo.x(); }
    int y() const { return m_geo.y(); }
    int width() const { return m_geo.width(); }
    int height() const { return m_geo.height(); }
    bool atMinimumWidth() const { return m_geo.width() <= m_min.width(); }

    void setWidth(int w) { m_geo.setWidth(std::max(w, m_min.width())); }
    void setHeight(int h) { m_geo.setHeight(std::max(h, m_min.height())); }
    void move(int x, int y) { m_geo.moveTo(x, y); }
    QRect geometry() const { return m_geo; }

private:
    QRect m_geo;
    QSize m_min;
};

} // namespace

ResizeResult resizeStep(EdgeZone zone, const QPoint &cursor, const LastMove &last, const QRect &current,
                        const QSize &minimum)
{
    Window win(current, minimum);
    const int gx = cursor.x();
    const int gy = cursor.y();
    const int lx = last.cursor.x();
    const int ly = last.cursor.y();
    const int wl = last.size.width();
    // The corners at the previous move, as (x + width, y + height).
    const QPoint topLeft = last.geometry.topLeft();
    const QPoint topRight(last.geometry.x() + last.geometry.width(), last.geometry.y());
    const QPoint bottomLeft(last.geometry.x(), last.geometry.y() + last.geometry.height());
    const QPoint bottomRight(topRight.x(), bottomLeft.y());

    switch (zone) {
    case ZoneRight:
        if ((gx > lx && gx > topRight.x()) || gx < lx)
            win.setWidth(wl + gx - lx);
        break;
    case ZoneBottom:
        if ((gy > ly && gy > win.y() + win.height()) || gy < ly)
            win.setHeight(win.height() + gy - ly);
        break;
    case ZoneLeft:
        if (gx < lx && gx < topLeft.x()) {
            win.setWidth(wl + lx - gx);
            win.move(win.x() + gx - lx, win.y());
        } else if (gx > lx && !win.atMinimumWidth()) {
            win.setWidth(wl + lx - gx);
            win.move(topRight.x() - win.width(), win.y());
        }
        break;
    case ZoneTop:
        if (gy < ly && gy < win.y()) {
            win.setHeight(win.height() + ly - gy);
            win.move(win.x(), win.y() + gy - ly);
        } else if (gy > ly) {
            win.setHeight(win.height() + ly - gy);
            win.move(win.x(), bottomLeft.y() - win.height());
        }
        break;
    case ZoneBottomRight:
        if (gx > lx || gy > ly) {
            if (gx > bottomRight.x())
                win.setWidth(wl + gx - lx);
            if (gy > bottomRight.y())
                win.setHeight(win.height() + gy - ly);
        } else if (gx < lx || gy < ly) {
            win.setWidth(wl + gx - lx);
            win.setHeight(win.height() + gy - ly);
        }
        break;
    case ZoneTopRight:
        if (gx > lx || gy < ly) {
            if (gx > topRight.x())
                win.setWidth(wl + gx - lx);
            if (gy < topRight.y()) {
                win.setHeight(win.height() + ly - gy);
                win.move(topLeft.x(), win.y() + gy - ly);
            }
        } else if (gx < lx || gy > ly) {
            win.setHeight(win.height() + ly - gy);
            win.setWidth(wl + gx - lx);
            win.move(topLeft.x(), bottomLeft.y() - win.height());
        }
        break;
    case ZoneTopLeft:
        if (gx < lx || gy < ly) {
            if (gx < topLeft.x()) {
                win.setWidth(wl + lx - gx);
                win.move(win.x() + gx - lx, topLeft.y());
            }
            if (gy < topLeft.y()) {
                win.setHeight(win.height() + ly - gy);
                win.move(win.x(), win.y() + gy - ly);
            }
        } else if (gx > lx || gy > ly) {
            win.setWidth(wl + lx - gx);
            win.move(topRight.x() - win.width(), win.y());
            if (gy > topLeft.y()) {
                win.setHeight(win.height() + ly - gy);
                win.move(win.x(), bottomLeft.y() - win.height());
            }
        }
        break;
    case ZoneBottomLeft:
        if (gx < lx || gy > ly) {
            if (gx < topLeft.x()) {
                win.setWidth(wl + lx - gx);
                win.move(win.x() + gx - lx, win.y());
            }
            if (gy > bottomLeft.y())
                win.setHeight(win.height() + gy - ly);
        } else if (gx > lx || gy < ly) {
            win.setHeight(win.height() + gy - ly);
            win.setWidth(wl + lx - gx);
            win.move(topRight.x() - win.width(), win.y());
        }
        break;
    case ZoneNone:
        break;
    }
    return {win.geometry(), win.geometry() != current};
}

} // namespace zelframe
