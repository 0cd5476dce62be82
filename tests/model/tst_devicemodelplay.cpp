// Which stream each phone of the device model runs (player, thumbnail, none),
// when control objects are made and freed, the picture each view gets, the
// connection summary, and the two rules that keep views safe: no signal while a
// model lock is held, and no control object freed before the GUI thread saw
// sigStopPlay for its phone.
#include "apifixture.h"
#include "failedinit.h"
#include "modelfixture.h"
#include "testcontrol.h"
#include "zelconfig.h"
#include "zeldevicemodel.h"
#include "zelgroupdevicemodel.h"
#include "zellogicthreadpool.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using modeltest::TestControl;

namespace {

void drain(QObject *control)
{
    QMetaObject::invokeMethod(control, [] {}, Qt::BlockingQueuedConnection);
}

QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TstDeviceModelPlay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void autoRefreshSwitchesOperatedPhonesOutsidePlayers();
    void phonesOperatedWhileAutoRefreshIsOnGetThumbnails();
    void controlObjectsOfOperatedPhonesAreMadeInTheirThreads();
    void phoneQueuedTwiceOutOfOrderIsMadeOnce();
    void stopRightAfterStartLeavesNothingStreaming();
    void playAndStop_data();
    void playAndStop();
    void playingAPhoneWithoutControlObjectDoesNothing();
    void controlObjectWithoutAPhoneIdIsRefused();
    void untickingAPlayingCardKeepsItsPlayer();
    void askingForTheControlObjectRestartsNothing();
    void tickingInAnyOrderKeepsTheControlObjectsOfPlayers();
    void controlObjectIsFreedOnlyAfterTheGuiThreadSawStopPlay();
    void noModelLockIsHeldWhileSignalsAreEmitted();
    void imageComesFromTheFrameTheCacheOrTheDefault();
    void narrowerFrameKeepsAWiderPictureJustTaken();
    void narrowerFrameReplacesAnOlderWiderPicture();
    void framesOfAPlayingPhoneAreNotCached();
    void manyPicturesReadAtOnceAsOneByOne();
    void connectionSummaryCountsOperatedPhones();
    void controlReportsReachViewsQueuedAndInOrder();
    void retryRestartsFailedPhonesWithTheirOwnStream();
    void failedPhonesRestartByTheirPresentState_data();
    void failedPhonesRestartByTheirPresentState();
    void refreshReleasesVanishedPhones();
    void clearFreesEveryControlObjectSilently();

private:
    TestControl *control(const QString &cid) const { return m_factory->control(cid); }
    // Runs a worker that reads the model the way the thumbnail workers do and
    // notes whether it got through while the caller waits.
    void probeFromAnotherThread(const QString &when);

    testkit::TempAppFolder m_folder;
    ZELDeviceModel *m_model = nullptr;
    std::unique_ptr<modeltest::TestControlFactory> m_factory;
    std::vector<std::thread> m_probes;
    QStringList m_blocked;
};

void TstDeviceModelPlay::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // The default phone picture is read once, when the model is made.
    QVERIFY(QDir().mkpath("source/skin"));
    QVERIFY(filled(30, 40, Qt::gray).save("source/skin/phone_default.jpg"));
    LogicStruct::registerMetaTypes();
    ZELLogicThreadPool::instance()->init();
    ZELConfig::instance()->initConfig();
    ZELConfig::instance()->initUserConfig(QStringLiteral("tester"));
    m_model = ZELDeviceModel::instance();
}

void TstDeviceModelPlay::init()
{
    // Qt runs no cleanup() after a failed init(): a factory still here is the
    // one of a row whose init() failed, and that row is ended first.
    if (m_factory)
        cleanup();
    m_factory.reset(new modeltest::TestControlFactory);
    apitest::storePhones({{"a1", 1}, {"a2", 1}, {"a3", 1}, {"b1", 5}});
    QVERIFY2(!testkit::firstInitFails(), "ZEL_FAIL_FIRST_INIT");
}

void TstDeviceModelPlay::cleanup()
{
    m_model->destory();
    apitest::Environment::clearModels();
    m_factory.reset();
    QCoreApplication::processEvents();
}

