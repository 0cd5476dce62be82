// What the maker's SDK tells the client about the decoded video of a player.
// Called on the SDK's render thread.
//
// The SDK calls each operation by its place in the table of virtual functions,
// so the order of the declarations is part of the interface: no virtual
// destructor, OnRenderedFirstFrame holds position 0.
#pragma once

#include "kscloudplay_global.h"

namespace kscp {

class KSCLOUDPLAY_EXPORT IKSCloudDisplayCallback
{
public:
    virtual void OnRenderedFirstFrame(int width, int height) = 0;
    virtual void OnVideoSizeChanged(int sourceWidth, int sourceHeight, int width, int height) = 0;
    // A decoded frame is ready: read it between LockFrame and UnlockFrame.
    virtual void OnRenderFrame() = 0;

protected:
    IKSCloudDisplayCallback();
    ~IKSCloudDisplayCallback();
    IKSCloudDisplayCallback(const IKSCloudDisplayCallback &) = delete;
    IKSCloudDisplayCallback &operator=(const IKSCloudDisplayCallback &) = delete;
};

} // namespace kscp
