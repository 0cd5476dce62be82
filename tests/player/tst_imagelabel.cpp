// The video label: where the picture goes, how pictures are turned, how a
// point of the label maps to the phone screen, and the label's own input as
// the sync views use it (touches, keys, text), recorded by test control
// objects in place of the streaming SDKs.
#include "failedinit.h"
#include "modelfixture.h"
#include "playertestkit.h"
#include "tempappfolder.h"
#include "testcontrol.h"
#include "zelconfig.h"
#include "zeldevicemodel.h"
#include "zelimagelabel.h"
#include "zellogicthreadpool.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using playertest::sendMouse;

namespace {

QImage marked(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixelColor(x, y, Qt::red);
    return image;
}

// Where the red corner of a marked picture is now: 0 top-left, 1 bottom-left,
// 2 bottom-right, 3 top-right (quarter turns by -90 degrees).
int redCorner(const QImage &image)
{
    const QPoint corners[] = {{0, 0}, {0, image.height() - 1}, {image.width() - 1, image.height() - 1},
                              {image.width() - 1, 0}};
    for (int i = 0; i < 4; ++i) {
        if (image.pixelColor(corners[i]) == QColor(Qt::red))
            return i;
    }
    return -1;
}

} // namespace

class TstImageLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void imageRectangle_data();
    void imageRectangle();
    void picturesAreTurnedOnlyForLandscape();
    void landscapePointsUndoTheTurn();
    void paintsThePictureInItsRectangleOnly();

    void touches_data();
    void touches();
    void keysAndTextOfItsOwn();
    void heldKeysAreEachReleased_data();
    void heldKeysAreEachReleased();
    void nothingWithoutPhoneId();
    void mainLabelRepeatsOnOperatedPhones();

private:
    modeltest::TestControl *control(const QString &cid) const { return m_factory->control(cid); }
    void showLabel(QSize size, bool landscape);

    testkit::TempAppFolder m_folder;
    std::unique_ptr<modeltest::TestControlFactory> m_factory;
    std::unique_ptr<ZELImageLabel> m_label;
};

void TstImageLabel::initTestCase()
{
    QVERIFY(m_folder.isValid());
    LogicStruct::registerMetaTypes();
    ZELLogicThreadPool::instance()->init();
    ZELConfig::instance()->initConfig();
    ZELConfig::instance()->initUserConfig(QStringLiteral("tester"));
}

void TstImageLabel::init()
{
    // Qt runs no cleanup() after a failed init(): a factory still here is the
    // one of a row whose init() failed, and that row is ended first.
    if (m_factory)
        cleanup();
    m_factory.reset(new modeltest::TestControlFactory);
    apitest::storePhones({{"a1", 1}, {"a2", 1}, {"b1", 5}});
    showLabel(QSize(400, 400), false);
    QVERIFY2(!testkit::firstInitFails(), "ZEL_FAIL_FIRST_INIT");
}

void TstImageLabel::cleanup()
{
    m_label.reset();
    ZELDeviceModel::instance()->destory();
    ZELDeviceModel::instance()->clear();
    m_factory.reset();
    QCoreApplication::processEvents();
}

void TstImageLabel::showLabel(QSize size, bool landscape)
{
    m_label.reset(new ZELImageLabel);
    m_label->setHortial(landscape);
    m_label->resize(size);
    m_label->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_label.get()));
}

void TstImageLabel::imageRectangle_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("square, portrait") << QSize(400, 400) << false << QRect(87, 0, 225, 400);
    QTest::newRow("square, landscape") << QSize(400, 400) << true << QRect(0, 87, 400, 225);
    QTest::newRow("tall, portrait") << QSize(300, 700) << false << QRect(0, 83, 300, 533);
    QTest::newRow("wide, landscape") << QSize(700, 300) << true << QRect(83, 0, 533, 300);
    QTest::newRow("exact phone ratio") << QSize(360, 640) << false << QRect(0, 0, 360, 640);
}

void TstImageLabel::imageRectangle()
{
    QFETCH(QSize, size);
    QFETCH(bool, landscape);
    QFETCH(QRect, rect);
    showLabel(size, landscape);
    QCOMPARE(m_label->imageRect(), rect);
    // Switching the orientation recomputes it at once.
    m_label->setHortial(!landscape);
    m_label->setHortial(landscape);
    QCOMPARE(m_label->imageRect(), rect);
}