void TstDeviceModelPlay::autoRefreshSwitchesOperatedPhonesOutsidePlayers()
{
    m_model->selectDevice(1, "a1", true);
    m_model->selectDevice(1, "a2", true);
    m_model->startPlay("a2");
    m_model->startPlay("b1"); // not operated
    m_model->setAutoRefresh(true);
    QVERIFY(QTest::qWaitFor([&] { return control("a1")->mode() == ZELPhoneControlBase::ModeThumbnail; }, 30000));
    for (const QString &cid : QStringList{"a1", "a2", "b1"})
        drain(control(cid));
    QCOMPARE(control("a2")->calls(), QStringList{"play"});
    QCOMPARE(control("b1")->calls(), QStringList{"play"});

    m_model->setAutoRefresh(false);
    QCOMPARE(control("a1")->calls(), (QStringList{"thumbnail", "stop"}));
    QCOMPARE(control("a2")->mode(), int(ZELPhoneControlBase::ModePlay));
    QCOMPARE(control("b1")->mode(), int(ZELPhoneControlBase::ModePlay));
}

void TstDeviceModelPlay::phonesOperatedWhileAutoRefreshIsOnGetThumbnails()
{
    m_model->setAutoRefresh(true);
    m_model->selectDeviceByGroup(1);
    for (const QString &cid : QStringList{"a1", "a2", "a3"})
        QVERIFY(QTest::qWaitFor([&] { return control(cid)->mode() == ZELPhoneControlBase::ModeThumbnail; },
                                   30000));
    // Ticking them again restarts nothing that runs.
    m_model->addOperateDevice(QStringList{"a1", "a2"});
    drain(control("a1"));
    QCOMPARE(control("a1")->calls(), QStringList{"thumbnail"});
}

void TstDeviceModelPlay::controlObjectsOfOperatedPhonesAreMadeInTheirThreads()
{
    m_model->setAutoRefresh(true);
    {
        modeltest::ControlThreadsHeld held;
        m_model->selectDeviceByGroup(1);
        // Queued to the control threads, none made yet; each reads as a new
        // one would, and asking for a picture makes none.
        for (const QString &cid : QStringList{"a1", "a2", "a3"})
            QCOMPARE(m_factory->madeSoFar(cid), 0);
        int connected = -1, failed = -1, connecting = -1;
        m_model->getConnectDetail(connected, failed, connecting);
        QCOMPARE(QVector<int>({connected, failed, connecting}), QVector<int>({0, 0, 3}));
        QString errCode = QStringLiteral("stale");
        QCOMPARE(m_model->getDeviceConnectStatus("a1", errCode), int(ZELPhoneControlBase::StateNotConnected));
        QVERIFY(errCode.isEmpty());
        QCOMPARE(m_model->getDeviceConnectStatus("b1", errCode), -1); // not operated
        QVERIFY(m_model->getImage("a1", true).isNull());
        QCOMPARE(m_factory->madeSoFar("a1"), 0);

        // One released before its thread got to it is never made; input
        // repeated on every operated phone makes the others on the spot.
        m_model->unSelectDevice("a3");
        m_model->mouseEvent(QEvent::MouseButtonPress, QPointF(0.5, 0.5), "a1", true);
        for (const QString &cid : QStringList{"a1", "a2"})
            QCOMPARE(m_factory->madeSoFar(cid), 1);
        QCOMPARE(m_factory->madeSoFar("a3"), 0);
    }
    for (const QString &cid : QStringList{"a1", "a2"}) {
        QCOMPARE(m_factory->made(cid), 1); // not again in its thread
        QVERIFY(control(cid)->calls().contains("mouse 1 0.5,0.5"));
        QVERIFY(QTest::qWaitFor([&] { return control(cid)->mode() == ZELPhoneControlBase::ModeThumbnail; },
                                   30000));
    }
    QCOMPARE(m_factory->made("a3"), 0);

    // Made where it lives: in a control thread, streaming at once.
    m_model->selectDevice(5, "b1", true);
    TestControl *b1 = control("b1");
    QVERIFY(b1);
    QVERIFY(ZELLogicThreadPool::instance()->isControlItemThread(b1->thread()));
    QCOMPARE(b1->mode(), ZELPhoneControlBase::ModeThumbnail);
}

