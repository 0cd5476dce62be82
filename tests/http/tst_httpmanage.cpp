// The request manager as its callers see it: what goes on the wire, what comes
// back for every kind of failure, how many exchanges run at once, and who hears
// each result.
#include "loopbackserver.h"
#include "zelhttpmanage.h"

#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using testkit::LoopbackServer;
using testkit::RecordedRequest;
using testkit::ScriptedReply;
using ZELHttpData::request_param;
using ZELHttpData::request_result;

namespace {

// Each request has an owner of its own, so a test takes only its own result
// and never the late one of a request an earlier test stopped waiting for.
request_param makeParam(const QString &url, int method = 1)
{
    // Counted owners start above 1000000, far from the fixed owners other tests set by hand (1000
    // to 1005, 4200 to 4205, 7001, 8001, 9001), so the two never meet; the counter is atomic
    // because makeParam also runs on a worker thread in requestFromWorkerThreadWithItsOwnLoop.
    static QAtomicInteger<qint64> lastOwner(1000000);
    request_param p;
    p.method = method;
    // wireForm checks that the result carries this type back unchanged.
    p.type = 104;
    p.owner = ++lastOwner;
    p.url = url;
    return p;
}

// Sends one request and waits for the result with its owner; a result of
// another request that arrives meanwhile is passed over.
request_result roundTrip(const request_param &p, int waitMs = 120000)
{
    // The spy is attached before the request goes out, so a result emitted before the loop first
    // looks is still recorded; each pass rescans every entry, since earlier ones may belong to
    // other owners.
    QSignalSpy spy(ZELHttpManage::instance(), &ZELHttpManage::sigRequestRes);
    ZELHttpManage::instance()->request(p);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < waitMs) {
        for (const QList<QVariant> &args : spy) {
            const auto res = args.at(0).value<request_result>();
            if (res.owner == p.owner)
                return res;
        }
        // Runs the event loop for up to 50 ms so queued results get delivered, returning early
        // when one arrives.
        spy.wait(50);
    }
    // On time-out the caller gets a non-zero error and a readable message, so its comparisons fail
    // with a clear value instead of hanging.
    request_result none;
    none.err = -1;
    none.errMsg = QStringLiteral("no result");
    return none;
}

// Binds an ephemeral localhost port and releases it at once, giving a port with no listener for
// the refused-connection row.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Sets the manager's time-out for a test and restores the earlier value on destruction, which also
// runs when a QVERIFY returns early from the test function.
class ScopedTimeout
{
public:
    explicit ScopedTimeout(int ms) : m_old(ZELHttpManage::instance()->timeoutMs())
    {
        ZELHttpManage::instance()->setTimeoutMs(ms);
    }
    ~ScopedTimeout() { ZELHttpManage::instance()->setTimeoutMs(m_old); }

private:
    int m_old;
};

// The debug lines of the exchanges while one is alive, with the thread that
// wrote each (pool threads write at once).
class LogCapture
{
public:
    // Lines keep their writing thread because finishedReplyIsLogged looks for the line a pool
    // thread wrote just before another one.
    struct Line
    {
        QThread *thread;
        QString text;
    };

    LogCapture()
    {
        // Turns on the zel.http debug category so the manager's debug lines reach the handler at
        // all.
        QLoggingCategory::setFilterRules(QStringLiteral("zel.http.debug=true"));
        // The handler is a plain function, so its state is static; the earlier handler is kept so
        // capture can forward to it and the destructor can restore it.
        s_previous = qInstallMessageHandler(capture);
    }
    ~LogCapture()
    {
        // Restoring the handler first stops new lines reaching s_lines; clearing then leaves the
        // next capture empty.
        qInstallMessageHandler(s_previous);
        QLoggingCategory::setFilterRules(QString());
        QMutexLocker lock(&s_mutex);
        s_lines.clear();
    }
    // Returns a copy taken under the lock, so the caller can walk it while pool threads keep
    // logging.
    QList<Line> lines() const
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    // Runs on whichever thread logs; the list is locked only for the append, and forwarding
    // happens outside the lock.
    static void capture(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
    {
        {
            QMutexLocker lock(&s_mutex);
            s_lines.append({QThread::currentThread(), msg});
        }
        if (s_previous)
            s_previous(type, ctx, msg);
    }

    static QMutex s_mutex;
    static QList<Line> s_lines;
    static QtMessageHandler s_previous;
};
QMutex LogCapture::s_mutex;
QList<LogCapture::Line> LogCapture::s_lines;
QtMessageHandler LogCapture::s_previous = nullptr;

} // namespace

