// Milliseconds on the steady clock, for ages and time-outs measured inside
// the program: wall-clock changes do not move it.
#pragma once

#include <QtGlobal>

#include <chrono>

inline qint64 zelSteadyMsecs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
