#include "streamfixture.h"

#include "bdplayerdestory.h"
#include "kscloudplay.h"
#include "swplay_u.h"
#include "zelphonecontrolbase.h"
#include "zelplayerdestory.h"

#include <QtTest>

namespace streamtest {

bool Environment::start()
{
    if (!apitest::Environment::start(kBusinessSpace))
        return false;
    KSCLOUD_ENV_Init("log");
    SWRuntime::getInstance()->init(2, (folder.workingDir() + QStringLiteral("/baiduyun")).toLocal8Bit().constData());
    resetStandIns();
    return true;
}

void Environment::useBaseUrl(const QString &url)
{
    configure(url.isEmpty() ? fake.baseUrl() : url, kBusinessSpace);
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
