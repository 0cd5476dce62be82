#include "bdplayerdestory.h"

#include "baiduplayerlistener.h"
#include "swplay_u.h"
#include "zeldestoryhandover.h"
#include "zellogging.h"

int BDPlayerDestory::sPlyaerExsit = 0;
QMutex BDPlayerDestory::sMutex;

BDPlayerDestory::BDPlayerDestory(std::shared_ptr<SWPlayer> player, std::shared_ptr<SWDataSource> dataSource,
                                 BaiDuPlayerListener *listener)
    : m_player(std::move(player))
    , m_dataSource(std::move(dataSource))
    , m_listener(listener)
{
    ZELDestoryHandover::countPlayer(bool(m_player), sPlyaerExsit, sMutex);
}

BDPlayerDestory::~BDPlayerDestory()
{
    const bool counted = bool(m_player);
    if (m_player) {
        m_player->stop();
        if (m_dataSource)
            m_dataSource->stop();
    }
    // The player and the data source call the listener until they are gone.
    m_player.reset();
    m_dataSource.reset();
    delete m_listener;
    // Reported before the count drops: whoever waits for bAllClear() finds
    // the destroyer's work done, its report included.
    qCDebug(lcPhoneControl) << "BDPlayerDestory: released a player";
    ZELDestoryHandover::released(counted, sPlyaerExsit, sMutex);
}

bool BDPlayerDestory::bAllClear()
{
    return ZELDestoryHandover::allClear(sPlyaerExsit, sMutex);
}
