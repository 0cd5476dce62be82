// The upgrade popup as the user meets it, against a TLS test server: the
// download page with its progress, the result page of each outcome and kind,
// and what each button does. The installer starts only when it verifies
// against the publisher key; otherwise the failure page offers a way out.
#include "cupgradewid.h"
#include "downloadfilehttps.h"
#include "loopbackserver.h"
#include "screens.h"
#include "signingkey.h"
#include "skinresources.h"
#include "tempappfolder.h"
#include "webtestkit.h"
#include "widgetfinders.h"
#include "zelbasepopupwid.h"
#include "zelconfig.h"
#include "zeldpitool.h"
#include "zelprogramexit.h"
#include "zelupgradesettings.h"

#include <QDesktopServices>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

using testkit::LoopbackServer;
using testkit::ScriptedReply;
using testkit::StandInMainWid;

namespace {

ScriptedReply binary(const QByteArray &body)
{
    ScriptedReply r = ScriptedReply::text(body);
    r.headers = {qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream"))};
    return r;
}

template <typename T>
T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QLatin1String(name));
}

QStringList shownButtons(CUpgradeWid *w)
{
    QStringList names;
    for (const char *name : {"pushButton_install", "pushButton_open", "pushButton_continue", "pushButton_exit"})
        if (child<QPushButton>(w, name)->isVisibleTo(w))
            names << QString::fromLatin1(name).mid(11);
    return names;
}

QString currentPage(CUpgradeWid *w)
{
    return child<QStackedWidget>(w, "stackedWidget")->currentWidget()->objectName();
}

} // namespace

class TstUpgradeWid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void progressBar_data();
    void progressBar();
    void minimumWidthFollowsTheScale_data();
    void minimumWidthFollowsTheScale();
    void downloadingPageHasNoButtons();
    void resultPages_data();
    void resultPages();
    void emptyAddressFailsAtOnce();
    void quittingAfterAFailedForcedUpgrade();
    void carryingOnAfterAFailedOptionalUpgrade();
    void productSiteOpensAsOftenAsAsked();
    void verifiedInstallerStartsAndTheProgramEnds();
    void refusedInstallerStartsNothing_data();
    void refusedInstallerStartsNothing();

private:
    // Opens the popup over the main window and waits for its result page.
    CUpgradeWid *upgradeTo(const QString &path, int kind);
    QString installerUrl() const { return m_server->url(QStringLiteral("/dl/zelInstall.exe")); }

    std::unique_ptr<testkit::TempAppFolder> m_folder;
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<testkit::ScopedTrustedTestCa> m_trust;
    std::unique_ptr<StandInMainWid> m_main;
    testkit::SigningKey m_publisher;
    testkit::SigningKey m_other;
    QByteArray m_installer;
    QString m_marker;
    int m_exitRequests = 0;
};

void TstUpgradeWid::initTestCase()
{
    m_folder = std::make_unique<testkit::TempAppFolder>();
    QVERIFY(m_folder->isValid());
    QVERIFY(testkit::linkResourcesInto(m_folder->workingDir()));
    m_publisher = testkit::SigningKey::make(m_folder->root());
    m_other = testkit::SigningKey::make(m_folder->root(), QStringLiteral("ec"));
    QVERIFY(m_publisher.isValid() && m_other.isValid());
    m_marker = m_folder->root() + QStringLiteral("/installer-ran");
    m_installer = "#!/bin/sh\necho started > '" + QFile::encodeName(m_marker) + "'\n";

    m_server = std::make_unique<LoopbackServer>(LoopbackServer::Transport::Tls);
    QVERIFY(m_server->start());
    m_trust = std::make_unique<testkit::ScopedTrustedTestCa>();
    zelshell::setProgramExitHandler([this] { ++m_exitRequests; });
    zelupgrade::setProductSite(QUrl(QStringLiteral("https://www.example.com/download")));
    testkit::useProgramStyle();
}

void TstUpgradeWid::init()
{
    ZELDpiTool::applyScale(ZELDpiTool::ScaleResult{1.0, QSize(1280, 720), true});
    m_server->clearRequests();
    m_server->setReply("GET", "/dl/zelInstall.exe", binary(m_installer));
    m_server->setReply("GET", "/dl/zelInstall.exe.sig", binary(m_publisher.signBytes(m_installer)));
    zelupgrade::setPublisherKey(m_publisher.publicPem());
    DownLoadFileHttps::setStallTimeoutMs(30000);
    QFile::remove(m_marker);
    m_exitRequests = 0;
    m_main = std::make_unique<StandInMainWid>(QSize(1000, 640));
    m_main->show();
    setMainWidget(m_main.get());
}

