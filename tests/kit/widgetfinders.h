// Finders for the popups a test expects the screens to raise: toasts (top-level
// windows of their own) and confirm boxes and popup frames (children of the
// window they cover). Only what is visible counts: a toast whose time is up is
// hidden before it is deleted.
#pragma once

#include <QList>
#include <QStringList>

class QLabel;
class QWidget;
class ZELBasePopupWid;
class ZELConfirmWid;
class ZELToastWid;

namespace testkit {

QList<ZELToastWid *> findToasts();
// The texts of the visible toasts, oldest first.
QStringList toastTexts();

// Confirm boxes, and popup frames, visible anywhere, or only over `over`.
QList<ZELConfirmWid *> findConfirmBoxes(QWidget *over = nullptr);
QList<ZELBasePopupWid *> findPopups(QWidget *over = nullptr);

// The title and message a confirm box shows.
QString confirmTitle(ZELConfirmWid *box);
QString confirmText(ZELConfirmWid *box);
// Clicks the box's OK (accept) or Cancel button with the mouse; false when
// that button is not shown.
bool clickConfirm(ZELConfirmWid *box, bool accept);

// Whether the user can reach a control: shown whole inside its window (no
// part cut off by what holds it) and uppermost at its middle, so a click
// there reaches it.
bool inReach(QWidget *control);
// A click at the middle of a control given to its window as a user's is:
// whatever lies on top there takes it.
void clickThroughWindow(QWidget *control);
// Whether a label shows its whole text: as high as its lines need at its
// width (a one-line text as wide as it is) and nothing of it cut off by what
// holds it.
bool showsWholeText(QLabel *label);

// Deletes every toast and popup frame still around, so one test's popups do
// not leak into the next.
void discardPopups();

} // namespace testkit
