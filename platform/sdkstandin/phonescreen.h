// Draws the simulated phone's screen: a background colour of its own, the
// phone id, the frame number and a clock, and the last touches, keys and text
// it received, so a person sees input arrive in a player. Everything except
// the frame number and its marks (framecode.h) is the screen's layer, drawn
// only when the phone's memory, the size or the second changes, straight into
// the frame; the frames after it are drawn over the one before in the same
// buffer: only the small patch of the layer under the frame number is put
// back, and the number and marks drawn anew. So a stream keeps no picture of
// its own besides its display's frame buffer. A phone
// turned to landscape is drawn sideways into the portrait frame, the way the
// client expects to turn it back.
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
    bool layerChanged(const QSize &frame, int fps, const PhoneState &state, qint64 second) const;
    // Draws the layer over the whole of frame and keeps the patch under the frame number.
    void drawLayer(QImage &frame, const PhoneState &state);
    bool holdsLayer(const QImage &frame) const;
    // Draws the upright content on a canvas; returns where the frame number goes.
    QRectF drawContent(QImage &canvas, const QSize &frame, const PhoneSnapshot &snap, int fps,
                       const QString &clock) const;
    void drawTouches(QImage &frame, const PhoneSnapshot &snap) const;

    const QString m_phone;
    const QString m_sdkName;
    const QColor m_background;
    const bool m_text; // fonts are usable here (a GUI application exists)

    quint64 m_generation = 0; // counts the layers drawn
    QSize m_layerSize;
    quint64 m_layerVersion = 0;
    qint64 m_layerSecond = -1;
    int m_layerFps = 0;
    bool m_layerLandscape = false;
    QRectF m_counterBox; // in content coordinates
    QFont m_counterFont;
    QImage m_patch; // the layer under the frame number, at m_patchAt of the frame
    QPoint m_patchAt;
    // The frame last drawn: its buffer (the serial of its cache key, without
    // the count of writes), the layer it holds and its number.
    qint64 m_drawnImage = 0;
    quint64 m_drawnGeneration = 0;
    quint32 m_drawnCounter = 0;
};

} // namespace standin
