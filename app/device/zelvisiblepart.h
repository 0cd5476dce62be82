// What part of a widget shows through the widgets around it (a scroll area's
// viewport, the window), and a watch that reports each time that part may
// have changed: the widget or a widget around it moved, was resized or shown,
// as when a scroll area scrolls, the window grows or a row above expands.
// Views that make their children only for the part on screen follow it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVector>

#include <functional>

class QWidget;

class ZELVisiblePart : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELVisiblePart)

public:
    // A child of widget; reports nothing until following.
    ZELVisiblePart(QWidget *widget, std::function<void()> changed);

    void setFollowing(bool on);
    bool isFollowing() const { return m_following; }

    // The part of the widget inside each widget around it up to its window,
    // in the widget's own coordinates; empty while the widget is hidden.
    static QRect of(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchAround();
    void unwatch();

    QWidget *m_widget;
    std::function<void()> m_changed;
    QVector<QPointer<QWidget>> m_watched;
    bool m_following = false;
};
