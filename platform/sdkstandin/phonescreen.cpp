/*
 * Paints the simulated phone's frames. A layer holding the background, text panel and touch
 * circles is redrawn only when the frame size, state version, clock second or fps changes.
 * Otherwise the frame already in the buffer is reused: the pixels under the counter are restored
 * from a saved patch and the new counter is written over them. Every frame then gets the FrameCode
 * marks. A landscape layer is drawn upright on a transposed canvas and then turned into the frame.
 * capture paints an upright still image on its own.
 */
#include "phonescreen.h"

#include "framebuffers.h"
#include "framecode.h"
#include "phonestate.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QTransform>

#include <cstring>

namespace standin {

namespace {

// A frame whose shorter side is below 96 pixels carries only colour and marks.
constexpr int kMinTextSide = 96; // smaller frames carry colour and marks only
const QColor kInk(0x20, 0x20, 0x20);

// Text needs fonts, which need a QGuiApplication. Under a plain QCoreApplication, frames carry no
// text.
bool fontsUsable()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

QFont pixelFont(double px, bool bold = false)
{
    QFont f;
    // The pixel size is truncated and kept at 1 or more.
    f.setPixelSize(std::max(1, int(px)));
    f.setBold(bold);
    return f;
}

QString touchText(const TouchRecord &t)
{
    static const char *const names[] = {"down", "up", "move", "action"};
    // The action enum indexes the four names. An Other touch also shows its raw code, for example
    // "action 7 120,300"; a down at that point reads "down 120,300".
    QString action = QLatin1String(names[int(t.action)]);
    if (t.action == TouchRecord::Action::Other)
        action += QLatin1Char(' ') + QString::number(t.rawAction);
    return QStringLiteral("%1 %2,%3").arg(action).arg(t.x).arg(t.y);
}

} // namespace

PhoneScreen::PhoneScreen(const QString &phone, Sdk sdk)
    : m_phone(phone),
      m_sdkName(sdk == Sdk::Kscp ? QStringLiteral("kscloudplay") : QStringLiteral("swplay")),
      m_background(background(phone)),
      m_text(fontsUsable())
{
}

QColor PhoneScreen::background(const QString &phone)
{
    // FNV-1a: the same colour for the same phone in every run.
    quint32 h = 2166136261u;
    for (const QChar c : phone) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    // Hue runs 0 to 359, saturation 90 to 149 and value 200 to 239, all taken from different bits
    // of the same hash.
    return QColor::fromHsv(int(h % 360), 90 + int((h >> 9) % 60), 200 + int((h >> 17) % 40));
}

void PhoneScreen::paint(QImage &frame, quint32 counter, int fps, const PhoneState &state)
{
    // With no text the second stays 0, so the clock never forces a redraw.
    const qint64 second = m_text ? QDateTime::currentSecsSinceEpoch() : 0;
    // Raising the generation makes holdsLayer reject every frame drawn under the old layer.
    if (layerChanged(frame.size(), fps, state, second)) {
        ++m_generation;
        m_layerSize = frame.size();
        m_layerVersion = state.version();
        m_layerSecond = second;
        m_layerFps = fps;
        drawLayer(frame, state);
    } else if (!holdsLayer(frame)) {
        drawLayer(frame, state);
    }
    // Copies back the pixels that lay under the counter before it was written, which removes the
    // previous number.
    if (!m_patch.isNull()) {
        const int rowBytes = m_patch.width() * 4;
        for (int y = 0; y < m_patch.height(); ++y)
            std::memcpy(frame.scanLine(m_patchAt.y() + y) + m_patchAt.x() * 4, m_patch.constScanLine(y),
                        size_t(rowBytes));
    }
    if (!m_counterBox.isEmpty()) {
        QPainter p(&frame);
        p.setClipRect(QRect(m_patchAt, m_patch.size())); // what the next frame puts back
        // The counter is turned with the same quarter turn as a landscape layer.
        if (m_layerLandscape) {
            p.translate(frame.width(), 0);
            p.rotate(90);
        }
        p.setPen(kInk);
        p.setFont(m_counterFont);
        p.drawText(m_counterBox, Qt::AlignCenter, QStringLiteral("#%1").arg(counter));
    }
    FrameCode::stamp(frame, counter);
    // Only the upper 32 bits of cacheKey are kept, so the painting above into this same image
    // still compares equal in holdsLayer.
    m_drawnImage = frame.cacheKey() >> 32;
    m_drawnGeneration = m_generation;
    m_drawnCounter = counter;
}

bool PhoneScreen::layerChanged(const QSize &frame, int fps, const PhoneState &state, qint64 second) const
{
    // Generation 0 means nothing has been drawn yet, so the first frame always builds a layer.
    return m_generation == 0 || m_layerSize != frame || m_layerVersion != state.version() || m_layerSecond != second
           || m_layerFps != fps;
}

void PhoneScreen::drawLayer(QImage &frame, const PhoneState &state)
{
    const PhoneSnapshot snap = state.snapshot();
    m_layerLandscape = snap.landscape;
    const QString clock = QDateTime::fromSecsSinceEpoch(m_layerSecond).toString(QStringLiteral("HH:mm:ss"));
    if (m_layerLandscape) {
        // Drawn upright on a canvas of the moment, then turned a quarter turn
        // clockwise into the frame, as QTransform().rotate(90) turns it.
        QImage canvas = mappedFrame(frame.size().transposed());
        m_counterBox = drawContent(canvas, frame.size(), snap, m_layerFps, clock);
        // frame(x, y) takes canvas column y of row last - x. For a 640×360 frame, last is 639 and
        // frame (0, 0) takes the canvas's bottom-left pixel.
        const int last = canvas.height() - 1;
        for (int y = 0; y < frame.height(); ++y) {
            auto *out = reinterpret_cast<QRgb *>(frame.scanLine(y));
            for (int x = 0; x < frame.width(); ++x)
                out[x] = reinterpret_cast<const QRgb *>(canvas.constScanLine(last - x))[y];
        }
    } else {
        m_counterBox = drawContent(frame, frame.size(), snap, m_layerFps, clock);
    }
    // Touches are drawn after the turn, in frame coordinates, and before the patch is copied, so
    // restoring the patch keeps them.
    drawTouches(frame, snap);
    m_patch = QImage();
    m_patchAt = QPoint();
    if (m_counterBox.isEmpty())
        return;
    // Matches the font capture uses. For a shorter side of 360 it is 360 / 20 * 1.3 = 23.4,
    // truncated to 23 pixels.
    m_counterFont = pixelFont(std::min(frame.width(), frame.height()) / 20.0 * 1.3, true);
    QTransform toFrame;
    if (m_layerLandscape)
        toFrame.translate(frame.width(), 0).rotate(90);
    // Room around the box for glyphs that reach past it.
    const int margin = std::max(2, int(m_counterBox.height() / 4));
    // The same transform the counter is painted with maps the box into frame coordinates. It is
    // then widened by the margin and clipped to the frame, so memcpy stays inside the image.
    const QRect under =
        toFrame.mapRect(m_counterBox).toAlignedRect().adjusted(-margin, -margin, margin, margin) & frame.rect();
    m_patch = frame.copy(under);
    m_patchAt = under.topLeft();
}

bool PhoneScreen::holdsLayer(const QImage &frame) const
{
    // The cheap checks come first; reading the marks costs a scan of the image.
    if (m_drawnImage != frame.cacheKey() >> 32 || m_drawnGeneration != m_generation)
        return false;
    // Another stream of the display (an old one still stopping) may have
    // drawn into it since: then its marks carry another frame number.
    const FrameReading reading = FrameCode::read(frame);
    // Only 24 bits are stamped, so a counter of 0x1000005 reads back as 5.
    return reading.valid && reading.quarterTurns == 0 && reading.counter == (m_drawnCounter & 0xffffffu);
}

QRectF PhoneScreen::drawContent(QImage &canvas, const QSize &frame, const PhoneSnapshot &snap, int fps,
                                const QString &clock) const
{
    canvas.fill(m_background);
    const double cw = canvas.width();
    const double ch = canvas.height();
    // An empty rectangle tells drawLayer there is no counter box and so no patch.
    if (!m_text || std::min(cw, ch) < kMinTextSide)
        return QRectF();

    // u is a twentieth of the shorter side. The margin m clears the red square and the start of
    // the strip. For 360×640, u is 18, markerSide is 15 and m is 30 + 7.2 = 37.2.
    const double u = std::min(cw, ch) / 20.0;
    const double m = 2 * FrameCode::markerSide(frame) + u * 0.4;
    const double width = cw - 2 * m;
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(kInk);

    p.setFont(pixelFont(u * 0.8));
    const QRectF top(m, m, width, u * 1.2);
    p.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, m_sdkName);
    p.drawText(top, Qt::AlignRight | Qt::AlignVCenter, clock);

