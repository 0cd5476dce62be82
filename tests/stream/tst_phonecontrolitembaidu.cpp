// The control object over Baidu's SDK, against the SDK stand-in and the fake
// service: the play session it fetches (request, reply, failures, time-out,
// the device model's cache), the stream it opens in each form, input with the
// SDK's own actions and key codes, the listener's events, frames in the
// phone's own pixels, the zoom, and the release on the destroy threads.
#include "streamfixture.h"

#include "bdplayerdestory.h"
#include "loopbackserver.h"
#include "zeldevicemodel.h"
#include "zelhttpmanage.h"
#include "zellogicthreadpool.h"
#include "zelphonecontrolitembaidu.h"
#include "zelrequesttypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QThread>
#include <QtTest>


using standin::PhoneScript;
using standin::ScriptEvent;
using testkit::FakeService;
using namespace streamtest;

namespace {

// The path the session request is posted to: the fake service's recorded requests and failures are
// looked up by it, and each loopback server is scripted on it.
const QByteArray kPlayPath = QByteArrayLiteral("/cloud_device/play");

// Builds the pad code a test phone uses, e.g. id 77 gives "PAD77". This matches the padCode that
// validSessionReply hands out, so journal entries filtered by phone find the calls for that
// session.
QString padOf(qint64 id)
{
    return QStringLiteral("PAD%1").arg(id);
}

// Returns the arguments of the most recent journal entry with that name, optionally only for one
// phone. With no entry it returns an empty list, so a QCOMPARE against expected arguments fails
// instead of reading past the end.
QVariantList lastCall(const QString &name, const QString &phone = QString())
{
    const auto calls = standin::journal(name, phone);
    return calls.isEmpty() ? QVariantList() : calls.last().args;
}

// Runs a member function on the control's own thread and blocks until it returns. A blocking
// queued call from that same thread would deadlock, so this must only be called from another
// thread, here the test's.
void runInItsThread(ZELPhoneControlItemBaiDu *control, void (ZELPhoneControlItemBaiDu::*start)())
{
    QMetaObject::invokeMethod(control, [control, start] { (control->*start)(); }, Qt::BlockingQueuedConnection);
}

// Wraps a stream token in the reply envelope: code 10000, empty msg, and the token under
// result.baiduPlayInfo.streamToken. The token may be any JSON value, which lets the
// unreadable-session rows pass an object or a text that is not JSON.
QByteArray sessionReply(const QJsonValue &streamToken)
{
    const QJsonObject root{
        {QStringLiteral("code"), 10000},
        {QStringLiteral("msg"), QString()},
        {QStringLiteral("result"),
         QJsonObject{{QStringLiteral("baiduPlayInfo"), QJsonObject{{QStringLiteral("streamToken"), streamToken}}}}},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// A reply that hands out a whole session for the phone `id`.
QByteArray validSessionReply(qint64 id)
{
    const QJsonObject token{
        {QStringLiteral("padCode"), padOf(id)},
        {QStringLiteral("resultInfo"),
         QJsonObject{{QStringLiteral("sessionId"), QStringLiteral("sess-%1").arg(id)},
                     {QStringLiteral("userId"), 52001},
                     {QStringLiteral("controlList"),
                      QJsonArray{QJsonObject{{QStringLiteral("controlInfoList"),
                                              QJsonArray{QJsonObject{{QStringLiteral("controlIp"), QStringLiteral("127.0.0.1")},
                                                                     {QStringLiteral("controlPort"), 9012}}}}}}}}},
    };
    return sessionReply(QString::fromUtf8(QJsonDocument(token).toJson(QJsonDocument::Compact)));
}

// Keeps an object's thread busy while it lives: nothing queued there runs meanwhile.
class ThreadHold
{
public:
    // Queues a blocking lambda onto the object's thread. The constructor then waits up to
    // kEventWaitMs for the lambda to start, and holding() reports whether it did.
    explicit ThreadHold(QObject *objectOnThatThread)
        : m_gate(std::make_shared<Gate>())
    {
        // The lambda keeps its own copy of the shared pointer, so the semaphores live until it
        // finishes, even if that happens after this ThreadHold is gone.
        const std::shared_ptr<Gate> gate = m_gate;
        QMetaObject::invokeMethod(
            objectOnThatThread,
            [gate] {
                gate->entered.release();
                gate->released.acquire();
            },
            Qt::QueuedConnection);
        // This stays false if the thread was busy for the whole wait. Callers check it with
        // QVERIFY before relying on the hold.
        m_holding = m_gate->entered.tryAcquire(1, testkit::kEventWaitMs);
    }
    // Releases the held thread. If the lambda has not started yet, the permit waits in the
    // semaphore and the lambda passes straight through when it runs.
    ~ThreadHold() { m_gate->released.release(); }
    Q_DISABLE_COPY(ThreadHold)

    bool holding() const { return m_holding; }

private:
    struct Gate
    {
        QSemaphore entered;
        QSemaphore released;
    };
    std::shared_ptr<Gate> m_gate;
    bool m_holding = false;
};

// The play-session results the HTTP library hands out, counted on this thread.
class SessionResults : public QObject
{
public:
    // The connection's context is this object, which lives on the test thread. Results emitted
    // from other threads are therefore counted there, and only PlaySession results are counted.
    SessionResults()
    {
        connect(ZELHttpManage::instance(), &ZELHttpManage::sigRequestRes, this,
                [this](const ZELHttpData::request_result &result) {
                    if (result.type == ZELRequest::PlaySession)
                        ++m_count;
                });
    }

    int count() const { return m_count; }

    // Until n results were handed out and the adapter has handled them. The
    // server having answered is not enough: each result still travels from a
    // pool thread through this thread to the session caller's thread, and its
    // outcome on to the adapter's, each hop queued behind the one before.
    bool waitHandled(int n, QObject *adapter)
    {
        // If fewer than n results arrive in time, the method returns false without draining, and
        // callers fail on that.
        if (!QTest::qWaitFor([&] { return m_count >= n; }, testkit::kEventWaitMs))
            return false;
        // Draining the logic thread first and then the adapter follows the order of the hops: the
        // session caller's outcome is only queued to the adapter once the logic thread has run it.
        apitest::drainThread(ZELLogicThreadPool::instance()->getLogicThread());
        apitest::drain(adapter);
        return true;
    }

private:
    int m_count = 0;
};

// Counts the queued calls that the watched object's thread runs for it.
class QueuedCallCounter : public QObject
{
public:
    using QObject::QObject;

    // Atomic because the filter increments it on the control's thread while the test thread resets
    // and reads it.
    std::atomic<int> calls{0};

protected:
    // A queued invokeMethod or queued slot call arrives as a MetaCall event, and this filter sees
    // it as it is dispatched, just before it runs. Returning false lets every call still run.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++calls;
        return false;
    }
};

} // namespace

// Each test builds its control objects through make (or adds them to m_controls itself), so
// cleanup releases them and checks that no SDK object outlives the test.
class TstPhoneControlItemBaiDu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void startWithoutSessionAsksTheServiceOnce();
    void eachFormOpensItsStream_data();
    void eachFormOpensItsStream();
    void cachedSessionNeedsNoRequest();
    void failedSessionRequestIsAFailure_data();
    void failedSessionRequestIsAFailure();
    void unreadableSessionIsAFailure_data();
    void unreadableSessionIsAFailure();
    void sessionServesWhateverTheCode_data();
    void sessionServesWhateverTheCode();
    void sessionWithoutControlListKeepsTheOldAddress();
    void stopWhileTheRequestRunsStartsNothing();
    void failedReplyAfterAStopReportsNothing();
    void latestStartDecidesWhatResumes();
    void overlappingSessionRepliesEndNoStream_data();
    void overlappingSessionRepliesEndNoStream();
    void disconnectionDropsTheSession();
    void inputUsesTheSdksActionsAndKeys();
    void touchesLandInThePhonesOwnPixels();
    void listenerEventsBecomeSignals();
    void landscapeFramesAreTurnedOnce();
    void busyAdapterThreadHasOneFrameQueued();
    void zoomResizesThumbnailsButNotThePlayer();
    void stopReleasesOnADestroyThread();
    void stopChangesNothingBeforeItHasTheAdapterLock();
    void lossOfAReplacedStreamLeavesTheNewOneRunning();

private:
    // Creates a control for phone id with name "BD-<id>" and records it for cleanup.
    ZELPhoneControlItemBaiDu *make(qint64 id);

