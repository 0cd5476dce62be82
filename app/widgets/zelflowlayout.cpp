#include "zelflowlayout.h"

#include <QApplication>
#include <QWidget>

ZELFlowLayout::ZELFlowLayout(QWidget *parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent)
    , m_hSpacing(hSpacing)
    , m_vSpacing(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

ZELFlowLayout::~ZELFlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void ZELFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *ZELFlowLayout::itemAt(int index) const
{
    return m_items.value(index, nullptr);
}

QLayoutItem *ZELFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

int ZELFlowLayout::count() const
{
    return m_items.size();
}

QSize ZELFlowLayout::sizeHint() const
{
    // No preferred width: the height for a width comes from heightForWidth.
    int height = 0;
    for (const QLayoutItem *item : m_items)
        height = qMax(height, item->sizeHint().height());
    return QSize(-1, height);
}

Qt::Orientations ZELFlowLayout::expandingDirections() const
{
    return {};
}

void ZELFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrangeItems(rect, false);
}

bool ZELFlowLayout::hasHeightForWidth() const
{
    return true;
}

int ZELFlowLayout::heightForWidth(int width) const
{
    return arrangeItems(QRect(0, 0, width, 0), true);
}

int ZELFlowLayout::horizontalSpacing() const
{
    return m_hSpacing >= 0 ? m_hSpacing : styleSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int ZELFlowLayout::verticalSpacing() const
{
    return m_vSpacing >= 0 ? m_vSpacing : styleSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int ZELFlowLayout::styleSpacing(QStyle::PixelMetric metric) const
{
    QObject *owner = parent();
    if (!owner)
        return -1;
    if (owner->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(owner);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    return static_cast<QLayout *>(owner)->spacing();
}

// The style's gap between two push buttons. A spacer or a nested layout has
// no style of its own: it takes the style of the widget the layout sits on.
int ZELFlowLayout::gapBetweenButtons(QLayoutItem *item, Qt::Orientation orientation) const
{
    const QWidget *widget = item->widget();
    if (!widget)
        widget = parentWidget();
    const QStyle *style = widget ? widget->style() : QApplication::style();
    return style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, orientation);
}

int ZELFlowLayout::arrangeItems(const QRect &rect, bool testOnly) const
{
    int left, top, right, bottom;
    getContentsMargins(&left, &top, &right, &bottom);
    const QRect effective = rect.adjusted(left, top, -right, -bottom);
    int x = effective.x();
    int y = effective.y();
    int lineHeight = 0;

    for (QLayoutItem *item : m_items) {
        int hGap = horizontalSpacing();
        if (hGap == -1)
            hGap = gapBetweenButtons(item, Qt::Horizontal);
        int vGap = verticalSpacing();
        if (vGap == -1)
            vGap = gapBetweenButtons(item, Qt::Vertical);

        const QSize size = item->sizeHint();
        int nextX = x + size.width() + hGap;
        // The first item of a line stays on it, however wide.
        if (x + size.width() > effective.right() && lineHeight > 0) {
            x = effective.x();
            y = y + lineHeight + vGap;
            nextX = x + size.width() + hGap;
            lineHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), size));
        x = nextX;
        lineHeight = qMax(lineHeight, size.height());
    }
    return y + lineHeight - rect.y() + bottom;
}
