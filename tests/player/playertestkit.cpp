#include "playertestkit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QtTest>

namespace playertest {

void sendMouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void click(QWidget *target, const QPoint &pos)
{
    sendMouse(target, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

void doubleClick(QWidget *target, const QPoint &pos)
{
    click(target, pos);
    sendMouse(target, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

void drag(QWidget *target, const QPoint &from, const QPoint &to, int steps)
{
    sendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = from + (to - from) * i / steps;
        sendMouse(target, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    }
    sendMouse(target, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void sendKey(QWidget *target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(type, key, modifiers);
    QApplication::sendEvent(target, &event);
}

void commitText(QWidget *target, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(target, &event);
}

QString touchesIn(const QStringList &calls)
{
    QStringList out;
    for (const QString &call : calls) {
        if (!call.startsWith(QLatin1String("mouse ")))
            continue;
        const QStringList parts = call.split(QLatin1Char(' '));
        const QStringList xy = parts.value(2).split(QLatin1Char(','));
        out << QStringLiteral("%1@%2,%3")
                   .arg(parts.value(1))
                   .arg(xy.value(0).toDouble(), 0, 'f', 2)
                   .arg(xy.value(1).toDouble(), 0, 'f', 2);
    }
    return out.join(QLatin1Char(' '));
}

} // namespace playertest
