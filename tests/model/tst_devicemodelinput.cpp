// Input routing and sync mode of the device model: which phones an input
// reaches (single phone, repeat flag, sync operation on and off), what each
// input becomes on a control object, the view settings the control objects
// take, and how sync mode starts, changes its main phone and stops.
#include "apifixture.h"
#include "failedinit.h"
#include "modelfixture.h"
#include "testcontrol.h"
#include "zelconfig.h"
#include "zeldevicemodel.h"
#include "zellogicthreadpool.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include <memory>

using modeltest::TestControl;

namespace {

// Phones init() ticks as operated, in ascending id, so a row can compare its list with receivers()
// directly. n1 is operated too, but has no control object, so it never shows up in receivers().
const QStringList kOperated{"a1", "a2", "a3"};

// Waits until the control object's thread has run what was queued to it so far.
void drain(QObject *control)
{
    // BlockingQueuedConnection blocks the caller until the empty lambda has run in the control
    // object's thread. Queued calls run in order, so everything queued there before it has run
    // too. Calling it with an object that lives in the calling thread would deadlock.
    QMetaObject::invokeMethod(control, [] {}, Qt::BlockingQueuedConnection);
}

} // namespace

// QtTest runs each private slot between init() and cleanup(), once per data row. Every test starts
// from the same state: a1, a2, a3 and n1 operated, n1 refused a control object, b1 given one
// without being operated, b2 with none, and a known clipboard text.
class TstDeviceModelInput : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any test, on the model singleton that every test shares.
    void initTestCase();
    // Runs before every test function and every data row, so the factory and stored phones are new
    // each time.
    void init();
    void cleanup();

    void inputReachesThePhonesOfTheRepeatRule_data();
    void inputReachesThePhonesOfTheRepeatRule();
    void eachInputBecomesItsAction_data();
    void eachInputBecomesItsAction();
    void shortFormsMakeTheControlObjectAndNeverRepeat();
    void longFormOfAnEmptyTextSendsNothing();
    void pasteReachesOtherPhonesOnlyWithSyncOperation_data();
    void pasteReachesOtherPhonesOnlyWithSyncOperation();
    void emptyClipboardPastesNothing();
    void ratioReachesEveryControlObjectOnce();
    void ratioOfTheZoomRangeReachesTheControlObjects_data();
    void ratioOfTheZoomRangeReachesTheControlObjects();
    void orientationForLaterOrForOnePhone();
    void screenShortReportsWhetherThereWasAFrame();

    void startSyncWithoutSelectionDoesNothing();
    void startSyncPlaysTheMainAndSyncsOnlyTheOperatedPhones();
    void startSyncLeavesOutPhonesNeitherOperatedNorPlaying();
    void followerAlreadyInSyncKeepsItsStream();
    void syncStartAsksOncePerFollower();
    void changingTheMainPhoneHandsTheFormerOneOver();
    void formerMainThatIsNoLongerOperatedIsReleased();
    void stopSyncStopsEverySyncStream();
    void stopSyncEndsTheMainPhoneOfItsRun();
    void stopRightAfterStartLeavesNothingStreaming();
    void mainPhoneFollowsTheOperatedSet();

private:
    // Gives null while the factory has made no object for cid, so "!control(...)" checks that none
    // exists.
    TestControl *control(const QString &cid) const { return m_factory->control(cid); }
    // The phones that got a call starting with prefix, in ascending id.
    QStringList receivers(const QString &prefix) const;
    // Resets the logs of every phone that can own a control object, so each check sees only the
    // calls the test itself caused.
    void clearCalls();
    // Mode changes run in the control threads, so a test polls for them instead of reading the
    // mode at once.
    bool waitForMode(const QString &cid, int mode);

    // Checked once in initTestCase.
    testkit::TempAppFolder m_folder;
    // The singleton outlives every test, which is why cleanup() resets its ratio, orientation and
    // sync main id.
    ZELDeviceModel *m_model = nullptr;
    // A new factory per test, so counts such as made() start at zero.
    std::unique_ptr<modeltest::TestControlFactory> m_factory;
};

