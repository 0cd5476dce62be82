// The control object over the maker's SDK, driven against the SDK stand-in:
// what each stream form asks the SDK for, frames that arrive, turn and do not
// queue behind a stalled view, input with its coordinates, failures with their
// codes, switching between thumbnail and sync without reconnecting, the zoom,
// token refreshes, and the release of the SDK objects on the destroy threads.
#include "streamfixture.h"

#include "zelphonecontrolitem.h"
#include "zelplayerdestory.h"

#include <QMutex>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

using standin::PhoneScript;
using standin::ScriptEvent;
using namespace streamtest;

namespace {

// Runs one of the starts in the control object's own thread, as the device
// model's startAutoRefresh and startSync do, and waits for it.
void runInItsThread(ZELPhoneControlItem *control, void (ZELPhoneControlItem::*start)())
{
    // A blocking queued call returns only after the start has run in the control's thread, so the
    // journal can be read at once on return. The control must live in a thread other than the
    // caller's: a blocking queued call into the caller's own thread would deadlock.
    QMetaObject::invokeMethod(control, [control, start] { (control->*start)(); }, Qt::BlockingQueuedConnection);
}

// Takes the newest SetPlayParams record journalled for this phone, so after a restart it reflects
// the latest start. If there is none it returns an empty map, and the comparisons that follow then
// fail on their values instead of indexing an empty list.
QVariantMap lastPlayParams(const QString &phone)
{
    const auto calls = standin::journal(QStringLiteral("IKSCloudDataSource::SetPlayParams"), phone);
    return calls.isEmpty() ? QVariantMap() : calls.last().args.value(0).toMap();
}

// Returns the arguments of the newest call of that name for that phone, or an empty list when
// there was none. An empty phone string matches calls journalled before any phone is known, as
// SetAccessInfo is.
QVariantList lastCall(const QString &name, const QString &phone)
{
    const auto calls = standin::journal(name, phone);
    return calls.isEmpty() ? QVariantList() : calls.last().args;
}

} // namespace

// Each slot drives one ZELPhoneControlItem against the standin SDK objects and reads back the
// standin journal: what the control asked the SDK for, on which thread, and in what order. init
// and cleanup run around every test so that no journal entry, script or live SDK object carries
// over into the next one.
class TstPhoneControlItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachFormAsksForItsStream_data();
    void eachFormAsksForItsStream();
    void tokensAreMadeFromTheConfiguredKeys();
    void tokenRefreshAppendsTheTime();
    void framesArriveAndConnect();
    void landscapeFramesAreTurned();
    void stalledViewIsToldOnce();
    void inputReachesThePhone();
    void touchesBeforeAnyFrameGoToTheOrigin();
    void failureCarriesItsCode_data();
    void failureCarriesItsCode();
    void disconnectedStreamIsStartedAgain();
    void thumbnailToSyncKeepsTheConnection();
    void touchesRightAfterAResizeLandWhereAimed_data();
    void touchesRightAfterAResizeLandWhereAimed();
    void zoomResizesThumbnailsButNotThePlayer();
    void startingPlayTwiceOpensOneStream();
    void phoneEventsBecomeSignals();
    void stopReleasesOnADestroyThread();
    void defaultLogHoldsNoInputAndNoAccessKey();
    void thumbnailStartIsRoutine();
    void stopChangesNothingBeforeItHasTheAdapterLock();
    void failuresWhileTheViewStopsNeverDeadlock();

private:
    // Every control made here is recorded in m_controls, so cleanup can release it even when a
    // test fails midway.
    ZELPhoneControlItem *make(const QString &cid, int type = 1);

    // Set up once for the whole run in initTestCase; the remaining tests depend on its start
    // having succeeded.
    Environment m_env;
    // Controls made by the current test, emptied again in cleanup.
    QList<ZELPhoneControlItem *> m_controls;
};

void TstPhoneControlItem::initTestCase()
{
    QVERIFY(m_env.start());
}

void TstPhoneControlItem::init()
{
    // Clears journals, scripts and phone state, so counts such as journalCount(...Create) == 1
    // refer to this test alone.
    Environment::resetStandIns();
}

void TstPhoneControlItem::cleanup()
{
    // All controls are released before the live counts are checked; otherwise their players would
    // still be counted below.
    for (ZELPhoneControlItem *control : qAsConst(m_controls))
        release(control);
    m_controls.clear();
    // Releasing hands the SDK objects to the destroy threads, so the test waits for those threads
    // to finish before it counts survivors.
    QVERIFY(waitAllClear());
    // No player or data source may outlive its control; a nonzero count means an SDK object was
    // never destroyed.
    QCOMPARE(standin::liveObjectCount(QStringLiteral("IKSCloudPlayer")), 0);
    QCOMPARE(standin::liveObjectCount(QStringLiteral("IKSCloudDataSource")), 0);
    // The standin objects record misuse such as calls after destruction; any recorded violation
    // fails the test that caused it.
    QCOMPARE(standin::violations(), QStringList());
}

ZELPhoneControlItem *TstPhoneControlItem::make(const QString &cid, int type)
{
    // 7001 is the id the control reports back, as in the sigConnectFailed(7001) line checked
    // later.
    auto *control = new ZELPhoneControlItem(nullptr, 7001, type, cid, QLatin1String(kAccount));
    m_controls << control;
    return control;
}

