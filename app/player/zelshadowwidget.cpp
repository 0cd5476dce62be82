#include "zelshadowwidget.h"

#include <QLayout>
#include <QPainter>
#include <QPaintEvent>

ZELShadowWidget::ZELShadowWidget(QWidget *parent)
    : QWidget(parent)
{
}

void ZELShadowWidget::setShadowEnabled(bool on)
{
    if (m_enabled == on)
        return;
    m_enabled = on;
    update();
}

void ZELShadowWidget::paintEvent(QPaintEvent *event)
{
    if (!m_enabled || !layout())
        return;
    const QMargins margins = layout()->contentsMargins();
    const int depth = qMin(qMin(margins.left(), margins.right()), qMin(margins.top(), margins.bottom()));
    if (depth <= 0)
        return;
    const QRect panel = rect().marginsRemoved(margins);
    // Frames repaint only the video area, which the panel covers: nothing to do.
    if (panel.contains(event->rect()))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // Grey fading outward, as a blur of radius `depth` around the panel.
    for (int i = 1; i <= depth; ++i) {
        QColor c(Qt::gray);
        c.setAlpha(90 * (depth - i + 1) / (depth * (depth + 1) / 2 + depth));
        painter.setPen(QPen(c, 1));
        const QRectF ring = QRectF(panel).adjusted(-i + 0.5, -i + 0.5, i - 0.5, i - 0.5);
        painter.drawRoundedRect(ring, 5 + i, 5 + i);
    }
}
