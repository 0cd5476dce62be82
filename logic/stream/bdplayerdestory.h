// Stops and releases the SDK objects of a stopped stream of Baidu's SDK, and
// the listener they call, on a destroy thread. Shut-down asks bAllClear()
// until every player handed over is gone.
#pragma once

#include "zellogic_global.h"

#include <QMutex>
#include <QObject>

#include <memory>

class SWPlayer;
class SWDataSource;
class BaiDuPlayerListener;

class ZELLOGIC_EXPORT BDPlayerDestory : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(BDPlayerDestory)

public:
    // Takes over the listener. The creator hands the destroyer over
    // (ZELDestoryHandover::handOver) right after construction.
    BDPlayerDestory(std::shared_ptr<SWPlayer> player, std::shared_ptr<SWDataSource> dataSource,
                    BaiDuPlayerListener *listener);
    ~BDPlayerDestory() override;

    // True when no destroyer holding a player is waiting for its deletion.
    static bool bAllClear();

private:
    std::shared_ptr<SWPlayer> m_player;
    std::shared_ptr<SWDataSource> m_dataSource;
    BaiDuPlayerListener *m_listener;

    static int sPlyaerExsit;
    static QMutex sMutex;
};
