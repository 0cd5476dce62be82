// Where a player of Baidu's SDK shows its frames. Clients derive from
// VideoDisplayWinBase, which holds the frame buffer.
#pragma once

#include "swplay_global.h"

#include <memory>

class OnDisplaySizeChangedListener;
class SwDisplayState;

class SWPLAY_EXPORT VideoDisplay
{
public:
    virtual ~VideoDisplay();

    // Null stops the notifications.
    void setOnVideoSizeChangedListener(OnDisplaySizeChangedListener *listener);

protected:
    VideoDisplay();

private:
    VideoDisplay(const VideoDisplay &) = delete;
    VideoDisplay &operator=(const VideoDisplay &) = delete;

    friend class SwDisplayState;
    std::shared_ptr<SwDisplayState> m_state;
};
