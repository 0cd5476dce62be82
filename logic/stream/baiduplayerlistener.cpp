#include "baiduplayerlistener.h"

#include "zellogging.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int kKeyboardOpened = 32767;
constexpr int kKeyboardClosed = 32764;

} // namespace

BaiDuPlayerListener::BaiDuPlayerListener(std::shared_ptr<const std::atomic<bool>> landscape)
    : m_landscape(std::move(landscape))
    , m_frameSlot(std::make_shared<FrameSlot>())
{
    // Emitted on SDK threads and deleted on a destroy thread: it belongs to no thread.
    moveToThread(nullptr);
    setOnVideoSizeChangedListener(this);
}

BaiDuPlayerListener::~BaiDuPlayerListener()
{
    setOnVideoSizeChangedListener(nullptr);
}

void BaiDuPlayerListener::onConnected()
{
    emit sigConnected();
}

void BaiDuPlayerListener::onDisconnected(int code, const char *message)
{
    emit sigDisConnected(code, QString::fromUtf8(message));
}

void BaiDuPlayerListener::onReconnecting(int attempt)
{
    emit sigReconnecting(attempt);
}

void BaiDuPlayerListener::onKeyboardStatus(int code)
{
    if (code == kKeyboardOpened)
        emit sigStartIM();
    else if (code == kKeyboardClosed)
        emit sigStopIM();
}

void BaiDuPlayerListener::onCopyFromRemote(const char *text, int)
{
    // The text comes as {"content": "..."}; anything else gives an empty text.
    const QJsonObject json = QJsonDocument::fromJson(QByteArray(text ? text : "")).object();
    emit sigCopyFromRemote(json.value(QLatin1String("content")).toString());
}

void BaiDuPlayerListener::onRenderFrame()
{
    int srcWidth = 0;
    int srcHeight = 0;
    QImage frame;
    try {
        frame = copyFrame();
        srcWidth = getSrcWidth();
        srcHeight = getSrcHeight();
    } catch (...) {
        qCWarning(lcPhoneControl) << "BaiDuPlayerListener: the frame could not be read";
        return;
    }
    if (m_frameSlot->put(frame, srcWidth, srcHeight))
        emit sigRenderer(frame, srcWidth, srcHeight);
}

bool BaiDuPlayerListener::FrameSlot::put(const QImage &image, int srcWidth, int srcHeight)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_image = image;
    m_srcWidth = srcWidth;
    m_srcHeight = srcHeight;
    const bool announce = !m_announced;
    m_announced = true;
    return announce;
}

bool BaiDuPlayerListener::FrameSlot::take(QImage &image, int &srcWidth, int &srcHeight)
{
    QImage taken;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_announced)
            return false;
        m_announced = false;
        taken.swap(m_image);
        srcWidth = m_srcWidth;
        srcHeight = m_srcHeight;
    }
    image = std::move(taken);
    return true;
}

QImage BaiDuPlayerListener::copyFrame()
{
    // Unlocked on every way out, an exception included.
    struct BufferLock
    {
        VideoDisplayWinBase *display;
        explicit BufferLock(VideoDisplayWinBase *d) : display(d) { display->lockFrameBuffer(); }
        ~BufferLock() { display->unlockFrameBuffer(); }
    } lock(this);
    const int width = getFrameWidth();
    return m_frameCopier.copyFrame(getFrameBuffer(), width, getFrameHeight(), qsizetype(width) * 4,
                                   m_landscape && m_landscape->load());
}

void BaiDuPlayerListener::onDisplaySizeChanged(int width, int height)
{
    emit sigVideoSizeChanged(width, height);
}