void TstDeviceModelInput::initTestCase()
{
    // A folder that isn't valid fails the whole run before the model singleton is taken.
    QVERIFY(m_folder.isValid());
    // Registered before the thread pool starts and before config and model set up.
    LogicStruct::registerMetaTypes();
    ZELLogicThreadPool::instance()->init();
    ZELConfig::instance()->initConfig();
    ZELConfig::instance()->initUserConfig(QStringLiteral("tester"));
    // Taken last, after the pool and config it is built on are ready.
    m_model = ZELDeviceModel::instance();
}

void TstDeviceModelInput::init()
{
    // Qt runs no cleanup() after a failed init(): a factory still here is the
    // one of a row whose init() failed, and that row is ended first.
    if (m_factory)
        cleanup();
    // A new factory, so the counts of made objects restart from zero.
    m_factory.reset(new modeltest::TestControlFactory);
    // n1 is operated but gets no control object. This lets the rows check operated phones that
    // have no object.
    m_factory->refuse("n1"); // operated, yet without a control object
    // b2 alone has 5, the value selectDevice later takes when a test ticks it; the rest share 1.
    apitest::storePhones({{"a1", 1}, {"a2", 1}, {"a3", 1}, {"n1", 1}, {"b1", 1}, {"b2", 5}});
    for (const QString &cid : kOperated)
        m_model->selectDevice(1, cid, true);
    m_model->selectDevice(1, "n1", true);
    // getControl makes b1's object on demand; b1 is not operated.
    QVERIFY(m_model->getControl("b1")); // a control object of a phone that is not operated
    // A fixed text, so every paste logs as "paste from the desktop".
    QGuiApplication::clipboard()->setText(QStringLiteral("from the desktop"));
    // Checked last: a failing row still leaves the factory, and the next init() cleans it up
    // first.
    QVERIFY2(!testkit::firstInitFails(), "ZEL_FAIL_FIRST_INIT");
}

void TstDeviceModelInput::cleanup()
{
    // The model lets go of its control objects before the factory is reset.
    m_model->destory();
    apitest::Environment::clearModels();
    // Reset because ratioReachesEveryControlObjectOnce expects a new test to start at 1.0, where
    // setting 1.0 sends nothing.
    m_model->setShowRatio(1.0);
    m_model->setHortial(false, QString());
    m_factory.reset();
    // Runs the deferred deletions now, so no object from this test outlives it into the next one.
    QCoreApplication::processEvents(); // deferred deletions
    // Cleared so the next startSync picks its main phone afresh rather than the previous test's.
    ZELConfig::instance()->setMainSyncPhoneId(QString());
}

QStringList TstDeviceModelInput::receivers(const QString &prefix) const
{
    QStringList out;
    // A fixed ascending order. A phone appears once per matching call, so duplicate deliveries
    // show. n1 is left out because it never has an object.
    for (const QString &cid : QStringList{"a1", "a2", "a3", "b1", "b2"}) {
        if (TestControl *c = control(cid)) {
            const int n = c->count(prefix);
            for (int i = 0; i < n; ++i)
                out << cid;
        }
    }
    return out;
}

void TstDeviceModelInput::clearCalls()
{
    for (const QString &cid : QStringList{"a1", "a2", "a3", "b1", "b2"})
        if (TestControl *c = control(cid))
            c->clearCalls();
}

bool TstDeviceModelInput::waitForMode(const QString &cid, int mode)
{
    // control(cid) is checked first because the object may be made only while waiting; the wait
    // gives up after 30 s.
    return QTest::qWaitFor([&] { return control(cid) && control(cid)->mode() == mode; }, 30000);
}