void TstPhoneControlItem::eachFormAsksForItsStream_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<QSize>("output");
    QTest::addColumn<int>("streamLevel");
    QTest::addColumn<int>("latencyMs");
    QTest::addColumn<double>("quality");
    QTest::addColumn<QString>("package");

    const QString phonePackage = QStringLiteral("com.kestrum.cloudphone.phone");
    // The player asks for the phone's full 720x1280 frame at stream level 1, with 200 ms latency
    // and quality 1.0.
    QTest::newRow("player") << "play" << 1.0 << 1 << QSize(720, 1280) << 1 << 200 << 1.0 << phonePackage;
    // A thumbnail at ratio 1.0 asks for 216x384, which is 0.3 of 720x1280, at level 0 with 500 ms
    // latency and quality 0.4.
    QTest::newRow("thumbnail") << "thumbnail" << 1.0 << 1 << QSize(216, 384) << 0 << 500 << 0.4 << phonePackage;
    // At ratio 0.2 the size scales from 216x384 to 43x77, with 43.2 and 76.8 rounded. The quality
    // expected in the play record is 0.1.
    QTest::newRow("zoomed thumbnail, quality floor") << "thumbnail" << 0.2 << 1 << QSize(43, 77) << 0 << 500 << 0.1
                                                     << phonePackage;
    // The sync row sets ratio 0.5 yet expects the same 151x268 size as any sync start, so the zoom
    // must not touch sync tiles.
    QTest::newRow("sync tile ignores the zoom") << "sync" << 0.5 << 1 << QSize(151, 268) << 0 << 1000 << 0.3
                                                << phonePackage;
    // Device type 2 changes only the package name; every other stream value matches the player
    // row.
    QTest::newRow("game phone") << "play" << 1.0 << 2 << QSize(720, 1280) << 1 << 200 << 1.0
                                << QStringLiteral("com.kestrum.cloudphone.game");
}

void TstPhoneControlItem::eachFormAsksForItsStream()
{
    QFETCH(QString, form);
    QFETCH(double, ratio);
    QFETCH(int, deviceType);
    QFETCH(QSize, output);
    QFETCH(int, streamLevel);
    QFETCH(int, latencyMs);
    QFETCH(double, quality);
    QFETCH(QString, package);

    const QString cid = QStringLiteral("KS-FORM");
    ZELPhoneControlItem *control = make(cid, deviceType);
    control->setRatio(ratio);
    // The player is started from the test thread, while thumbnail and sync starts run in the
    // control's thread, the same way the device model runs them.
    if (form == QLatin1String("play"))
        control->startPlay();
    else if (form == QLatin1String("thumbnail"))
        runInItsThread(control, &ZELPhoneControlItem::startAutoRefreshInThread);
    else
        runInItsThread(control, &ZELPhoneControlItem::startSyncInThread);

    const QVariantMap params = lastPlayParams(cid);
    QCOMPARE(params.value(QStringLiteral("packageName")).toString(), package);
    QCOMPARE(params.value(QStringLiteral("account")).toString(), QLatin1String(kAccount));
    QCOMPARE(params.value(QStringLiteral("phoneId")).toString(), cid);
    QCOMPARE(params.value(QStringLiteral("reserved")).toString(), QString());
    // Every form asks the SDK to reconnect by itself; the control does not carry out that
    // reconnection itself.
    QCOMPARE(params.value(QStringLiteral("autoReconnect")).toBool(), true);
    QCOMPARE(params.value(QStringLiteral("streamLevel")).toInt(), streamLevel);
    QCOMPARE(params.value(QStringLiteral("latencyMs")).toInt(), latencyMs);
    QCOMPARE(float(params.value(QStringLiteral("quality")).toDouble()), float(quality));
    const QVariantList format = lastCall(QStringLiteral("IKSCloudDisplay::SetOutputFormat"), cid);
    // SetOutputFormat takes (1, width, height, 0); only the width and height vary between forms.
    QCOMPARE(format, (QVariantList{1, output.width(), output.height(), 0}));
    // The data source learns its phone only from the play record that follows.
    const QVariantList access = lastCall(QStringLiteral("IKSCloudDataSource::SetAccessInfo"), QString());
    QCOMPARE(access.value(0).toMap().value(QStringLiteral("accessKeyId")).toString(), QLatin1String(kAccessKeyId));
    // Exactly one SDK start per form, so no form opens its stream twice.
    QCOMPARE(standin::journalCount(QStringLiteral("IKSCloudPlayer::Start"), cid), 1);
}

void TstPhoneControlItem::tokensAreMadeFromTheConfiguredKeys()
{
    ZELPhoneControlItem *control = make(QStringLiteral("KS-TOKEN"));
    control->startPlay();
    const auto calls = standin::journal(QStringLiteral("KSCLOUD_ENV_GenerateToken"));
    // One token for the account and one for the phone, generated in that order.
    QCOMPARE(calls.size(), 2);
    const QString package = QStringLiteral("com.kestrum.cloudphone.phone");
    // The account token is signed over account + package + access key id, and the phone token over
    // access key id + package + phone id. Both use the access key as the secret in argument 1, and
    // argument 3 carries the resulting token.
    QCOMPARE(calls.at(0).args.at(0).toString(), QLatin1String(kAccount) + package + QLatin1String(kAccessKeyId));
    QCOMPARE(calls.at(1).args.at(0).toString(), QLatin1String(kAccessKeyId) + package + QStringLiteral("KS-TOKEN"));
    for (const auto &call : calls)
        QCOMPARE(call.args.at(1).toString(), QLatin1String(kAccessKey));
    const QVariantMap params = lastPlayParams(QStringLiteral("KS-TOKEN"));
    // The play record carries the tokens exactly as generated, not copies made again.
    QCOMPARE(params.value(QStringLiteral("accountToken")).toString(), calls.at(0).args.at(3).toString());
    QCOMPARE(params.value(QStringLiteral("phoneToken")).toString(), calls.at(1).args.at(3).toString());
    QVERIFY(!calls.at(1).args.at(3).toString().isEmpty());
}

