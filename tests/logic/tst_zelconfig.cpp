// The configuration store as start-up, login and the views use it: which files
// appear, what is read back, the reset marker, the recent app names, the
// developer-mode notice flag, the saved login and where account files land.
#include "tempappfolder.h"
#include "zelconfig.h"
#include "zelusermodel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

#include <memory>

namespace {

// Returns the file's bytes exactly as they are on disk, so a test can check for text that must or
// must not appear. A file that cannot be opened yields an empty array.
QByteArray readRaw(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Creates the parent folders first, so a test can seed a file before the store has made its
// folder. Truncate replaces any earlier content. Returns true only if the open succeeds and every
// byte is written.
bool writeRaw(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Builds paths from settingsFolder(). The first test checks that this folder lies under the
// temporary root.
QString zelFile(const QString &name)
{
    return ZELConfig::settingsFolder() + QLatin1Char('/') + name;
}

// Reads one key the way an INI reader does, so tests compare values rather than raw text.
// QSettings places keys without a section under [General].
QVariant storedValue(const QString &path, const QString &key)
{
    return QSettings(path, QSettings::IniFormat).value(key);
}

} // namespace

// Each test starts from a fresh temporary folder and a cleared user model. It then drives the
// ZELConfig singleton through the calls that start-up and login make, and checks both the getters
// and the files left on disk.
class TstZelConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartCreatesFilesWithBuiltInDefaults();
    void serviceSettingsComeFromTheFile_data();
    void serviceSettingsComeFromTheFile();
    void resetMarkerForgetsTheSavedLoginOnce();
    void recentAppNames_data();
    void recentAppNames();
    void recentAppNamesSurviveTheNextLogin();
    void storedRecentAppNamesKeepTheirEmptyEntries();
    void needTipFlag_data();
    void needTipFlag();
    void needTipChoiceIsKeptForTheNextLogin();
    void syncMainPhoneIsKept();
    void tokenIsNeverStoredInClear();
    void tokenRoundTripsThroughTheSavedLogin();
    void tokenStoredInClearByHandStillReads_data();
    void tokenStoredInClearByHandStillReads();
    void unprotectableTokenIsNotWrittenAtAll();
    void tokenWhoseKeyIsLostAsksForANewLogin();
    void forgottenLoginShowsTheLoginDialogNextTime();
    void accountFileNames_data();
    void accountFileNames();
    void distinctAccountsGetDistinctFiles();

private:
    // A new folder is made for each test and dropped after it. settingsFolder() is expected to lie
    // under its root.
    std::unique_ptr<testkit::TempAppFolder> m_folder;
};

void TstZelConfig::initTestCase()
{
    // Set once before the first test, so every test runs under the same application identity.
    QCoreApplication::setOrganizationName(QStringLiteral("pelmora"));
    QCoreApplication::setApplicationName(QStringLiteral("pelmora"));
}

void TstZelConfig::init()
{
    // ZELConfig and ZELUserModel are singletons that outlive a single test. The folder is replaced
    // and the user model is cleared, so nothing loaded by an earlier test carries over.
    m_folder = std::make_unique<testkit::TempAppFolder>();
    QVERIFY(m_folder->isValid());
    ZELUserModel::Instance()->clear();
}

void TstZelConfig::cleanup()
{
    // QtTest also runs cleanup after a failed test, so the folder is removed even when a check
    // stops a test midway.
    m_folder.reset();
}

void TstZelConfig::firstStartCreatesFilesWithBuiltInDefaults()
{
    ZELConfig *config = ZELConfig::instance();
    config->initConfig();
    config->initAutoLogin();

    QVERIFY(ZELConfig::settingsFolder().startsWith(m_folder->root()));
    QCOMPARE(QFileInfo(zelFile("config.ini")).size(), qint64(0));
    // The saved-login file xxx.ini is created empty even though there is no login to store.
    QVERIFY(QFileInfo::exists(zelFile("xxx.ini")));
    QCOMPARE(QFileInfo(zelFile("xxx.ini")).size(), qint64(0));
    QCOMPARE(config->getAccessKey(), QString::fromUtf8(ZEL_DEFAULT_ACCESS_KEY));
    QCOMPARE(config->getAccessKeyId(), QString::fromUtf8(ZEL_DEFAULT_ACCESS_KEY_ID));
    QCOMPARE(config->getDoMain(), QString::fromUtf8(ZEL_DEFAULT_DOMAIN));
    QCOMPARE(config->getBusinessSpace(), 0);
    QVERIFY(!ZELUserModel::Instance()->isAutoLogin());
}

void TstZelConfig::serviceSettingsComeFromTheFile_data()
{
    // Rows: a file with every key; a non-numeric businessSpace, which reads as 0 while doMain is
    // still read and the absent keys fall back to the built-in values; and a negative
    // businessSpace, which is read as -2 with no range check.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("doMain");
    QTest::addColumn<QString>("accessKey");
    QTest::addColumn<QString>("accessKeyId");
    QTest::addColumn<int>("businessSpace");

    const QString builtInDoMain = QString::fromUtf8(ZEL_DEFAULT_DOMAIN);
    QTest::newRow("all keys") << QByteArray("doMain=https://127.0.0.1:8443\naccessKey=0123456789abcdef0123456789abcdef\n"
                                            "accessKeyId=0123456789a\nbusinessSpace=7\n")
                              << "https://127.0.0.1:8443" << "0123456789abcdef0123456789abcdef" << "0123456789a" << 7;
    QTest::newRow("malformed business space")
        << QByteArray("doMain=https://a.test\nbusinessSpace=seven\n") << "https://a.test"
        << QString::fromUtf8(ZEL_DEFAULT_ACCESS_KEY) << QString::fromUtf8(ZEL_DEFAULT_ACCESS_KEY_ID) << 0;
    QTest::newRow("negative business space") << QByteArray("businessSpace=-2\n") << builtInDoMain
                                             << QString::fromUtf8(ZEL_DEFAULT_ACCESS_KEY)
                                             << QString::fromUtf8(ZEL_DEFAULT_ACCESS_KEY_ID) << -2;
}

void TstZelConfig::serviceSettingsComeFromTheFile()
{
    QFETCH(QByteArray, file);
    // The file is seeded before initConfig so that the store's first read finds it.
    QVERIFY(writeRaw(zelFile("config.ini"), file));
    ZELConfig *config = ZELConfig::instance();
    config->initConfig();

    QTEST(config->getDoMain(), "doMain");
    QTEST(config->getAccessKey(), "accessKey");
    QTEST(config->getAccessKeyId(), "accessKeyId");
    QTEST(config->getBusinessSpace(), "businessSpace");
    // initConfig must leave a config.ini written by hand byte for byte as it was. It does not add
    // the missing keys or rewrite the values it parsed.
    QCOMPARE(readRaw(zelFile("config.ini")), file);
}

void TstZelConfig::resetMarkerForgetsTheSavedLoginOnce()
{
    ZELConfig *config = ZELConfig::instance();
    config->initConfig();
    config->setLoginInfo(5, QStringLiteral("13800000000"), QStringLiteral("token-1"), QStringLiteral("open-1"));
    // The marker is a config.ini containing "reset" in the working directory, not in the settings
    // folder.
    QVERIFY(writeRaw(QDir(m_folder->workingDir()).filePath("config.ini"), "reset\n"));

    // initAutoLogin consumes the marker: it deletes the file, empties xxx.ini and leaves the model
    // with no account, no token and no auto login.
    config->initAutoLogin();
    QVERIFY(!QFileInfo::exists(QDir(m_folder->workingDir()).filePath("config.ini")));
    QCOMPARE(QFileInfo(zelFile("xxx.ini")).size(), qint64(0));
    QCOMPARE(ZELUserModel::Instance()->getAccount(), QString());
    QCOMPARE(ZELUserModel::Instance()->getAuthInfo(), QString());
    QVERIFY(!ZELUserModel::Instance()->isAutoLogin());

    // The marker is gone after one use, so a login saved afterwards loads normally with id 6 and
    // its token.
    config->setLoginInfo(6, QStringLiteral("13800000000"), QStringLiteral("token-2"), QStringLiteral("open-2"));
    config->initAutoLogin();
    QCOMPARE(ZELUserModel::Instance()->getAuthInfo(), QStringLiteral("token-2"));
    QCOMPARE(ZELUserModel::Instance()->getUserId(), qint64(6));
    QVERIFY(ZELUserModel::Instance()->isAutoLogin());
}

void TstZelConfig::recentAppNames_data()
{
    // expected is getAppList() after the inserts. stored is the appName value in the account's
    // file, with entries joined by '#'. An empty entry therefore shows as a leading, trailing or
    // doubled separator. Trace for "a, b, a": [""] becomes [a, ""], then [b, a, ""]; a is met
    // again and moves to the front, giving [a, b, ""], stored as "a#b#".
    QTest::addColumn<QStringList>("inserted");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("stored");

    // An account starts with one empty name, which stays behind the new ones
    // until it is pushed past the fifth place.
    QTest::newRow("a, b, a") << QStringList{"a", "b", "a"} << QStringList{"a", "b", ""} << "a#b#";
    // The list is newest first and capped at five entries. n1 and the initial empty entry are
    // pushed out.
    QTest::newRow("six names keep the last five")
        << QStringList{"n1", "n2", "n3", "n4", "n5", "n6"} << QStringList{"n6", "n5", "n4", "n3", "n2"}
        << "n6#n5#n4#n3#n2";
    QTest::newRow("case variants are different names")
        << QStringList{"com.demo.App", "com.demo.app"} << QStringList{"com.demo.app", "com.demo.App", ""}
        << "com.demo.app#com.demo.App#";
    QTest::newRow("names are kept as given, spaces included")
        << QStringList{" com.a", "com.a \t", " com.a"} << QStringList{" com.a", "com.a \t", ""}
        << " com.a#com.a \t#";
    QTest::newRow("a name of spaces only is kept")
        << QStringList{"x", "   "} << QStringList{"   ", "x", ""} << "   #x#";
    // An inserted empty name moves the existing empty entry to the front instead of adding a
    // second one. "x" gives [x, ""], then "" gives ["", x], stored as "#x".
    QTest::newRow("an empty name is stored like any other")
        << QStringList{"x", ""} << QStringList{"", "x"} << "#x";
    // Both names containing '#' leave the list unchanged, since once joined they would split into
    // several entries.
    QTest::newRow("a name holding the separator is refused")
        << QStringList{"x", "com.a#com.b", "#"} << QStringList{"x", ""} << "x#";
}

void TstZelConfig::recentAppNames()
{
    QFETCH(QStringList, inserted);
    ZELConfig *config = ZELConfig::instance();
    config->initConfig();
    // The account's file is named after it, 13800000000.ini, and the stored check below reads that
    // file.
    config->initUserConfig(QStringLiteral("13800000000"));
    // A new account's list holds one empty string; it is not an empty list.
    QCOMPARE(config->getAppList(), QStringList{QString()});

    for (const QString &name : inserted)
        config->insertAppName(name);

    QTEST(config->getAppList(), "expected");
    QTEST(storedValue(zelFile("13800000000.ini"), "appName").toString(), "stored");
}

void TstZelConfig::recentAppNamesSurviveTheNextLogin()
{
    ZELConfig *config = ZELConfig::instance();
    config->initConfig();
    config->initUserConfig(QStringLiteral("u1"));
    config->insertAppName(QStringLiteral("com.a"));
    config->insertAppName(QStringLiteral("com.b"));
    // Spaces around a name survive the file, as does a name of spaces only.
    config->insertAppName(QStringLiteral(" com.c "));
    config->insertAppName(QStringLiteral("  "));
    // Switching accounts loads the other account's own list. The reload below shows that u1's list
    // was written to u1's file.
    config->initUserConfig(QStringLiteral("u2"));
    QCOMPARE(config->getAppList(), QStringList{QString()});

    config->initUserConfig(QStringLiteral("u1"));
    // The spaces-only name, inserted last, leads the list. The original empty entry stays last, in
    // fifth place.
    QCOMPARE(config->getAppList(), (QStringList{"  ", " com.c ", "com.b", "com.a", ""}));
}

void TstZelConfig::storedRecentAppNamesKeepTheirEmptyEntries()
{
    // Read as stored: the empty entry of "no names yet" and empty names among
    // the others. A name of one space is a name.
    writeRaw(zelFile("13800000000.ini"), "[General]\nappName=com.a## #com.b\n");
    ZELConfig *config = ZELConfig::instance();
    config->initConfig();
    config->initUserConfig(QStringLiteral("13800000000"));
    // The stored value is split on '#' without trimming and without dropping empty parts.
    QCOMPARE(config->getAppList(), (QStringList{"com.a", "", " ", "com.b"}));

    // insertAppName returns true for accepted names. Trace: com.c goes to the front, giving
    // [com.c, com.a, "", " ", com.b]. The empty name then moves the existing empty entry to the
    // front instead of duplicating it, giving ["", com.c, com.a, " ", com.b].
    QVERIFY(config->insertAppName(QStringLiteral("com.c")));
    QVERIFY(config->insertAppName(QString()));
    QCOMPARE(storedValue(zelFile("13800000000.ini"), "appName").toString(), QStringLiteral("#com.c#com.a# #com.b"));
}

void TstZelConfig::needTipFlag_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("needTip");