// Repeat sends the input to every operated phone plus the target. Sync operation widens it only
// when the target is operated. An unknown or object-less target leaves just the operated phones
// that have objects.
void TstDeviceModelInput::inputReachesThePhonesOfTheRepeatRule_data()
{
    QTest::addColumn<bool>("syncOperate");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<QString>("cid");
    QTest::addColumn<QStringList>("reached");

    QTest::newRow("single, operated") << false << false << "a2" << QStringList{"a2"};
    QTest::newRow("single, not operated") << false << false << "b1" << QStringList{"b1"};
    QTest::newRow("sync operation, operated") << true << false << "a2" << kOperated;
    QTest::newRow("sync operation, not operated") << true << false << "b1" << QStringList{"b1"};
    QTest::newRow("repeat, operated") << false << true << "a2" << kOperated;
    QTest::newRow("repeat, not operated") << false << true << "b1" << QStringList{"a1", "a2", "a3", "b1"};
    QTest::newRow("repeat, no such phone") << false << true << "zz" << kOperated;
    QTest::newRow("repeat, operated without control object") << false << true << "n1" << kOperated;
    QTest::newRow("sync operation, operated without control object") << true << false << "n1" << kOperated;
    QTest::newRow("both") << true << true << "a3" << kOperated;
}

void TstDeviceModelInput::inputReachesThePhonesOfTheRepeatRule()
{
    QFETCH(bool, syncOperate);
    QFETCH(bool, repeat);
    QFETCH(QString, cid);
    m_model->setSyncOperate(syncOperate);
    clearCalls();

    // Calls pile up across the four inputs, and each prefix counts only its own kind.
    m_model->mouseEvent(QEvent::MouseButtonPress, QPointF(0.5, 0.5), cid, repeat);
    QTEST(receivers("mouse"), "reached");
    m_model->onKeyEvent(Qt::Key_A, false, cid, repeat);
    QTEST(receivers("key"), "reached");
    m_model->inputString("abc", cid, repeat);
    QTEST(receivers("text"), "reached");
    m_model->back(cid, repeat);
    // "key 3 4082" leaves out the earlier "key 1 65" call, so only back is counted.
    QTEST(receivers("key 3 4082"), "reached");
}

void TstDeviceModelInput::eachInputBecomesItsAction_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("call");
    // Double click below logs the same call as release. Key presses log "key 1", releases "key 2",
    // and the buttons "key 3" plus their code.
    QTest::newRow("press") << "press" << "mouse 1 0.25,0.75";
    QTest::newRow("move") << "move" << "mouse 3 0.25,0.75";
    QTest::newRow("release") << "release" << "mouse 2 0.25,0.75";
    QTest::newRow("double click") << "double" << "mouse 2 0.25,0.75";
    QTest::newRow("key pressed") << "keydown" << "key 1 65";
    QTest::newRow("key released") << "keyup" << "key 2 65";
    QTest::newRow("home") << "home" << "key 3 4081";
    QTest::newRow("back") << "back" << "key 3 4082";
    QTest::newRow("menu") << "menu" << "key 3 4083";
    QTest::newRow("volume up") << "up" << "key 3 4084";
    QTest::newRow("volume down") << "down" << "key 3 4085";
    QTest::newRow("text") << "text" << "text 你好 ok";
}

void TstDeviceModelInput::eachInputBecomesItsAction()
{
    QFETCH(QString, input);
    clearCalls();
    // The control object gets the same normalised point.
    const QPointF pos(0.25, 0.75); // passed on as it is, normalised
    const QString cid = "a1";
    if (input == "press")
        m_model->mouseEvent(QEvent::MouseButtonPress, pos, cid, false);
    else if (input == "move")
        m_model->mouseEvent(QEvent::MouseMove, pos, cid, false);
    else if (input == "release")
        m_model->mouseEvent(QEvent::MouseButtonRelease, pos, cid, false);
    else if (input == "double")
        m_model->mouseEvent(QEvent::MouseButtonDblClick, pos, cid, false);
    else if (input == "keydown")
        m_model->onKeyEvent(65, false, cid, false);
    else if (input == "keyup")
        m_model->onKeyEvent(65, true, cid, false);
    else if (input == "home")
        m_model->home(cid, false);
    else if (input == "back")
        m_model->back(cid, false);
    else if (input == "menu")
        m_model->menu(cid, false);
    else if (input == "up")
        m_model->addVoice(cid, false);
    else if (input == "down")
        m_model->reduceVoice(cid, false);
    else
        m_model->inputString(QStringLiteral("你好 ok").toStdString(), cid, false);
    // Fetched after the input is sent; a QFETCH can come anywhere in the function.
    QFETCH(QString, call);
    // Exactly one call: the input adds nothing else, such as a ratio or a play.
    QCOMPARE(control(cid)->calls(), QStringList{call});
}