    // The shared environment: the fake service, the base URL the HTTP library uses, and the
    // helpers behind release and waitAllClear.
    Environment m_env;
    QList<ZELPhoneControlItemBaiDu *> m_controls;
    // The HTTP time-out in force before any test ran. The time-out test lowers it, and it is put
    // back here and at the end of the run.
    int m_oldTimeout = 0;
};

// A failed start of the environment fails the whole case before any test runs.
void TstPhoneControlItemBaiDu::initTestCase()
{
    QVERIFY(m_env.start());
    m_oldTimeout = ZELHttpManage::instance()->timeoutMs();
}

void TstPhoneControlItemBaiDu::cleanupTestCase()
{
    ZELHttpManage::instance()->setTimeoutMs(m_oldTimeout);
}

// Resets everything a previous test may have left behind: scripts and journal, scripted failures,
// recorded requests, the base URL, and the device model's cached sessions. Without clearing that
// cache, a session from an earlier test would let a start skip its request.
void TstPhoneControlItemBaiDu::init()
{
    Environment::resetStandIns();
    m_env.fake.clearFailures();
    m_env.fake.clearRequests();
    m_env.useBaseUrl();
    ZELDeviceModel::instance()->clear();
}

// Releases every control still registered, waits for the destroy threads to finish, and then
// requires that no SWPlayer, SWDataSource or listener is left alive and that no violation was
// recorded. Tests that release a control themselves remove it from m_controls so it is not
// released twice.
void TstPhoneControlItemBaiDu::cleanup()
{
    for (ZELPhoneControlItemBaiDu *control : qAsConst(m_controls))
        release(control);
    m_controls.clear();
    QVERIFY(waitAllClear());
    QCOMPARE(standin::liveObjectCount(QStringLiteral("SWPlayer")), 0);
    QCOMPARE(standin::liveObjectCount(QStringLiteral("SWDataSource")), 0);
    QCOMPARE(standin::liveObjectCount(QStringLiteral("SWDataSourceListener")), 0);
    QCOMPARE(standin::violations(), QStringList());
}

ZELPhoneControlItemBaiDu *TstPhoneControlItemBaiDu::make(qint64 id)
{
    // The name "BD-<id>" is also the key under which the device model caches the phone's session,
    // which the tests read back.
    auto *control = new ZELPhoneControlItemBaiDu(nullptr, id, 3, QStringLiteral("BD-%1").arg(id),
                                                 QLatin1String(kAccount));
    m_controls << control;
    return control;
}

// Two starts before the session arrives must share one request, and the reply must end in a
// connection.
void TstPhoneControlItemBaiDu::startWithoutSessionAsksTheServiceOnce()
{
    ZELPhoneControlItemBaiDu *control = make(77);
    ControlLog log(control);
    control->startPlay();
    control->startPlay(); // waits for the same session: no second request
    QVERIFY(log.waitFor(QStringLiteral("sigConnected")));

    // Checks the request's shape: POST, query userItemId equal to the phone id, a JSON body
    // carrying only businessSpace, and the auth token in the auth_info cookie.
    const auto requests = m_env.fake.requestsTo(kPlayPath);
    QCOMPARE(requests.size(), 1);
    const testkit::RecordedRequest &request = requests.first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(FakeService::decodeQuery(request.rawQuery),
             (QMap<QString, QString>{{QStringLiteral("userItemId"), QStringLiteral("77")}}));
    QCOMPARE(QJsonDocument::fromJson(request.body).object(),
             (QJsonObject{{QStringLiteral("businessSpace"), kBusinessSpace}}));
    QVERIFY(request.header("Cookie").contains(QByteArray("auth_info=") + kAuthToken));

    // The login parameters are taken from the reply in this order: address, port, userId,
    // sessionId, pad code, then 0.
    QCOMPARE(lastCall(QStringLiteral("SWDataSource::setLoginParams"), padOf(77)),
             (QVariantList{QStringLiteral("127.0.0.1"), 9012, 52001, QStringLiteral("sess-77"), padOf(77), 0}));
    QCOMPARE(lastCall(QStringLiteral("SWDataSource::setBusinessType"), padOf(77)), QVariantList{1});

    // The fetched session is also stored in the device model under the control's name, with every
    // field of the reply.
    LogicStruct::baiduyun_play_login_info cached;
    QVERIFY(ZELDeviceModel::instance()->getBaiduyunSession(QStringLiteral("BD-77"), cached));
    QCOMPARE(cached.sessionId, std::string("sess-77"));
    QCOMPARE(cached.padCode, std::string("PAD77"));
    QCOMPARE(cached.controlIp, std::string("127.0.0.1"));
    QCOMPARE(cached.controlPort, 9012);
    QCOMPARE(cached.userId, 52001);
}

