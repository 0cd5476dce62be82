// The embedded pages as the user meets them: each popup kind with its page,
// title and bridge; what the bridges carry; how a popup closes, also when its
// page failed or stays silent; where a view may go; and the login cookie,
// which reaches the service's origin and nothing else.
#include "screens.h"
#include "webtestkit.h"
#include "widgetfinders.h"
#include "zelbasepopupwid.h"
#include "zeldpitool.h"
#include "zelexternalurl.h"
#include "zelusermodel.h"
#include "zelwebchanneldisk.h"
#include "zelwebchannelshop.h"
#include "zelwebpopup.h"
#include "zelwebsession.h"
#include "zelwebviewbase.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>

using testkit::FakeService;
using testkit::LoopbackServer;
using testkit::StandInMainWid;
using testkit::runJs;
using testkit::waitForBridge;
using testkit::waitForJs;

namespace {

ZELWebViewBase *viewOf(ZELBasePopupWid *frame)
{
    return frame ? qobject_cast<ZELWebViewBase *>(frame->content()) : nullptr;
}

QPushButton *closeButtonOf(ZELBasePopupWid *frame)
{
    return frame->findChild<QPushButton *>(QStringLiteral("pushButton_close"));
}

} // namespace

class TstWebViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void comInfoHoldsTheBaseInformation();
    void popupKinds_data();
    void popupKinds();
    void kindOutsideTheTableOpensNothing();
    void cidsReachThePageAndAPageWriteIsAnnouncedOnce();
    void shopPageLeadsBackToTheDevicePage();
    void closeButtonAsksThePageWhichClosesThePopup();
    void silentPageStillClosesAfterItsTime();
    void pageThatFailedToLoadClosesAtOnce();
    void viewFollowsTheScaleAndHasNoContextMenu();
    void bridgeGoesWithItsView();
    void otherAddressesNeitherLoadNorReachTheBridge_data();
    void otherAddressesNeitherLoadNorReachTheBridge();
    void ownPagesAndTheServiceLoad();
    void externalOpenerTakesWebAddressesOnly_data();
    void externalOpenerTakesWebAddressesOnly();
    void loginCookieGoesToTheServiceOriginOnly_data();
    void loginCookieGoesToTheServiceOriginOnly();

private:
    // Opens a popup and waits until its page has its bridge.
    ZELBasePopupWid *openReady(int kind, const QString &cids = QString());
    // A view on developer.html with its bridge, for the navigation cases.
    std::unique_ptr<ZELWebViewBase> readyView();

    std::unique_ptr<testkit::WebEnvironment> m_env;
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<LoopbackServer> m_other; // another origin on the same host
    std::unique_ptr<StandInMainWid> m_main;
};

void TstWebViews::initTestCase()
{
    m_env = std::make_unique<testkit::WebEnvironment>();
    QVERIFY(m_env->isValid());
    m_service = std::make_unique<FakeService>();
    QVERIFY(m_service->start());
    m_other = std::make_unique<LoopbackServer>();
    m_other->setDefaultReply(testkit::ScriptedReply::text("<html><body>elsewhere</body></html>"));
    QVERIFY(m_other->start());
    testkit::WebEnvironment::configure(m_service->baseUrl());
    ZELWebViewBase::setCloseAnswerTimeoutMs(3000);
}

void TstWebViews::init()
{
    ZELDpiTool::applyScale(ZELDpiTool::ScaleResult{1.0, QSize(1280, 720), true});
    m_main = std::make_unique<StandInMainWid>();
    m_main->show();
    setMainWidget(m_main.get());
    m_service->clearRequests();
    m_other->clearRequests();
}

void TstWebViews::cleanup()
{
    testkit::discardPopups();
    setMainWidget(nullptr);
    m_main.reset();
    ZELUserModel::Instance()->clear();
    ZELWebViewBase::setCloseAnswerTimeoutMs(3000);
}

