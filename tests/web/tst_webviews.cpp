// The embedded pages as the user meets them: each popup kind with its page,
// title and bridge; what the bridges carry; how a popup closes, also when its
// page declines, stays silent or failed; where a view and its frames may go;
// and the login cookie, which goes with every request to the service's host,
// beside the service's own cookies, and to no other host.
#include "screens.h"
#include "webtestkit.h"
#include "widgetfinders.h"
#include "zelbasepopupwid.h"
#include "zeldpitool.h"
#include "zelexternalurl.h"
#include "loginchannel.h"
#include "zelusermodel.h"
#include "zelwebchanneldisk.h"
#include "zelwebengineswitches.h"
#include "zelwebchannelshop.h"
#include "zelwebpopup.h"
#include "zelwebsession.h"
#include "zelwebviewbase.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <atomic>

using testkit::FakeService;
using testkit::LoopbackServer;
using testkit::RecordedRequest;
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

const QByteArray kServiceCookie = "svc_session=s-81f2";

// Reports to the page around it what a frame can reach of the bridge.
const QByteArray kFrameReport = R"(<html><body>A frame of another site<script>
function reach(read) { try { return typeof read(); } catch (e) { return 'blocked'; } }
parent.postMessage(JSON.stringify({
    qt: typeof qt, nativeObj: typeof nativeObj,
    parentQt: reach(function () { return parent.qt; }),
    parentNativeObj: reach(function () { return parent.nativeObj; })
}), '*');
</script></body></html>)";

// A service page that listens to onPageClose as our pages do, while a
// picture of it never comes: the page connects to the bridge and its load
// goes on.
const QByteArray kListeningSlowPage = R"(<html><head>
<script src="qrc:///qtwebchannel/qwebchannel.js"></script></head>
<body>A service page that listens<img src="/h5/slow.png"><script>
window.h5 = { beforeClose: null };
new QWebChannel(qt.webChannelTransport, function (channel) {
    var bridge = channel.objects.nativeObj;
    bridge.onPageClose.connect(function () {
        if (!h5.beforeClose || h5.beforeClose() !== false)
            bridge.onJsClose();
    });
    window.nativeObj = bridge;
});
</script></body></html>)";

// A service of the test's own on 127.0.0.1, over http or https: its page
// "/h5/page" sets a cookie of the service's own, as real services do (a
// session, a CSRF or a load balancer's cookie); "/h5/frame" is a page for a
// frame; "/h5/empty" answers 204 No Content, "/h5/file" a download,
// "/h5/listening" a page that listens and never finishes loading; anything
// else answers "ok".
std::unique_ptr<LoopbackServer> startSite(bool tls)
{
    auto site =
        std::make_unique<LoopbackServer>(tls ? LoopbackServer::Transport::Tls : LoopbackServer::Transport::Plain);
    site->setHandler([](const RecordedRequest &req) {
        testkit::ScriptedReply reply = testkit::ScriptedReply::text("ok");
        if (req.path == "/h5/page")
            reply = testkit::htmlReply("<html><body>service</body></html>",
                                       {{"Set-Cookie", kServiceCookie + "; Path=/"}});
        else if (req.path == "/h5/frame")
            reply = testkit::htmlReply(kFrameReport);
        else if (req.path == "/h5/empty")
            reply = testkit::ScriptedReply::text(QByteArray(), 204);
        else if (req.path == "/h5/file")
            reply.headers = {{"Content-Type", "application/octet-stream"},
                             {"Content-Disposition", "attachment; filename=\"records.csv\""}};
        else if (req.path == "/h5/listening")
            reply = testkit::htmlReply(kListeningSlowPage);
        else if (req.path == "/h5/slow.png")
            return testkit::ScriptedReply::never();
        // Pages of other origins may read the answer, as a service lets its pages do.
        if (req.hasHeader("Origin"))
            reply.headers += {{"Access-Control-Allow-Origin", req.header("Origin")},
                              {"Access-Control-Allow-Credentials", "true"}};
        return reply;
    });
    return site->start() ? std::move(site) : nullptr;
}

// The same server under another host name: another origin whose cookies are
// its own, though cookies do not tell ports apart.
QString otherHost(const LoopbackServer &site, const QString &path)
{
    QUrl url(site.url(path));
    url.setHost(QStringLiteral("localhost"));
    return url.toString();
}

QList<RecordedRequest> requestsTo(const LoopbackServer &site, const QByteArray &path)
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &req : site.requests())
        if (req.path == path)
            found.append(req);
    return found;
}

QMap<QByteArray, QByteArray> cookiesOf(const QByteArray &line)
{
    QMap<QByteArray, QByteArray> cookies;
    for (const QByteArray &part : line.split(';')) {
        const QByteArray pair = part.trimmed();
        const int eq = pair.indexOf('=');
        if (eq > 0)
            cookies.insert(pair.left(eq), pair.mid(eq + 1));
    }
    return cookies;
}

