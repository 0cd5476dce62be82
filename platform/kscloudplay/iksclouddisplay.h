// The video side of a player of the maker's SDK; owned by its player.
//
// The client reaches each operation by its place in the table of virtual
// functions, so the order of the declarations is part of the interface: no
// virtual destructor, SetDisplayCallback holds position 0, and a ReservedN
// holds position N, which the client never calls.
#pragma once

#include "iksclouddisplaycallback.h"
#include "kscloudplay_global.h"
#include "kscprecords.h"

namespace kscp {

class KSCLOUDPLAY_EXPORT IKSCloudDisplay
{
public:
    // Null detaches; detaching waits for a callback running on another thread.
    virtual int SetDisplayCallback(IKSCloudDisplayCallback *callback) = 0;
    // format 1 is 32-bit ARGB; width and height are the size of the decoded frames.
    virtual int SetOutputFormat(int format, int width, int height, int flags) = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
    virtual bool HaveVideoFrame() = 0;
    virtual int Reserved5() = 0;
    virtual int Reserved6() = 0;
    // Valid between LockFrame and UnlockFrame.
    virtual CloudVideoFrame *GetVideoFrame() = 0;
    virtual void LockFrame() = 0;
    virtual void UnlockFrame() = 0;

protected:
    IKSCloudDisplay() = default;
    ~IKSCloudDisplay() = default;
    IKSCloudDisplay(const IKSCloudDisplay &) = delete;
    IKSCloudDisplay &operator=(const IKSCloudDisplay &) = delete;
};

} // namespace kscp
