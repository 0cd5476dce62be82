/*
 * Implements the shared part of a phone's stream control. The adapters pass SDK callbacks to the
 * Base handlers. These handlers move m_connectState between not connected, connected and failed,
 * record the first frame and the last failure code, and report each change through signals and
 * then the listener. Frames come in through renderOneFrameFinish. The frame copier copies each one
 * once, and it is stored under m_imageMutex. m_emitImage allows only one updateImg to be
 * outstanding until a reader calls getImage. Thumbnail and sync starts reach the object's own
 * thread through self-connections made on the first start request.
 */
#include "zelphonecontrolbase.h"

#include "zelcontrollistener.h"
#include "zellogging.h"
#include "zellogicthreadpool.h"
#include "zelsteadyclock.h"

#include <QMutexLocker>
#include <QThread>

ZELPhoneControlBase::ZELPhoneControlBase(QObject *parent, qint64 id, int type, QString cid, QString account)
    : QObject(parent)
    , m_cid(std::move(cid))
    , m_id(id)
    , m_type(type)
    , m_account(std::move(account))
{
    // One made in a control thread stays there; any other goes to the next
    // control thread in turn.
    ZELLogicThreadPool *pool = ZELLogicThreadPool::instance();
    if (pool->isControlItemThread(QThread::currentThread()))
        return;
    // When the pool gives no control thread, the object stays in the thread that made it.
    if (QThread *thread = pool->getControlItemThread())
        moveToThread(thread);
}

ZELPhoneControlBase::~ZELPhoneControlBase() = default;

void ZELPhoneControlBase::setListener(ZELControlListener *listener)
{
    // Stored atomically because SDK threads load it in every handler that reports to the listener.
    m_listener.store(listener);
}

// The object is both sender and receiver, so an emit from its own thread runs the start at once,
// and an emit from any other thread is queued to it.
void ZELPhoneControlBase::initConnect()
{
    // The callers live elsewhere, so both starts run queued in the control thread.
    connect(this, &ZELPhoneControlBase::sigStartAutoRefreshInThread, this,
            &ZELPhoneControlBase::startAutoRefreshInThread);
    connect(this, &ZELPhoneControlBase::sigStartSyncInThread, this, &ZELPhoneControlBase::startSyncInThread);
}

void ZELPhoneControlBase::startAutoRefresh()
{
    // Made once, by whichever caller comes first; the others wait for it, so
    // no request is emitted before its connection exists.
    std::call_once(m_startsConnected, [this] { initConnect(); });
    emit sigStartAutoRefreshInThread();
}

void ZELPhoneControlBase::startSync()
{
    std::call_once(m_startsConnected, [this] { initConnect(); });
    // The state is left to the adapter: switching a running thumbnail stream
    // keeps its connection, and only a new connection starts from 0.
    emit sigStartSyncInThread();
}

void ZELPhoneControlBase::shareLandscapeFlag()
{
    // Copies the current value into the shared flag. A second call keeps the flag already made.
    // From then on m_hortial is neither read nor written.
    if (!m_sharedHortial)
        m_sharedHortial = std::make_shared<std::atomic<bool>>(m_hortial.load());
}

void ZELPhoneControlBase::setHortial(bool landscape)
{
    (m_sharedHortial ? *m_sharedHortial : m_hortial).store(landscape);
}

bool ZELPhoneControlBase::isHortial() const
{
    return (m_sharedHortial ? *m_sharedHortial : m_hortial).load();
}

ZELPhoneControlBase::connect_state ZELPhoneControlBase::getConnectState() const
{
    const qint32 state = m_connectState.load();
    // Example: the SDK reported connected (state 1) but OnRenderedFirstFrameBase has not run yet,
    // so callers get 0. The stored state stays 1, so the first frame needs no further state
    // change.
    if (state == StateConnected && !m_firstFrame.load())
        return StateNotConnected;
    return connect_state(state);
}

QString ZELPhoneControlBase::getErrCode() const
{
    // m_errCode is a plain QString, so recordFailure writes it and readers copy it under the same
    // mutex.
    QMutexLocker lock(&m_errMutex);
    return m_errCode;
}

QImage ZELPhoneControlBase::getImage()
{
    // Armed before the read: a frame stored meanwhile is announced, never lost.
    m_emitImage.store(true);
    std::lock_guard<std::recursive_mutex> lock(m_imageMutex);
    // Returned as an implicitly shared copy, so the reader keeps this frame even after storeFrame
    // replaces m_image.
    return m_image;
}

void ZELPhoneControlBase::renderOneFrameFinish(const QImage &frame)
{
    // A null frame leaves the size alone. The copier gives a null image for it, and storeFrame
    // drops that.
    if (!frame.isNull())
        setVideoSize(frame.width(), frame.height());
    storeFrame(m_frameCopier.copyFrame(frame, isHortial()));
}

void ZELPhoneControlBase::storeFrame(const QImage &image)
{
    if (image.isNull()) {
        // Before the first frame an empty image is expected, so it is not logged.
        if (m_firstFrame.load())
            qCWarning(lcPhoneControl) << "OnRenderFrame:image.isNull";
        return;
    }
    {
        // The stored image is only ever replaced, never written into, so the
        // readers' shared copies stay valid.
        std::lock_guard<std::recursive_mutex> lock(m_imageMutex);
        m_image = image;
    }
    // One announcement at a time: a stalled reader never has frames queued for it.
    if (m_emitImage.exchange(false))
        emit updateImg(image, m_id, m_cid);
}

