#include "screendpi.h"

#include <QGuiApplication>
#include <QScreen>

namespace zelplatform {

double desktopLogicalDpiX()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

} // namespace zelplatform