void TstPhoneControlItem::tokenRefreshAppendsTheTime()
{
    const QString cid = QStringLiteral("KS-REFRESH");
    ZELPhoneControlItem *control = make(cid);
    ControlLog log(control);
    control->startPlay();
    QVERIFY(log.waitFor(QStringLiteral("sigConnected")));
    // Clearing the journal after connecting leaves only the refresh's own GenerateToken call to
    // inspect.
    standin::clearJournal();
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // trigger returns how many live streams of that phone received the event; exactly one is
    // expected.
    QCOMPARE(standin::trigger(cid, ScriptEvent::tokenRefresh()), 1);
    // The control answers through OnUpdatePhoneToken from a callback thread, so the test polls
    // until the answer is journalled.
    QTRY_COMPARE_WITH_TIMEOUT(standin::journalCount(QStringLiteral("IKSCloudDataSourceCallback::OnUpdatePhoneToken"), cid),
                              1, kWaitMs);
    const auto generated = standin::journal(QStringLiteral("KSCLOUD_ENV_GenerateToken"));
    QCOMPARE(generated.size(), 1);
    const QString prefix = QLatin1String(kAccessKeyId) + QStringLiteral("com.kestrum.cloudphone.phone") + cid;
    const QString text = generated.first().args.at(0).toString();
    QVERIFY(text.startsWith(prefix));
    // The signed text is the phone-token prefix followed by the current time in milliseconds. The
    // stamp must fall between the moments before and after the trigger.
    const qint64 stamp = text.mid(prefix.size()).toLongLong();
    QVERIFY(stamp >= before && stamp <= QDateTime::currentMSecsSinceEpoch());
    const QVariantList answer = standin::journal(QStringLiteral("IKSCloudDataSourceCallback::OnUpdatePhoneToken"), cid)
                                    .first()
                                    .args;
    // The answer is (success, new token, the same timestamp that was signed), so the phone can
    // check the token against that time.
    QCOMPARE(answer.at(0).toBool(), true);
    QCOMPARE(answer.at(1).toString(), generated.first().args.at(3).toString());
    QCOMPARE(answer.at(2).toLongLong(), stamp);
}

void TstPhoneControlItem::framesArriveAndConnect()
{
    ZELPhoneControlItem *control = make(QStringLiteral("KS-FRAMES"));
    ControlLog log(control);
    // Connect states as read here: 0 before any stream, 1 connected, and 2 after a failure.
    QCOMPARE(int(control->getConnectState()), 0);
    control->startPlay();
    QVERIFY(log.waitFor(QStringLiteral("updateImg")));
    QVERIFY(log.waitFor(QStringLiteral("sigConnected")));
    QCOMPARE(int(control->getConnectState()), 1);
    QCOMPARE(log.count(QStringLiteral("sigPlaySucc")), 1);
    // readFrame decodes the test pattern that the standin paints into each frame; valid means the
    // image is a whole, unscaled frame.
    const standin::FrameReading reading = standin::readFrame(log.lastImage);
    QVERIFY(reading.valid);
    QCOMPARE(reading.quarterTurns, 0);
    QCOMPARE(log.lastImage.size(), QSize(720, 1280));
    QCOMPARE(control->videoWidth(), 720);
    QCOMPARE(control->videoHeight(), 1280);
}

void TstPhoneControlItem::landscapeFramesAreTurned()
{
    ZELPhoneControlItem *control = make(QStringLiteral("KS-TURN"));
    ControlLog log(control);
    // Landscape mode rotates each frame a quarter turn before it is shown.
    control->setHortial(true);
    control->startPlay();
    QVERIFY(log.waitFor(QStringLiteral("updateImg")));
    const standin::FrameReading reading = standin::readFrame(control->getImage());
    QVERIFY(reading.valid);
    QCOMPARE(reading.quarterTurns, 1); // the red corner sits bottom-left
    // The displayed image swaps to 1280x720, while videoWidth stays 720 because input coordinates
    // use the phone's own portrait frame.
    QCOMPARE(control->getImage().size(), QSize(1280, 720));
    QCOMPARE(control->videoWidth(), 720); // touches still use the phone's portrait frame
}

