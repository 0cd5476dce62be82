/*
 * Adapts the streaming SDK's cloud player to the base control. It builds access and play
 * parameters, with tokens generated by the SDK from the configured keys. It opens a data source
 * and a player, and forwards the SDK's callbacks to the base handlers. The recursive m_mutex
 * orders starts, stops, ratio changes and input against each other. The player is also kept under
 * m_framePlayerMutex, so the frame callback never waits for m_mutex. Thumbnail and sync streams
 * switch into each other in place; any other change stops and reopens the stream. Released SDK
 * objects are passed to a ZELPlayerDestory through ZELDestoryHandover.
 */
#include "zelphonecontrolitem.h"

#include "zelconfig.h"
#include "zelcontrolcontract.h"
#include "zeldestoryhandover.h"
#include "zellogging.h"
#include "zelplayerdestory.h"

#include <QDateTime>
#include <QMetaObject>
#include <QMutexLocker>
#include <QtGlobal>

#include <algorithm>
#include <cstring>

using namespace ZELControl;

namespace {

// Size of the buffer the token generator writes into. It is also the byte limit, terminator
// included, for a token copied into the SDK's buffer.
constexpr int kTokenSize = 256;

void copyText(char (&field)[256], const QByteArray &text)
{
    // Truncated so the terminator always fits. Example: a 300-byte text keeps its first 255 bytes,
    // and field[255] becomes 0.
    const size_t n = std::min(size_t(text.size()), sizeof field - 1);
    std::memcpy(field, text.constData(), n);
    field[n] = '\0';
}

// An empty token when the SDK cannot make one.
QByteArray makeToken(const QByteArray &text, const QByteArray &key)
{
    char out[kTokenSize];
    // Zeroed so that qstrnlen, bounded at 255 bytes, finds the end even if the generator writes no
    // terminator.
    std::memset(out, 0, sizeof out);
    if (KSCLOUD_ENV_GenerateToken(text.constData(), key.constData(), out) != 0)
        return QByteArray();
    return QByteArray(out, int(qstrnlen(out, sizeof out - 1)));
}

QByteArray accessKey()
{
    return ZELConfig::instance()->getAccessKey().toUtf8();
}

QByteArray accessKeyId()
{
    return ZELConfig::instance()->getAccessKeyId().toUtf8();
}

} // namespace

ZELPhoneControlItem::ZELPhoneControlItem(QObject *parent, qint64 id, int type, QString cid, QString account)
    : ZELPhoneControlBase(parent, id, type, std::move(cid), std::move(account))
{
}

ZELPhoneControlItem::~ZELPhoneControlItem()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    stop();
}

QByteArray ZELPhoneControlItem::packageName(int type)
{
    // Type 2 selects the first package name and any other type the second. The name goes into both
    // tokens and the play parameters.
    return type == 2 ? QByteArrayLiteral("com.kestrum.cloudphone.game")
                     : QByteArrayLiteral("com.kestrum.cloudphone.phone");
}

ZELPhoneControlItem::StreamValues ZELPhoneControlItem::playValues()
{
    return {kPlayWidth, kPlayHeight, 1, 200, 1.0f};
}

ZELPhoneControlItem::StreamValues ZELPhoneControlItem::thumbnailValues() const
{
    const double ratio = m_ratio.load();
    // Example: ratio 0.5 halves the thumbnail size, rounded, with 0.2 as the last value. Ratio 0.2
    // would give 0.08, which is raised to the floor of 0.1.
    return {qRound(kThumbnailWidth * ratio), qRound(kThumbnailHeight * ratio), 0, 500,
            float(std::max(0.4 * ratio, 0.1))};
}

ZELPhoneControlItem::StreamValues ZELPhoneControlItem::syncValues()
{
    return {kSyncWidth, kSyncHeight, 0, 1000, 0.3f};
}

std::shared_ptr<kscp::IKSCloudPlayer> ZELPhoneControlItem::framePlayer() const
{
    // Returns a strong reference taken under the lock, so the caller keeps the player even if
    // releaseStream drops it meanwhile.
    QMutexLocker lock(&m_framePlayerMutex);
    return m_framePlayer;
}

void ZELPhoneControlItem::setFramePlayer(std::shared_ptr<kscp::IKSCloudPlayer> player)
{
    QMutexLocker lock(&m_framePlayerMutex);
    m_framePlayer = std::move(player);
}

