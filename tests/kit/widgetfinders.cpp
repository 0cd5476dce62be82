#include "widgetfinders.h"

#include "zelbasepopupwid.h"
#include "zelconfirmwid.h"
#include "zeltoastwid.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace testkit {

namespace {

template<typename T>
QList<T *> visibleOf(QWidget *over)
{
    QList<T *> found;
    const QWidgetList roots = over ? QWidgetList{over} : QApplication::topLevelWidgets();
    for (QWidget *root : roots) {
        if (auto *self = qobject_cast<T *>(root); self && self->isVisible())
            found.append(self);
        for (T *child : root->findChildren<T *>()) {
            if (child->isVisible())
                found.append(child);
        }
    }
    return found;
}

QString labelText(QWidget *owner, const char *name)
{
    const auto *label = owner ? owner->findChild<QLabel *>(QString::fromLatin1(name)) : nullptr;
    return label ? label->text() : QString();
}

} // namespace

QList<ZELToastWid *> findToasts()
{
    QList<ZELToastWid *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *toast = qobject_cast<ZELToastWid *>(w); toast && toast->isVisible())
            found.append(toast);
    }
    return found;
}

QStringList toastTexts()
{
    QStringList texts;
    for (ZELToastWid *toast : findToasts())
        texts.append(toast->text());
    return texts;
}

QList<ZELConfirmWid *> findConfirmBoxes(QWidget *over)
{
    return visibleOf<ZELConfirmWid>(over);
}

QList<ZELBasePopupWid *> findPopups(QWidget *over)
{
    return visibleOf<ZELBasePopupWid>(over);
}

QString confirmTitle(ZELConfirmWid *box)
{
    return labelText(box, "label_title");
}

QString confirmText(ZELConfirmWid *box)
{
    return labelText(box, "label_content");
}

bool clickConfirm(ZELConfirmWid *box, bool accept)
{
    if (!box)
        return false;
    auto *button = box->findChild<QPushButton *>(accept ? QStringLiteral("pushButton_ok")
                                                        : QStringLiteral("pushButton_cancel"));
    if (!button || !button->isVisible())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

namespace {

QRect inWindow(QWidget *widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// Nothing of the widget is cut off by its parents' edges.
bool shownWhole(QWidget *widget)
{
    return widget->isVisible() && widget->visibleRegion().boundingRect() == widget->rect()
           && widget->window()->rect().contains(inWindow(widget));
}

} // namespace

bool inReach(QWidget *control)
{
    if (!control || !shownWhole(control))
        return false;
    QWidget *window = control->window();
    QWidget *hit = window->childAt(inWindow(control).center());
    return hit && (hit == control || control->isAncestorOf(hit));
}

void clickThroughWindow(QWidget *control)
{
    QWidget *window = control->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow(control).center());
}

bool showsWholeText(QLabel *label)
{
    if (!label || !shownWhole(label))
        return false;
    const QSize needed = label->sizeHint();
    if (label->wordWrap())
        return label->height() >= label->heightForWidth(label->width());
    return label->width() >= needed.width() && label->height() >= needed.height();
}

void discardPopups()
{
    QList<QPointer<QWidget>> doomed;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<ZELToastWid *>(w) || qobject_cast<ZELBasePopupWid *>(w))
            doomed.append(w);
        for (ZELBasePopupWid *frame : w->findChildren<ZELBasePopupWid *>())
            doomed.append(frame);
    }
    // A frame may sit inside another: whichever goes first takes the other.
    for (const QPointer<QWidget> &w : doomed)
        delete w.data();
}

} // namespace testkit
