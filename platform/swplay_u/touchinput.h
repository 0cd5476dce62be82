// Touches for the phone, in the pixels of the phone's own screen.
#pragma once

#include "swplay_global.h"

class SWPLAY_EXPORT TouchInput
{
public:
    virtual ~TouchInput();
    // action 0 press, 1 release (at -1, -1), 2 move; count points.
    virtual int OnTouchEvent(int action, int count, int *xs, int *ys, float *pressures) = 0;
};
