// The two player destroyers: they stop and release the SDK objects of a
// stopped stream on a destroy thread, count the players they hold, and tell
// shut-down when every player is gone.
#include "streamfixture.h"

#include "baiduplayerlistener.h"
#include "bdplayerdestory.h"
#include "kscloudplay.h"
#include "swplay_u.h"
#include "testbounds.h"
#include "zeldestoryhandover.h"
#include "zelplayerdestory.h"

#include <QLoggingCategory>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace streamtest;

class TstPlayerDestory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void allClearWithNoStream();
    void makersDestroyerStopsAndReleasesOnADestroyThread();
    void dataSourceAloneIsNotCounted();
    void baiduDestroyerStopsBothThenReleasesTheListener();
    void baiduDestroyerHasReportedOnceAllClear();
    void destroyersFromManyThreadsAllClear();
    void destroyerMayGoAtOnceAfterItsHandOver();

private:
    Environment m_env;
};

void TstPlayerDestory::initTestCase()
{
    QVERIFY(m_env.start());
}

void TstPlayerDestory::init()
{
    Environment::resetStandIns();
    QVERIFY(waitAllClear());
}

void TstPlayerDestory::allClearWithNoStream()
{
    QVERIFY(ZELPlayerDestory::bAllClear());
    QVERIFY(BDPlayerDestory::bAllClear());
}

void TstPlayerDestory::makersDestroyerStopsAndReleasesOnADestroyThread()
{
    auto player = kscp::IKSCloudPlayer::Create(kscp::CloudPlayerTypeDefault);
    auto source = kscp::IKSCloudDataSource::Create();
    auto *destroyer = new ZELPlayerDestory(std::move(player), std::move(source));
    // Counted from its making until its deletion.
    QVERIFY(!ZELPlayerDestory::bAllClear());
    QVERIFY(BDPlayerDestory::bAllClear());
    ZELDestoryHandover::handOver(destroyer);
    QTRY_VERIFY_WITH_TIMEOUT(ZELPlayerDestory::bAllClear(), kWaitMs);

    const auto stops = standin::journal(QStringLiteral("IKSCloudPlayer::Stop"));
    QCOMPARE(stops.size(), 1);
    QVERIFY(stops.first().threadName.startsWith(QLatin1String("zel-destory-")));
    QCOMPARE(standin::liveObjectCount(QStringLiteral("IKSCloudPlayer")), 0);
    QCOMPARE(standin::liveObjectCount(QStringLiteral("IKSCloudDataSource")), 0);
}

void TstPlayerDestory::dataSourceAloneIsNotCounted()
{
    auto *destroyer = new ZELPlayerDestory(nullptr, kscp::IKSCloudDataSource::Create());
    QVERIFY(ZELPlayerDestory::bAllClear());
    ZELDestoryHandover::handOver(destroyer);
    QTRY_COMPARE_WITH_TIMEOUT(standin::liveObjectCount(QStringLiteral("IKSCloudDataSource")), 0, kWaitMs);
    QVERIFY(ZELPlayerDestory::bAllClear());
    QCOMPARE(standin::journalCount(QStringLiteral("IKSCloudPlayer::Stop")), 0);
}

void TstPlayerDestory::baiduDestroyerStopsBothThenReleasesTheListener()
{
    auto *listener = new BaiDuPlayerListener;
    auto player = std::make_shared<SWPlayer>();
    auto source = std::make_shared<SWDataSource>(player->getId(), listener);
    player->setDataSource(source);
    player->setDisplay(listener);
    auto *destroyer = new BDPlayerDestory(std::move(player), std::move(source), listener);
    QVERIFY(!BDPlayerDestory::bAllClear());
    ZELDestoryHandover::handOver(destroyer);
    QTRY_VERIFY_WITH_TIMEOUT(BDPlayerDestory::bAllClear(), kWaitMs);

    QStringList order;
    for (const standin::JournalEntry &e : standin::journal()) {
        if (e.name == QLatin1String("SWPlayer::stop") || e.name == QLatin1String("SWDataSource::stop")
            || e.name == QLatin1String("SWPlayer::~SWPlayer") || e.name == QLatin1String("SWDataSource::~SWDataSource")) {
            order << e.name;
            QVERIFY(e.threadName.startsWith(QLatin1String("zel-destory-")));
        }
    }
    QCOMPARE(order, (QStringList{"SWPlayer::stop", "SWDataSource::stop", "SWPlayer::~SWPlayer",
                                 "SWDataSource::~SWDataSource"}));
    QCOMPARE(standin::liveObjectCount(QStringLiteral("SWDataSourceListener")), 0);
    QCOMPARE(standin::violations(), QStringList());
}

