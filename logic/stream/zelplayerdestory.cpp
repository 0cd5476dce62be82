#include "zelplayerdestory.h"

#include "kscloudplay.h"
#include "zellogicthreadpool.h"

int ZELPlayerDestory::sPlayerExsit = 0;
QMutex ZELPlayerDestory::sMutex;

ZELPlayerDestory::ZELPlayerDestory(std::shared_ptr<kscp::IKSCloudPlayer> player,
                                   std::shared_ptr<kscp::IKSCloudDataSource> dataSource)
    : m_player(std::move(player))
    , m_dataSource(std::move(dataSource))
{
    if (m_player) {
        QMutexLocker lock(&sMutex);
        ++sPlayerExsit;
    }
    connect(this, &ZELPlayerDestory::sigDestory, this, &QObject::deleteLater);
    if (QThread *thread = ZELLogicThreadPool::instance()->getDestoryThread())
        moveToThread(thread);
}

ZELPlayerDestory::~ZELPlayerDestory()
{
    const bool counted = bool(m_player);
    if (m_player)
        m_player->Stop();
    m_player.reset();
    m_dataSource.reset();
    if (counted) {
        QMutexLocker lock(&sMutex);
        --sPlayerExsit;
    }
}

bool ZELPlayerDestory::bAllClear()
{
    QMutexLocker lock(&sMutex);
    return sPlayerExsit == 0;
}
