// Pictures of the screens under test, for a person to look at: each widget
// test saves what the user would see into the build folder's screens/.
#pragma once

#include <QString>
#include <QStringList>

class QImage;
class QWidget;

namespace testkit {

// The folder the pictures go to (made on first use).
QString screensDir();

// Saves w.grab() as "<screens folder>/<name>.png"; false when it could not.
// Every picture is also a check that no text in it is cut: a clipped text
// (clippedTexts below) fails the running test and makes the result false.
bool saveScreen(QWidget *w, const QString &name);

// The program gives itself one application style sheet (menus, check boxes,
// scroll bars) once its main window is up; a test of a screen met after that
// point puts it on too, after it has set the scale.
void useProgramStyle();

// The visible labels, push and tool buttons and check boxes under w (w
// included) whose one-line text is wider or taller than the room they draw it
// in, each as "<object name> \"<text>\": text WxH in WxH"; empty when every
// text fits. Word-wrapped and rich-text labels are left out; a widget that
// shortens its text itself is checked with the text it draws.
QStringList clippedTexts(QWidget *w);

// The darkest grey (qGray) of a picture, its outer inset pixels left out:
// how dark the darkest ink of a text is, whatever its colour.
int darkestGrey(const QImage &image, int inset = 0);

} // namespace testkit