// Each row gives the start form, the zoom ratio set before starting, the expected second argument
// of setPlayParams, and the size of the frames shown. The zoomed thumbnail keeps 216x384 in its
// params but shows 216*0.5 by 384*0.5 = 108x192. The sync tile at ratio 0.5 still shows 151x268,
// and the player shows 720x1280 at ratio 1.0.
void TstPhoneControlItemBaiDu::eachFormOpensItsStream_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QSize>("output");

    QTest::newRow("player") << "play" << 1.0 << QVariantList{2, -1, -1, -1, -1, -1, -1, -1, -1, 3, 2, 0}
                            << QSize(720, 1280);
    QTest::newRow("thumbnail") << "thumbnail" << 1.0 << QVariantList{2, 216, 384, 1, 1, -1, -1, 3, -1, 1, -1, 0}
                               << QSize(216, 384);
    QTest::newRow("zoomed thumbnail") << "thumbnail" << 0.5
                                      << QVariantList{2, 216, 384, 1, 1, -1, -1, 3, -1, 1, -1, 0} << QSize(108, 192);
    QTest::newRow("sync tile") << "sync" << 0.5 << QVariantList{2, 151, 268, 1, 1, -1, -1, 3, -1, 1, -1, 0}
                               << QSize(151, 268);
}

void TstPhoneControlItemBaiDu::eachFormOpensItsStream()
{
    QFETCH(QString, form);
    QFETCH(double, ratio);
    QFETCH(QVariantList, params);
    QFETCH(QSize, output);

    ZELPhoneControlItemBaiDu *control = make(78);
    ControlLog log(control);
    // The ratio is set before starting, so the first setDstFormat already carries the zoomed size.
    control->setRatio(ratio);
    if (form == QLatin1String("play"))
        control->startPlay();
    else if (form == QLatin1String("thumbnail"))
        control->startAutoRefresh();
    else
        control->startSync();
    QVERIFY(log.waitFor(QStringLiteral("updateImg")));
    // The first argument of setPlayParams is expected to be a null QVariant; only the parameter
    // list is compared in detail.
    QCOMPARE(lastCall(QStringLiteral("SWDataSource::setPlayParams"), padOf(78)), (QVariantList{QVariant(), params}));
    // The display learns its phone only when the stream starts.
    QCOMPARE(lastCall(QStringLiteral("VideoDisplayWinBase::setDstFormat")),
             (QVariantList{-1, output.width(), output.height(), 0}));
    QCOMPARE(log.lastImage.size(), output);
}

// A session set in advance must be used as it is, without asking the service.
void TstPhoneControlItemBaiDu::cachedSessionNeedsNoRequest()
{
    ZELPhoneControlItemBaiDu *control = make(88);
    ControlLog log(control);
    // The port 70000 does not fit in 16 bits. It reaches setLoginParams as 70000 & 0xffff = 4464.
    control->setPlayLoginInfo(4242, "PAD88", "kept-session", "10.1.2.3", 70000);
    control->startPlay();
    QVERIFY(log.waitFor(QStringLiteral("sigConnected")));
    QCOMPARE(m_env.fake.requestsTo(kPlayPath).size(), 0);
    // The port travels as a 16-bit number.
    QCOMPARE(lastCall(QStringLiteral("SWDataSource::setLoginParams"), padOf(88)),
             (QVariantList{QStringLiteral("10.1.2.3"), 70000 & 0xffff, 4242, QStringLiteral("kept-session"), padOf(88), 0}));
}

// Five ways the service can fail: a refusal with a message, a server error page, a closed
// connection, a body that is not JSON, and no answer at all.
void TstPhoneControlItemBaiDu::failedSessionRequestIsAFailure_data()
{
    QTest::addColumn<int>("failure");
    QTest::newRow("server refuses") << int(FakeService::Failure::CodeWithMsg);
    QTest::newRow("server error page") << int(FakeService::Failure::ServerError);
    QTest::newRow("connection closed") << int(FakeService::Failure::CloseWithoutReply);
    QTest::newRow("not JSON") << int(FakeService::Failure::NotJson);
    QTest::newRow("no answer within the time-out") << int(FakeService::Failure::Never);
}

// The time-out is lowered to 1000 ms so that the "no answer" row fails well within the wait. It is
// restored before the retry so the retry is not cut short.
void TstPhoneControlItemBaiDu::failedSessionRequestIsAFailure()
{
    QFETCH(int, failure);
    ZELHttpManage::instance()->setTimeoutMs(1000);
    m_env.fake.failPath(kPlayPath, FakeService::Failure(failure), QStringLiteral("会话数已满"));
    ZELPhoneControlItemBaiDu *control = make(79);
    ControlLog log(control);
    control->startPlay();
    QVERIFY(log.waitFor(QStringLiteral("sigConnectFailed")));
    // Exactly one event, the failure with the phone id. There is no sigConnected and no second
    // failure.
    QCOMPARE(log.events, QStringList{QStringLiteral("sigConnectFailed(79)")});
    // A failure leaves connect state 2, error code "-1" and the stopped mode. No SWPlayer is ever
    // constructed.
    QCOMPARE(int(control->getConnectState()), 2);
    QCOMPARE(control->getErrCode(), QStringLiteral("-1"));
    QCOMPARE(control->mode(), int(ZELPhoneControlBase::ModeStopped));
    QCOMPARE(standin::journalCount(QStringLiteral("SWPlayer::SWPlayer")), 0);
    ZELHttpManage::instance()->setTimeoutMs(m_oldTimeout);

    // The next start asks again, and this time gets a session.
    m_env.fake.clearFailures();
    m_env.fake.clearRequests();
    control->startPlay();
    QVERIFY(log.waitFor(QStringLiteral("sigConnected")));
    QCOMPARE(m_env.fake.requestsTo(kPlayPath).size(), 1);
}

