// The device model driving both SDK adapters over the SDK stand-ins, with the
// fake service handing out Baidu play sessions and screenshots: thumbnails and
// screenshot downloads on selection, playing and stopping a phone of each SDK,
// phones that vanish, the clipboard relay, the connection summary, and a
// shut-down that leaves no SDK object alive.
#include "apifixture.h"
#include "bdplayerdestory.h"
#include "downloadimageworker.h"
#include "loopbackserver.h"
#include "sdkfixture.h"
#include "standincontrol.h"
#include "zeldevicemodel.h"
#include "zelgroupdevicemodel.h"
#include "zellogicthreadpool.h"
#include "zelplayerdestory.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>
#include <QUrl>

using standin::PhoneScript;
using standin::ScriptEvent;

namespace {

constexpr int kWaitMs = 30000;

// The sample account's phones that selectAll selects: every group but -3,
// without the phone under maintenance (QRA0000006).
const QStringList kSelectable{"QRA0000001", "QRA0000002", "QRA0000004", "QRA0000007",
                              "QRB0000003", "QRB0000005", "QRB0000008", "QRB0000010"};

const QStringList kSdkObjectKinds{"IKSCloudPlayer", "IKSCloudDataSource", "SWPlayer", "SWDataSource",
                                  "VideoDisplay", "SWDataSourceListener", "OnDisplaySizeChangedListener",
                                  "stream"};

int liveSdkObjects()
{
    int n = 0;
    for (const QString &kind : kSdkObjectKinds)
        n += standin::liveObjectCount(kind);
    return n;
}

bool allReleased()
{
    return ZELPlayerDestory::bAllClear() && BDPlayerDestory::bAllClear() && liveSdkObjects() == 0;
}

QByteArray screenshotPath(const QString &cid)
{
    return "/screenshot/" + cid.toUtf8() + ".jpg";
}

} // namespace

class TstDeviceModelSdk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // First: the server counts the requests in flight since it started.
    void screenshotsAreFetchedAtMostThreeAtOnce();
    void hungScreenshotsAreGivenUp();
    void shutDownEndsADownloadHungMidway();
    void screenshotsComeOnlyOverHttp();
    void selectionStartsThumbnailsWhileAutoRefreshIsOn();
    void selectingAndCancellingWhileThumbnailsStream();
    void cachedPictureFollowsALowerZoom();
    void playAndStop_data();
    void playAndStop();
    void vanishedPhonesLoseTheirStreams();
    void clipboardTextReachesTheDesktopOnce_data();
    void clipboardTextReachesTheDesktopOnce();
    void connectionSummaryAndRetry();
    void syncRunsOverBothSdks();
    void shutDownLeavesNoSdkObjectAlive();
    void shutDownStopsAPlayerClosedJustBefore_data();
    void shutDownStopsAPlayerClosedJustBefore();

private:
    // The phone id the stand-ins know the phone by: its cid for the maker's
    // SDK, its pad code (from the fake service's session) for Baidu's.
    QString sdkPhone(const QString &cid) const;
    bool streaming(const QString &cid) const { return standin::phone(sdkPhone(cid)).runningStreams > 0; }
    bool hasScreenshot(const QString &cid) const { return m_model->getImage(cid, false).size() == QSize(72, 128); }
    int screenshotRequests(const QString &cid) const { return m_env.fake.requestsTo(screenshotPath(cid)).size(); }

    apitest::Environment m_env;
    ZELDeviceModel *m_model = nullptr;
};

void TstDeviceModelSdk::initTestCase()
{
    QVERIFY(m_env.start());
    sdktest::startRuntimes();
    m_model = ZELDeviceModel::instance();
}

void TstDeviceModelSdk::cleanupTestCase()
{
    apitest::freeReleasedControls();
    QVERIFY(QTest::qWaitFor(allReleased, kWaitMs));
    sdktest::stopRuntimes();
    sdktest::verifyNoViolations();
}

void TstDeviceModelSdk::init()
{
    m_env.fake.loadSampleAccount();
    QVERIFY(m_env.refresh());
    sdktest::resetPhones(10);
    m_env.fake.clearRequests();
    m_env.fake.clearFailures();
    m_model->setScreenshotDownloadTimeout(30000);
}