void TstDeviceModelInput::shortFormsMakeTheControlObjectAndNeverRepeat()
{
    // Sync operation is on, yet the short forms without a repeat argument still reach only a2, as
    // checked below.
    m_model->setSyncOperate(true);
    clearCalls();
    m_model->mouseEvent(QEvent::MouseMove, QPointF(0.1, 0.2), QStringLiteral("a2"));
    m_model->home(QStringLiteral("a2"));
    m_model->back(QStringLiteral("a2"));
    m_model->menu(QStringLiteral("a2"));
    m_model->onKeyEvent(13, true, QStringLiteral("a2"));
    // An empty text in the short form still logs "text ", unlike the long form in
    // longFormOfAnEmptyTextSendsNothing.
    m_model->inputString(std::string(), QStringLiteral("a2"));
    m_model->pasteText(QStringLiteral("a2"));
    QCOMPARE(control("a2")->calls(), (QStringList{"mouse 3 0.1,0.2", "key 3 4081", "key 3 4082", "key 3 4083",
                                                   "key 2 13", "text ", "paste from the desktop"}));
    // Seven calls in all, every one of them on a2: none reached another phone.
    QCOMPARE(receivers("").count(QStringLiteral("a2")), 7);
    QCOMPARE(receivers("").size(), 7);

    // b2 is neither operated nor asked for, so it has no object yet.
    QVERIFY(!control("b2"));
    m_model->home(QStringLiteral("b2")); // made on demand
    QVERIFY(control("b2"));
    QCOMPARE(control("b2")->calls(), QStringList{"key 3 4081"});
    // An unknown or empty id must return without making anything; nothing more is asserted.
    m_model->home(QStringLiteral("unknown"));
    m_model->home(QString());
}

void TstDeviceModelInput::longFormOfAnEmptyTextSendsNothing()
{
    clearCalls();
    // With repeat on, an empty text reaches no phone, not even a1.
    m_model->inputString(std::string(), "a1", true);
    QVERIFY(receivers("").isEmpty());
}

void TstDeviceModelInput::pasteReachesOtherPhonesOnlyWithSyncOperation_data()
{
    QTest::addColumn<bool>("syncOperate");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<QString>("cid");
    QTest::addColumn<QStringList>("reached");
    // Repeat alone does not spread a paste; only sync operation on an operated phone does.
    QTest::newRow("Ctrl+V in a player") << false << true << "a2" << QStringList{"a2"};
    QTest::newRow("Ctrl+V in a player of a phone not operated") << false << true << "b1" << QStringList{"b1"};
    QTest::newRow("sync operation on") << true << true << "a2" << kOperated;
    QTest::newRow("sync operation on, phone not operated") << true << true << "b1" << QStringList{"b1"};
}

void TstDeviceModelInput::pasteReachesOtherPhonesOnlyWithSyncOperation()
{
    QFETCH(bool, syncOperate);
    QFETCH(bool, repeat);
    QFETCH(QString, cid);
    m_model->setSyncOperate(syncOperate);
    clearCalls();
    m_model->pasteText(cid, repeat);
    QTEST(receivers("paste from the desktop"), "reached");
    // Paste is the only kind of call sent.
    QCOMPARE(receivers(""), receivers("paste"));
}

