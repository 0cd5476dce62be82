// The logged-in user as login, start-up and the request builders see it: what
// a login result stores and saves, when the login dialog may be skipped, and
// that the token can be read on logic threads while the GUI thread logs in and out.
#include "tempappfolder.h"
#include "zelconfig.h"
#include "zelusermodel.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <QtTest>

#include <memory>

// Before each test, init builds a new TempAppFolder, clears the user singleton and reruns
// initConfig, and cleanup drops the folder. setLoginRst parses a login reply into the record and
// saves it, setAutoInfo sets the record directly, and clear empties it. ZELConfig::initAutoLogin
// reads the saved login back into the model. Results are checked through the model's getters, the
// saved account file and ZELConfig.
class TstUserModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loginResultIsStoredAndSaved_data();
    void loginResultIsStoredAndSaved();
    void loginResultKeepsTheOpenId();
    void savedLoginWithoutTokenIsNoAutoLogin();
    void savedLoginWithTokenLoadsTheAccountSettings();
    void clearEmptiesTheRecord();
    void tokenIsReadableWhileLoginAndLogoutRun();

private:
    std::unique_ptr<testkit::TempAppFolder> m_folder;
};

void TstUserModel::initTestCase()
{
    // QSettings and QStandardPaths derive their default locations from these names, so the names
    // are set before any folder or config is built.
    QCoreApplication::setOrganizationName(QStringLiteral("pelmora"));
    QCoreApplication::setApplicationName(QStringLiteral("pelmora"));
}

void TstUserModel::init()
{
    m_folder = std::make_unique<testkit::TempAppFolder>();
    // A failure here fails the current test before its body runs.
    QVERIFY(m_folder->isValid());
    ZELUserModel::Instance()->clear();
    ZELConfig::instance()->initConfig();
}

void TstUserModel::cleanup()
{
    m_folder.reset();
}

void TstUserModel::loginResultIsStoredAndSaved_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<qint64>("userId");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("token");

    // uid is accepted as a number or as a numeric string. The string row uses 2^53 + 1, which a
    // double cannot hold exactly, so only an exact integer parse gives the expected value. A
    // missing or non-numeric uid gives 0, and a reply that is not a JSON object leaves every field
    // empty.
    QTest::newRow("uid as number")
        << R"({"account":"13800000000","authInfoStr":"tok-1","uid":1024,"nick":"x"})" << qint64(1024)
        << "13800000000" << "tok-1";
    QTest::newRow("uid as numeric string")
        << R"({"account":"a@b.c","authInfoStr":"tok-2","uid":"9007199254740993"})" << Q_INT64_C(9007199254740993)
        << "a@b.c" << "tok-2";
    QTest::newRow("uid missing") << R"({"account":"u","authInfoStr":"tok-3"})" << qint64(0) << "u" << "tok-3";
    QTest::newRow("uid not a number") << R"({"account":"u","authInfoStr":"tok-4","uid":"abc"})" << qint64(0) << "u"
                                      << "tok-4";
    QTest::newRow("no token") << R"({"account":"u","uid":5})" << qint64(5) << "u" << "";
    QTest::newRow("not json") << "login failed" << qint64(0) << "" << "";
    QTest::newRow("json array") << R"(["account","u"])" << qint64(0) << "" << "";
}

void TstUserModel::loginResultIsStoredAndSaved()
{
    QFETCH(QString, json);
    QFETCH(qint64, userId);
    QFETCH(QString, account);
    QFETCH(QString, token);
    ZELUserModel *user = ZELUserModel::Instance();
    user->setLoginRst(json);

    QCOMPARE(user->getUserId(), userId);
    QCOMPARE(user->getAccount(), account);
    QCOMPARE(user->getAuthInfo(), token);
    // The account file must exist even for the rows whose account is empty.
    QVERIFY(QFileInfo::exists(ZELConfig::accountFilePath(account)));

    // Clearing and then reloading through initAutoLogin must restore the same values from what was
    // saved.
    user->clear();
    ZELConfig::instance()->initAutoLogin();
    QCOMPARE(user->getUserId(), userId);
    QCOMPARE(user->getAccount(), account);
    QCOMPARE(user->getAuthInfo(), token);
    // Auto-login holds only when both an account and a token were saved.
    QCOMPARE(user->isAutoLogin(), !account.isEmpty() && !token.isEmpty());
}

