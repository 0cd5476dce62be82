// What the maker's SDK tells the client about a stream: connection events,
// token requests, clipboard, input method, screen captures. Called on the
// SDK's own threads; a callback may stop its own stream.
//
// The SDK calls each operation by its place in the table of virtual functions,
// so the order of the declarations is part of the interface: the destructor
// holds position 0, OnUpdatePhoneToken position 1, OnRemoteStopIM position 20.
#pragma once

#include "kscloudplay_global.h"
#include "kscprecords.h"

namespace kscp {

class KSCLOUDPLAY_EXPORT IKSCloudDataSourceCallback
{
public:
    virtual ~IKSCloudDataSourceCallback();
    // Fill token (256 bytes, zero-terminated) and timestamp; false refuses.
    virtual bool OnUpdatePhoneToken(char *token, long long *timestamp) = 0;
    // Passes the attempt on to OnReconnecting.
    virtual void OnReconnectingWithReason(int attempt, const char *reason);
    virtual void OnReconnecting(int attempt) = 0;
    virtual void OnConnected() = 0;
    // Passes the code on to OnDisconnected.
    virtual void OnDisconnectedWithReason(int code, const char *reason);
    virtual void OnDisconnected(int code) = 0;
    virtual void OnConnectFailed(const char *code, const char *reason) = 0;
    virtual void OnGetResolutionsInfo(SceneDataResolutions *resolutions) = 0;
    virtual void OnGetScreenCapture(SceneScreenShotData *capture) = 0;
    virtual void OnPlayInfo(const char *info) = 0;
    virtual void OnCopyToRemoteRes(int result) = 0;
    virtual void OnTransparentConnected() = 0;
    virtual void OnTransparentDisconnected() = 0;
    virtual void OnTransparentMsg(const char *msg) = 0;
    virtual void OnTransparentBinaryData(unsigned char *data, int length) = 0;
    virtual void OnCopyFromRemote(const char *text, int length) = 0;
    // 0 portrait, 1 landscape.
    virtual void OnRemoteOrientationChanged(int orientation);
    virtual void OnNetworkQuality(int roundTripMs);
    virtual void OnRemoteStartIM(float x, float y) = 0;
    virtual void OnRemoteStopIM() = 0;

protected:
    IKSCloudDataSourceCallback();
    IKSCloudDataSourceCallback(const IKSCloudDataSourceCallback &) = delete;
    IKSCloudDataSourceCallback &operator=(const IKSCloudDataSourceCallback &) = delete;
};

} // namespace kscp