void TstUpgradeWid::cleanup()
{
    testkit::discardPopups();
    setMainWidget(nullptr);
    m_main.reset();
}

CUpgradeWid *TstUpgradeWid::upgradeTo(const QString &path, int kind)
{
    CUpgradeWid *w = CUpgradeWid::showUpgrade(m_server->url(path), kind);
    if (!QTest::qWaitFor([&] { return currentPage(w) == QLatin1String("page_result"); }, 20000))
        return nullptr;
    return w;
}

void TstUpgradeWid::progressBar_data()
{
    QTest::addColumn<qlonglong>("bytes");
    QTest::addColumn<qlonglong>("total");
    QTest::addColumn<int>("shown");
    QTest::newRow("first bytes show 1") << 4LL << 1000LL << 1;
    QTest::newRow("nothing yet") << 0LL << 1000LL << 0;
    QTest::newRow("almost") << 999LL << 1000LL << 99;
    QTest::newRow("done") << 1000LL << 1000LL << 100;
    QTest::newRow("size unknown keeps the bar") << 5000LL << -1LL << 37;
    QTest::newRow("size 0 keeps the bar") << 0LL << 0LL << 37;
}

void TstUpgradeWid::progressBar()
{
    QFETCH(qlonglong, bytes);
    QFETCH(qlonglong, total);
    QFETCH(int, shown);
    CUpgradeWid w;
    auto *bar = child<QProgressBar>(&w, "progressBar");
    auto report = [&](qlonglong read, qlonglong size) {
        QMetaObject::invokeMethod(&w, "sltUpdateProgress", Q_ARG(qlonglong, read), Q_ARG(qlonglong, size),
                                  Q_ARG(double, double(read) / double(size)));
    };
    report(37, 100);
    QCOMPARE(bar->value(), 37);
    report(bytes, total);
    QCOMPARE(bar->value(), shown);
}

void TstUpgradeWid::minimumWidthFollowsTheScale_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("width");
    QTest::newRow("design scale") << 1.0 << 420;
    QTest::newRow("large screen") << 1.5 << 630;
    QTest::newRow("small screen") << 0.8 << 336;
}

void TstUpgradeWid::minimumWidthFollowsTheScale()
{
    QFETCH(double, scale);
    QFETCH(int, width);
    ZELDpiTool::ScaleResult result;
    result.scale = scale;
    ZELDpiTool::applyScale(result);
    CUpgradeWid w;
    QCOMPARE(w.minimumWidth(), width);
}

void TstUpgradeWid::downloadingPageHasNoButtons()
{
    m_server->setReply("GET", "/slow/zelInstall.exe", ScriptedReply::never());
    CUpgradeWid *w = CUpgradeWid::showUpgrade(m_server->url(QStringLiteral("/slow/zelInstall.exe")), 2);
    QCOMPARE(currentPage(w), QStringLiteral("page_download"));
    QTRY_COMPARE(m_server->inFlight(), 1);
    QMetaObject::invokeMethod(w, "sltUpdateProgress", Q_ARG(qlonglong, 512), Q_ARG(qlonglong, 1024), Q_ARG(double, 0.5));
    QCOMPARE(child<QProgressBar>(w, "progressBar")->value(), 50);
    QCOMPARE(child<QLabel>(w, "label_download")->text(), QStringLiteral("正在下载更新包，请稍后"));
    QVERIFY(shownButtons(w).isEmpty());
    // No title bar either: the popup is left through its own buttons only.
    ZELBasePopupWid *frame = testkit::findPopups().value(0);
    QVERIFY(frame);
    QVERIFY(!child<QWidget>(frame, "widget_title")->isVisibleTo(frame));
    testkit::saveScreen(m_main.get(), QStringLiteral("upgrade_downloading"));
}

