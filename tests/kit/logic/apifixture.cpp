#include "apifixture.h"

#include "zelconfig.h"
#include "zeldevicemodel.h"
#include "zelgroupdevicemodel.h"
#include "zelhttpmanage.h"
#include "zellogicbase.h"
#include "zellogicgroup.h"
#include "zellogicthreadpool.h"
#include "zelusermodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QtTest>

namespace apitest {

const char kToken[] = "tok-7f3a-c0de";
const char kAccount[] = "13800138000";
const char kAccessKey[] = "ak-secret-9b1f";
const char kAccessKeyId[] = "akid-4411";

bool Environment::start(int businessSpace)
{
    if (!folder.isValid())
        return false;
    LogicStruct::registerMetaTypes();
    ZELLogicThreadPool::instance()->init();
    // The HTTP library's manager lives in the GUI thread, as in the program.
    ZELHttpManage::instance();
    if (!fake.start())
        return false;
    fake.loadSampleAccount();
    QDir().mkpath(ZELConfig::settingsFolder());
    {
        QSettings settings(ZELConfig::settingsFolder() + QStringLiteral("/config.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("accessKey"), QLatin1String(kAccessKey));
        settings.setValue(QStringLiteral("accessKeyId"), QLatin1String(kAccessKeyId));
    }
    configure(fake.baseUrl(), businessSpace);
    ZELUserModel::Instance()->setAutoInfo(100234, QLatin1String(kAccount), QStringLiteral("open-100234"),
                                          QLatin1String(kToken));
    return true;
}

void Environment::configure(const QString &baseUrl, int businessSpace)
{
    QDir().mkpath(ZELConfig::settingsFolder());
    {
        QSettings settings(ZELConfig::settingsFolder() + QStringLiteral("/config.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("doMain"), baseUrl);
        settings.setValue(QStringLiteral("businessSpace"), businessSpace);
    }
    ZELConfig::instance()->initConfig();
}

void Environment::clearModels()
{
    ZELDeviceModel::instance()->clear();
    ZELGroupDeviceModel::instance()->clear();
}

bool Environment::refresh(int timeoutMs)
{
    auto *group = new ZELLogicGroup;
    ReplyWaiter waiter(group);
    bool succeeded = false;
    QObject::connect(group, &ZELLogicGroup::sigInitDeviceSucc, &waiter, [&] { succeeded = true; });
    group->requestGroupList();
    const bool done = waiter.wait(2, timeoutMs);
    QThread *thread = group->thread();
    group->deleteLater();
    drainThread(thread);
    return done && succeeded;
}

ListReloader::ListReloader()
{
    auto *group = new ZELLogicGroup;
    m_group = group;
    connect(ZELGroupDeviceModel::instance(), &ZELGroupDeviceModel::sigNeedRefreshRequest, this, [this, group] {
        ++reloads;
        group->requestGroupList();
    });
}

ListReloader::~ListReloader()
{
    m_group->deleteLater();
}

QStringList EventLog::named(const QString &prefix) const
{
    QStringList out;
    for (const QString &e : events)
        if (e.startsWith(prefix))
            out << e;
    return out;
}

ReplyWaiter::ReplyWaiter(ZELLogicBase *caller)
    : m_caller(caller)
{
    const qint64 owner = caller->ownerId();
    connect(ZELHttpManage::instance(), &ZELHttpManage::sigRequestRes, this,
            [this, owner](const ZELHttpData::request_result &r) {
                if (r.owner == owner)
                    results << r;
            });
}

bool ReplyWaiter::wait(int n, int timeoutMs)
{
    if (results.size() < n) {
        // Woken by each result, not by polling: many tests wait for hundreds.
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(ZELHttpManage::instance(), &ZELHttpManage::sigRequestRes, &loop, [&] {
            if (results.size() >= n)
                loop.quit();
        });
        timeout.start(timeoutMs);
        loop.exec();
        if (results.size() < n)
            return false;
    }
    // The caller's thread got each result before this thread did; once it has
    // run an empty task it has parsed them all.
    QMetaObject::invokeMethod(m_caller, [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::processEvents();
    return true;
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    return QTest::qWaitFor(done, timeoutMs);
}

void drain(QObject *objectOnThatThread)
{
    QMetaObject::invokeMethod(objectOnThatThread, [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::processEvents();
}

void drainThread(QThread *thread)
{
    QObject probe;
    probe.moveToThread(thread);
    QMetaObject::invokeMethod(&probe, [] {}, Qt::BlockingQueuedConnection);
    // Back to this thread, so it is destroyed where it lives.
    QMetaObject::invokeMethod(&probe, [&probe] { probe.moveToThread(QCoreApplication::instance()->thread()); },
                              Qt::BlockingQueuedConnection);
    QCoreApplication::processEvents();
}

void freeReleasedControls()
{
    QCoreApplication::sendPostedEvents();
    // Once for the releases handed over just now, once more for the
    // deferred deletion each batch ends with.
    ZELLogicThreadPool::instance()->waitForControlThreads();
    ZELLogicThreadPool::instance()->waitForControlThreads();
}

QString modelSnapshot()
{
    QStringList out;
    ZELGroupDeviceModel *groups = ZELGroupDeviceModel::instance();
    ZELDeviceModel *devices = ZELDeviceModel::instance();
    for (const LogicStruct::device_group &g : groups->getGroupList())
        out << QStringLiteral("group %1 %2 %3 %4").arg(g.id).arg(g.name).arg(g.num).arg(g.sorting);
    for (const auto &entry : groups->getAllDevice()) {
        for (const LogicStruct::device_node &n : entry.second) {
            out << QStringLiteral("phone %1 %2 %3 %4").arg(entry.first).arg(n.cid, n.title).arg(n.userDeviceGroupId);
            const LogicStruct::device_app_info apps = devices->getDeviceAppInfo(n.cid);
            out << QStringLiteral("apps %1 %2 %3").arg(apps.cid).arg(apps.total).arg(apps.rootAppsCount);
        }
    }
    for (const LogicStruct::device_node &n : devices->getSelectDeviceList())
        out << QStringLiteral("selected %1 %2").arg(n.cid, n.title);
    for (const LogicStruct::device_node &n : devices->getOperateDevices())
        out << QStringLiteral("operated %1 %2").arg(n.cid, n.title);
    return out.join(QLatin1Char('\n'));
}

} // namespace apitest
