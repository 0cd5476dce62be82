// What a data source of the maker's SDK shares with its running stream: the
// client's callback behind its gate, the phone it plays and the play record.
// Kept apart from the data source itself, so that a stream finishing on a
// stand-in thread never becomes the place where the client's object dies.
#pragma once

#include "iksclouddatasourcecallback.h"
#include "kscprecords.h"

#include "callbackgate.h"

#include <QSize>
#include <QString>

#include <memory>
#include <mutex>

namespace kscp {

class KsCloudDisplay;

class KsSourceState
{
public:
    explicit KsSourceState(const void *owner);

    const void *owner() const { return m_owner; }
    standin::Gate<IKSCloudDataSourceCallback> &callbacks() { return m_callbacks; }

    void setPlayParams(const CloudPlayParams &params);
    QString phone() const;
    // The display of the player that plays this source: touches are measured on its frames.
    void setDisplay(const std::shared_ptr<KsCloudDisplay> &display);
    QSize frameSize() const;

private:
    const void *const m_owner;
    standin::Gate<IKSCloudDataSourceCallback> m_callbacks;
    mutable std::mutex m_mutex;
    CloudPlayParams m_params;
    std::weak_ptr<KsCloudDisplay> m_display;
};

} // namespace kscp
