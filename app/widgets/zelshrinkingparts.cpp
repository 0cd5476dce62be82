#include "zelshrinkingparts.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QScrollBar>

namespace {

// Before a layout has placed the widget its width is Qt's default, not one
// the text will have.
bool placedByLayout(const QWidget *widget)
{
    return widget->testAttribute(Qt::WA_Resized);
}

} // namespace

ZELScrollingText::ZELScrollingText(QLabel *label, QWidget *parent)
    : QScrollArea(parent)
    , m_label(label)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    label->setWordWrap(true);
    setWidget(label);
    // The text lies on the popup's own background, as a label of its own did.
    label->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// The whole text at the width the layout gives, so where there is room the
// text reads as a plain wrapped label would. The lines depend on the width:
// a new width asks the layout again (resizeEvent).
QSize ZELScrollingText::sizeHint() const
{
    const int frame = 2 * frameWidth();
    const QSize own = m_label->sizeHint();
    int height = own.height();
    if (placedByLayout(this)) {
        m_hintWidth = contentsRect().width();
        const int forWidth = m_label->heightForWidth(m_hintWidth);
        if (forWidth >= 0)
            height = forWidth;
    }
    return QSize(own.width() + frame, height + frame);
}

// The whole text: as long as its layout can give every part the room it
// needs, the text shows whole and something else gives way. A layout with
// less than that takes from its biggest part first, the text, which then
// scrolls.
QSize ZELScrollingText::minimumSizeHint() const
{
    const int frame = 2 * frameWidth();
    return QSize(m_label->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() + frame,
                 sizeHint().height());
}

void ZELScrollingText::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    showBarIfNeeded();
    if (contentsRect().width() != m_hintWidth)
        updateGeometry();
}

// The bar shows exactly when the text at the whole width is taller than the
// room. Left to the scroll area, a bar that showed once (while the layout
// was still settling) stayed: the text, narrowed by the bar, was then too
// tall for the room it would have fitted without it.
void ZELScrollingText::showBarIfNeeded()
{
    const QSize room = contentsRect().size();
    const int needed = m_label->heightForWidth(room.width());
    const bool fits = needed < 0 || needed <= room.height();
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

// A new text reaches the label's holder, the viewport, as a layout request:
// the scroll area itself asks for its new room then, and lays the text out
// again in the room it has.
bool ZELScrollingText::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        showBarIfNeeded();
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
    return QScrollArea::viewportEvent(event);
}