namespace {

std::atomic<int> g_reports{0};
std::atomic<bool> g_clearWhenReported{false};
QtMessageHandler g_previousHandler = nullptr;

void watchReport(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("BDPlayerDestory: released a player"))) {
        g_clearWhenReported = BDPlayerDestory::bAllClear();
        ++g_reports;
    }
    g_previousHandler(type, context, message);
}

} // namespace

void TstPlayerDestory::baiduDestroyerHasReportedOnceAllClear()
{
    // Shut-down and tests wait for bAllClear(): by then the destroyer must be
    // done, its report included, not still writing it on the destroy thread.
    QLoggingCategory::setFilterRules(QStringLiteral("zel.phonecontrol.debug=true"));
    g_reports = 0;
    g_previousHandler = qInstallMessageHandler(watchReport);
    ZELDestoryHandover::handOver(new BDPlayerDestory(std::make_shared<SWPlayer>(), nullptr, new BaiDuPlayerListener));
    const bool cleared = QTest::qWaitFor([] { return BDPlayerDestory::bAllClear(); }, kWaitMs);
    const int reports = g_reports;
    qInstallMessageHandler(g_previousHandler);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(cleared);
    QCOMPARE(reports, 1);
    QVERIFY(!g_clearWhenReported);
}

void TstPlayerDestory::destroyersFromManyThreadsAllClear()
{
    // Streams are stopped from the GUI thread, the control threads and SDK
    // threads at once; the counts stay whole.
    QList<QThread *> threads;
    for (int t = 0; t < 4; ++t) {
        threads << QThread::create([] {
            for (int i = 0; i < 25; ++i) {
                ZELDestoryHandover::handOver(new ZELPlayerDestory(
                    kscp::IKSCloudPlayer::Create(kscp::CloudPlayerTypeDefault), kscp::IKSCloudDataSource::Create()));
                ZELDestoryHandover::handOver(
                    new BDPlayerDestory(std::make_shared<SWPlayer>(), nullptr, new BaiDuPlayerListener));
            }
        });
        threads.last()->start();
    }
    for (QThread *thread : qAsConst(threads)) {
        QVERIFY(thread->wait(kWaitMs));
        delete thread;
    }
    QVERIFY(waitAllClear());
    QCOMPARE(standin::liveObjectCount(QStringLiteral("IKSCloudPlayer")), 0);
    QCOMPARE(standin::liveObjectCount(QStringLiteral("SWPlayer")), 0);
    QCOMPARE(standin::liveObjectCount(QStringLiteral("SWDataSourceListener")), 0);
}

void TstPlayerDestory::destroyerMayGoAtOnceAfterItsHandOver()
{
    // A destroy thread deletes a destroyer as soon as it can: whatever hands
    // one over must be done with it by then. A stopping thread that touched a
    // destroyer after that point would meet one freed under it every few
    // hundred thousand hand-overs. That crash (or, under a sanitizer, its
    // report) is what this guards against; how long the hand-overs take is
    // no part of it. A sanitizer reports a touch without the rare timing that
    // makes it a crash, and runs each hand-over many times slower, so it gets
    // fewer.
    constexpr int kHandOvers = testkit::kSanitizerBuild ? 30000 : 300000;
    const auto giveUp = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<QThread> stopper(QThread::create([giveUp] {
        for (int i = 0; i < kHandOvers / 2 && !giveUp->load(); ++i) {
            ZELDestoryHandover::handOver(
                new ZELPlayerDestory(kscp::IKSCloudPlayer::Create(kscp::CloudPlayerTypeDefault), nullptr));
            ZELDestoryHandover::handOver(new BDPlayerDestory(std::make_shared<SWPlayer>(), nullptr, nullptr));
        }
    }));
    stopper->start();
    if (!stopper->wait(testkit::kEventWaitMs)) {
        // Destroying a running QThread would end the whole program.
        *giveUp = true;
        if (!stopper->wait(testkit::kEventWaitMs))
            stopper.release(); // left to run; the failure below names it
        QFAIL("the hand-overs did not end in time");
    }
    QVERIFY(waitAllClear());
    QCOMPARE(standin::liveObjectCount(QStringLiteral("IKSCloudPlayer")), 0);
    QCOMPARE(standin::liveObjectCount(QStringLiteral("SWPlayer")), 0);
}

QTEST_GUILESS_MAIN(TstPlayerDestory)
#include "tst_playerdestory.moc"
