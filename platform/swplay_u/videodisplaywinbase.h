// A display with a frame buffer: the SDK draws each decoded frame into it and
// calls onRenderFrame on its render thread; the client reads the frame
// between lockFrameBuffer and unlockFrameBuffer.
#pragma once

#include "videodisplay.h"

class SWPLAY_EXPORT VideoDisplayWinBase : public VideoDisplay
{
public:
    ~VideoDisplayWinBase() override;

    // format -1 is 32-bit ARGB; width and height are the size of the decoded frames.
    int setDstFormat(int format, int width, int height, int flags);

    int lockFrameBuffer();
    unsigned char *getFrameBuffer(); // rows of getFrameWidth() * 4 bytes
    int getFrameWidth();
    int getFrameHeight();
    // The phone's own screen size, which may differ from the decoded size.
    int getSrcWidth();
    int getSrcHeight();
    int unlockFrameBuffer();

    // A new frame is in the buffer. Does nothing unless overridden.
    virtual void onRenderFrame();

protected:
    VideoDisplayWinBase();
};