ZELBasePopupWid *TstWebViews::openReady(int kind, const QString &cids)
{
    ZELBasePopupWid *frame = openWebPopup(kind, cids);
    if (!frame || !waitForBridge(viewOf(frame)))
        return nullptr;
    return frame;
}

std::unique_ptr<ZELWebViewBase> TstWebViews::readyView()
{
    auto view = std::make_unique<ZELWebViewBase>();
    view->setChannel(new ZELWebChannel);
    view->loadUrl(zelweb::localPageUrl(QStringLiteral("developer.html")));
    view->resize(600, 400);
    view->show();
    if (!waitForBridge(view.get()))
        return nullptr;
    return view;
}

void TstWebViews::comInfoHoldsTheBaseInformation()
{
    testkit::WebEnvironment::configure(m_service->baseUrl(), 0);
    const QString expected = QStringLiteral("{\"businessSpace\":0,\"channel\":\"vov001\",\"doMain\":\"%1\"}")
                                 .arg(m_service->baseUrl());
    QCOMPARE(ZELWebChannel().comInfo, expected);

    // The page reads the same text and shows what it holds.
    ZELBasePopupWid *frame = openReady(3);
    QVERIFY(frame);
    QWebEnginePage *page = viewOf(frame)->webView()->page();
    QCOMPARE(runJs(page, QStringLiteral("nativeObj.comInfo")).toString(), expected);
    QVERIFY(waitForJs(page, QStringLiteral("document.querySelector('dl.info').textContent.indexOf('vov001') >= 0")));
}

void TstWebViews::popupKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("bridge");

    QTest::newRow("0 cloud disk") << 0 << "资源云盘" << "upload.html" << "isManage=1" << "ZELWebChannelDisk";
    QTest::newRow("1 batch transfer") << 1 << "批量传送" << "upload.html" << "isManage=0" << "ZELWebChannelDisk";
    QTest::newRow("2 new phone") << 2 << "一键新机" << "exchange.html" << "" << "ZELWebChannelDisk";
    QTest::newRow("3 developer details") << 3 << "开发者模式明细" << "developer.html" << "" << "ZELWebChannel";
    QTest::newRow("4 shop") << 4 << "" << "buy.html" << "" << "ZELWebChannel";
}

void TstWebViews::popupKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, page);
    QFETCH(QString, query);
    QFETCH(QString, bridge);

    ZELBasePopupWid *frame = openReady(kind, QStringLiteral("QRA0000001,QRB0000003"));
    QVERIFY(frame);
    QCOMPARE(testkit::findPopups(m_main.get()).size(), 1);
    QCOMPARE(frame->findChild<QLabel *>(QStringLiteral("label_title"))->text(), title);
    ZELWebViewBase *view = viewOf(frame);
    QCOMPARE(view->size(), QSize(690, 480));
    const QUrl url = view->webView()->url();
    QVERIFY(url.isLocalFile());
    QCOMPARE(url.toLocalFile(), zelweb::pagesFolder() + QLatin1Char('/') + page);
    QCOMPARE(url.query(), query);
    QCOMPARE(QString::fromLatin1(view->bridge()->metaObject()->className()), bridge);
    // Only the shop page of the main window can lead back to the phones.
    QCOMPARE(runJs(view->webView()->page(), QStringLiteral("typeof nativeObj.goDevicePage")).toString(),
             QStringLiteral("undefined"));
    QTest::qWait(500);
    testkit::saveScreen(m_main.get(), QStringLiteral("webpopup_kind%1").arg(kind));
}

void TstWebViews::kindOutsideTheTableOpensNothing()
{
    QVERIFY(!openWebPopup(5, QString()));
    QVERIFY(!openWebPopup(-1, QString()));
    QVERIFY(testkit::findPopups().isEmpty());
}

