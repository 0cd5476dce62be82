// Process-wide set-up of Baidu's cloud-phone SDK.
#pragma once

#include "swplay_global.h"

class SWPLAY_EXPORT SWRuntime
{
public:
    static SWRuntime *getInstance();

    // Once before any stream; workDir is where the SDK keeps its files.
    int init(int logLevel, const char *workDir);
    // Once at exit, after every player and data source is gone.
    int deinit();

private:
    SWRuntime() = default;
    SWRuntime(const SWRuntime &) = delete;
    SWRuntime &operator=(const SWRuntime &) = delete;
};