void TstDeviceModelInput::emptyClipboardPastesNothing()
{
    // With an empty clipboard, neither form of pasteText sends anything, even with sync operation
    // on.
    QGuiApplication::clipboard()->clear();
    m_model->setSyncOperate(true);
    clearCalls();
    m_model->pasteText("a1", true);
    m_model->pasteText(QStringLiteral("a1"));
    QVERIFY(receivers("").isEmpty());
}

void TstDeviceModelInput::ratioReachesEveryControlObjectOnce()
{
    // Played before clearCalls, so its "play" call is gone and only ratio calls remain.
    m_model->startPlay("a1");
    clearCalls();
    m_model->setShowRatio(1.0); // the ratio a new model starts with
    QVERIFY(receivers("ratio").isEmpty());
    m_model->setShowRatio(0.5);
    // The same ratio twice reaches each object once, as the list below has each phone once.
    m_model->setShowRatio(0.5);
    QCOMPARE(receivers("ratio 0.5"), (QStringList{"a1", "a2", "a3", "b1"})); // the playing a1 too
    // An object made afterwards takes the stored ratio instead of getting a call.
    QVERIFY(m_model->getControl("b2"));
    QCOMPARE(control("b2")->ratio(), 0.5);
}

void TstDeviceModelInput::ratioOfTheZoomRangeReachesTheControlObjects_data()
{
    QTest::addColumn<double>("given");
    QTest::newRow("30 %") << 0.3;
    QTest::newRow("75 %") << 0.75;
    QTest::newRow("100 %") << 1.0;
}

void TstDeviceModelInput::ratioOfTheZoomRangeReachesTheControlObjects()
{
    QFETCH(double, given);
    // 0.5 is set first so that every row, 1.0 included, differs from the stored ratio that
    // cleanup() left at 1.0.
    m_model->setShowRatio(0.5);
    m_model->setShowRatio(given);
    QCOMPARE(control("a1")->ratio(), given);
    QVERIFY(m_model->getControl("b2"));
    QCOMPARE(control("b2")->ratio(), given); // made afterwards
}

void TstDeviceModelInput::orientationForLaterOrForOnePhone()
{
    // With no id, only objects made later take the orientation; the four existing ones keep
    // portrait.
    m_model->setHortial(true, QString());
    for (const QString &cid : QStringList{"a1", "a2", "a3", "b1"})
        QVERIFY(!control(cid)->isHortial());
    QVERIFY(m_model->getControl("b2"));
    QVERIFY(control("b2")->isHortial());

    // With an id, only that phone's object turns; a3 stays as it was.
    m_model->setHortial(true, "a2");
    QVERIFY(control("a2")->isHortial());
    QVERIFY(!control("a3")->isHortial());
    m_model->setHortial(false, "b2");
    QVERIFY(!control("b2")->isHortial());
    // An unknown id makes no object for it.
    m_model->setHortial(true, "unknown"); // makes nothing
    QCOMPARE(m_factory->made("unknown"), 0);
}

void TstDeviceModelInput::screenShortReportsWhetherThereWasAFrame()
{
    // -1 with no object (unknown, or n1 refused one), 1 with an object but no frame, and 0 with a
    // frame, which also emits sigCaptureImg once with a picture of the frame's size.
    QCOMPARE(m_model->screenShort("unknown"), -1);
    QCOMPARE(m_model->screenShort("n1"), -1);
    QCOMPARE(m_model->screenShort("a1"), 1);
    QImage frame(72, 128, QImage::Format_ARGB32);
    frame.fill(Qt::darkCyan);
    control("a1")->showFrame(frame);
    QSignalSpy captured(control("a1"), &ZELPhoneControlBase::sigCaptureImg);
    QCOMPARE(m_model->screenShort("a1"), 0);
    QCOMPARE(captured.count(), 1);
    QCOMPARE(captured.at(0).at(0).value<QImage>().size(), frame.size());
}

