// A player of the maker's SDK: plays the stream of its data source into its
// display. Stop and release may happen on any thread.
//
// The client reaches each operation by its place in the table of virtual
// functions, so the order of the declarations is part of the interface: the
// destructor holds position 0, and a ReservedN holds position N, which the
// client never calls.
#pragma once

#include "iksclouddatasource.h"
#include "iksclouddisplay.h"
#include "kscloudplay_global.h"
#include "kscprecords.h"

#include <memory>

namespace kscp {

class KSCLOUDPLAY_EXPORT IKSCloudPlayer
{
public:
    static std::shared_ptr<IKSCloudPlayer> Create(CloudPlayerType type);

    virtual ~IKSCloudPlayer();
    // An empty pointer detaches the data source and ends a running stream.
    virtual int SetDataSource(std::shared_ptr<IKSCloudDataSource> source) = 0;
    virtual int Reserved2() = 0;
    virtual int Start() = 0;
    // Ends the stream; no callback of it runs on another thread once this returns.
    virtual int Stop() = 0;
    virtual IKSCloudDisplay *GetDisplay() = 0;

protected:
    IKSCloudPlayer() = default;
    IKSCloudPlayer(const IKSCloudPlayer &) = delete;
    IKSCloudPlayer &operator=(const IKSCloudPlayer &) = delete;
};

} // namespace kscp
