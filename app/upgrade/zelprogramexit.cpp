#include "zelprogramexit.h"

#include <QApplication>

namespace zelshell {

namespace {

std::function<void()> &handler()
{
    static std::function<void()> current;
    return current;
}

} // namespace

void setProgramExitHandler(std::function<void()> exitHandler)
{
    handler() = std::move(exitHandler);
}

void requestProgramExit()
{
    if (handler()) {
        handler()();
        return;
    }
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

} // namespace zelshell
