// The player's pure parts: the key table that gives the streaming SDKs their
// virtual-key codes, the frame's edge zones and resize rules, and the naming
// and writing of saved screenshots.
#include "zelframegeometry.h"
#include "zelkeymap.h"
#include "zelscreenshotsaver.h"

#include <QBuffer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QtTest>

using namespace zelframe;

Q_DECLARE_METATYPE(zelframe::EdgeZone)

namespace {

// A portrait picture with a red top-left corner, to tell how it was turned.
QImage marked(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixelColor(x, y, Qt::red);
    return image;
}

bool redAt(const QImage &image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TstPlayerParts : public QObject
{
    Q_OBJECT

private slots:
    void virtualKeys_data();
    void virtualKeys();
    void keyEventsGiveTheirVirtualKey();

    void edgeZones_data();
    void edgeZones();
    void resizeRules_data();
    void resizeRules();

    void proposedNames_data();
    void proposedNames();
    void extensions_data();
    void extensions();
    void savedFrames_data();
    void savedFrames();
    void encodedPictures();
    void failedSavesAreReported();
};

void TstPlayerParts::virtualKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<int>("vk");
    const struct
    {
        const char *name;
        int key;
        bool keypad;
        int vk;
    } rows[] = {
        {"A", Qt::Key_A, false, 0x41},
        {"Z", Qt::Key_Z, false, 0x5A},
        {"0", Qt::Key_0, false, 0x30},
        {"9", Qt::Key_9, false, 0x39},
        {"pad 0", Qt::Key_0, true, 0x60},
        {"pad 9", Qt::Key_9, true, 0x69},
        {"F1", Qt::Key_F1, false, 0x70},
        {"F12", Qt::Key_F12, false, 0x7B},
        {"Return", Qt::Key_Return, false, 0x0D},
        {"pad Enter", Qt::Key_Enter, true, 0x0D},
        {"Backspace", Qt::Key_Backspace, false, 0x08},
        {"Tab", Qt::Key_Tab, false, 0x09},
        {"Shift+Tab", Qt::Key_Backtab, false, 0x09},
        {"Escape", Qt::Key_Escape, false, 0x1B},
        {"Space", Qt::Key_Space, false, 0x20},
        {"PageUp", Qt::Key_PageUp, false, 0x21},
        {"PageDown", Qt::Key_PageDown, false, 0x22},
        {"End", Qt::Key_End, false, 0x23},
        {"Home", Qt::Key_Home, false, 0x24},
        {"Left", Qt::Key_Left, false, 0x25},
        {"Up", Qt::Key_Up, false, 0x26},
        {"Right", Qt::Key_Right, false, 0x27},
        {"Down", Qt::Key_Down, false, 0x28},
        {"Insert", Qt::Key_Insert, false, 0x2D},
        {"Delete", Qt::Key_Delete, false, 0x2E},
        {"Shift", Qt::Key_Shift, false, 0x10},
        {"Control", Qt::Key_Control, false, 0x11},
        {"Alt", Qt::Key_Alt, false, 0x12},
        {"CapsLock", Qt::Key_CapsLock, false, 0x14},
        {"Shift+1 is the 1 key", Qt::Key_Exclam, false, 0x31},
        {"Shift+0 is the 0 key", Qt::Key_ParenRight, false, 0x30},
        {"comma", Qt::Key_Comma, false, 0xBC},
        {"period", Qt::Key_Period, false, 0xBE},
        {"pad period", Qt::Key_Period, true, 0x6E},
        {"minus", Qt::Key_Minus, false, 0xBD},
        {"pad minus", Qt::Key_Minus, true, 0x6D},
        {"Shift+8 is the 8 key", Qt::Key_Asterisk, false, 0x38},
        {"pad asterisk", Qt::Key_Asterisk, true, 0x6A},
        {"pad plus", Qt::Key_Plus, true, 0x6B},
        {"slash", Qt::Key_Slash, false, 0xBF},
        {"pad slash", Qt::Key_Slash, true, 0x6F},
        {"semicolon", Qt::Key_Semicolon, false, 0xBA},
        {"apostrophe", Qt::Key_Apostrophe, false, 0xDE},
        {"backquote", Qt::Key_QuoteLeft, false, 0xC0},
        {"bracket", Qt::Key_BracketLeft, false, 0xDB},
        {"backslash", Qt::Key_Backslash, false, 0xDC},
        {"volume up", Qt::Key_VolumeUp, false, 0xAF},
        {"unknown: nothing", Qt::Key_unknown, false, 0},
        {"a key Windows lacks: nothing", Qt::Key_Hyper_L, false, 0},
    };
    for (const auto &r : rows)
        QTest::newRow(r.name) << r.key << r.keypad << r.vk;
}

void TstPlayerParts::virtualKeys()
{
    QFETCH(int, key);
    QFETCH(bool, keypad);
    QFETCH(int, vk);
    const Qt::KeyboardModifiers mods = keypad ? Qt::KeypadModifier : Qt::NoModifier;
    QCOMPARE(zelplatform::virtualKeyFromQt(key, mods), vk);
    // Shift, Ctrl and Alt held do not change the key's code.
    QCOMPARE(zelplatform::virtualKeyFromQt(key, mods | Qt::ShiftModifier | Qt::ControlModifier), vk);
}

void TstPlayerParts::keyEventsGiveTheirVirtualKey()
{
    const QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCOMPARE(zelplatform::virtualKeyOf(a), 0x41);
    const QKeyEvent pad(QEvent::KeyRelease, Qt::Key_5, Qt::KeypadModifier, QStringLiteral("5"));
    QCOMPARE(zelplatform::virtualKeyOf(pad), 0x65);
}

void TstPlayerParts::edgeZones_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<EdgeZone>("zone");
    QTest::addColumn<int>("cursor");
    // A window of 500 x 700.
    QTest::newRow("bottom-right") << QPoint(495, 695) << ZoneBottomRight << int(Qt::SizeFDiagCursor);
    QTest::newRow("top-right") << QPoint(495, 5) << ZoneTopRight << int(Qt::SizeBDiagCursor);
    QTest::newRow("top-left") << QPoint(5, 5) << ZoneTopLeft << int(Qt::SizeFDiagCursor);
    QTest::newRow("bottom-left") << QPoint(5, 695) << ZoneBottomLeft << int(Qt::SizeBDiagCursor);
    QTest::newRow("left") << QPoint(5, 350) << ZoneLeft << int(Qt::SizeHorCursor);
    QTest::newRow("right") << QPoint(495, 350) << ZoneRight << int(Qt::SizeHorCursor);
    QTest::newRow("top") << QPoint(250, 5) << ZoneTop << int(Qt::SizeVerCursor);
    QTest::newRow("bottom") << QPoint(250, 695) << ZoneBottom << int(Qt::SizeVerCursor);
    QTest::newRow("x 10 on the top edge: none") << QPoint(10, 5) << ZoneNone << int(Qt::ArrowCursor);
    QTest::newRow("inside") << QPoint(250, 350) << ZoneNone << int(Qt::ArrowCursor);
    QTest::newRow("on the shadow margin: left") << QPoint(2, 300) << ZoneLeft << int(Qt::SizeHorCursor);
}

