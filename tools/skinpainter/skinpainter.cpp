// Draws the program's skin images and icon into a source/ folder. The images
// are ours: plain shapes in the program's colours, drawn at twice their design
// size so they stay sharp when the UI scale enlarges them.
//
//   tools/draw-skins.sh            (builds this and redraws source/)
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <functional>

namespace {

const QColor kBlue(0x3A, 0x7B, 0xFD);
const QColor kLightBlue(0x40, 0x96, 0xff);
const QColor kBorder(0xd9, 0xd9, 0xd9);
const QColor kGreen(0x52, 0xc4, 0x1a);
const QColor kOrange(0xfa, 0xad, 0x14);
const QColor kRed(0xff, 0x4d, 0x4f);
const QColor kGrey(0x8c, 0x8c, 0x8c);

QString g_root;
int g_failures = 0;

void draw(const QString &path, QSize size, const std::function<void(QPainter &, QSize)> &paint,
          const char *format = nullptr, QColor background = Qt::transparent)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p, size);
    }
    const QString file = QDir(g_root).filePath(path);
    QDir().mkpath(QFileInfo(file).path());
    const bool jpeg = format && qstrcmp(format, "JPG") == 0;
    const QImage out = jpeg ? image.convertToFormat(QImage::Format_RGB32) : image;
    // PNG reads the quality as a compression level: leave it at the default.
    if (!out.save(file, format, jpeg ? 92 : -1)) {
        QTextStream(stderr) << "could not write " << file << "\n";
        ++g_failures;
    }
}

QPen roundPen(const QColor &colour, qreal width)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void cross(QPainter &p, QRectF box, const QColor &colour, qreal width)
{
    p.setPen(roundPen(colour, width));
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
}

void tick(QPainter &p, QRectF box, const QColor &colour, qreal width)
{
    p.setPen(roundPen(colour, width));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(box.left(), box.top() + box.height() * 0.55);
    path.lineTo(box.left() + box.width() * 0.38, box.bottom());
    path.lineTo(box.right(), box.top());
    p.drawPath(path);
}

void disc(QPainter &p, QSize s, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(1, 1, s.width() - 2, s.height() - 2));
}

void exclamation(QPainter &p, QSize s)
{
    const qreal w = s.width();
    p.setPen(roundPen(Qt::white, w * 0.12));
    p.drawLine(QPointF(w / 2, w * 0.25), QPointF(w / 2, w * 0.56));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(w / 2, w * 0.74), w * 0.07, w * 0.07);
}

void checkBox(QPainter &p, QSize s, const QColor &border, const QColor &fill)
{
    const QRectF box(1, 1, s.width() - 2, s.height() - 2);
    p.setPen(QPen(border, 2));
    p.setBrush(fill);
    p.drawRoundedRect(box, 4, 4);
}

// A phone outline with a dark screen: the shape the program uses wherever a
// phone has no picture yet.
void phoneGlyph(QPainter &p, QRectF body, const QColor &frame, const QColor &screen)
{
    p.setPen(Qt::NoPen);
    p.setBrush(frame);
    const qreal radius = body.width() * 0.14;
    p.drawRoundedRect(body, radius, radius);
    const qreal m = body.width() * 0.08;
    p.setBrush(screen);
    p.drawRoundedRect(body.adjusted(m, m * 2.2, -m, -m * 2.2), radius * 0.4, radius * 0.4);
    p.setBrush(screen.lighter(150));
    p.drawEllipse(QPointF(body.center().x(), body.bottom() - m * 1.1), m * 0.45, m * 0.45);
}

void microphoneGlyph(QPainter &p, QPointF centre, qreal h, const QColor &colour)
{
    const qreal w = h * 0.42;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h * 0.62), w / 2, w / 2);
    p.setPen(roundPen(colour, h * 0.07));
    p.setBrush(Qt::NoBrush);
    const QRectF arc(centre.x() - w * 0.85, centre.y() - h * 0.25, w * 1.7, h * 0.5);
    p.drawArc(arc, 180 * 16, 180 * 16);
    p.drawLine(QPointF(centre.x(), centre.y() + h * 0.25), QPointF(centre.x(), centre.y() + h * 0.42));
    p.drawLine(QPointF(centre.x() - w * 0.5, centre.y() + h * 0.42), QPointF(centre.x() + w * 0.5, centre.y() + h * 0.42));
}

