#include "zelshrinkingparts.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollBar>

namespace {

// Before a layout has placed the widget its width is Qt's default, not one
// the text or the picture will have.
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

ZELFittedPicture::ZELFittedPicture(QWidget *parent)
    : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize ZELFittedPicture::pictureSize() const
{
    const QPixmap picture = pixmap(Qt::ReturnByValue);
    return picture.isNull() ? QSize(0, 0) : picture.size() / picture.devicePixelRatio();
}

// At its own size; narrower than that, as high as the picture scaled to the
// width (a new width asks the layout again, resizeEvent).
QSize ZELFittedPicture::sizeHint() const
{
    const QSize own = pictureSize();
    if (own.isEmpty() || !placedByLayout(this))
        return own;
    m_hintWidth = width();
    if (m_hintWidth >= own.width())
        return own;
    return QSize(own.width(), (own.height() * m_hintWidth + own.width() - 1) / own.width());
}

// The picture is the part that gives way first, down to a quarter of its
// height: smaller it would be a speck, and the text rather scrolls.
QSize ZELFittedPicture::minimumSizeHint() const
{
    return QSize(0, pictureSize().height() / 4);
}

QRect ZELFittedPicture::pictureRect() const
{
    const QSize own = pictureSize();
    if (own.isEmpty())
        return QRect();
    const QSize drawn = own.width() <= width() && own.height() <= height()
                            ? own
                            : own.scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
}

void ZELFittedPicture::paintEvent(QPaintEvent *)
{
    const QPixmap picture = pixmap(Qt::ReturnByValue);
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(pictureRect(), picture);
}

void ZELFittedPicture::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (width() != m_hintWidth)
        updateGeometry();
}