class TstHttpManage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_plain.start());
        // The /echo reply is set for every method, as wireForm sends both GET and POST there.
        m_plain.setReply("*", "/echo", ScriptedReply::json(R"({"code":10000,"msg":"","result":{}})"));
    }

    void networkTypesAreRegisteredWhenTheManagerIsMade();
    void wireForm_data();
    void wireForm();
    void queryArrivesByteForByte();
    void lateResultIsNotTakenByTheNextRequest();
    void failures_data();
    void failures();
    void bodyArrivesAsBytesAndAsText_data();
    void bodyArrivesAsBytesAndAsText();
    void trustedTestCaIsAccepted();
    void defaultTimeoutIsThirtySeconds();
    void exchangeGetsItsWholeTime();
    void sixRequestsRunFiveAtATime();
    void everyListenerHearsEveryResult();
    void requestFromWorkerThreadWithItsOwnLoop();
    void busyCallerThreadDoesNotCauseTimeouts();
    void cookieValueIsNeverLogged();
    void finishedReplyIsLogged_data();
    void finishedReplyIsLogged();

private:
    // Plain-HTTP loopback server shared by most tests, started once in initTestCase.
    LoopbackServer m_plain;
};

// Each exchange's network manager registers Qt Network's container types on
// its pool thread, and a container's first registration also registers its
// conversion, which is not atomic: two first exchanges at once both made it
// ("Type conversion already registered"). The manager registers them when it
// is made, before any exchange. The check needs a process in which nothing
// has registered them yet, so it runs in a fresh one: this program started
// with this test function only, whatever ran here before.
void TstHttpManage::networkTypesAreRegisteredWhenTheManagerIsMade()
{
    // The parent runs this program again with the variable set and only this function's name as
    // argument; the child sees the variable and does the real checks.
    static const char kFreshProcess[] = "ZEL_TST_HTTPMANAGE_FRESH_PROCESS";
    if (!qEnvironmentVariableIsSet(kFreshProcess)) {
        const QString function = QString::fromLatin1(QTest::currentTestFunction());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kFreshProcess), QStringLiteral("1"));
        QProcess fresh;
        fresh.setProcessEnvironment(env);
        fresh.setProcessChannelMode(QProcess::MergedChannels);
        fresh.start(QCoreApplication::applicationFilePath(), {function});
        QVERIFY2(fresh.waitForFinished(120000), "the fresh process did not end within 120 s");
        const QByteArray output = fresh.readAll();
        QVERIFY2(fresh.exitStatus() == QProcess::NormalExit && fresh.exitCode() == 0, output.constData());
        // Besides the exit code, the child's output must show this very function passed, so a
        // child that ran nothing does not count.
        QVERIFY2(output.contains("PASS   : TstHttpManage::" + function.toLatin1() + "()"), output.constData());
        return;
    }
    // Spelled as QMetaType's normalized names, with the space between closing angle brackets.
    const char *const names[] = {"QList<QSslError>", "QList<QPair<QByteArray,QByteArray> >"};
    for (const char *name : names)
        QVERIFY2(QMetaType::type(name) == QMetaType::UnknownType, name); // nothing registered it yet
    // First use of the manager in the child, which is what must register both types.
    ZELHttpManage::instance();
    // The container's conversion targets the sequential-iterable type; checking the converter
    // shows the conversion was registered along with each type.
    const int iterable = qMetaTypeId<QtMetaTypePrivate::QSequentialIterableImpl>();
    for (const char *name : names) {
        const int id = QMetaType::type(name);
        QVERIFY2(id != QMetaType::UnknownType, name);
        QVERIFY2(QMetaType::hasRegisteredConverterFunction(id, iterable), name);
    }
}