void TstPhoneControlItem::stalledViewIsToldOnce()
{
    const QString cid = QStringLiteral("KS-STALL");
    ZELPhoneControlItem *control = make(cid);
    // Atomic because the count is read on this thread while the lambda runs from event processing.
    std::atomic<int> announced{0};
    QObject view;
    // The lambda lives on view, which belongs to this thread, so it runs only when this thread
    // processes events.
    connect(control, &ZELPhoneControlBase::updateImg, &view, [&announced] { ++announced; });
    control->startPlay();
    // This thread, like a stalled GUI thread, runs no events while frames arrive.
    const qint64 start = standin::phone(cid).framesDelivered;
    QDeadlineTimer deadline(kWaitMs);
    while (standin::phone(cid).framesDelivered < start + 10 && !deadline.hasExpired())
        QThread::msleep(5);
    // One processEvents after ten or more frames must deliver exactly one updateImg. The control
    // announces a new image only once until the view reads it, so frames do not pile up as queued
    // signals.
    QCoreApplication::processEvents();
    QCOMPARE(announced.load(), 1);

    const standin::FrameReading first = standin::readFrame(control->getImage());
    // The latest frame, not the first one announced, is what getImage returns; a counter of 10 or
    // more shows the stale frames were skipped.
    QVERIFY(first.counter >= 10); // reading gives the latest frame
    // Reading the image re-arms the notice, so the next frame announces again and the count
    // reaches 2 as the event loop spins.
    QTRY_COMPARE_WITH_TIMEOUT(announced.load(), 2, kWaitMs);
}

void TstPhoneControlItem::inputReachesThePhone()
{
    const QString cid = QStringLiteral("KS-INPUT");
    ZELPhoneControlItem *control = make(cid);
    ControlLog log(control);
    control->startPlay();
    QVERIFY(log.waitFor(QStringLiteral("updateImg")));

    // Positions are fractions of the view; the first argument is passed through unchanged as the
    // touch action.
    control->onMouseEvent(1, QPointF(0.5, 0.5));
    control->onMouseEvent(3, QPointF(0.25, 0.75));
    control->onMouseEvent(2, QPointF(0.25, 0.75));
    control->onKeyEvent(3, 4081);
    control->onKeyEvent(1, 0x41);
    control->onKeyEvent(2, 0x41);
    control->onInputString("你好");
    control->onPaste("copied text");

    const auto touches = standin::journal(QStringLiteral("IKSCloudDataSource::SendTouchEvent"), cid);
    QCOMPARE(touches.size(), 3);
    // Each touch is (action, 1 pointer, x list, y list) in phone pixels: 0.5,0.5 on 720x1280 gives
    // 360,640, and 0.25,0.75 gives 180,960.
    QCOMPARE(touches.at(0).args, (QVariantList{1, 1, QVariantList{360}, QVariantList{640}}));
    QCOMPARE(touches.at(1).args, (QVariantList{3, 1, QVariantList{180}, QVariantList{960}}));
    QCOMPARE(touches.at(2).args, (QVariantList{2, 1, QVariantList{180}, QVariantList{960}}));
    const auto keys = standin::journal(QStringLiteral("IKSCloudDataSource::SendKeyEvent"), cid);
    QCOMPARE(keys.size(), 3);
    // Key events pass the action and the key code through unchanged, with no mapping.
    QCOMPARE(keys.at(0).args, (QVariantList{3, 4081}));
    QCOMPARE(keys.at(1).args, (QVariantList{1, 0x41}));
    QCOMPARE(keys.at(2).args, (QVariantList{2, 0x41}));
    const auto texts = standin::journal(QStringLiteral("IKSCloudDataSource::SendInputText"), cid);
    QCOMPARE(texts.size(), 2);
    // The length sent is in UTF-8 bytes: the two Chinese characters take 6 bytes, and "copied
    // text" takes 11.
    QCOMPARE(texts.at(0).args, (QVariantList{QStringLiteral("你好"), 6}));
    QCOMPARE(texts.at(1).args, (QVariantList{QStringLiteral("copied text"), 11}));
    // The phone's text buffer confirms the input was decoded as UTF-8, not only recorded in the
    // journal.
    QVERIFY(standin::phone(cid).text.contains(QStringLiteral("你好")));
}

void TstPhoneControlItem::touchesBeforeAnyFrameGoToTheOrigin()
{
    PhoneScript silent = standin::defaultScript();
    // A 60-second connect delay keeps the stream from connecting for the rest of the test, so no
    // frame ever arrives.
    silent.connectDelayMs = 60000;
    standin::setScript(QStringLiteral("KS-EARLY"), silent);
    ZELPhoneControlItem *control = make(QStringLiteral("KS-EARLY"));
    control->onMouseEvent(1, QPointF(0.5, 0.5)); // no stream: dropped
    QCOMPARE(standin::journalCount(QStringLiteral("IKSCloudDataSource::SendTouchEvent")), 0);
    control->startPlay();
    // With a stream open but no frame yet, the frame size is unknown, so the touch is scaled
    // against zero and lands at 0,0.
    control->onMouseEvent(1, QPointF(0.5, 0.5));
    QCOMPARE(lastCall(QStringLiteral("IKSCloudDataSource::SendTouchEvent"), QStringLiteral("KS-EARLY")),
             (QVariantList{1, 1, QVariantList{0}, QVariantList{0}}));
}

void TstPhoneControlItem::failureCarriesItsCode_data()
{
    QTest::addColumn<QString>("code");
    // Codes are opaque strings to the control; the third lies outside the table, and only its
    // verbatim return is checked.
    QTest::newRow("network failure") << "100104001";
    QTest::newRow("unavailable phone") << "100211005";
    QTest::newRow("code outside the table") << "100666020";
}

