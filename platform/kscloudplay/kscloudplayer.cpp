#include "kscloudplayer.h"

#include "ksclouddatasource.h"
#include "ksclouddisplay.h"
#include "ksreserved.h"
#include "kssourcestate.h"
#include "ksstream.h"

#include "engine.h"
#include "phonesession.h"

namespace kscp {

using standin::Engine;
using standin::Sdk;

std::shared_ptr<IKSCloudPlayer> IKSCloudPlayer::Create(CloudPlayerType type)
{
    auto player = std::make_shared<KsCloudPlayer>();
    Engine &engine = Engine::instance();
    engine.call(Sdk::Kscp, "IKSCloudPlayer::Create", QString(), player.get(), {int(type)});
    engine.requireInitialised(Sdk::Kscp, "IKSCloudPlayer::Create");
    return player;
}

IKSCloudPlayer::~IKSCloudPlayer() = default;

KsCloudPlayer::KsCloudPlayer() : m_display(std::make_shared<KsCloudDisplay>())
{
    Engine::instance().objects().up("IKSCloudPlayer");
}

KsCloudPlayer::~KsCloudPlayer()
{
    endStream();
    Engine &engine = Engine::instance();
    engine.call(Sdk::Kscp, "IKSCloudPlayer::~IKSCloudPlayer", phone(), this);
    engine.objects().down("IKSCloudPlayer");
}

QString KsCloudPlayer::phone()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source)
        m_lastPhone = m_source->state()->phone();
    return m_lastPhone;
}

int KsCloudPlayer::SetDataSource(std::shared_ptr<IKSCloudDataSource> source)
{
    Engine &engine = Engine::instance();
    auto ours = std::dynamic_pointer_cast<KsCloudDataSource>(source);
    engine.call(Sdk::Kscp, "IKSCloudPlayer::SetDataSource", ours ? ours->state()->phone() : phone(), this,
                {qulonglong(quintptr(source.get()))});
    if (source && !ours) {
        engine.violation(QStringLiteral("IKSCloudPlayer::SetDataSource with a data source not made by Create"));
        return -1;
    }
    endStream(); // a new source, or none, ends what the old one streamed
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source)
        m_source->state()->setDisplay(nullptr);
    m_source = ours;
    if (m_source) {
        m_source->state()->setDisplay(m_display);
        m_display->setPhone(m_source->state()->phone());
    }
    return 0;
}

int KsCloudPlayer::Reserved2()
{
    return reservedCalled("IKSCloudPlayer::Reserved2", phone(), this);
}

int KsCloudPlayer::Start()
{
    Engine &engine = Engine::instance();
    engine.call(Sdk::Kscp, "IKSCloudPlayer::Start", phone(), this);
    engine.requireInitialised(Sdk::Kscp, "IKSCloudPlayer::Start");
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_session)
        return 0;
    if (!m_source) {
        engine.violation(QStringLiteral("IKSCloudPlayer::Start without a data source"));
        return -1;
    }
    const QString phone = m_source->state()->phone();
    if (phone.isEmpty())
        engine.violation(QStringLiteral("IKSCloudPlayer::Start with a play record that names no phone"));
    m_display->setPhone(phone);
    m_session = standin::PhoneSession::start(Sdk::Kscp, phone,
                                             std::make_shared<KsStream>(m_source->state(), m_display, phone));
    return 0;
}

int KsCloudPlayer::Stop()
{
    Engine::instance().call(Sdk::Kscp, "IKSCloudPlayer::Stop", phone(), this);
    endStream();
    return 0;
}

void KsCloudPlayer::endStream()
{
    std::shared_ptr<standin::PhoneSession> session;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        session.swap(m_session);
        // A stop racing another one waits as well: its caller may start the
        // next stream into this display as soon as it returns.
        if (session)
            m_ending = session;
        else
            session = m_ending.lock();
    }
    if (session)
        session->stop(); // outside the lock: it may wait for a callback that calls us
}

IKSCloudDisplay *KsCloudPlayer::GetDisplay()
{
    return m_display.get();
}

} // namespace kscp
