#include "kssourcestate.h"

#include "ksclouddisplay.h"

namespace kscp {

KsSourceState::KsSourceState(const void *owner)
    : m_owner(owner), m_callbacks(QStringLiteral("IKSCloudDataSource callback"))
{
}

void KsSourceState::setPlayParams(const CloudPlayParams &params)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_params = params;
}

QString KsSourceState::phone() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return QString::fromUtf8(m_params.phoneId, int(qstrnlen(m_params.phoneId, sizeof m_params.phoneId)));
}

void KsSourceState::setDisplay(const std::shared_ptr<KsCloudDisplay> &display)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_display = display;
}

QSize KsSourceState::frameSize() const
{
    std::shared_ptr<KsCloudDisplay> display;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        display = m_display.lock();
    }
    return display ? display->outputSize() : QSize();
}

} // namespace kscp
