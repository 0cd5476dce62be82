// The gate in front of a downloaded installer: only a file that verifies
// against the publisher's key, in a folder private to the user, is made
// runnable and started.
#include "installgate.h"
#include "signingkey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using zelplatform::InstallGate;

class TstInstallGate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void verify_data();
    void verify();
    void goodSignatureStartsTheFileAndOnlyThenMakesItRunnable();
    void refusedFileIsNeitherStartedNorMadeRunnable_data();
    void refusedFileIsNeitherStartedNorMadeRunnable();
    void verifiedFileThatCannotStartIsReported();
    void privateFolderIsMadeAndTightened();

private:
    QString freshFolder();
    // A test installer: a script that writes "started" to `marker`.
    QString writeInstaller(const QString &folder, const QString &marker,
                           const QByteArray &interpreter = "/bin/sh");

    QTemporaryDir m_dir;
    testkit::SigningKey m_publisher;
    testkit::SigningKey m_other;
};

void TstInstallGate::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_publisher = testkit::SigningKey::make(m_dir.path(), QStringLiteral("rsa"));
    m_other = testkit::SigningKey::make(m_dir.path(), QStringLiteral("ec"));
    QVERIFY(m_publisher.isValid());
    QVERIFY(m_other.isValid());
}

QString TstInstallGate::freshFolder()
{
    static int n = 0;
    const QString folder = m_dir.filePath(QStringLiteral("f%1/install").arg(++n));
    QString error;
    if (!InstallGate::makePrivateFolder(folder, &error))
        qWarning() << error;
    return folder;
}

QString TstInstallGate::writeInstaller(const QString &folder, const QString &marker, const QByteArray &interpreter)
{
    const QString path = folder + QStringLiteral("/zelInstall.exe");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write("#!" + interpreter + "\necho started > '" + QFile::encodeName(marker) + "'\n");
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

void TstInstallGate::verify_data()
{
    QTest::addColumn<QString>("signature"); // which signature the file comes with
    QTest::addColumn<QString>("key");       // which key the gate holds
    QTest::addColumn<bool>("verifies");

    QTest::newRow("publisher's signature") << "publisher" << "publisher" << true;
    QTest::newRow("another key's signature") << "other" << "publisher" << false;
    QTest::newRow("signature of other bytes") << "other bytes" << "publisher" << false;
    QTest::newRow("truncated signature") << "truncated" << "publisher" << false;
    QTest::newRow("no signature") << "none" << "publisher" << false;
    QTest::newRow("no publisher key") << "publisher" << "none" << false;
    QTest::newRow("unreadable publisher key") << "publisher" << "garbage" << false;
}

void TstInstallGate::verify()
{
    QFETCH(QString, signature);
    QFETCH(QString, key);
    QFETCH(bool, verifies);

    const QString folder = freshFolder();
    const QString path = writeInstaller(folder, folder + QStringLiteral("/marker"));
    QByteArray sig;
    if (signature == QLatin1String("publisher"))
        sig = m_publisher.sign(path);
    else if (signature == QLatin1String("other"))
        sig = m_other.sign(path);
    else if (signature == QLatin1String("other bytes"))
        sig = m_publisher.signBytes("not the installer");
    else if (signature == QLatin1String("truncated"))
        sig = m_publisher.sign(path).chopped(1);
    QByteArray pem;
    if (key == QLatin1String("publisher"))
        pem = m_publisher.publicPem();
    else if (key == QLatin1String("garbage"))
        pem = "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n";

    QString error;
    QCOMPARE(InstallGate(pem).verify(path, sig, &error), verifies);
    QCOMPARE(error.isEmpty(), verifies);
}

void TstInstallGate::goodSignatureStartsTheFileAndOnlyThenMakesItRunnable()
{
    const QString folder = freshFolder();
    const QString marker = folder + QStringLiteral("/marker");
    const QString path = writeInstaller(folder, marker);
    const QByteArray sig = m_publisher.sign(path);
    QVERIFY(!(QFileInfo(path).permissions() & QFileDevice::ExeOwner));

    QString error;
    QVERIFY2(InstallGate(m_publisher.publicPem()).verifyAndStart(path, sig, &error), qPrintable(error));
    QVERIFY(QFileInfo(path).permissions() & QFileDevice::ExeOwner);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(marker).size() > 0, 10000);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0700);
}

void TstInstallGate::refusedFileIsNeitherStartedNorMadeRunnable_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("wrong signature") << "wrong signature";
    QTest::newRow("folder others may enter") << "open folder";
    QTest::newRow("installer is a link") << "symlink";
    QTest::newRow("installer has a second name") << "hard link";
}

void TstInstallGate::refusedFileIsNeitherStartedNorMadeRunnable()
{
    QFETCH(QString, setup);
    const QString folder = freshFolder();
    const QString marker = folder + QStringLiteral("/marker");
    QString path = writeInstaller(folder, marker);
    QByteArray sig = m_publisher.sign(path);

    if (setup == QLatin1String("wrong signature")) {
        sig = m_other.sign(path);
    } else if (setup == QLatin1String("open folder")) {
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther));
    } else if (setup == QLatin1String("symlink")) {
        const QString real = m_dir.filePath(QStringLiteral("elsewhere-%1").arg(QDateTime::currentMSecsSinceEpoch()));
        QVERIFY(QFile::rename(path, real));
        QVERIFY(QFile::link(real, path));
    } else if (setup == QLatin1String("hard link")) {
        QCOMPARE(::link(QFile::encodeName(path).constData(),
                        QFile::encodeName(folder + QStringLiteral("/second")).constData()),
                 0);
    }

    QString error;
    QVERIFY(!InstallGate(m_publisher.publicPem()).verifyAndStart(path, sig, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!(QFileInfo(QFileInfo(path).canonicalFilePath()).permissions() & QFileDevice::ExeOwner));
    QTest::qWait(300);
    QVERIFY(!QFile::exists(marker));
}

void TstInstallGate::verifiedFileThatCannotStartIsReported()
{
    const QString folder = freshFolder();
    const QString marker = folder + QStringLiteral("/marker");
    const QString path = writeInstaller(folder, marker, "/nonexistent/interpreter");
    QString error;
    QVERIFY(!InstallGate(m_publisher.publicPem()).verifyAndStart(path, m_publisher.sign(path), &error));
    QVERIFY2(error.contains(QLatin1String("cannot start")), qPrintable(error));
}

void TstInstallGate::privateFolderIsMadeAndTightened()
{
    const QString made = m_dir.filePath(QStringLiteral("a/b/install"));
    QVERIFY(InstallGate::makePrivateFolder(made));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(made).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0700);

    const QString open = m_dir.filePath(QStringLiteral("open"));
    QVERIFY(QDir().mkpath(open));
    ::chmod(QFile::encodeName(open).constData(), 0755);
    QVERIFY(InstallGate::makePrivateFolder(open));
    QCOMPARE(::stat(QFile::encodeName(open).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0700);

    const QString link = m_dir.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(open, link));
    QVERIFY(!InstallGate::makePrivateFolder(link));
}

QTEST_GUILESS_MAIN(TstInstallGate)
#include "tst_installgate.moc"