void TstDeviceModelPlay::phoneQueuedTwiceOutOfOrderIsMadeOnce()
{
    // A control thread's batch joins the lists of several operations, so a
    // phone can come again after a smaller id (here within one list).
    m_model->addOperateDevice(QStringList{"a2", "a1", "a2", "a3", "a1"});
    for (const QString &cid : QStringList{"a1", "a2", "a3"}) {
        QCOMPARE(m_factory->made(cid), 1);
        QVERIFY(control(cid));
        QCOMPARE(m_model->getControl(cid), static_cast<ZELPhoneControlBase *>(control(cid)));
    }
}

void TstDeviceModelPlay::stopRightAfterStartLeavesNothingStreaming()
{
    m_model->selectDeviceByGroup(1);
    // The thumbnail starts run queued in the control threads; a stop that
    // comes first must not be undone by them.
    for (int round = 0; round < 30; ++round) {
        m_model->setAutoRefresh(true);
        m_model->setAutoRefresh(false);
        for (const QString &cid : QStringList{"a1", "a2", "a3"}) {
            drain(control(cid));
            QCOMPARE(control(cid)->mode(), int(ZELPhoneControlBase::ModeStopped));
        }
    }
}

void TstDeviceModelPlay::playAndStop_data()
{
    QTest::addColumn<bool>("operated");
    QTest::addColumn<bool>("autoRefresh");
    QTest::addColumn<int>("modeAfter"); // -1: released
    QTest::newRow("operated, auto-refresh on") << true << true << int(ZELPhoneControlBase::ModeThumbnail);
    QTest::newRow("operated, auto-refresh off") << true << false << int(ZELPhoneControlBase::ModeStopped);
    QTest::newRow("not operated") << false << true << -1;
}

void TstDeviceModelPlay::playAndStop()
{
    QFETCH(bool, operated);
    QFETCH(bool, autoRefresh);
    QFETCH(int, modeAfter);
    if (operated)
        m_model->selectDevice(1, "a1", true);
    m_model->setAutoRefresh(autoRefresh);
    m_model->setHortial(true, QString());

    apitest::EventLog log;
    log.watch(m_model, &ZELDeviceModel::sigStartPlay, "sigStartPlay");
    log.watch(m_model, &ZELDeviceModel::sigStopPlay, "sigStopPlay");
    m_model->startPlay("a1");
    QCOMPARE(log.events, QStringList{"sigStartPlay(a1)"});
    QVERIFY(m_model->isDevicePlaying("a1"));
    QCOMPARE(m_model->hasOperateDevicePlaying(), operated);
    QPointer<TestControl> played = control("a1");
    QVERIFY(!played->isHortial()); // a full stream starts in portrait
    QCOMPARE(played->mode(), int(ZELPhoneControlBase::ModePlay));

    m_model->stopPlay("a1");
    QCOMPARE(log.events, (QStringList{"sigStartPlay(a1)", "sigStopPlay(a1)"}));
    QVERIFY(!m_model->isDevicePlaying("a1"));
    QString err;
    if (modeAfter < 0) {
        QCOMPARE(m_model->getDeviceConnectStatus("a1", err), -1);
        QVERIFY(QTest::qWaitFor([&] { return played.isNull(); }, 30000));
    } else {
        QVERIFY(QTest::qWaitFor([&] { return played->mode() == modeAfter; }, 30000));
        QCOMPARE(m_factory->made("a1"), 1); // the phone keeps its control object
    }
    m_model->setHortial(false, QString());
}

void TstDeviceModelPlay::playingAPhoneWithoutControlObjectDoesNothing()
{
    apitest::EventLog log;
    log.watch(m_model, &ZELDeviceModel::sigStartPlay, "sigStartPlay");
    m_model->startPlay("unknown");
    m_model->startPlay(QString());
    QVERIFY(log.events.isEmpty());
    QVERIFY(!m_model->isDevicePlaying("unknown"));
}

void TstDeviceModelPlay::controlObjectWithoutAPhoneIdIsRefused()
{
    QTest::ignoreMessage(QtWarningMsg, "cid is empty");
    QVERIFY(!m_model->getControl(QString()));
    QCOMPARE(m_factory->made(QString()), 0);
}

