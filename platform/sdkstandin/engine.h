// The process-wide heart of both SDK stand-ins: the threads that deliver
// callbacks and draw frames, the scripts, the phones, the journal and the
// object counts. Made on first use; reads ZEL_STANDIN_SCRIPT then.
#pragma once

#include "journal.h"
#include "objectcounter.h"
#include "phonebook.h"
#include "scriptbook.h"
#include "sdkstandin_global.h"
#include "standincontrol.h"

#include <QVariantList>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace standin {

class TimedWorker;

class SDKSTANDIN_EXPORT Engine
{
public:
    static Engine &instance();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    Journal &journal() { return m_journal; }
    ObjectCounter &objects() { return m_objects; }
    ScriptBook &scripts() { return m_scripts; }
    PhoneBook &phones() { return m_phones; }

    // Threads handed out in turn: events of a stream go to one, its frames to another.
    TimedWorker *eventWorker();
    TimedWorker *renderWorker();

    void call(Sdk sdk, const char *name, const QString &phone, const void *object, const QVariantList &args = {});
    void callback(Sdk sdk, const char *name, const QString &phone, const void *object,
                  const QVariantList &args = {});
    void violation(const QString &text) { m_journal.violation(text); }

    // Input calls return at once while set (setInputIgnored).
    bool inputIgnored() const { return m_inputIgnored.load(std::memory_order_relaxed); }
    void setInputIgnored(bool on) { m_inputIgnored = on; }

    int detachWaitLimitMs() const { return m_detachWaitLimitMs.load(); }
    void setDetachWaitLimitMs(int ms) { m_detachWaitLimitMs = ms; }

    // Whether the SDK's environment is set up (KSCLOUD_ENV_Init, SWRuntime::init).
    void setInitialised(Sdk sdk, bool on);
    bool isInitialised(Sdk sdk) const;
    // Reports a violation naming what was called before the SDK was set up.
    void requireInitialised(Sdk sdk, const char *what);

    bool loadScripts(const QByteArray &json, QString *error);

private:
    void note(JournalEntry::Kind kind, Sdk sdk, const char *name, const QString &phone, const void *object,
              const QVariantList &args);
    Engine();
    void startWorkers();
    void stopWorkers();

    Journal m_journal;
    ObjectCounter m_objects;
    ScriptBook m_scripts;
    PhoneBook m_phones;
    // Meant to end a deadlock, so far above the longest wait a loaded machine
    // sees: waits for a frame in flight reach seconds under ThreadSanitizer.
    std::atomic<int> m_detachWaitLimitMs{120000};
    std::atomic<bool> m_inputIgnored{false};
    std::atomic<bool> m_kscpReady{false};
    std::atomic<bool> m_swReady{false};

    std::mutex m_workersMutex;
    std::vector<std::unique_ptr<TimedWorker>> m_eventWorkers;
    std::vector<std::unique_ptr<TimedWorker>> m_renderWorkers;
    unsigned m_nextEvent = 0;
    unsigned m_nextRender = 0;
};

} // namespace standin