    // Only an explicit false or 0 turns the tip off. An absent key or an empty value counts as
    // true.
    QTest::newRow("absent") << QByteArray("syncMain=c1\n") << true;
    QTest::newRow("empty") << QByteArray("isNeedTipForChangeRoot=\n") << true;
    QTest::newRow("false") << QByteArray("isNeedTipForChangeRoot=false\n") << false;
    QTest::newRow("true") << QByteArray("isNeedTipForChangeRoot=true\n") << true;
    QTest::newRow("0") << QByteArray("isNeedTipForChangeRoot=0\n") << false;
    QTest::newRow("1") << QByteArray("isNeedTipForChangeRoot=1\n") << true;
}

void TstZelConfig::needTipFlag()
{
    QFETCH(QByteArray, file);
    // The account "acc" reads acc.ini, so the file is seeded before initUserConfig loads it.
    QVERIFY(writeRaw(zelFile("acc.ini"), file));
    ZELConfig *config = ZELConfig::instance();
    config->initConfig();
    config->initUserConfig(QStringLiteral("acc"));
    QTEST(config->isNeedTipsForRootChange(), "needTip");
}

void TstZelConfig::needTipChoiceIsKeptForTheNextLogin()
{
    ZELConfig *config = ZELConfig::instance();
    config->initConfig();
    config->initUserConfig(QStringLiteral("acc"));
    QVERIFY(config->isNeedTipsForRootChange());

    config->setNeedTipForRoot(false);
    QVERIFY(!config->isNeedTipsForRootChange());
    // The choice is written to the account's file as the text false.
    QCOMPARE(storedValue(zelFile("acc.ini"), "isNeedTipForChangeRoot").toString(), QStringLiteral("false"));

    // The flag is kept per account. Another account sees the default true, and going back to acc
    // reads false from its file.
    config->initUserConfig(QStringLiteral("other"));
    QVERIFY(config->isNeedTipsForRootChange());
    config->initUserConfig(QStringLiteral("acc"));
    QVERIFY(!config->isNeedTipsForRootChange());
}

