// Pictures of the screens under test, for a person to look at: each widget
// test saves what the user would see into the build folder's screens/.
#pragma once

#include <QString>

class QWidget;

namespace testkit {

// The folder the pictures go to (made on first use).
QString screensDir();

// Saves w.grab() as "<screens folder>/<name>.png"; false when it could not.
bool saveScreen(QWidget *w, const QString &name);

} // namespace testkit