void TstUpgradeWid::resultPages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("screen");

    const QString ok = QStringLiteral("/dl/zelInstall.exe");
    const QString missing = QStringLiteral("/gone/zelInstall.exe");
    const QString failedText = QStringLiteral("请尝试到官网下载最新安装包更新");
    QTest::newRow("done, forced") << ok << 1 << "下载成功" << "快来体验全新版本吧" << QStringList{"install"} << "upgrade_done";
    QTest::newRow("done, optional") << ok << 2 << "下载成功" << "快来体验全新版本吧" << QStringList{"install"} << "";
    QTest::newRow("failed, forced") << missing << 1 << "更新失败" << failedText << QStringList{"open", "exit"}
                                    << "upgrade_failed_forced";
    QTest::newRow("failed, optional") << missing << 2 << "更新失败" << failedText << QStringList{"open", "continue"}
                                      << "upgrade_failed_optional";
    QTest::newRow("failed, kind 0") << missing << 0 << "更新失败" << failedText << QStringList{"open", "continue"} << "";
    QTest::newRow("failed, kind 3") << missing << 3 << "更新失败" << failedText << QStringList{"open", "continue"} << "";
}

void TstUpgradeWid::resultPages()
{
    QFETCH(QString, path);
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QStringList, buttons);
    QFETCH(QString, screen);

    CUpgradeWid *w = upgradeTo(path, kind);
    QVERIFY(w);
    QCOMPARE(child<QLabel>(w, "label_tips")->text(), title);
    QCOMPARE(child<QLabel>(w, "label_status")->text(), text);
    QCOMPARE(shownButtons(w), buttons);
    const QPixmap icon = child<QLabel>(w, "label_img")->pixmap(Qt::ReturnByValue);
    QVERIFY(!icon.isNull());
    QVERIFY(icon.width() <= 60 && icon.height() <= 60);
    QCOMPARE(icon.width(), icon.height());
    if (!screen.isEmpty())
        testkit::saveScreen(m_main.get(), screen);
}

void TstUpgradeWid::emptyAddressFailsAtOnce()
{
    CUpgradeWid *w = CUpgradeWid::showUpgrade(QString(), 1);
    QCOMPARE(currentPage(w), QStringLiteral("page_result"));
    QCOMPARE(shownButtons(w), (QStringList{"open", "exit"}));
    QCOMPARE(m_server->requestCount(), 0);
}

void TstUpgradeWid::quittingAfterAFailedForcedUpgrade()
{
    CUpgradeWid *w = upgradeTo(QStringLiteral("/gone/zelInstall.exe"), 1);
    QVERIFY(w);
    QPointer<ZELBasePopupWid> frame = testkit::findPopups().value(0);
    QStringList order;
    connect(w, &CUpgradeWid::sigExit, this, [&] { order << "exit"; });
    connect(w, &CUpgradeWid::sigClose, this, [&] { order << "close"; });
    QTest::mouseClick(child<QPushButton>(w, "pushButton_exit"), Qt::LeftButton);
    QCOMPARE(order, (QStringList{"exit", "close"}));
    QCOMPARE(m_exitRequests, 1);
    QTRY_VERIFY(!frame);
}

void TstUpgradeWid::carryingOnAfterAFailedOptionalUpgrade()
{
    CUpgradeWid *w = upgradeTo(QStringLiteral("/gone/zelInstall.exe"), 2);
    QVERIFY(w);
    QPointer<ZELBasePopupWid> frame = testkit::findPopups().value(0);
    QSignalSpy exits(w, &CUpgradeWid::sigExit);
    QSignalSpy closes(w, &CUpgradeWid::sigClose);
    QTest::mouseClick(child<QPushButton>(w, "pushButton_continue"), Qt::LeftButton);
    QCOMPARE(exits.size(), 0);
    QCOMPARE(closes.size(), 1);
    QTRY_VERIFY(!frame);
    QCOMPARE(m_exitRequests, 0);
    QVERIFY(m_main->isVisible());
}

