// The sync page over the real streaming SDK adapters and the SDK stand-ins
// (phones of both SDKs from the fake service): input on the main tile reaches
// every phone, follower tiles show the scripted failures by their kind and a
// click retries them, making a follower the main phone leaves the other
// followers streaming, and the main phone's stream is never left turned to
// landscape under a portrait view.
#include "apifixture.h"
#include "playertestkit.h"
#include "screens.h"
#include "sdkfixture.h"
#include "skinresources.h"
#include "standincontrol.h"
#include "synctestkit.h"
#include "zelconfig.h"
#include "zeldevicemodel.h"
#include "zelimagelabel.h"
#include "zelphonecontrolbase.h"
#include "zelphonesyncwid.h"
#include "zelsyncphoneitem.h"
#include "zelsyncphonewid.h"

#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <functional>

using standin::PhoneScript;
using standin::TouchRecord;

namespace {

constexpr int kWaitMs = 60000;

} // namespace

class TstSyncStandIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void mainTileInputReachesEveryPhone_data();
    void mainTileInputReachesEveryPhone();
    void failedFollowersByKindAndRetry();
    void changingTheMainPhoneKeepsTheOthersStreaming();
    void mainStreamKeepsInStepWithItsView_data();
    void mainStreamKeepsInStepWithItsView();

private:
    // n phones of the large account operated, sync started, the page open and
    // every phone connected.
    bool startSync(int n);
    QString sdkPhone(const QString &cid) const;
    bool allTiles(int status) const;
    const SyncTileInfo *tile(const QString &cid) const;
    // Makes the follower the main phone through its tile menu, as the user does.
    void makeMain(const QString &cid);

    apitest::Environment m_env;
    QStringList m_cids;
    ZELPhoneSyncWid *m_page = nullptr;
};

void TstSyncStandIn::initTestCase()
{
    QVERIFY(m_env.start());
    QVERIFY(testkit::linkResourcesInto(m_env.folder.workingDir()));
    sdktest::startRuntimes();
}

void TstSyncStandIn::cleanupTestCase()
{
    QVERIFY(apitest::waitUntil(sdktest::allReleased, kWaitMs));
    sdktest::stopRuntimes();
    sdktest::verifyNoViolations();
}

void TstSyncStandIn::init()
{
    sdktest::resetPhones(5);
    ZELConfig::instance()->setMainSyncPhoneId(QString());
}

void TstSyncStandIn::cleanup()
{
    delete m_page;
    m_page = nullptr;
    ZELDeviceModel::instance()->stopSync();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ZELDeviceModel::instance()->destory();
    QVERIFY(apitest::waitUntil(sdktest::allReleased, kWaitMs));
    apitest::Environment::clearModels();
    sdktest::verifyNoViolations();
}

QString TstSyncStandIn::sdkPhone(const QString &cid) const
{
    return sdktest::sdkPhone(m_env.fake, cid);
}

bool TstSyncStandIn::allTiles(int status) const
{
    for (const SyncTileInfo &t : m_page->followerGrid()->tiles())
        if (t.status != status)
            return false;
    return true;
}

const SyncTileInfo *TstSyncStandIn::tile(const QString &cid) const
{
    for (const SyncTileInfo &t : m_page->followerGrid()->tiles())
        if (t.cid == cid)
            return &t;
    return nullptr;
}

void TstSyncStandIn::makeMain(const QString &cid)
{
    ZELSyncPhoneWid *grid = m_page->followerGrid();
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, tile(cid)->menuRect.center());
    QVERIFY(grid->tileMenu()->isVisible());
    for (QAction *a : grid->tileMenu()->actions())
        if (a->property("action").toInt() == ZELSyncPhoneWid::MenuSetMain)
            a->trigger();
    QCOMPARE(m_page->mainTile()->getCid(), cid);
}

bool TstSyncStandIn::startSync(int n)
{
    m_env.fake.loadLargeAccount(1, n);
    if (!m_env.refresh())
        return false;
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->selectDeviceByGroup(1);
    m_cids = model->getOperateDeviceCids();
    if (m_cids.size() != n)
        return false;
    synctest::startSyncAsController();
    m_page = synctest::openPage(QSize(1280, 800), 50);
    return apitest::waitUntil(
        [&] {
            synctest::waitForPasses(m_page);
            return m_page->mainTile()->state() == ZELSyncPhoneItem::ItemPlaying &&
                   allTiles(ZELSyncPhoneWid::TileConnected);
        },
        kWaitMs);
}

