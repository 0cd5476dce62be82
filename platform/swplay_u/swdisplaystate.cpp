#include "swdisplaystate.h"

#include "videodisplay.h"

SwDisplayState::SwDisplayState()
    : m_frames(QStringLiteral("VideoDisplayWinBase frame sink")),
      m_sizeListener(QStringLiteral("OnDisplaySizeChangedListener")),
      m_buffers(QStringLiteral("VideoDisplayWinBase"))
{
}

void SwDisplayState::setDstSize(const QSize &size)
{
    m_width = size.width();
    m_height = size.height();
}

QSize SwDisplayState::dstSize() const
{
    return QSize(m_width.load(), m_height.load());
}

void SwDisplayState::setPhone(const QString &phone)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_phone = phone;
}

QString SwDisplayState::phone() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_phone;
}

SwDisplayState *SwDisplayState::of(VideoDisplay *display)
{
    return display ? display->m_state.get() : nullptr;
}

std::shared_ptr<SwDisplayState> SwDisplayState::sharedOf(VideoDisplay *display)
{
    return display ? display->m_state : nullptr;
}