void TstDeviceModelPlay::untickingAPlayingCardKeepsItsPlayer()
{
    m_model->selectDevice(1, "a1", true);
    m_model->startPlay("a1");
    QVERIFY(m_model->hasOperateDevicePlaying());
    apitest::EventLog log;
    log.watch(m_model, &ZELDeviceModel::sigStopPlay, "sigStopPlay");
    m_model->deleteOperateDevice(QStringLiteral("a1"));
    QVERIFY(log.events.isEmpty());
    QVERIFY(!m_model->hasOperateDevicePlaying());
    QCOMPARE(control("a1")->mode(), int(ZELPhoneControlBase::ModePlay));
    m_model->stopPlay("a1"); // the player closes: once, and the control object goes
    QCOMPARE(log.events, QStringList{"sigStopPlay(a1)"});
    QString err;
    QCOMPARE(m_model->getDeviceConnectStatus("a1", err), -1);
}

void TstDeviceModelPlay::askingForTheControlObjectRestartsNothing()
{
    m_model->setAutoRefresh(true);
    m_model->selectDevice(1, "a1", true);
    QVERIFY(QTest::qWaitFor([&] { return control("a1")->mode() == ZELPhoneControlBase::ModeThumbnail; }, 30000));
    control("a1")->fail("100100101");
    // A view asking for it (a tile being built) leaves its stream as it is.
    QCOMPARE(m_model->getControl("a1"), static_cast<ZELPhoneControlBase *>(control("a1")));
    drain(control("a1"));
    QCOMPARE(control("a1")->count("thumbnail"), 1);
    QCOMPARE(m_factory->made("a1"), 1);
}

void TstDeviceModelPlay::tickingInAnyOrderKeepsTheControlObjectsOfPlayers()
{
    m_model->setAutoRefresh(true);
    m_model->startPlay("b1");
    m_model->startPlay("a2");
    TestControl *const b1 = control("b1");
    TestControl *const a2 = control("a2");
    // Out of id order, between and around the phones that already have one.
    m_model->addOperateDevice(QStringList{"b1", "a3", "a1", "a2"});
    for (const QString &cid : QStringList{"a1", "a3"})
        QVERIFY(QTest::qWaitFor([&] { return control(cid)->mode() == ZELPhoneControlBase::ModeThumbnail; }, 30000));
    QCOMPARE(control("b1"), b1);
    QCOMPARE(control("a2"), a2);
    for (const QString &cid : QStringList{"a1", "a2", "a3", "b1"})
        QCOMPARE(m_factory->made(cid), 1);
    drain(b1);
    drain(a2);
    QCOMPARE(b1->mode(), int(ZELPhoneControlBase::ModePlay));
    QCOMPARE(a2->mode(), int(ZELPhoneControlBase::ModePlay));

    // Reversed with a1 and a2 selected and operated: they go, a3 (selected,
    // not operated) comes back, and the player of a2 keeps its object.
    m_model->selectDevice(1, "a1", true);
    m_model->selectDevice(1, "a2", true);
    m_model->selectDevice(1, "a3", true);
    m_model->deleteOperateDevice(QStringLiteral("a3"));
    QVERIFY(QTest::qWaitFor([&] { return !control("a3"); }, 30000));
    m_model->updateOperateDeviceReverse();
    QCOMPARE(m_model->getOperateDeviceCids(), QStringList{"a3"});
    QVERIFY(QTest::qWaitFor(
        [&] { return control("a3") && control("a3")->mode() == ZELPhoneControlBase::ModeThumbnail; }, 30000));
    QVERIFY(QTest::qWaitFor([&] { return !control("a1"); }, 30000));
    QCOMPARE(control("a2"), a2);
    QCOMPARE(m_factory->made("a3"), 2);
}

void TstDeviceModelPlay::controlObjectIsFreedOnlyAfterTheGuiThreadSawStopPlay()
{
    m_model->selectDevice(1, "a1", true);
    QMutex mutex;
    QStringList order;
    connect(control("a1"), &QObject::destroyed, [&] {
        QMutexLocker lock(&mutex);
        order << "freed";
    });
    QObject view;
    connect(m_model, &ZELDeviceModel::sigStopPlay, &view, [&](const QString &cid) {
        QMutexLocker lock(&mutex);
        order << "sigStopPlay " + cid;
    });
    // The phone vanishes in a reply, on another thread, while the GUI thread
    // is busy: a control object freed at once would be gone before the view
    // heard of it.
    QThread *replies = QThread::create([] { apitest::storePhones({{"a2", 1}}); });
    replies->start();
    replies->wait();
    delete replies;
    QThread::msleep(100);
    QVERIFY(QTest::qWaitFor([&] { QMutexLocker lock(&mutex); return order.size() == 2; }, 30000));
    QCOMPARE(order, (QStringList{"sigStopPlay a1", "freed"}));
}

