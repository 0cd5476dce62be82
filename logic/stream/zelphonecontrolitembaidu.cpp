/*
 * Runs a phone stream through the SDK's player and data source, with one adapter lock shared by
 * every start, stop and input call. A start returns at once if alreadyStreaming reports the mode
 * and otherwise stops the old stream. With no session it asks for one and returns, and the
 * session's answer calls startStream again. With a session it builds a listener, a player and a
 * data source, passes the mode's stream form and starts the player. Listener signals are handled
 * only while their captured stream number still matches m_stream, which stop bumps whenever it
 * hands the old objects to a destroyer.
 */
#include "zelphonecontrolitembaidu.h"

#include "baiduplayerlistener.h"
#include "bdplayerdestory.h"
#include "swplay_u.h"
#include "zelbaidusession.h"
#include "zelcontrolcontract.h"
#include "zeldestoryhandover.h"
#include "zellogging.h"


using namespace ZELControl;

namespace {

// Linux input-event codes of the phone keys the device model sends with action 3.
int phoneKeyCode(int key)
{
    // Any key other than these five maps to 0, which onKeyEvent reads as not a phone key and sends
    // through the keyboard map instead.
    switch (key) {
    case ZELControl::kKeyHome:
        return 172;
    case ZELControl::kKeyBack:
        return 158;
    case ZELControl::kKeyMenu:
        return 139;
    case ZELControl::kKeyVolumeUp:
        return 115;
    case ZELControl::kKeyVolumeDown:
        return 114;
    default:
        return 0;
    }
}

// The twelve values go to setPlayParams in order, and width and height are the frame size the
// listener converts to.
struct StreamForm
{
    int params[12];
    int width;
    int height;
};

// Play and sync use fixed sizes, and any other mode, thumbnail included, scales the thumbnail
// size. For example, a ratio of 1.5 gives qRound(kThumbnailWidth * 1.5) by qRound(kThumbnailHeight
// * 1.5).
StreamForm streamForm(int mode, double ratio)
{
    switch (mode) {
    case ZELPhoneControlBase::ModePlay:
        return {{2, -1, -1, -1, -1, -1, -1, -1, -1, 3, 2, 0}, kPlayWidth, kPlayHeight};
    case ZELPhoneControlBase::ModeSync:
        return {{2, kSyncWidth, kSyncHeight, 1, 1, -1, -1, 3, -1, 1, -1, 0}, kSyncWidth, kSyncHeight};
    default:
        return {{2, kThumbnailWidth, kThumbnailHeight, 1, 1, -1, -1, 3, -1, 1, -1, 0},
                qRound(kThumbnailWidth * ratio), qRound(kThumbnailHeight * ratio)};
    }
}

} // namespace

ZELPhoneControlItemBaiDu::ZELPhoneControlItemBaiDu(QObject *parent, qint64 id, int type, QString cid,
                                                   QString account)
    : ZELPhoneControlBase(parent, id, type, std::move(cid), std::move(account))
{
    // The listener copies the frames, turned by this flag, and may outlive this object.
    shareLandscapeFlag();
}

// stop runs under the lock, so an input call on another thread never sees half-cleared members;
// deleteLater leaves the session caller's deletion to its event loop.
ZELPhoneControlItemBaiDu::~ZELPhoneControlItemBaiDu()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    stop();
    if (m_sessionCaller)
        m_sessionCaller->deleteLater();
}

void ZELPhoneControlItemBaiDu::setPlayLoginInfo(int userId, std::string padCode, std::string sessionId,
                                                std::string controlIp, int controlPort)
{
    // Taken under the lock so a start on another thread reads the whole session or none of it; a
    // non-empty sessionId lets the next start skip the fetch.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_session.userId = userId;
    m_session.padCode = std::move(padCode);
    m_session.sessionId = std::move(sessionId);
    m_session.controlIp = std::move(controlIp);
    m_session.controlPort = controlPort;
}

void ZELPhoneControlItemBaiDu::startPlay()
{
    startStream(ModePlay);
}

void ZELPhoneControlItemBaiDu::startAutoRefreshInThread()
{
    startStream(ModeThumbnail);
}

void ZELPhoneControlItemBaiDu::startSyncInThread()
{
    startStream(ModeSync);
}

