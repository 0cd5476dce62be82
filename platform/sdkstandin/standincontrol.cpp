#include "standincontrol.h"

#include "engine.h"
#include "framebuffers.h"
#include "framecode.h"
#include "phonescreen.h"
#include "phonesession.h"
#include "phonestate.h"

#include <QFile>

namespace standin {

void setDefaultScript(const PhoneScript &script)
{
    Engine::instance().scripts().setDefaults(script);
}

PhoneScript defaultScript()
{
    return Engine::instance().scripts().defaults();
}

void setScript(const QString &phone, const PhoneScript &script)
{
    Engine::instance().scripts().set(phone, script);
}

PhoneScript scriptFor(const QString &phone)
{
    return Engine::instance().scripts().scriptFor(phone);
}

void clearScripts()
{
    Engine::instance().scripts().clear();
}

bool loadScripts(const QByteArray &json, QString *error)
{
    return Engine::instance().loadScripts(json, error);
}

bool loadScriptsFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return loadScripts(file.readAll(), error);
}

int trigger(const QString &phone, const ScriptEvent &event)
{
    const auto sessions = Engine::instance().phones().sessions(phone);
    for (const auto &s : sessions)
        s->trigger(event);
    return int(sessions.size());
}

QList<JournalEntry> journal()
{
    return Engine::instance().journal().entries();
}

QList<JournalEntry> journal(const QString &name, const QString &phone)
{
    return Engine::instance().journal().entries(name, phone);
}

int journalCount(const QString &name, const QString &phone)
{
    return Engine::instance().journal().count(name, phone);
}

void clearJournal()
{
    Engine::instance().journal().clear();
}

QMap<QString, int> liveObjects()
{
    return Engine::instance().objects().all();
}

int liveObjectCount(const QString &kind)
{
    return Engine::instance().objects().count(kind);
}

int totalLiveObjects()
{
    return Engine::instance().objects().total();
}

int liveFramePictures()
{
    return mappedFrames();
}

QStringList violations()
{
    return Engine::instance().journal().violations();
}

void clearViolations()
{
    Engine::instance().journal().clearViolations();
}

void setDetachWaitLimitMs(int ms)
{
    Engine::instance().setDetachWaitLimitMs(ms);
}

void setInputIgnored(bool ignored)
{
    Engine::instance().setInputIgnored(ignored);
}

PhoneSnapshot phone(const QString &phone)
{
    Engine &engine = Engine::instance();
    if (!engine.phones().contains(phone))
        return PhoneSnapshot();
    return engine.phones().state(phone)->snapshot();
}

QStringList knownPhones()
{
    return Engine::instance().phones().phones();
}

void reset()
{
    Engine &engine = Engine::instance();
    engine.journal().clear();
    engine.journal().clearViolations();
    engine.scripts().clear();
    engine.phones().resetAll();
}

QColor phoneColor(const QString &phone)
{
    return PhoneScreen::background(phone);
}

FrameReading readFrame(const QImage &frame)
{
    return FrameCode::read(frame);
}

} // namespace standin
