// The player window over the real streaming SDK adapters and the SDK stand-ins
// (phones of both SDKs, the fake service handing out Baidu's play sessions):
// touches, keys and input-method text arrive on the simulated phone with the
// right actions, positions and codes; a stream that drops and comes back
// shows new frames; and the window as the user sees it, in portrait and in
// landscape, is saved to the build's screens folder.
#include "apifixture.h"
#include "playertestkit.h"
#include "screens.h"
#include "sdkfixture.h"
#include "skinresources.h"
#include "standincontrol.h"
#include "zeldevicemodel.h"
#include "zelimagelabel.h"
#include "zelphonecontrolbase.h"
#include "zelphoneplayer.h"

#include <QSignalSpy>
#include <QtTest>

using standin::ScriptEvent;
using standin::TouchRecord;

namespace {

constexpr int kWaitMs = 30000;
const QString kMaker = QStringLiteral("QRA0000001");
const QString kBaidu = QStringLiteral("QRB0000003");

// The texts the phone's data source was given, in order, empty ones included.
QStringList textsSent(const QString &cid, const QString &phone)
{
    const QString call = cid == kMaker ? QStringLiteral("IKSCloudDataSource::SendInputText")
                                       : QStringLiteral("SWDataSource::sendInputString");
    QStringList texts;
    for (const standin::JournalEntry &entry : standin::journal(call, phone))
        texts << entry.args.value(0).toString();
    return texts;
}

QString describe(const QList<TouchRecord> &touches)
{
    QStringList out;
    for (const TouchRecord &t : touches) {
        const char *name = t.action == TouchRecord::Action::Down ? "down"
                           : t.action == TouchRecord::Action::Up ? "up"
                           : t.action == TouchRecord::Action::Move ? "move"
                                                                   : "other";
        out << QStringLiteral("%1@%2,%3").arg(QLatin1String(name)).arg(t.nx, 0, 'f', 2).arg(t.ny, 0, 'f', 2);
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

class TstPlayerStandIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void touchesReachThePhone_data();
    void touchesReachThePhone();
    void keysAndTextReachThePhone_data();
    void keysAndTextReachThePhone();
    void emptyTextAndKeysWithoutCode_data();
    void emptyTextAndKeysWithoutCode();
    void aStreamThatComesBackShowsNewFrames();
    void retryOfARunningStreamIsConnected();
    void screens();

private:
    QString sdkPhone(const QString &cid) const;
    ZELPhonePlayer *openConnected(const QString &cid, bool landscape = false);
    QPoint imagePoint(ZELPhonePlayer *player, qreal fx, qreal fy) const;
    static ZELImageLabel *label(ZELPhonePlayer *player)
    {
        return player->findChild<ZELImageLabel *>(QStringLiteral("label_img"));
    }

    apitest::Environment m_env;
    QList<QPointer<ZELPhonePlayer>> m_players;
};

void TstPlayerStandIn::initTestCase()
{
    QVERIFY(m_env.start());
    QVERIFY(testkit::linkResourcesInto(m_env.folder.workingDir()));
    sdktest::startRuntimes();
    testkit::useProgramStyle();
}

void TstPlayerStandIn::cleanupTestCase()
{
    QVERIFY(apitest::waitUntil(sdktest::allReleased, kWaitMs));
    sdktest::stopRuntimes();
    sdktest::verifyNoViolations();
}

void TstPlayerStandIn::init()
{
    m_env.fake.loadSampleAccount();
    QVERIFY(m_env.refresh());
    sdktest::resetPhones(20);
}

void TstPlayerStandIn::cleanup()
{
    for (const QPointer<ZELPhonePlayer> &p : qAsConst(m_players)) {
        if (p)
            p->close();
    }
    m_players.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ZELDeviceModel::instance()->destory();
    QVERIFY(apitest::waitUntil(sdktest::allReleased, kWaitMs));
    apitest::Environment::clearModels();
    sdktest::verifyNoViolations();
}

QString TstPlayerStandIn::sdkPhone(const QString &cid) const
{
    return sdktest::sdkPhone(m_env.fake, cid);
}

ZELPhonePlayer *TstPlayerStandIn::openConnected(const QString &cid, bool landscape)
{
    auto *player = new ZELPhonePlayer(cid, landscape, nullptr);
    player->setProperty("id", 1);
    player->setProperty("cid", cid);
    player->initPlay(cid, QStringLiteral("云机-%1").arg(cid.right(4)));
    player->show();
    m_players << player;
    if (!apitest::waitUntil([&] { return player->state() == ZELPhonePlayer::StateConnected; }, kWaitMs))
        return nullptr;
    apitest::waitUntil([&] { return !label(player)->image().isNull(); }, kWaitMs);
    return player;
}

QPoint TstPlayerStandIn::imagePoint(ZELPhonePlayer *player, qreal fx, qreal fy) const
{
    const QRect r = label(player)->imageRect();
    return QPoint(r.x() + qRound(fx * r.width()), r.y() + qRound(fy * r.height()));
}

void TstPlayerStandIn::touchesReachThePhone_data()
{
    QTest::addColumn<QString>("cid");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("touches");
    for (const QString &cid : {kMaker, kBaidu}) {
        const QByteArray sdk = cid == kMaker ? "maker, " : "baidu, ";
        auto row = [&sdk](const char *what) -> QTestData & { return QTest::newRow((sdk + what).constData()); };
        row("click") << cid << false << "click" << "down@0.25,0.50 up@0.25,0.50";
        row("drag") << cid << false << "drag"
                                      << "down@0.25,0.50 move@0.50,0.50 move@0.75,0.50 up@0.75,0.50";
        row("double click") << cid << false << "double click"
                                              << "down@0.25,0.50 up@0.25,0.50 down@0.25,0.50 up@0.25,0.50";
        row("out of the picture") << cid << false << "out"
                                                    << "down@0.25,0.50 move@-0.10,1.20 up@-0.10,1.20";
        // The picture's top-left corner is the phone's top-right one.
        row("landscape click") << cid << true << "corner" << "down@1.00,0.00 up@1.00,0.00";
    }
}

void TstPlayerStandIn::touchesReachThePhone()
{
    QFETCH(QString, cid);
    QFETCH(bool, landscape);
    QFETCH(QString, gesture);
    QFETCH(QString, touches);
    ZELPhonePlayer *player = openConnected(cid, landscape);
    QVERIFY(player);
    QWidget *video = label(player);
    const QPoint a = imagePoint(player, 0.25, 0.5);
    if (gesture == "click")
        playertest::click(video, a);
    else if (gesture == "drag")
        playertest::drag(video, a, imagePoint(player, 0.75, 0.5), 2);
    else if (gesture == "double click")
        playertest::doubleClick(video, a);
    else if (gesture == "out")
        playertest::drag(video, a, imagePoint(player, -0.1, 1.2), 1); // not clamped
    else if (gesture == "corner")
        playertest::click(video, imagePoint(player, 0, 0));
    const int expected = touches.count(QLatin1Char('@'));
    QVERIFY(apitest::waitUntil([&] { return standin::phone(sdkPhone(cid)).touches.size() >= expected; }, kWaitMs));
    QCOMPARE(describe(standin::phone(sdkPhone(cid)).touches), touches);
}

void TstPlayerStandIn::keysAndTextReachThePhone_data()
{
    QTest::addColumn<QString>("cid");
    QTest::newRow("maker") << kMaker;
    QTest::newRow("baidu") << kBaidu;
}

void TstPlayerStandIn::keysAndTextReachThePhone()
{
    QFETCH(QString, cid);
    ZELPhonePlayer *player = openConnected(cid);
    QVERIFY(player);
    QWidget *video = label(player);
    const QString phone = sdkPhone(cid);
    playertest::sendKey(video, QEvent::KeyPress, Qt::Key_A);
    playertest::sendKey(video, QEvent::KeyRelease, Qt::Key_A);
    playertest::sendKey(video, QEvent::KeyPress, Qt::Key_Return);
    playertest::sendKey(video, QEvent::KeyRelease, Qt::Key_Return);
    QVERIFY(apitest::waitUntil([&] { return standin::phone(phone).keys.size() >= 4; }, kWaitMs));
    QCOMPARE(standin::phone(phone).keys, (QStringList{"down A", "up A", "down Enter", "up Enter"}));

    // Text only between the phone's input method opening and closing.
    playertest::commitText(video, QStringLiteral("早"));
    QCOMPARE(standin::trigger(phone, ScriptEvent::imeStart()), 1);
    QVERIFY(apitest::waitUntil([&] { return video->testAttribute(Qt::WA_InputMethodEnabled); }, kWaitMs));
    playertest::commitText(video, QStringLiteral("你好"));
    QVERIFY(apitest::waitUntil([&] { return standin::phone(phone).text == QStringLiteral("你好"); }, kWaitMs));
    standin::trigger(phone, ScriptEvent::imeStop());
    QVERIFY(apitest::waitUntil([&] { return !video->testAttribute(Qt::WA_InputMethodEnabled); }, kWaitMs));
    playertest::commitText(video, QStringLiteral("晚"));
    QTest::qWait(100);
    QCOMPARE(standin::phone(phone).text, QStringLiteral("你好"));
}

void TstPlayerStandIn::emptyTextAndKeysWithoutCode_data()
{
    // Through the player window, a sync tile's label (the phone alone) and
    // the main tile's label (repeated on the operated phones). A key without
    // a virtual-key code goes as code 0 everywhere; an empty input-method
    // text reaches the phone only through the single-phone input, the
    // repeating one drops it.
    QTest::addColumn<QString>("cid");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("texts");
    const QStringList noCode{"down 0", "up 0"};
    for (const QString &cid : {kMaker, kBaidu}) {
        const QByteArray sdk = cid == kMaker ? "maker, " : "baidu, ";
        auto row = [&sdk](const char *what) -> QTestData & { return QTest::newRow((sdk + what).constData()); };
        row("player, key without code") << cid << "player" << "key" << noCode << QStringList();
        row("label, key without code") << cid << "label" << "key" << noCode << QStringList();
        row("main label, key without code") << cid << "main label" << "key" << noCode << QStringList();
        row("player, empty text") << cid << "player" << "text" << QStringList() << QStringList{"x"};
        row("label, empty text") << cid << "label" << "text" << QStringList() << QStringList{"", "x"};
        row("main label, empty text") << cid << "main label" << "text" << QStringList() << QStringList{"x"};
    }
}

void TstPlayerStandIn::emptyTextAndKeysWithoutCode()
{
    QFETCH(QString, cid);
    QFETCH(QString, view);
    QFETCH(QString, input);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, texts);
    ZELPhonePlayer *player = openConnected(cid);
    QVERIFY(player);
    const QString phone = sdkPhone(cid);
    QWidget *target = label(player);
    ZELImageLabel tile;
    if (view == "player") {
        // Text goes from the player only while the phone's input method is open.
        QCOMPARE(standin::trigger(phone, ScriptEvent::imeStart()), 1);
        QVERIFY(apitest::waitUntil([&] { return target->testAttribute(Qt::WA_InputMethodEnabled); }, kWaitMs));
    } else {
        tile.setCid(cid);
        tile.setMain(view == "main label");
        target = &tile;
    }
    standin::clearJournal();
    if (input == "key") {
        playertest::sendKey(target, QEvent::KeyPress, Qt::Key_unknown);
        playertest::sendKey(target, QEvent::KeyRelease, Qt::Key_unknown);
        QVERIFY(apitest::waitUntil([&] { return standin::phone(phone).keys.size() >= keys.size(); }, kWaitMs));
        QCOMPARE(standin::phone(phone).keys, keys);
    } else {
        playertest::commitText(target, QString());
        // A text after it shows the empty one's place, or its absence.
        playertest::commitText(target, QStringLiteral("x"));
        QVERIFY(apitest::waitUntil([&] { return textsSent(cid, phone).contains(QStringLiteral("x")); }, kWaitMs));
        QCOMPARE(textsSent(cid, phone), texts);
        QCOMPARE(standin::phone(phone).text, QStringLiteral("x"));
    }
}

void TstPlayerStandIn::aStreamThatComesBackShowsNewFrames()
{
    ZELPhonePlayer *player = openConnected(kMaker);
    QVERIFY(player);
    ZELPhoneControlBase *control = ZELDeviceModel::instance()->getControl(kMaker);
    QSignalSpy connected(control, &ZELPhoneControlBase::sigConnected);
    QCOMPARE(standin::trigger(kMaker, ScriptEvent::reconnect()), 1);
    QVERIFY(apitest::waitUntil([&] { return connected.count() >= 1; }, kWaitMs));
    // Frames of the new connection count from 1 again: wait for a few of them.
    QVERIFY(apitest::waitUntil(
        [&] {
            const standin::FrameReading r = standin::readFrame(label(player)->image());
            return r.valid && r.counter >= 3 && r.counter < 40;
        },
        kWaitMs));
    const quint32 before = standin::readFrame(label(player)->image()).counter;
    QVERIFY(apitest::waitUntil([&] { return standin::readFrame(label(player)->image()).counter > before + 2; },
                               kWaitMs));
    QCOMPARE(player->state(), int(ZELPhonePlayer::StateConnected));
}

void TstPlayerStandIn::retryOfARunningStreamIsConnected()
{
    ZELPhonePlayer *first = openConnected(kBaidu);
    QVERIFY(first);
    // Another window on the same phone: its stream already runs.
    ZELPhonePlayer *second = openConnected(kBaidu);
    QVERIFY(second);
    QCOMPARE(standin::phone(sdkPhone(kBaidu)).attempts, 1);
}

void TstPlayerStandIn::screens()
{
    ZELPhonePlayer *portrait = openConnected(kMaker);
    QVERIFY(portrait);
    QWidget *video = label(portrait);
    playertest::drag(video, imagePoint(portrait, 0.3, 0.3), imagePoint(portrait, 0.6, 0.7), 3);
    playertest::sendKey(video, QEvent::KeyPress, Qt::Key_H);
    playertest::sendKey(video, QEvent::KeyRelease, Qt::Key_H);
    QVERIFY(apitest::waitUntil([&] { return standin::phone(kMaker).keys.size() >= 2; }, kWaitMs));
    QTest::qWait(300); // a few frames that show the touches
    testkit::saveScreen(portrait, QStringLiteral("player_portrait"));

    ZELPhonePlayer *landscape = openConnected(kBaidu, true);
    QVERIFY(landscape);
    const standin::FrameReading reading = standin::readFrame(label(landscape)->image());
    QVERIFY(reading.valid);
    QCOMPARE(label(landscape)->image().width() > label(landscape)->image().height(), true);
    playertest::click(label(landscape), imagePoint(landscape, 0.5, 0.5));
    QTest::qWait(300);
    testkit::saveScreen(landscape, QStringLiteral("player_landscape"));

    // The notice bar over the last picture, after the stream failed.
    standin::trigger(sdkPhone(kBaidu), ScriptEvent::disconnect(QStringLiteral("100020004"), QStringLiteral("lost")));
    QVERIFY(apitest::waitUntil([&] { return landscape->state() == ZELPhonePlayer::StateDisconnected; }, kWaitMs));
    testkit::saveScreen(landscape, QStringLiteral("player_landscape_lost"));
}

QTEST_MAIN(TstPlayerStandIn)
#include "tst_playerstandin.moc"
