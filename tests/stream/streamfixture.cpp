#include "streamfixture.h"

#include "bdplayerdestory.h"
#include "kscloudplay.h"
#include "logicstruct.h"
#include "swplay_u.h"
#include "zelconfig.h"
#include "zelhttpmanage.h"
#include "zellogicthreadpool.h"
#include "zelphonecontrolbase.h"
#include "zelplayerdestory.h"
#include "zelusermodel.h"

#include <QDir>
#include <QSettings>
#include <QtTest>

namespace streamtest {

const char kAccount[] = "13800138000";
const char kAccessKey[] = "ak-secret-9b1f";
const char kAccessKeyId[] = "akid-4411";
const char kAuthToken[] = "tok-7f3a-c0de";

bool Environment::start()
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
        settings.setValue(QStringLiteral("businessSpace"), kBusinessSpace);
        settings.setValue(QStringLiteral("accessKey"), QLatin1String(kAccessKey));
        settings.setValue(QStringLiteral("accessKeyId"), QLatin1String(kAccessKeyId));
    }
    useBaseUrl();
    ZELUserModel::Instance()->setAutoInfo(100234, QLatin1String(kAccount), QStringLiteral("open-100234"),
                                          QLatin1String(kAuthToken));
    KSCLOUD_ENV_Init("log");
    SWRuntime::getInstance()->init(2, (folder.workingDir() + QStringLiteral("/baiduyun")).toLocal8Bit().constData());
    resetStandIns();
    return true;
}

void Environment::useBaseUrl(const QString &url)
{
    {
        QSettings settings(ZELConfig::settingsFolder() + QStringLiteral("/config.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("doMain"), url.isEmpty() ? fake.baseUrl() : url);
    }
    ZELConfig::instance()->initConfig();
}

void Environment::resetStandIns()
{
    standin::reset();
    standin::PhoneScript fast;
    fast.connectDelayMs = 10;
    fast.reconnectDelayMs = 50;
    fast.fps = 60;
    standin::setDefaultScript(fast);
}

void release(ZELPhoneControlBase *control)
{
    QMetaObject::invokeMethod(control, [control] { delete control; }, Qt::BlockingQueuedConnection);
}

bool waitAllClear()
{
    QDeadlineTimer deadline(kWaitMs);
    while (!deadline.hasExpired()) {
        if (ZELPlayerDestory::bAllClear() && BDPlayerDestory::bAllClear()
            && standin::liveObjectCount(QStringLiteral("stream")) == 0)
            return true;
        QTest::qWait(10);
    }
    return false;
}

ControlLog::ControlLog(ZELPhoneControlBase *control)
{
    const auto note = [this](const QString &name) { events << name; };
    connect(control, &ZELPhoneControlBase::updateImg, this, [this, note](const QImage &image, qlonglong, QString) {
        lastImage = image;
        note(QStringLiteral("updateImg"));
    });
    connect(control, &ZELPhoneControlBase::sigStartIM, this, [note] { note(QStringLiteral("sigStartIM")); });
    connect(control, &ZELPhoneControlBase::sigStopIM, this, [note] { note(QStringLiteral("sigStopIM")); });
    connect(control, &ZELPhoneControlBase::sigPlaySucc, this, [note] { note(QStringLiteral("sigPlaySucc")); });
    connect(control, &ZELPhoneControlBase::sigConnected, this, [note] { note(QStringLiteral("sigConnected")); });
    connect(control, &ZELPhoneControlBase::sigConnectFailed, this, [note](qlonglong id) {
        note(QStringLiteral("sigConnectFailed(%1)").arg(id));
    });
    connect(control, &ZELPhoneControlBase::sigCapture, this, [this, note](const QByteArray &data, const QString &format) {
        lastCapture = data;
        lastCaptureFormat = format;
        note(QStringLiteral("sigCapture"));
    });
    connect(control, &ZELPhoneControlBase::sigCaptureImg, this, [note] { note(QStringLiteral("sigCaptureImg")); });
    connect(control, &ZELPhoneControlBase::sigCopyToClipBoard, this, [this, note](const QString &text) {
        lastClipboard = text;
        note(QStringLiteral("sigCopyToClipBoard"));
    });
}

int ControlLog::count(const QString &name) const
{
    int n = 0;
    for (const QString &e : events)
        n += e == name || e.startsWith(name + QLatin1Char('(')) ? 1 : 0;
    return n;
}

bool ControlLog::waitFor(const QString &name, int n, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (count(name) < n) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

} // namespace streamtest
