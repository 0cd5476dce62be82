// The scripting side shared by both SDK stand-ins: scripts read from JSON
// (the local demo's way), the marks that make frames machine-readable, and
// the phone screen drawn over the frame before it.
#include "phonescreen.h"
#include "phonestate.h"
#include "standincontrol.h"

#include <QTemporaryFile>
#include <QTransform>
#include <QtTest>

using standin::PhoneScript;
using standin::ScriptEvent;

class TstStandinScript : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // scriptsComeFromTheEnvironment is left without a reset so that it sees the scripts as
        // they stand when the run begins; every other test starts from standin::reset().
        if (qstrcmp(QTest::currentTestFunction(), "scriptsComeFromTheEnvironment") != 0)
            standin::reset();
    }

    void scriptsComeFromTheEnvironment();

    void jsonScriptsOverrideDefaultsPerPhone();
    void badScripts_data();
    void badScripts();
    void scriptsLoadFromAFile();
    void eachPhoneHasItsOwnSteadyColour();
    void unmarkedImagesAreNotReadAsFrames();
    void framesDrawnOverTheOneBeforeAreTheWholeScreen_data();
    void framesDrawnOverTheOneBeforeAreTheWholeScreen();
};

void TstStandinScript::scriptsComeFromTheEnvironment()
{
    // Skipped unless the variable is set; the values below (fps 7 by default, a 1500 ms connect
    // delay for cid-env) are those the separate run's script must give.
    if (qEnvironmentVariableIsEmpty("ZEL_STANDIN_SCRIPT"))
        QSKIP("runs as its own test, with ZEL_STANDIN_SCRIPT set");
    QCOMPARE(standin::defaultScript().fps, 7);
    QCOMPARE(standin::scriptFor(QStringLiteral("cid-env")).connectDelayMs, 1500);
    QCOMPARE(standin::scriptFor(QStringLiteral("cid-env")).fps, 7);
}

// Defaults reach every phone without an entry of its own, and a phone's entry overrides only the
// keys it names: cid-fail keeps the default connectDelayMs of 250 while adding its failure.
void TstStandinScript::jsonScriptsOverrideDefaultsPerPhone()
{
    // failCode is written as a number and read back as text, the disconnect code is written as
    // text; detachWaitLimitMs sits beside defaults and phones and the load must still succeed.
    const QByteArray json = R"({
        "defaults": {"connectDelayMs": 250, "fps": 25},
        "phones": {
            "cid-fail": {"failCode": 100104001, "failReason": "busy", "failAttempts": 2},
            "cid-busy": {"screen": "1080x1920", "events": [
                {"do": "disconnect", "atFrame": 100, "code": "100211002", "attempt": 1},
                {"do": "orientation", "atMs": 3000, "landscape": true},
                {"do": "clipboard", "atMs": 5000, "text": "hi"},
                {"do": "capture", "format": "jpg"}]}
        },
        "detachWaitLimitMs": 2000})";
    QString error;
    QVERIFY2(standin::loadScripts(json, &error), qPrintable(error));

    const PhoneScript other = standin::scriptFor(QStringLiteral("cid-other"));
    QCOMPARE(other.connectDelayMs, 250);
    QCOMPARE(other.fps, 25);
    QVERIFY(other.failCode.isEmpty());

    const PhoneScript fail = standin::scriptFor(QStringLiteral("cid-fail"));
    QCOMPARE(fail.connectDelayMs, 250);
    QCOMPARE(fail.failCode, QStringLiteral("100104001"));
    QCOMPARE(fail.failReason, QStringLiteral("busy"));
    // failAttempts 2 makes attempts 1 and 2 fail and lets attempt 3 through.
    QVERIFY(fail.failsOnAttempt(1));
    QVERIFY(fail.failsOnAttempt(2));
    QVERIFY(!fail.failsOnAttempt(3));

    const PhoneScript busy = standin::scriptFor(QStringLiteral("cid-busy"));
    QCOMPARE(busy.screen, QSize(1080, 1920));
    // Events keep their order from the JSON; the capture event's format jpg sets its jpeg flag.
    QCOMPARE(busy.events.size(), 4);
    QCOMPARE(busy.events.at(0).kind, ScriptEvent::Kind::Disconnect);
    QCOMPARE(busy.events.at(0).atFrame, 100);
    QCOMPARE(busy.events.at(0).attempt, 1);
    QCOMPARE(busy.events.at(0).code, QStringLiteral("100211002"));
    QCOMPARE(busy.events.at(1).kind, ScriptEvent::Kind::Orientation);
    QVERIFY(busy.events.at(1).landscape);
    QCOMPARE(busy.events.at(1).atMs, 3000);
    QCOMPARE(busy.events.at(2).text, QStringLiteral("hi"));
    QVERIFY(busy.events.at(3).jpeg);

    // clearScripts drops the phone entries and the defaults alike: cid-fail loses its failCode and
    // the default connect delay is again that of a fresh PhoneScript.
    standin::clearScripts();
    QCOMPARE(standin::scriptFor(QStringLiteral("cid-fail")).failCode, QString());
    QCOMPARE(standin::defaultScript().connectDelayMs, PhoneScript().connectDelayMs);
}

