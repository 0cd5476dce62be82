// Draws the main window's navigation icons into a source/ folder: the phone of
// the device page and the bag of the shop page. Line drawings in the
// program's dark grey, at twice their design size so they stay sharp when the
// UI scale enlarges them.
//
//   tools/draw-main-skins.sh     (builds this and redraws source/)
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <functional>

namespace {

const QColor kDark(0x35, 0x35, 0x35);

int draw(const QString &root, const QString &path, QSize size, const std::function<void(QPainter &)> &paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(kDark, 2.6);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        paint(p);
    }
    const QString file = QDir(root).filePath(path);
    QDir().mkpath(QFileInfo(file).path());
    if (image.save(file))
        return 0;
    QTextStream(stderr) << "could not write " << file << "\n";
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: mainskins <source folder>\n";
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    int failures = 0;
    // A phone, 14 x 22 at design size.
    failures += draw(root, QStringLiteral("skin/device.png"), QSize(28, 44), [](QPainter &p) {
        p.drawRoundedRect(QRectF(2.5, 2.5, 23, 39), 4, 4);
        p.drawLine(QPointF(10, 36), QPointF(18, 36));
        p.drawLine(QPointF(11, 7), QPointF(17, 7));
    });
    // A shopping bag, 24 x 24 at design size.
    failures += draw(root, QStringLiteral("skin/shop.png"), QSize(48, 48), [](QPainter &p) {
        p.drawRoundedRect(QRectF(7, 15, 34, 29), 3, 3);
        p.drawArc(QRectF(15, 5, 18, 20), 0, 180 * 16);
        p.drawPoint(QPointF(17, 22));
        p.drawPoint(QPointF(31, 22));
    });
    return failures == 0 ? 0 : 1;
}