void TstPlayerParts::edgeZones()
{
    QFETCH(QPoint, pos);
    QFETCH(EdgeZone, zone);
    QFETCH(int, cursor);
    QCOMPARE(zoneAt(pos, QSize(500, 700)), zone);
    QCOMPARE(int(cursorOf(zone)), cursor);
}

void TstPlayerParts::resizeRules_data()
{
    QTest::addColumn<EdgeZone>("zone");
    QTest::addColumn<QRect>("start");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("after");
    // The window at (100, 100), 500 x 700, at least 300 x 400: right edge at
    // x 600, bottom edge at y 800.
    const QRect w(100, 100, 500, 700);
    QTest::newRow("right, outward past the edge") << ZoneRight << w << QPoint(598, 400) << QPoint(610, 400)
                                                   << QRect(100, 100, 512, 700);
    QTest::newRow("right, outward inside the window: nothing")
        << ZoneRight << w << QPoint(592, 400) << QPoint(596, 400) << w;
    QTest::newRow("right, inward") << ZoneRight << w << QPoint(595, 400) << QPoint(580, 400)
                                   << QRect(100, 100, 485, 700);
    QTest::newRow("right, inward past the minimum") << ZoneRight << w << QPoint(595, 400) << QPoint(200, 400)
                                                    << QRect(100, 100, 300, 700);
    QTest::newRow("left, outward") << ZoneLeft << w << QPoint(102, 400) << QPoint(90, 400)
                                   << QRect(88, 100, 512, 700);
    QTest::newRow("left, inward: the right edge stays") << ZoneLeft << w << QPoint(102, 400) << QPoint(120, 400)
                                                        << QRect(118, 100, 482, 700);
    QTest::newRow("left, inward at the minimum width: nothing")
        << ZoneLeft << QRect(100, 100, 300, 700) << QPoint(102, 400) << QPoint(120, 400)
        << QRect(100, 100, 300, 700);
    QTest::newRow("bottom, outward") << ZoneBottom << w << QPoint(300, 798) << QPoint(300, 810)
                                     << QRect(100, 100, 500, 712);
    QTest::newRow("bottom, inward") << ZoneBottom << w << QPoint(300, 798) << QPoint(300, 780)
                                    << QRect(100, 100, 500, 682);
    QTest::newRow("top, outward") << ZoneTop << w << QPoint(300, 102) << QPoint(300, 90)
                                  << QRect(100, 88, 500, 712);
    QTest::newRow("top, inward: the bottom edge stays") << ZoneTop << w << QPoint(300, 102) << QPoint(300, 130)
                                                        << QRect(100, 128, 500, 672);
    QTest::newRow("bottom-right, outward") << ZoneBottomRight << w << QPoint(598, 798) << QPoint(610, 810)
                                           << QRect(100, 100, 512, 712);
    QTest::newRow("bottom-right, inward") << ZoneBottomRight << w << QPoint(598, 798) << QPoint(590, 790)
                                          << QRect(100, 100, 492, 692);
    QTest::newRow("top-left, outward") << ZoneTopLeft << w << QPoint(102, 102) << QPoint(90, 90)
                                       << QRect(88, 88, 512, 712);
    QTest::newRow("top-left, inward") << ZoneTopLeft << w << QPoint(102, 102) << QPoint(110, 110)
                                      << QRect(108, 108, 492, 692);
    QTest::newRow("top-right, outward") << ZoneTopRight << w << QPoint(598, 102) << QPoint(610, 90)
                                        << QRect(100, 88, 512, 712);
    QTest::newRow("top-right, inward") << ZoneTopRight << w << QPoint(598, 102) << QPoint(590, 110)
                                       << QRect(100, 108, 492, 692);
    QTest::newRow("bottom-left, outward") << ZoneBottomLeft << w << QPoint(102, 798) << QPoint(90, 810)
                                          << QRect(88, 100, 512, 712);
    QTest::newRow("bottom-left, inward") << ZoneBottomLeft << w << QPoint(102, 798) << QPoint(110, 790)
                                         << QRect(108, 100, 492, 692);
    QTest::newRow("no zone: nothing") << ZoneNone << w << QPoint(300, 300) << QPoint(350, 350) << w;
}