void TstWebViews::cidsReachThePageAndAPageWriteIsAnnouncedOnce()
{
    ZELBasePopupWid *frame = openReady(1, QStringLiteral("QRA0000001,QRB0000003"));
    QVERIFY(frame);
    QWebEnginePage *page = viewOf(frame)->webView()->page();
    QVERIFY(waitForJs(page, QStringLiteral("document.querySelectorAll('#ids li').length === 2")));
    QCOMPARE(runJs(page, QStringLiteral("document.getElementById('ids').textContent")).toString(),
             QStringLiteral("QRA0000001QRB0000003"));

    auto *disk = qobject_cast<ZELWebChannelDisk *>(viewOf(frame)->bridge());
    QVERIFY(disk);
    QSignalSpy changed(disk, &ZELWebChannelDisk::dataChanged);
    runJs(page, QStringLiteral("nativeObj.cids = 'QRA0000002'; true"));
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("QRA0000002"));
    QCOMPARE(disk->cids, QStringLiteral("QRA0000002"));
    // The same value again is no change; the page follows the new value.
    runJs(page, QStringLiteral("nativeObj.cids = 'QRA0000002'; true"));
    QVERIFY(waitForJs(page, QStringLiteral("document.getElementById('ids').textContent === 'QRA0000002'")));
    QTest::qWait(200);
    QCOMPARE(changed.size(), 1);
}

void TstWebViews::shopPageLeadsBackToTheDevicePage()
{
    std::unique_ptr<ZELWebViewBase> shop(createShopPage());
    QVERIFY(!shop->parent());
    QVERIFY(qobject_cast<ZELWebChannelShop *>(shop->bridge()));
    shop->resize(900, 600);
    shop->show();
    QVERIFY(waitForBridge(shop.get()));
    QSignalSpy action(shop.get(), &ZELWebViewBase::sigFunctionClicked);
    QWebEnginePage *page = shop->webView()->page();
    QVERIFY(waitForJs(page, QStringLiteral("!document.getElementById('devices').hidden")));
    QTest::qWait(800);
    testkit::saveScreen(shop.get(), QStringLiteral("webshop_page"));
    runJs(page, QStringLiteral("document.getElementById('devices').click(); true"));
    QTRY_COMPARE(action.size(), 1);
    QCOMPARE(action.at(0).at(0).toInt(), 34);
    QCOMPARE(action.at(0).at(1).toString(), QString());
}

void TstWebViews::closeButtonAsksThePageWhichClosesThePopup()
{
    ZELBasePopupWid *frame = openReady(0);
    QVERIFY(frame);
    QPointer<ZELBasePopupWid> guard(frame);
    QWebEnginePage *page = viewOf(frame)->webView()->page();
    // The page first keeps itself open, to show the question reaches it.
    runJs(page, QStringLiteral("window.asked = 0; h5.beforeClose = function () { window.asked++; return false; }; true"));
    QSignalSpy asked(viewOf(frame)->bridge(), &ZELWebChannel::onPageClose);
    QTest::mouseClick(closeButtonOf(frame), Qt::LeftButton);
    QCOMPARE(asked.size(), 1);
    QVERIFY(waitForJs(page, QStringLiteral("window.asked === 1")));
    QVERIFY(guard);
    // Then it agrees through onJsClose and the popup goes.
    runJs(page, QStringLiteral("nativeObj.onJsClose(); true"));
    QTRY_VERIFY(!guard);
    QVERIFY(testkit::findPopups().isEmpty());
}

void TstWebViews::silentPageStillClosesAfterItsTime()
{
    ZELWebViewBase::setCloseAnswerTimeoutMs(400);
    ZELBasePopupWid *frame = openReady(3);
    QVERIFY(frame);
    QPointer<ZELBasePopupWid> guard(frame);
    runJs(viewOf(frame)->webView()->page(), QStringLiteral("h5.beforeClose = function () { return false; }; true"));
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(closeButtonOf(frame), Qt::LeftButton);
    QTest::qWait(150);
    QVERIFY(guard);
    QTRY_VERIFY_WITH_TIMEOUT(!guard, 5000);
    QVERIFY(clock.elapsed() >= 400);
}

