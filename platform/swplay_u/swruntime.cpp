/*
 * Holds the runtime as a function-local static, created on first use. init journals its arguments
 * and marks the SDK initialised for the engine. deinit clears that mark, first reporting a
 * violation if any player or data source is still counted. Both always return 0.
 */
#include "swruntime.h"

#include "engine.h"

using standin::Engine;
using standin::Sdk;

SWRuntime *SWRuntime::getInstance()
{
    static SWRuntime runtime;
    return &runtime;
}

int SWRuntime::init(int logLevel, const char *workDir)
{
    Engine &engine = Engine::instance();
    engine.call(Sdk::Swplay, "SWRuntime::init", QString(), this, {logLevel, QString::fromLocal8Bit(workDir)});
    engine.setInitialised(Sdk::Swplay, true);
    return 0;
}

int SWRuntime::deinit()
{
    Engine &engine = Engine::instance();
    engine.call(Sdk::Swplay, "SWRuntime::deinit", QString(), this);
    const int players = engine.objects().count(QStringLiteral("SWPlayer"));
    const int sources = engine.objects().count(QStringLiteral("SWDataSource"));
    // The counts come from the up and down calls in the objects' constructors and destructors;
    // after the violation deinit still goes on and clears the mark.
    if (players + sources > 0)
        engine.violation(
            QStringLiteral("SWRuntime::deinit while %1 players and %2 data sources live").arg(players).arg(sources));
    engine.setInitialised(Sdk::Swplay, false);
    return 0;
}