void TstPlayerParts::resizeRules()
{
    QFETCH(EdgeZone, zone);
    QFETCH(QRect, start);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, after);
    const LastMove last{from, start.size(), start};
    const ResizeResult result = resizeStep(zone, to, last, start, QSize(300, 400));
    QCOMPARE(result.geometry, after);
    QCOMPARE(result.changed, after != start);
}

void TstPlayerParts::proposedNames_data()
{
    QTest::addColumn<QString>("cid");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain id") << "QRA0000001" << "jpg" << "QRA0000001_1700000000123.jpg";
    QTest::newRow("png") << "QRB0000003" << "png" << "QRB0000003_1700000000123.png";
    QTest::newRow("path separators") << "../a/b\\c" << "jpg" << ".._a_b_c_1700000000123.jpg";
    QTest::newRow("reserved characters") << "a:b*c?d\"e<f>g|h" << "jpg" << "a_b_c_d_e_f_g_h_1700000000123.jpg";
    QTest::newRow("control characters") << QString("a\nb\tc") << "png" << "a_b_c_1700000000123.png";
}

void TstPlayerParts::proposedNames()
{
    QFETCH(QString, cid);
    QFETCH(QString, format);
    QFETCH(QString, name);
    QCOMPARE(zelscreenshot::proposedFileName(cid, 1700000000123, format), name);
}

void TstPlayerParts::extensions_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << "/tmp/shot" << "/tmp/shot.jpg";
    QTest::newRow("a folder with a dot") << "/home/a.b/shot" << "/home/a.b/shot.jpg";
    QTest::newRow("a Windows folder with a dot") << "C:/Users/li.wei/shot" << "C:/Users/li.wei/shot.jpg";
    QTest::newRow("own extension kept") << "/tmp/shot.png" << "/tmp/shot.png";
    QTest::newRow("trailing dot") << "/tmp/shot." << "/tmp/shot.jpg";
}

void TstPlayerParts::extensions()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QCOMPARE(zelscreenshot::withExtension(typed, QStringLiteral("jpg")), saved);
}

