// The scale factor the program picks for a screen, and the scale function
// every size passes through.
#include "zeldpitool.h"

#include <QScreen>
#include <QtTest>

class TstDpiTool : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void defaultsBeforeMeasuring();
    void factorForScreen_data();
    void factorForScreen();
    void scaledTruncatesAndNeverGoesBelowOne_data();
    void scaledTruncatesAndNeverGoesBelowOne();
    void measuringThePrimaryScreenSetsTheValues();
};

void TstDpiTool::cleanup()
{
    ZELDpiTool::applyScale(ZELDpiTool::ScaleResult());
}

void TstDpiTool::defaultsBeforeMeasuring()
{
    QCOMPARE(ZELDpiTool::getScale(), 1.0f);
    QCOMPARE(ZELDpiTool::getWindowSize(), QSize(1280, 720));
    QVERIFY(!ZELDpiTool::isFitScreen());
    for (int n : {1, 2, 14, 1280})
        QCOMPARE(scaled(n), n);
}

void TstDpiTool::factorForScreen_data()
{
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QSize>("available");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("fits");

    QTest::newRow("1920 at 96") << 1920 << 96.0 << QSize(1920, 1040) << 1.25 << QSize(1600, 900) << true;
    // The DPI pushes past the width cap, so the cap (1.5) becomes the factor
    // and the window no longer fits strictly: it takes the available area.
    QTest::newRow("1920 at 144") << 1920 << 144.0 << QSize(1920, 1040) << 1.5 << QSize(1920, 1040) << false;
    QTest::newRow("1366 at 96") << 1366 << 96.0 << QSize(1366, 728) << 1.0 << QSize(1280, 720) << true;
    QTest::newRow("1366 at 120, 1.067 truncated") << 1366 << 120.0 << QSize(1366, 768) << 1.05 << QSize(1344, 756) << true;
    QTest::newRow("1366 at 120, too low for 756") << 1366 << 120.0 << QSize(1366, 756) << 1.05 << QSize(1366, 756) << false;
    QTest::newRow("available 1472 gives 1.1") << 2560 << 144.0 << QSize(1472, 1400) << 1.1 << QSize(1408, 792) << true;
    QTest::newRow("1200 wide") << 1200 << 96.0 << QSize(1200, 1000) << 0.75 << QSize(960, 540) << true;
    // One pixel wider picks 1.0, but at that width the available area caps
    // it: 1201 / 1280 = 0.938, kept to 0.9.
    QTest::newRow("1201 wide") << 1201 << 96.0 << QSize(1201, 1000) << 0.9 << QSize(1152, 648) << true;
    QTest::newRow("1801 wide") << 1801 << 96.0 << QSize(1801, 1000) << 1.25 << QSize(1600, 900) << true;
    QTest::newRow("2001 wide") << 2001 << 96.0 << QSize(2001, 1400) << 1.5 << QSize(1920, 1080) << true;
    QTest::newRow("5120 at 96") << 5120 << 96.0 << QSize(5120, 2800) << 1.0 << QSize(1280, 720) << true;
    QTest::newRow("5120 at 384") << 5120 << 384.0 << QSize(5120, 2800) << 1.0 << QSize(1280, 720) << true;
    QTest::newRow("5120 above 384") << 5120 << 385.0 << QSize(5120, 2880) << 4.0 << QSize(5120, 2880) << false;
    // An available area that measures nothing keeps the design values: the
    // factor would be 0 (each size 1 pixel), the window empty.
    QTest::newRow("no available area") << 1920 << 96.0 << QSize(0, 0) << 1.0 << QSize(1280, 720) << false;
    QTest::newRow("available area without height") << 1920 << 96.0 << QSize(1920, 0) << 1.0 << QSize(1280, 720) << false;
    QTest::newRow("available area under one step") << 1920 << 96.0 << QSize(63, 1000) << 1.0 << QSize(1280, 720) << false;
}

void TstDpiTool::factorForScreen()
{
    QFETCH(int, screenWidth);
    QFETCH(double, dpi);
    QFETCH(QSize, available);
    QFETCH(double, scale);
    QFETCH(QSize, window);
    QFETCH(bool, fits);

    const ZELDpiTool::ScaleResult result = ZELDpiTool::computeScale(screenWidth, dpi, available);
    QCOMPARE(result.scale, scale);
    QCOMPARE(result.windowSize, window);
    QCOMPARE(result.fitsScreen, fits);
}

void TstDpiTool::scaledTruncatesAndNeverGoesBelowOne_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("px");
    QTest::addColumn<int>("expected");

    QTest::newRow("0 at 1.0") << 1.0 << 0 << 1;
    QTest::newRow("-5 at 1.0") << 1.0 << -5 << 1;
    QTest::newRow("-5 at 1.5") << 1.5 << -5 << 1;
    QTest::newRow("14 at 1.25") << 1.25 << 14 << 17;
    QTest::newRow("1 at 0.75") << 0.75 << 1 << 1;
    QTest::newRow("2 at 0.75") << 0.75 << 2 << 1;
    QTest::newRow("3 at 0.75") << 0.75 << 3 << 2;
    QTest::newRow("16 at 1.5") << 1.5 << 16 << 24;
    QTest::newRow("5 at 1.1") << 1.1 << 5 << 5;
}

void TstDpiTool::scaledTruncatesAndNeverGoesBelowOne()
{
    QFETCH(double, factor);
    QFETCH(int, px);
    QFETCH(int, expected);

    ZELDpiTool::ScaleResult result;
    result.scale = factor;
    ZELDpiTool::applyScale(result);
    QCOMPARE(ZELDpiTool::getScale(), float(factor));
    QCOMPARE(scaled(px), expected);
}

void TstDpiTool::measuringThePrimaryScreenSetsTheValues()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const ZELDpiTool::ScaleResult expected = ZELDpiTool::computeScale(
        screen->geometry().width(), screen->logicalDotsPerInchX(), screen->availableGeometry().size());

    ZELDpiTool::initScale();
    QCOMPARE(ZELDpiTool::getScale(), float(expected.scale));
    QCOMPARE(ZELDpiTool::getWindowSize(), expected.windowSize);
    QCOMPARE(ZELDpiTool::isFitScreen(), expected.fitsScreen);
}

QTEST_MAIN(TstDpiTool)
#include "tst_dpitool.moc"