// Method 1 sends GET and 0 sends POST, as the wantMethod column shows.
void TstHttpManage::wireForm_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("form");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("wantMethod");
    QTest::addColumn<QByteArray>("wantContentType");
    QTest::addColumn<QByteArray>("wantCookie");
    QTest::addColumn<QByteArray>("wantBody");

    const QByteArray json = "application/json;charset=UTF-8";
    const QByteArray form = "application/x-www-form-urlencoded;charset=UTF-8";
    // A GET drops the body it was given; the token travels in a cookie named auth_info.
    QTest::newRow("GET with a body sends none") << 1 << false << "tok" << R"({"a":1})" << QByteArray("GET")
                                                << json << QByteArray("auth_info=tok") << QByteArray();
    // Non-ASCII text must arrive as its UTF-8 bytes, matched against a byte literal from the same
    // source text.
    QTest::newRow("POST JSON") << 0 << false << "tok" << QString::fromUtf8(R"({"名":"值"})") << QByteArray("POST")
                               << json << QByteArray("auth_info=tok") << QByteArray(R"({"名":"值"})");
    QTest::newRow("POST with an empty body") << 0 << false << "tok" << "" << QByteArray("POST") << json
                                             << QByteArray("auth_info=tok") << QByteArray();
    QTest::newRow("POST form") << 0 << true << "tok" << "a=1&b=2" << QByteArray("POST") << form
                               << QByteArray("auth_info=tok") << QByteArray("a=1&b=2");
    // An empty token still sends the cookie name with an empty value.
    QTest::newRow("no token still names the cookie") << 1 << false << "" << "" << QByteArray("GET") << json
                                                     << QByteArray("auth_info=") << QByteArray();
}

void TstHttpManage::wireForm()
{
    QFETCH(int, method);
    QFETCH(bool, form);
    QFETCH(QString, token);
    QFETCH(QString, body);

    m_plain.clearRequests();
    // The query is in the URL and also in p.query; the result must hand back url, body and query
    // exactly as given.
    request_param p = makeParam(m_plain.url(QStringLiteral("/echo?cid=abc")), method);
    p.form = form;
    p.authInfo = token;
    p.body = body;
    p.query = {{QStringLiteral("cid"), QStringLiteral("abc")}};
    const request_result res = roundTrip(p);

    QCOMPARE(res.err, 0);
    QCOMPARE(res.errMsg, QString());
    QCOMPARE(res.response, QStringLiteral(R"({"code":10000,"msg":"","result":{}})"));
    QCOMPARE(res.type, 104);
    QCOMPARE(res.url, p.url);
    QCOMPARE(res.body, body);
    QCOMPARE(res.query, p.query);

    // Requests were cleared first, so exactly one exchange reached the server.
    QCOMPARE(m_plain.requestCount(), 1);
    const RecordedRequest got = m_plain.requests().first();
    QTEST(got.method, "wantMethod");
    QTEST(got.header("Content-Type"), "wantContentType");
    QTEST(got.header("Cookie"), "wantCookie");
    QTEST(got.body, "wantBody");
    QCOMPARE(got.header("Accept"), QByteArray("application/json"));
    QCOMPARE(got.header("User-Agent"),
             QByteArray("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko)"));
    // POST states its body length; GET sends either no Content-Length or zero.
    if (got.method == "POST")
        QCOMPARE(got.header("Content-Length"), QByteArray::number(got.body.size()));
    else
        QVERIFY(!got.hasHeader("Content-Length") || got.header("Content-Length") == "0");
}