QByteArray ZELPhoneControlItem::makePhoneToken() const
{
    QByteArray text = accessKeyId() + packageName(m_type) + m_cid.toUtf8();
    const qint64 tokenTime = m_tokenTime.load();
    // The time is appended only after the SDK asked for a refresh. openStream resets it to 0, so a
    // stream's first token carries none.
    if (tokenTime > 0)
        text += QByteArray::number(tokenTime);
    return makeToken(text, accessKey());
}

void ZELPhoneControlItem::openStream(const StreamValues &values)
{
    m_tokenTime.store(0);
    const QByteArray package = packageName(m_type);

    kscp::CloudAccessInfo access;
    copyText(access.accessKeyId, accessKeyId());

    kscp::CloudPlayParams params;
    copyText(params.packageName, package);
    copyText(params.account, m_account.toUtf8());
    // The account token covers account, package and key id; the phone token covers key id, package
    // and phone id.
    copyText(params.accountToken, makeToken(m_account.toUtf8() + package + accessKeyId(), accessKey()));
    copyText(params.phoneToken, makePhoneToken());
    copyText(params.phoneId, m_cid.toUtf8());
    params.autoReconnect = true;
    params.streamLevel = values.streamLevel;
    params.latencyMs = values.latencyMs;
    params.quality = values.quality;

    m_dataSource = kscp::IKSCloudDataSource::Create();
    // Callbacks and parameters are all set before Start, so the first callback finds them in
    // place.
    m_dataSource->SetCallback(static_cast<kscp::IKSCloudDataSourceCallback *>(this));
    m_dataSource->SetAccessInfo(&access);
    m_dataSource->SetPlayParams(&params);

    m_player = kscp::IKSCloudPlayer::Create(kscp::CloudPlayerTypeDefault);
    m_player->SetDataSource(m_dataSource);
    // Published before the display callback is attached, so the first OnRenderFrame finds a
    // player.
    setFramePlayer(m_player);
    if (kscp::IKSCloudDisplay *display = m_player->GetDisplay()) {
        display->SetDisplayCallback(static_cast<kscp::IKSCloudDisplayCallback *>(this));
        display->SetOutputFormat(1, values.width, values.height, 0);
    }
    // Started just before Start, so both logged costs count from the moment the stream was opened.
    startStreamClocks();
    m_player->Start();
}

void ZELPhoneControlItem::switchStream(const StreamValues &values)
{
    // Callers check m_player first, because it is used here without a check.
    if (kscp::IKSCloudDisplay *display = m_player->GetDisplay())
        resizeOutput(display, values.width, values.height);
    if (m_dataSource)
        m_dataSource->UpdateStreamParams(values.latencyMs, values.quality);
}

void ZELPhoneControlItem::resizeOutput(kscp::IKSCloudDisplay *display, int width, int height)
{
    display->SetOutputFormat(1, width, height, 0);
    // The SDK places touches on the frames it is now asked for: a touch
    // before the first frame of the new size would land off target (in sync
    // mode, where every phone repeats the main phone's touches, on the wrong
    // spot of every phone switched just before).
    setVideoSize(width, height);
}

void ZELPhoneControlItem::startPlay()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (alreadyStreaming(ModePlay))
        return;
    // A player window replaces any stream: the running player is stopped before stop() hands it to
    // the destroyer.
    if (m_player)
        m_player->Stop();
    stop();
    m_mode.store(ModePlay);
    openStream(playValues());
}

void ZELPhoneControlItem::startAutoRefreshInThread()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (alreadyStreaming(ModeThumbnail))
        return;
    // Example: a connecting or connected sync stream is resized in place to a thumbnail. A failed
    // one falls through and is reopened.
    if (m_mode.load() == ModeSync && m_player && m_connectState.load() != StateFailed) {
        switchStream(thumbnailValues());
        m_mode.store(ModeThumbnail);
        return;
    }
    stop();
    qCDebug(lcPhoneControl).noquote() << "thumbnail stream of" << m_cid;
    m_connectState.store(StateNotConnected);
    m_mode.store(ModeThumbnail);
    openStream(thumbnailValues());
}

void ZELPhoneControlItem::startSyncInThread()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (alreadyStreaming(ModeSync))
        return;
    if (m_mode.load() == ModeThumbnail && m_player && m_connectState.load() != StateFailed) {
        switchStream(syncValues());
        m_mode.store(ModeSync);
        return;
    }
    stop();
    m_mode.store(ModeSync);
    openStream(syncValues());
}

