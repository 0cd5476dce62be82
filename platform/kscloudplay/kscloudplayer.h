// The stand-in player: Start opens a simulated stream to the phone named by
// its data source's play record; Stop and release end it from any thread.
#pragma once

#include "ikscloudplayer.h"

#include <QString>

#include <memory>
#include <mutex>

namespace standin {
class PhoneSession;
}

namespace kscp {

class KsCloudDisplay;
class KsCloudDataSource;

class KsCloudPlayer final : public IKSCloudPlayer
{
public:
    KsCloudPlayer();
    ~KsCloudPlayer() override;

    int SetDataSource(std::shared_ptr<IKSCloudDataSource> source) override;
    int Reserved2() override;
    int Start() override;
    int Stop() override;
    IKSCloudDisplay *GetDisplay() override;

private:
    QString phone();
    void endStream();

    const std::shared_ptr<KsCloudDisplay> m_display;
    mutable std::mutex m_mutex;
    std::shared_ptr<KsCloudDataSource> m_source;
    std::shared_ptr<standin::PhoneSession> m_session;
    std::weak_ptr<standin::PhoneSession> m_ending; // the last one stopped, while anything holds it
    QString m_lastPhone; // still names the calls after the client detached the source
};

} // namespace kscp
