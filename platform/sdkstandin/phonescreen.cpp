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

constexpr int kMinTextSide = 96; // smaller frames carry colour and marks only
const QColor kInk(0x20, 0x20, 0x20);

bool fontsUsable()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

QFont pixelFont(double px, bool bold = false)
{
    QFont f;
    f.setPixelSize(std::max(1, int(px)));
    f.setBold(bold);
    return f;
}

QString touchText(const TouchRecord &t)
{
    static const char *const names[] = {"down", "up", "move", "action"};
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
    return QColor::fromHsv(int(h % 360), 90 + int((h >> 9) % 60), 200 + int((h >> 17) % 40));
}

void PhoneScreen::paint(QImage &frame, quint32 counter, int fps, const PhoneState &state)
{
    const qint64 second = m_text ? QDateTime::currentSecsSinceEpoch() : 0;
    if (m_layer.size() != frame.size() || m_layerVersion != state.version() || m_layerSecond != second
        || m_layerFps != fps)
        rebuild(frame.size(), fps, state, second);
    std::memcpy(frame.bits(), m_layer.constBits(), size_t(m_layer.sizeInBytes()));
    if (!m_counterBox.isEmpty()) {
        QPainter p(&frame);
        if (m_layerLandscape) {
            p.translate(frame.width(), 0);
            p.rotate(90);
        }
        p.setPen(kInk);
        p.setFont(m_counterFont);
        p.drawText(m_counterBox, Qt::AlignCenter, QStringLiteral("#%1").arg(counter));
    }
    FrameCode::stamp(frame, counter);
}

void PhoneScreen::rebuild(const QSize &frame, int fps, const PhoneState &state, qint64 second)
{
    m_layerVersion = state.version();
    m_layerSecond = second;
    m_layerFps = fps;
    const PhoneSnapshot snap = state.snapshot();
    m_layerLandscape = snap.landscape;
    const QString clock = QDateTime::fromSecsSinceEpoch(second).toString(QStringLiteral("HH:mm:ss"));
    m_layer = QImage(); // so the canvas is not shared while it is drawn into
    const QSize canvasSize = m_layerLandscape ? frame.transposed() : frame;
    if (m_canvas.size() != canvasSize)
        m_canvas = mappedFrame(canvasSize);
    m_counterBox = drawContent(m_canvas, frame, snap, fps, clock);
    if (m_layerLandscape) {
        m_layer = m_canvas.transformed(QTransform().rotate(90));
        if (m_layer.format() != QImage::Format_RGB32)
            m_layer = m_layer.convertToFormat(QImage::Format_RGB32);
        drawTouches(m_layer, snap);
    } else {
        drawTouches(m_canvas, snap);
        m_layer = m_canvas;
    }
    if (!m_counterBox.isEmpty())
        m_counterFont = pixelFont(std::min(m_canvas.width(), m_canvas.height()) / 20.0 * 1.3, true);
}

QRectF PhoneScreen::drawContent(QImage &canvas, const QSize &frame, const PhoneSnapshot &snap, int fps,
                                const QString &clock) const
{
    canvas.fill(m_background);
    const double cw = canvas.width();
    const double ch = canvas.height();
    if (!m_text || std::min(cw, ch) < kMinTextSide)
        return QRectF();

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
    p.drawText(idBox, Qt::AlignCenter, QFontMetrics(idFont).elidedText(m_phone, Qt::ElideMiddle, int(width)));
    const QRectF counterBox(m, idBox.bottom(), width, u * 2.0);

    p.setFont(pixelFont(u * 0.7));
    p.drawText(QRectF(m, counterBox.bottom(), width, u * 1.2), Qt::AlignCenter,
               QStringLiteral("%1×%2 · %3 fps · %4")
                   .arg(frame.width())
                   .arg(frame.height())
                   .arg(fps)
                   .arg(snap.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")));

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
