// Stops and releases the SDK objects of a stopped stream of the maker's SDK on
// a destroy thread, so the thread that stops a stream never waits for the SDK.
// Shut-down asks bAllClear() until every player handed over is gone.
#pragma once

#include "zellogic_global.h"

#include <QMutex>
#include <QObject>

#include <memory>

namespace kscp {
class IKSCloudPlayer;
class IKSCloudDataSource;
} // namespace kscp

class ZELLOGIC_EXPORT ZELPlayerDestory : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELPlayerDestory)

public:
    // The creator has detached its callbacks already; it hands the destroyer
    // over (ZELDestoryHandover::handOver) right after construction.
    ZELPlayerDestory(std::shared_ptr<kscp::IKSCloudPlayer> player,
                     std::shared_ptr<kscp::IKSCloudDataSource> dataSource);
    ~ZELPlayerDestory() override;

    // True when no destroyer holding a player is waiting for its deletion.
    static bool bAllClear();

private:
    std::shared_ptr<kscp::IKSCloudPlayer> m_player;
    std::shared_ptr<kscp::IKSCloudDataSource> m_dataSource;

    static int sPlayerExsit;
    static QMutex sMutex;
};