void TstUserModel::loginResultKeepsTheOpenId()
{
    ZELUserModel *user = ZELUserModel::Instance();
    // The reply carries no openId, so the one set earlier must survive setLoginRst and be written
    // with the new account.
    user->setAutoInfo(1, QStringLiteral("old"), QStringLiteral("open-7"), QStringLiteral("old-tok"));
    user->setLoginRst(QStringLiteral(R"({"account":"new","authInfoStr":"new-tok","uid":2})"));
    QCOMPARE(user->getOpenId(), QStringLiteral("open-7"));

    const QSettings saved(ZELConfig::settingsFolder() + QStringLiteral("/xxx.ini"), QSettings::IniFormat);
    QCOMPARE(saved.value("openId").toString(), QStringLiteral("open-7"));
    QCOMPARE(saved.value("account").toString(), QStringLiteral("new"));
}

void TstUserModel::savedLoginWithoutTokenIsNoAutoLogin()
{
    ZELUserModel *user = ZELUserModel::Instance();
    // Without a token, there is no auto-login and no account file is written. A token without an
    // account is not enough either.
    user->setAutoInfo(3, QStringLiteral("lonely"), QString(), QString());
    QVERIFY(!user->isAutoLogin());
    QVERIFY(!QFileInfo::exists(ZELConfig::accountFilePath(QStringLiteral("lonely"))));

    user->setAutoInfo(3, QString(), QString(), QStringLiteral("tok"));
    QVERIFY(!user->isAutoLogin());
}

void TstUserModel::savedLoginWithTokenLoadsTheAccountSettings()
{
    ZELConfig *config = ZELConfig::instance();
    // The sync id belongs to acc's settings, so loading other hides it. setAutoInfo with a token
    // for acc must load acc's settings again.
    config->initUserConfig(QStringLiteral("acc"));
    config->setMainSyncPhoneId(QStringLiteral("cid-9"));
    config->initUserConfig(QStringLiteral("other"));
    QCOMPARE(config->getSyncMainId(), QString());

    ZELUserModel::Instance()->setAutoInfo(3, QStringLiteral("acc"), QString(), QStringLiteral("tok"));
    QVERIFY(ZELUserModel::Instance()->isAutoLogin());
    QCOMPARE(config->getSyncMainId(), QStringLiteral("cid-9"));
}

void TstUserModel::clearEmptiesTheRecord()
{
    ZELUserModel *user = ZELUserModel::Instance();
    user->setAutoInfo(8, QStringLiteral("acc"), QStringLiteral("oid"), QStringLiteral("tok"));
    user->clear();
    QCOMPARE(user->getAccount(), QString());
    QCOMPARE(user->getAuthInfo(), QString());
    QCOMPARE(user->getOpenId(), QString());
    QCOMPARE(user->getUserId(), qint64(0));
    QVERIFY(!user->isAutoLogin());
}

// A reader thread calls getAuthInfo in a loop while this thread logs in and out. Any value other
// than empty or the full token counts as torn.
void TstUserModel::tokenIsReadableWhileLoginAndLogoutRun()
{
    ZELUserModel *user = ZELUserModel::Instance();
    QAtomicInt stop(0);
    QAtomicInt torn(0);
    QAtomicInt reads(0);
    std::unique_ptr<QThread> reader(QThread::create([&] {
        while (!stop.loadAcquire()) {
            const QString token = user->getAuthInfo();
            if (!token.isEmpty() && token != QLatin1String("token-of-the-logged-in-user"))
                torn.ref();
            reads.ref();
        }
    }));
    reader->start();
    // Runs at least 2000 rounds and keeps going until the reader has read at least once, so the
    // test cannot pass with no reads.
    for (int i = 0; i < 2000 || reads.loadAcquire() == 0; ++i) {
        user->setAutoInfo(i, QStringLiteral("acc"), QString(), QStringLiteral("token-of-the-logged-in-user"));
        user->clear();
    }
    // Release here pairs with the reader's acquire, so the reader sees stop and leaves its loop.
    stop.storeRelease(1);
    QVERIFY(reader->wait(30000));
    QCOMPARE(torn.loadAcquire(), 0);
}

QTEST_GUILESS_MAIN(TstUserModel)
#include "tst_usermodel.moc"