void cameraGlyph(QPainter &p, QPointF centre, qreal h, const QColor &colour)
{
    const qreal w = h * 1.4;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(centre.x() - w / 2, centre.y() - h / 2 + h * 0.15, w, h * 0.8), h * 0.12, h * 0.12);
    p.drawRoundedRect(QRectF(centre.x() - w * 0.18, centre.y() - h / 2, w * 0.36, h * 0.3), h * 0.06, h * 0.06);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(centre.x(), centre.y() + h * 0.55 - h / 2 + h * 0.1), h * 0.24, h * 0.24);
    p.setBrush(colour);
    p.drawEllipse(QPointF(centre.x(), centre.y() + h * 0.55 - h / 2 + h * 0.1), h * 0.13, h * 0.13);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: skinpainter <source folder>\n";
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);

    draw("skin/main_close.png", {28, 28}, [](QPainter &p, QSize s) {
        cross(p, QRectF(QPointF(6, 6), QSizeF(s.width() - 12, s.height() - 12)), kGrey, 2.6);
    });

    draw("skin/toast/succ.png", {32, 32}, [](QPainter &p, QSize s) {
        disc(p, s, kGreen);
        tick(p, QRectF(9, 10.5, 14, 10), Qt::white, 3);
    });
    draw("skin/toast/warning.png", {32, 32}, [](QPainter &p, QSize s) {
        disc(p, s, kOrange);
        exclamation(p, s);
    });
    draw("skin/toast/error.png", {32, 32}, [](QPainter &p, QSize s) {
        disc(p, s, kRed);
        cross(p, QRectF(11, 11, 10, 10), Qt::white, 3);
    });

    draw("skin/public/unChecked.png", {32, 32}, [](QPainter &p, QSize s) { checkBox(p, s, kBorder, Qt::white); });
    draw("skin/public/unChecked_hover.png", {32, 32}, [](QPainter &p, QSize s) { checkBox(p, s, kBlue, Qt::white); });
    draw("skin/public/checked.png", {32, 32}, [](QPainter &p, QSize s) {
        checkBox(p, s, kBlue, kBlue);
        tick(p, QRectF(8, 10, 16, 12), Qt::white, 3);
    });
    draw("skin/public/checked_hover.png", {32, 32}, [](QPainter &p, QSize s) {
        checkBox(p, s, kLightBlue, kLightBlue);
        tick(p, QRectF(8, 10, 16, 12), Qt::white, 3);
    });
    draw("skin/public/partiallyChecked.png", {32, 32}, [](QPainter &p, QSize s) {
        checkBox(p, s, kBorder, Qt::white);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(8, 8, 16, 16), 2, 2);
    });
    draw("skin/public/partiallyChecked_hover.png", {32, 32}, [](QPainter &p, QSize s) {
        checkBox(p, s, kBlue, Qt::white);
        p.setPen(Qt::NoPen);
        p.setBrush(kLightBlue);
        p.drawRoundedRect(QRectF(8, 8, 16, 16), 2, 2);
    });

    // The device dialogs: rename, copy, confirm and cancel an edit, the
    // developer-mode switch and the app chooser's drop-down arrow.
    draw("skin/public/edit.png", {32, 32}, [](QPainter &p, QSize) {
        p.setPen(roundPen(kGrey, 2.4));
        p.setBrush(Qt::NoBrush);
        QPainterPath pencil;
        pencil.moveTo(8, 24);
        pencil.lineTo(9.5, 18.5);
        pencil.lineTo(21, 7);
        pencil.lineTo(25, 11);
        pencil.lineTo(13.5, 22.5);
        pencil.closeSubpath();
        p.drawPath(pencil);
        p.drawLine(QPointF(18, 10), QPointF(22, 14));
    });
    draw("skin/public/copy.png", {32, 32}, [](QPainter &p, QSize) {
        p.setPen(roundPen(kGrey, 2.4));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(11, 11, 14, 15), 2.5, 2.5);
        QPainterPath back;
        back.moveTo(7, 20);
        back.lineTo(7, 8.5);
        back.quadTo(7, 6, 9.5, 6);
        back.lineTo(19, 6);
        p.drawPath(back);
    });
    draw("skin/public/ok.png", {32, 32}, [](QPainter &p, QSize) { tick(p, QRectF(6, 9, 20, 14), kBlue, 3); });
    draw("skin/public/cancel.png", {32, 32}, [](QPainter &p, QSize) {
        cross(p, QRectF(8, 8, 16, 16), kGrey, 3);
    });
    const auto toggle = [](QPainter &p, QSize s, const QColor &track, bool on) {
        p.setPen(Qt::NoPen);
        p.setBrush(track);
        const QRectF body(1, 1, s.width() - 2, s.height() - 2);
        p.drawRoundedRect(body, body.height() / 2, body.height() / 2);
        const qreal knob = body.height() - 6;
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(on ? body.right() - 3 - knob : body.left() + 3, body.top() + 3, knob, knob));
    };
    draw("skin/devicelist/on.png", {74, 48}, [&](QPainter &p, QSize s) { toggle(p, s, kBlue, true); });
    draw("skin/devicelist/off.png", {74, 48}, [&](QPainter &p, QSize s) { toggle(p, s, QColor(0xbf, 0xbf, 0xbf), false); });
    draw("skin/devicelist/downArrow.png", {24, 24}, [](QPainter &p, QSize) {
        p.setPen(roundPen(kGrey, 2.4));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF(QVector<QPointF>{QPointF(6, 9), QPointF(12, 15), QPointF(18, 9)}));
    });

    // The thumbnail a phone shows before its first screenshot arrives.
    draw("skin/phone_default.jpg", {360, 640}, [](QPainter &p, QSize s) {
        QLinearGradient shade(0, 0, 0, s.height());
        shade.setColorAt(0, QColor(0xF5, 0xF6, 0xF8));
        shade.setColorAt(1, QColor(0xE4, 0xE7, 0xEC));
        p.fillRect(QRect(QPoint(0, 0), s), shade);
        phoneGlyph(p, QRectF(s.width() / 2.0 - 45, s.height() / 2.0 - 80, 90, 160), QColor(0xC3, 0xC8, 0xD0),
                   QColor(0xF5, 0xF6, 0xF8));
    }, "JPG", Qt::white);

    // The camera and microphone notice's picture: both devices reaching a
    // phone.
    draw("skin/microphone.png", {240, 120}, [](QPainter &p, QSize s) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xEE, 0xF3, 0xFF));
        p.drawRoundedRect(QRectF(0, 0, s.width(), s.height()), 10, 10);
        microphoneGlyph(p, QPointF(48, 60), 56, kBlue);
        cameraGlyph(p, QPointF(192, 58), 40, kBlue);
        p.setPen(QPen(kLightBlue, 3, Qt::DotLine, Qt::RoundCap));
        p.drawLine(QPointF(76, 60), QPointF(100, 60));
        p.drawLine(QPointF(140, 60), QPointF(162, 60));
        phoneGlyph(p, QRectF(104, 28, 34, 64), kBlue, Qt::white);
    });

    // The program's icon: a phone on the primary blue.
    draw("icon.ico", {256, 256}, [](QPainter &p, QSize s) {
        p.setPen(Qt::NoPen);
        QLinearGradient shade(0, 0, s.width(), s.height());
        shade.setColorAt(0, kLightBlue);
        shade.setColorAt(1, kBlue);
        p.setBrush(shade);
        p.drawRoundedRect(QRectF(8, 8, s.width() - 16, s.height() - 16), 48, 48);
        phoneGlyph(p, QRectF(84, 46, 88, 164), Qt::white, kBlue);
    }, "ICO");
    return g_failures ? 1 : 0;
}