void TstPhoneControlItem::failureCarriesItsCode()
{
    QFETCH(QString, code);
    const QString cid = QStringLiteral("KS-FAIL");
    PhoneScript failing = standin::defaultScript();
    failing.failCode = code;
    standin::setScript(cid, failing);
    ZELPhoneControlItem *control = make(cid);
    ControlLog log(control);
    control->startPlay();
    QVERIFY(log.waitFor(QStringLiteral("sigConnectFailed")));
    // The failure signal is the last event and carries the control's id, so nothing else is
    // emitted after it.
    QCOMPARE(log.events.last(), QStringLiteral("sigConnectFailed(7001)"));
    QCOMPARE(int(control->getConnectState()), 2);
    QCOMPARE(control->getErrCode(), code);
    // A failed start leaves the mode stopped, unlike a disconnection later in this file, which
    // keeps the play mode.
    QCOMPARE(control->mode(), int(ZELPhoneControlBase::ModeStopped));
    // The failed stream is released without waiting for anyone.
    QVERIFY(waitAllClear());
    // Releasing the failed stream must not clear the failed state or emit the failure a second
    // time.
    QCOMPARE(int(control->getConnectState()), 2);
    QCOMPARE(log.count(QStringLiteral("sigConnectFailed")), 1);
}

void TstPhoneControlItem::disconnectedStreamIsStartedAgain()
{
    const QString cid = QStringLiteral("KS-DROP");
    PhoneScript dropping = standin::defaultScript();
    // The phone drops with reason "5" after its third frame, but only on the first attempt, so the
    // retry can connect.
    dropping.events = {ScriptEvent::disconnect(QStringLiteral("5")).afterFrame(3).onAttempt(1)};
    standin::setScript(cid, dropping);
    ZELPhoneControlItem *control = make(cid);
    ControlLog log(control);
    control->startPlay();
    QVERIFY(log.waitFor(QStringLiteral("sigConnectFailed")));
    QCOMPARE(int(control->getConnectState()), 2);
    // The disconnection reason is not stored as an error code; the code stays empty because no
    // failure came first.
    QCOMPARE(control->getErrCode(), QString()); // a disconnection keeps the last failure's code
    QCOMPARE(control->mode(), int(ZELPhoneControlBase::ModePlay));

    // The retry of the device page asks for the same mode again.
    control->startPlay();
    // A second startPlay after a disconnection opens a new attempt instead of treating the mode as
    // already running.
    QCOMPARE(standin::phone(cid).attempts, 2);
    QTRY_COMPARE_WITH_TIMEOUT(int(control->getConnectState()), 1, kWaitMs);
    // The reconnect that succeeds emits no further failure.
    QCOMPARE(log.count(QStringLiteral("sigConnectFailed")), 1);
}

void TstPhoneControlItem::thumbnailToSyncKeepsTheConnection()
{
    const QString cid = QStringLiteral("KS-SWITCH");
    ZELPhoneControlItem *control = make(cid);
    ControlLog log(control);
    control->startAutoRefresh();
    QVERIFY(log.waitFor(QStringLiteral("sigConnected")));
    QTRY_COMPARE_WITH_TIMEOUT(int(control->getConnectState()), 1, kWaitMs);

    // Switching forms resizes the running stream, so the connected state never drops to 0 between
    // the two forms.
    control->startSync();
    QCOMPARE(int(control->getConnectState()), 1);
    QTRY_COMPARE_WITH_TIMEOUT(control->mode(), int(ZELPhoneControlBase::ModeSync), kWaitMs);
    QCOMPARE(int(control->getConnectState()), 1);
    // Only one player was ever created, showing the stream was reused and not reopened.
    QCOMPARE(standin::journalCount(QStringLiteral("IKSCloudPlayer::Create")), 1);
    QCOMPARE(lastCall(QStringLiteral("IKSCloudDisplay::SetOutputFormat"), cid), (QVariantList{1, 151, 268, 0}));
    const QVariantList update = lastCall(QStringLiteral("IKSCloudDataSource::UpdateStreamParams"), cid);
    // Sync keeps the stream and changes only its parameters, to 1000 ms latency and quality 0.3.
    QCOMPARE(update.value(0).toInt(), 1000);
    QCOMPARE(update.value(1).toFloat(), 0.3f);

    control->startAutoRefresh();
    QTRY_COMPARE_WITH_TIMEOUT(control->mode(), int(ZELPhoneControlBase::ModeThumbnail), kWaitMs);
    QCOMPARE(lastCall(QStringLiteral("IKSCloudDisplay::SetOutputFormat"), cid), (QVariantList{1, 216, 384, 0}));
    QCOMPARE(lastCall(QStringLiteral("IKSCloudDataSource::UpdateStreamParams"), cid).value(0).toInt(), 500);
    // Still the first connection attempt after going back to thumbnail; no reconnect happened at
    // any point.
    QCOMPARE(standin::phone(cid).attempts, 1);
    QCOMPARE(int(control->getConnectState()), 1);
}

void TstPhoneControlItem::touchesRightAfterAResizeLandWhereAimed_data()
{
    QTest::addColumn<QString>("resize");
    QTest::newRow("thumbnail to sync") << "sync";
    QTest::newRow("sync to thumbnail") << "thumbnail";
    QTest::newRow("zoom") << "zoom";
}

