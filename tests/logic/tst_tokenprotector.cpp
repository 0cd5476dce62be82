// Sealing the login token: what round-trips, what a sealed value looks like,
// what can no longer be opened, and how the per-user key file is kept.
#include "tokenprotector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using zelplatform::TokenProtector;

// Each test builds a TokenProtector over a folder of its own from freshFolder, so key files never
// carry over between tests or data rows. protect seals a clear string into a value that
// isProtected recognises, and unprotect opens it with the key kept in that folder. Failing
// unprotect calls are checked to leave their output argument untouched. The key-file tests open
// token.key directly and change its permissions or content between protector calls.
class TstTokenProtector : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void sealingTwiceGivesDifferentValues();
    void clearValuePassesThrough_data();
    void clearValuePassesThrough();
    void damagedValueDoesNotOpen_data();
    void damagedValueDoesNotOpen();
    void anotherKeyDoesNotOpen();
    void keyIsMadeOnceAndOnlyTheUserMayReadIt();
    void keyOthersMayReadIsMadePrivate();
    void damagedKeyIsReplacedWhenSealing();
    void unsealingMakesNoKey();

private:
    // Removes the whole tree when the test object is destroyed.
    QTemporaryDir m_dir;
    QString freshFolder()
    {
        // The static counter gives a new path on every call across all tests and rows, such as
        // f1/zel then f2/zel. The folder does not exist beforehand, so a successful protect also
        // shows it creates the folder.
        static int n = 0;
        return m_dir.filePath(QStringLiteral("f%1/zel").arg(++n));
    }
};

void TstTokenProtector::roundTrip_data()
{
    QTest::addColumn<QString>("clear");
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii") << QStringLiteral("eyJhbGciOiJIUzI1NiJ9.e30.sig");
    QTest::newRow("chinese") << QStringLiteral("云手机令牌");
    QTest::newRow("long") << QString(4096, QLatin1Char('t'));
    // A clear value that already carries the sealed prefix is still sealed and comes back intact.
    QTest::newRow("looks sealed") << QStringLiteral("zelp1:AAAA");
}

void TstTokenProtector::roundTrip()
{
    QFETCH(QString, clear);
    const TokenProtector protector(freshFolder());
    QString sealed;
    QVERIFY(protector.protect(clear, sealed));
    QVERIFY(TokenProtector::isProtected(sealed));
    // Skipped for the empty value, since every string contains the empty string.
    if (!clear.isEmpty())
        QVERIFY(!sealed.contains(clear));
    // The stale preset proves that unprotect overwrites its output.
    QString opened = QStringLiteral("stale");
    QVERIFY(protector.unprotect(sealed, opened));
    QCOMPARE(opened, clear);
}

void TstTokenProtector::sealingTwiceGivesDifferentValues()
{
    const TokenProtector protector(freshFolder());
    QString a;
    QString b;
    QVERIFY(protector.protect(QStringLiteral("same"), a));
    QVERIFY(protector.protect(QStringLiteral("same"), b));
    // Sealing the same text twice with the same key must give different values.
    QVERIFY(a != b);
}

void TstTokenProtector::clearValuePassesThrough_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << QString();
    QTest::newRow("token") << QStringLiteral("plain-token");
    // isProtected only accepts the prefix at the start.
    QTest::newRow("prefix not at start") << QStringLiteral("xzelp1:abc");
}

void TstTokenProtector::clearValuePassesThrough()
{
    QFETCH(QString, stored);
    QVERIFY(!TokenProtector::isProtected(stored));
    QString clear;
    // A value without the prefix succeeds and is returned unchanged, even though this fresh folder
    // has no key.
    QVERIFY(TokenProtector(freshFolder()).unprotect(stored, clear));
    QCOMPARE(clear, stored);
}

void TstTokenProtector::damagedValueDoesNotOpen_data()
{
    QTest::addColumn<int>("damage");
    QTest::newRow("flipped cipher byte") << 0;
    QTest::newRow("cut short") << 1;
    QTest::newRow("not base64") << 2;
    QTest::newRow("prefix only") << 3;
}