void TstHttpManage::queryArrivesByteForByte()
{
    m_plain.clearRequests();
    // Mixes already percent-encoded commas with raw non-ASCII text: the server must see %2C kept
    // as it is and the text as percent-encoded UTF-8 bytes.
    const QString query = QStringLiteral("cids=a%2Cb%2Cc&name=") + QString::fromUtf8("云机") + QStringLiteral("&t=1");
    const request_result res = roundTrip(makeParam(m_plain.url(QStringLiteral("/echo?") + query)));
    QCOMPARE(res.err, 0);
    QCOMPARE(m_plain.requests().first().rawQuery, QByteArray("cids=a%2Cb%2Cc&name=%E4%BA%91%E6%9C%BA&t=1"));
}

// A test that stopped waiting leaves its request's result to arrive while the
// next one waits: the next takes its own result, not the late one.
void TstHttpManage::lateResultIsNotTakenByTheNextRequest()
{
    // /late answers after 200 ms and /mine after 3000 ms, so the late result arrives while
    // roundTrip waits for mine and must be passed over by owner.
    m_plain.setReply("GET", "/late", ScriptedReply::json(R"({"code":10000,"msg":"late"})").delayed(200));
    m_plain.setReply("GET", "/mine", ScriptedReply::json(R"({"code":10000,"msg":"mine"})").delayed(3000));
    // A separate spy, so the late result can still be found afterwards.
    QSignalSpy spy(ZELHttpManage::instance(), &ZELHttpManage::sigRequestRes);
    const request_param late = makeParam(m_plain.url(QStringLiteral("/late")));
    ZELHttpManage::instance()->request(late); // nobody waits for this one
    const request_param mine = makeParam(m_plain.url(QStringLiteral("/mine")));
    const request_result res = roundTrip(mine);
    QCOMPARE(res.owner, mine.owner);
    QCOMPARE(res.url, mine.url);
    QCOMPARE(res.response, QStringLiteral(R"({"code":10000,"msg":"mine"})"));
    // The late request was answered too: its result was there to be taken.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(spy.cbegin(), spy.cend(), [&](const QList<QVariant> &args) {
        return args.at(0).value<request_result>().owner == late.owner;
    }), 60000);
}

void TstHttpManage::failures_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("wantErr"); // -1: any non-zero code
    // Texts the error message holds; "{server}" stands for the test server's address.
    QTest::addColumn<QStringList>("wantInMsg");
    // Rows with a fixed code compare it exactly; redirect rows only need some non-zero code plus
    // the texts.
    QTest::newRow("connection refused") << "refused" << int(QNetworkReply::ConnectionRefusedError) << QStringList();
    QTest::newRow("404") << "404" << int(QNetworkReply::ContentNotFoundError) << QStringList();
    QTest::newRow("500") << "500" << int(QNetworkReply::InternalServerError) << QStringList();
    QTest::newRow("302 to a path is not followed")
        << "302" << -1 << QStringList{"302", "(to {server}/elsewhere)"};
    // The relative target next?a=1, resolved against /fail/307, gives /fail/next?a=1 on the same
    // server.
    QTest::newRow("307 to a relative path") << "307" << -1 << QStringList{"307", "(to {server}/fail/next?a=1)"};
    QTest::newRow("301 to another address")
        << "301" << -1 << QStringList{"301", "(to https://example.invalid/next)"};
    // A 304 has no target, so its message must not hold "(to " (checked at the end of failures).
    QTest::newRow("304 names no target") << "304" << -1 << QStringList{"304"};
    QTest::newRow("close without reply") << "close" << int(QNetworkReply::RemoteHostClosedError) << QStringList();
    QTest::newRow("never answers") << "never" << int(QNetworkReply::TimeoutError) << QStringList();
    // Some body bytes then silence still ends as a time-out, and the partial bytes are not
    // returned as the response.
    QTest::newRow("part of the body then stall") << "partial" << int(QNetworkReply::TimeoutError) << QStringList();
    QTest::newRow("untrusted certificate") << "untrusted" << int(QNetworkReply::SslHandshakeFailedError)
                                           << QStringList();
}