void TstDeviceModelPlay::probeFromAnotherThread(const QString &when)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_probes.emplace_back([this, done] {
        m_model->getImage(QStringLiteral("a1"), false);
        QString err;
        m_model->getDeviceConnectStatus(QStringLiteral("a1"), err);
        int a, b, c;
        m_model->getConnectDetail(a, b, c);
        m_model->getSelectDeviceNum();
        m_model->isDevicePlaying(QStringLiteral("a1"));
        ZELGroupDeviceModel::instance()->getGroupList();
        ZELGroupDeviceModel::instance()->getDeviceInfoById(QStringLiteral("a1"));
        *done = true;
    });
    QDeadlineTimer deadline(5000);
    while (!*done && !deadline.hasExpired())
        QThread::msleep(1);
    if (!*done)
        m_blocked << when;
}

void TstDeviceModelPlay::noModelLockIsHeldWhileSignalsAreEmitted()
{
    // A thumbnail worker holds a view's lock and reads the model; the view's
    // handler takes that lock. Both only get through if no model lock is held
    // while the handler runs.
    QObject view;
    connect(m_model, &ZELDeviceModel::sigStartPlay, &view, [this] { probeFromAnotherThread("sigStartPlay"); });
    connect(m_model, &ZELDeviceModel::sigStopPlay, &view, [this] { probeFromAnotherThread("sigStopPlay"); });
    connect(m_model, &ZELDeviceModel::sigOperateChanged, &view, [this] { probeFromAnotherThread("sigOperateChanged"); });
    connect(m_model, &ZELDeviceModel::sigSelectionChanged, &view,
            [this] { probeFromAnotherThread("sigSelectionChanged"); });
    connect(m_model, &ZELDeviceModel::sigRefreshSelectState, &view,
            [this] { probeFromAnotherThread("sigRefreshSelectState"); });
    connect(m_model, &ZELDeviceModel::sigGroupSelectChanged, &view,
            [this] { probeFromAnotherThread("sigGroupSelectChanged"); });
    ZELGroupDeviceModel *groups = ZELGroupDeviceModel::instance();
    connect(groups, &ZELGroupDeviceModel::sigGroupChanged, &view, [this] { probeFromAnotherThread("sigGroupChanged"); });
    connect(groups, &ZELGroupDeviceModel::sigDeviceInfoChanged, &view,
            [this] { probeFromAnotherThread("sigDeviceInfoChanged"); });

    m_model->selectDevice(1, "a1", true);
    m_model->startPlay("a1");
    m_model->stopPlay("a1");
    control("a1")->showFrame(filled(216, 384, Qt::red));
    connect(control("a1"), &ZELPhoneControlBase::sigCaptureImg, &view,
            [this] { probeFromAnotherThread("sigCaptureImg"); });
    QCOMPARE(m_model->screenShort("a1"), 0);
    groups->updateDeviceName(groups->getDeviceInfoById("a2").id, QStringLiteral("renamed"));
    groups->updateGroup({apitest::makeGroup(1, -3)});
    m_model->startPlay("b1");
    m_model->stopPlay("b1"); // released
    m_model->reverseSelectByGroup(1);
    m_model->unSelectDevice("a2");
    m_model->selectAll();
    m_model->cancelSelect();
    apitest::storePhones({{"a3", 1}});
    view.disconnect();
    for (std::thread &probe : m_probes)
        probe.join();
    m_probes.clear();
    QVERIFY2(m_blocked.isEmpty(), qPrintable(m_blocked.join(", ")));
}

void TstDeviceModelPlay::imageComesFromTheFrameTheCacheOrTheDefault()
{
    QVERIFY(m_model->getImage("a1", true).isNull());
    QCOMPARE(m_model->getImage("a1", false).size(), QSize(30, 40)); // the default picture

    m_model->selectDevice(1, "a1", true);
    QVERIFY(m_model->getImage("a1", true).isNull());
    control("a1")->showFrame(filled(216, 384, Qt::red));
    QCOMPARE(m_model->getImage("a1", true).pixelColor(5, 5), QColor(Qt::red));
    m_model->unSelectDevice("a1");
    QVERIFY(m_model->getImage("a1", true).isNull());
    QCOMPARE(m_model->getImage("a1", false).pixelColor(5, 5), QColor(Qt::red)); // cached
}

