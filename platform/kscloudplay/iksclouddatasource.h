// The connection side of a stream of the maker's SDK: who plays which phone,
// and the input that goes to it.
//
// The client reaches each operation by its place in the table of virtual
// functions, so the order of the declarations is part of the interface: the
// destructor holds position 0, and a ReservedN holds position N, which the
// client never calls.
#pragma once

#include "iksclouddatasourcecallback.h"
#include "kscloudplay_global.h"
#include "kscprecords.h"

#include <memory>

namespace kscp {

class KSCLOUDPLAY_EXPORT IKSCloudDataSource
{
public:
    static std::shared_ptr<IKSCloudDataSource> Create();

    virtual ~IKSCloudDataSource();
    // Null detaches; detaching waits for a callback running on another thread.
    virtual int SetCallback(IKSCloudDataSourceCallback *callback) = 0;
    virtual int SetAccessInfo(const CloudAccessInfo *info) = 0;
    virtual int SetPlayParams(const CloudPlayParams *params) = 0;
    virtual int Reserved4() = 0;
    virtual int Reserved5() = 0;
    virtual int Reserved6() = 0;
    virtual int Reserved7() = 0;
    virtual int SendKeyEvent(int action, int key) = 0;
    // action 1 press, 2 release, 3 move; count points at xs[i], ys[i] in frame pixels.
    virtual int SendTouchEvent(int action, int count, const int *xs, const int *ys) = 0;
    virtual int SendInputText(const char *text, int length) = 0;
    virtual int Reserved11() = 0;
    virtual int Reserved12() = 0;
    virtual int Reserved13() = 0;
    virtual int Reserved14() = 0;
    virtual int Reserved15() = 0;
    virtual int Reserved16() = 0;
    virtual int Reserved17() = 0;
    virtual int Reserved18() = 0;
    virtual int Reserved19() = 0;
    virtual int Reserved20() = 0;
    virtual int Reserved21() = 0;
    // New latency and quality for the running stream (the play record's last two fields).
    virtual int UpdateStreamParams(int latencyMs, float quality) = 0;

protected:
    IKSCloudDataSource() = default;
    IKSCloudDataSource(const IKSCloudDataSource &) = delete;
    IKSCloudDataSource &operator=(const IKSCloudDataSource &) = delete;
};

} // namespace kscp
