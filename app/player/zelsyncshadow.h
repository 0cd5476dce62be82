// The soft shadow the sync page draws around a phone picture: three faint
// rounded rectangles growing outwards and a white one on the picture's edge.
// The main tile fills them, the follower grid outlines them.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>

namespace zelsync {

enum ShadowStyle { ShadowFilled, ShadowOutlined };

inline void paintShadow(QPainter &painter, const QRect &picture, ShadowStyle style)
{
    const int x = picture.x();
    const int y = picture.y();
    const int w = picture.width();
    const int h = picture.height();
    const struct
    {
        QRect rect;
        QColor colour;
    } layers[] = {
        {QRect(x - 3, y - 3, w + 6, h + 6), QColor(0, 0, 0, 10)},
        {QRect(x - 2, y - 2, w + 4, h + 4), QColor(0, 0, 0, 15)},
        // One pixel narrower than it is tall, as the shadow was drawn first.
        {QRect(x - 1, y - 1, w + 1, h + 2), QColor(0, 0, 0, 20)},
        {QRect(x, y, w, h), QColor(Qt::white)},
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto &layer : layers) {
        if (style == ShadowFilled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(layer.colour);
        } else {
            painter.setPen(layer.colour);
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawRoundedRect(layer.rect, 5, 5, Qt::AbsoluteSize);
    }
    painter.restore();
}

} // namespace zelsync