void TstDeviceModelSdk::cleanup()
{
    m_model->destory();
    QVERIFY(QTest::qWaitFor(allReleased, kWaitMs));
    apitest::Environment::clearModels();
    for (const QString &cid : kSelectable)
        m_env.fake.setDelay(screenshotPath(cid), 0);
    sdktest::verifyNoViolations();
}

QString TstDeviceModelSdk::sdkPhone(const QString &cid) const
{
    return sdktest::sdkPhone(m_env.fake, cid);
}

void TstDeviceModelSdk::screenshotsAreFetchedAtMostThreeAtOnce()
{
    for (const QString &cid : kSelectable)
        m_env.fake.setDelay(screenshotPath(cid), 300);
    m_model->selectAll();
    m_model->selectAll(); // while the first fetches run: none twice at once
    QVERIFY(QTest::qWaitFor([&] { return std::all_of(kSelectable.begin(), kSelectable.end(),
                                                        [&](const QString &c) { return hasScreenshot(c); }); },
                               kWaitMs));
    for (const QString &cid : kSelectable)
        QCOMPARE(screenshotRequests(cid), 1);
    QVERIFY(m_env.fake.server().maxInFlight() <= 3);
    QVERIFY(m_env.fake.server().maxInFlight() >= 2);
    QCOMPARE(standin::liveObjectCount("stream"), 0); // no thumbnails while auto-refresh is off
}

void TstDeviceModelSdk::shutDownEndsADownloadHungMidway()
{
    // Half a picture, then silence: left alone, the download would hold its
    // pool thread for the whole time-out, past the end of the program.
    testkit::LoopbackServer pictures;
    QVERIFY(pictures.start());
    const QString cid = QStringLiteral("QRA0000001");
    pictures.setReply("GET", screenshotPath(cid), testkit::ScriptedReply::partialThenStall(QByteArray(4096, 'x')));
    m_env.fake.setPhoneValue(cid, "screen_image_uri", pictures.url(QString::fromUtf8(screenshotPath(cid))));
    QVERIFY(m_env.refresh());
    m_model->addOperateDevice(cid);
    QVERIFY(QTest::qWaitFor([&] { return pictures.inFlight() == 1; }, kWaitMs));

    QElapsedTimer shutDown;
    shutDown.start();
    m_model->destory();
    QVERIFY(shutDown.elapsed() < 5000);
    QVERIFY(QTest::qWaitFor([&] { return pictures.inFlight() == 0; }, 5000));
    QVERIFY(!hasScreenshot(cid));
}

void TstDeviceModelSdk::hungScreenshotsAreGivenUp()
{
    // The pictures of three phones, enough to take every pool thread, come
    // from a server that never answers.
    testkit::LoopbackServer pictures;
    QVERIFY(pictures.start());
    const QStringList hung{"QRA0000001", "QRA0000002", "QRB0000003"};
    for (const QString &cid : hung) {
        pictures.setReply("GET", screenshotPath(cid), testkit::ScriptedReply::never());
        m_env.fake.setPhoneValue(cid, "screen_image_uri", pictures.url(QString::fromUtf8(screenshotPath(cid))));
    }
    QVERIFY(m_env.refresh());
    m_model->setScreenshotDownloadTimeout(500);
    m_model->selectAll();
    for (const QString &cid : kSelectable) {
        if (!hung.contains(cid))
            QVERIFY2(QTest::qWaitFor([&] { return hasScreenshot(cid); }, kWaitMs), qPrintable(cid));
    }
    QVERIFY(QTest::qWaitFor([&] { return pictures.requestCount() == 3; }, kWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return pictures.inFlight() == 0; }, kWaitMs)); // given up

    // Each hung fetch ended: the phone is fetched again, and now it answers.
    QImage picture(72, 128, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    for (const QString &cid : hung)
        pictures.setReply("GET", screenshotPath(cid), testkit::ScriptedReply::text(png));
    for (const QString &cid : hung) {
        QVERIFY2(QTest::qWaitFor([&] {
            m_model->deleteOperateDevice(cid);
            m_model->addOperateDevice(cid);
            return hasScreenshot(cid);
        }, kWaitMs), qPrintable(cid));
    }
    QVERIFY(pictures.requestCount() >= 6);
}

