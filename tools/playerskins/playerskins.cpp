// Draws the player window's skin images into a source/ folder: its title bar
// buttons, the tool bar icons, the side keys and the shake picture. Plain
// line drawings in the program's greys, at twice their design size so they
// stay sharp when the UI scale enlarges them.
//
//   tools/draw-player-skins.sh     (builds this and redraws source/)
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <QtMath>

#include <functional>

namespace {

const QColor kGrey(0x8c, 0x8c, 0x8c);
const QColor kDark(0x59, 0x59, 0x59);
const QColor kBlue(0x3A, 0x7B, 0xFD);

QString g_root;
int g_failures = 0;

void draw(const QString &path, QSize size, const std::function<void(QPainter &)> &paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        paint(p);
    }
    const QString file = QDir(g_root).filePath(path);
    QDir().mkpath(QFileInfo(file).path());
    if (!image.save(file)) {
        QTextStream(stderr) << "could not write " << file << "\n";
        ++g_failures;
    }
}

void pen(QPainter &p, const QColor &colour, qreal width)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
}

// An open circle from `start` degrees over `span` degrees with an arrow head
// at its end, on a 32 x 32 canvas.
void circularArrow(QPainter &p, int start, int span)
{
    pen(p, kDark, 2.6);
    const QRectF ring(7, 7, 18, 18);
    p.drawArc(ring, start * 16, span * 16);
    const qreal end = qDegreesToRadians(qreal(start + span));
    const QPointF tip(16 + 9 * qCos(end), 16 - 9 * qSin(end));
    const qreal dir = span > 0 ? 1 : -1;
    const QPointF along(-qSin(end) * dir, -qCos(end) * dir); // direction of travel
    const QPointF side(qCos(end), -qSin(end));
    p.drawLine(tip, tip - along * 5 + side * 4);
    p.drawLine(tip, tip - along * 5 - side * 4);
}

void speaker(QPainter &p)
{
    pen(p, kDark, 2.4);
    QPainterPath body;
    body.moveTo(5, 13);
    body.lineTo(10, 13);
    body.lineTo(16, 8);
    body.lineTo(16, 24);
    body.lineTo(10, 19);
    body.lineTo(5, 19);
    body.closeSubpath();
    p.drawPath(body);
}

void phoneOutline(QPainter &p, const QRectF &r, const QColor &colour, qreal width)
{
    pen(p, colour, width);
    p.drawRoundedRect(r, r.width() / 6, r.width() / 6);
    p.drawLine(QPointF(r.center().x() - r.width() / 8, r.bottom() - r.height() / 10),
               QPointF(r.center().x() + r.width() / 8, r.bottom() - r.height() / 10));
}

void drawTitleButtons()
{
    draw("skin/main_min.png", {28, 28}, [](QPainter &p) {
        pen(p, kGrey, 2.6);
        p.drawLine(QPointF(6, 14), QPointF(22, 14));
    });
    draw("skin/main_max.png", {28, 28}, [](QPainter &p) {
        pen(p, kGrey, 2.6);
        p.drawRect(QRectF(6, 6, 16, 16));
    });
    draw("skin/restore.png", {28, 28}, [](QPainter &p) {
        pen(p, kGrey, 2.4);
        p.drawRect(QRectF(5, 10, 13, 13));
        p.drawPolyline(QPolygonF(QVector<QPointF>{QPointF(10, 10), QPointF(10, 5), QPointF(23, 5), QPointF(23, 18), QPointF(18, 18)}));
    });
    // A pin: upright when the window may go behind others, blue when it stays on top.
    auto pin = [](QPainter &p, const QColor &colour, bool fixed) {
        p.translate(14, 14);
        if (!fixed)
            p.rotate(45);
        pen(p, colour, 2.4);
        p.drawRoundedRect(QRectF(-4, -10, 8, 9), 1.5, 1.5);
        p.drawLine(QPointF(-8, -1), QPointF(8, -1));
        p.drawLine(QPointF(0, -1), QPointF(0, 10));
    };
    draw("skin/toped.png", {28, 28}, [&](QPainter &p) { pin(p, kGrey, false); });
    draw("skin/untop.png", {28, 28}, [&](QPainter &p) { pin(p, kBlue, true); });
}

