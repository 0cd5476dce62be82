/*
 * Gives the client a frame buffer kept in the display's shared state. The constructor attaches
 * this object as the frame sink. The destructor detaches it, first reporting a violation if a
 * started player still draws into it. Reading a frame means lockFrameBuffer, then the buffer
 * pointer and sizes, then unlockFrameBuffer, each passed on to the state's buffers. setDstFormat
 * accepts only format -1 with a positive size, and stores that size as the one frames are drawn
 * at.
 */
#include "videodisplaywinbase.h"

#include "swdisplaystate.h"

#include "engine.h"

using standin::Engine;
using standin::Sdk;

VideoDisplayWinBase::VideoDisplayWinBase()
{
    SwDisplayState::of(this)->frames().attach(this);
}

VideoDisplayWinBase::~VideoDisplayWinBase()
{
    SwDisplayState *state = SwDisplayState::of(this);
    if (state->streams() > 0)
        Engine::instance().violation(
            QStringLiteral("a VideoDisplayWinBase was destroyed while a started player still draws into it"));
    state->frames().detach();
}

int VideoDisplayWinBase::setDstFormat(int format, int width, int height, int flags)
{
    SwDisplayState *state = SwDisplayState::of(this);
    Engine &engine = Engine::instance();
    engine.call(Sdk::Swplay, "VideoDisplayWinBase::setDstFormat", state->phone(), this, {format, width, height, flags});
    // For example (-1, 640, 360) is stored, while (0, 640, 360) or (-1, 0, 360) is reported,
    // returns -1 and keeps the earlier size.
    if (format != -1 || width <= 0 || height <= 0) {
        engine.violation(QStringLiteral("VideoDisplayWinBase::setDstFormat(%1, %2, %3): only format -1 and a "
                                        "positive size are supported")
                             .arg(format)
                             .arg(width)
                             .arg(height));
        return -1;
    }
    state->setDstSize(QSize(width, height));
    return 0;
}

int VideoDisplayWinBase::lockFrameBuffer()
{
    SwDisplayState::of(this)->buffers().lock();
    return 0;
}

unsigned char *VideoDisplayWinBase::getFrameBuffer()
{
    return SwDisplayState::of(this)->buffers().bits();
}

int VideoDisplayWinBase::getFrameWidth()
{
    return SwDisplayState::of(this)->buffers().width();
}

int VideoDisplayWinBase::getFrameHeight()
{
    return SwDisplayState::of(this)->buffers().height();
}

int VideoDisplayWinBase::getSrcWidth()
{
    return SwDisplayState::of(this)->buffers().source().width();
}

int VideoDisplayWinBase::getSrcHeight()
{
    return SwDisplayState::of(this)->buffers().source().height();
}

int VideoDisplayWinBase::unlockFrameBuffer()
{
    SwDisplayState::of(this)->buffers().unlock();
    return 0;
}

// Overridden by clients; presentFrame calls it after each draw.
void VideoDisplayWinBase::onRenderFrame() {}