void TstWebViews::pageThatFailedToLoadClosesAtOnce()
{
    ZELBasePopupWid *frame = openWebPopup(3, QString());
    QPointer<ZELBasePopupWid> guard(frame);
    ZELWebViewBase *view = viewOf(frame);
    QSignalSpy loaded(view->webView(), &QWebEngineView::loadFinished);
    // The same popup pointed at a page that is not there.
    view->loadUrl(zelweb::localPageUrl(QStringLiteral("missing.html")));
    QTRY_VERIFY(!loaded.isEmpty() && !loaded.last().at(0).toBool());
    QVERIFY(view->loadFailed());
    QTest::mouseClick(closeButtonOf(frame), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!guard, 1000);
}

void TstWebViews::viewFollowsTheScaleAndHasNoContextMenu()
{
    ZELDpiTool::applyScale(ZELDpiTool::ScaleResult{1.5, QSize(1920, 1080), true});
    ZELBasePopupWid *frame = openReady(3);
    QVERIFY(frame);
    ZELWebViewBase *view = viewOf(frame);
    QCOMPARE(view->size(), QSize(1035, 720));
    QVERIFY(qFuzzyCompare(view->webView()->zoomFactor(), 1.2));
    QVERIFY(qFuzzyCompare(view->webView()->page()->zoomFactor(), 1.2));
    QCOMPARE(view->webView()->contextMenuPolicy(), Qt::NoContextMenu);
}

void TstWebViews::bridgeGoesWithItsView()
{
    auto *view = new ZELWebViewBase;
    QPointer<QObject> bridge = new ZELWebChannelDisk;
    view->setChannel(bridge);
    view->loadUrl(zelweb::localPageUrl(QStringLiteral("upload.html")));
    delete view;
    QVERIFY(!bridge);

    // A bridge that already has an owner stays with it.
    QObject owner;
    auto *owned = new ZELWebChannel(&owner);
    QPointer<QObject> ownedGuard(owned);
    view = new ZELWebViewBase;
    view->setChannel(owned);
    delete view;
    QVERIFY(ownedGuard);
}

void TstWebViews::otherAddressesNeitherLoadNorReachTheBridge_data()
{
    QTest::addColumn<QString>("script"); // %1: an address on another origin
    QTest::addColumn<bool>("toBrowser"); // a link the user followed: handed to the system browser

    // A script's navigation looks like a server's redirect to the engine: dropped.
    QTest::newRow("main frame, by script") << "location.href = '%1';" << false;
    QTest::newRow("main frame, link") << "var a = document.createElement('a'); a.href = '%1';"
                                         " document.body.appendChild(a); a.click();"
                                      << true;
    QTest::newRow("sub frame") << "var f = document.createElement('iframe'); f.src = '%1';"
                                  " document.body.appendChild(f);"
                               << false;
    QTest::newRow("new window") << "window.open('%1');" << true;
    QTest::newRow("form") << "var f = document.createElement('form'); f.method = 'post'; f.action = '%1';"
                             " document.body.appendChild(f); f.submit();"
                          << false;
}

void TstWebViews::otherAddressesNeitherLoadNorReachTheBridge()
{
    QFETCH(QString, script);
    QFETCH(bool, toBrowser);
    testkit::UrlCatcher browser;
    std::unique_ptr<ZELWebViewBase> view = readyView();
    QVERIFY(view);
    QSignalSpy bridgeCalls(view->bridge(), &ZELWebChannel::sigClose);
    const QUrl before = view->webView()->url();

    const QString other = m_other->url(QStringLiteral("/page"));
    runJs(view->webView()->page(), script.arg(other) + QStringLiteral(" true"));
    if (toBrowser) {
        QTRY_COMPARE(browser.opened.size(), 1);
        QCOMPARE(browser.opened.at(0), QUrl(other));
    }
    QTest::qWait(500);
    QCOMPARE(m_other->requestCount(), 0);
    QCOMPARE(view->webView()->url(), before);
    QVERIFY(toBrowser || browser.opened.isEmpty());
    QCOMPARE(bridgeCalls.size(), 0);
    // Files beside the pages' folder are not the program's pages either.
    QVERIFY(!zelweb::mayShow(QUrl::fromLocalFile(zelweb::pagesFolder() + QStringLiteral("/../skin/main_close.png"))));
    QVERIFY(!zelweb::mayShow(QUrl::fromLocalFile(QStringLiteral("/etc/hostname"))));
}