void TstDeviceModelInput::startSyncWithoutSelectionDoesNothing()
{
    // Clears the selection, so a1 and a2 below are operated but not selected.
    m_model->cancelSelect();
    m_model->addOperateDevice(QStringList{"a1", "a2"}); // operated, none selected
    QSignalSpy started(m_model, &ZELDeviceModel::sigStartPlay);
    m_model->startSync();
    QCOMPARE(started.count(), 0);
    QVERIFY(!m_model->isDevicePlaying("a1"));
    // Input on a1 is not shared with other phones.
    QCOMPARE(m_model->getSharkDevices("a1"), QStringList{"a1"});
}

void TstDeviceModelInput::startSyncPlaysTheMainAndSyncsOnlyTheOperatedPhones()
{
    // b1 plays without being operated; b2 is ticked and then plays.
    m_model->startPlay("b1"); // a player of a phone that is not operated
    m_model->selectDevice(5, "b2", true);
    m_model->startPlay("b2"); // a player of an operated phone
    clearCalls();
    QSignalSpy started(m_model, &ZELDeviceModel::sigStartPlay);
    m_model->startSync();

    // With no main id stored, the smallest operated id becomes the main one.
    QCOMPARE(ZELConfig::instance()->getSyncMainId(), QStringLiteral("a1")); // the smallest operated id
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.at(0).at(0).toString(), QStringLiteral("a1"));
    QVERIFY(m_model->isDevicePlaying("a1"));
    // The followers switch to sync in their control threads, so the test waits for each.
    QVERIFY(waitForMode("a2", ZELPhoneControlBase::ModeSync));
    QVERIFY(waitForMode("a3", ZELPhoneControlBase::ModeSync));
    // Drained so every queued call has been logged before the logs are compared.
    for (const QString &cid : QStringList{"a1", "a2", "a3", "b1", "b2"})
        drain(control(cid));
    QCOMPARE(control("a1")->calls(), QStringList{"play"});
    QCOMPARE(control("a2")->calls(), QStringList{"sync"});
    QVERIFY(control("b1")->calls().isEmpty()); // not operated: its player keeps its stream
    QVERIFY(control("b2")->calls().isEmpty()); // open in a player: keeps its full stream
    QCOMPARE(control("b1")->mode(), int(ZELPhoneControlBase::ModePlay));
    // Sorted, and listing n1 although it has no object.
    QCOMPARE(m_model->getSharkDevices("a2"), (QStringList{"a1", "a2", "a3", "b2", "n1"}));

    // While sync runs, input on an operated phone reaches every operated phone.
    clearCalls();
    m_model->mouseEvent(QEvent::MouseButtonPress, QPointF(0.5, 0.5), QStringLiteral("a1"), false);
    // n1 is left out because it has no object, and b1 because it isn't operated.
    QCOMPARE(receivers("mouse"), (QStringList{"a1", "a2", "a3", "b2"}));
}

void TstDeviceModelInput::startSyncLeavesOutPhonesNeitherOperatedNorPlaying()
{
    // b1 has a control object (a view asked for it) but is not operated and
    // not open in a player.
    m_model->startSync();
    // Waiting on a2 means the sync start has run.
    QVERIFY(waitForMode("a2", ZELPhoneControlBase::ModeSync));
    drain(control("b1"));
    QVERIFY(control("b1")->calls().isEmpty());
    // b1 was never started.
    QCOMPARE(control("b1")->mode(), int(ZELPhoneControlBase::ModeStopped));
}

void TstDeviceModelInput::followerAlreadyInSyncKeepsItsStream()
{
    m_model->startSync();
    QVERIFY(waitForMode("a2", ZELPhoneControlBase::ModeSync));
    // a2 now reports connected. A later sync start must leave such a follower alone.
    control("a2")->connectWithFrame();
    QCOMPARE(int(control("a2")->getConnectState()), int(ZELPhoneControlBase::StateConnected));
    // Neither the plain start nor the one for a2 alone asks a2 again: it keeps one "sync" call and
    // stays connected.
    m_model->startSync();           // the sync page starts it again after a main change
    m_model->startSync(QStringLiteral("a2"));
    drain(control("a2"));
    QCOMPARE(control("a2")->calls(), QStringList{"sync"});
    QCOMPARE(int(control("a2")->getConnectState()), int(ZELPhoneControlBase::StateConnected));

    // A failed tile is started again.
    control("a2")->fail("100301002");
    m_model->startSync(QStringLiteral("a2"));
    QVERIFY(waitForMode("a2", ZELPhoneControlBase::ModeSync));
    drain(control("a2"));
    QCOMPARE(control("a2")->count("sync"), 2);
}