QMap<QByteArray, QByteArray> cookiesOf(const RecordedRequest &req)
{
    return cookiesOf(req.header("Cookie"));
}

// Sends a request from the page, with the page's cookies, and waits until
// `site` has it; the reply does not matter.
bool fetchArrives(QWebEnginePage *page, const LoopbackServer &site, const QString &url, const QByteArray &path)
{
    const int before = requestsTo(site, path).size();
    runJs(page, QStringLiteral("fetch('%1', {credentials: 'include', cache: 'no-store'}).catch(function () {}); true")
                    .arg(url));
    return QTest::qWaitFor([&] { return requestsTo(site, path).size() > before; }, 10000);
}

// Counts, while it lives, the web channel's warnings that an object was
// registered after its clients had started (which those clients never learn).
class LateRegistrationWatch
{
public:
    LateRegistrationWatch() { s_previous = qInstallMessageHandler(&LateRegistrationWatch::handle); }
    ~LateRegistrationWatch() { qInstallMessageHandler(s_previous); }
    Q_DISABLE_COPY(LateRegistrationWatch)
    int count() const { return s_count; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (message.contains(QLatin1String("Registered new object after initialization")))
            ++s_count;
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline std::atomic<int> s_count{0};
    static inline QtMessageHandler s_previous = nullptr;
};

// An address on 127.0.0.1 where nothing listens: connections to it are refused.
QString refusingAddress()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return QString();
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

void setToken(const QString &token)
{
    ZELUserModel::Instance()->setAutoInfo(100234, QStringLiteral("13800001111"), QString(), token);
}

} // namespace

class TstWebViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // First, so that one view is the first of the process.
    void firstRequestOfANewViewCarriesTheLoginCookie_data();
    void firstRequestOfANewViewCarriesTheLoginCookie();
    void loginCookieGoesBesideTheServicesOwnCookie_data();
    void loginCookieGoesBesideTheServicesOwnCookie();
    void loginCookieIsAbsentWithoutAFitToken_data();
    void loginCookieIsAbsentWithoutAFitToken();
    void loginPutsItsTokenIntoTheStore();
    void engineSwitchesJoinTheFeaturesAlreadyOff_data();
    void engineSwitchesJoinTheFeaturesAlreadyOff();
    void engineSwitchesGoWhereTheEngineReadsThem();
    void comInfoHoldsTheBaseInformation();
    void popupKinds_data();
    void popupKinds();
    void kindOutsideTheTableOpensNothing();
    void cidsReachThePageAndAPageWriteIsAnnouncedOnce();
    void shopPageLeadsBackToTheDevicePage();
    void closeButtonAsksThePageWhichClosesThePopup();
    void secondRequestClosesAPageThatStaysOpen_data();
    void secondRequestClosesAPageThatStaysOpen();
    void pageThatFailedToLoadClosesAtOnce();
    void requestBeforeThePageListensClosesAtOnce_data();
    void requestBeforeThePageListensClosesAtOnce();
    void closeAsksOnlyAPageThatListensNow_data();
    void closeAsksOnlyAPageThatListensNow();
    void repeatsOfTheFirstRequestLeaveAPageThatDeclines_data();
    void repeatsOfTheFirstRequestLeaveAPageThatDeclines();
    void viewsOutliveTheirSessionWhoseProfileGoesAfterThem();
    void viewFollowsTheScaleAndHasNoContextMenu();
    void bridgeGoesWithItsView();
    void otherAddressesNeitherLoadNorReachTheBridge_data();
    void otherAddressesNeitherLoadNorReachTheBridge();
    void newWindowsGoToTheBrowserAndLeaveNoPageBehind_data();
    void newWindowsGoToTheBrowserAndLeaveNoPageBehind();
    void ownPagesAndTheServiceLoad();
    void httpsFrameOfAnotherSiteLoadsWithoutTheBridge_data();
    void httpsFrameOfAnotherSiteLoadsWithoutTheBridge();
    void externalOpenerTakesWebAddressesOnly_data();
    void externalOpenerTakesWebAddressesOnly();

private:
    // Opens a popup and waits until its page has its bridge.
    ZELBasePopupWid *openReady(int kind, const QString &cids = QString());
    // A view on developer.html with its bridge, for the navigation cases.
    std::unique_ptr<ZELWebViewBase> readyView();
    // A view with a bridge that trusts the test certificate, shown and loaded.
    std::unique_ptr<ZELWebViewBase> loadedView(const QString &url);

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
    zelweb::sharedProfile()->cookieStore()->deleteAllCookies();
    testkit::WebEnvironment::configure(m_service->baseUrl());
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

std::unique_ptr<ZELWebViewBase> TstWebViews::loadedView(const QString &url)
{
    auto view = std::make_unique<ZELWebViewBase>();
    testkit::trustTestCertificate(view.get());
    view->setChannel(new ZELWebChannel);
    QSignalSpy loaded(view->webView(), &QWebEngineView::loadFinished);
    view->loadUrl(url);
    view->resize(600, 400);
    view->show();
    if (!loaded.wait(15000) || !loaded.last().at(0).toBool())
        return nullptr;
    return view;
}