// The SDK places a touch on the frames it is asked for, so a stream switched
// or zoomed to another size takes touches on the new size at once, not only
// from its next frame on: a touch in sync mode can come right after the switch
// (here the phone sends no frame after it at all).
void TstPhoneControlItem::touchesRightAfterAResizeLandWhereAimed()
{
    QFETCH(QString, resize);
    const QString cid = QStringLiteral("KS-RESIZE");
    PhoneScript stalls = standin::defaultScript();
    // A reconnect that never ends freezes the stream after frame 3, so the frame size the control
    // last saw is older than the size just requested.
    stalls.reconnectDelayMs = 600000; // the frames stop after the third, for the rest of the test
    stalls.events = {ScriptEvent::reconnect().afterFrame(3)};
    standin::setScript(cid, stalls);
    ZELPhoneControlItem *control = make(cid);
    ControlLog log(control);
    // The stream first starts in the form opposite to the resize under test; the zoom case starts
    // as a thumbnail, since zoom only resizes thumbnails.
    runInItsThread(control, resize == QLatin1String("thumbnail") ? &ZELPhoneControlItem::startSyncInThread
                                                                 : &ZELPhoneControlItem::startAutoRefreshInThread);
    QTRY_COMPARE_WITH_TIMEOUT(standin::phone(cid).framesDelivered, qint64(3), kWaitMs);
    QVERIFY(log.waitFor(QStringLiteral("updateImg")));
    // Waiting for the reconnect callback makes sure the stream has stalled before the resize.
    QTRY_COMPARE_WITH_TIMEOUT(standin::journalCount(QStringLiteral("IKSCloudDataSourceCallback::OnReconnectingWithReason")), 1,
                              kWaitMs);

    if (resize == QLatin1String("sync"))
        runInItsThread(control, &ZELPhoneControlItem::startSyncInThread);
    else if (resize == QLatin1String("thumbnail"))
        runInItsThread(control, &ZELPhoneControlItem::startAutoRefreshInThread);
    else
        control->setRatio(0.5);
    // A resize keeps the first attempt; it never opens a new one.
    QCOMPARE(standin::phone(cid).attempts, 1); // the same stream, resized
    control->onMouseEvent(1, QPointF(0.5, 0.25));
    control->onMouseEvent(2, QPointF(0.5, 0.25));
    const QList<standin::TouchRecord> touches = standin::phone(cid).touches;
    QCOMPARE(touches.size(), 2);
    for (const standin::TouchRecord &touch : touches) {
        // The phone records touches as fractions of its screen, so a touch aimed at 0.5,0.25 must
        // land there within 2% whatever size the frames have.
        QVERIFY2(qAbs(touch.nx - 0.5) < 0.02 && qAbs(touch.ny - 0.25) < 0.02,
                 qPrintable(QStringLiteral("(%1, %2)").arg(touch.nx).arg(touch.ny)));
    }
    // No frame arrived after the resize, so the touches above were placed without any new frame
    // size.
    QCOMPARE(standin::phone(cid).framesDelivered, qint64(3));
}

void TstPhoneControlItem::zoomResizesThumbnailsButNotThePlayer()
{
    const QString cid = QStringLiteral("KS-ZOOM");
    ZELPhoneControlItem *control = make(cid);
    runInItsThread(control, &ZELPhoneControlItem::startAutoRefreshInThread);
    control->setRatio(0.2);
    // Zooming a running thumbnail resizes it at once: 216x384 times 0.2 gives 43x77.
    QCOMPARE(lastCall(QStringLiteral("IKSCloudDisplay::SetOutputFormat"), cid), (QVariantList{1, 43, 77, 0}));
    const QVariantList update = lastCall(QStringLiteral("IKSCloudDataSource::UpdateStreamParams"), cid);
    QCOMPARE(update.value(0).toInt(), 1000);
    // The zoomed update carries 1000 ms latency and quality 0.08, which is 0.4 times 0.2.
    QCOMPARE(update.value(1).toFloat(), 0.08f);

    standin::clearJournal();
    // Setting the same ratio again sends nothing to the SDK.
    control->setRatio(0.2); // unchanged: nothing
    QCOMPARE(standin::journalCount(QStringLiteral("IKSCloudDisplay::SetOutputFormat")), 0);

    control->startPlay();
    standin::clearJournal();
    // While the player runs, the zoom is only stored and sends nothing.
    control->setRatio(0.5);
    QCOMPARE(standin::journalCount(QStringLiteral("IKSCloudDisplay::SetOutputFormat")), 0);
    QCOMPARE(standin::journalCount(QStringLiteral("IKSCloudDataSource::UpdateStreamParams")), 0);
    QCOMPARE(control->ratio(), 0.5);
    // The next thumbnail start uses it.
    runInItsThread(control, &ZELPhoneControlItem::startAutoRefreshInThread);
    // The stored ratio applies at the next thumbnail start: 216x384 times 0.5 gives 108x192.
    QCOMPARE(lastCall(QStringLiteral("IKSCloudDisplay::SetOutputFormat"), cid), (QVariantList{1, 108, 192, 0}));
}

