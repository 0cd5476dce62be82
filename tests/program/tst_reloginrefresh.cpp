// A refresh toast belongs to the login that asked for it. The user clicks
// 刷新列表 and logs out before the answer; the answer comes late, to a caller
// that has gone with that login. The next login's first load, whatever its
// outcome, shows no refresh toast; a refresh the new login asks for shows its
// own.
#include "programtestkit.h"

#include "apifixture.h"
#include "loginchannel.h"
#include "screens.h"
#include "widgetfinders.h"
#include "zelactioncode.h"
#include "zelconfirmwid.h"
#include "zelgroupdevicemodel.h"
#include "zelhttpmanage.h"
#include "zellogicthreadpool.h"
#include "zelloginwid.h"
#include "zelmainwid.h"
#include "zelobject.h"
#include "zeltoastwid.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>

using testkit::FakeService;
using testkit::ProgramEnvironment;

namespace {

const QByteArray kGroupListPath = "/deviceGroup/list";
constexpr int kLateMs = 1500;
constexpr int kWaitMs = 15000;

// The results the HTTP library has broadcast for requests to `path`.
int resultsFor(const QSignalSpy &spy, const QByteArray &path)
{
    int n = 0;
    for (const QList<QVariant> &args : spy)
        if (QUrl(args.at(0).value<ZELHttpData::request_result>().url).path() == QLatin1String(path))
            ++n;
    return n;
}

} // namespace

class TstReloginRefresh : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void refreshToastStaysWithItsLogin_data();
    void refreshToastStaysWithItsLogin();

private:
    ZELMainWid *mainWindow() const { return qobject_cast<ZELMainWid *>(ZELObject::instance()->getMainWid()); }

    std::unique_ptr<ProgramEnvironment> m_env;
    // Group lists asked for while it holds answer late.
    std::atomic<bool> m_late{false};
};

void TstReloginRefresh::initTestCase()
{
    m_env = std::make_unique<ProgramEnvironment>();
    QVERIFY(m_env->isValid());
    QVERIFY(testkit::openMainWindow());
    m_env->service().setDelayRule([this](const testkit::RecordedRequest &req) {
        return req.path == kGroupListPath && m_late.load() ? kLateMs : -1;
    });
}

void TstReloginRefresh::cleanup()
{
    m_late = false;
    m_env->service().clearFailures();
    testkit::discardPopups();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TstReloginRefresh::cleanupTestCase()
{
    testkit::closeMainWindow();
}

void TstReloginRefresh::refreshToastStaysWithItsLogin_data()
{
    QTest::addColumn<bool>("loadFails");
    QTest::addColumn<QString>("ownToast");
    QTest::newRow("next load succeeds") << false << QStringLiteral("刷新成功");
    QTest::newRow("next load fails") << true << QStringLiteral("刷新失败，请检查网络后重试");
}

void TstReloginRefresh::refreshToastStaysWithItsLogin()
{
    QFETCH(bool, loadFails);
    QFETCH(QString, ownToast);
    FakeService &service = m_env->service();
    ZELMainWid *first = mainWindow();
    QVERIFY(first);
    if (loadFails)
        service.failPath(kGroupListPath, FakeService::Failure::ServerError);
    service.clearRequests();
    QSignalSpy results(ZELHttpManage::instance(), &ZELHttpManage::sigRequestRes);

    m_late = true;
    auto *refresh = first->findChild<QPushButton *>(QStringLiteral("pushButton_refreshList"));
    QVERIFY(refresh && refresh->isVisible());
    QTest::mouseClick(refresh, Qt::LeftButton);

    bool loggedIn = false;
    testkit::soon([&] {
        ZEL_STEP_WAIT(testkit::findLoginDialog(), kWaitMs);
        // The refresh has reached the service; what the next login asks answers at once.
        ZEL_STEP_WAIT(!service.requestsTo(kGroupListPath).isEmpty(), kWaitMs);
        m_late = false;
        ZEL_STEP(testkit::findLoginDialog()->channel()->onJsLoginResult(ProgramEnvironment::loginResult()));
        loggedIn = true;
        return true;
    });
    // In the same turn of the event loop: no answer can have come yet.
    first->findChild<QPushButton *>(QStringLiteral("pushButton_exitLogin"))->click();
    QVERIFY(loggedIn);
    ZELMainWid *second = mainWindow();
    QVERIFY(second && second != first);

    // Both group lists answered: the late one of the ended login and the first
    // load's; then the first load's outcome has reached the controller.
    QTRY_VERIFY_WITH_TIMEOUT(resultsFor(results, kGroupListPath) >= 2, kWaitMs);
    if (loadFails)
        QTRY_COMPARE_WITH_TIMEOUT(testkit::findConfirmBoxes(second).size(), 1, kWaitMs);
    else
        QTRY_VERIFY_WITH_TIMEOUT(!ZELGroupDeviceModel::instance()->getGroupDeivce(1).empty(), kWaitMs);
    // The first load's outcome was handed on before the caller's thread got here.
    apitest::drainThread(ZELLogicThreadPool::instance()->getLogicThread());
    QCOMPARE(testkit::toastTexts(), QStringList());

    // The new login's own refresh is told as ever.
    ZELObject::instance()->sltFunction(ActionRefreshList, QStringLiteral("{\"bNeedTip\":true}"));
    QTRY_COMPARE_WITH_TIMEOUT(testkit::toastTexts(), QStringList{ownToast}, kWaitMs);
    if (!loadFails)
        QVERIFY(testkit::saveScreen(testkit::findToasts().first(), QStringLiteral("relogin_own_refresh_toast")));
}

int main(int argc, char **argv)
{
    return testkit::runProgramTest<TstReloginRefresh>(argc, argv);
}

#include "tst_reloginrefresh.moc"