void TstWebViews::firstRequestOfANewViewCarriesTheLoginCookie_data()
{
    QTest::addColumn<bool>("tls");
    QTest::newRow("http") << false;
    QTest::newRow("https") << true;
}

void TstWebViews::firstRequestOfANewViewCarriesTheLoginCookie()
{
    QFETCH(bool, tls);
    std::unique_ptr<LoopbackServer> site = startSite(tls);
    QVERIFY(site);
    testkit::WebEnvironment::configure(site->baseUrl());
    // A token no view had before: the cookie can only come from this view.
    const QString token = QStringLiteral("tok-first-%1").arg(QTest::currentDataTag());
    setToken(token);

    auto view = std::make_unique<ZELWebViewBase>();
    testkit::trustTestCertificate(view.get());
    view->setChannel(new ZELWebChannel);
    view->loadUrl(site->url(QStringLiteral("/h5/page")));
    QTRY_VERIFY_WITH_TIMEOUT(!requestsTo(*site, "/h5/page").isEmpty(), 15000);
    QCOMPARE(cookiesOf(requestsTo(*site, "/h5/page").first()).value("auth_info"), token.toUtf8());
}

void TstWebViews::loginCookieGoesBesideTheServicesOwnCookie_data()
{
    QTest::addColumn<bool>("tls");
    QTest::newRow("http") << false;
    QTest::newRow("https") << true;
}

void TstWebViews::loginCookieGoesBesideTheServicesOwnCookie()
{
    QFETCH(bool, tls);
    std::unique_ptr<LoopbackServer> site = startSite(tls);
    QVERIFY(site);
    testkit::WebEnvironment::configure(site->baseUrl());
    const QString token = QStringLiteral("tok-7f3a9c");
    setToken(token);
    const QByteArray serviceName = kServiceCookie.left(kServiceCookie.indexOf('='));
    const QByteArray serviceValue = kServiceCookie.mid(kServiceCookie.indexOf('=') + 1);

    // The service's page sets its own cookie as it loads.
    std::unique_ptr<ZELWebViewBase> service = loadedView(site->url(QStringLiteral("/h5/page")));
    QVERIFY(service);
    QWebEnginePage *servicePage = service->webView()->page();
    QVERIFY(fetchArrives(servicePage, *site, site->url(QStringLiteral("/api/from-service")), "/api/from-service"));

    // One of the program's own pages calls the service too.
    std::unique_ptr<ZELWebViewBase> local = loadedView(zelweb::localPageUrl(QStringLiteral("developer.html")));
    QVERIFY(local);
    QWebEnginePage *localPage = local->webView()->page();
    QVERIFY(fetchArrives(localPage, *site, site->url(QStringLiteral("/api/from-local")), "/api/from-local"));

    for (const QByteArray path : {"/api/from-service", "/api/from-local"}) {
        const auto cookies = cookiesOf(requestsTo(*site, path).first());
        QCOMPARE(cookies.value("auth_info"), token.toUtf8());
        QCOMPARE(cookies.value(serviceName), serviceValue);
    }
    // The service's page reads both.
    const auto readable = cookiesOf(runJs(servicePage, QStringLiteral("document.cookie")).toString().toUtf8());
    QCOMPARE(readable.value("auth_info"), token.toUtf8());
    QCOMPARE(readable.value(serviceName), serviceValue);

    // Another host name is another origin: neither cookie goes there.
    QVERIFY(fetchArrives(servicePage, *site, otherHost(*site, QStringLiteral("/other/from-service")),
                         "/other/from-service"));
    QVERIFY(fetchArrives(localPage, *site, otherHost(*site, QStringLiteral("/other/from-local")), "/other/from-local"));
    for (const QByteArray path : {"/other/from-service", "/other/from-local"}) {
        QCOMPARE(requestsTo(*site, path).first().header("Host"),
                 QByteArray("localhost:") + QByteArray::number(site->port()));
        QVERIFY(cookiesOf(requestsTo(*site, path).first()).isEmpty());
    }
}

void TstWebViews::loginCookieIsAbsentWithoutAFitToken_data()
{
    QTest::addColumn<QString>("token");
    QTest::newRow("no token") << "";
    QTest::newRow("token unfit for a cookie") << "tok;admin=1";
}

