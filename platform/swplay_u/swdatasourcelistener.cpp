#include "swdatasourcelistener.h"

#include "callbackgate.h"
#include "engine.h"

using standin::Engine;

SWDataSourceListener::SWDataSourceListener()
{
    Engine::instance().objects().up("SWDataSourceListener");
}

SWDataSourceListener::~SWDataSourceListener()
{
    Engine &engine = Engine::instance();
    if (standin::CallbackGate::detachAll(this) > 0)
        engine.violation(QStringLiteral("an SWDataSourceListener was destroyed before its data source was stopped"));
    engine.objects().down("SWDataSourceListener");
}

void SWDataSourceListener::onConnected() {}
void SWDataSourceListener::onDisconnected(int, const char *) {}
void SWDataSourceListener::onReconnecting(int) {}
void SWDataSourceListener::onKeyboardStatus(int) {}
void SWDataSourceListener::onCopyFromRemote(const char *, int) {}
void SWDataSourceListener::onScreenCapture(const unsigned char *, int, int) {}
void SWDataSourceListener::onOrientationChanged(int) {}
