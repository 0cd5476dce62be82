#include "ondisplaysizechangedlistener.h"

#include "callbackgate.h"
#include "engine.h"

using standin::Engine;

OnDisplaySizeChangedListener::OnDisplaySizeChangedListener()
{
    Engine::instance().objects().up("OnDisplaySizeChangedListener");
}

// A display that names itself as its own listener is still registered when
// it goes; its display reports a destruction during a running stream.
OnDisplaySizeChangedListener::~OnDisplaySizeChangedListener()
{
    standin::CallbackGate::detachAll(this);
    Engine::instance().objects().down("OnDisplaySizeChangedListener");
}

void OnDisplaySizeChangedListener::onDisplaySizeChanged(int, int) {}
