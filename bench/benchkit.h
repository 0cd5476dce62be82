// What the widget benchmarks share: a home of their own set up before the
// application object exists, a wait that keeps the GUI thread's events
// running, the process's resident memory, and the control objects that open
// no stream (quietcontrol.h).
#pragma once

#include "quietcontrol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <fstream>
#include <functional>
#include <string>

namespace benchkit {

// The offscreen platform unless one is set, and the user's data and settings
// folders inside home, which becomes the working folder: nothing goes into
// the user's own folders. withResources links the build's source/ (skins,
// icons, the default phone image) into home first, as beside the program.
inline void enterHome(const QTemporaryDir &home, bool withResources)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    const QString resources = QDir::currentPath() + QStringLiteral("/source");
    QDir::setCurrent(home.path());
    if (withResources)
        QFile::link(resources, home.path() + QStringLiteral("/source"));
}

// Runs this thread's events until done() holds; false when time ran out.
inline bool waitFor(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// The process's resident memory in MB (0 where /proc is missing).
inline double residentMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

} // namespace benchkit
