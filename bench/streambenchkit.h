// What the stream benchmarks share: a program over the logic's threads and
// both stand-in SDKs, in a home of its own, whose streams connect at once and
// draw `fps` frames a second.
#pragma once

#include "kscloudplay.h"
#include "logicstruct.h"
#include "standincontrol.h"
#include "swplay_u.h"
#include "zellogicthreadpool.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <functional>

namespace streambench {

// Sets the stand-ins' default streams to connect at once at `fps` frames a
// second.
inline void streamsAt(int fps)
{
    standin::PhoneScript script;
    script.connectDelayMs = 0;
    script.fps = fps;
    standin::setDefaultScript(script);
}

// Runs the benchmarks asked for on the command line; `end` lets go of every
// phone before the logic's threads and the SDKs end.
inline int run(int argc, char **argv, int fps, const std::function<void()> &end)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home; // the model and the configuration write nothing into the user's folders
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QDir::setCurrent(home.path());
    QGuiApplication app(argc, argv);
    LogicStruct::registerMetaTypes();
    ZELLogicThreadPool::instance()->init();
    KSCLOUD_ENV_Init("log");
    SWRuntime::getInstance()->init(2, (home.path() + "/baiduyun").toLocal8Bit().constData());
    streamsAt(fps);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    end();
    ZELLogicThreadPool::instance()->unInit();
    KSCLOUD_ENV_Deinit();
    SWRuntime::getInstance()->deinit();
    return 0;
}

} // namespace streambench