void TstDeviceModelInput::syncStartAsksOncePerFollower()
{
    // Operated anew, their making still queued to the control threads: the
    // sync start makes them itself.
    m_model->cancelSelect();
    {
        // Holds the control threads for this scope, so the making queued by selectDevice waits
        // until startSync has run. Each follower must still be asked for sync only once.
        modeltest::ControlThreadsHeld held;
        for (const QString &cid : kOperated)
            m_model->selectDevice(1, cid, true);
        m_model->startSync();
    }
    for (const QString &cid : QStringList{"a2", "a3"}) {
        QVERIFY(waitForMode(cid, ZELPhoneControlBase::ModeSync));
        drain(control(cid));
        QCOMPARE(control(cid)->asked(ZELPhoneControlBase::ModeSync), 1);
    }
}

void TstDeviceModelInput::changingTheMainPhoneHandsTheFormerOneOver()
{
    m_model->startSync();
    QVERIFY(waitForMode("a2", ZELPhoneControlBase::ModeSync));
    QSignalSpy stopped(m_model, &ZELDeviceModel::sigStopPlay);
    // a2 becomes main and plays, and the former main a1 goes to sync and leaves the playing list.
    m_model->changeDeviceToMain("a2", "a1");
    QCOMPARE(ZELConfig::instance()->getSyncMainId(), QStringLiteral("a2"));
    QVERIFY(m_model->isDevicePlaying("a2"));
    QVERIFY(!m_model->isDevicePlaying("a1"));
    QCOMPARE(control("a2")->mode(), int(ZELPhoneControlBase::ModePlay));
    QVERIFY(waitForMode("a1", ZELPhoneControlBase::ModeSync));
    // It left the playing list: views that track playing phones hear it.
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(stopped.at(0).at(0).toString(), QStringLiteral("a1"));
    // A repeated start keeps the new main rather than going back to the smallest id.
    m_model->startSync(); // as the sync page does after the change
    QCOMPARE(m_model->getMainSyncDeviceId(), QStringLiteral("a2"));

    // Stopping ends a2's play, which is the second sigStopPlay.
    m_model->stopSync();
    for (const QString &cid : kOperated) {
        drain(control(cid));
        QCOMPARE(control(cid)->mode(), int(ZELPhoneControlBase::ModeStopped));
        QVERIFY(!m_model->isDevicePlaying(cid));
    }
    QCOMPARE(stopped.count(), 2);
    QCOMPARE(stopped.at(1).at(0).toString(), QStringLiteral("a2"));
}

void TstDeviceModelInput::formerMainThatIsNoLongerOperatedIsReleased()
{
    m_model->startSync();
    // A QPointer turns null when the object is deleted, which the last check waits for.
    QPointer<TestControl> formerMain = control("a1");
    // It stays because it plays and is selected.
    m_model->deleteOperateDevice(QStringLiteral("a1")); // playing and selected: kept
    QVERIFY(formerMain);
    QSignalSpy stopped(m_model, &ZELDeviceModel::sigStopPlay);
    // a1 stops playing and is no longer operated, so it is released: status -1, then its object is
    // deleted.
    m_model->changeDeviceToMain("a2", "a1");
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(stopped.at(0).at(0).toString(), QStringLiteral("a1"));
    QVERIFY(!m_model->isDevicePlaying("a1"));
    QString err;
    QCOMPARE(m_model->getDeviceConnectStatus("a1", err), -1);
    QVERIFY(QTest::qWaitFor([&] { return formerMain.isNull(); }, 30000));
}