void TstSyncStandIn::mainTileInputReachesEveryPhone_data()
{
    QTest::addColumn<int>("phones");
    QTest::newRow("2 phones") << 2;
    QTest::newRow("10 phones") << 10;
    QTest::newRow("300 phones") << 300;
}

void TstSyncStandIn::mainTileInputReachesEveryPhone()
{
    QFETCH(int, phones);
    QVERIFY(startSync(phones));
    ZELImageLabel *label = m_page->mainTile()->videoLabel();
    label->setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("同步粘贴"));

    struct Step
    {
        const char *name;
        std::function<void()> act;
        std::function<bool(const standin::PhoneSnapshot &)> arrived;
    };
    const QPoint centre = label->imageRect().center();
    auto lastKey = [](const char *key) {
        return [key](const standin::PhoneSnapshot &s) { return !s.keys.isEmpty() && s.keys.last().contains(key); };
    };
    const QList<Step> steps{
        {"touch", [&] { playertest::click(label, centre); },
         [](const standin::PhoneSnapshot &s) {
             return s.touches.size() >= 2 && s.touches.last().action == TouchRecord::Action::Up &&
                    qAbs(s.touches.last().ny - 0.5) < 0.05;
         }},
        {"text", [&] { playertest::commitText(label, QStringLiteral("同步")); },
         [](const standin::PhoneSnapshot &s) { return s.text.endsWith(QStringLiteral("同步")); }},
        {"paste", [&] { QTest::keyClick(label, Qt::Key_V, Qt::ControlModifier); },
         // The maker's SDK takes pasted text as typed text.
         [](const standin::PhoneSnapshot &s) {
             return s.pasted == QStringLiteral("同步粘贴") || s.text.endsWith(QStringLiteral("同步粘贴"));
         }},
        {"home", [&] { m_page->findChild<QToolButton *>("toolButton_home")->click(); }, lastKey("HOME")},
        {"back", [&] { m_page->findChild<QToolButton *>("toolButton_back")->click(); }, lastKey("BACK")},
    };
    // What a phone got, for a step that did not arrive.
    const auto received = [](const standin::PhoneSnapshot &s) {
        QStringList touches;
        for (const TouchRecord &t : s.touches)
            touches << QStringLiteral("%1 (%2, %3)").arg(int(t.action)).arg(t.nx).arg(t.ny);
        return QStringLiteral("touches %1; keys %2").arg(touches.join(QLatin1Char(' ')), s.keys.join(QLatin1Char('|')));
    };
    for (const Step &step : steps) {
        step.act();
        for (const QString &cid : qAsConst(m_cids)) {
            const QString phone = sdkPhone(cid);
            QVERIFY2(apitest::waitUntil([&] { return step.arrived(standin::phone(phone)); }, kWaitMs),
                     qPrintable(QStringLiteral("%1 on %2: %3")
                                    .arg(QLatin1String(step.name), phone, received(standin::phone(phone)))));
        }
    }
}

