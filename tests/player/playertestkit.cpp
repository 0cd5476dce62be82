#include "playertestkit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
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

void sendKey(QWidget *target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &event);
}

void playKeys(QWidget *target, const QString &steps)
{
    const QHash<QChar, int> keys{{QLatin1Char('A'), Qt::Key_A},
                                 {QLatin1Char('U'), Qt::Key_unknown},
                                 {QLatin1Char('L'), Qt::Key_Launch2}};
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("out")) {
            QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(target, &focusOut);
            continue;
        }
        QVERIFY2(step.size() == 2 && keys.contains(step.at(1)), qPrintable(step));
        const int key = keys.value(step.at(1));
        switch (step.at(0).unicode()) {
        case '+':
            sendKey(target, QEvent::KeyPress, key);
            break;
        case '-':
            sendKey(target, QEvent::KeyRelease, key);
            break;
        case '~':
            sendKey(target, QEvent::KeyRelease, key, Qt::NoModifier, true);
            sendKey(target, QEvent::KeyPress, key, Qt::NoModifier, true);
            break;
        default:
            QFAIL(qPrintable(step));
        }
    }
}

void heldKeyRows()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("sent");
    QTest::newRow("two keys without a code, let go in turn")
        << "+U +L -U -L" << "key 1 0,key 1 0,key 2 0,key 2 0";
    QTest::newRow("two keys without a code, the keyboard goes")
        << "+U +L out out" << "key 1 0,key 1 0,key 2 0,key 2 0";
    QTest::newRow("one let go, the other held when the keyboard goes")
        << "+U +L -L out" << "key 1 0,key 1 0,key 2 0,key 2 0";
    QTest::newRow("a release beyond the presses is not the phone's")
        << "+U -U -L" << "key 1 0,key 2 0";
    QTest::newRow("auto-repeat keeps the key down")
        << "+U ~U -U out" << "key 1 0,key 2 0,key 1 0,key 2 0";
    QTest::newRow("auto-repeat of a key pressed elsewhere")
        << "~U -U -U" << "key 1 0,key 2 0";
    QTest::newRow("a key with a code beside them")
        << "+U +A -U -A" << "key 1 0,key 1 65,key 2 0,key 2 65";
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