void TstWebViews::ownPagesAndTheServiceLoad()
{
    std::unique_ptr<ZELWebViewBase> view = readyView();
    QVERIFY(view);
    QWebEnginePage *page = view->webView()->page();
    QSignalSpy loaded(view->webView(), &QWebEngineView::loadFinished);
    runJs(page, QStringLiteral("location.href = 'upload.html?isManage=0'; true"));
    QTRY_VERIFY(!loaded.isEmpty());
    QCOMPARE(view->webView()->url().fileName(), QStringLiteral("upload.html"));

    const QString service = m_service->baseUrl() + QStringLiteral("/h5/page");
    runJs(page, QStringLiteral("location.href = '%1'; true").arg(service));
    QTRY_VERIFY(!m_service->requestsTo("/h5/page").isEmpty());
}

void TstWebViews::externalOpenerTakesWebAddressesOnly_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://www.example.com/help?x=1" << true;
    QTest::newRow("http") << "http://www.example.com/" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("ftp") << "ftp://files.example.com/a" << false;
    QTest::newRow("mailto") << "mailto:help@example.com" << false;
    QTest::newRow("no scheme") << "www.example.com" << false;
    QTest::newRow("empty") << "" << false;
}

void TstWebViews::externalOpenerTakesWebAddressesOnly()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    testkit::UrlCatcher browser;
    QCOMPARE(zelweb::openExternalUrl(QUrl(address)), opened);
    QCOMPARE(browser.opened.size(), opened ? 1 : 0);
}

void TstWebViews::loginCookieGoesToTheServiceOriginOnly_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("sent");
    QTest::newRow("token") << "tok-7f3a9c" << true;
    QTest::newRow("no token") << "" << false;
    QTest::newRow("token unfit for a cookie") << "tok;admin=1" << false;
}

void TstWebViews::loginCookieGoesToTheServiceOriginOnly()
{
    QFETCH(QString, token);
    QFETCH(bool, sent);
    ZELUserModel::Instance()->setAutoInfo(100234, QStringLiteral("13800001111"), QString(), token);
    std::unique_ptr<ZELWebViewBase> view = readyView();
    QVERIFY(view);
    const QString fetch = QStringLiteral("fetch('%1', {credentials: 'include', cache: 'no-store'}).catch(function () {}); true");
    runJs(view->webView()->page(), fetch.arg(m_service->baseUrl() + QStringLiteral("/probe")));
    runJs(view->webView()->page(), fetch.arg(m_other->url(QStringLiteral("/probe"))));
    QTRY_COMPARE(m_service->requestsTo("/probe").size(), 1);
    QTRY_COMPARE(m_other->requestCount(), 1);

    const QByteArray cookie = m_service->requestsTo("/probe").at(0).header("Cookie");
    QCOMPARE(cookie, sent ? QByteArray("auth_info=") + token.toUtf8() : QByteArray());
    QVERIFY(!m_other->requests().at(0).hasHeader("Cookie"));

    // Logging out clears the user model: the next request goes without it.
    ZELUserModel::Instance()->clear();
    zelweb::clearWebSession();
    m_service->clearRequests();
    runJs(view->webView()->page(), fetch.arg(m_service->baseUrl() + QStringLiteral("/after")));
    QTRY_COMPARE(m_service->requestsTo("/after").size(), 1);
    QVERIFY(!m_service->requestsTo("/after").at(0).hasHeader("Cookie"));
}

int main(int argc, char **argv)
{
    return testkit::runWebEngineTest<TstWebViews>(argc, argv);
}

#include "tst_webviews.moc"