void TstWebViews::loginCookieIsAbsentWithoutAFitToken()
{
    QFETCH(QString, token);
    std::unique_ptr<LoopbackServer> site = startSite(false);
    QVERIFY(site);
    testkit::WebEnvironment::configure(site->baseUrl());
    setToken(QStringLiteral("tok-before"));
    std::unique_ptr<ZELWebViewBase> before = loadedView(zelweb::localPageUrl(QStringLiteral("developer.html")));
    QVERIFY(before);
    QVERIFY(fetchArrives(before->webView()->page(), *site, site->url(QStringLiteral("/api/before")), "/api/before"));
    QCOMPARE(cookiesOf(requestsTo(*site, "/api/before").first()).value("auth_info"), QByteArray("tok-before"));

    // The next view takes the cookie away, for every page of the session.
    setToken(token);
    std::unique_ptr<ZELWebViewBase> after = loadedView(zelweb::localPageUrl(QStringLiteral("developer.html")));
    QVERIFY(after);
    QVERIFY(fetchArrives(after->webView()->page(), *site, site->url(QStringLiteral("/api/after")), "/api/after"));
    QVERIFY(fetchArrives(before->webView()->page(), *site, site->url(QStringLiteral("/api/older")), "/api/older"));
    QVERIFY(!requestsTo(*site, "/api/after").first().hasHeader("Cookie"));
    QVERIFY(!requestsTo(*site, "/api/older").first().hasHeader("Cookie"));
}

void TstWebViews::loginPutsItsTokenIntoTheStore()
{
    std::unique_ptr<LoopbackServer> site = startSite(false);
    QVERIFY(site);
    testkit::WebEnvironment::configure(site->baseUrl());
    setToken(QStringLiteral("tok-old"));
    std::unique_ptr<ZELWebViewBase> view = loadedView(zelweb::localPageUrl(QStringLiteral("developer.html")));
    QVERIFY(view);

    LoginChannel login;
    QVERIFY(login.onJsLoginResult(QStringLiteral(R"({"account":"13800001111","authInfoStr":"tok-new","uid":"7"})")));
    QVERIFY(fetchArrives(view->webView()->page(), *site, site->url(QStringLiteral("/api/after-login")),
                         "/api/after-login"));
    QCOMPARE(cookiesOf(requestsTo(*site, "/api/after-login").first()).value("auth_info"), QByteArray("tok-new"));
}

void TstWebViews::engineSwitchesJoinTheFeaturesAlreadyOff_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");
    const QString olderRules = QStringLiteral("--disable-features=SameSiteByDefaultCookies");

    QTest::newRow("none") << QStringList{"pelmora"} << QStringList{"pelmora", olderRules};
    QTest::newRow("other features off") << QStringList{"pelmora", "--disable-features=Foo", "--disable-gpu"}
                                        << QStringList{"pelmora", "--disable-features=Foo,SameSiteByDefaultCookies",
                                                       "--disable-gpu"};
    QTest::newRow("already off") << QStringList{"pelmora", "--disable-features=SameSiteByDefaultCookies,Foo"}
                                 << QStringList{"pelmora", "--disable-features=SameSiteByDefaultCookies,Foo"};
    // The engine reads the last list only.
    QTest::newRow("two lists") << QStringList{"pelmora", "--disable-features=A", "--disable-features=B"}
                               << QStringList{"pelmora", "--disable-features=A",
                                              "--disable-features=B,SameSiteByDefaultCookies"};
}

void TstWebViews::engineSwitchesJoinTheFeaturesAlreadyOff()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    QCOMPARE(zelweb::withEngineSwitches(arguments), expected);
}