void TstUpgradeWid::productSiteOpensAsOftenAsAsked()
{
    testkit::UrlCatcher browser;
    CUpgradeWid *w = upgradeTo(QStringLiteral("/gone/zelInstall.exe"), 1);
    QVERIFY(w);
    QTest::mouseClick(child<QPushButton>(w, "pushButton_open"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(w, "pushButton_open"), Qt::LeftButton);
    QCOMPARE(browser.opened.size(), 2);
    QCOMPARE(browser.opened.at(0), QUrl(QStringLiteral("https://www.example.com/download")));
    QCOMPARE(shownButtons(w), (QStringList{"open", "exit"}));

    // A site setting that is not a web address opens nothing.
    zelupgrade::setProductSite(QUrl(QStringLiteral("file:///etc/passwd")));
    QTest::mouseClick(child<QPushButton>(w, "pushButton_open"), Qt::LeftButton);
    QCOMPARE(browser.opened.size(), 2);
    zelupgrade::setProductSite(QUrl(QStringLiteral("https://www.example.com/download")));
    QVERIFY(testkit::toastTexts().isEmpty());

    // Where the desktop cannot hand the site to a browser (a handler it
    // cannot call fails as a missing browser does), the click says so.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "noSuchHandler");
    QTest::mouseClick(child<QPushButton>(w, "pushButton_open"), Qt::LeftButton);
    QTRY_COMPARE(testkit::toastTexts(), QStringList{"无法打开浏览器，请检查系统默认浏览器后重试"});
    QCOMPARE(shownButtons(w), (QStringList{"open", "exit"}));
}

void TstUpgradeWid::verifiedInstallerStartsAndTheProgramEnds()
{
    CUpgradeWid *w = upgradeTo(QStringLiteral("/dl/zelInstall.exe"), 1);
    QVERIFY(w);
    QSignalSpy started(w, &CUpgradeWid::sigStartInstall);
    QTest::mouseClick(child<QPushButton>(w, "pushButton_install"), Qt::LeftButton);
    QCOMPARE(started.size(), 1);
    QCOMPARE(m_exitRequests, 1);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_marker).size() > 0, 10000);
    QCOMPARE(QFileInfo(ZELConfig::settingsFolder() + QStringLiteral("/install/zelInstall.exe")).permissions() &
                 QFileDevice::ExeOwner,
             QFileDevice::ExeOwner);
}

void TstUpgradeWid::refusedInstallerStartsNothing_data()
{
    QTest::addColumn<QString>("why");
    QTest::newRow("signed by another key") << "other key";
    QTest::newRow("no publisher key in the build") << "no key";
    QTest::newRow("installer changed after signing") << "changed";
    // Signed and verified, but nothing can run it: not under way either.
    QTest::newRow("verified installer that cannot start") << "cannot start";
}

void TstUpgradeWid::refusedInstallerStartsNothing()
{
    QFETCH(QString, why);
    if (why == QLatin1String("other key"))
        m_server->setReply("GET", "/dl/zelInstall.exe.sig", binary(m_other.signBytes(m_installer)));
    else if (why == QLatin1String("no key"))
        zelupgrade::setPublisherKey(QByteArray());
    else if (why == QLatin1String("changed"))
        m_server->setReply("GET", "/dl/zelInstall.exe", binary(m_installer + "echo more\n"));
    else {
        const QByteArray unrunnable =
            "#!/nonexistent/interpreter\necho started > '" + QFile::encodeName(m_marker) + "'\n";
        m_server->setReply("GET", "/dl/zelInstall.exe", binary(unrunnable));
        m_server->setReply("GET", "/dl/zelInstall.exe.sig", binary(m_publisher.signBytes(unrunnable)));
    }

    CUpgradeWid *w = upgradeTo(QStringLiteral("/dl/zelInstall.exe"), 2);
    QVERIFY(w);
    QCOMPARE(shownButtons(w), QStringList{"install"});
    QSignalSpy started(w, &CUpgradeWid::sigStartInstall);
    QTest::mouseClick(child<QPushButton>(w, "pushButton_install"), Qt::LeftButton);
    QCOMPARE(started.size(), 0);
    QCOMPARE(m_exitRequests, 0);
    QCOMPARE(child<QLabel>(w, "label_tips")->text(), QStringLiteral("更新失败"));
    QCOMPARE(shownButtons(w), (QStringList{"open", "continue"}));
    if (why == QLatin1String("other key"))
        testkit::saveScreen(m_main.get(), QStringLiteral("upgrade_refused"));
    QTest::qWait(300);
    QVERIFY(!QFile::exists(m_marker));
    // Only a verified installer is made runnable, right before its start.
    if (why != QLatin1String("cannot start"))
        QVERIFY(!(QFileInfo(ZELConfig::settingsFolder() + QStringLiteral("/install/zelInstall.exe")).permissions() &
                  QFileDevice::ExeOwner));
}

QTEST_MAIN(TstUpgradeWid)
#include "tst_upgradewid.moc"
