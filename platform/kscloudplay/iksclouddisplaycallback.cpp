// Bookkeeping of the client's display callback objects.
#include "iksclouddisplaycallback.h"

#include "callbackgate.h"
#include "engine.h"

namespace kscp {

using standin::Engine;

IKSCloudDisplayCallback::IKSCloudDisplayCallback()
{
    Engine::instance().objects().up("IKSCloudDisplayCallback");
}

IKSCloudDisplayCallback::~IKSCloudDisplayCallback()
{
    Engine &engine = Engine::instance();
    if (standin::CallbackGate::detachAll(this) > 0)
        engine.violation(QStringLiteral("an IKSCloudDisplayCallback was destroyed while still set on a display"));
    engine.objects().down("IKSCloudDisplayCallback");
}

} // namespace kscp