void TstPhoneControlItem::startingPlayTwiceOpensOneStream()
{
    const QString cid = QStringLiteral("KS-TWICE");
    ZELPhoneControlItem *control = make(cid);
    runInItsThread(control, &ZELPhoneControlItem::startAutoRefreshInThread);
    // A second thumbnail start in the same form reuses the stream.
    runInItsThread(control, &ZELPhoneControlItem::startAutoRefreshInThread);
    QCOMPARE(standin::journalCount(QStringLiteral("IKSCloudPlayer::Create")), 1);
    // From thumbnail to player: the running player is stopped at once and replaced.
    control->startPlay();
    control->startPlay();
    // The move from thumbnail to player adds one player, and the repeated startPlay adds none.
    QCOMPARE(standin::journalCount(QStringLiteral("IKSCloudPlayer::Create")), 2);
    const auto stops = standin::journal(QStringLiteral("IKSCloudPlayer::Stop"), cid);
    QVERIFY(!stops.isEmpty());
    // The thumbnail player is stopped on the calling thread during the switch, not handed to a
    // destroy thread first.
    QCOMPARE(stops.first().thread, QThread::currentThreadId());
    // The replacement stream uses the player's 200 ms latency, not the thumbnail's 500 ms.
    QCOMPARE(lastPlayParams(cid).value(QStringLiteral("latencyMs")).toInt(), 200);
}

void TstPhoneControlItem::phoneEventsBecomeSignals()
{
    const QString cid = QStringLiteral("KS-EVENTS");
    ZELPhoneControlItem *control = make(cid);
    ControlLog log(control);
    control->startPlay();
    QVERIFY(log.waitFor(QStringLiteral("sigConnected")));

    standin::trigger(cid, ScriptEvent::clipboard(QStringLiteral("手机上复制的")));
    QVERIFY(log.waitFor(QStringLiteral("sigCopyToClipBoard")));
    QCOMPARE(log.lastClipboard, QStringLiteral("手机上复制的"));
    standin::trigger(cid, ScriptEvent::imeStart());
    QVERIFY(log.waitFor(QStringLiteral("sigStartIM")));
    standin::trigger(cid, ScriptEvent::imeStop());
    QVERIFY(log.waitFor(QStringLiteral("sigStopIM")));
    // The flag picks the capture format: true gives a JPEG that must decode, and false gives PNG.
    standin::trigger(cid, ScriptEvent::capture(true));
    QVERIFY(log.waitFor(QStringLiteral("sigCapture")));
    QCOMPARE(log.lastCaptureFormat, QStringLiteral("jpg"));
    QVERIFY(!QImage::fromData(log.lastCapture, "JPG").isNull());
    standin::trigger(cid, ScriptEvent::capture(false));
    // The count of 2 waits for the second capture, not the one already logged.
    QVERIFY(log.waitFor(QStringLiteral("sigCapture"), 2));
    QCOMPARE(log.lastCaptureFormat, QStringLiteral("png"));

    // screenShort returns 0 when a stream can take the shot, which is then delivered as
    // sigCaptureImg, and 1 for a control that never started.
    QCOMPARE(control->screenShort(), 0);
    QVERIFY(log.waitFor(QStringLiteral("sigCaptureImg")));
    ZELPhoneControlItem *idle = make(QStringLiteral("KS-IDLE"));
    QCOMPARE(idle->screenShort(), 1);
}

void TstPhoneControlItem::stopReleasesOnADestroyThread()
{
    const QString cid = QStringLiteral("KS-STOP");
    ZELPhoneControlItem *control = make(cid);
    ControlLog log(control);
    control->startPlay();
    QVERIFY(log.waitFor(QStringLiteral("updateImg")));
    control->stop();
    // The second stop finds no SDK objects left and changes nothing.
    control->stop(); // nothing left to hand over
    QCOMPARE(int(control->getConnectState()), 0);
    QCOMPARE(control->mode(), int(ZELPhoneControlBase::ModeStopped));
    QVERIFY(waitAllClear());
    const auto stops = standin::journal(QStringLiteral("IKSCloudPlayer::Stop"), cid);
    QCOMPARE(stops.size(), 1);
    // The release runs on a destroy thread, named with the "zel-destory-" prefix, so stop() never
    // waits for the SDK to stop.
    QVERIFY(stops.first().threadName.startsWith(QLatin1String("zel-destory-")));
    const auto gone = standin::journal(QStringLiteral("IKSCloudPlayer::~IKSCloudPlayer"), cid);
    QCOMPARE(gone.size(), 1);
    // The player is destroyed on the same thread that stopped it.
    QCOMPARE(gone.first().thread, stops.first().thread);
    // Data source callbacks outlive stop; one is expected per control this test made.
    QCOMPARE(standin::liveObjectCount(QStringLiteral("IKSCloudDataSourceCallback")), int(m_controls.size()));
}

void TstPhoneControlItem::failuresWhileTheViewStopsNeverDeadlock()
{
    // Every attempt fails at once while this thread keeps starting and
    // stopping the stream, so failure callbacks run while stop() detaches.
    const QString cid = QStringLiteral("KS-RACE");
    PhoneScript failing = standin::defaultScript();
    // Failing with no delay makes the failure callbacks race with the stop that comes right after
    // each start.
    failing.connectDelayMs = 0;
    failing.failCode = QStringLiteral("100104002");
    standin::setScript(cid, failing);
    // A deadlock would end the program at the stand-ins' detach limit.
    ZELPhoneControlItem *control = make(cid);
    // 100 rounds; every third one also switches to thumbnail in the control's thread, and each
    // round sends a touch before stopping.
    for (int i = 0; i < 100; ++i) {
        control->startPlay();
        if (i % 3 == 0)
            runInItsThread(control, &ZELPhoneControlItem::startAutoRefreshInThread);
        control->onMouseEvent(1, QPointF(0.5, 0.5));
        control->stop();
    }
    QVERIFY(waitAllClear());
    QCOMPARE(standin::violations(), QStringList());
}

