// A player of Baidu's SDK: plays the stream of its data source into its
// display. stop and release may happen on any thread.
#pragma once

#include "swplay_global.h"

#include <memory>

class DataSource;
class VideoDisplay;

class SWPLAY_EXPORT SWPlayer
{
public:
    SWPlayer();
    ~SWPlayer();

    unsigned getId();
    int setDataSource(const std::shared_ptr<DataSource> &source);
    int setDisplay(VideoDisplay *display);
    int start();
    // Ends the stream; no callback of it runs on another thread once this returns.
    int stop();

private:
    SWPlayer(const SWPlayer &) = delete;
    SWPlayer &operator=(const SWPlayer &) = delete;

    struct Private;
    std::unique_ptr<Private> d;
};