void ZELPhoneControlItemBaiDu::startStream(int mode)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (alreadyStreaming(mode))
        return;
    if (mode == ModeSync && m_player)
        m_player->stop();
    // stop sets the mode to ModeStopped and bumps the stream number, so queued events of the old
    // stream fail their check from here on.
    stop();
    if (mode == ModeThumbnail) {
        qCDebug(lcPhoneControl).noquote() << "thumbnail stream of" << m_cid;
        m_connectState.store(StateNotConnected);
    } else if (mode == ModeSync) {
        qCDebug(lcPhoneControl).noquote() << "sync stream of" << m_cid;
        m_connectState.store(StateNotConnected);
    }
    // The mode records which start waits while the session is fetched.
    m_mode.store(mode);
    // The request goes out and this start ends; handleSessionId restarts with the mode stored just
    // above, or with none if a stop cleared it meanwhile.
    if (m_session.sessionId.empty()) {
        getSessionId();
        return;
    }

    // stop cleared m_listener, so a new listener is made here, and its handlers capture the stream
    // number stop just bumped.
    createPlayerListen();
    const StreamForm form = streamForm(mode, m_ratio.load());
    m_player = std::make_shared<SWPlayer>();
    // The data source is tied to this player's id and reports to the same listener that also
    // receives the display.
    m_dataSource = std::make_shared<SWDataSource>(m_player->getId(), m_listener);
    m_dataSource->setLoginParams(m_session.controlIp.c_str(), static_cast<unsigned short>(m_session.controlPort),
                                 m_session.userId, m_session.sessionId.c_str(), m_session.padCode.c_str(), 0);
    m_dataSource->setBusinessType(1);
    const int *p = form.params;
    m_dataSource->setPlayParams(nullptr, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11]);
    m_player->setDataSource(m_dataSource);
    m_player->setDisplay(m_listener);
    m_listener->setDstFormat(-1, form.width, form.height, 0);
    startStreamClocks();
    m_player->start();
}

void ZELPhoneControlItemBaiDu::createPlayerListen()
{
    if (m_listener)
        return;
    m_listener = new BaiDuPlayerListener(landscapeFlag());
    // Read once and captured by every handler below; after the next stop increments m_stream, all
    // of this listener's handlers compare unequal and do nothing.
    const quint64 stream = m_stream.load();
    // Each event reaches the adapter only while its stream is the current one.
    const auto current = [this, stream] { return stream == m_stream.load(); };
    // A start on another thread (a player opening) may replace the stream
    // between that check and the handling: the events that change the
    // connection are checked under the adapter lock, or the report of the
    // stream just replaced would end or misstate the new one.
    const auto currentLocked = [this, current](const auto &handle) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (current())
            handle();
    };
    connect(m_listener, &BaiDuPlayerListener::sigConnected, this,
            [this, currentLocked] { currentLocked([this] { onConnected(); }); });
    connect(m_listener, &BaiDuPlayerListener::sigDisConnected, this,
            [this, currentLocked](int err, const QString &msg) {
                currentLocked([this, err, &msg] { onDisconnected(err, msg); });
            });
    connect(m_listener, &BaiDuPlayerListener::sigCopyFromRemote, this, [this, current](const QString &text) {
        if (current())
            onCopyFromRemote(text);
    });
    connect(m_listener, &BaiDuPlayerListener::sigStartIM, this, [this, current] {
        if (current())
            OnStartIMBase();
    });
    connect(m_listener, &BaiDuPlayerListener::sigStopIM, this, [this, current] {
        if (current())
            OnStopIMBase();
    });
    // The slot, not the listener: the listener may be gone by the time this runs.
    const std::shared_ptr<BaiDuPlayerListener::FrameSlot> frames = m_listener->frameSlot();
    connect(m_listener, &BaiDuPlayerListener::sigRenderer, this, [this, current, frames] {
        QImage image;
        int srcWidth = 0;
        int srcHeight = 0;
        // take returns false when the slot holds no frame, and the signal is then ignored; the
        // stream check comes after the take.
        if (frames->take(image, srcWidth, srcHeight) && current())
            onRenderer(image, srcWidth, srcHeight);
    });
    connect(m_listener, &BaiDuPlayerListener::sigVideoSizeChanged, this, [this, current](int width, int height) {
        if (current())
            onVideoSizeChanged(width, height);
    });
    connect(m_listener, &BaiDuPlayerListener::sigReconnecting, this,
            [this, currentLocked](int n) { currentLocked([this, n] { onReconnecting(n); }); });
}

void ZELPhoneControlItemBaiDu::stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_player) {
        // The player, data source and listener go to the destroyer together. The members are
        // cleared and the stream number bumped before the handover, so later calls under this lock
        // never reach the old objects.
        auto *destroyer = new BDPlayerDestory(m_player, m_dataSource, m_listener);
        m_player.reset();
        m_dataSource.reset();
        m_listener = nullptr;
        ++m_stream;
        ZELDestoryHandover::handOver(destroyer);
    }
    // Reset even without a player, so a stop during a session fetch cancels the waiting start:
    // handleSessionId starts nothing in ModeStopped.
    m_firstFrame.store(false);
    m_mode.store(ModeStopped);
    m_connectState.store(StateNotConnected);
}