void TstZelConfig::syncMainPhoneIsKept()
{
    ZELConfig *config = ZELConfig::instance();
    config->initConfig();
    config->initUserConfig(QStringLiteral("acc"));
    // A phone id that was never set reads as an empty string.
    QCOMPARE(config->getSyncMainId(), QString());

    config->setMainSyncPhoneId(QStringLiteral("cid-main"));
    QCOMPARE(config->getSyncMainId(), QStringLiteral("cid-main"));
    // The main phone id is kept per account, like the tip flag: it is empty for another account
    // and restored for acc.
    config->initUserConfig(QStringLiteral("other"));
    QCOMPARE(config->getSyncMainId(), QString());
    config->initUserConfig(QStringLiteral("acc"));
    QCOMPARE(config->getSyncMainId(), QStringLiteral("cid-main"));
}

void TstZelConfig::tokenIsNeverStoredInClear()
{
    const QString token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.payload-ABCDEF.signature");
    ZELConfig *config = ZELConfig::instance();
    config->initConfig();
    config->setLoginInfo(12, QStringLiteral("13800000000"), token, QStringLiteral("open-9"));

    // The raw bytes may contain neither the token, a distinctive fragment of it, nor its Base64
    // form. The other login fields are checked below as readable values.
    const QByteArray raw = readRaw(zelFile("xxx.ini"));
    QVERIFY(!raw.isEmpty());
    QVERIFY(!raw.contains(token.toUtf8()));
    QVERIFY(!raw.contains("payload-ABCDEF"));
    QVERIFY(!raw.contains(token.toUtf8().toBase64()));
    const QString stored = storedValue(zelFile("xxx.ini"), "xxx").toString();
    QVERIFY(!stored.isEmpty());
    QVERIFY(stored != token);
    QCOMPARE(storedValue(zelFile("xxx.ini"), "account").toString(), QStringLiteral("13800000000"));
    QCOMPARE(storedValue(zelFile("xxx.ini"), "id").toLongLong(), qlonglong(12));
    QCOMPARE(storedValue(zelFile("xxx.ini"), "openId").toString(), QStringLiteral("open-9"));

    const QFileInfo key(zelFile("token.key"));
    QVERIFY(key.exists());
    // The current-user bits are masked out. What remains must be exactly owner read and write,
    // with no group, other or execute permission.
    QCOMPARE(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
}

void TstZelConfig::tokenRoundTripsThroughTheSavedLogin()
{
    // A token with non-ASCII characters and an id of 2^53 + 1 (9007199254740993). Passed through a
    // double, that id would round to 9007199254740992. The check proves that neither the text nor
    // the 64-bit id is narrowed on the way through the file.
    const QString token = QStringLiteral("令牌-token-%1").arg(42);
    ZELConfig *config = ZELConfig::instance();
    config->initConfig();
    config->setLoginInfo(Q_INT64_C(9007199254740993), QStringLiteral("a@b.c"), token, QStringLiteral("oid"));
    config->initAutoLogin();

    ZELUserModel *user = ZELUserModel::Instance();
    QCOMPARE(user->getAuthInfo(), token);
    QCOMPARE(user->getAccount(), QStringLiteral("a@b.c"));
    QCOMPARE(user->getUserId(), Q_INT64_C(9007199254740993));
    QCOMPARE(user->getOpenId(), QStringLiteral("oid"));
    QVERIFY(user->isAutoLogin());
}

void TstZelConfig::tokenStoredInClearByHandStillReads_data()
{
    QTest::addColumn<bool>("keyCanBeMade");

    QTest::newRow("sealed in the file at once") << true;
    QTest::newRow("left as it was when no key can be made") << false;
}

void TstZelConfig::tokenStoredInClearByHandStillReads()
{
    QFETCH(bool, keyCanBeMade);
    // A hand-written file whose xxx key holds the token as plain text.
    QVERIFY(writeRaw(zelFile("xxx.ini"), "[General]\naccount=13800000000\nid=77\nopenId=o\nxxx=plain-token-77\n"));
    if (!keyCanBeMade) {
        // A folder where the key file belongs: no key can be read or made.
        QVERIFY(QDir().mkpath(zelFile("token.key/blocked")));
        // ignoreMessage both hides the warning and requires it: the test fails if the warning is
        // not printed.
        QTest::ignoreMessage(QtWarningMsg, "the saved login token is stored in clear and cannot be protected");
    }
    ZELConfig *config = ZELConfig::instance();
    config->initConfig();
    config->initAutoLogin();

    QCOMPARE(ZELUserModel::Instance()->getAuthInfo(), QStringLiteral("plain-token-77"));
    QCOMPARE(ZELUserModel::Instance()->getUserId(), qint64(77));
    QVERIFY(ZELUserModel::Instance()->isAutoLogin());
    // initAutoLogin also opens the saved account's user config. Its file is created and its recent
    // list starts as the single empty entry.
    QCOMPARE(config->getAppList(), QStringList{QString()});
    QVERIFY(QFileInfo::exists(zelFile("13800000000.ini")));

    const QByteArray raw = readRaw(zelFile("xxx.ini"));
    // When a key can be made, the plain token is sealed in place during the load and is gone from
    // the file. Otherwise it stays as written.
    QCOMPARE(raw.contains("plain-token-77"), !keyCanBeMade);
    QCOMPARE(storedValue(zelFile("xxx.ini"), "account").toString(), QStringLiteral("13800000000"));

    // The next start reads the same login, whichever way it is stored now.
    ZELUserModel::Instance()->clear();
    if (!keyCanBeMade)
        QTest::ignoreMessage(QtWarningMsg, "the saved login token is stored in clear and cannot be protected");
    config->initAutoLogin();
    QCOMPARE(ZELUserModel::Instance()->getAuthInfo(), QStringLiteral("plain-token-77"));
}

void TstZelConfig::unprotectableTokenIsNotWrittenAtAll()
{
    QVERIFY(writeRaw(zelFile("xxx.ini"), "[General]\naccount=old\nxxx=old-token\n"));
    // A folder where the key file belongs: no key can be read or made.
    QVERIFY(QDir().mkpath(zelFile("token.key/blocked")));
    ZELConfig *config = ZELConfig::instance();
    config->initConfig();
    // Without a key, setLoginInfo warns and writes the other fields but no token. It also drops
    // the earlier old-token rather than leaving it stored beside the new account.
    QTest::ignoreMessage(QtWarningMsg, "the login token cannot be protected and is not saved");
    config->setLoginInfo(3, QStringLiteral("new"), QStringLiteral("new-secret-token"), QString());

    const QByteArray raw = readRaw(zelFile("xxx.ini"));
    QVERIFY(!raw.contains("new-secret-token"));
    QVERIFY(!raw.contains("old-token"));
    QCOMPARE(storedValue(zelFile("xxx.ini"), "account").toString(), QStringLiteral("new"));
    // With no token stored, the next start has nothing to log in with.
    config->initAutoLogin();
    QCOMPARE(ZELUserModel::Instance()->getAuthInfo(), QString());
    QVERIFY(!ZELUserModel::Instance()->isAutoLogin());
}

void TstZelConfig::tokenWhoseKeyIsLostAsksForANewLogin()
{
    ZELConfig *config = ZELConfig::instance();
    config->initConfig();
    config->setLoginInfo(4, QStringLiteral("acc"), QStringLiteral("sealed-token"), QString());
    // Deleting the key after the save leaves a sealed value that can no longer be opened.
    QVERIFY(QFile::remove(zelFile("token.key")));

    QTest::ignoreMessage(QtWarningMsg, "the saved login token cannot be opened; a new login is needed");
    config->initAutoLogin();
    // The account name is still loaded. Only the token is dropped, and auto login stays off.
    QCOMPARE(ZELUserModel::Instance()->getAccount(), QStringLiteral("acc"));
    QCOMPARE(ZELUserModel::Instance()->getAuthInfo(), QString());
    QVERIFY(!ZELUserModel::Instance()->isAutoLogin());
}

void TstZelConfig::forgottenLoginShowsTheLoginDialogNextTime()
{
    ZELConfig *config = ZELConfig::instance();
    config->initConfig();
    config->setLoginInfo(5, QStringLiteral("acc"), QStringLiteral("tok"), QStringLiteral("oid"));
    // Saving an all-empty login with id 0 empties both the account and the token, so the next
    // start has no auto login.
    config->setLoginInfo(0, QString(), QString(), QString());

    QCOMPARE(storedValue(zelFile("xxx.ini"), "account").toString(), QString());
    QCOMPARE(storedValue(zelFile("xxx.ini"), "xxx").toString(), QString());
    config->initAutoLogin();
    QVERIFY(!ZELUserModel::Instance()->isAutoLogin());
}

void TstZelConfig::accountFileNames_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("fileName"); // empty: encoded

    QTest::newRow("phone number") << "13800000000" << "13800000000.ini";
    QTest::newRow("mail address") << "a@b.c" << "a@b.c.ini";
    QTest::newRow("dashes and underscores") << "user_name-1" << "user_name-1.ini";
    // Rows with an empty file name expect an encoded name starting with '~'. These cover
    // parent-folder parts, both kinds of separator, the names of xxx.ini and config.ini in any
    // case, names reserved for devices on Windows, non-ASCII text, spaces, and names too long for
    // one file-name component.
    QTest::newRow("parent folder") << "../x" << QString();
    QTest::newRow("dots only") << ".." << QString();
    QTest::newRow("path separator") << "a/b" << QString();
    QTest::newRow("back slash") << "a\\b" << QString();
    QTest::newRow("absolute path") << "/tmp/evil" << QString();
    QTest::newRow("saved login name") << "xxx" << QString();
    QTest::newRow("saved login name, other case") << "XXX" << QString();
    QTest::newRow("service file name") << "config" << QString();
    QTest::newRow("device name") << "nul" << QString();
    QTest::newRow("device name, other case") << "Con" << QString();
    QTest::newRow("device name with an extension") << "aux.a@b.c" << QString();
    QTest::newRow("numbered device name") << "COM1" << QString();
    QTest::newRow("numbered printer name") << "lpt9" << QString();
    // A device name is refused only as the whole base name or before the first dot. console.com1
    // and com10 are plain names, since only COM1 to COM9 are reserved.
    QTest::newRow("a device name inside") << "console.com1" << "console.com1.ini";
    QTest::newRow("a port name with two digits") << "com10" << "com10.ini";
    QTest::newRow("chinese") << "用户" << QString();
    QTest::newRow("space") << "a b" << QString();
    QTest::newRow("very long") << QString(300, QLatin1Char('a')) << QString();
}