void TstDeviceModelSdk::screenshotsComeOnlyOverHttp()
{
    m_env.fake.setPhoneValue("QRA0000001", "screen_image_uri", "file:///etc/hostname");
    m_env.fake.setPhoneValue("QRA0000002", "screen_image_uri", "ftp://127.0.0.1/QRA0000002.jpg");
    QVERIFY(m_env.refresh());
    m_model->selectAll();
    QVERIFY(QTest::qWaitFor([&] { return hasScreenshot("QRB0000010"); }, kWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return hasScreenshot("QRA0000004"); }, kWaitMs));
    QVERIFY(!hasScreenshot("QRA0000001"));
    QVERIFY(!hasScreenshot("QRA0000002"));

    // The worker itself refuses them, for every user of it (app icons too):
    // a readable picture on the local disk stays unread.
    QImage local(8, 8, QImage::Format_RGB32);
    local.fill(Qt::red);
    QVERIFY(local.save("local.png"));
    DownloadImageWorker worker("x", QUrl::fromLocalFile(QDir::current().absoluteFilePath("local.png")).toString(),
                               nullptr);
    worker.setAutoDelete(false);
    QImage got(1, 1, QImage::Format_RGB32);
    connect(&worker, &DownloadImageWorker::sigFinish, this, [&](const QImage &image) { got = image; });
    worker.run();
    QVERIFY(got.isNull());
}

void TstDeviceModelSdk::selectionStartsThumbnailsWhileAutoRefreshIsOn()
{
    m_model->setAutoRefresh(true);
    m_model->selectAll();
    for (const QString &cid : kSelectable)
        QVERIFY2(QTest::qWaitFor([&] { return streaming(cid); }, kWaitMs), qPrintable(cid));
    QVERIFY(QTest::qWaitFor([&] {
        int connected = 0, failed = 0, connecting = 0;
        m_model->getConnectDetail(connected, failed, connecting);
        return connected == kSelectable.size();
    }, kWaitMs));
    for (const QString &cid : kSelectable) {
        QCOMPARE(screenshotRequests(cid), 0);
        // Thumbnail frames, 216 x 384 at the display ratio 1.
        QVERIFY(QTest::qWaitFor([&] { return m_model->getImage(cid, true).size() == QSize(216, 384); },
                                   kWaitMs));
    }

    // Switched off, every thumbnail stream ends.
    m_model->setAutoRefresh(false);
    QVERIFY(QTest::qWaitFor([] { return standin::liveObjectCount("stream") == 0; }, kWaitMs));
}

void TstDeviceModelSdk::selectingAndCancellingWhileThumbnailsStream()
{
    // Every phone ticked and unticked over and over with auto-refresh on, at
    // every stage of its thumbnail stream: control objects made and released
    // while their SDK calls them back, and new ones made for the same phones
    // while the old ones still wait for their deletion.
    constexpr int kRounds = 24;
    m_model->setAutoRefresh(true);
    for (int round = 0; round < kRounds; ++round) {
        m_model->selectAll();
        switch (round % 4) {
        case 0:
            break; // cancelled before any control object is made
        case 1:
            QCoreApplication::processEvents();
            break;
        case 2:
            QVERIFY(QTest::qWaitFor([&] { return streaming(kSelectable.at(round % kSelectable.size())); },
                                    kWaitMs));
            break;
        default:
            QVERIFY(QTest::qWaitFor([&] {
                int connected = 0, failed = 0, connecting = 0;
                m_model->getConnectDetail(connected, failed, connecting);
                return connected == kSelectable.size();
            }, kWaitMs));
            break;
        }
        if (round % 8 == 7) {
            // As a test's clean-up and the next one's start do it.
            apitest::Environment::clearModels();
            QVERIFY(m_env.refresh());
            m_model->setAutoRefresh(true);
        } else {
            m_model->cancelSelect();
        }
    }
    m_model->setAutoRefresh(false);
    QVERIFY(QTest::qWaitFor([] { return standin::liveObjectCount("stream") == 0; }, kWaitMs));
}