void TstImageLabel::picturesAreTurnedOnlyForLandscape()
{
    // A portrait label keeps whatever it gets.
    m_label->setImage(marked(1280, 720));
    QCOMPARE(m_label->image().size(), QSize(1280, 720));
    m_label->setImage(marked(720, 1280));
    QCOMPARE(m_label->image().size(), QSize(720, 1280));

    // Landscape turns the stored picture once, however often it is asked.
    m_label->setHortial(true);
    m_label->setHortial(true);
    QCOMPARE(m_label->image().size(), QSize(1280, 720));
    QCOMPARE(redCorner(m_label->image()), 1);

    // A portrait frame for a landscape label is turned; a landscape one is not.
    m_label->setImage(marked(720, 1280));
    QCOMPARE(m_label->image().size(), QSize(1280, 720));
    QCOMPARE(redCorner(m_label->image()), 1);
    m_label->setImage(marked(1280, 720));
    QCOMPARE(redCorner(m_label->image()), 0);

    // A square picture counts as neither, so landscape turns it every time.
    m_label->setImage(marked(100, 100));
    QCOMPARE(redCorner(m_label->image()), 1);

    // A null picture leaves the last one.
    m_label->setImage(QImage());
    QCOMPARE(m_label->image().size(), QSize(100, 100));

    // Back to portrait: the stored landscape picture is turned back upright.
    m_label->setImage(marked(1280, 720));
    m_label->setHortial(false);
    QCOMPARE(m_label->image().size(), QSize(720, 1280));
    QCOMPARE(redCorner(m_label->image()), 3);
}

void TstImageLabel::landscapePointsUndoTheTurn()
{
    m_label->setHortial(true); // rectangle (0, 87, 400, 225)
    QCOMPARE(m_label->normalizedPoint(QPointF(0, 87)), QPointF(1, 0));
    QCOMPARE(m_label->normalizedPoint(QPointF(400, 312)), QPointF(0, 1));
    QCOMPARE(m_label->normalizedPoint(QPointF(100, 87 + 45)), QPointF(0.8, 0.25));
    QVERIFY(m_label->isInImage(QPointF(400, 312)));
    QVERIFY(!m_label->isInImage(QPointF(200, 50)));

    m_label->setHortial(false); // rectangle (87, 0, 225, 400)
    QVERIFY(m_label->normalizedPoint(QPointF(20, 200)).x() < 0);
    QVERIFY(!m_label->isInImage(QPointF(20, 200)));
}

void TstImageLabel::paintsThePictureInItsRectangleOnly()
{
    QImage red(720, 1280, QImage::Format_ARGB32);
    red.fill(Qt::red);
    m_label->setImage(red);
    const QImage shot = m_label->grab().toImage();
    QCOMPARE(shot.pixelColor(200, 200), QColor(Qt::red));
    QVERIFY(shot.pixelColor(20, 200) != QColor(Qt::red));
    QVERIFY(!m_label->testAttribute(Qt::WA_OpaquePaintEvent));

    // With a bar colour the label paints the bars itself and counts as opaque.
    m_label->setBarColor(Qt::yellow);
    QVERIFY(m_label->testAttribute(Qt::WA_OpaquePaintEvent));
    const QImage barred = m_label->grab().toImage();
    QCOMPARE(barred.pixelColor(20, 200), QColor(Qt::yellow));
    QCOMPARE(barred.pixelColor(200, 200), QColor(Qt::red));

    // Without a picture the rectangle shows the fill colour.
    ZELImageLabel empty;
    empty.resize(400, 400);
    empty.setFillColor(Qt::green);
    QCOMPARE(empty.grab().toImage().pixelColor(200, 200), QColor(Qt::green));
}

void TstImageLabel::touches_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("expected");
    // A portrait label of 400 x 400: the picture is (87, 0, 225, 400), so
    // (132, 80) is (0.2, 0.2) of the phone screen and (267, 320) is (0.8, 0.8).
    QTest::newRow("click") << "click" << "1@0.20,0.20 2@0.20,0.20";
    QTest::newRow("drag: released where the finger left") << "drag"
                                                          << "1@0.20,0.20 3@0.40,0.40 3@0.60,0.60 "
                                                             "3@0.80,0.80 2@0.80,0.80";
    QTest::newRow("double click: two taps") << "double click" << "1@0.20,0.20 2@0.20,0.20 1@0.20,0.20 "
                                                                 "2@0.20,0.20";
    QTest::newRow("release without press: nothing") << "release" << "";
    QTest::newRow("move without press: nothing") << "move" << "";
    // Not clamped: (20, 200) lies 67 px left of the picture, -67 / 225 of its
    // width; (-50, 500) is -137 / 225 across and 500 / 400 down.
    QTest::newRow("a press in the bar left of the rectangle gives a negative coordinate")
        << "press in bar" << "1@-0.30,0.50 2@-0.30,0.50";
    QTest::newRow("drag out of the label: beyond the screen's edges")
        << "drag out" << "1@0.20,0.20 3@-0.61,1.25 2@-0.61,1.25";
    QTest::newRow("drag out to the right and above: above 1 and below 0")
        << "drag out right" << "1@0.20,0.20 3@1.22,-0.05 2@1.22,-0.05";
}

