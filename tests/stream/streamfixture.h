// What the streaming tests share: a settings folder and the fake service, the
// logic threads, both SDK stand-ins initialised as the program does it, and
// helpers to watch a control object and to release it as the device model
// does (in its own thread).
#pragma once

#include "fakeservice.h"
#include "standincontrol.h"
#include "tempappfolder.h"

#include <QImage>
#include <QObject>
#include <QStringList>

class ZELPhoneControlBase;

namespace streamtest {

constexpr int kWaitMs = 30000;
extern const char kAccount[];
extern const char kAccessKey[];
extern const char kAccessKeyId[];
extern const char kAuthToken[];
constexpr int kBusinessSpace = 3;

class Environment
{
public:
    // Logic threads, fake service, configuration, login, SDK stand-ins.
    bool start();
    // Fast phones that connect at once and send many frames; every test
    // starts from here.
    static void resetStandIns();
    // Points the configuration's API base URL elsewhere (empty: the fake service).
    void useBaseUrl(const QString &url = QString());

    testkit::TempAppFolder folder;
    testkit::FakeService fake;
};

// Deletes a control object in its own thread, as the device model releases it.
void release(ZELPhoneControlBase *control);

// Both destroyers have released every player, and no stand-in stream runs.
bool waitAllClear();

// Every signal of one control object in arrival order on this thread, as a
// view would get them, written like "sigConnectFailed(77)".
class ControlLog : public QObject
{
public:
    explicit ControlLog(ZELPhoneControlBase *control);

    int count(const QString &name) const;
    bool waitFor(const QString &name, int n = 1, int timeoutMs = kWaitMs) const;

    QStringList events;
    QImage lastImage;
    QByteArray lastCapture;
    QString lastCaptureFormat;
    QString lastClipboard;
};

} // namespace streamtest
