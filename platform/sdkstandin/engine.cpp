#include "engine.h"

#include "timedworker.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstdlib>

namespace standin {

namespace {
constexpr int kEventThreads = 2;

} // namespace

// Never destroyed: client objects that die during the program's exit still
// report to it. Its threads end with the application object or at exit.
Engine &Engine::instance()
{
    static Engine *engine = new Engine;
    return *engine;
}

Engine::Engine()
{
    const QByteArray script = qgetenv("ZEL_STANDIN_SCRIPT").trimmed();
    if (script.isEmpty())
        return;
    QByteArray json = script;
    if (!script.startsWith('{')) {
        QFile file(QFile::decodeName(script));
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << "SDK stand-in: cannot read the script" << file.fileName();
            return;
        }
        json = file.readAll();
    }
    QString error;
    if (!loadScripts(json, &error))
        qWarning().noquote() << "SDK stand-in: ZEL_STANDIN_SCRIPT:" << error;
}

void Engine::startWorkers()
{
    if (!m_eventWorkers.empty())
        return;
    const int renderThreads = std::max(1, std::min(4, QThread::idealThreadCount() / 2));
    for (int i = 0; i < kEventThreads; ++i)
        m_eventWorkers.push_back(std::make_unique<TimedWorker>(QStringLiteral("sdk-event-%1").arg(i)));
    for (int i = 0; i < renderThreads; ++i)
        m_renderWorkers.push_back(std::make_unique<TimedWorker>(QStringLiteral("sdk-render-%1").arg(i)));
    // Qt's painting machinery must not be in use by our threads when the
    // application object goes away, so the threads end with it (and start
    // again if another application object is made).
    if (QCoreApplication::instance())
        qAddPostRoutine([] { Engine::instance().stopWorkers(); });
    static const bool atExit = std::atexit([] { Engine::instance().stopWorkers(); }) == 0;
    Q_UNUSED(atExit)
}

void Engine::stopWorkers()
{
    std::vector<std::unique_ptr<TimedWorker>> events, renders;
    {
        std::lock_guard<std::mutex> lock(m_workersMutex);
        events.swap(m_eventWorkers);
        renders.swap(m_renderWorkers);
    }
    for (auto &w : events)
        w->stop();
    for (auto &w : renders)
        w->stop();
}

TimedWorker *Engine::eventWorker()
{
    std::lock_guard<std::mutex> lock(m_workersMutex);
    startWorkers();
    return m_eventWorkers[m_nextEvent++ % m_eventWorkers.size()].get();
}

TimedWorker *Engine::renderWorker()
{
    std::lock_guard<std::mutex> lock(m_workersMutex);
    startWorkers();
    return m_renderWorkers[m_nextRender++ % m_renderWorkers.size()].get();
}

void Engine::call(Sdk sdk, const char *name, const QString &phone, const void *object, const QVariantList &args)
{
    note(JournalEntry::Kind::Call, sdk, name, phone, object, args);
}

void Engine::callback(Sdk sdk, const char *name, const QString &phone, const void *object, const QVariantList &args)
{
    note(JournalEntry::Kind::Callback, sdk, name, phone, object, args);
}

void Engine::note(JournalEntry::Kind kind, Sdk sdk, const char *name, const QString &phone, const void *object,
                  const QVariantList &args)
{
    JournalEntry e;
    e.sdk = sdk;
    e.kind = kind;
    e.name = QLatin1String(name);
    e.phone = phone;
    e.object = quintptr(object);
    e.args = args;
    m_journal.record(std::move(e));
}

void Engine::setInitialised(Sdk sdk, bool on)
{
    (sdk == Sdk::Kscp ? m_kscpReady : m_swReady) = on;
}

bool Engine::isInitialised(Sdk sdk) const
{
    return (sdk == Sdk::Kscp ? m_kscpReady : m_swReady).load();
}

void Engine::requireInitialised(Sdk sdk, const char *what)
{
    if (!isInitialised(sdk))
        violation(QStringLiteral("%1 while the SDK is not initialised (%2)")
                      .arg(QLatin1String(what),
                           sdk == Sdk::Kscp ? QStringLiteral("KSCLOUD_ENV_Init") : QStringLiteral("SWRuntime::init")));
}

bool Engine::loadScripts(const QByteArray &json, QString *error)
{
    int limit = -1;
    if (!m_scripts.load(json, &limit, error))
        return false;
    if (limit > 0)
        m_detachWaitLimitMs = limit;
    return true;
}

} // namespace standin
