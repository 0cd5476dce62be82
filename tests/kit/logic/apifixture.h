// What every test of the logic library needs: a fresh settings folder, the
// logic threads, the configuration pointing at a fake service, a logged-in
// user; plus a log of signals as the GUI thread receives them, a way to wait
// until a caller has handled all of its results, and a way to let a thread
// finish what was queued for it.
#pragma once

#include "fakeservice.h"
#include "logicstruct.h"
#include "tempappfolder.h"
#include "testbounds.h"
#include "zelhttpdata.h"

#include <QList>
#include <QObject>
#include <QThread>
#include <QStringList>

#include <functional>
#include <list>
#include <memory>

class ZELLogicBase;

namespace apitest {

extern const char kToken[];
extern const char kAccount[];
extern const char kAccessKey[];
extern const char kAccessKeyId[];

// Fresh folders, logic threads, the HTTP manager on this (the GUI) thread, a
// started fake service with the sample account, and the configuration (with
// the SDK access keys) and user model pointing at it.
class Environment
{
public:
    bool start(int businessSpace = 0);
    // Points the configuration at another base URL and business space.
    static void configure(const QString &baseUrl, int businessSpace);
    // Empties both models.
    static void clearModels();
    // Runs the refresh chain (group list, then phones) and waits for its end.
    // Its caller is gone when this returns: a reply that comes after the wait
    // ran out changes nothing.
    bool refresh(int timeoutMs = testkit::kEventWaitMs);

    testkit::TempAppFolder folder;
    testkit::FakeService fake;
};

// Signals as a widget on the GUI thread would receive them, in arrival order,
// written like "sigReboot(false,设备不存在)".
class EventLog : public QObject
{
public:
    template <typename Obj, typename... Args>
    void watch(Obj *sender, void (Obj::*signal)(Args...), const QString &name)
    {
        connect(sender, signal, this, [this, name](Args... args) {
            const QStringList parts{format(args)...};
            events << name + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
        });
    }
    // The events whose name starts with prefix.
    QStringList named(const QString &prefix) const;

    QStringList events;

private:
    static QString format(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
    static QString format(int v) { return QString::number(v); }
    static QString format(qlonglong v) { return QString::number(v); }
    static QString format(const QString &v) { return v; }
    static QString format(const LogicStruct::device_node &n) { return n.cid + QLatin1Char(':') + n.title; }
    template <typename T>
    static QString format(const std::list<T> &list)
    {
        return QStringLiteral("[%1]").arg(list.size());
    }
};

// Collects the results the HTTP library broadcasts for one caller. Make it
// right after the caller, so the caller hears each result first.
class ReplyWaiter : public QObject
{
public:
    explicit ReplyWaiter(ZELLogicBase *caller);
    // Waits until n results for the caller arrived and its thread has parsed
    // them, then delivers the signals they caused to this thread.
    bool wait(int n, int timeoutMs = testkit::kEventWaitMs);

    QList<ZELHttpData::request_result> results;

private:
    ZELLogicBase *m_caller;
};

// Answers ZELGroupDeviceModel::sigNeedRefreshRequest as the program's
// controller does: the group list, and with it the phones, is asked for again.
class ListReloader : public QObject
{
public:
    ListReloader();
    ~ListReloader() override;
    int reloads = 0; // requests for the lists so far

private:
    ZELLogicBase *m_group;
};

// Runs this thread's events until done() holds or time runs out.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = testkit::kEventWaitMs);

// Returns once the object's thread has run everything queued for it before
// this call; then delivers here what that queued for this thread. Use it to
// see that nothing more happens, instead of waiting a fixed time.
void drain(QObject *objectOnThatThread);
void drainThread(QThread *thread);

// Frees the control objects the device model has let go of, as the program's
// shut-down does before it ends the logic threads: each release goes through
// the GUI thread's queue to the object's own thread, so a test program that
// ends without running that queue leaves them behind. Call it last.
void freeReleasedControls();

// Every group, phone, selection, operated phone and app summary the models
// hold, as one text, to tell whether anything changed.
QString modelSnapshot();

} // namespace apitest