void TstTokenProtector::damagedValueDoesNotOpen()
{
    QFETCH(int, damage);
    const TokenProtector protector(freshFolder());
    QString sealed;
    QVERIFY(protector.protect(QStringLiteral("secret-token"), sealed));
    // The body starts after the first colon. For a value starting with zelp1:, bodyAt is 6.
    const int bodyAt = sealed.indexOf(QLatin1Char(':')) + 1;
    QByteArray blob = QByteArray::fromBase64(sealed.mid(bodyAt).toLatin1());
    switch (damage) {
    case 0:
        // Flips the lowest bit of byte 14 of the decoded body, which needs at least 15 bytes.
        // unprotect must reject the value rather than return altered text.
        blob[14] = char(blob[14] ^ 0x01);
        sealed = sealed.left(bodyAt) + QString::fromLatin1(blob.toBase64());
        break;
    case 1:
        // Keeps only the first 20 decoded bytes.
        sealed = sealed.left(bodyAt) + QString::fromLatin1(blob.left(20).toBase64());
        break;
    case 2:
        sealed = sealed.left(bodyAt) + QStringLiteral("**not base64**");
        break;
    default:
        // Leaves the prefix with an empty body.
        sealed = sealed.left(bodyAt);
        break;
    }
    QString clear = QStringLiteral("untouched");
    QVERIFY(!protector.unprotect(sealed, clear));
    QCOMPARE(clear, QStringLiteral("untouched"));
}

void TstTokenProtector::anotherKeyDoesNotOpen()
{
    QString sealed;
    QVERIFY(TokenProtector(freshFolder()).protect(QStringLiteral("secret"), sealed));
    const QString other = freshFolder();
    QString ignored;
    // Sealing x gives the second folder a key of its own, so the later failure comes from a
    // different key and not from a missing one.
    QVERIFY(TokenProtector(other).protect(QStringLiteral("x"), ignored));
    QString clear;
    QVERIFY(!TokenProtector(other).unprotect(sealed, clear));
}

void TstTokenProtector::keyIsMadeOnceAndOnlyTheUserMayReadIt()
{
    const QString folder = freshFolder();
    QString sealed;
    QVERIFY(TokenProtector(folder).protect(QStringLiteral("secret"), sealed));
    const QString keyPath = QDir(folder).filePath(QStringLiteral("token.key"));
    QFile key(keyPath);
    QVERIFY(key.open(QIODevice::ReadOnly));
    const QByteArray first = key.readAll();
    key.close();
    // The key file holds 32 bytes.
    QCOMPARE(first.size(), 32);
    // The user bits are masked out because Qt reports them for the current user. Only owner read
    // and write may remain, with no group, other or execute bits.
    QCOMPARE(QFileInfo(keyPath).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);

    QString again;
    QVERIFY(TokenProtector(folder).protect(QStringLiteral("secret 2"), again));
    QVERIFY(key.open(QIODevice::ReadOnly));
    // A second protector on the same folder reuses the key rather than rewriting it.
    QCOMPARE(key.readAll(), first);
    QString clear;
    QVERIFY(TokenProtector(folder).unprotect(sealed, clear));
    QCOMPARE(clear, QStringLiteral("secret"));
    // The Hidden filter includes hidden files, so the folder must hold nothing but the key.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"token.key"});
}

void TstTokenProtector::keyOthersMayReadIsMadePrivate()
{
    const QString folder = freshFolder();
    QString sealed;
    QVERIFY(TokenProtector(folder).protect(QStringLiteral("secret"), sealed));
    const QString keyPath = QDir(folder).filePath(QStringLiteral("token.key"));
    // Group and other read are granted, and the unprotect below must remove them again even though
    // it only reads the key.
    QVERIFY(QFile::setPermissions(keyPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    QString clear;
    QVERIFY(TokenProtector(folder).unprotect(sealed, clear));
    QCOMPARE(QFileInfo(keyPath).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

void TstTokenProtector::damagedKeyIsReplacedWhenSealing()
{
    const QString folder = freshFolder();
    QString sealed;
    QVERIFY(TokenProtector(folder).protect(QStringLiteral("old"), sealed));
    QFile key(QDir(folder).filePath(QStringLiteral("token.key")));
    QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Replaces the key with 5 bytes.
    key.write("short");
    key.close();

    QString clear;
    // The old value no longer opens with the damaged key, but protect still succeeds, and its new
    // value opens, so sealing leaves a usable key.
    QVERIFY(!TokenProtector(folder).unprotect(sealed, clear));
    QString fresh;
    QVERIFY(TokenProtector(folder).protect(QStringLiteral("new"), fresh));
    QVERIFY(TokenProtector(folder).unprotect(fresh, clear));
    QCOMPARE(clear, QStringLiteral("new"));
}

void TstTokenProtector::unsealingMakesNoKey()
{
    const QString folder = freshFolder();
    QString clear;
    // The body decodes to 40 bytes. unprotect must fail, and the check below shows it does not
    // create a key.
    QVERIFY(!TokenProtector(folder).unprotect(QStringLiteral("zelp1:") + QString::fromLatin1(QByteArray(40, 'k').toBase64()),
                                              clear));
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("token.key"))));
}

QTEST_GUILESS_MAIN(TstTokenProtector)
#include "tst_tokenprotector.moc"