void drawToolIcons()
{
    draw("skin/player/restart.png", {32, 32}, [](QPainter &p) {
        circularArrow(p, 110, -320);
        pen(p, kDark, 2.6);
        p.drawLine(QPointF(16, 4), QPointF(16, 13));
    });
    draw("skin/player/reset.png", {32, 32}, [](QPainter &p) {
        circularArrow(p, 60, 300);
        pen(p, kDark, 2.2);
        p.drawLine(QPointF(16, 11), QPointF(16, 16));
        p.drawLine(QPointF(16, 16), QPointF(20, 19));
    });
    draw("skin/player/direct.png", {32, 32}, [](QPainter &p) {
        phoneOutline(p, QRectF(5, 9, 13, 20), kDark, 2.2);
        pen(p, kDark, 2.2);
        p.drawArc(QRectF(14, 3, 14, 14), 0, 90 * 16);
        p.drawLine(QPointF(28, 10), QPointF(25, 7));
        p.drawLine(QPointF(28, 10), QPointF(30.5, 6.5));
    });
    draw("skin/player/screenShort.png", {32, 32}, [](QPainter &p) {
        pen(p, kDark, 2.4);
        p.drawPolyline(QPolygonF(QVector<QPointF>{QPointF(9, 3), QPointF(9, 23), QPointF(29, 23)}));
        p.drawPolyline(QPolygonF(QVector<QPointF>{QPointF(3, 9), QPointF(23, 9), QPointF(23, 29)}));
    });
    draw("skin/player/add.png", {32, 32}, [](QPainter &p) {
        speaker(p);
        p.drawLine(QPointF(20, 16), QPointF(28, 16));
        p.drawLine(QPointF(24, 12), QPointF(24, 20));
    });
    draw("skin/player/reduce.png", {32, 32}, [](QPainter &p) {
        speaker(p);
        p.drawLine(QPointF(20, 16), QPointF(28, 16));
    });
    draw("skin/player/shake.png", {32, 32}, [](QPainter &p) {
        phoneOutline(p, QRectF(10, 5, 12, 22), kDark, 2.2);
        pen(p, kDark, 2.0);
        p.drawArc(QRectF(3, 10, 6, 12), 110 * 16, 140 * 16);
        p.drawArc(QRectF(23, 10, 6, 12), -70 * 16, 140 * 16);
    });
    draw("skin/player/video.png", {32, 32}, [](QPainter &p) {
        pen(p, kDark, 2.4);
        p.drawRoundedRect(QRectF(3, 9, 18, 14), 3, 3);
        p.drawPolygon(QPolygonF(QVector<QPointF>{QPointF(21, 14), QPointF(29, 10), QPointF(29, 22), QPointF(21, 18)}));
    });
}

void drawSideKeys()
{
    draw("skin/player/return.png", {48, 48}, [](QPainter &p) {
        pen(p, kDark, 3.2);
        p.drawPolygon(QPolygonF(QVector<QPointF>{QPointF(12, 24), QPointF(34, 11), QPointF(34, 37)}));
    });
    draw("skin/player/home.png", {48, 48}, [](QPainter &p) {
        pen(p, kDark, 3.2);
        p.drawEllipse(QRectF(10, 10, 28, 28));
    });
    draw("skin/player/menu.png", {48, 48}, [](QPainter &p) {
        pen(p, kDark, 3.2);
        p.drawRoundedRect(QRectF(11, 11, 26, 26), 3, 3);
    });
}

void drawShakePicture()
{
    draw("skin/shake.png", {120, 120}, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 150));
        p.drawRoundedRect(QRectF(0, 0, 120, 120), 16, 16);
        p.setBrush(Qt::NoBrush);
        p.translate(60, 60);
        p.rotate(-15);
        phoneOutline(p, QRectF(-17, -30, 34, 60), Qt::white, 4);
        p.resetTransform();
        pen(p, Qt::white, 4);
        p.drawArc(QRectF(14, 36, 18, 48), 110 * 16, 140 * 16);
        p.drawArc(QRectF(88, 36, 18, 48), -70 * 16, 140 * 16);
    });
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: playerskins <source folder>\n";
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    drawTitleButtons();
    drawToolIcons();
    drawSideKeys();
    drawShakePicture();
    return g_failures == 0 ? 0 : 1;
}