int ZELPhoneControlBase::captureCurrentFrame()
{
    QImage frame;
    {
        std::lock_guard<std::recursive_mutex> lock(m_imageMutex);
        // Copied under the lock and emitted after it is released, so a directly connected slot
        // never runs while holding m_imageMutex.
        frame = m_image;
    }
    if (frame.isNull())
        return 1;
    emit sigCaptureImg(frame);
    return 0;
}

bool ZELPhoneControlBase::hasImage() const
{
    std::lock_guard<std::recursive_mutex> lock(m_imageMutex);
    return !m_image.isNull();
}

bool ZELPhoneControlBase::alreadyStreaming(int mode) const
{
    // Example: mode 2 with state 0 (still connecting) gives true, so the request is ignored. Mode
    // 2 with state 2 gives false, so the sync stream is opened again.
    return m_mode.load() == mode && m_connectState.load() != StateFailed;
}

void ZELPhoneControlBase::startStreamClocks()
{
    // One reading for both stamps, so the two logged costs are measured from the same instant.
    const qint64 now = zelSteadyMsecs();
    m_firstFrameTime.store(now);
    m_connectTime.store(now);
}

qint64 ZELPhoneControlBase::msecsSince(const std::atomic<qint64> &stamp)
{
    return zelSteadyMsecs() - stamp.load();
}

void ZELPhoneControlBase::setVideoSize(int width, int height)
{
    m_videoWidth.store(width);
    m_videoHeight.store(height);
}

void ZELPhoneControlBase::OnConnectedBase()
{
    // The exchange makes a repeated connected callback do nothing. The connection is announced
    // here only if the first frame came earlier; otherwise OnRenderedFirstFrameBase announces it.
    if (m_connectState.exchange(StateConnected) == StateConnected)
        return;
    if (m_firstFrame.load()) {
        qCDebug(lcPhoneControl).noquote() << "connected and first frame" << m_cid
                                            << "   coast:" << msecsSince(m_connectTime);
        emitConnected();
    }
}

void ZELPhoneControlBase::OnRenderedFirstFrameBase(int, int)
{
    // Set before the signals, so slots reacting to them already find a connected state reported as
    // connected.
    m_firstFrame.store(true);
    qCDebug(lcPhoneControl).noquote() << "connected and first frame" << m_cid
                                        << "   coast:" << msecsSince(m_firstFrameTime);
    emit sigPlaySucc();
    emitConnected();
}

void ZELPhoneControlBase::OnReconnectingBase(int n)
{
    // The first-frame flag is kept, so a reconnected stream counts as connected again as soon as
    // OnConnectedBase runs.
    m_connectState.store(StateNotConnected);
    qCDebug(lcPhoneControl) << "OnReconnecting:" << n;
}

void ZELPhoneControlBase::OnDisconnectedBase(int code)
{
    if (m_connectState.exchange(StateFailed) == StateFailed)
        return;
    // Both the repeated-failure check and this reset stop any further updateImg until a reader
    // calls getImage again.
    m_emitImage.store(false);
    qCWarning(lcPhoneControl) << "ZELPhoneControlItem::OnDisconnected code:" << code;
    emitConnectFailed();
}

void ZELPhoneControlBase::OnConnectFailedBase(const char *code, const char *reason)
{
    // stop() leaves state 0, so recordFailure must come after it to leave the state at 2.
    stop();
    recordFailure(code, reason);
}

void ZELPhoneControlBase::recordFailure(const char *code, const char *reason)
{
    m_mode.store(ModeStopped);
    // Converted once, for both the stored code and the log line.
    const QString errCode = QString::fromUtf8(code);
    {
        QMutexLocker lock(&m_errMutex);
        m_errCode = errCode;
    }
    m_connectState.store(StateFailed);
    qCWarning(lcPhoneControl).noquote() << "ZELPhoneControlItem::failed reason:" << QString::fromUtf8(reason)
                                        << " code" << errCode;
    emitConnectFailed();
}

void ZELPhoneControlBase::OnCopyFromRemoteBase(const char *text, int)
{
    // Converted once and handed to both the signal and the listener.
    const QString copied = QString::fromUtf8(text);
    emit sigCopyToClipBoard(copied);
    if (ZELControlListener *listener = m_listener.load())
        listener->controlCopiedText(this, copied);
}

void ZELPhoneControlBase::OnStartIMBase()
{
    emit sigStartIM();
    if (ZELControlListener *listener = m_listener.load())
        listener->controlInputMethodChanged(this, true);
}

void ZELPhoneControlBase::OnStopIMBase()
{
    emit sigStopIM();
    if (ZELControlListener *listener = m_listener.load())
        listener->controlInputMethodChanged(this, false);
}

void ZELPhoneControlBase::emitConnected()
{
    emit sigConnected();
    if (ZELControlListener *listener = m_listener.load())
        listener->controlConnectionChanged(this);
}

void ZELPhoneControlBase::emitConnectFailed()
{
    emit sigConnectFailed(m_id);
    if (ZELControlListener *listener = m_listener.load())
        listener->controlConnectionChanged(this);
}

void ZELPhoneControlBase::OnVideoSizeChangedBase(int, int, int width, int height)
{
    // Only the output size is kept. The adapters scale normalised touch positions by it, so it
    // must match the frames being sent.
    setVideoSize(width, height);
    qCDebug(lcPhoneControl) << "new size:" << width << "*" << height;
}
