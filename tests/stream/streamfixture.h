// What the streaming tests share: a settings folder and the fake service, the
// logic threads, both SDK stand-ins initialised as the program does it, and
// helpers to watch a control object and to release it as the device model
// does (in its own thread).
#pragma once

#include "apifixture.h"
#include "standincontrol.h"

#include <QImage>
#include <QObject>
#include <QPair>
#include <mutex>
#include <QStringList>

class ZELPhoneControlBase;

namespace streamtest {

constexpr int kWaitMs = 30000;
using apitest::kAccessKey;
using apitest::kAccessKeyId;
using apitest::kAccount;
constexpr const char *kAuthToken = apitest::kToken;
constexpr int kBusinessSpace = 3;

// The logic library's test environment with both SDK stand-ins initialised
// as the program does it.
class Environment : public apitest::Environment
{
public:
    bool start();
    // Fast phones that connect at once and send many frames; every test
    // starts from here.
    static void resetStandIns();
    // Points the configuration's API base URL elsewhere (empty: the fake service).
    void useBaseUrl(const QString &url = QString());
};

// An adapter whose lock a test can hold.
template <typename Adapter>
class Holdable : public Adapter
{
public:
    using Adapter::Adapter;
    using Adapter::adapterLock;
};

// Plays the control object, then holds `lock` on a thread of its own while
// stop() runs on another: stop() may change nothing before it has the lock.
// Empty when that held and the object ended stopped, else what went wrong.
QString stopWaitsForTheLock(ZELPhoneControlBase *control, std::recursive_mutex &lock);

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
