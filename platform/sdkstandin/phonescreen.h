// Draws the simulated phone's screen: a background colour of its own, the
// phone id, the frame number and a clock, and the last touches, keys and text
// it received, so a person sees input arrive in a player. Everything except
// the frame number is drawn into a prepared layer that is redrawn only when
// the phone's memory, the size or the second changes; a frame copies that
// layer and draws its number and marks (framecode.h) on top. A phone turned
// to landscape is drawn sideways into the portrait frame, the way the client
// expects to turn it back.
#pragma once

#include "sdkstandin_global.h"
#include "standincontrol.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>

namespace standin {

class PhoneState;

class SDKSTANDIN_EXPORT PhoneScreen
{
public:
    PhoneScreen(const QString &phone, Sdk sdk);

    // Draws frame number counter over the whole of frame (32-bit, the output size).
    void paint(QImage &frame, quint32 counter, int fps, const PhoneState &state);
    // The phone's own screen, upright at its own size (swapped in landscape), as a screen capture.
    QImage capture(const QSize &screen, const PhoneState &state) const;

    static QColor background(const QString &phone);

private:
    void rebuild(const QSize &frame, int fps, const PhoneState &state, qint64 second);
    // Draws the upright content on a canvas; returns where the frame number goes.
    QRectF drawContent(QImage &canvas, const QSize &frame, const PhoneSnapshot &snap, int fps,
                       const QString &clock) const;
    void drawTouches(QImage &frame, const PhoneSnapshot &snap) const;

    const QString m_phone;
    const QString m_sdkName;
    const QColor m_background;
    const bool m_text; // fonts are usable here (a GUI application exists)

    QImage m_layer;
    // Drawn into again at each rebuild instead of allocated anew each second
    // for every phone, which would churn the heap of the drawing threads.
    QImage m_canvas;
    quint64 m_layerVersion = 0;
    qint64 m_layerSecond = -1;
    int m_layerFps = 0;
    bool m_layerLandscape = false;
    QRectF m_counterBox; // in content coordinates
    QFont m_counterFont;
};

} // namespace standin