    const QFont idFont = pixelFont(u * 1.6, true);
    p.setFont(idFont);
    const QRectF idBox(m, ch * 0.16, width, u * 2.2);
    // A long phone name is cut in the middle, so both its ends stay visible.
    p.drawText(idBox, Qt::AlignCenter, QFontMetrics(idFont).elidedText(m_phone, Qt::ElideMiddle, int(width)));
    const QRectF counterBox(m, idBox.bottom(), width, u * 2.0);

    p.setFont(pixelFont(u * 0.7));
    p.drawText(QRectF(m, counterBox.bottom(), width, u * 1.2), Qt::AlignCenter,
               QStringLiteral("%1×%2 · %3 fps · %4")
                   .arg(frame.width())
                   .arg(frame.height())
                   .arg(fps)
                   .arg(snap.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")));

    // Only the last three keys are shown.
    const QStringList keys = snap.keys.mid(std::max(0, snap.keys.size() - 3));
    const QList<QPair<QString, QString>> lines = {
        {QStringLiteral("touch"), snap.touches.isEmpty() ? QString() : touchText(snap.touches.last())},
        {QStringLiteral("keys"), keys.join(QStringLiteral(" · "))},
        {QStringLiteral("text"), snap.text},
        {QStringLiteral("paste"), snap.pasted},
        {QStringLiteral("copied"), snap.copied},
        {QStringLiteral("keyboard"), snap.imeShown ? QStringLiteral("shown") : QStringLiteral("hidden")},
    };
    const double lineHeight = u * 1.15;
    // The panel starts half way down and fits six rows plus half a row of padding.
    const QRectF panel(m, ch * 0.5, width, lineHeight * (lines.size() + 0.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawRoundedRect(panel, u * 0.4, u * 0.4);
    p.setPen(kInk);
    const QFont lineFont = pixelFont(u * 0.75);
    p.setFont(lineFont);
    const QFontMetrics metrics(lineFont);
    const double labelWidth = u * 4.2;
    double y = panel.top() + lineHeight * 0.25;
    for (const auto &line : lines) {
        const QRectF row(panel.left() + u * 0.4, y, panel.width() - u * 0.8, lineHeight);
        p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, line.first);
        const QRectF value = row.adjusted(labelWidth, 0, 0, 0);
        // Values are cut on the left, so the end of long text stays visible.
        p.drawText(value, Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(line.second, Qt::ElideLeft, int(value.width())));
        y += lineHeight;
    }
    return counterBox;
}

void PhoneScreen::drawTouches(QImage &frame, const PhoneSnapshot &snap) const
{
    if (snap.touches.isEmpty())
        return;
    const double radius = std::max(2.0, std::min(frame.width(), frame.height()) / 30.0);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < snap.touches.size(); ++i) {
        const TouchRecord &t = snap.touches.at(i);
        // Touch positions are fractions of the frame, scaled to pixels here. Only the latest touch
        // is filled white.
        const QPointF at(t.nx * frame.width(), t.ny * frame.height());
        const bool latest = i == snap.touches.size() - 1;
        p.setPen(QPen(Qt::black, std::max(1.0, radius / 4)));
        p.setBrush(latest ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
        p.drawEllipse(at, radius, radius);
    }
}

QImage PhoneScreen::capture(const QSize &screen, const PhoneState &state) const
{
    const PhoneSnapshot snap = state.snapshot();
    // Unlike a frame, the capture is a heap image left upright: landscape only swaps its sides.
    // fps shows as 0 and the clock is the current time.
    QImage canvas(snap.landscape ? screen.transposed() : screen, QImage::Format_RGB32);
    const QString clock = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"));
    const QRectF box = drawContent(canvas, screen, snap, 0, clock);
    if (!box.isEmpty()) {
        QPainter p(&canvas);
        p.setPen(kInk);
        p.setFont(pixelFont(std::min(canvas.width(), canvas.height()) / 20.0 * 1.3, true));
        p.drawText(box, Qt::AlignCenter, QStringLiteral("screen capture"));
    }
    return canvas;
}

} // namespace standin