void TstHttpManage::failures()
{
    QFETCH(QString, scenario);
    QFETCH(int, wantErr);
    QFETCH(QStringList, wantInMsg);
    // Only the rows that wait for a time-out shorten it: a TLS handshake or a
    // refused connection on a loaded machine must not be mistaken for one.
    const bool timesOut = scenario == QLatin1String("never") || scenario == QLatin1String("partial");
    // 400 ms for the two time-out rows; every other row keeps the default.
    ScopedTimeout timeout(timesOut ? 400 : ZELHttpManage::kDefaultTimeoutMs);

    // Made in every row but started only for the untrusted row, and torn down when the row ends.
    LoopbackServer tls(LoopbackServer::Transport::Tls);
    QString url;
    if (scenario == QLatin1String("refused")) {
        url = QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort());
    } else if (scenario == QLatin1String("untrusted")) {
        QVERIFY(tls.start());
        tls.setReply("GET", "/x", ScriptedReply::json("{}"));
        url = tls.url(QStringLiteral("/x"));
    } else {
        const QHash<QString, ScriptedReply> replies = {
            {QStringLiteral("404"), ScriptedReply::text("nope", 404)},
            {QStringLiteral("500"), ScriptedReply::text("boom", 500)},
            {QStringLiteral("302"), ScriptedReply::redirect("/elsewhere")},
            {QStringLiteral("307"), ScriptedReply::redirect("next?a=1", 307)},
            {QStringLiteral("301"), ScriptedReply::redirect("https://example.invalid/next", 301)},
            {QStringLiteral("304"), ScriptedReply::text("", 304)},
            {QStringLiteral("close"), ScriptedReply::closeWithoutReply()},
            {QStringLiteral("never"), ScriptedReply::never()},
            {QStringLiteral("partial"), ScriptedReply::partialThenStall(R"({"code":10000,"msg":"partial"})")},
        };
        // Each scenario gets a path of its own on the shared server, so rows do not overwrite one
        // another's replies.
        const QByteArray path = "/fail/" + scenario.toLatin1();
        m_plain.setReply("GET", path, replies.value(scenario));
        url = m_plain.url(QString::fromLatin1(path));
    }

    const request_result res = roundTrip(makeParam(url));
    if (wantErr == -1)
        QVERIFY2(res.err != 0, qPrintable(res.errMsg));
    else
        QCOMPARE(res.err, wantErr);
    // Every failure carries a message and an empty response.
    QVERIFY(!res.errMsg.isEmpty());
    QCOMPARE(res.response, QString());
    // The shared server's base address replaces {server} in the expected texts.
    const QString server = m_plain.url(QString());
    // The text is taken by value because replace edits it in place.
    for (QString text : qAsConst(wantInMsg))
        QVERIFY2(res.errMsg.contains(text.replace(QLatin1String("{server}"), server)), qPrintable(res.errMsg));
    if (scenario == QLatin1String("304"))
        QVERIFY2(!res.errMsg.contains(QLatin1String("(to ")), qPrintable(res.errMsg));
}

void TstHttpManage::bodyArrivesAsBytesAndAsText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    // Valid UTF-8 bytes decode to the two characters in the text column.
    QTest::newRow("UTF-8") << QByteArray("{\"msg\":\"\xe8\xae\xbe\xe5\xa4\x87\"}") << QString::fromUtf8("{\"msg\":\"设备\"}");
    // The invalid byte 0xFF becomes the replacement character U+FFFD in the text, while the bytes
    // stay as sent.
    QTest::newRow("not UTF-8") << QByteArray("{\"msg\":\"\xff\"}") << QStringLiteral("{\"msg\":\"\uFFFD\"}");
    // Lengths are given explicitly (13 and 3) because a literal would stop at the NUL; NUL must
    // survive in both forms.
    QTest::newRow("NUL inside") << QByteArray("{\"msg\":\"a\0b\"}", 13) << QString::fromLatin1("{\"msg\":\"a\0b\"}", 13);
    QTest::newRow("NUL first") << QByteArray("\0{}", 3) << QString::fromLatin1("\0{}", 3);
}