void TstDeviceModelSdk::cachedPictureFollowsALowerZoom()
{
    const QString cid = QStringLiteral("QRA0000001");
    constexpr int kHoldMs = 300;
    m_model->setWiderPictureHold(kHoldMs);
    const auto restore = qScopeGuard([this] {
        m_model->setWiderPictureHold(ZELDeviceModel::kWiderPictureHoldMs);
        m_model->setShowRatio(1.0);
    });
    m_model->setAutoRefresh(true);
    m_model->selectDevice(1, cid, true);
    // The grid reads each card's picture about once a second; faster here.
    const auto frameOfWidth = [&](int width) {
        return QTest::qWaitFor([&] { return m_model->getImage(cid, true).width() == width; }, kWaitMs);
    };
    QVERIFY(frameOfWidth(216));
    m_model->getImage(cid, false);

    m_model->setShowRatio(0.75);
    QVERIFY(frameOfWidth(162));
    const quint32 firstNarrow = standin::readFrame(m_model->getImage(cid, true)).counter;
    // Once the wider picture's hold is over (twice over, clear of the clocks'
    // rounding), the card's next read stores a newer narrow frame.
    QElapsedTimer held;
    held.start();
    standin::FrameReading last;
    QVERIFY(QTest::qWaitFor([&] {
        last = standin::readFrame(m_model->getImage(cid, false));
        return held.elapsed() > 2 * kHoldMs && last.valid && last.counter > firstNarrow;
    }, kWaitMs));

    // Unticked, the card shows the cached picture: the last one it showed,
    // not one from before the zoom was lowered.
    m_model->unSelectDevice(cid);
    const standin::FrameReading cached = standin::readFrame(m_model->getImage(cid, false));
    QVERIFY(cached.valid);
    QCOMPARE(cached.rawSize, QSize(162, 288));
    QCOMPARE(cached.counter, last.counter);
}

void TstDeviceModelSdk::playAndStop_data()
{
    QTest::addColumn<QString>("cid");
    QTest::addColumn<qlonglong>("group");
    QTest::newRow("maker's SDK") << "QRA0000004" << qlonglong(5);
    QTest::newRow("Baidu's SDK") << "QRB0000005" << qlonglong(5);
}

void TstDeviceModelSdk::playAndStop()
{
    QFETCH(QString, cid);
    QFETCH(qlonglong, group);
    m_model->selectDevice(group, cid, true);
    apitest::EventLog log;
    log.watch(m_model, &ZELDeviceModel::sigStartPlay, "sigStartPlay");
    log.watch(m_model, &ZELDeviceModel::sigStopPlay, "sigStopPlay");
    QString err;

    m_model->startPlay(cid);
    QCOMPARE(log.events, QStringList{"sigStartPlay(" + cid + ")"});
    QVERIFY(QTest::qWaitFor([&] { return m_model->getDeviceConnectStatus(cid, err) == 1; }, kWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return m_model->getImage(cid, true).size() == QSize(720, 1280); }, kWaitMs));

    // Input reaches the phone through its SDK.
    m_model->mouseEvent(QEvent::MouseButtonPress, QPointF(0.5, 0.25), cid, false);
    m_model->mouseEvent(QEvent::MouseButtonRelease, QPointF(0.5, 0.25), cid, false);
    m_model->home(cid, false);
    m_model->inputString("hi", cid, false);
    QVERIFY(QTest::qWaitFor([&] { return standin::phone(sdkPhone(cid)).text == "hi"; }, kWaitMs));
    const standin::PhoneSnapshot phone = standin::phone(sdkPhone(cid));
    QVERIFY(phone.touches.size() >= 2);
    const standin::TouchRecord press = phone.touches.at(phone.touches.size() - 2);
    QCOMPARE(int(press.action), int(standin::TouchRecord::Action::Down));
    QVERIFY(qAbs(press.nx - 0.5) < 0.01 && qAbs(press.ny - 0.25) < 0.01);
    QCOMPARE(phone.keys.last(), QStringLiteral("click HOME"));

    // Closed while operated, with auto-refresh off: the stream ends, the control object stays.
    m_model->stopPlay(cid);
    QCOMPARE(log.named("sigStopPlay").size(), 1);
    QVERIFY(QTest::qWaitFor([&] { return !streaming(cid); }, kWaitMs));
    QCOMPARE(m_model->getDeviceConnectStatus(cid, err), 0);

    // A player of a phone that is not operated: its control object goes with it.
    m_model->unSelectDevice(cid);
    QCOMPARE(m_model->getDeviceConnectStatus(cid, err), -1);
    m_model->startPlay(cid);
    QVERIFY(QTest::qWaitFor([&] { return m_model->getDeviceConnectStatus(cid, err) == 1; }, kWaitMs));
    m_model->stopPlay(cid);
    QCOMPARE(m_model->getDeviceConnectStatus(cid, err), -1);
    QCOMPARE(log.named("sigStopPlay").size(), 3);
    QVERIFY(QTest::qWaitFor(allReleased, kWaitMs));
}

