// One process-wide UI scale factor. The interface is designed in pixels for a
// 1280 x 720 window; start-up measures the primary screen once and every fixed
// size, margin, font size and radius goes through scaled() afterwards.
#pragma once

#include <QSize>

class ZELDpiTool
{
public:
    // What the measurement of one screen gives.
    struct ScaleResult
    {
        double scale = 1.0;
        QSize windowSize{1280, 720};
        bool fitsScreen = false;
    };

    // The rule itself, free of any screen: the screen's full width, its
    // horizontal logical DPI and the screen's available area (less task bars).
    static ScaleResult computeScale(int screenWidth, double dpi, const QSize &available);

    // Measures the primary screen and fixes the process-wide values. Runs once
    // at start-up, before the font is loaded and before any widget is built.
    static void initScale();
    // Fixes the process-wide values from a result (initScale's last step).
    static void applyScale(const ScaleResult &result);

    static float getScale();
    static QSize getWindowSize();
    static bool isFitScreen();

private:
    ZELDpiTool() = delete;
};

// A design size in device pixels: px times the scale factor, truncated toward
// zero, and never below 1 (so 0 and negative sizes give 1).
int scaled(int px);