void TstHttpManage::bodyArrivesAsBytesAndAsText()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    m_plain.setReply("GET", "/bytes", ScriptedReply::json(body));
    const request_result res = roundTrip(makeParam(m_plain.url(QStringLiteral("/bytes"))));
    QCOMPARE(res.err, 0);
    // responseData holds the raw bytes, response the decoded text.
    QCOMPARE(res.responseData, body);
    QCOMPARE(res.response, text);
}

void TstHttpManage::trustedTestCaIsAccepted()
{
    LoopbackServer tls(LoopbackServer::Transport::Tls);
    QVERIFY(tls.start());
    tls.setReply("GET", "/x", ScriptedReply::json(R"({"code":10000})"));
    // Same kind of TLS server as the untrusted failure row; the difference is this object alive
    // during the request.
    testkit::ScopedTrustedTestCa trust;
    const request_result res = roundTrip(makeParam(tls.url(QStringLiteral("/x"))));
    QCOMPARE(res.err, 0);
    QCOMPARE(res.response, QStringLiteral(R"({"code":10000})"));
}

void TstHttpManage::defaultTimeoutIsThirtySeconds()
{
    // failures and finishedReplyIsLogged restore kDefaultTimeoutMs for most rows, so that constant
    // must mean this value.
    QCOMPARE(ZELHttpManage::instance()->timeoutMs(), 30000);
}

void TstHttpManage::exchangeGetsItsWholeTime()
{
    // A coarse timer may end the wait up to 5 % early, which would fail a
    // reply that arrives within its time. Several rounds, since how early a
    // coarse timer fires depends on the clock.
    const int timeoutMs = 300;
    // With 300 ms, a timer 5 % early would end at 285 ms; the reply never comes, so the result can
    // only come from the time-out and must take at least 300 ms.
    ScopedTimeout timeout(timeoutMs);
    m_plain.setReply("GET", "/whole-time", ScriptedReply::never());
    for (int round = 0; round < 6; ++round) {
        request_param p = makeParam(m_plain.url(QStringLiteral("/whole-time")));
        // A fixed owner per round, 4200 to 4205, so the lambda times only this round's result.
        p.owner = 4200 + round;
        QElapsedTimer stopwatch;
        qint64 tookMs = -1;
        // A direct connection records the time at delivery; it is dropped each round because the
        // lambda holds references to this round's locals.
        const QMetaObject::Connection seen =
            connect(ZELHttpManage::instance(), &ZELHttpManage::sigRequestRes, this, [&](const request_result &res) {
                if (res.owner == p.owner)
                    tookMs = stopwatch.elapsed();
            });
        stopwatch.start();
        ZELHttpManage::instance()->request(p);
        QTRY_VERIFY_WITH_TIMEOUT(tookMs >= 0, 10000);
        disconnect(seen);
        QVERIFY2(tookMs >= timeoutMs, qPrintable(QStringLiteral("round %1 ended after %2 ms").arg(round).arg(tookMs)));
    }
}