void TstDeviceModelPlay::narrowerFrameKeepsAWiderPictureJustTaken()
{
    m_model->selectDevice(1, "a1", true);
    control("a1")->showFrame(filled(720, 1280, Qt::red));
    m_model->getImage("a1", false);
    control("a1")->showFrame(filled(216, 384, Qt::green));
    QCOMPARE(m_model->getImage("a1", false).width(), 216); // the live frame is shown
    control("a1")->showFrame(filled(720, 1280, Qt::blue));
    m_model->getImage("a1", false);
    control("a1")->showFrame(filled(216, 384, Qt::green));
    m_model->getImage("a1", false);
    m_model->unSelectDevice("a1");
    const QImage cached = m_model->getImage("a1", false);
    QCOMPARE(cached.width(), 720);
    QCOMPARE(cached.pixelColor(5, 5), QColor(Qt::blue));
}

void TstDeviceModelPlay::narrowerFrameReplacesAnOlderWiderPicture()
{
    m_model->setWiderPictureHold(100);
    const auto restore = qScopeGuard([this] { m_model->setWiderPictureHold(ZELDeviceModel::kWiderPictureHoldMs); });
    m_model->selectDevice(1, "a1", true);
    control("a1")->showFrame(filled(720, 1280, Qt::blue));
    m_model->getImage("a1", false);
    control("a1")->showFrame(filled(216, 384, Qt::green));
    QTest::qWait(150);
    m_model->getImage("a1", false);
    m_model->unSelectDevice("a1");
    const QImage cached = m_model->getImage("a1", false);
    QCOMPARE(cached.width(), 216);
    QCOMPARE(cached.pixelColor(5, 5), QColor(Qt::green));
}

void TstDeviceModelPlay::framesOfAPlayingPhoneAreNotCached()
{
    m_model->startPlay("a2");
    control("a2")->showFrame(filled(720, 1280, Qt::red));
    QCOMPARE(m_model->getImage("a2", true).width(), 720);
    m_model->stopPlay("a2");
    QCOMPARE(m_model->getImage("a2", false).size(), QSize(30, 40));
}

// A view of hundreds of cards reads all their pictures in one call: each
// is what getImage gives for its phone, and the cache learns the same.
void TstDeviceModelPlay::manyPicturesReadAtOnceAsOneByOne()
{
    m_model->selectDevice(1, "b1", true);
    control("b1")->showFrame(filled(216, 384, Qt::blue));
    m_model->getImages({"b1"});
    m_model->unSelectDevice("b1"); // its picture is now the cached one
    m_model->selectDevice(1, "a1", true);
    control("a1")->showFrame(filled(216, 384, Qt::red));
    m_model->startPlay("a2");
    control("a2")->showFrame(filled(720, 1280, Qt::green));

    const QStringList cids{"a1", "a2", "b1", "unknown", "a1"};
    const QVector<QImage> pictures = m_model->getImages(cids);
    QCOMPARE(pictures.size(), cids.size());
    for (int i = 0; i < cids.size(); ++i)
        QCOMPARE(pictures.at(i).cacheKey(), m_model->getImage(cids.at(i), false).cacheKey());
    QCOMPARE(pictures.at(0).pixelColor(5, 5), QColor(Qt::red));
    QCOMPARE(pictures.at(1).width(), 720); // the player's frame
    QCOMPARE(pictures.at(2).pixelColor(5, 5), QColor(Qt::blue));
    QCOMPARE(pictures.at(3).size(), QSize(30, 40)); // the default picture
    QVERIFY(m_model->getImages({}).isEmpty());

    // What was live is cached, but not a playing phone's frame.
    m_model->unSelectDevice("a1");
    m_model->stopPlay("a2");
    const QVector<QImage> after = m_model->getImages({"a1", "a2"});
    QCOMPARE(after.at(0).pixelColor(5, 5), QColor(Qt::red));
    QCOMPARE(after.at(1).size(), QSize(30, 40));
}

