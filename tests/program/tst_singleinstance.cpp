// One copy of the program at a time: a second start ends with 1 and shows
// nothing, and a copy that was killed does not keep the next one out. The
// starts run the test build of the program on a key of this test's own; the
// shipped program keeps its fixed key whatever the environment says.
#include "skinresources.h"
#include "tempappfolder.h"
#include "testbounds.h"
#include "zelsingleinstance.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSharedMemory>
#include <QUuid>
#include <QtTest>

#include <signal.h>

class TstSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void guardHoldsWhileItLives();
    void secondStartEndsWithOne();
    void startAfterAKilledCopyRuns();
    void shippedProgramKeepsTheFixedKey();

private:
    // The test build of the program, started on a key of this test's own, or
    // the shipped program given the same environment.
    std::unique_ptr<QProcess> start(const QString &program = QStringLiteral("pelmora_testkey"));
    static bool keepsRunning(QProcess &process, int ms);
    // Waits until the started copy holds the key, or has ended.
    bool holdsTheKey(QProcess &process) const;

    std::unique_ptr<testkit::TempAppFolder> m_folder;
    QString m_key;
};

void TstSingleInstance::initTestCase()
{
    m_folder = std::make_unique<testkit::TempAppFolder>();
    QVERIFY(m_folder->isValid());
    QVERIFY(testkit::linkResourcesInto(m_folder->workingDir()));
}

void TstSingleInstance::init()
{
    // A key of each test function's own: a copy killed by the one before
    // leaves its segment behind.
    m_key = QStringLiteral("pelmora-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

std::unique_ptr<QProcess> TstSingleInstance::start(const QString &program)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEL_SINGLE_INSTANCE_KEY"), m_key);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(m_folder->workingDir());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + program, QStringList());
    return process;
}

bool TstSingleInstance::keepsRunning(QProcess &process, int ms)
{
    return process.waitForStarted(testkit::kEventWaitMs) && !process.waitForFinished(ms);
}

bool TstSingleInstance::holdsTheKey(QProcess &process) const
{
    // Attaching to a segment a live copy holds leaves it in place.
    const auto held = [this] {
        QSharedMemory probe(m_key);
        return probe.attach() && probe.detach();
    };
    return process.waitForStarted(testkit::kEventWaitMs)
        && QTest::qWaitFor([&] { return held() || process.state() != QProcess::Running; }, testkit::kEventWaitMs)
        && process.state() == QProcess::Running;
}

void TstSingleInstance::guardHoldsWhileItLives()
{
    const QString key = m_key + QStringLiteral("-inproc");
    {
        ZELSingleInstance first(key);
        QVERIFY(first.acquire());
        QVERIFY(first.isHeld());
        ZELSingleInstance second(key);
        QVERIFY(!second.acquire());
        QVERIFY(!second.isHeld());
        // The refused one did not remove the holder's segment.
        ZELSingleInstance third(key);
        QVERIFY(!third.acquire());
    }
    ZELSingleInstance after(key);
    QVERIFY(after.acquire());
}

void TstSingleInstance::secondStartEndsWithOne()
{
    auto first = start();
    QVERIFY(holdsTheKey(*first));

    // A copy still running when a check fails is killed with its QProcess.
    auto second = start();
    QVERIFY(second->waitForFinished(testkit::kEventWaitMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 1);
    QCOMPARE(first->state(), QProcess::Running);

    first->kill();
    QVERIFY(first->waitForFinished(testkit::kEventWaitMs));
}

void TstSingleInstance::startAfterAKilledCopyRuns()
{
    auto first = start();
    QVERIFY(holdsTheKey(*first));
    ::kill(pid_t(first->processId()), SIGKILL);
    QVERIFY(first->waitForFinished(testkit::kEventWaitMs));

    auto next = start();
    QVERIFY(keepsRunning(*next, 2000));
    next->kill();
    QVERIFY(next->waitForFinished(testkit::kEventWaitMs));
}

void TstSingleInstance::shippedProgramKeepsTheFixedKey()
{
    // While the fixed key is held, the shipped program ends with 1 even though
    // its environment names a key nobody holds.
    ZELSingleInstance fixed(QString::fromLatin1(ZELSingleInstance::kDefaultKey));
    if (!fixed.acquire())
        QSKIP("a copy of the program runs on this machine and holds the fixed key");
    auto shipped = start(QStringLiteral("pelmora"));
    const bool ended = shipped->waitForFinished(testkit::kEventWaitMs);
    if (!ended) {
        shipped->kill();
        shipped->waitForFinished(testkit::kEventWaitMs);
    }
    QVERIFY2(ended, "the shipped program ran on the key of the environment");
    QCOMPARE(shipped->exitStatus(), QProcess::NormalExit);
    QCOMPARE(shipped->exitCode(), 1);
}

QTEST_GUILESS_MAIN(TstSingleInstance)
#include "tst_singleinstance.moc"