void TstStandinScript::badScripts_data()
{
    QTest::addColumn<QByteArray>("json");
    // Each row fails for its own reason: text that does not parse, a top-level array, an unknown
    // event kind, a screen not of the WxH form, a number written as a string, and an fps of 0,
    // outside the accepted range.
    QTest::newRow("not JSON") << QByteArray("{nope");
    QTest::newRow("not an object") << QByteArray("[1, 2]");
    QTest::newRow("unknown event") << QByteArray(R"({"phones": {"a": {"events": [{"do": "explode"}]}}})");
    QTest::newRow("bad screen") << QByteArray(R"({"defaults": {"screen": "big"}})");
    QTest::newRow("number as text") << QByteArray(R"({"defaults": {"fps": "20"}})");
    QTest::newRow("fps out of range") << QByteArray(R"({"defaults": {"fps": 0}})");
}

void TstStandinScript::badScripts()
{
    QFETCH(QByteArray, json);
    PhoneScript before;
    before.connectDelayMs = 7;
    // A known default (connect delay 7) is set first, so the check below can show that a failed
    // load left it in place.
    standin::setDefaultScript(before);
    QString error;
    QVERIFY(!standin::loadScripts(json, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(standin::defaultScript().connectDelayMs, 7); // a bad script changes nothing
}

void TstStandinScript::scriptsLoadFromAFile()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    // The file holds the same JSON as loadScripts takes; only the path differs.
    file.write(R"({"phones": {"cid-file": {"reconnectDelayMs": 1234}}})");
    file.close();
    QString error;
    QVERIFY2(standin::loadScriptsFile(file.fileName(), &error), qPrintable(error));
    QCOMPARE(standin::scriptFor(QStringLiteral("cid-file")).reconnectDelayMs, 1234);
    // A path that does not exist is a failed load, not an empty script.
    QVERIFY(!standin::loadScriptsFile(file.fileName() + QStringLiteral(".missing"), &error));
}

void TstStandinScript::eachPhoneHasItsOwnSteadyColour()
{
    // The colour depends only on the phone id: asking twice for cid-a gives the same colour, and
    // cid-b gets another.
    const QColor a = standin::phoneColor(QStringLiteral("cid-a"));
    QCOMPARE(standin::phoneColor(QStringLiteral("cid-a")), a);
    QVERIFY(standin::phoneColor(QStringLiteral("cid-b")) != a);
    // Never the marker's pure red, and light enough for dark text.
    for (const QString &id : {QStringLiteral("x"), QStringLiteral("cid-a"), QStringLiteral("云机-7")}) {
        const QColor c = standin::phoneColor(id);
        QVERIFY(c.rgb() != 0xffff0000u);
        QVERIFY(c.value() >= 200);
    }
}

void TstStandinScript::unmarkedImagesAreNotReadAsFrames()
{
    // readFrame must see the whole mark: a plain grey image, a null image, and a single red corner
    // pixel all read as invalid.
    QImage plain(100, 200, QImage::Format_RGB32);
    plain.fill(Qt::gray);
    QVERIFY(!standin::readFrame(plain).valid);
    QVERIFY(!standin::readFrame(QImage()).valid);
    // A red corner without the strip is no frame either.
    plain.setPixel(0, 0, 0xffff0000u);
    QVERIFY(!standin::readFrame(plain).valid);
}

void TstStandinScript::framesDrawnOverTheOneBeforeAreTheWholeScreen_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("landscape");
    // Sizes from a thumbnail to a player, both orientations, and one so small that no text is
    // drawn.
    QTest::newRow("thumbnail") << QSize(216, 384) << false;
    QTest::newRow("thumbnail, landscape") << QSize(216, 384) << true;
    QTest::newRow("player") << QSize(720, 1280) << false;
    QTest::newRow("player, landscape") << QSize(720, 1280) << true;
    QTest::newRow("tiny, no text") << QSize(43, 77) << false;
}

void TstStandinScript::framesDrawnOverTheOneBeforeAreTheWholeScreen()
{
    // Painting in turn onto one image must end exactly as one fresh PhoneScreen painting once:
    // nothing of an earlier frame may show through.
    QFETCH(QSize, size);
    QFETCH(bool, landscape);
    const QString phone = QStringLiteral("cid-over");
    standin::PhoneState state;
    state.setLandscape(landscape);
    // A touch at a third of the width and height and typed text are in the state so that their
    // drawing is part of the comparison too.
    state.touch(standin::Sdk::Kscp, 1, size.width() / 3, size.height() / 3, size);
    state.typed(QStringLiteral("hello"));
    standin::PhoneScreen screen(phone, standin::Sdk::Kscp);
    QImage frame(size, QImage::Format_RGB32);
    // The clock on the screen may turn to the next second between the two
    // screens' frames: then the pair is drawn again.
    bool same = false;
    for (int attempt = 0; attempt < 5 && !same; ++attempt) {
        // Numbers of other lengths before the last one, so the last is drawn
        // over wider and narrower ones.
        for (const quint32 counter : {1u, 12345678u, 7u})
            screen.paint(frame, counter, 20, state);
        standin::PhoneScreen whole(phone, standin::Sdk::Kscp);
        QImage expected(size, QImage::Format_RGB32);
        whole.paint(expected, 7u, 20, state);
        // QImage equality compares the pixels, so a single pixel left over from counter 12345678
        // fails the attempt.
        same = frame == expected;
    }
    QVERIFY(same);
    // The frame painted last still reads back as counter 7, so overdrawing leaves the mark
    // readable.
    QCOMPARE(standin::readFrame(frame).counter, 7u);
}

QTEST_MAIN(TstStandinScript)
#include "tst_standinscript.moc"
