// The seven logic threads: started by init, handed out singly and in turns,
// running the queued slots of the objects moved to them, and ended by unInit
// only after the slot each one is running has returned.
#include "zellogicthreadpool.h"

#include <QAtomicInt>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// One pool singleton serves every test, and QtTest runs the slots in declared order, so each test
// relies on the state the previous ones left. The getters are checked before any init, the thread
// tests run after init, and unInit comes last. Probe is moved onto pool threads and reports,
// through atomics the test thread reads, which thread ran its slot and whether a slow slot has
// started or finished. allThreads calls each pair getter twice so that both members of each pair
// appear in its list.
class Probe : public QObject
{
    Q_OBJECT

public:
    // Stored with release in record and read with acquire from the test thread's polling loop, so
    // the pointer is read without a data race.
    QAtomicPointer<QThread> ranOn;
    QAtomicInt started{0};
    QAtomicInt finished{0};

public slots:
    void record() { ranOn.storeRelease(QThread::currentThread()); }
    // started is set before the 300 ms sleep and finished after it, so a test can wait for started
    // and then check finished to learn whether a call waited for the slot to return.
    void work()
    {
        started.storeRelease(1);
        QThread::msleep(300);
        finished.storeRelease(1);
    }
};

} // namespace

class TstLogicThreadPool : public QObject
{
    Q_OBJECT

private slots:
    void gettersAreEmptyBeforeInit();
    void initStartsSevenThreads();
    void controlThreadsAlternate();
    void destoryThreadsAlternateOnTheirOwn();
    void pairsStayBalancedUnderConcurrentCalls();
    void queuedSlotsRunOnTheLogicThread();
    void unInitEndsEveryThreadAfterItsSlot();

private:
    QList<QThread *> allThreads();
};

// Each pair getter advances its turn, so two calls return both members and bring the turn back to
// where it was. The order is fixed: the three single threads at indices 0 to 2, then the control
// pair and the destory pair, which unInitEndsEveryThreadAfterItsSlot indexes by position.
QList<QThread *> TstLogicThreadPool::allThreads()
{
    ZELLogicThreadPool *pool = ZELLogicThreadPool::instance();
    return {pool->getDeviceModelThread(), pool->getLogicThread(), pool->getGroupDeviceThread(),
            pool->getControlItemThread(), pool->getControlItemThread(), pool->getDestoryThread(),
            pool->getDestoryThread()};
}

// Must run before any init. Null results show the getters do not create threads on demand.
void TstLogicThreadPool::gettersAreEmptyBeforeInit()
{
    ZELLogicThreadPool *pool = ZELLogicThreadPool::instance();
    QCOMPARE(pool->getDeviceModelThread(), nullptr);
    QCOMPARE(pool->getLogicThread(), nullptr);
    QCOMPARE(pool->getGroupDeviceThread(), nullptr);
    QCOMPARE(pool->getControlItemThread(), nullptr);
    QCOMPARE(pool->getDestoryThread(), nullptr);
}

void TstLogicThreadPool::initStartsSevenThreads()
{
    // The second init must still leave seven distinct running threads.
    ZELLogicThreadPool::instance()->init();
    ZELLogicThreadPool::instance()->init();
    const QList<QThread *> threads = allThreads();
    QSet<QThread *> distinct;
    for (QThread *thread : threads) {
        QVERIFY(thread);
        QVERIFY(thread->isRunning());
        QVERIFY(thread != QThread::currentThread());
        distinct.insert(thread);
    }
    // Seven is reached only if both members of each pair differ from each other and from the three
    // single threads.
    QCOMPARE(distinct.size(), 7);
}

void TstLogicThreadPool::controlThreadsAlternate()
{
    ZELLogicThreadPool *pool = ZELLogicThreadPool::instance();
    QThread *first = pool->getControlItemThread();
    QThread *second = pool->getControlItemThread();
    QVERIFY(first != second);
    // The third and fourth calls repeat the first two, so the control turn has a period of two.
    QCOMPARE(pool->getControlItemThread(), first);
    QCOMPARE(pool->getControlItemThread(), second);
}

