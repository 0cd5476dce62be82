/*
 * Builds the harness every program test runs on. runProgramTest prepares the web engine and
 * program names, creates the ZELApplication and registers the record types, and only then makes
 * the test object, so the object is destroyed before the application. ProgramEnvironment starts a
 * FakeService with the sample account and one sign-in account, then points the web environment at
 * it. openMainWindow runs SDK set-up, scaling, the logic thread pool, the login result and the
 * main window in that order, and closeMainWindow shuts the last three down. soon, once and
 * whenLoopRuns schedule bool step functions on the event loop and end the loop with code 99 when a
 * step fails.
 */
#include "programtestkit.h"

#include "kscloudplay.h"
#include "logicstruct.h"
#include "screens.h"
#include "swruntime.h"
#include "zelapplication.h"
#include "zelconfig.h"
#include "zeldpitool.h"
#include "zelgroupdevicemodel.h"
#include "zellogicthreadpool.h"
#include "zelloginwid.h"
#include "zelmainwid.h"
#include "zelobject.h"
#include "zelphoneplayer.h"
#include "zelusermodel.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace testkit {

int runProgramTest(const std::function<std::unique_ptr<QObject>()> &makeTest, int argc, char **argv)
{
    prepareWebEngine(argc, argv);
    setProgramNames();
    ZELApplication app(argc, argv);
    LogicStruct::registerMetaTypes();
    const std::unique_ptr<QObject> test = makeTest();
    return QTest::qExec(test.get(), argc, argv);
}

ProgramEnvironment::ProgramEnvironment()
    : m_service(std::make_unique<FakeService>())
{
    // If the web environment or the service does not start, the constructor returns with m_valid
    // still false; tests check isValid before they touch the service.
    if (!m_web.isValid() || !m_service->start())
        return;
    m_service->loadSampleAccount();
    // The sign-in account is added with the same token that the next line makes the service
    // require, so a login carrying kToken passes the service's check.
    m_service->addAccount(QLatin1String(kAccount), QLatin1String(kPassword), kUid, QLatin1String(kToken));
    m_service->setRequiredToken(QLatin1String(kToken));
    WebEnvironment::configure(m_service->baseUrl());
    m_valid = true;
}

QString ProgramEnvironment::loginResult()
{
    // For the constants above this gives
    // {"account":"13800001111","authInfoStr":"token-program-tests","uid":"100234"}, with uid
    // written as text through QString::number.
    const QJsonObject login{{QStringLiteral("account"), QLatin1String(kAccount)},
                            {QStringLiteral("authInfoStr"), QLatin1String(kToken)},
                            {QStringLiteral("uid"), QString::number(kUid)}};
    return QString::fromUtf8(QJsonDocument(login).toJson(QJsonDocument::Compact));
}

void ProgramEnvironment::saveLogin()
{
    ZELConfig::instance()->setLoginInfo(kUid, QLatin1String(kAccount), QLatin1String(kToken),
                                        QString::number(kUid));
}

void initSdks()
{
    KSCLOUD_ENV_Init("log");
    SWRuntime::getInstance()->init(2, (QDir::currentPath() + QLatin1String("/baiduyun")).toLocal8Bit().constData());
}

bool openMainWindow()
{
    initSdks();
    // The offscreen screen (800 x 600) would scale every text down to 8 px;
    // the window is shown as on a common desktop screen.
    ZELDpiTool::applyScale(ZELDpiTool::ScaleResult{1.0, QSize(1280, 720), true});
    ZELLogicThreadPool::instance()->init();
    // The login result reaches the user model before showMain builds the window, in the order a
    // real login runs.
    ZELUserModel::Instance()->setLoginRst(ProgramEnvironment::loginResult());
    ZELObject::setShutdownPollMs(20);
    ZELObject::instance()->showMain();
    testkit::useProgramStyle();
    QWidget *window = ZELObject::instance()->getMainWid();
    ZEL_STEP(qobject_cast<ZELMainWid *>(window));
    ZEL_STEP(QTest::qWaitForWindowExposed(window));
    // Waits up to 5000 ms for group 1's phones to come back from the fake service; a timeout
    // records the failure and returns false.
    ZEL_STEP_WAIT(!ZELGroupDeviceModel::instance()->getGroupDeivce(1).empty(), 5000);
    return true;
}

void closeMainWindow()
{
    ZELObject::instance()->releaseMainWid();
    ZELObject::instance()->unInit();
    ZELLogicThreadPool::instance()->unInit();
}

template<typename T>
static QList<T *> visibleTopLevels()
{
    QList<T *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // qobject_cast filters by type, and hidden windows of that type are skipped.
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            found.append(t);
    }
    return found;
}

ZELLoginWid *findLoginDialog()
{
    // value(0) gives nullptr when no such window is visible.
    return visibleTopLevels<ZELLoginWid>().value(0);
}

ZELMainWid *findMainWindow()
{
    return visibleTopLevels<ZELMainWid>().value(0);
}

QList<ZELPhonePlayer *> findPlayers()
{
    return visibleTopLevels<ZELPhonePlayer>();
}

void soon(std::function<bool()> steps)
{
    // A zero-delay single shot runs on the next turn of whichever loop is running, including a
    // modal dialog's loop; exit code 99 is what runApp then returns.
    QTimer::singleShot(0, qApp, [steps = std::move(steps)] {
        if (!steps())
            QCoreApplication::exit(99);
    });
}

void once(std::function<bool()> ready, std::function<bool()> steps)
{
    // The poll timer belongs to qApp and is stopped and deleteLater'd as soon as ready holds, so
    // steps run at most once.
    auto *poll = new QTimer(qApp);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, ready = std::move(ready), steps = std::move(steps)] {
        if (!ready())
            return;
        poll->stop();
        poll->deleteLater();
        if (!steps())
            QCoreApplication::exit(99);
    });
    poll->start();
}

void whenLoopRuns(std::function<bool()> steps, int limitMs)
{
    soon(std::move(steps));
    // This limit timer is armed next to the steps and is never cancelled; a loop still running
    // after limitMs is ended with 99, so a stuck test cannot hang.
    QTimer::singleShot(limitMs, qApp, [] {
        qWarning("the program's loop still runs after the test's limit");
        QCoreApplication::exit(99);
    });
}

} // namespace testkit
