// What the player tests share: mouse, key and input-method events as the
// window system sends them (a double click is press, release, double click,
// release), and the touches a test control object received, as text.
#pragma once

#include <QEvent>
#include <QPoint>
#include <QString>
#include <QStringList>

class QWidget;

namespace playertest {

void sendMouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton,
               Qt::MouseButtons held = Qt::NoButton);
void click(QWidget *target, const QPoint &pos);
void doubleClick(QWidget *target, const QPoint &pos);
// Press at `from`, move through `steps` points to `to`, release there.
void drag(QWidget *target, const QPoint &from, const QPoint &to, int steps = 3);
void sendKey(QWidget *target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             bool autoRepeat = false);
// Key steps, separated by spaces: "+X" press, "-X" release, "~X" the release
// and press of an auto-repeat, "out" the keyboard leaves the target. X is A
// (code 65), or U or L, two keys without a virtual-key code (code 0).
void playKeys(QWidget *target, const QString &steps);
// Rows of keys held and let go: the columns "steps" (for playKeys) and "sent"
// (the key calls that reach the phone, joined by ",").
void heldKeyRows();
void commitText(QWidget *target, const QString &text);

// The touches among a test control object's calls ("mouse 1 0.2,0.2"), as
// "1@0.20,0.20 2@0.20,0.20": action, then the point to two decimals.
QString touchesIn(const QStringList &calls);

} // namespace playertest