void TstDeviceModelPlay::connectionSummaryCountsOperatedPhones()
{
    m_model->selectDeviceByGroup(1);
    QVERIFY(m_model->getControl("b1")); // a player of a phone that is not operated
    m_model->addOperateDevice(QStringList{"a1", "a2"}); // found again: connected once only
    QObject view;
    int changed = 0; // heard on this thread, as a view hears it
    connect(m_model, &ZELDeviceModel::sigConnectedChanged, &view, [&] { ++changed; });
    control("a1")->connectWithFrame();
    control("a2")->fail("100200300");
    control("b1")->connectWithFrame();
    int connected = -1, failed = -1, connecting = -1;
    m_model->getConnectDetail(connected, failed, connecting);
    QCOMPARE(QList<int>({connected, failed, connecting}), QList<int>({1, 1, 1}));

    QString err = "untouched";
    QCOMPARE(m_model->getDeviceConnectStatus("zz", err), -1);
    QCOMPARE(err, QStringLiteral("untouched"));
    QCOMPARE(m_model->getDeviceConnectStatus("a2", err), 2);
    QCOMPARE(err, QStringLiteral("100200300"));
    QCOMPARE(m_model->getDeviceConnectStatus("a3", err), 0);
    QCOMPARE(err, QString());
    // Relayed through the device-model thread: a1 and b1 connected, a2 failed.
    QVERIFY(QTest::qWaitFor([&] { return changed == 3; }, 30000));
}

void TstDeviceModelPlay::controlReportsReachViewsQueuedAndInOrder()
{
    m_model->addOperateDevice(QStringList{"a1", "a2"});
    m_model->addOperateDevice(QStringList{"a1"}); // found again: reports once all the same
    apitest::EventLog log; // a view on this thread
    log.watch(m_model, &ZELDeviceModel::sigConnectedChanged, "changed");
    log.watch(m_model, &ZELDeviceModel::sigStartIM, "startIM");
    log.watch(m_model, &ZELDeviceModel::sigStopIM, "stopIM");
    log.watch(m_model, &ZELDeviceModel::sigCopyToClipBoard, "copied");

    // As an SDK thread reports.
    std::thread sdk([this] {
        control("a1")->connectWithFrame();
        control("a1")->inputMethod(true);
        control("a2")->fail("100200300");
        control("a1")->inputMethod(false);
        control("a2")->copyOnPhone("from a2");
    });
    sdk.join();
    QVERIFY(log.events.isEmpty()); // nothing is heard before this thread's events run
    QVERIFY(QTest::qWaitFor([&] { return log.events.size() == 5; }, 30000));
    // The clipboard text takes its own way, to the GUI thread.
    QCOMPARE(log.named("copied"), QStringList{"copied(from a2)"});
    QCOMPARE(log.events.filter(QRegularExpression("^(changed|startIM|stopIM)")),
             (QStringList{"changed()", "startIM(a1)", "changed()", "stopIM(a1)"}));

    // Reported on this thread, the text reaches the relay at once, as before.
    control("a1")->copyOnPhone("typed on a1");
    QCOMPARE(log.named("copied").size(), 2);

    // A control object the model did not make reports to nobody but its own receivers.
    {
        TestControl stray(ZELGroupDeviceModel::instance()->getDeviceInfoById("a3"));
        stray.connectWithFrame();
        stray.inputMethod(true);
    }
    QTest::qWait(50);
    QCOMPARE(log.events.size(), 6);
    QCOMPARE(m_factory->made("a1"), 1);
}

void TstDeviceModelPlay::retryRestartsFailedPhonesWithTheirOwnStream()
{
    m_model->setAutoRefresh(true);
    m_model->selectDeviceByGroup(1);
    m_model->startPlay("a3");
    QVERIFY(QTest::qWaitFor([&] { return control("a2")->mode() == ZELPhoneControlBase::ModeThumbnail; }, 30000));
    QObject view;
    int changed = 0;
    connect(m_model, &ZELDeviceModel::sigConnectedChanged, &view, [&] { ++changed; });
    control("a1")->connectWithFrame();
    control("a2")->fail("100200300");
    control("a3")->fail("100200301");
    QVERIFY(QTest::qWaitFor([&] { return changed == 3; }, 30000));

    m_model->reTryConnect();
    QCOMPARE(changed, 4);
    QCOMPARE(control("a3")->count("play"), 2);
    QVERIFY(QTest::qWaitFor([&] { return control("a2")->count("thumbnail") == 2; }, 30000));
    drain(control("a1"));
    QCOMPARE(control("a1")->count("thumbnail"), 1);
}

