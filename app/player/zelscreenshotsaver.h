// Saving the screenshots a player window receives: the name proposed in the
// save dialog, the extension a typed name gets, the picture as it is saved
// (the window's orientation, the phone screen's aspect ratio) and the writing
// itself, whose failure is reported. The dialog can be replaced, for tests.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

namespace zelscreenshot {

// "<phone id>_<msecs>.<format>", with characters that no file name may hold
// (path separators, Windows' reserved ones, control characters) replaced by "_".
QString proposedFileName(const QString &cid, qint64 msecs, const QString &format);

// The path with "." and the format appended when its file name has no
// extension (a folder name with a dot does not count).
QString withExtension(const QString &path, const QString &format);

// A picture turned to the window's orientation: a portrait picture in a
// landscape window is turned by -90 degrees, as the window showed it; a
// landscape picture stays landscape.
QImage toWindowOrientation(const QImage &picture, bool landscapeWindow);

// A frame as saved: in the window's orientation, scaled to fit the phone
// screen (720 x 1280 or 1280 x 720) with its aspect ratio kept.
QImage framePicture(const QImage &frame, bool landscapeWindow);

// Both write the whole file or nothing; false when the picture could not be
// written in the format of the path's extension.
bool saveFrame(const QImage &frame, bool landscapeWindow, const QString &path);
// Encoded bytes from the streaming SDK ("jpg" or "png"): written unchanged
// when neither a turn nor another format is needed, else decoded and saved.
bool saveEncoded(const QByteArray &data, const QString &format, bool landscapeWindow, const QString &path);

// Asks the user where to save; an empty path when cancelled.
using PathChooser = std::function<QString(const QString &proposedName)>;
QString choosePath(const QString &proposedName);
// Replaces the save dialog; an empty chooser restores it.
void setPathChooser(PathChooser chooser);

} // namespace zelscreenshot
