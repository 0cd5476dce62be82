#include "zeldpitool.h"

#include "screendpi.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace {

ZELDpiTool::ScaleResult g_current;

double factorForWidth(int width)
{
    if (width > 4000)
        return 1.0;
    if (width > 2000)
        return 1.5;
    if (width > 1800)
        return 1.25;
    if (width > 1200)
        return 1.0;
    return 0.75;
}

} // namespace

ZELDpiTool::ScaleResult ZELDpiTool::computeScale(int screenWidth, double dpi, const QSize &available)
{
    double s = factorForWidth(screenWidth);
    const double withDpi = s * (dpi / 96.0);
    const double widthCap = double(available.width()) / 1280.0;
    // The DPI only decides whether the width of the available area caps the
    // factor; the cap itself then becomes the factor.
    if (withDpi > widthCap)
        s = widthCap;
    // Kept to multiples of 0.05, truncated in this order so that 1.15 ends up
    // as 1.1 exactly, as the scale table expects.
    const int steps = int(s * 100 / 5);
    s = steps * 5 / 100.0;

    ScaleResult result;
    // A screen reported without an available area (or one too narrow for the
    // smallest step) measures nothing: its factor would be 0, every scaled
    // size 1 pixel and the window empty. The design values stand instead.
    if (available.isEmpty() || steps < 1)
        return result;
    result.scale = s;
    result.windowSize = QSize(int(1280 * s), int(720 * s));
    result.fitsScreen = result.windowSize.width() < available.width()
                        && result.windowSize.height() < available.height();
    if (!result.fitsScreen)
        result.windowSize = available;
    return result;
}

void ZELDpiTool::initScale()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    applyScale(computeScale(screen->geometry().width(), zelplatform::desktopLogicalDpiX(),
                            screen->availableGeometry().size()));
}

void ZELDpiTool::applyScale(const ScaleResult &result)
{
    g_current = result;
}

float ZELDpiTool::getScale()
{
    return float(g_current.scale);
}

QSize ZELDpiTool::getWindowSize()
{
    return g_current.windowSize;
}

bool ZELDpiTool::isFitScreen()
{
    return g_current.fitsScreen;
}

int scaled(int px)
{
    const double product = px * g_current.scale;
    if (product < 1)
        return 1;
    return int(product);
}