void TstLogicThreadPool::destoryThreadsAlternateOnTheirOwn()
{
    ZELLogicThreadPool *pool = ZELLogicThreadPool::instance();
    // Two calls collect both control threads, whichever member the turn stood on.
    const QSet<QThread *> control{pool->getControlItemThread(), pool->getControlItemThread()};
    QThread *first = pool->getDestoryThread();
    // A control call between the two destory calls checks that the two pairs keep separate turns.
    QThread *controlNext = pool->getControlItemThread();
    QThread *second = pool->getDestoryThread();
    QVERIFY(first != second);
    QVERIFY(!control.contains(first));
    QVERIFY(!control.contains(second));
    // Only controlNext advanced the control turn, so the next call gives the other member, which
    // is the single thread left after the set difference. For example, with control {A, B} and
    // controlNext A, the expected thread is B.
    QCOMPARE(pool->getControlItemThread(), *(control - QSet<QThread *>{controlNext}).begin());
    QCOMPARE(pool->getDestoryThread(), first);
    QCOMPARE(pool->getDestoryThread(), second);
}

// 4 callers each make 1000 calls, 4000 in all, and a balanced turn gives 2000 to each control
// thread. Each caller counts in its own hash and merges under the mutex only once, so the mutex
// never serialises the getter calls under test.
void TstLogicThreadPool::pairsStayBalancedUnderConcurrentCalls()
{
    ZELLogicThreadPool *pool = ZELLogicThreadPool::instance();
    constexpr int kCallers = 4;
    constexpr int kCalls = 1000;
    QMutex mutex;
    QHash<QThread *, int> counts;
    std::vector<std::unique_ptr<QThread>> callers;
    for (int i = 0; i < kCallers; ++i) {
        callers.emplace_back(QThread::create([&] {
            QHash<QThread *, int> mine;
            for (int n = 0; n < kCalls; ++n)
                ++mine[pool->getControlItemThread()];
            QMutexLocker lock(&mutex);
            for (auto it = mine.cbegin(); it != mine.cend(); ++it)
                counts[it.key()] += it.value();
        }));
        callers.back()->start();
    }
    for (auto &caller : callers)
        QVERIFY(caller->wait(30000));
    // Exactly two keys means no call returned null or any thread outside the pair.
    QCOMPARE(counts.size(), 2);
    for (int count : qAsConst(counts))
        QCOMPARE(count, kCallers * kCalls / 2);
}

void TstLogicThreadPool::queuedSlotsRunOnTheLogicThread()
{
    QThread *logic = ZELLogicThreadPool::instance()->getLogicThread();
    // Created without a parent, because moveToThread refuses an object that has a parent.
    auto *probe = new Probe;
    probe->moveToThread(logic);
    // The queued call is posted to the logic thread, so record runs only if that thread runs an
    // event loop. QTRY polls and processes events for up to 30 s.
    QMetaObject::invokeMethod(probe, &Probe::record, Qt::QueuedConnection);
    QTRY_COMPARE_WITH_TIMEOUT(probe->ranOn.loadAcquire(), logic, 30000);
    probe->deleteLater();
}

// Every thread gets a sleeping probe, and unInit is called only after every work slot has started.
// Because work sleeps 300 ms, finished can be 1 right after unInit only if unInit waited for each
// slot to return.
void TstLogicThreadPool::unInitEndsEveryThreadAfterItsSlot()
{
    ZELLogicThreadPool *pool = ZELLogicThreadPool::instance();
    const QList<QThread *> threads = allThreads();
    QList<QPointer<QThread>> watched;
    for (QThread *thread : threads)
        watched.append(thread);
    QList<Probe *> probes;
    for (QThread *thread : threads) {
        auto *probe = new Probe;
        probe->moveToThread(thread);
        QMetaObject::invokeMethod(probe, &Probe::work, Qt::QueuedConnection);
        probes.append(probe);
    }
    for (Probe *probe : qAsConst(probes))
        QTRY_COMPARE_WITH_TIMEOUT(probe->started.loadAcquire(), 1, 30000);

    pool->unInit();

    for (Probe *probe : qAsConst(probes))
        QCOMPARE(probe->finished.loadAcquire(), 1);
    // The single threads stay, ended; the pairs are gone.
    for (int i = 0; i < 3; ++i) {
        // QPointer becomes null when its QThread is deleted. Indices 0 to 2 still exist but have
        // ended, while indices 3 to 6, the pair threads, have been deleted.
        QVERIFY(watched.at(i));
        QVERIFY(watched.at(i)->isFinished());
    }
    for (int i = 3; i < watched.size(); ++i)
        QVERIFY(watched.at(i).isNull());
    QCOMPARE(pool->getControlItemThread(), nullptr);
    QCOMPARE(pool->getDestoryThread(), nullptr);
    // The probes are deleted directly here, since their threads have ended and can no longer run
    // deleteLater.
    qDeleteAll(probes);
}

QTEST_GUILESS_MAIN(TstLogicThreadPool)
#include "tst_logicthreadpool.moc"
