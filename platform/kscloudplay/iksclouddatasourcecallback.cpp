// The parts of the data-source callback interface that live in the SDK: its
// default behaviours, and the bookkeeping of the client's callback objects.
#include "iksclouddatasourcecallback.h"

#include "callbackgate.h"
#include "engine.h"

namespace kscp {

using standin::Engine;

IKSCloudDataSourceCallback::IKSCloudDataSourceCallback()
{
    Engine::instance().objects().up("IKSCloudDataSourceCallback");
}

IKSCloudDataSourceCallback::~IKSCloudDataSourceCallback()
{
    Engine &engine = Engine::instance();
    if (standin::CallbackGate::detachAll(this) > 0)
        engine.violation(QStringLiteral("an IKSCloudDataSourceCallback was destroyed while still set on a data source"));
    engine.objects().down("IKSCloudDataSourceCallback");
}

void IKSCloudDataSourceCallback::OnReconnectingWithReason(int attempt, const char *)
{
    OnReconnecting(attempt);
}

void IKSCloudDataSourceCallback::OnDisconnectedWithReason(int code, const char *)
{
    OnDisconnected(code);
}

void IKSCloudDataSourceCallback::OnRemoteOrientationChanged(int) {}

void IKSCloudDataSourceCallback::OnNetworkQuality(int) {}

} // namespace kscp