void TstPlayerParts::savedFrames_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<bool>("landscapeWindow");
    QTest::addColumn<QSize>("saved");
    QTest::addColumn<QPoint>("redCorner"); // where the frame's top-left corner ends up
    QTest::newRow("portrait") << QSize(720, 1280) << false << QSize(720, 1280) << QPoint(0, 0);
    QTest::newRow("portrait, one column short: not stretched") << QSize(719, 1280) << false << QSize(719, 1280)
                                                               << QPoint(0, 0);
    QTest::newRow("small: scaled up, ratio kept") << QSize(360, 640) << false << QSize(720, 1280) << QPoint(0, 0);
    QTest::newRow("landscape frame in a landscape window") << QSize(1280, 720) << true << QSize(1280, 720)
                                                           << QPoint(0, 0);
    QTest::newRow("portrait frame in a landscape window: turned as shown")
        << QSize(720, 1280) << true << QSize(1280, 720) << QPoint(0, 719);
    QTest::newRow("landscape frame in a portrait window stays landscape")
        << QSize(1280, 720) << false << QSize(1280, 720) << QPoint(0, 0);
}

void TstPlayerParts::savedFrames()
{
    QFETCH(QSize, frame);
    QFETCH(bool, landscapeWindow);
    QFETCH(QSize, saved);
    QFETCH(QPoint, redCorner);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shot.png"));
    QVERIFY(zelscreenshot::saveFrame(marked(frame.width(), frame.height()), landscapeWindow, path));
    const QImage read(path);
    QCOMPARE(read.size(), saved);
    QVERIFY(redAt(read, redCorner.x(), redCorner.y()));
}

void TstPlayerParts::encodedPictures()
{
    QTemporaryDir dir;
    const QByteArray portraitPng = encoded(marked(72, 128), "png");
    const QByteArray landscapePng = encoded(marked(128, 72), "png");
    const QByteArray portraitJpg = encoded(marked(72, 128), "jpg");

    // Nothing to change: the bytes as the phone sent them.
    const QString same = dir.filePath(QStringLiteral("same.png"));
    QVERIFY(zelscreenshot::saveEncoded(portraitPng, QStringLiteral("png"), false, same));
    QCOMPARE(fileBytes(same), portraitPng);
    const QString landscape = dir.filePath(QStringLiteral("landscape.png"));
    QVERIFY(zelscreenshot::saveEncoded(landscapePng, QStringLiteral("png"), true, landscape));
    QCOMPARE(fileBytes(landscape), landscapePng);
    const QString jpeg = dir.filePath(QStringLiteral("same.jpeg"));
    QVERIFY(zelscreenshot::saveEncoded(portraitJpg, QStringLiteral("jpg"), false, jpeg));
    QCOMPARE(fileBytes(jpeg), portraitJpg);

    // A portrait picture from a landscape window is saved as the window showed it.
    const QString turned = dir.filePath(QStringLiteral("turned.png"));
    QVERIFY(zelscreenshot::saveEncoded(portraitPng, QStringLiteral("png"), true, turned));
    const QImage turnedImage(turned);
    QCOMPARE(turnedImage.size(), QSize(128, 72));
    QVERIFY(redAt(turnedImage, 0, 71));

    // A landscape picture from a portrait window stays landscape.
    const QString kept = dir.filePath(QStringLiteral("kept.png"));
    QVERIFY(zelscreenshot::saveEncoded(landscapePng, QStringLiteral("png"), false, kept));
    QCOMPARE(QImage(kept).size(), QSize(128, 72));

    // JPEG bytes under a .png name are saved as PNG.
    const QString converted = dir.filePath(QStringLiteral("converted.png"));
    QVERIFY(zelscreenshot::saveEncoded(portraitJpg, QStringLiteral("jpg"), false, converted));
    QVERIFY(fileBytes(converted).startsWith("\x89PNG"));
}

void TstPlayerParts::failedSavesAreReported()
{
    QTemporaryDir dir;
    const QString noFolder = dir.filePath(QStringLiteral("missing/shot.jpg"));
    QVERIFY(!zelscreenshot::saveFrame(marked(720, 1280), false, noFolder));
    QVERIFY(!zelscreenshot::saveEncoded(encoded(marked(72, 128), "jpg"), QStringLiteral("jpg"), false, noFolder));
    QVERIFY(!QFile::exists(noFolder));
    // An extension no image format has.
    const QString unknown = dir.filePath(QStringLiteral("shot.xyz"));
    QVERIFY(!zelscreenshot::saveFrame(marked(720, 1280), false, unknown));
    QVERIFY(!QFile::exists(unknown));
    // A folder in the file's place.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.jpg")));
    QVERIFY(!zelscreenshot::saveFrame(marked(720, 1280), false, dir.filePath(QStringLiteral("taken.jpg"))));
}

QTEST_MAIN(TstPlayerParts)
#include "tst_playerparts.moc"
