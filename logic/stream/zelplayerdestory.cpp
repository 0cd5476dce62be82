#include "zelplayerdestory.h"

#include "kscloudplay.h"
#include "zeldestoryhandover.h"

int ZELPlayerDestory::sPlayerExsit = 0;
QMutex ZELPlayerDestory::sMutex;

ZELPlayerDestory::ZELPlayerDestory(std::shared_ptr<kscp::IKSCloudPlayer> player,
                                   std::shared_ptr<kscp::IKSCloudDataSource> dataSource)
    : m_player(std::move(player))
    , m_dataSource(std::move(dataSource))
{
    ZELDestoryHandover::countPlayer(bool(m_player), sPlayerExsit, sMutex);
}

ZELPlayerDestory::~ZELPlayerDestory()
{
    const bool counted = bool(m_player);
    if (m_player)
        m_player->Stop();
    m_player.reset();
    m_dataSource.reset();
    ZELDestoryHandover::released(counted, sPlayerExsit, sMutex);
}

bool ZELPlayerDestory::bAllClear()
{
    return ZELDestoryHandover::allClear(sPlayerExsit, sMutex);
}
