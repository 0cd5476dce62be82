// Logging out while the account's phone lists are still on their way: the
// late reply belongs to the login that ended and must not fill the models of
// the next one. Here the service has dropped a phone in between, so a late
// reply would bring it back.
#include "programtestkit.h"

#include "standincontrol.h"
#include "zelapplication.h"
#include "zelgroupdevicemodel.h"
#include "zelloginwid.h"
#include "loginchannel.h"
#include "zelmainwid.h"
#include "zelobject.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QtTest>

#include <atomic>

using testkit::ProgramEnvironment;

namespace {

const QByteArray kPhonesPath = QByteArrayLiteral("/pc/deviceGroup/listGroupsDevices");
const QString kPhone = QStringLiteral("QRA0000001");
constexpr int kLateMs = 1000;

bool groupHolds(qint64 groupId, const QString &cid)
{
    for (const LogicStruct::device_node &node : ZELGroupDeviceModel::instance()->getGroupDeivce(groupId))
        if (node.cid == cid)
            return true;
    return false;
}

} // namespace

class TstReloginLists : public QObject
{
    Q_OBJECT

private slots:
    void listsOfTheEndedLoginAreDropped();
};

void TstReloginLists::listsOfTheEndedLoginAreDropped()
{
    ProgramEnvironment env;
    QVERIFY(env.isValid());
    ProgramEnvironment::saveLogin();
    ZELObject::setShutdownPollMs(50);
    auto &app = static_cast<ZELApplication &>(*qApp);
    testkit::FakeService &service = env.service();
    QVERIFY(service.phoneCids(1).contains(kPhone));

    // The first login's phone lists come late; later ones at once.
    std::atomic<int> phoneRequests{0};
    service.setDelayRule([&phoneRequests](const testkit::RecordedRequest &req) {
        if (req.path != kPhonesPath)
            return -1;
        return phoneRequests.fetch_add(1) == 0 ? kLateMs : 0;
    });

    bool freshListsShown = false;
    bool lateListsDropped = false;
    bool done = false;
    testkit::whenLoopRuns([&] {
        ZELMainWid *first = testkit::findMainWindow();
        ZEL_STEP(first);
        ZEL_STEP_WAIT(!service.requestsTo(kPhonesPath).isEmpty(), 10000);
        QElapsedTimer sinceAsked;
        sinceAsked.start();
        ZEL_STEP(ZELGroupDeviceModel::instance()->getGroupDeivce(1).empty());

        testkit::soon([&] {
            ZEL_STEP_WAIT(testkit::findLoginDialog(), 10000);
            service.removePhone(kPhone);
            ZEL_STEP(testkit::findLoginDialog()->channel()->onJsLoginResult(ProgramEnvironment::loginResult()));
            return true;
        });
        first->findChild<QPushButton *>(QStringLiteral("pushButton_exitLogin"))->click();
        ZELMainWid *second = qobject_cast<ZELMainWid *>(ZELObject::instance()->getMainWid());
        ZEL_STEP(second && second != first);
        ZEL_STEP_WAIT(!ZELGroupDeviceModel::instance()->getGroupDeivce(1).empty(), 10000);
        freshListsShown = !groupHolds(1, kPhone);

        // Past the late reply's time, and a little more to handle it.
        ZEL_STEP_WAIT(phoneRequests.load() >= 2 && sinceAsked.elapsed() > kLateMs + 500, 10000);
        lateListsDropped = !groupHolds(1, kPhone);
        done = true;
        second->findChild<QPushButton *>(QStringLiteral("pushButton_close"))->click();
        return true;
    });
    const int result = runApp(app);

    QVERIFY(done);
    QCOMPARE(result, 0);
    QVERIFY(freshListsShown);
    QVERIFY(lateListsDropped);
    QCOMPARE(standin::violations(), QStringList());
}

int main(int argc, char **argv)
{
    return testkit::runProgramTest<TstReloginLists>(argc, argv);
}

#include "tst_reloginlists.moc"