void TstDeviceModelInput::stopSyncStopsEverySyncStream()
{
    m_model->startSync();
    for (const QString &cid : QStringList{"a2", "a3"})
        QVERIFY(waitForMode(cid, ZELPhoneControlBase::ModeSync));
    m_model->stopSync();
    for (const QString &cid : kOperated) {
        drain(control(cid));
        QCOMPARE(control(cid)->mode(), int(ZELPhoneControlBase::ModeStopped));
    }
    QVERIFY(!m_model->isDevicePlaying("a1"));
    QCOMPARE(control("b1")->mode(), int(ZELPhoneControlBase::ModeStopped)); // never started

    // Sync operation and auto-refresh are off again.
    QCOMPARE(m_model->getSharkDevices("a2"), QStringList{"a2"});
    // Ticking b2 with auto-refresh off starts no stream.
    m_model->selectDevice(5, "b2", true);
    drain(control("b2"));
    QVERIFY(control("b2")->calls().isEmpty());
}

void TstDeviceModelInput::stopSyncEndsTheMainPhoneOfItsRun()
{
    // The main phone is unticked while sync runs: it plays and is selected,
    // so it keeps its control object. Leaving sync ends that phone's full
    // stream, not one of whichever phone would be the main one now.
    m_model->startSync();
    QVERIFY(waitForMode("a2", ZELPhoneControlBase::ModeSync));
    QPointer<TestControl> main = control("a1");
    // a1 still plays after it is unticked.
    m_model->deleteOperateDevice(QStringLiteral("a1"));
    QVERIFY(main);
    QVERIFY(m_model->isDevicePlaying("a1"));

    // Stopping ends a1, the main of this run, even though it is no longer operated; a1 is then
    // released.
    m_model->stopSync();
    QVERIFY(!m_model->isDevicePlaying("a1"));
    QString err;
    QCOMPARE(m_model->getDeviceConnectStatus("a1", err), -1); // not operated: released
    QVERIFY(QTest::qWaitFor([&] { return main.isNull(); }, testkit::kEventWaitMs));
    for (const QString &cid : QStringList{"a2", "a3"}) {
        drain(control(cid));
        QCOMPARE(control(cid)->mode(), int(ZELPhoneControlBase::ModeStopped));
    }
}

void TstDeviceModelInput::stopRightAfterStartLeavesNothingStreaming()
{
    // The followers' starts run queued in the control threads; a stop that
    // comes first must not be undone by them.
    for (int round = 0; round < 20; ++round) {
        m_model->startSync();
        m_model->stopSync();
        for (const QString &cid : kOperated) {
            drain(control(cid));
            QCOMPARE(control(cid)->mode(), int(ZELPhoneControlBase::ModeStopped));
        }
    }
}

void TstDeviceModelInput::mainPhoneFollowsTheOperatedSet()
{
    // Set in config directly; the model reads it back as the main phone.
    ZELConfig::instance()->setMainSyncPhoneId("a3");
    QCOMPARE(m_model->getMainSyncDeviceId(), QStringLiteral("a3"));
    // When the main phone stops being operated, the main moves to the smallest operated id and is
    // written back to config.
    m_model->deleteOperateDevice(QStringLiteral("a3"));
    QCOMPARE(m_model->getMainSyncDeviceId(), QStringLiteral("a1"));
    QCOMPARE(ZELConfig::instance()->getSyncMainId(), QStringLiteral("a1"));
    // With nothing operated, the model reports no main, while config keeps the last one, a1.
    m_model->deleteAllSelectDeviceToOperate();
    QCOMPARE(m_model->getMainSyncDeviceId(), QString());
    QCOMPARE(ZELConfig::instance()->getSyncMainId(), QStringLiteral("a1"));
}

// Makes the GUI application that QGuiApplication::clipboard() needs, since QtGui is in use.
QTEST_MAIN(TstDeviceModelInput)
#include "tst_devicemodelinput.moc"
