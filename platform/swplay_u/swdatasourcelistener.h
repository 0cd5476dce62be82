// What Baidu's SDK tells the client about a stream. Called on the SDK's own
// threads; every callback does nothing unless overridden.
#pragma once

#include "swplay_global.h"

class SWPLAY_EXPORT SWDataSourceListener
{
public:
    SWDataSourceListener();
    virtual ~SWDataSourceListener();

    virtual void onConnected();
    virtual void onDisconnected(int code, const char *message);
    virtual void onReconnecting(int attempt);
    // 32767 the phone's keyboard opened, 32764 it closed.
    virtual void onKeyboardStatus(int code);
    // text is JSON: {"content": "<the copied text>"}.
    virtual void onCopyFromRemote(const char *text, int length);
    // format 1 JPEG, 0 PNG.
    virtual void onScreenCapture(const unsigned char *data, int length, int format);
    // 0 portrait, 1 landscape.
    virtual void onOrientationChanged(int orientation);

private:
    SWDataSourceListener(const SWDataSourceListener &) = delete;
    SWDataSourceListener &operator=(const SWDataSourceListener &) = delete;
};