void ZELPhoneControlItem::setRatio(double ratio)
{
    // The new ratio is stored even when no stream is resized, so the next thumbnail stream uses it
    // through thumbnailValues. An unchanged ratio returns before taking the lock.
    if (m_ratio.exchange(ratio) == ratio)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The zoom of the device page is for thumbnails and sync tiles; a player
    // window keeps its full-size stream.
    if (!m_player || m_mode.load() == ModePlay)
        return;
    if (kscp::IKSCloudDisplay *display = m_player->GetDisplay()) {
        // Example: ratio 1.5 gives the thumbnail size times 1.5, rounded, and 0.6 as the quality
        // passed next.
        resizeOutput(display, qRound(kThumbnailWidth * ratio), qRound(kThumbnailHeight * ratio));
        if (m_dataSource)
            m_dataSource->UpdateStreamParams(1000, float(0.4 * ratio));
    }
}

void ZELPhoneControlItem::stop()
{
    // Taken first: a start running on the control thread must not see the
    // stopped mode half-written and then set its own mode over a stream this
    // call releases.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Cleared so that the next stream counts as not connected until its own first frame.
    m_firstFrame.store(false);
    m_mode.store(ModeStopped);
    m_connectState.store(StateNotConnected);
    releaseStream();
}

void ZELPhoneControlItem::releaseStream()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_player) {
        // The frame player is cleared first, so OnRenderFrame finds none. The callbacks are then
        // detached, so the SDK objects keep no pointer to this adapter.
        setFramePlayer(nullptr);
        if (kscp::IKSCloudDisplay *display = m_player->GetDisplay())
            display->SetDisplayCallback(nullptr);
        m_player->SetDataSource(nullptr);
    }
    if (m_dataSource)
        m_dataSource->SetCallback(nullptr);
    if (m_player || m_dataSource) {
        // The destroyer receives both objects. The resets leave the members empty for the next
        // openStream.
        auto *destroyer = new ZELPlayerDestory(std::move(m_player), std::move(m_dataSource));
        m_player.reset();
        m_dataSource.reset();
        ZELDestoryHandover::handOver(destroyer);
    }
}

void ZELPhoneControlItem::releaseFailedStream()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A start or a stop since the failure has released it already.
    if (m_mode.load() != ModeStopped || m_connectState.load() != StateFailed)
        return;
    releaseStream();
}

void ZELPhoneControlItem::onMouseEvent(int action, const QPointF &pos)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Example: pos (0.5, 0.25) on a 720x1280 output gives (360, 320). The fractions are truncated
    // toward zero.
    int x = int(pos.x() * m_videoWidth.load());
    int y = int(pos.y() * m_videoHeight.load());
    qCDebug(lcPhoneInput) << "touch" << action << "x:" << x << " y:" << y;
    // With no stream open, the event is dropped.
    if (m_dataSource)
        m_dataSource->SendTouchEvent(action, 1, &x, &y);
}

void ZELPhoneControlItem::onKeyEvent(int action, int key)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    qCDebug(lcPhoneInput) << "key" << action << key;
    if (m_dataSource)
        m_dataSource->SendKeyEvent(action, key);
}

void ZELPhoneControlItem::onInputString(const std::string &text)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_dataSource)
        m_dataSource->SendInputText(text.c_str(), int(text.size()));
}

void ZELPhoneControlItem::onPaste(const std::string &text)
{
    onInputString(text);
}

int ZELPhoneControlItem::screenShort()
{
    return captureCurrentFrame();
}

bool ZELPhoneControlItem::OnUpdatePhoneToken(char *token, long long *timestamp)
{
    if (!token || !timestamp)
        return false;
    // Wall-clock milliseconds, because the value is handed back to the SDK as the token's
    // timestamp and also goes into the token text.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_tokenTime.store(now);
    const QByteArray fresh = makePhoneToken();
    // At most 255 bytes plus the terminator are written into the SDK's buffer.
    const size_t n = std::min(size_t(fresh.size()), size_t(kTokenSize - 1));
    std::memcpy(token, fresh.constData(), n);
    token[n] = '\0';
    *timestamp = now;
    return true;
}

void ZELPhoneControlItem::OnReconnecting(int attempt)
{
    OnReconnectingBase(attempt);
}

void ZELPhoneControlItem::OnConnected()
{
    OnConnectedBase();
}

void ZELPhoneControlItem::OnDisconnected(int code)
{
    OnDisconnectedBase(code);
}

