// Told when the size of the phone's screen behind a display changes (and
// once when the first frame comes). Called on the SDK's render thread.
#pragma once

#include "swplay_global.h"

class SWPLAY_EXPORT OnDisplaySizeChangedListener
{
public:
    OnDisplaySizeChangedListener();
    virtual ~OnDisplaySizeChangedListener();

    virtual void onDisplaySizeChanged(int width, int height);

private:
    OnDisplaySizeChangedListener(const OnDisplaySizeChangedListener &) = delete;
    OnDisplaySizeChangedListener &operator=(const OnDisplaySizeChangedListener &) = delete;
};
