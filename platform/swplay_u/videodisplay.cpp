/*
 * Each display creates its own shared state, which streams hold as well, so the state can outlive
 * the display. The size listener lives in that state: setOnVideoSizeChangedListener attaches one,
 * and the destructor detaches it before the display goes.
 */
#include "videodisplay.h"

#include "swdisplaystate.h"

#include "engine.h"

using standin::Engine;
using standin::Sdk;

VideoDisplay::VideoDisplay() : m_state(std::make_shared<SwDisplayState>())
{
    Engine::instance().objects().up("VideoDisplay");
}

VideoDisplay::~VideoDisplay()
{
    m_state->sizeListener().detach();
    Engine::instance().objects().down("VideoDisplay");
}

void VideoDisplay::setOnVideoSizeChangedListener(OnDisplaySizeChangedListener *listener)
{
    Engine::instance().call(Sdk::Swplay, "VideoDisplay::setOnVideoSizeChangedListener", m_state->phone(), this,
                            {qulonglong(quintptr(listener))});
    m_state->sizeListener().attach(listener);
}