void TstHttpManage::sixRequestsRunFiveAtATime()
{
    LoopbackServer server;
    QVERIFY(server.start());
    // Each answer waits long enough for all five exchanges to have started,
    // even with a sanitizer on a loaded machine (300 ms was seen to be short).
    constexpr int kDelayMs = 3000;
    // Answers take 3000 ms so five exchanges are surely open at the same time.
    server.setReply("GET", "/slow", ScriptedReply::json("{}").delayed(kDelayMs));

    QSignalSpy spy(ZELHttpManage::instance(), &ZELHttpManage::sigRequestRes);
    for (int i = 0; i < 6; ++i) {
        request_param p = makeParam(server.url(QStringLiteral("/slow")));
        p.owner = 1000 + i;
        ZELHttpManage::instance()->request(p);
    }
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 6, 60000);
    // The server saw five exchanges open at once and never more.
    QCOMPARE(server.maxInFlight(), 5);

    const QList<RecordedRequest> got = server.requests();
    QCOMPARE(got.size(), 6);
    // The sixth starts only once one of the first five has been answered.
    QVERIFY2(got.last().receivedAtMs - got.first().receivedAtMs >= kDelayMs / 2,
             qPrintable(QString::number(got.last().receivedAtMs - got.first().receivedAtMs)));
    // Six distinct owners show each result came once and none was lost.
    QSet<qint64> owners;
    for (const auto &args : spy)
        owners << args.at(0).value<request_result>().owner;
    QCOMPARE(owners.size(), 6);
}

void TstHttpManage::everyListenerHearsEveryResult()
{
    // Two receivers with lists of their own; each must hear both results.
    QList<qint64> first, second;
    QObject a, b;
    connect(ZELHttpManage::instance(), &ZELHttpManage::sigRequestRes, &a,
            [&](const request_result &r) { first << r.owner; });
    connect(ZELHttpManage::instance(), &ZELHttpManage::sigRequestRes, &b,
            [&](const request_result &r) { second << r.owner; });

    request_param p1 = makeParam(m_plain.url(QStringLiteral("/echo")));
    p1.owner = 7001;
    request_param p2 = makeParam(m_plain.url(QStringLiteral("/echo")));
    p2.owner = 7002;
    ZELHttpManage::instance()->request(p1);
    ZELHttpManage::instance()->request(p2);

    QTRY_COMPARE(first.size(), 2);
    QTRY_COMPARE(second.size(), 2);
    // Sorted because the order in which the two exchanges finish is not fixed.
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    QCOMPARE(first, (QList<qint64>{7001, 7002}));
    QCOMPARE(second, first);
}

void TstHttpManage::requestFromWorkerThreadWithItsOwnLoop()
{
    // The worker runs its own event loop; the listener lives there and is deleted when the thread
    // finishes.
    QThread worker;
    worker.start();
    auto *listener = new QObject;
    listener->moveToThread(&worker);
    connect(&worker, &QThread::finished, listener, &QObject::deleteLater);

    QAtomicInt heardOnWorker(0);
    QMutex mutex;
    request_result heard;
    // With the listener as context, the lambda runs on the worker thread, and records 1 if it ran
    // there and -1 anywhere else.
    connect(ZELHttpManage::instance(), &ZELHttpManage::sigRequestRes, listener,
            [&](const request_result &r) {
                if (r.owner != 8001)
                    return;
                QMutexLocker lock(&mutex);
                heard = r;
                heardOnWorker.storeRelease(QThread::currentThread() == &worker ? 1 : -1);
            });
    // Queued to the listener, so the request is made from the worker thread.
    QMetaObject::invokeMethod(listener, [&] {
        request_param p = makeParam(m_plain.url(QStringLiteral("/echo")));
        p.owner = 8001;
        ZELHttpManage::instance()->request(p);
    });

    // Waits for any value first, then requires that delivery happened on the worker.
    QTRY_VERIFY(heardOnWorker.loadAcquire() != 0);
    QCOMPARE(heardOnWorker.loadAcquire(), 1);
    {
        QMutexLocker lock(&mutex);
        QCOMPARE(heard.err, 0);
        QVERIFY(heard.response.contains(QLatin1String("10000")));
    }
    // The thread is stopped before the locals the lambdas reference go out of scope.
    worker.quit();
    worker.wait();
}