void TstSyncStandIn::failedFollowersByKindAndRetry()
{
    m_env.fake.loadLargeAccount(1, 4);
    QVERIFY(m_env.refresh());
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->selectDeviceByGroup(1);
    m_cids = model->getOperateDeviceCids();
    // The first is the main phone; the second fails once with a network
    // code, the third is unavailable for good.
    PhoneScript network = standin::defaultScript();
    network.failCode = QStringLiteral("100108002");
    network.failAttempts = 1;
    standin::setScript(sdkPhone(m_cids.at(1)), network);
    PhoneScript gone = standin::defaultScript();
    gone.failCode = QStringLiteral("100000001");
    standin::setScript(sdkPhone(m_cids.at(2)), gone);

    synctest::startSyncAsController();
    m_page = synctest::openPage(QSize(1280, 800), 50);
    const QString failing = m_cids.at(1);
    const QString unavailable = m_cids.at(2);
    const auto states = [&] {
        return QStringLiteral("failing %1, unavailable %2, connecting %3 (attempts %4)")
            .arg(tile(failing)->status)
            .arg(tile(unavailable)->status)
            .arg(tile(m_cids.at(3))->status)
            .arg(standin::phone(sdkPhone(failing)).attempts);
    };
    QVERIFY2(apitest::waitUntil(
                 [&] {
                     synctest::waitForPasses(m_page);
                     return tile(failing)->status == ZELSyncPhoneWid::TileFailed &&
                            tile(unavailable)->status == ZELSyncPhoneWid::TileUnavailable &&
                            tile(m_cids.at(3))->status == ZELSyncPhoneWid::TileConnected;
                 },
                 kWaitMs),
             qPrintable(states()));

    // The sync start asked for each follower's stream once.
    const int attempts = standin::phone(sdkPhone(failing)).attempts;
    QCOMPARE(attempts, 1);

    // A click on the failed tile tries again, and this time it connects.
    QTest::mouseClick(m_page->followerGrid(), Qt::LeftButton, Qt::NoModifier, tile(failing)->nameRect.center());
    QCOMPARE(tile(failing)->status, int(ZELSyncPhoneWid::TileConnecting));
    QVERIFY(apitest::waitUntil(
        [&] {
            synctest::waitForPasses(m_page);
            return tile(failing)->status == ZELSyncPhoneWid::TileConnected;
        },
        kWaitMs));
    QCOMPARE(standin::phone(sdkPhone(failing)).attempts, attempts + 1);
    QCOMPARE(tile(unavailable)->status, int(ZELSyncPhoneWid::TileUnavailable));
}

void TstSyncStandIn::changingTheMainPhoneKeepsTheOthersStreaming()
{
    QVERIFY(startSync(6));
    const QString oldMain = m_cids.first();
    const QString newMain = m_cids.at(4); // a Baidu phone of the large account
    QMap<QString, int> attempts;
    for (const QString &cid : qAsConst(m_cids))
        attempts[cid] = standin::phone(sdkPhone(cid)).attempts;

    makeMain(newMain);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(tile(oldMain));

    QVERIFY(apitest::waitUntil(
        [&] {
            synctest::waitForPasses(m_page);
            return m_page->mainTile()->state() == ZELSyncPhoneItem::ItemPlaying &&
                   allTiles(ZELSyncPhoneWid::TileConnected);
        },
        kWaitMs));
    // The followers that stayed followers were never restarted.
    for (const QString &cid : qAsConst(m_cids)) {
        if (cid != oldMain && cid != newMain)
            QCOMPARE(standin::phone(sdkPhone(cid)).attempts, attempts.value(cid));
    }
    // Input on the main tile now reaches the former main phone as a follower.
    m_page->findChild<QToolButton *>("toolButton_menu")->click();
    QVERIFY(apitest::waitUntil(
        [&] {
            const QStringList keys = standin::phone(sdkPhone(oldMain)).keys;
            return !keys.isEmpty() && keys.last().contains("MENU");
        },
        kWaitMs));
}

void TstSyncStandIn::mainStreamKeepsInStepWithItsView_data()
{
    QTest::addColumn<int>("follower");       // index among the operated phones
    QTest::addColumn<bool>("landscapeFirst"); // the page turned before the change of main
    QTest::addColumn<int>("turnsAfter");      // clicks on 横竖屏 after it
    QTest::addColumn<bool>("leave");          // then 退出云机同步 and thumbnails as the device page starts them
    QTest::addColumn<bool>("streamTurned");   // the main phone's stream sends landscape frames at the end
    QTest::addColumn<QString>("screen");      // the tile saved under this name at the end

    // A follower made the main phone in landscape streams in landscape.
    QTest::newRow("made main in landscape") << 1 << true << 0 << false << true << QString();
    QTest::newRow("made main in landscape, back to portrait")
        << 1 << true << 1 << false << false << QStringLiteral("sync_tile_portrait_after_landscape_main");
    QTest::newRow("Baidu phone made main in landscape, back to portrait")
        << 4 << true << 1 << false << false << QString();
    QTest::newRow("made main in landscape, back and forth") << 1 << true << 2 << false << false << QString();
    // Running streams keep their orientation when the page turns.
    QTest::newRow("made main in portrait, turned") << 1 << false << 1 << false << false << QString();
    QTest::newRow("made main in portrait, turned and back") << 1 << false << 2 << false << false << QString();
    // Leaving sync, its thumbnails come upright like every other phone's.
    QTest::newRow("made main in landscape, left in landscape") << 1 << true << 0 << true << false << QString();
    QTest::newRow("made main in landscape, back to portrait, left") << 1 << true << 1 << true << false << QString();
}

