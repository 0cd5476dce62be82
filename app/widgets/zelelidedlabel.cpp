#include "zelelidedlabel.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

ZELElidedLabel::ZELElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

QRect ZELElidedLabel::textRoom() const
{
    const int inset = margin() + qMax(0, indent());
    return contentsRect().adjusted(inset, margin(), -inset, -margin());
}

QString ZELElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, qMax(0, textRoom().width()));
}

QSize ZELElidedLabel::minimumSizeHint() const
{
    // Room for the ellipsis alone: the layout may give the name less than
    // its whole width, and the rest of the row keeps its place.
    const QSize hint = QLabel::minimumSizeHint();
    const int inset = 2 * (margin() + qMax(0, indent())) + contentsMargins().left() + contentsMargins().right();
    return QSize(qMin(hint.width(), fontMetrics().horizontalAdvance(QChar(0x2026)) + inset), hint.height());
}

bool ZELElidedLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (shownText() != text())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

void ZELElidedLabel::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, textRoom(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}
