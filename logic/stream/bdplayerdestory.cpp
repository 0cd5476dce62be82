#include "bdplayerdestory.h"

#include "zellogging.h"
#include "baiduplayerlistener.h"
#include "swplay_u.h"
#include "zellogicthreadpool.h"


int BDPlayerDestory::sPlyaerExsit = 0;
QMutex BDPlayerDestory::sMutex;

BDPlayerDestory::BDPlayerDestory(std::shared_ptr<SWPlayer> player, std::shared_ptr<SWDataSource> dataSource,
                                 BaiDuPlayerListener *listener)
    : m_player(std::move(player))
    , m_dataSource(std::move(dataSource))
    , m_listener(listener)
{
    if (m_player) {
        QMutexLocker lock(&sMutex);
        ++sPlyaerExsit;
    }
    connect(this, &BDPlayerDestory::sigDestory, this, &QObject::deleteLater);
    if (QThread *thread = ZELLogicThreadPool::instance()->getDestoryThread())
        moveToThread(thread);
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
    if (counted) {
        QMutexLocker lock(&sMutex);
        --sPlyaerExsit;
    }
    qCDebug(lcPhoneControl) << "BDPlayerDestory: released a player";
}

bool BDPlayerDestory::bAllClear()
{
    QMutexLocker lock(&sMutex);
    return sPlyaerExsit == 0;
}