void TstZelConfig::accountFileNames()
{
    QFETCH(QString, account);
    QFETCH(QString, fileName);
    ZELConfig *config = ZELConfig::instance();
    config->initConfig();
    // A login is saved first, so the test can check that writes for any account leave xxx.ini
    // untouched, even for an account named xxx.
    config->setLoginInfo(1, QStringLiteral("saved"), QStringLiteral("tok"), QString());
    const QByteArray savedLogin = readRaw(zelFile("xxx.ini"));

    const QString path = ZELConfig::accountFilePath(account);
    const QFileInfo info(path);
    // Every result, encoded or not, lands directly in the settings folder.
    QCOMPARE(info.absolutePath(), ZELConfig::settingsFolder());
    if (!fileName.isEmpty())
        QCOMPARE(info.fileName(), fileName);
    else
        QVERIFY2(info.fileName().startsWith(QLatin1Char('~')), qPrintable(info.fileName()));
    // 255 is a common limit for one file-name component, so even the 300-character account gets a
    // usable name.
    QVERIFY(info.fileName().size() < 255);

    // Write through the account, reopen it, then read the value back through the getter and from
    // path. This proves the store uses the file that accountFilePath names.
    config->initUserConfig(account);
    config->setMainSyncPhoneId(QStringLiteral("cid-1"));
    config->insertAppName(QStringLiteral("com.app"));
    config->initUserConfig(account);
    QCOMPARE(config->getSyncMainId(), QStringLiteral("cid-1"));
    QCOMPARE(storedValue(path, "syncMain").toString(), QStringLiteral("cid-1"));
    QCOMPARE(readRaw(zelFile("xxx.ini")), savedLogin);
    QCOMPARE(QFileInfo(zelFile("config.ini")).size(), qint64(0));
    // Only the fixed folders exist under the temporary root, and the working directory stays
    // empty, so no account name escaped the settings folder.
    const QStringList outside = QDir(m_folder->root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QCOMPARE(outside, (QStringList{"work", "xdg_cache_home", "xdg_config_home", "xdg_data_home"}));
    QCOMPARE(QDir(m_folder->workingDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TstZelConfig::distinctAccountsGetDistinctFiles()
{
    const QStringList accounts{"ab", "a/b", "a\\b", "../ab", "~616263", "a b", "xxx", "XXX", "config", "nul", "NUL"};
    QSet<QString> files;
    // Paths are lower-cased so the check holds on a case-insensitive file system. All 11 must stay
    // distinct: encoded names may not collide with each other, with plain names such as ab or
    // ~616263, or between xxx and XXX.
    for (const QString &account : accounts)
        files.insert(ZELConfig::accountFilePath(account).toLower());
    QCOMPARE(files.size(), accounts.size());
}

QTEST_GUILESS_MAIN(TstZelConfig)
#include "tst_zelconfig.moc"