// Each row is a reply the service answers with that must not yield a session. The first row passes
// the token as a JSON object where text is expected. The second row sends a token without
// sessionId. The third sends token text that is not JSON. Then follow a missing baiduPlayInfo, a
// refusal with no result, and an empty body.
void TstPhoneControlItemBaiDu::unreadableSessionIsAFailure_data()
{
    QTest::addColumn<QByteArray>("reply");
    const QJsonObject token{{QStringLiteral("padCode"), QStringLiteral("PAD80")},
                            {QStringLiteral("resultInfo"), QJsonObject{{QStringLiteral("userId"), 5}}}};
    QTest::newRow("stream token is an object, not a text") << sessionReply(token);
    QTest::newRow("token without a session id")
        << sessionReply(QString::fromUtf8(QJsonDocument(token).toJson(QJsonDocument::Compact)));
    QTest::newRow("token that is not JSON") << sessionReply(QStringLiteral("<xml/>"));
    QTest::newRow("no baiduPlayInfo") << QByteArray(R"({"code":10000,"msg":"","result":{}})");
    QTest::newRow("refused, no session") << QByteArray(R"({"code":40001,"msg":"会话数已满"})");
    QTest::newRow("empty body") << QByteArray();
}

// A loopback server answers the session request with the row's reply, and the HTTP library is
// pointed at it for this test.
void TstPhoneControlItemBaiDu::unreadableSessionIsAFailure()
{
    QFETCH(QByteArray, reply);
    testkit::LoopbackServer odd;
    QVERIFY(odd.start());
    odd.setReply("POST", kPlayPath, testkit::ScriptedReply::json(reply));
    m_env.useBaseUrl(odd.baseUrl());

    ZELPhoneControlItemBaiDu *control = make(80);
    ControlLog log(control);
    control->startPlay();
    QVERIFY(log.waitFor(QStringLiteral("sigConnectFailed")));
    QCOMPARE(log.count(QStringLiteral("sigConnectFailed")), 1);
    QCOMPARE(control->getErrCode(), QStringLiteral("-1"));
    LogicStruct::baiduyun_play_login_info cached;
    // Nothing is cached for BD-80, so a later start would ask again.
    QVERIFY(!ZELDeviceModel::instance()->getBaiduyunSession(QStringLiteral("BD-80"), cached));
    // Released while the loopback server still runs, and removed from the list so cleanup does not
    // release it a second time.
    release(control);
    m_controls.removeOne(control);
}

// Each row's object replaces the reply's code and msg. The last row has the code as text, the
// third drops both.
void TstPhoneControlItemBaiDu::sessionServesWhateverTheCode_data()
{
    QTest::addColumn<QJsonObject>("envelope"); // in place of "code" and "msg"
    QTest::newRow("code 10001") << QJsonObject{{QStringLiteral("code"), 10001}, {QStringLiteral("msg"), QString()}};
    QTest::newRow("code 500 with a message")
        << QJsonObject{{QStringLiteral("code"), 500}, {QStringLiteral("msg"), QStringLiteral("服务繁忙")}};
    QTest::newRow("neither code nor msg") << QJsonObject();
    QTest::newRow("code as a text") << QJsonObject{{QStringLiteral("code"), QStringLiteral("10000")}};
}