QTEST_GUILESS_MAIN(TstPhoneControlItem)
namespace {

// Log messages may come from SDK callback threads, so both the handler and the checks take this
// lock.
QMutex g_logMutex;
QStringList g_log;

void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QMutexLocker lock(&g_logMutex);
    // Lines take the form "type category message", with the type as its number, so a prefix check
    // on a line reads its level.
    g_log << QStringLiteral("%1 %2 %3").arg(type).arg(QLatin1String(context.category), message);
}

} // namespace

void TstPhoneControlItem::defaultLogHoldsNoInputAndNoAccessKey()
{
    // An empty rule set restores Qt's default filtering, under which debug output of these
    // categories is off.
    QLoggingCategory::setFilterRules(QString()); // what a user's machine runs with
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    ZELPhoneControlItem *control = make(QStringLiteral("log-check"));
    ControlLog log(control);
    control->startPlay();
    const bool streamed = log.waitFor(QStringLiteral("updateImg"));
    control->onMouseEvent(1, QPointF(0.5, 0.5));
    control->onMouseEvent(2, QPointF(0.5, 0.5));
    control->onKeyEvent(1, 0x41);
    control->onKeyEvent(3, 4081);
    control->onInputString("typed by the user");
    control->stop();
    // The previous handler is restored before any check, so a failing QVERIFY2 cannot leave the
    // capture installed.
    qInstallMessageHandler(previous);
    QVERIFY(streamed);

    QMutexLocker lock(&g_logMutex);
    for (const QString &line : qAsConst(g_log)) {
        QVERIFY2(!line.contains(QLatin1String(kAccessKey)), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1String("typed by the user")), qPrintable(line));
        // Nothing from the input category may reach the log at all under default rules.
        QVERIFY2(!line.contains(QLatin1String("zel.phonecontrol.input")), qPrintable(line));
        // Routine lines of the library are debug output, off by default.
        if (line.contains(QLatin1String(" zel.")))
            QVERIFY2(line.startsWith(QString::number(QtWarningMsg)), qPrintable(line));
    }
    // g_log is shared across tests, so it is emptied for the next capture.
    g_log.clear();
}

// Warnings are failures: a thumbnail start, also one that ends a player's
// stream, is routine and leaves a debug line only.
void TstPhoneControlItem::thumbnailStartIsRoutine()
{
    const QString cid = QStringLiteral("KS-THUMB-LOG");
    // Debug output is turned on only for zel.phonecontrol, so the routine start lines become
    // visible to the check below.
    QLoggingCategory::setFilterRules(QStringLiteral("zel.phonecontrol.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    ZELPhoneControlItem *control = make(cid);
    ControlLog log(control);
    runInItsThread(control, &ZELPhoneControlItem::startAutoRefreshInThread); // from stopped
    const bool thumbnail = log.waitFor(QStringLiteral("sigConnected"));
    control->startPlay();
    // Each start is awaited by its own count of sigConnected, 1, 2 and 3, because the log keeps
    // every event.
    const bool played = log.waitFor(QStringLiteral("sigConnected"), 2);
    runInItsThread(control, &ZELPhoneControlItem::startAutoRefreshInThread); // from the player's stream
    const bool thumbnailAgain = log.waitFor(QStringLiteral("sigConnected"), 3);
    control->stop();
    qInstallMessageHandler(previous);
    // The filter rules are reset so debug output does not leak into later tests.
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(thumbnail && played && thumbnailAgain);

    QMutexLocker lock(&g_logMutex);
    int startLines = 0;
    for (const QString &line : qAsConst(g_log)) {
        // The trailing space matches the category itself only, not its subcategories such as the
        // input one.
        if (!line.contains(QLatin1String(" zel.phonecontrol ")))
            continue;
        QVERIFY2(!line.startsWith(QString::number(QtWarningMsg)), qPrintable(line));
        if (line.startsWith(QString::number(QtDebugMsg)) && line.contains(cid) && line.contains(QLatin1String("thumbnail")))
            ++startLines;
    }
    // At least the two thumbnail starts, from stopped and from the player, each leave a debug line
    // naming the phone.
    QVERIFY2(startLines >= 2, qPrintable(g_log.join(QLatin1Char('\n'))));
    g_log.clear();
}

void TstPhoneControlItem::stopChangesNothingBeforeItHasTheAdapterLock()
{
    // Holdable exposes the adapter lock so the helper can hold it while stop() runs; the control
    // is registered for cleanup like any other.
    auto *control = new Holdable<ZELPhoneControlItem>(nullptr, 7002, 1, QStringLiteral("held"), QLatin1String(kAccount));
    m_controls << control;
    // The helper returns an empty string on success, or a description of what stop changed before
    // it took the lock.
    const QString failure = stopWaitsForTheLock(control, control->adapterLock());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(waitAllClear());
}

#include "tst_phonecontrolitem.moc"
