#include "zelscreenshotsaver.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <QTransform>

namespace zelscreenshot {

namespace {

const QSize kPortraitScreen(720, 1280);

PathChooser &chooserSlot()
{
    static PathChooser chooser;
    return chooser;
}

QString formatOfPath(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("jpeg") ? QStringLiteral("jpg") : suffix;
}

bool sameFormat(const QString &a, const QString &b)
{
    auto norm = [](const QString &f) {
        const QString l = f.toLower();
        return l == QLatin1String("jpeg") ? QStringLiteral("jpg") : l;
    };
    return norm(a) == norm(b);
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool savePicture(const QImage &picture, const QString &path)
{
    const QString format = formatOfPath(path);
    if (picture.isNull() || format.isEmpty() ||
        !QImageWriter::supportedImageFormats().contains(format.toLatin1()))
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, format.toLatin1().constData()))
        return false;
    return writeAll(path, bytes);
}

} // namespace

QString proposedFileName(const QString &cid, qint64 msecs, const QString &format)
{
    static const QString kForbidden = QStringLiteral("\\/:*?\"<>|");
    QString name = QStringLiteral("%1_%2.%3").arg(cid).arg(msecs).arg(format);
    for (QChar &c : name) {
        if (c.unicode() < 0x20 || c == QChar(0x7f) || kForbidden.contains(c))
            c = QLatin1Char('_');
    }
    return name;
}

QString withExtension(const QString &path, const QString &format)
{
    const QString fileName = QFileInfo(path).fileName();
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return path;
    return path.endsWith(QLatin1Char('.')) ? path + format : path + QLatin1Char('.') + format;
}

QImage toWindowOrientation(const QImage &picture, bool landscapeWindow)
{
    if (landscapeWindow && picture.width() < picture.height())
        return picture.transformed(QTransform().rotate(-90));
    return picture;
}

QImage framePicture(const QImage &frame, bool landscapeWindow)
{
    const QImage picture = toWindowOrientation(frame, landscapeWindow);
    if (picture.isNull())
        return picture;
    const QSize screen = picture.width() > picture.height() ? kPortraitScreen.transposed() : kPortraitScreen;
    const QSize fitted = picture.size().scaled(screen, Qt::KeepAspectRatio);
    if (fitted == picture.size())
        return picture;
    return picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool saveFrame(const QImage &frame, bool landscapeWindow, const QString &path)
{
    return savePicture(framePicture(frame, landscapeWindow), path);
}

bool saveEncoded(const QByteArray &data, const QString &format, bool landscapeWindow, const QString &path)
{
    const QImage picture = QImage::fromData(data, format.toLatin1().constData());
    const bool turn = !picture.isNull() && landscapeWindow && picture.width() < picture.height();
    if (!turn && sameFormat(formatOfPath(path), format))
        return writeAll(path, data);
    return savePicture(toWindowOrientation(picture, landscapeWindow), path);
}

QString choosePath(const QString &proposedName)
{
    if (chooserSlot())
        return chooserSlot()(proposedName);
    return QFileDialog::getSaveFileName(nullptr, QCoreApplication::translate("ZELPhonePlayer", "Save File"),
                                        proposedName,
                                        QCoreApplication::translate("ZELPhonePlayer", "Images (*.png *.jpg)"));
}

void setPathChooser(PathChooser chooser)
{
    chooserSlot() = std::move(chooser);
}

} // namespace zelscreenshot
