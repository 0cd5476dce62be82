/*
 * Runs one player: it takes a data source and a display, starts a phone session that streams the
 * source's phone into that display, and ends the session on stop, on a new source or on
 * destruction. Every field of Private sits behind one mutex. endStream swaps the session and the
 * drawn display out under the lock and stops them only after releasing it, so a callback that
 * calls back into the player cannot block on that lock. start needs setDataSource first and an
 * initialised runtime; setDisplay is optional. Each public method is journalled through the engine
 * together with the phone it concerns.
 */
#include "swplayer.h"

#include "swdatasource.h"
#include "swdisplaystate.h"
#include "swplayerids.h"
#include "swsourcestate.h"
#include "swstream.h"
#include "videodisplay.h"

#include "engine.h"
#include "phonesession.h"

#include <mutex>

using standin::Engine;
using standin::Sdk;

struct SWPlayer::Private
{
    unsigned id = 0;
    std::mutex mutex;
    std::shared_ptr<SWDataSource> source;
    std::shared_ptr<SwDisplayState> display;
    std::shared_ptr<standin::PhoneSession> session;
    std::shared_ptr<SwDisplayState> drawing; // the display the session draws into
    // The last session stopped, held weakly so it is not kept alive: a stop that finds no session
    // still waits on this one if it has not finished yet.
    std::weak_ptr<standin::PhoneSession> lastEnded;
    QString lastPhone;                       // still names the calls after the source went

    // Refreshes lastPhone from the current source when there is one. After setDataSource(nullptr)
    // the journal therefore still names the phone of the previous source instead of an empty one.
    QString phone()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (source)
            lastPhone = source->m_state->phone();
        return lastPhone;
    }

    // Session and drawn display leave Private together in one locked step. A second caller racing
    // this one finds both empty and falls back to lastEnded.
    void endStream()
    {
        std::shared_ptr<standin::PhoneSession> ending;
        std::shared_ptr<SwDisplayState> drawn;
        {
            std::lock_guard<std::mutex> lock(mutex);
            ending.swap(session);
            drawn.swap(drawing);
            // A stop racing another one waits as well: its caller may start
            // the next stream into this display as soon as it returns.
            if (ending)
                lastEnded = ending;
            else
                ending = lastEnded.lock();
        }
        if (ending)
            ending->stop(); // outside the lock: it may wait for a callback that calls us
        // Comes after stop has returned and pairs with the streamStarted call in start, so the
        // display learns the stream ended only once the session is stopped.
        if (drawn)
            drawn->streamEnded();
    }
};

// The id and the live count are taken before the initialisation check, so the destructor's remove
// and down always have a matching add and up.
SWPlayer::SWPlayer() : d(std::make_unique<Private>())
{
    d->id = SwPlayerIds::add();
    Engine &engine = Engine::instance();
    engine.objects().up("SWPlayer");
    engine.call(Sdk::Swplay, "SWPlayer::SWPlayer", QString(), this, {d->id});
    engine.requireInitialised(Sdk::Swplay, "SWPlayer::SWPlayer");
}

// Stops the stream before anything else, so no session runs past the player; the phone journalled
// is the last one known.
SWPlayer::~SWPlayer()
{
    d->endStream();
    Engine &engine = Engine::instance();
    engine.call(Sdk::Swplay, "SWPlayer::~SWPlayer", d->phone(), this);
    SwPlayerIds::remove(d->id);
    engine.objects().down("SWPlayer");
}

unsigned SWPlayer::getId()
{
    Engine::instance().call(Sdk::Swplay, "SWPlayer::getId", d->phone(), this, {d->id});
    return d->id;
}

// A source of any other DataSource subclass is reported as a violation, returns -1 and leaves the
// player as it was. A null source is accepted and clears the current one. A running stream is
// ended before the new source is stored, so it never keeps playing a source the player no longer
// holds.
int SWPlayer::setDataSource(const std::shared_ptr<DataSource> &source)
{
    Engine &engine = Engine::instance();
    auto ours = std::dynamic_pointer_cast<SWDataSource>(source);
    engine.call(Sdk::Swplay, "SWPlayer::setDataSource", ours ? ours->m_state->phone() : d->phone(), this,
                {qulonglong(quintptr(source.get()))});
    if (source && !ours) {
        engine.violation(QStringLiteral("SWPlayer::setDataSource with a source that is no SWDataSource"));
        return -1;
    }
    d->endStream();
    // Taken only after endStream, which locks the same mutex itself.
    std::lock_guard<std::mutex> lock(d->mutex);
    d->source = ours;
    return 0;
}

int SWPlayer::setDisplay(VideoDisplay *display)
{
    Engine::instance().call(Sdk::Swplay, "SWPlayer::setDisplay", d->phone(), this, {qulonglong(quintptr(display))});
    std::lock_guard<std::mutex> lock(d->mutex);
    // Used from the next start on; a stream already running keeps drawing into the display it
    // started with.
    d->display = SwDisplayState::sharedOf(display);
    return 0;
}

int SWPlayer::start()
{
    Engine &engine = Engine::instance();
    engine.call(Sdk::Swplay, "SWPlayer::start", d->phone(), this);
    engine.requireInitialised(Sdk::Swplay, "SWPlayer::start");
    std::lock_guard<std::mutex> lock(d->mutex);
    // A second start while a session runs does nothing and still returns 0.
    if (d->session)
        return 0;
    if (!d->source) {
        engine.violation(QStringLiteral("SWPlayer::start without a data source"));
        return -1;
    }
    const std::shared_ptr<SwSourceState> source = d->source->m_state;
    const QString phone = source->phone();
    // An empty phone is reported, but the stream still starts with it.
    if (phone.isEmpty())
        engine.violation(QStringLiteral("SWPlayer::start with login parameters that name no pad code"));
    // Without setDisplay, frames go to a fresh display state that no client object is attached to.
    auto display = d->display ? d->display : std::make_shared<SwDisplayState>();
    display->setPhone(phone);
    display->streamStarted();
    // Remembers the display actually in use, which can differ from d->display after a later
    // setDisplay, so that endStream ends that one.
    d->drawing = display;
    d->session = standin::PhoneSession::start(Sdk::Swplay, phone, std::make_shared<SwStream>(source, display, phone));
    // The source keeps only a weak link to the session.
    source->setSession(d->session);
    return 0;
}

int SWPlayer::stop()
{
    Engine::instance().call(Sdk::Swplay, "SWPlayer::stop", d->phone(), this);
    d->endStream();
    return 0;
}
