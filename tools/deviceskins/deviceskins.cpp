// Draws the device page's skin images into a source/ folder: the tool bar and
// list icons, the column toggles and the orientation icons (the on/off switch
// and the drop-down arrow come from tools/skinpainter). Plain line drawings in the page's text colour, at twice the
// size they are shown at, so they stay sharp when the UI scale enlarges them.
//
//   tools/draw-device-skins.sh     (builds this and redraws source/)
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <functional>

namespace {

const QColor kInk(0x35, 0x35, 0x35);

QString g_root;
int g_failures = 0;

using Paint = std::function<void(QPainter &)>;

// A 28 x 28 canvas (an icon shown at 14 x 14) unless said otherwise.
void draw(const QString &name, const Paint &paint, QSize size = QSize(28, 28))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        paint(p);
    }
    const QString file = QDir(g_root).filePath(QStringLiteral("skin/devicelist/") + name);
    QDir().mkpath(QFileInfo(file).path());
    if (!image.save(file)) {
        QTextStream(stderr) << "could not write " << file << "\n";
        ++g_failures;
    }
}

// An open circle with an arrow head at its end: refresh, reboot, reset.
void circleArrow(QPainter &p, bool clockwise)
{
    const QRectF ring(5, 5, 18, 18);
    p.drawArc(ring, clockwise ? 60 * 16 : 120 * 16, clockwise ? -300 * 16 : 300 * 16);
    QPainterPath head;
    if (clockwise) {
        head.moveTo(18.5, 2.5);
        head.lineTo(18.5, 8.5);
        head.lineTo(24.5, 8.5);
    } else {
        head.moveTo(9.5, 2.5);
        head.lineTo(9.5, 8.5);
        head.lineTo(3.5, 8.5);
    }
    p.drawPath(head);
}

void chevrons(QPainter &p, bool right)
{
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (qreal x : {12.0, 22.0}) {
        QPainterPath v;
        const qreal dx = right ? -6 : 6;
        v.moveTo(x + dx, 10);
        v.lineTo(x, 20);
        v.lineTo(x + dx, 30);
        p.drawPath(v);
    }
}

void phoneOutline(QPainter &p, QRectF body)
{
    p.drawRoundedRect(body, 3, 3);
    p.drawPoint(body.center().x(), body.bottom() - 3);
}

void codeMark(QPainter &p)
{
    QPainterPath marks;
    marks.moveTo(9, 8);
    marks.lineTo(3, 14);
    marks.lineTo(9, 20);
    marks.moveTo(19, 8);
    marks.lineTo(25, 14);
    marks.lineTo(19, 20);
    p.drawPath(marks);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: deviceskins <source folder>\n";
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);

    draw(QStringLiteral("serch.png"), [](QPainter &p) {
        p.drawEllipse(QRectF(4, 4, 15, 15));
        p.drawLine(QPointF(17, 17), QPointF(24, 24));
    });
    draw(QStringLiteral("addgroup.png"), [](QPainter &p) {
        p.drawRoundedRect(QRectF(3, 3, 22, 22), 4, 4);
        p.drawLine(QPointF(14, 9), QPointF(14, 19));
        p.drawLine(QPointF(9, 14), QPointF(19, 14));
    });
    draw(QStringLiteral("refreshlist.png"), [](QPainter &p) { circleArrow(p, true); });
    draw(QStringLiteral("restart.png"), [](QPainter &p) {
        p.drawArc(QRectF(5, 6, 18, 18), 120 * 16, 300 * 16);
        p.drawLine(QPointF(14, 3), QPointF(14, 13));
    });
    draw(QStringLiteral("recover.png"), [](QPainter &p) { circleArrow(p, false); });
    draw(QStringLiteral("selectdevice.png"), [](QPainter &p) {
        p.drawRoundedRect(QRectF(3, 3, 22, 22), 4, 4);
        QPainterPath tick;
        tick.moveTo(8, 14);
        tick.lineTo(12.5, 18.5);
        tick.lineTo(20, 9.5);
        p.drawPath(tick);
    });
    draw(QStringLiteral("file.png"), [](QPainter &p) {
        QPainterPath cloud;
        cloud.moveTo(8, 21);
        cloud.arcTo(QRectF(3, 12, 10, 9), 270, -180);
        cloud.arcTo(QRectF(8, 6, 13, 12), 180, -170);
        cloud.arcTo(QRectF(16, 12, 9, 9), 90, -180);
        cloud.closeSubpath();
        p.drawPath(cloud);
    });
    draw(QStringLiteral("batch.png"), [](QPainter &p) {
        for (qreal x : {4.0, 16.0})
            for (qreal y : {4.0, 16.0})
                p.drawRoundedRect(QRectF(x, y, 8, 8), 2, 2);
    });
    draw(QStringLiteral("move.png"), [](QPainter &p) {
        p.drawRoundedRect(QRectF(3, 7, 16, 16), 3, 3);
        p.drawLine(QPointF(11, 15), QPointF(25, 4));
        QPainterPath head;
        head.moveTo(18, 4);
        head.lineTo(25, 4);
        head.lineTo(25, 11);
        p.drawPath(head);
    });
    draw(QStringLiteral("openDev.png"), [](QPainter &p) {
        codeMark(p);
        p.drawLine(QPointF(16, 6), QPointF(12, 22));
    });
    draw(QStringLiteral("closeDev.png"), [](QPainter &p) {
        codeMark(p);
        p.drawLine(QPointF(5, 24), QPointF(23, 4));
    });
    draw(QStringLiteral("devDetail.png"), [](QPainter &p) {
        p.drawRoundedRect(QRectF(4, 3, 20, 22), 3, 3);
        for (qreal y : {9.0, 14.0, 19.0})
            p.drawLine(QPointF(9, y), QPointF(19, y));
    });
    draw(QStringLiteral("hor.png"), [](QPainter &p) { phoneOutline(p, QRectF(2, 3, 26, 16)); }, QSize(30, 22));
    draw(QStringLiteral("ver.png"), [](QPainter &p) { phoneOutline(p, QRectF(3, 2, 16, 26)); }, QSize(22, 30));
    draw(QStringLiteral("showWid.png"), [](QPainter &p) { chevrons(p, true); }, QSize(40, 40));
    draw(QStringLiteral("hideWid.png"), [](QPainter &p) { chevrons(p, false); }, QSize(40, 40));
    return g_failures == 0 ? 0 : 1;
}
