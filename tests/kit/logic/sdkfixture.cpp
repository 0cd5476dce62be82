#include "sdkfixture.h"

#include "bdplayerdestory.h"
#include "fakeservice.h"
#include "kscloudplay.h"
#include "standincontrol.h"
#include "swplay_u.h"
#include "zelplayerdestory.h"

#include <QDir>
#include <QJsonObject>
#include <QtTest>

namespace sdktest {

void startRuntimes()
{
    KSCLOUD_ENV_Init("log");
    SWRuntime::getInstance()->init(2, (QDir::currentPath() + "/baiduyun").toLocal8Bit().constData());
}

void stopRuntimes()
{
    KSCLOUD_ENV_Deinit();
    SWRuntime::getInstance()->deinit();
}

bool allReleased()
{
    return ZELPlayerDestory::bAllClear() && BDPlayerDestory::bAllClear() && standin::liveObjectCount("stream") == 0;
}

void resetPhones(int fps)
{
    standin::reset();
    standin::PhoneScript calm;
    calm.connectDelayMs = 20;
    calm.fps = fps;
    standin::setDefaultScript(calm);
}

void verifyNoViolations()
{
    QVERIFY2(standin::violations().isEmpty(), qPrintable(standin::violations().join('\n')));
}

QString sdkPhone(const testkit::FakeService &fake, const QString &cid)
{
    const QJsonObject phone = fake.phone(cid);
    if (phone.value("cloudDeviceStatus").toInt() != 2)
        return cid;
    return "PAD" + QString::number(phone.value("id").toVariant().toLongLong());
}

} // namespace sdktest