void ZELPhoneControlItemBaiDu::setRatio(double ratio)
{
    // exchange stores the new ratio first, so a stream started later picks it up through
    // streamForm even if none runs now. An equal ratio returns without taking the lock.
    if (m_ratio.exchange(ratio) == ratio)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The zoom of the device page is for thumbnails and sync tiles; a player
    // window keeps its full-size stream.
    if (m_player && m_dataSource && m_listener && m_mode.load() != ModePlay)
        m_listener->setDstFormat(-1, qRound(kThumbnailWidth * ratio), qRound(kThumbnailHeight * ratio), 0);
}

void ZELPhoneControlItemBaiDu::onConnected()
{
    OnConnectedBase();
}

void ZELPhoneControlItemBaiDu::onReconnecting(int n)
{
    OnReconnectingBase(n);
}

void ZELPhoneControlItemBaiDu::onDisconnected(int err, const QString &msg)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The error number is passed as text, for example -1 becomes "-1". Dropping the session
    // afterwards makes the next start fetch a fresh one.
    OnConnectFailedBase(QByteArray::number(err).constData(), msg.toUtf8().constData());
    forgetSession();
}

void ZELPhoneControlItemBaiDu::onCopyFromRemote(const QString &text)
{
    if (text.isEmpty())
        return;
    const QByteArray bytes = text.toUtf8();
    OnCopyFromRemoteBase(bytes.constData(), bytes.size());
}

void ZELPhoneControlItemBaiDu::onRenderer(const QImage &image, int srcWidth, int srcHeight)
{
    // The listener made the one copy already (turned in landscape).
    storeFrame(image);
    // Touches land in the phone's own pixels, which may differ from the frame's.
    setVideoSize(srcWidth, srcHeight);
    if (!m_firstFrame.load())
        onRenderedFirstFrame(srcWidth, srcHeight);
}

void ZELPhoneControlItemBaiDu::onRenderedFirstFrame(int width, int height)
{
    OnRenderedFirstFrameBase(width, height);
}

void ZELPhoneControlItemBaiDu::onVideoSizeChanged(int width, int height)
{
    OnVideoSizeChangedBase(m_videoWidth.load(), m_videoHeight.load(), width, height);
}

void ZELPhoneControlItemBaiDu::onMouseEvent(int action, const QPointF &pos)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_dataSource)
        return;
    // pos is a fraction of the frame. For example, x 0.5 with a video width of 720 gives 360, in
    // the phone's pixels that onRenderer records.
    int x = int(pos.x() * m_videoWidth.load());
    int y = int(pos.y() * m_videoHeight.load());
    switch (action) {
    case kTouchDown:
        action = 0;
        break;
    case kTouchMove:
        action = 2;
        break;
    case kTouchUp: // the SDK takes a release without a position
        action = 1;
        x = -1;
        y = -1;
        break;
    default:
        break;
    }
    // Every touch is sent with zero pressure, and actions other than the three above pass through
    // unchanged.
    float pressure = 0.0f;
    m_dataSource->OnTouchEvent(action, 1, &x, &y, &pressure);
    qCDebug(lcPhoneInput) << action << "x:" << x << " y:" << y;
}

void ZELPhoneControlItemBaiDu::onKeyEvent(int action, int key)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_dataSource)
        return;
    // The action is ignored for phone keys, so each call sends the key once more, press and
    // release alike.
    if (const int phoneKey = phoneKeyCode(key)) {
        m_dataSource->sendKeyEvent(kPhoneKey, phoneKey);
        return;
    }
    // Only the low two bits of action are kept: 3 gives 1 + 2 = 3, while 4 gives 0.
    const int sdkAction = ((action & 1) ? 1 : 0) + ((action & 2) ? 2 : 0);
    const int code = Keyboard::GetInstance()->getKeyCode(key);
    qCDebug(lcPhoneInput) << "key" << sdkAction << key << "->" << code;
    m_dataSource->sendKeyEvent(sdkAction, code);
}

void ZELPhoneControlItemBaiDu::onInputString(const std::string &text)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_dataSource)
        m_dataSource->sendInputString(text.c_str(), int(text.size()));
}

void ZELPhoneControlItemBaiDu::onPaste(const std::string &text)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_dataSource)
        m_dataSource->copyToRemote(text.c_str(), int(text.size()));
}

// No SDK call is made; the result is whatever captureCurrentFrame returns.
int ZELPhoneControlItemBaiDu::screenShort()
{
    return captureCurrentFrame();
}