void TstSyncStandIn::mainStreamKeepsInStepWithItsView()
{
    QFETCH(int, follower);
    QFETCH(bool, landscapeFirst);
    QFETCH(int, turnsAfter);
    QFETCH(bool, leave);
    QFETCH(bool, streamTurned);
    QFETCH(QString, screen);
    QVERIFY(startSync(5));
    ZELDeviceModel *model = ZELDeviceModel::instance();
    ZELSyncPhoneItem *main = m_page->mainTile();
    auto *hv = m_page->findChild<QToolButton *>("toolButton_hv");
    const QString newMain = m_cids.at(follower);
    const auto stored = [&] { return standin::readFrame(model->getImage(newMain, true)); };
    // Frames stored from now on: one copied while the view turned may still
    // come in the orientation the stream had before.
    const auto afterNextFrames = [&](const std::function<standin::FrameReading()> &read) {
        const quint32 from = stored().counter;
        standin::FrameReading r;
        const bool came = apitest::waitUntil(
            [&] {
                r = read();
                return r.valid && r.counter >= from + 2;
            },
            kWaitMs);
        return came ? r : standin::FrameReading();
    };

    if (landscapeFirst)
        QTest::mouseClick(hv, Qt::LeftButton);
    makeMain(newMain);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(apitest::waitUntil([&] { return main->state() == ZELSyncPhoneItem::ItemPlaying; }, kWaitMs));
    for (int i = 0; i < turnsAfter; ++i)
        QTest::mouseClick(hv, Qt::LeftButton);
    const bool landscape = hv->isChecked();
    QCOMPARE(landscape, (landscapeFirst + turnsAfter) % 2 == 1);

    if (!leave) {
        const standin::FrameReading stream = afterNextFrames(stored);
        QVERIFY(stream.valid);
        QCOMPARE(stream.quarterTurns, streamTurned ? 1 : 0);
        // The tile shows the phone upright for its shape, never on its side.
        const standin::FrameReading shown =
            afterNextFrames([&] { return standin::readFrame(main->videoLabel()->image()); });
        QVERIFY(shown.valid);
        QCOMPARE(shown.quarterTurns, landscape ? 1 : 0);
        const QSize picture = main->videoLabel()->image().size();
        QCOMPARE(picture.width() > picture.height(), landscape);
        QCOMPARE(main->videoLabel()->size(), landscape ? QSize(400, 225) : QSize(225, 400));
        if (!screen.isEmpty())
            QVERIFY(testkit::saveScreen(main, screen));
        return;
    }

    QTest::mouseClick(m_page->findChild<QPushButton *>("pushButton_exit"), Qt::LeftButton);
    QVERIFY(!model->isDevicePlaying(newMain));
    // The device page's auto-refresh starts the thumbnail streams.
    model->setAutoRefresh(true);
    QVERIFY(apitest::waitUntil(
        [&] {
            QString code;
            ZELPhoneControlBase *control = model->getControl(newMain);
            return control && control->mode() == ZELPhoneControlBase::ModeThumbnail &&
                   model->getDeviceConnectStatus(newMain, code) == ZELPhoneControlBase::StateConnected;
        },
        kWaitMs));
    const standin::FrameReading thumbnail = afterNextFrames(stored);
    QVERIFY(thumbnail.valid);
    QCOMPARE(thumbnail.quarterTurns, streamTurned ? 1 : 0);
    model->setAutoRefresh(false);
}

QTEST_MAIN(TstSyncStandIn)
#include "tst_syncstandin.moc"