void TstWebViews::engineSwitchesGoWhereTheEngineReadsThem()
{
    const char *const variable = "QTWEBENGINE_CHROMIUM_FLAGS";
    struct RestoreFlags
    {
        QByteArray saved = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        ~RestoreFlags() { qputenv("QTWEBENGINE_CHROMIUM_FLAGS", saved); }
    } restore;
    char name[] = "pelmora";
    char *original[] = {name, nullptr};
    int argc = 1;
    char **argv = original;

    // With the variable set, the engine reads only the variable.
    qputenv(variable, "--disable-gpu  --disable-features=Foo");
    zelweb::addEngineSwitches(argc, argv);
    QCOMPARE(qgetenv(variable), QByteArray("--disable-gpu --disable-features=Foo,SameSiteByDefaultCookies"));
    QCOMPARE(argc, 1);
    QCOMPARE(argv, original);

    qunsetenv(variable);
    zelweb::addEngineSwitches(argc, argv);
    QVERIFY(!qEnvironmentVariableIsSet(variable));
    QCOMPARE(argc, 2);
    QCOMPARE(QByteArray(argv[0]), QByteArray("pelmora"));
    QCOMPARE(QByteArray(argv[1]), QByteArray("--disable-features=SameSiteByDefaultCookies"));
    QVERIFY(!argv[2]);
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

void TstWebViews::secondRequestClosesAPageThatStaysOpen_data()
{
    QTest::addColumn<QString>("script"); // how the page meets the question
    QTest::addColumn<bool>("byKey");      // Escape instead of the close button
    QTest::addColumn<int>("watchMs");     // how long the popup is watched staying open
    QTest::addColumn<QString>("shot");

    // One row watches long enough to show that no timer closes the popup behind the page's back.
    QTest::newRow("declines, close button")
        << "h5.beforeClose = function () { return false; };" << false << 3500 << "webpopup_declined";
    QTest::newRow("declines, Escape")
        << "h5.beforeClose = function () { return false; };" << true << 300 << "webpopup_declined_escape";
    // The page's answer never reaches the program.
    QTest::newRow("never answers") << "nativeObj.onJsClose = function () {};" << false << 300 << "webpopup_silent";
}

void TstWebViews::secondRequestClosesAPageThatStaysOpen()
{
    QFETCH(QString, script);
    QFETCH(bool, byKey);
    QFETCH(int, watchMs);
    QFETCH(QString, shot);
    ZELBasePopupWid *frame = openReady(3);
    QVERIFY(frame);
    QPointer<ZELBasePopupWid> guard(frame);
    QWebEnginePage *page = viewOf(frame)->webView()->page();
    runJs(page, script + QStringLiteral(" window.asked = 0; var keep = h5.beforeClose; h5.beforeClose ="
                                        " function () { window.asked++; return keep ? keep() : true; }; true"));
    QSignalSpy asked(viewOf(frame)->bridge(), &ZELWebChannel::onPageClose);
    const auto requestClose = [&] {
        if (byKey)
            QTest::keyClick(frame, Qt::Key_Escape);
        else
            QTest::mouseClick(closeButtonOf(frame), Qt::LeftButton);
    };

    requestClose();
    QCOMPARE(asked.size(), 1);
    QVERIFY(waitForJs(page, QStringLiteral("window.asked >= 1")));
    QTest::qWait(watchMs);
    QVERIFY(guard);
    QVERIFY(frame->isVisible());
    testkit::saveScreen(m_main.get(), shot);

    requestClose();
    QTRY_VERIFY_WITH_TIMEOUT(!guard, 1000);
    QCOMPARE(asked.size(), 1);
    QVERIFY(testkit::findPopups().isEmpty());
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
    // The engine's error page is the document shown now, and it does not listen.
    QVERIFY(!view->bridge()->hasPageCloseListener());
    QTest::mouseClick(closeButtonOf(frame), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!guard, 1000);
}

void TstWebViews::requestBeforeThePageListensClosesAtOnce_data()
{
    QTest::addColumn<bool>("loaded"); // else the request comes while the page is still loading
    QTest::newRow("still loading") << false;
    // A page of the service that never connects to the bridge.
    QTest::newRow("loaded, not listening") << true;
}

void TstWebViews::requestBeforeThePageListensClosesAtOnce()
{
    QFETCH(bool, loaded);
    std::unique_ptr<LoopbackServer> service = startSite(false);
    QVERIFY(service);
    testkit::WebEnvironment::configure(service->baseUrl());
    ZELBasePopupWid *frame = openWebPopup(3, QString());
    QPointer<ZELBasePopupWid> guard(frame);
    ZELWebViewBase *view = viewOf(frame);
    if (loaded) {
        QSignalSpy done(view->webView(), &QWebEngineView::loadFinished);
        view->loadUrl(service->url(QStringLiteral("/h5/page")));
        QTRY_VERIFY(!done.isEmpty() && done.last().at(0).toBool() &&
                    view->webView()->url().path() == QLatin1String("/h5/page"));
    }
    // Nobody would hear the question: the one request closes.
    QTest::mouseClick(closeButtonOf(frame), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);
    QVERIFY(testkit::findPopups().isEmpty());
}

void TstWebViews::closeAsksOnlyAPageThatListensNow_data()
{
    // Where the popup's page goes after the cloud disk page, which listens.
    // Steps that leave the document shown in place: "refused" (a script sends
    // it to an address that refuses the connection), "no content" (a link
    // answered with 204), "attachment" (a link answered with a download),
    // "outside link" (handed to the system browser), "push state",
    // "fragment". Steps that bring a new document: "service" (a service page
    // that never connects to the bridge), "own" (one of our pages, which
    // listens), "reload", "back", "slow" (a service page that listens, and
    // whose load is still running), "error page" (the service is down), and
    // "process ends" (the page's process goes, nothing is shown).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("asks");

    QTest::newRow("an address that refuses the connection") << QStringList{"refused"} << true;
    QTest::newRow("a link answered with 204 No Content") << QStringList{"no content"} << true;
    QTest::newRow("a link answered as an attachment") << QStringList{"attachment"} << true;
    QTest::newRow("an outside link handed to the browser") << QStringList{"outside link"} << true;
    QTest::newRow("a history state pushed") << QStringList{"push state"} << true;
    QTest::newRow("a place in the same page") << QStringList{"fragment"} << true;
    QTest::newRow("the listening page reloaded") << QStringList{"reload"} << true;
    QTest::newRow("a listening page after a listening page") << QStringList{"own"} << true;
    QTest::newRow("back from a service page") << QStringList{"service", "back"} << true;
    QTest::newRow("a listening page still loading") << QStringList{"slow"} << true;
    QTest::newRow("a service page after a listening page") << QStringList{"service"} << false;
    QTest::newRow("a service page after two listening pages") << QStringList{"own", "service"} << false;
    QTest::newRow("a listening page left mid-load for a service page") << QStringList{"slow", "service"} << false;
    QTest::newRow("an error page in place of the page") << QStringList{"error page"} << false;
    QTest::newRow("the page's process ends") << QStringList{"process ends"} << false;
    // After a navigation that kept the document, the next document decides again.
    QTest::newRow("a service page after a 204") << QStringList{"no content", "service"} << false;
    QTest::newRow("a listening page after a refused address") << QStringList{"refused", "own"} << true;
}

// Whether a close request asks is decided for the document now shown: a
// navigation that never replaces it leaves its answer as it was, a new
// document does not listen until it connects to onPageClose.
void TstWebViews::closeAsksOnlyAPageThatListensNow()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, asks);
    const LateRegistrationWatch lateRegistrations;
    const int lateBefore = lateRegistrations.count();
    testkit::UrlCatcher browser;
    std::unique_ptr<LoopbackServer> service = startSite(false);
    QVERIFY(service);
    testkit::WebEnvironment::configure(service->baseUrl());
    ZELBasePopupWid *frame = openReady(0);
    QVERIFY(frame);
    QPointer<ZELBasePopupWid> guard(frame);
    ZELWebViewBase *view = viewOf(frame);
    QWebEnginePage *page = view->webView()->page();
    QVERIFY(view->bridge()->hasPageCloseListener());
    // What only the document shown at the start holds.
    runJs(page, QStringLiteral("window.kept = 1; true"));
    const QStringList keeping{"refused", "no content", "attachment", "outside link", "push state", "fragment"};
    const auto followLink = [page](const QString &url) {
        runJs(page, QStringLiteral("var a = document.createElement('a'); a.href = '%1';"
                                   " document.body.appendChild(a); a.click(); true")
                        .arg(url));
    };
    const auto pathShown = [view] { return view->webView()->url().path(); };

    for (const QString &step : steps) {
        QSignalSpy loaded(view->webView(), &QWebEngineView::loadFinished);
        const auto finished = [&loaded](bool ok) {
            return QTest::qWaitFor([&] { return !loaded.isEmpty() && loaded.last().at(0).toBool() == ok; },
                                   testkit::kEventWaitMs);
        };
        if (step == QLatin1String("refused")) {
            const QString refusing = refusingAddress();
            QVERIFY(!refusing.isEmpty());
            runJs(page, QStringLiteral("location.href = '%1/x'; true").arg(refusing));
            QVERIFY(finished(false));
        } else if (step == QLatin1String("no content")) {
            followLink(service->url(QStringLiteral("/h5/empty")));
            QVERIFY(finished(false));
            QCOMPARE(requestsTo(*service, "/h5/empty").size(), 1);
        } else if (step == QLatin1String("attachment")) {
            followLink(service->url(QStringLiteral("/h5/file")));
            QVERIFY(finished(false));
            QCOMPARE(requestsTo(*service, "/h5/file").size(), 1);
        } else if (step == QLatin1String("outside link")) {
            followLink(m_other->url(QStringLiteral("/page")));
            QTRY_COMPARE(browser.opened.size(), 1);
            QVERIFY(finished(false));
        } else if (step == QLatin1String("push state")) {
            runJs(page, QStringLiteral("history.pushState(null, '', '?isManage=1&pushed=1'); true"));
            QTRY_VERIFY(view->webView()->url().query().contains(QLatin1String("pushed=1")));
        } else if (step == QLatin1String("fragment")) {
            runJs(page, QStringLiteral("location.hash = 'files'; true"));
            QTRY_COMPARE(view->webView()->url().fragment(), QStringLiteral("files"));
        } else if (step == QLatin1String("reload")) {
            view->webView()->reload();
            QVERIFY(finished(true));
        } else if (step == QLatin1String("own")) {
            runJs(page, QStringLiteral("location.href = '%1'; true")
                            .arg(zelweb::localPageUrl(QStringLiteral("developer.html"))));
            QVERIFY(finished(true));
            QCOMPARE(view->webView()->url().fileName(), QStringLiteral("developer.html"));
        } else if (step == QLatin1String("service")) {
            runJs(page, QStringLiteral("location.href = '%1'; true").arg(service->url(QStringLiteral("/h5/page"))));
            QVERIFY(QTest::qWaitFor([&] { return pathShown() == QLatin1String("/h5/page") && !loaded.isEmpty(); },
                                    testkit::kEventWaitMs));
        } else if (step == QLatin1String("back")) {
            runJs(page, QStringLiteral("history.back(); true"));
            QVERIFY(QTest::qWaitFor(
                [&] { return view->webView()->url().fileName() == QLatin1String("upload.html") && !loaded.isEmpty(); },
                testkit::kEventWaitMs));
        } else if (step == QLatin1String("slow")) {
            runJs(page, QStringLiteral("location.href = '%1'; true").arg(service->url(QStringLiteral("/h5/listening"))));
            QVERIFY(QTest::qWaitFor([&] { return pathShown() == QLatin1String("/h5/listening"); },
                                    testkit::kEventWaitMs));
            QVERIFY(waitForBridge(view, testkit::kEventWaitMs));
            QVERIFY(runJs(page, QStringLiteral("document.readyState !== 'complete'")).toBool());
            QVERIFY(loaded.isEmpty());
        } else if (step == QLatin1String("error page")) {
            const QString down = refusingAddress();
            QVERIFY(!down.isEmpty());
            testkit::WebEnvironment::configure(down); // the service, and nobody answers there
            runJs(page, QStringLiteral("location.href = '%1/h5/page'; true").arg(down));
            QVERIFY(finished(false));
            QTRY_VERIFY(runJs(page, QStringLiteral("typeof window.kept")).toString() == QLatin1String("undefined"));
        } else if (step == QLatin1String("process ends")) {
            bool ended = false;
            const QMetaObject::Connection watch =
                connect(page, &QWebEnginePage::renderProcessTerminated, this, [&ended] { ended = true; });
            view->webView()->load(QUrl(QStringLiteral("chrome://kill")));
            const bool seen = QTest::qWaitFor([&ended] { return ended; }, testkit::kEventWaitMs);
            disconnect(watch);
            QVERIFY(seen);
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        if (keeping.contains(step))
            QCOMPARE(runJs(page, QStringLiteral("window.kept")).toInt(), 1);
    }

    // Nothing here connects to onPageClose (a spy would): whether the bridge
    // carries it is what decides.
    if (!asks) {
        // The one press closes: nobody would hear the question.
        QTest::mouseClick(closeButtonOf(frame), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
        QCOMPARE(lateRegistrations.count(), lateBefore);
        return;
    }
    // The page now shown listens and keeps itself open (an upload running).
    QVERIFY(waitForBridge(view));
    runJs(page, QStringLiteral("window.asked = 0; h5.beforeClose = function () { window.asked++; return false; }; true"));
    QTest::mouseClick(closeButtonOf(frame), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard);
    QVERIFY(waitForJs(page, QStringLiteral("window.asked === 1")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard);
    // Each document's bridge goes out on a channel of its own.
    QCOMPARE(lateRegistrations.count(), lateBefore);
}

void TstWebViews::repeatsOfTheFirstRequestLeaveAPageThatDeclines_data()
{
    QTest::addColumn<bool>("byKey"); // Escape held down, else a double click on the close button
    QTest::newRow("double click") << false;
    QTest::newRow("Escape held") << true;
}

void TstWebViews::repeatsOfTheFirstRequestLeaveAPageThatDeclines()
{
    QFETCH(bool, byKey);
    ZELBasePopupWid *frame = openReady(0);
    QVERIFY(frame);
    QPointer<ZELBasePopupWid> guard(frame);
    QWebEnginePage *page = viewOf(frame)->webView()->page();
    runJs(page, QStringLiteral("window.asked = 0; h5.beforeClose = function () { window.asked++; return false; }; true"));
    QSignalSpy asked(viewOf(frame)->bridge(), &ZELWebChannel::onPageClose);
    QPushButton *close = closeButtonOf(frame);

    if (byKey) {
        // The first press asks; the key's auto-repeat follows as long as it is held.
        QTest::simulateEvent(frame, true, Qt::Key_Escape, Qt::NoModifier, QString(), false);
        for (int i = 0; i < 5; ++i) {
            QTest::simulateEvent(frame, false, Qt::Key_Escape, Qt::NoModifier, QString(), true);
            QTest::simulateEvent(frame, true, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        }
        QTest::simulateEvent(frame, false, Qt::Key_Escape, Qt::NoModifier, QString(), false);
    } else {
        // Through the window, which makes the second press a double click.
        QTest::mouseDClick(m_main->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                           close->mapTo(m_main.get(), close->rect().center()));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard);
    QCOMPARE(asked.size(), 1);
    QVERIFY(waitForJs(page, QStringLiteral("window.asked === 1")));

    // A new press is the user's second request: it closes.
    if (byKey)
        QTest::keyClick(frame, Qt::Key_Escape);
    else
        QTest::mouseClick(close, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!guard, 1000);
    QCOMPARE(asked.size(), 1);
}

void TstWebViews::viewsOutliveTheirSessionWhoseProfileGoesAfterThem()
{
    std::unique_ptr<ZELWebViewBase> view = readyView();
    QVERIFY(view);
    QWebEnginePage *page = view->webView()->page();
    QPointer<QWebEngineProfile> ended = page->profile();
    QCOMPARE(ended.data(), zelweb::sharedProfile());

    zelweb::clearWebSession(); // a logout
    std::unique_ptr<ZELWebViewBase> next = readyView();
    QVERIFY(next);
    QVERIFY(next->webView()->page()->profile() != ended);
    QCOMPARE(next->webView()->page()->profile(), zelweb::sharedProfile());
    // The page of the ended session lives on with its profile until it goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(ended);
    QCOMPARE(runJs(page, QStringLiteral("6 * 7")).toInt(), 42);
    view.reset();
    QTRY_VERIFY(!ended);
    QCOMPARE(runJs(next->webView()->page(), QStringLiteral("6 * 7")).toInt(), 42);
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

void TstWebViews::newWindowsGoToTheBrowserAndLeaveNoPageBehind_data()
{
    QTest::addColumn<bool>("openerWaits"); // else the opener goes as soon as the last address is handed over
    QTest::newRow("the engine closes each window") << true;
    QTest::newRow("the opener goes first") << false;
}

// The engine adopts a page for each new window and goes on working on the
// window after its address went to the browser: each page goes only once the
// engine is done with it, or with the page that opened it.
void TstWebViews::newWindowsGoToTheBrowserAndLeaveNoPageBehind()
{
    QFETCH(bool, openerWaits);
    const int windows = 12;
    testkit::UrlCatcher browser;
    std::unique_ptr<ZELWebViewBase> view = readyView();
    QVERIFY(view);
    QWebEnginePage *page = view->webView()->page();
    for (int i = 0; i < windows; ++i)
        runJs(page, QStringLiteral("window.open('%1'); true").arg(m_other->url(QStringLiteral("/page?n=%1").arg(i))));
    QTRY_COMPARE(browser.opened.size(), windows);
    QCOMPARE(browser.opened.last(), QUrl(m_other->url(QStringLiteral("/page?n=%1").arg(windows - 1))));
    if (openerWaits)
        QTRY_COMPARE(page->findChildren<QWebEnginePage *>().size(), 0);
    view.reset();
    // Whatever the engine still held of those windows went with it: the next view comes up.
    QVERIFY(readyView());
    QCOMPARE(m_other->requestCount(), 0);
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

void TstWebViews::httpsFrameOfAnotherSiteLoadsWithoutTheBridge_data()
{
    QTest::addColumn<bool>("ownPage"); // the frame sits in one of our pages, else in the service's
    QTest::newRow("in a service page") << false;
    QTest::newRow("in our own page") << true;
}

void TstWebViews::httpsFrameOfAnotherSiteLoadsWithoutTheBridge()
{
    QFETCH(bool, ownPage);
    std::unique_ptr<LoopbackServer> service = startSite(false);
    std::unique_ptr<LoopbackServer> payment = startSite(true);
    QVERIFY(service && payment);
    testkit::WebEnvironment::configure(service->baseUrl());
    setToken(QStringLiteral("tok-frame"));

    std::unique_ptr<ZELWebViewBase> view = loadedView(
        ownPage ? zelweb::localPageUrl(QStringLiteral("developer.html")) : service->url(QStringLiteral("/h5/page")));
    QVERIFY(view);
    QWebEnginePage *page = view->webView()->page();
    // The page around the frame has the bridge's transport.
    QVERIFY(waitForJs(page, QStringLiteral("typeof qt === 'object' && typeof qt.webChannelTransport === 'object'")));
    if (ownPage)
        QVERIFY(waitForBridge(view.get()));

    const QString frameUrl = otherHost(*payment, QStringLiteral("/h5/frame"));
    runJs(page, QStringLiteral("window.reports = []; window.addEventListener('message', function (e) {"
                               " window.reports.push(e.data); });"
                               " var f = document.createElement('iframe'); f.src = '%1';"
                               " f.style = 'position: fixed; left: 20px; bottom: 20px; width: 320px; height: 90px';"
                               " document.body.appendChild(f); true")
                    .arg(frameUrl));
    QVERIFY(waitForJs(page, QStringLiteral("window.reports.length > 0"), 15000));
    const QJsonObject report =
        QJsonDocument::fromJson(runJs(page, QStringLiteral("window.reports[0]")).toString().toUtf8()).object();
    QCOMPARE(report.value(QStringLiteral("qt")).toString(), QStringLiteral("undefined"));
    QCOMPARE(report.value(QStringLiteral("nativeObj")).toString(), QStringLiteral("undefined"));
    QCOMPARE(report.value(QStringLiteral("parentQt")).toString(), QStringLiteral("blocked"));
    QCOMPARE(report.value(QStringLiteral("parentNativeObj")).toString(), QStringLiteral("blocked"));
    QVERIFY(!requestsTo(*payment, "/h5/frame").first().hasHeader("Cookie"));
    QTest::qWait(800);
    testkit::saveScreen(view.get(), QLatin1String(ownPage ? "webframe_own_page" : "webframe_service_page"));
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

int main(int argc, char **argv)
{
    return testkit::runWebEngineTest<TstWebViews>(argc, argv);
}

#include "tst_webviews.moc"