void TstDeviceModelSdk::vanishedPhonesLoseTheirStreams()
{
    m_model->setAutoRefresh(true);
    m_model->selectAll();
    m_model->startPlay("QRA0000009"); // authorised to another account: not selectable, but playable
    for (const QString &cid : QStringList{"QRA0000001", "QRB0000003", "QRA0000009"})
        QVERIFY2(QTest::qWaitFor([&] { return streaming(cid); }, kWaitMs), qPrintable(cid));

    for (const QString &cid : QStringList{"QRA0000001", "QRB0000003", "QRA0000009"})
        m_env.fake.removePhone(cid);
    QVERIFY(m_env.refresh());
    QString err;
    for (const QString &cid : QStringList{"QRA0000001", "QRB0000003", "QRA0000009"}) {
        QVERIFY(!m_model->isDeviceSelected(cid));
        QVERIFY(!m_model->isDeviceOperate(cid));
        QCOMPARE(m_model->getDeviceConnectStatus(cid, err), -1);
        QVERIFY2(QTest::qWaitFor([&] { return !streaming(cid); }, kWaitMs), qPrintable(cid));
    }
    // A phone that stayed keeps (or, on a slow machine, gets) its thumbnail.
    QVERIFY(QTest::qWaitFor([&] { return streaming("QRA0000002"); }, kWaitMs));
    QCOMPARE(m_model->getOperateDeviceNum(), kSelectable.size() - 2);
}

void TstDeviceModelSdk::clipboardTextReachesTheDesktopOnce_data()
{
    QTest::addColumn<QString>("cid");
    QTest::newRow("maker's SDK") << "QRA0000007";
    QTest::newRow("Baidu's SDK") << "QRB0000008";
}

void TstDeviceModelSdk::clipboardTextReachesTheDesktopOnce()
{
    QFETCH(QString, cid);
    QGuiApplication::clipboard()->setText("before");
    m_model->setAutoRefresh(true);
    m_model->selectDevice(9, cid, true);
    QVERIFY(QTest::qWaitFor([&] { return streaming(cid); }, kWaitMs));
    QString err;
    QVERIFY(QTest::qWaitFor([&] { return m_model->getDeviceConnectStatus(cid, err) == 1; }, kWaitMs));

    QStringList texts;
    bool onGuiThread = true;
    QObject controller;
    connect(m_model, &ZELDeviceModel::sigCopyToClipBoard, &controller, [&](const QString &text) {
        texts << text;
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
        QGuiApplication::clipboard()->setText(text); // what the controller does
    }, Qt::DirectConnection);
    const auto copy = [&](const QString &text) {
        QCOMPARE(standin::trigger(sdkPhone(cid), ScriptEvent::clipboard(text)), 1);
    };

    copy("hello");
    QVERIFY(QTest::qWaitFor([&] { return texts.size() == 1; }, kWaitMs));
    copy("hello"); // the desktop holds it already
    copy("marker");
    QVERIFY(QTest::qWaitFor([&] { return texts.size() == 2; }, kWaitMs));
    QGuiApplication::clipboard()->setText("typed on the desktop");
    copy("marker"); // no longer on the desktop: passed on again
    QVERIFY(QTest::qWaitFor([&] { return texts.size() == 3; }, kWaitMs));
    QCOMPARE(texts, (QStringList{"hello", "marker", "marker"}));
    QVERIFY(onGuiThread);
}

void TstDeviceModelSdk::connectionSummaryAndRetry()
{
    PhoneScript failsOnce = standin::defaultScript();
    failsOnce.failCode = "100302001";
    failsOnce.failAttempts = 1;
    standin::setScript("QRA0000002", failsOnce);
    PhoneScript noFrame = standin::defaultScript();
    noFrame.firstFrameDelayMs = -1;
    standin::setScript("QRA0000004", noFrame);

    m_model->setAutoRefresh(true);
    for (const QString &cid : QStringList{"QRA0000001", "QRA0000002", "QRA0000004"})
        m_model->addOperateDevice(cid);
    const auto detail = [&] {
        int connected = -1, failed = -1, connecting = -1;
        m_model->getConnectDetail(connected, failed, connecting);
        return QList<int>{connected, failed, connecting};
    };
    QVERIFY(QTest::qWaitFor([&] { return detail() == QList<int>({1, 1, 1}); }, kWaitMs));
    QString err;
    QCOMPARE(m_model->getDeviceConnectStatus("QRA0000002", err), 2);
    QCOMPARE(err, QStringLiteral("100302001"));

    m_model->reTryConnect();
    QVERIFY(QTest::qWaitFor([&] { return detail() == QList<int>({2, 0, 1}); }, kWaitMs));
    QCOMPARE(standin::phone("QRA0000002").attempts, 2);
    QCOMPARE(standin::phone("QRA0000001").attempts, 1);
}