// The reply is judged by the session it holds: its code is not examined.
void TstPhoneControlItemBaiDu::sessionServesWhateverTheCode()
{
    QFETCH(QJsonObject, envelope);
    const qint64 id = 94;
    // Starts from a valid reply for phone 94, so only the envelope differs from a normal session.
    QJsonObject reply = QJsonDocument::fromJson(validSessionReply(id)).object();
    reply.remove(QStringLiteral("code"));
    reply.remove(QStringLiteral("msg"));
    for (auto it = envelope.constBegin(); it != envelope.constEnd(); ++it)
        reply.insert(it.key(), it.value());
    testkit::LoopbackServer odd;
    QVERIFY(odd.start());
    odd.setReply("POST", kPlayPath, testkit::ScriptedReply::json(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
    m_env.useBaseUrl(odd.baseUrl());

    ZELPhoneControlItemBaiDu *control = make(id);
    ControlLog log(control);
    control->startPlay();
    QVERIFY(log.waitFor(QStringLiteral("sigConnected")));
    QCOMPARE(log.count(QStringLiteral("sigConnectFailed")), 0);
    // The fourth login parameter is the session id, here "sess-94".
    QCOMPARE(lastCall(QStringLiteral("SWDataSource::setLoginParams"), padOf(id)).value(3).toString(),
             QStringLiteral("sess-%1").arg(id));
    LogicStruct::baiduyun_play_login_info cached;
    QVERIFY(ZELDeviceModel::instance()->getBaiduyunSession(QStringLiteral("BD-%1").arg(id), cached));
    QCOMPARE(cached.sessionId, "sess-" + std::to_string(id));
    release(control);
    m_controls.removeOne(control);
}

// The token has a session id and user id but no controlList, so the reply carries no address.
void TstPhoneControlItemBaiDu::sessionWithoutControlListKeepsTheOldAddress()
{
    const QJsonObject token{
        {QStringLiteral("padCode"), QStringLiteral("PAD81")},
        {QStringLiteral("resultInfo"),
         QJsonObject{{QStringLiteral("sessionId"), QStringLiteral("s-81")}, {QStringLiteral("userId"), 9}}},
    };
    testkit::LoopbackServer odd;
    QVERIFY(odd.start());
    // The loopback server's reply here wraps the token as text, the same way validSessionReply
    // does.
    odd.setReply("POST", kPlayPath,
                 testkit::ScriptedReply::json(
                     sessionReply(QString::fromUtf8(QJsonDocument(token).toJson(QJsonDocument::Compact)))));
    m_env.useBaseUrl(odd.baseUrl());

    ZELPhoneControlItemBaiDu *control = make(81);
    ControlLog log(control);
    // A preset session without a session id: the address stays, the session is fetched.
    control->setPlayLoginInfo(1, "old", "", "10.9.9.9", 4000);
    control->startPlay();
    QVERIFY(log.waitFor(QStringLiteral("updateImg")));
    QCOMPARE(lastCall(QStringLiteral("SWDataSource::setLoginParams"), padOf(81)),
             (QVariantList{QStringLiteral("10.9.9.9"), 4000, 9, QStringLiteral("s-81"), padOf(81), 0}));
    release(control);
    m_controls.removeOne(control);
}

// A 300 ms delay on the session path makes sure the stop happens before the reply comes back.
void TstPhoneControlItemBaiDu::stopWhileTheRequestRunsStartsNothing()
{
    m_env.fake.setDelay(kPlayPath, 300);
    ZELPhoneControlItemBaiDu *control = make(82);
    ControlLog log(control);
    control->startPlay();
    control->stop();
    LogicStruct::baiduyun_play_login_info cached;
    // The reply still fills the device model's cache after the stop, and that is what this waits
    // for.
    QTRY_VERIFY_WITH_TIMEOUT(ZELDeviceModel::instance()->getBaiduyunSession(QStringLiteral("BD-82"), cached),
                             kWaitMs);
    // Whatever the session reply set off has run once both threads are drained.
    apitest::drainThread(ZELLogicThreadPool::instance()->getLogicThread());
    apitest::drain(control);
    QCOMPARE(standin::journalCount(QStringLiteral("SWPlayer::SWPlayer")), 0);
    // No signal at all: neither connected nor failed.
    QCOMPARE(log.events, QStringList());
    // The delay is removed so the second start below is not slowed; it is also expected to send no
    // request.
    m_env.fake.setDelay(kPlayPath, 0);

    // The session stays with the control object: the next start needs no request.
    control->startPlay();
    QVERIFY(log.waitFor(QStringLiteral("sigConnected")));
    QCOMPARE(m_env.fake.requestsTo(kPlayPath).size(), 1);
}

// The phone stopped while its request ran has no stream to fail: a refusal
// that comes afterwards reports nothing.
void TstPhoneControlItemBaiDu::failedReplyAfterAStopReportsNothing()
{
    // A refusal delayed by 300 ms, so the stop comes first.
    testkit::LoopbackServer odd;
    QVERIFY(odd.start());
    odd.setReply("POST", kPlayPath,
                 testkit::ScriptedReply::json(QByteArrayLiteral(R"({"code":40001,"msg":"会话数已满"})")).delayed(300));
    m_env.useBaseUrl(odd.baseUrl());
    ZELPhoneControlItemBaiDu *control = make(95);
    ControlLog log(control);
    SessionResults results;
    control->startPlay();
    control->stop();
    // Waits until the refusal has passed through the logic thread and reached the adapter, so the
    // checks below see its full effect.
    QVERIFY(results.waitHandled(1, control));
    QCOMPARE(log.events, QStringList());
    // Connect state 0, not the 2 a failure leaves.
    QCOMPARE(int(control->getConnectState()), 0);
    QCOMPARE(control->mode(), int(ZELPhoneControlBase::ModeStopped));
    QCOMPARE(standin::journalCount(QStringLiteral("SWPlayer::SWPlayer")), 0);
    release(control);
    m_controls.removeOne(control);
}

// A thumbnail start, then a player start made while the control's thread is held. Whatever order
// the two session replies come in, the player's start must be the one that stays.
void TstPhoneControlItemBaiDu::latestStartDecidesWhatResumes()
{
    ZELPhoneControlItemBaiDu *control = make(83);
    ControlLog log(control);
    SessionResults results;
    // The thumbnail start has to run on the control's thread, so the test uses runInItsThread for
    // it.
    runInItsThread(control, &ZELPhoneControlItemBaiDu::startAutoRefreshInThread);
    {
        // The thumbnail's session reply, whenever it comes, is handled only
        // after the play start has asked for a session of its own.
        ThreadHold hold(control);
        QVERIFY(hold.holding());
        control->startPlay();
    }
    // Both replies handled, in whichever order they came: the second one
    // restarts the play stream, passing through the stopped mode.
    QVERIFY(results.waitHandled(2, control));
    // Each start asked for its own session: two requests.
    QCOMPARE(m_env.fake.requestsTo(kPlayPath).size(), 2);
    QCOMPARE(log.count(QStringLiteral("sigConnectFailed")), 0);
    QCOMPARE(control->mode(), int(ZELPhoneControlBase::ModePlay));
    // The display is set to the player's 720x1280, and the last setPlayParams has -1 where a
    // thumbnail puts 216. Both show that the play form resumed.
    QCOMPARE(lastCall(QStringLiteral("VideoDisplayWinBase::setDstFormat")), (QVariantList{-1, 720, 1280, 0}));
    QCOMPARE(lastCall(QStringLiteral("SWDataSource::setPlayParams")).value(1).toList().value(1).toInt(), -1);
    QVERIFY(log.waitFor(QStringLiteral("sigConnected")));
    // Only one stream is left alive; the thumbnail's was not kept alongside.
    QTRY_COMPARE_WITH_TIMEOUT(standin::liveObjectCount(QStringLiteral("stream")), 1, kWaitMs);
}

void TstPhoneControlItemBaiDu::overlappingSessionRepliesEndNoStream_data()
{
    // Answers go by the order in which requests reach the server, not by which start sent them.
    QTest::addColumn<QStringList>("answers"); // to the first and the second request that arrive
    QTest::addColumn<bool>("sync");           // the second start is a sync tile's, else a player's
    QTest::addColumn<bool>("streams");
    QTest::newRow("first refused, second a session") << QStringList{"refused", "session"} << false << true;
    QTest::newRow("first a session, second refused") << QStringList{"session", "refused"} << false << true;
    QTest::newRow("first unreadable, second a session") << QStringList{"unreadable", "session"} << false << true;
    QTest::newRow("first a session, second unreadable") << QStringList{"session", "unreadable"} << false << true;
    QTest::newRow("both refused") << QStringList{"refused", "refused"} << false << false;
    QTest::newRow("sync tile: first refused, second a session") << QStringList{"refused", "session"} << true << true;
}

// A thumbnail start, then a player opened (or a sync tile started) before the
// thumbnail's session reply was handled: two requests under way. A reply without a session ends
// nothing while the other may still bring one or has brought one; only when
// neither does is the start a failure, reported once.
void TstPhoneControlItemBaiDu::overlappingSessionRepliesEndNoStream()
{
    // The handler uses an atomic counter because it may run on the server's thread. Past the
    // second request, answers.value gives an empty string, which falls through to the refusal.
    QFETCH(QStringList, answers);
    QFETCH(bool, sync);
    QFETCH(bool, streams);
    const qint64 id = 93;
    testkit::LoopbackServer odd;
    const auto served = std::make_shared<std::atomic<int>>(0);
    odd.setHandler([answers, served, id](const testkit::RecordedRequest &) {
        const QString answer = answers.value(served->fetch_add(1));
        if (answer == QLatin1String("session"))
            return testkit::ScriptedReply::json(validSessionReply(id));
        if (answer == QLatin1String("unreadable"))
            return testkit::ScriptedReply::json(sessionReply(QStringLiteral("<xml/>")));
        return testkit::ScriptedReply::json(QByteArrayLiteral(R"({"code":40001,"msg":"会话数已满"})"));
    });
    QVERIFY(odd.start());
    m_env.useBaseUrl(odd.baseUrl());

    ZELPhoneControlItemBaiDu *control = make(id);
    ControlLog log(control);
    SessionResults results;
    // A plain object moved to the logic thread, so ThreadHold can block that thread.
    auto *onLogicThread = new QObject;
    onLogicThread->moveToThread(ZELLogicThreadPool::instance()->getLogicThread());
    {
        // The session caller reads the replies on the logic thread: neither
        // reaches the adapter before both requests were sent and answered.
        ThreadHold hold(onLogicThread);
        QVERIFY(hold.holding());
        runInItsThread(control, &ZELPhoneControlItemBaiDu::startAutoRefreshInThread);
        if (sync)
            runInItsThread(control, &ZELPhoneControlItemBaiDu::startSyncInThread);
        else
            control->startPlay();
        // Both results are handed out by the HTTP library while the logic thread is held. Neither
        // outcome can reach the adapter until the hold ends.
        QVERIFY(QTest::qWaitFor([&] { return results.count() >= 2; }, testkit::kEventWaitMs));
    }
    // Deleted on the logic thread once that thread runs again.
    onLogicThread->deleteLater();
    QVERIFY(results.waitHandled(2, control));
    QCOMPARE(odd.requestCount(), 2);

    // Both refused: one failure report, state 2, stopped, and no player built.
    if (!streams) {
        QCOMPARE(log.count(QStringLiteral("sigConnectFailed")), 1);
        QCOMPARE(int(control->getConnectState()), 2);
        QCOMPARE(control->mode(), int(ZELPhoneControlBase::ModeStopped));
        QCOMPARE(standin::journalCount(QStringLiteral("SWPlayer::SWPlayer")), 0);
        return;
    }
    QCOMPARE(log.count(QStringLiteral("sigConnectFailed")), 0);
    QCOMPARE(control->mode(), int(sync ? ZELPhoneControlBase::ModeSync : ZELPhoneControlBase::ModePlay));
    QVERIFY(log.waitFor(QStringLiteral("sigConnected")));
    QCOMPARE(lastCall(QStringLiteral("SWDataSource::setLoginParams"), padOf(id)).value(3).toString(),
             QStringLiteral("sess-%1").arg(id));
    QTRY_COMPARE_WITH_TIMEOUT(standin::liveObjectCount(QStringLiteral("stream")), 1, kWaitMs);
    LogicStruct::baiduyun_play_login_info cached;
    QVERIFY(ZELDeviceModel::instance()->getBaiduyunSession(QStringLiteral("BD-%1").arg(id), cached));
    QCOMPARE(cached.sessionId, "sess-" + std::to_string(id));
}

void TstPhoneControlItemBaiDu::disconnectionDropsTheSession()
{
    // The stream drops with code "5" after frame 2 on the first attempt only, so the later start
    // can connect.
    PhoneScript dropping = standin::defaultScript();
    dropping.events = {ScriptEvent::disconnect(QStringLiteral("5"), QStringLiteral("会话失效")).afterFrame(2).onAttempt(1)};
    standin::setScript(padOf(84), dropping);
    ZELPhoneControlItemBaiDu *control = make(84);
    ControlLog log(control);
    control->startPlay();
    QVERIFY(log.waitFor(QStringLiteral("sigConnectFailed")));
    QCOMPARE(int(control->getConnectState()), 2);
    // The error code is the one the disconnect event carried, not "-1".
    QCOMPARE(control->getErrCode(), QStringLiteral("5"));
    QCOMPARE(control->mode(), int(ZELPhoneControlBase::ModeStopped));
    LogicStruct::baiduyun_play_login_info cached;
    QVERIFY(ZELDeviceModel::instance()->getBaiduyunSession(QStringLiteral("BD-84"), cached));
    QCOMPARE(cached.sessionId, std::string());
    QCOMPARE(cached.padCode, std::string("PAD84")); // only the session id is dropped

    control->startPlay();
    // Waits for one sigConnected more than already logged, so the first connection does not
    // satisfy the wait.
    QVERIFY(log.waitFor(QStringLiteral("sigConnected"), log.count(QStringLiteral("sigConnected")) + 1));
    // The emptied session id forces a second request.
    QCOMPARE(m_env.fake.requestsTo(kPlayPath).size(), 2);
    QCOMPARE(log.count(QStringLiteral("sigConnectFailed")), 1);
}

void TstPhoneControlItemBaiDu::inputUsesTheSdksActionsAndKeys()
{
    ZELPhoneControlItemBaiDu *control = make(85);
    ControlLog log(control);
    // The journal holds only three touches afterwards, which shows this early one was not sent.
    control->onMouseEvent(1, QPointF(0.5, 0.5)); // no stream yet: dropped
    control->startPlay();
    QVERIFY(log.waitFor(QStringLiteral("updateImg")));
    const QString pad = padOf(85);

    control->onMouseEvent(1, QPointF(0.5, 0.5));
    control->onMouseEvent(3, QPointF(0.25, 0.75));
    control->onMouseEvent(2, QPointF(0.25, 0.75));
    const auto touches = standin::journal(QStringLiteral("SWDataSource::OnTouchEvent"));
    QCOMPARE(touches.size(), 3);
    // Actions 1, 3 and 2 reach the SDK as 0, 2 and 1. Positions are in phone pixels of a 720x1280
    // screen: 0.5*720 = 360 and 0.5*1280 = 640, then 0.25*720 = 180 and 0.75*1280 = 960.
    QCOMPARE(touches.at(0).args, (QVariantList{0, 1, QVariantList{360}, QVariantList{640}, QVariantList{0.0}}));
    QCOMPARE(touches.at(1).args, (QVariantList{2, 1, QVariantList{180}, QVariantList{960}, QVariantList{0.0}}));
    // For action 2 the coordinates are sent as -1, whatever point was given.
    QCOMPARE(touches.at(2).args, (QVariantList{1, 1, QVariantList{-1}, QVariantList{-1}, QVariantList{0.0}}));

    control->onKeyEvent(1, 4081); // a phone key goes as a click whatever the action
    control->onKeyEvent(3, 4082);
    control->onKeyEvent(3, 4083);
    control->onKeyEvent(3, 4084);
    control->onKeyEvent(3, 4085);
    control->onKeyEvent(1, 0x41);
    control->onKeyEvent(2, 0x41);
    const auto keys = standin::journal(QStringLiteral("SWDataSource::sendKeyEvent"), pad);
    QCOMPARE(keys.size(), 7);
    // Keys 4081 to 4085 become 172, 158, 139, 115 and 114, each sent with action 3. Key 0x41
    // becomes 30 and keeps its action, 1 or 2.
    const QList<QVariantList> expected{{3, 172}, {3, 158}, {3, 139}, {3, 115}, {3, 114}, {1, 30}, {2, 30}};
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(keys.at(i).args, expected.at(i));

    control->onInputString("你好");
    control->onPaste("pasted");
    // The second argument is 6 in both calls. That matches the UTF-8 length of each text: two
    // characters of 3 bytes each, and six ASCII letters.
    QCOMPARE(lastCall(QStringLiteral("SWDataSource::sendInputString"), pad), (QVariantList{QStringLiteral("你好"), 6}));
    QCOMPARE(lastCall(QStringLiteral("SWDataSource::copyToRemote"), pad), (QVariantList{QStringLiteral("pasted"), 6}));
    // The phone's own record shows the pasted text arrived.
    QCOMPARE(standin::phone(pad).pasted, QStringLiteral("pasted"));
}

void TstPhoneControlItemBaiDu::touchesLandInThePhonesOwnPixels()
{
    ZELPhoneControlItemBaiDu *control = make(86);
    ControlLog log(control);
    runInItsThread(control, &ZELPhoneControlItemBaiDu::startAutoRefreshInThread);
    QVERIFY(log.waitFor(QStringLiteral("updateImg")));
    // The thumbnail is 216x384, while the phone's size is still reported as 720x1280.
    QCOMPARE(log.lastImage.size(), QSize(216, 384));
    QCOMPARE(control->videoWidth(), 720);
    QCOMPARE(control->videoHeight(), 1280);
    control->onMouseEvent(1, QPointF(0.5, 0.5));
    // The touch lands at 360,640 in the phone's pixels, not at 108,192 in the thumbnail's.
    QCOMPARE(lastCall(QStringLiteral("SWDataSource::OnTouchEvent")).mid(2, 2),
             (QVariantList{QVariantList{360}, QVariantList{640}}));
}

void TstPhoneControlItemBaiDu::listenerEventsBecomeSignals()
{
    PhoneScript slowReconnect = standin::defaultScript();
    // A 1000 ms reconnection delay keeps state 0 visible long enough for the check below to see
    // it.
    slowReconnect.reconnectDelayMs = 1000;
    standin::setScript(padOf(87), slowReconnect);
    ZELPhoneControlItemBaiDu *control = make(87);
    ControlLog log(control);
    control->startPlay();
    QVERIFY(log.waitFor(QStringLiteral("sigConnected")));
    QCOMPARE(log.count(QStringLiteral("sigPlaySucc")), 1);
    // State 1 after a successful play, with one sigPlaySucc.
    QCOMPARE(int(control->getConnectState()), 1);
    const QString pad = padOf(87);

    standin::trigger(pad, ScriptEvent::imeStart());
    QVERIFY(log.waitFor(QStringLiteral("sigStartIM")));
    standin::trigger(pad, ScriptEvent::imeStop());
    QVERIFY(log.waitFor(QStringLiteral("sigStopIM")));
    standin::trigger(pad, ScriptEvent::clipboard(QStringLiteral("云机上的文字")));
    QVERIFY(log.waitFor(QStringLiteral("sigCopyToClipBoard")));
    QCOMPARE(log.lastClipboard, QStringLiteral("云机上的文字"));

    // A reconnection passes through state 0 and back to 1 without reporting a failure.
    standin::trigger(pad, ScriptEvent::reconnect());
    QTRY_COMPARE_WITH_TIMEOUT(int(control->getConnectState()), 0, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(int(control->getConnectState()), 1, kWaitMs);
    QCOMPARE(log.count(QStringLiteral("sigConnectFailed")), 0);
    // screenShort returns 0, and the captured image then arrives as a signal.
    QCOMPARE(control->screenShort(), 0);
    QVERIFY(log.waitFor(QStringLiteral("sigCaptureImg")));
}

void TstPhoneControlItemBaiDu::landscapeFramesAreTurnedOnce()
{
    ZELPhoneControlItemBaiDu *control = make(89);
    ControlLog log(control);
    // Landscape is set before starting, so the very first frame is already turned.
    control->setHortial(true);
    control->startPlay();
    QVERIFY(log.waitFor(QStringLiteral("updateImg")));
    const QImage image = control->getImage();
    // The frame is 1280x720. readFrame finds a single quarter turn, so the frame was turned once,
    // and the reported width stays the phone's 720.
    QCOMPARE(image.size(), QSize(1280, 720));
    const standin::FrameReading reading = standin::readFrame(image);
    QVERIFY(reading.valid);
    QCOMPARE(reading.quarterTurns, 1);
    QCOMPARE(control->videoWidth(), 720);
}

void TstPhoneControlItemBaiDu::busyAdapterThreadHasOneFrameQueued()
{
    ZELPhoneControlItemBaiDu *control = make(92);
    ControlLog log(control);
    control->startPlay();
    QVERIFY(log.waitFor(QStringLiteral("updateImg")));
    QueuedCallCounter *counter = nullptr;
    // The counter is created and installed on the control's own thread, parented to the control.
    // Installing an event filter needs the filter and the watched object on the same thread.
    QMetaObject::invokeMethod(
        control,
        [control, &counter] {
            counter = new QueuedCallCounter(control);
            control->installEventFilter(counter);
        },
        Qt::BlockingQueuedConnection);
    // Frames carry a counter that readFrame recovers from the pixels. This is the frame shown
    // before the busy period.
    const quint32 before = standin::readFrame(control->getImage()).counter;

    // The adapter's thread is busy with something else while frames arrive.
    QSemaphore busy;
    // Blocks the control's thread until busy is released, so the frames delivered meanwhile can
    // only queue.
    QMetaObject::invokeMethod(control, [&busy] { busy.acquire(); }, Qt::QueuedConnection);
    const QString pad = padOf(92);
    const qint64 start = standin::phone(pad).framesDelivered;
    QDeadlineTimer deadline(kWaitMs);
    // Polls until 20 more frames were delivered, or gives up when the deadline passes.
    while (standin::phone(pad).framesDelivered < start + 20 && !deadline.hasExpired())
        QThread::msleep(5);
    const qint64 delivered = standin::phone(pad).framesDelivered;
    QVERIFY2(delivered >= start + 20, qPrintable(QStringLiteral("%1 frames").arg(delivered - start)));
    // What waits in the queue now runs before the marker.
    counter->calls = 0;
    std::atomic<int> queued{-1};
    // The marker is itself counted when it is dispatched, before its body runs, hence the minus
    // one. What is left is the number of queued calls that ran before it.
    QMetaObject::invokeMethod(
        control, [counter, &queued] { queued = counter->calls - 1; }, Qt::QueuedConnection);
    busy.release();
    // An empty blocking call that returns only after the marker and everything before it have run.
    QMetaObject::invokeMethod(control, [] {}, Qt::BlockingQueuedConnection);

    // One frame waited, and it was the newest, not the first that came
    // while the thread was busy. Half the frames that came is the margin:
    // frame 20 was seen shown with frame 1 before and 20 delivered since,
    // on a loaded machine.
    QCOMPARE(queued.load(), 1);
    const quint32 shown = standin::readFrame(control->getImage()).counter;
    QVERIFY2(shown >= before + 10, qPrintable(QStringLiteral("frame %1 shown, frame %2 before, %3 delivered since")
                                                   .arg(shown)
                                                   .arg(before)
                                                   .arg(delivered - start)));
}

void TstPhoneControlItemBaiDu::zoomResizesThumbnailsButNotThePlayer()
{
    ZELPhoneControlItemBaiDu *control = make(90);
    ControlLog log(control);
    runInItsThread(control, &ZELPhoneControlItemBaiDu::startAutoRefreshInThread);
    QVERIFY(log.waitFor(QStringLiteral("updateImg")));
    // On a thumbnail, a new ratio resizes at once: 216*0.5 by 384*0.5 = 108x192.
    control->setRatio(0.5);
    QCOMPARE(lastCall(QStringLiteral("VideoDisplayWinBase::setDstFormat")), (QVariantList{-1, 108, 192, 0}));

    control->startPlay();
    QVERIFY(log.waitFor(QStringLiteral("sigConnected")));
    const int before = standin::journalCount(QStringLiteral("VideoDisplayWinBase::setDstFormat"));
    control->setRatio(0.75);
    // With the player open, no further setDstFormat is made, yet the ratio is still stored.
    QCOMPARE(standin::journalCount(QStringLiteral("VideoDisplayWinBase::setDstFormat")), before);
    QCOMPARE(control->ratio(), 0.75);
}

void TstPhoneControlItemBaiDu::stopReleasesOnADestroyThread()
{
    ZELPhoneControlItemBaiDu *control = make(91);
    ControlLog log(control);
    control->startPlay();
    QVERIFY(log.waitFor(QStringLiteral("updateImg")));
    // A second stop must change nothing and must release nothing twice.
    control->stop();
    control->stop();
    QCOMPARE(int(control->getConnectState()), 0);
    QVERIFY(waitAllClear());
    const QString pad = padOf(91);
    const auto stops = standin::journal(QStringLiteral("SWPlayer::stop"), pad);
    // The player is stopped exactly once, on a thread whose name starts with "zel-destory-".
    QCOMPARE(stops.size(), 1);
    QVERIFY(stops.first().threadName.startsWith(QLatin1String("zel-destory-")));
    const auto sourceStops = standin::journal(QStringLiteral("SWDataSource::stop"), pad);
    QCOMPARE(sourceStops.size(), 1);
    QCOMPARE(sourceStops.first().thread, stops.first().thread);
    // The data source stops on the same thread, after the player: its sequence number is higher.
    QVERIFY(sourceStops.first().seq > stops.first().seq);
    QCOMPARE(standin::liveObjectCount(QStringLiteral("SWDataSourceListener")), 0);
    QVERIFY(BDPlayerDestory::bAllClear());
}

void TstPhoneControlItemBaiDu::stopChangesNothingBeforeItHasTheAdapterLock()
{
    // Holdable gives the test access to the control's adapter lock.
    auto *control = new Holdable<ZELPhoneControlItemBaiDu>(nullptr, 92, 3, QStringLiteral("BD-92"),
                                                           QLatin1String(kAccount));
    m_controls << control;
    // stopWaitsForTheLock returns an empty text when the stop changed nothing before taking the
    // lock, and a description of what went wrong otherwise.
    const QString failure = stopWaitsForTheLock(control, control->adapterLock());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(waitAllClear());
}

void TstPhoneControlItemBaiDu::lossOfAReplacedStreamLeavesTheNewOneRunning()
{
    // A thumbnail stream drops just as a player opens on the GUI thread: the
    // report of the drop is already on its way in the adapter's thread, and
    // waits there for the adapter lock that the start holds.
    auto *control = new Holdable<ZELPhoneControlItemBaiDu>(nullptr, 93, 3, QStringLiteral("BD-93"),
                                                           QLatin1String(kAccount));
    m_controls << control;
    ControlLog log(control);
    runInItsThread(control, &ZELPhoneControlItemBaiDu::startAutoRefreshInThread);
    QVERIFY(log.waitFor(QStringLiteral("sigConnected")));
    {
        // The GUI thread holds the adapter lock over both the drop and the player start.
        std::lock_guard<std::recursive_mutex> hold(control->adapterLock());
        // The disconnect must reach exactly one stream, the thumbnail's.
        QCOMPARE(standin::trigger(padOf(93), ScriptEvent::disconnect(QStringLiteral("5"))), 1);
        // Long enough for the adapter's thread to take the report up.
        QThread::msleep(300);
        control->startPlay();
    }
    // Waits until the player has connected (a second sigConnected) or any failure shows.
    QTRY_VERIFY_WITH_TIMEOUT(log.count(QStringLiteral("sigConnected")) == 2 ||
                                 log.count(QStringLiteral("sigConnectFailed")) > 0,
                             kWaitMs);
    // A further 300 ms, so that a late failure report from the drop would still be seen.
    QTest::qWait(300);
    QCOMPARE(log.count(QStringLiteral("sigConnectFailed")), 0);
    QCOMPARE(control->mode(), int(ZELPhoneControlBase::ModePlay));
    QCOMPARE(int(control->getConnectState()), int(ZELPhoneControlBase::StateConnected));
    // The dropped stream went to a destroyer; the player's runs on.
    QTRY_COMPARE(standin::liveObjectCount(QStringLiteral("SWPlayer")), 1);
}

// Runs the tests with a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TstPhoneControlItemBaiDu)
#include "tst_phonecontrolitembaidu.moc"