void TstImageLabel::touches()
{
    QFETCH(QString, gesture);
    QFETCH(QString, expected);
    m_label->setCid(QStringLiteral("a1"));
    QWidget *l = m_label.get();
    const QPoint a(132, 80);
    const QPoint b(267, 320);
    if (gesture == "click")
        playertest::click(l, a);
    else if (gesture == "drag")
        playertest::drag(l, a, b, 3);
    else if (gesture == "double click")
        playertest::doubleClick(l, a);
    else if (gesture == "release")
        sendMouse(l, QEvent::MouseButtonRelease, a);
    else if (gesture == "move")
        sendMouse(l, QEvent::MouseMove, a, Qt::NoButton, Qt::NoButton);
    else if (gesture == "press in bar")
        playertest::click(l, QPoint(20, 200));
    else if (gesture == "drag out")
        playertest::drag(l, a, QPoint(-50, 500), 1);
    else if (gesture == "drag out right")
        playertest::drag(l, a, QPoint(87 + 275, -20), 1);
    const QStringList calls = control(QStringLiteral("a1")) ? control(QStringLiteral("a1"))->calls() : QStringList();
    QCOMPARE(playertest::touchesIn(calls), expected);
}

void TstImageLabel::keysAndTextOfItsOwn()
{
    m_label->setCid(QStringLiteral("a1"));
    QSignalSpy released(m_label.get(), &ZELImageLabel::sigReleaseKey);
    playertest::sendKey(m_label.get(), QEvent::KeyPress, Qt::Key_A);
    playertest::sendKey(m_label.get(), QEvent::KeyRelease, Qt::Key_A);
    playertest::sendKey(m_label.get(), QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
    playertest::sendKey(m_label.get(), QEvent::KeyPress, Qt::Key_unknown);
    playertest::commitText(m_label.get(), QStringLiteral("你好"));
    playertest::commitText(m_label.get(), QString());
    // A key without a virtual-key code goes as 0; the empty text reaches the phone as well.
    QCOMPARE(control(QStringLiteral("a1"))->calls(),
             (QStringList{"key 1 65", "key 2 65", "key 1 13", "key 1 0", "text 你好", "text "}));
    QCOMPARE(released.count(), 1);
}

void TstImageLabel::heldKeysAreEachReleased_data()
{
    playertest::heldKeyRows();
}

void TstImageLabel::heldKeysAreEachReleased()
{
    QFETCH(QString, steps);
    QFETCH(QString, sent);
    m_label->setCid(QStringLiteral("a1"));
    playertest::playKeys(m_label.get(), steps);
    const QStringList calls = control(QStringLiteral("a1"))->calls();
    QCOMPARE(calls.filter(QRegularExpression(QStringLiteral("^key "))).join(QLatin1Char(',')), sent);
}

void TstImageLabel::nothingWithoutPhoneId()
{
    QSignalSpy released(m_label.get(), &ZELImageLabel::sigReleaseKey);
    playertest::click(m_label.get(), QPoint(200, 200));
    playertest::sendKey(m_label.get(), QEvent::KeyPress, Qt::Key_A);
    playertest::sendKey(m_label.get(), QEvent::KeyRelease, Qt::Key_A);
    playertest::commitText(m_label.get(), QStringLiteral("x"));
    QCOMPARE(released.count(), 0);
    for (const QString &cid : QStringList{"a1", "a2", "b1"})
        QVERIFY(!control(cid) || control(cid)->calls().isEmpty());
}

void TstImageLabel::mainLabelRepeatsOnOperatedPhones()
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    // Thumbnail streams rather than screenshot downloads for the ticked phones:
    // nothing is left downloading when the test program ends.
    model->setAutoRefresh(true);
    model->selectDevice(1, QStringLiteral("a1"), true);
    model->selectDevice(1, QStringLiteral("a2"), true);
    m_label->setCid(QStringLiteral("a1"));
    m_label->setMain(true);
    playertest::click(m_label.get(), QPoint(132, 80));
    playertest::sendKey(m_label.get(), QEvent::KeyPress, Qt::Key_B);
    for (const QString &cid : QStringList{"a1", "a2"}) {
        QCOMPARE(playertest::touchesIn(control(cid)->calls()), QStringLiteral("1@0.20,0.20 2@0.20,0.20"));
        QCOMPARE(control(cid)->count(QStringLiteral("key 1 66")), 1);
    }
    QVERIFY(!control(QStringLiteral("b1")));
}

QTEST_MAIN(TstImageLabel)
#include "tst_imagelabel.moc"