void TstDeviceModelSdk::syncRunsOverBothSdks()
{
    const QStringList phones{"QRA0000001", "QRA0000002", "QRB0000003"};
    for (const QString &cid : phones)
        m_model->selectDevice(1, cid, true);
    m_model->startSync();
    QCOMPARE(m_model->getMainSyncDeviceId(), QStringLiteral("QRA0000001"));
    const auto frameSize = [&](const QString &cid) { return m_model->getImage(cid, true).size(); };
    QVERIFY(QTest::qWaitFor([&] { return frameSize("QRA0000001") == QSize(720, 1280); }, kWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return frameSize("QRA0000002") == QSize(151, 268); }, kWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return frameSize("QRB0000003") == QSize(151, 268); }, kWaitMs));

    // Input on the main phone reaches every phone.
    m_model->home(QStringLiteral("QRA0000001"), true);
    for (const QString &cid : phones)
        QVERIFY2(QTest::qWaitFor([&] { return standin::phone(sdkPhone(cid)).keys.value(0) == "click HOME"; },
                                    kWaitMs), qPrintable(cid));

    m_model->changeDeviceToMain("QRB0000003", "QRA0000001");
    QVERIFY(QTest::qWaitFor([&] { return frameSize("QRB0000003") == QSize(720, 1280); }, kWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return frameSize("QRA0000001") == QSize(151, 268); }, kWaitMs));

    m_model->stopSync();
    QVERIFY(QTest::qWaitFor([] { return standin::liveObjectCount("stream") == 0; }, kWaitMs));
    QVERIFY(!m_model->isDevicePlaying("QRB0000003"));
    QVERIFY(!m_model->isDevicePlaying("QRA0000001"));
}

void TstDeviceModelSdk::shutDownLeavesNoSdkObjectAlive()
{
    m_model->setAutoRefresh(true);
    m_model->selectAll();
    m_model->startPlay("QRA0000001");
    m_model->startPlay("QRA0000009"); // a player of a phone that is not operated
    for (const QString &cid : kSelectable + QStringList{"QRA0000009"})
        QVERIFY2(QTest::qWaitFor([&] { return streaming(cid); }, kWaitMs), qPrintable(cid));

    m_model->destory();
    QVERIFY(QTest::qWaitFor(allReleased, kWaitMs));
    // Nothing queued before the shut-down starts a stream afterwards: once the
    // model's and both control threads ran what was queued, all is said.
    apitest::drainThread(ZELLogicThreadPool::instance()->getDeviceModelThread());
    for (int i = 0; i < 2; ++i)
        apitest::drainThread(ZELLogicThreadPool::instance()->getControlItemThread());
    QVERIFY2(allReleased(), qPrintable(QStringLiteral("%1 SDK objects alive").arg(liveSdkObjects())));
    QVERIFY(!m_model->isDevicePlaying("QRA0000001"));
}

void TstDeviceModelSdk::shutDownStopsAPlayerClosedJustBefore_data()
{
    QTest::addColumn<QString>("cid");
    QTest::newRow("maker's SDK") << "QRA0000004";
    QTest::newRow("Baidu's SDK") << "QRB0000005";
}

void TstDeviceModelSdk::shutDownStopsAPlayerClosedJustBefore()
{
    QFETCH(QString, cid);
    m_model->startPlay(cid); // a player of a phone that is not operated
    QVERIFY(QTest::qWaitFor([&] { return streaming(cid); }, kWaitMs));

    // The player closes as the event loop ends; the shut-down runs on this
    // thread without handling anything queued to it any more.
    m_model->stopPlay(cid);
    m_model->destory();
    QDeadlineTimer deadline(kWaitMs);
    while (!allReleased() && !deadline.hasExpired())
        QThread::msleep(5);
    QVERIFY2(allReleased(), qPrintable(QStringLiteral("%1 SDK objects alive").arg(liveSdkObjects())));
}

QTEST_MAIN(TstDeviceModelSdk)
#include "tst_devicemodelsdk.moc"