void ZELPhoneControlItem::OnConnectFailed(const char *code, const char *reason)
{
    // This runs on an SDK thread, which must not wait for the adapter lock
    // (see the header): the failure is recorded at once, and the stream is
    // released from the control thread.
    recordFailure(code, reason);
    // Queued to the object's thread. releaseFailedStream re-checks mode and state, because a start
    // or stop may run first.
    QMetaObject::invokeMethod(this, [this] { releaseFailedStream(); }, Qt::QueuedConnection);
}

void ZELPhoneControlItem::OnGetResolutionsInfo(kscp::SceneDataResolutions *) {}

void ZELPhoneControlItem::OnGetScreenCapture(kscp::SceneScreenShotData *data)
{
    // Missing or empty captures are ignored.
    if (!data || !data->data || data->length < 1)
        return;
    // The bytes are copied out of the SDK's buffer, and the format name follows isJpeg.
    emit sigCapture(QByteArray(reinterpret_cast<const char *>(data->data), data->length),
                    data->isJpeg ? QStringLiteral("jpg") : QStringLiteral("png"));
}

void ZELPhoneControlItem::OnPlayInfo(const char *) {}

void ZELPhoneControlItem::OnCopyToRemoteRes(int) {}

void ZELPhoneControlItem::OnTransparentConnected() {}

void ZELPhoneControlItem::OnTransparentDisconnected() {}

void ZELPhoneControlItem::OnTransparentMsg(const char *msg)
{
    qCDebug(lcPhoneControl).noquote() << "OnTransparentMsg:" << QString::fromUtf8(msg);
}

void ZELPhoneControlItem::OnTransparentBinaryData(unsigned char *data, int length)
{
    const QByteArray bytes = data && length > 0 ? QByteArray(reinterpret_cast<const char *>(data), length)
                                                : QByteArray();
    qCDebug(lcPhoneControl).noquote() << "OnTransparentBinaryData:" << QString::fromLatin1(bytes.toHex());
}

void ZELPhoneControlItem::OnCopyFromRemote(const char *text, int length)
{
    OnCopyFromRemoteBase(text, length);
}

void ZELPhoneControlItem::OnRemoteStartIM(float, float)
{
    OnStartIMBase();
}

void ZELPhoneControlItem::OnRemoteStopIM()
{
    OnStopIMBase();
}

void ZELPhoneControlItem::OnRenderedFirstFrame(int width, int height)
{
    OnRenderedFirstFrameBase(width, height);
}

void ZELPhoneControlItem::OnVideoSizeChanged(int sourceWidth, int sourceHeight, int width, int height)
{
    OnVideoSizeChangedBase(sourceWidth, sourceHeight, width, height);
}

void ZELPhoneControlItem::OnRenderFrame()
{
    // Its own reference: stop() may drop the adapter's on another thread, but
    // it detaches this callback first and the destroyer keeps the player.
    const std::shared_ptr<kscp::IKSCloudPlayer> player = framePlayer();
    // Null once stop() has run or before any stream was opened.
    if (!player)
        return;
    kscp::IKSCloudDisplay *display = player->GetDisplay();
    if (!display)
        return;
    // Any exception stops here instead of reaching the SDK's thread, and FrameLock has already
    // unlocked the frame by then.
    try {
        readFrame(display);
    } catch (...) {
        qCWarning(lcPhoneControl) << "OnRenderFrame: the frame could not be read";
    }
    if (m_firstFrame.load() && !hasImage())
        qCWarning(lcPhoneControl) << "OnRenderFrame: m_image.isNull";
}

void ZELPhoneControlItem::readFrame(kscp::IKSCloudDisplay *display)
{
    if (!display->HaveVideoFrame()) {
        if (m_firstFrame.load())
            qCWarning(lcPhoneControl) << "OnRenderFrame:HaveVideoFrame false";
        return;
    }
    // Unlocked on every way out, an exception included.
    struct FrameLock
    {
        kscp::IKSCloudDisplay *display;
        // Held until the copy in renderOneFrameFinish is done, because the SDK owns the buffer
        // only while it is locked.
        explicit FrameLock(kscp::IKSCloudDisplay *d) : display(d) { display->LockFrame(); }
        ~FrameLock() { display->UnlockFrame(); }
    } lock(display);
    const kscp::CloudVideoFrame *frame = display->GetVideoFrame();
    if (!frame) {
        qCWarning(lcPhoneControl) << "OnRenderFrame:frame is null";
        return;
    }
    // Wrapped in place; renderOneFrameFinish makes the one copy.
    renderOneFrameFinish(QImage(static_cast<const uchar *>(frame->data), frame->width, frame->height,
                                frame->width * 4, QImage::Format_ARGB32));
}