void TstHttpManage::busyCallerThreadDoesNotCauseTimeouts()
{
    // Time-out 1000 ms, reply after 50 ms: if the exchange depended on the caller's event loop,
    // the 1500 ms sleep below would turn it into a time-out.
    ScopedTimeout timeout(1000);
    m_plain.setReply("GET", "/quick", ScriptedReply::json(R"({"code":10000})").delayed(50));
    QSignalSpy spy(ZELHttpManage::instance(), &ZELHttpManage::sigRequestRes);
    request_param p = makeParam(m_plain.url(QStringLiteral("/quick")));
    p.owner = 9001;
    ZELHttpManage::instance()->request(p);
    QThread::msleep(1500); // the caller's thread is busy well past the time-out
    QTRY_COMPARE(spy.count(), 1);
    // The first and only result must be a success.
    const auto res = spy.first().at(0).value<request_result>();
    QCOMPARE(res.err, 0);
    QCOMPARE(res.response, QStringLiteral(R"({"code":10000})"));
}

void TstHttpManage::cookieValueIsNeverLogged()
{
    QList<LogCapture::Line> lines;
    request_param p = makeParam(m_plain.url(QStringLiteral("/echo")));
    // Each captured line is searched for this token's marker text.
    p.authInfo = QStringLiteral("SECRET-TOKEN-123");
    request_result res;
    {
        // Lines are copied out before the capture ends, since its destructor clears them.
        LogCapture log;
        res = roundTrip(p);
        lines = log.lines();
    }

    QCOMPARE(res.err, 0);
    // Without captured lines the check below would pass without testing anything.
    QVERIFY(!lines.isEmpty());
    for (const LogCapture::Line &line : qAsConst(lines))
        QVERIFY2(!line.text.contains(QLatin1String("SECRET-TOKEN")), qPrintable(line.text));
}

void TstHttpManage::finishedReplyIsLogged_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("logged");
    // A finished reply is logged both when answered and on an error status; a time-out is not.
    QTest::newRow("answered") << "answered" << true;
    QTest::newRow("error status") << "404" << true;
    QTest::newRow("never answers") << "never" << false;
}

// The exchange's pool thread writes "正常fanghui" when the reply finished, just
// before the line with its elapsed time; a wait ended by the time-out does not.
void TstHttpManage::finishedReplyIsLogged()
{
    QFETCH(QString, scenario);
    QFETCH(bool, logged);
    // Only the never row shortens the time-out, to 400 ms.
    ScopedTimeout timeout(scenario == QLatin1String("never") ? 400 : ZELHttpManage::kDefaultTimeoutMs);
    const QByteArray path = "/logged/" + scenario.toLatin1();
    m_plain.setReply("GET", path,
                     scenario == QLatin1String("never")  ? ScriptedReply::never()
                     : scenario == QLatin1String("404") ? ScriptedReply::text("nope", 404)
                                                        : ScriptedReply::json(R"({"code":10000})"));
    const request_param p = makeParam(m_plain.url(QString::fromLatin1(path)));

    QList<LogCapture::Line> lines;
    {
        LogCapture log;
        QVERIFY(roundTrip(p).owner == p.owner);
        lines = log.lines();
    }

    // The first captured line starting with this text, with the request's URL, marks where the
    // elapsed time was written.
    const QString elapsedLine = QStringLiteral("URL: %1 耗时：").arg(p.url);
    int at = 0;
    while (at < lines.size() && !lines.at(at).text.startsWith(elapsedLine))
        ++at;
    QVERIFY2(at < lines.size(), "no line with the elapsed time");
    QString before; // the line the same thread wrote last before it
    // Walks backwards to the latest earlier line from the same thread and stops at the first one
    // found.
    for (int i = at - 1; i >= 0 && before.isNull(); --i)
        if (lines.at(i).thread == lines.at(at).thread)
            before = lines.at(i).text;
    // Answered and 404 rows expect that line right before the elapsed-time line; the never row
    // expects some other line or none.
    QCOMPARE(before == QStringLiteral("正常fanghui"), logged);
}

// A core application without GUI; it also gives applicationFilePath and the test-function argument
// the fresh-process test uses.
QTEST_GUILESS_MAIN(TstHttpManage)
#include "tst_httpmanage.moc"
