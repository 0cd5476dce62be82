// One copy of the program at a time: a second start ends with 1 and shows
// nothing, and a copy that was killed does not keep the next one out. The
// starts run the test build of the program on a key of this test's own; the
// shipped program keeps its fixed key whatever the environment says.
#include "skinresources.h"
#include "tempappfolder.h"
#include "zelsingleinstance.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUuid>
#include <QtTest>

#include <signal.h>

class TstSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void guardHoldsWhileItLives();
    void secondStartEndsWithOne();
    void startAfterAKilledCopyRuns();
    void shippedProgramKeepsTheFixedKey();

private:
    // The test build of the program, started on a key of this test's own, or
    // the shipped program given the same environment.
    std::unique_ptr<QProcess> start(const QString &program = QStringLiteral("pelmora_testkey"));
    static bool keepsRunning(QProcess &process, int ms);

    std::unique_ptr<testkit::TempAppFolder> m_folder;
    QString m_key;
};

void TstSingleInstance::initTestCase()
{
    m_folder = std::make_unique<testkit::TempAppFolder>();
    QVERIFY(m_folder->isValid());
    QVERIFY(testkit::linkResourcesInto(m_folder->workingDir()));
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
    return process.waitForStarted(5000) && !process.waitForFinished(ms);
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
    QVERIFY(keepsRunning(*first, 1500));

    auto second = start();
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 1);
    QCOMPARE(first->state(), QProcess::Running);

    first->kill();
    QVERIFY(first->waitForFinished(5000));
}

void TstSingleInstance::startAfterAKilledCopyRuns()
{
    auto first = start();
    QVERIFY(keepsRunning(*first, 1500));
    ::kill(pid_t(first->processId()), SIGKILL);
    QVERIFY(first->waitForFinished(5000));

    auto next = start();
    QVERIFY(keepsRunning(*next, 2000));
    next->kill();
    QVERIFY(next->waitForFinished(5000));
}

void TstSingleInstance::shippedProgramKeepsTheFixedKey()
{
    // While the fixed key is held, the shipped program ends with 1 even though
    // its environment names a key nobody holds.
    ZELSingleInstance fixed(QString::fromLatin1(ZELSingleInstance::kDefaultKey));
    if (!fixed.acquire())
        QSKIP("a copy of the program runs on this machine and holds the fixed key");
    auto shipped = start(QStringLiteral("pelmora"));
    const bool ended = shipped->waitForFinished(10000);
    if (!ended) {
        shipped->kill();
        shipped->waitForFinished(5000);
    }
    QVERIFY2(ended, "the shipped program ran on the key of the environment");
    QCOMPARE(shipped->exitStatus(), QProcess::NormalExit);
    QCOMPARE(shipped->exitCode(), 1);
}

QTEST_GUILESS_MAIN(TstSingleInstance)
#include "tst_singleinstance.moc"
