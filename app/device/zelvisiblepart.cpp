/*
 * Works out which part of a widget shows inside the widgets around it, and calls the given
 * function whenever that part may have changed. setFollowing installs this object as an event
 * filter on the widget and on each widget around it up to its window, and removes the filters
 * again when turned off. The filter calls back on a move, resize or show. On a parent change it
 * first walks the new chain of widgets around it.
 */
#include "zelvisiblepart.h"

#include <QEvent>
#include <QWidget>

ZELVisiblePart::ZELVisiblePart(QWidget *widget, std::function<void()> changed)
    : QObject(widget)
    , m_widget(widget)
    , m_changed(std::move(changed))
{
}

void ZELVisiblePart::setFollowing(bool on)
{
    if (on == m_following)
        return;
    m_following = on;
    if (on)
        watchAround();
    else
        unwatch();
}

QRect ZELVisiblePart::of(const QWidget *widget)
{
    if (!widget->isVisible())
        return QRect();
    QRect part = widget->rect();
    QPoint offset; // of widget in the coordinates of the one around it
    // Each step brings the parent's rect into the widget's own coordinates: a widget 500 high at y
    // -100 in a viewport 200 high keeps its rows 100 to 299.
    for (const QWidget *inner = widget; !inner->isWindow() && inner->parentWidget(); inner = inner->parentWidget()) {
        offset += inner->pos();
        part &= inner->parentWidget()->rect().translated(-offset);
        if (part.isEmpty())
            return QRect();
    }
    return part;
}

void ZELVisiblePart::watchAround()
{
    unwatch();
    for (QWidget *w = m_widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
    }
}

void ZELVisiblePart::unwatch()
{
    for (const QPointer<QWidget> &w : qAsConst(m_watched))
        if (w)
            w->removeEventFilter(this);
    m_watched.clear();
}

bool ZELVisiblePart::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        // The widgets around are others now. Not from within the filter:
        // the watched widget is still walking its filters.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_following) {
                    watchAround();
                    m_changed();
                }
            },
            Qt::QueuedConnection);
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        m_changed();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
