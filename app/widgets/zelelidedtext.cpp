#include "zelelidedtext.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolTip>

namespace {

const QChar kEllipsis(0x2026);

// The whole text as the tip while it is drawn shortened; a tip of the
// widget's own takes precedence. True when the event was a tip request.
bool wholeTextTip(QWidget *widget, QEvent *event, const QString &shown, const QString &whole)
{
    if (event->type() != QEvent::ToolTip || !widget->toolTip().isEmpty())
        return false;
    if (shown != whole)
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), whole, widget);
    else
        QToolTip::hideText();
    return true;
}

} // namespace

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
    const QMargins frame = contentsMargins();
    const int inset = 2 * (margin() + qMax(0, indent())) + frame.left() + frame.right();
    return QSize(qMin(hint.width(), fontMetrics().horizontalAdvance(kEllipsis) + inset), hint.height());
}

bool ZELElidedLabel::event(QEvent *event)
{
    if (wholeTextTip(this, event, shownText(), text()))
        return true;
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

ZELElidedCheckBox::ZELElidedCheckBox(QWidget *parent)
    : QCheckBox(parent)
{
}

QRect ZELElidedCheckBox::textRoom() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
}

QString ZELElidedCheckBox::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, qMax(0, textRoom().width()), Qt::TextShowMnemonic);
}

QSize ZELElidedCheckBox::minimumSizeHint() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = kEllipsis;
    const QSize least = style()->sizeFromContents(QStyle::CT_CheckBox, &option,
                                                  fontMetrics().size(Qt::TextShowMnemonic, option.text), this);
    const QSize hint = QCheckBox::minimumSizeHint();
    return QSize(qMin(hint.width(), least.width()), hint.height());
}

bool ZELElidedCheckBox::event(QEvent *event)
{
    if (wholeTextTip(this, event, shownText(), text()))
        return true;
    return QCheckBox::event(event);
}

void ZELElidedCheckBox::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QCheckBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shown;
    painter.drawControl(QStyle::CE_CheckBox, option);
}