void TstDeviceModelPlay::failedPhonesRestartByTheirPresentState_data()
{
    // Three phones counted as failed: a1 failed to connect (mode 3), a2
    // connected and dropped, a3 failed, was retried, connected and dropped
    // (both dropped ones keep the thumbnail mode).
    QTest::addColumn<bool>("retry"); // the device page's 重试, else a tick
    QTest::addColumn<QList<int>>("restarts"); // of a1, a2, a3
    QTest::newRow("tick") << false << QList<int>{1, 0, 0};
    QTest::newRow("retry") << true << QList<int>{1, 1, 1};
}

void TstDeviceModelPlay::failedPhonesRestartByTheirPresentState()
{
    QFETCH(bool, retry);
    QFETCH(QList<int>, restarts);
    const QStringList phones{"a1", "a2", "a3"};
    m_model->setAutoRefresh(true);
    m_model->selectDeviceByGroup(1);
    QList<TestControl *> controls;
    for (const QString &cid : phones) {
        QVERIFY(QTest::qWaitFor([&] { return control(cid)->mode() == ZELPhoneControlBase::ModeThumbnail; }, 30000));
        controls << control(cid);
    }
    TestControl *const a1 = controls.at(0);
    TestControl *const a2 = controls.at(1);
    TestControl *const a3 = controls.at(2);
    // a3 first, while its retry reaches no other phone.
    a3->fail("100200300");
    m_model->reTryConnect();
    QVERIFY(QTest::qWaitFor([&] { return a3->count("thumbnail") == 2; }, 30000));
    a3->connectWithFrame();
    a3->drop();
    a1->fail("100200301");
    a2->connectWithFrame();
    a2->drop();
    int connected = -1, failed = -1, connecting = -1;
    m_model->getConnectDetail(connected, failed, connecting);
    QCOMPARE(failed, 3);

    QList<int> before;
    for (TestControl *c : qAsConst(controls))
        before << c->count("thumbnail");
    if (retry)
        m_model->reTryConnect();
    else
        m_model->addOperateDevice(phones); // ticked again
    QList<int> restarted;
    for (int i = 0; i < controls.size(); ++i) {
        drain(controls.at(i));
        restarted << controls.at(i)->count("thumbnail") - before.at(i);
    }
    QCOMPARE(restarted, restarts);
}

void TstDeviceModelPlay::refreshReleasesVanishedPhones()
{
    m_model->selectDevice(1, "a1", true);
    m_model->selectDevice(1, "a2", true);
    m_model->startPlay("b1"); // a player of a phone never selected
    QPointer<TestControl> gone = control("a1");
    apitest::EventLog log;
    log.watch(m_model, &ZELDeviceModel::sigStopPlay, "sigStopPlay");
    apitest::storePhones({{"a2", 1}, {"a3", 1}});
    QCOMPARE(log.events, (QStringList{"sigStopPlay(a1)", "sigStopPlay(b1)"}));
    QVERIFY(!m_model->isDeviceSelected("a1"));
    QCOMPARE(m_model->getOperateDeviceCids(), QStringList{"a2"});
    QString err;
    QCOMPARE(m_model->getDeviceConnectStatus("a1", err), -1);
    QCOMPARE(m_model->getDeviceConnectStatus("b1", err), -1);
    QCOMPARE(m_model->getDeviceConnectStatus("a2", err), 0);
    QVERIFY(QTest::qWaitFor([&] { return gone.isNull(); }, 30000));
}

void TstDeviceModelPlay::clearFreesEveryControlObjectSilently()
{
    m_model->selectDeviceByGroup(1);
    m_model->startPlay("b1");
    apitest::EventLog log;
    log.watch(m_model, &ZELDeviceModel::sigStopPlay, "sigStopPlay");
    m_model->clear();
    QVERIFY(log.events.isEmpty());
    QString err;
    for (const QString &cid : QStringList{"a1", "a2", "a3", "b1"})
        QCOMPARE(m_model->getDeviceConnectStatus(cid, err), -1);
    QVERIFY(m_model->isDevicePlaying("b1")); // the playing list stays
    QVERIFY(QTest::qWaitFor([] { return TestControl::liveCount() == 0; }, 30000));
}

QTEST_MAIN(TstDeviceModelPlay)
#include "tst_devicemodelplay.moc"
