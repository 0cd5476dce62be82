// The per-phone control interface that both streaming SDK adapters implement.
// It owns what they share: the phone's identity, the connection state and its
// rules, the stream mode, the last frame, the landscape flag, the thumbnail
// ratio and the code of the last failure. The adapters turn their SDK's
// callbacks into the handlers ending in Base, which make every state change
// and emit every signal.
//
// The SDK threads, the control thread and the callers' threads all touch
// this object, so every field that more than one of them writes or reads is
// atomic, or read and written under a lock.
#pragma once

#include "zelframecopier.h"
#include "zellogic_global.h"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointF>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class ZELControlListener;

class ZELLOGIC_EXPORT ZELPhoneControlBase : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELPhoneControlBase)

public:
    enum connect_state : qint32 {
        StateNotConnected = 0, // not yet, reconnecting, stopped, or connected without a frame
        StateConnected = 1,
        StateFailed = 2, // disconnected or failed
    };

    enum StreamMode : qint32 {
        ModeThumbnail = 0,
        ModePlay = 1,
        ModeSync = 2,
        ModeStopped = 3,
    };

    // Made in a control thread of the logic thread pool, the object stays
    // there; made elsewhere, it moves to the next control thread in turn.
    ZELPhoneControlBase(QObject *parent, qint64 id, int type, QString cid, QString account);
    ~ZELPhoneControlBase() override;

    // The one object told of connection changes, input-method requests and
    // copied text besides the signals (the device model, for the objects it
    // makes). Set it before the object reports anything; it must outlive it.
    void setListener(ZELControlListener *listener);

    // Full-size stream for a player window.
    virtual void startPlay() = 0;
    // Ends the stream; the SDK objects go to a player destroyer.
    virtual void stop() = 0;
    // Thumbnail and sync streams; run in the object's own thread.
    virtual void startAutoRefreshInThread() = 0;
    virtual void startSyncInThread() = 0;
    // `pos` normalised to 0..1; actions as in zelcontrolcontract.h.
    virtual void onMouseEvent(int action, const QPointF &pos) = 0;
    // A native key pressed or released, or a phone key (zelcontrolcontract.h).
    virtual void onKeyEvent(int action, int key) = 0;
    virtual void onInputString(const std::string &text) = 0;
    // 1 when there is no frame; otherwise emits sigCaptureImg and gives 0.
    virtual int screenShort() = 0;
    virtual void onPaste(const std::string &text) = 0;
    // Thumbnail scale of the device page's zoom.
    virtual void setRatio(double ratio) = 0;

    // Hand the start over to the object's own thread (the signals below are
    // connected on the first of them: most objects are started by their
    // maker directly in their thread and never need the connections).
    void startAutoRefresh();
    void startSync();

    // Applies from the next frame; the stored one is not turned.
    void setHortial(bool landscape);
    bool isHortial() const;

    // A connection that has shown no frame yet counts as not connected.
    connect_state getConnectState() const;
    // The code of the last failure; a later success does not clear it.
    QString getErrCode() const;
    // The last frame, shared. Reading it allows the next updateImg.
    QImage getImage();

    // Copies one decoded frame (turned in landscape), stores it and announces
    // it unless an announcement is still unread. `frame` may wrap the SDK's
    // own buffer: it is not used after the call returns.
    void renderOneFrameFinish(const QImage &frame);

    qint64 id() const { return m_id; }
    QString cid() const { return m_cid; }
    int mode() const { return m_mode.load(); }
    double ratio() const { return m_ratio.load(); }
    int videoWidth() const { return m_videoWidth.load(); }
    int videoHeight() const { return m_videoHeight.load(); }

    // Event handlers, called by the adapters from the SDK's threads or from
    // their own thread.
    void OnConnectedBase();
    void OnReconnectingBase(int n);
    void OnDisconnectedBase(int code);
    void OnConnectFailedBase(const char *code, const char *reason);
    void OnCopyFromRemoteBase(const char *text, int length);
    void OnStartIMBase();
    void OnStopIMBase();
    void OnRenderedFirstFrameBase(int, int);
    void OnVideoSizeChangedBase(int, int, int width, int height);

signals:
    void updateImg(QImage immage, qlonglong id, QString cid);
    void sigStartIM();
    void sigStopIM();
    void sigPlaySucc();
    void sigConnectFailed(qlonglong id);
    void sigCapture(QByteArray data, QString strFormat);
    void sigCaptureImg(QImage image);
    void sigConnected();
    void sigCopyToClipBoard(QString text);
    void sigStartAutoRefreshInThread();
    void sigStartSyncInThread();

protected:
    // The failure handling of OnConnectFailedBase after the stream was
    // released: mode 3, the code kept, state 2, one sigConnectFailed.
    void recordFailure(const char *code, const char *reason);
    // What both adapters' screenShort do: 1 without a frame, else
    // sigCaptureImg with the current frame and 0.
    int captureCurrentFrame();
    bool hasImage() const;

    // Stores a frame that was already copied (and turned) for this object,
    // without copying it again.
    void storeFrame(const QImage &image);
    // The landscape flag itself, for a frame copier that outlives this object.
    // Only an adapter that called shareLandscapeFlag() in its constructor has one.
    std::shared_ptr<const std::atomic<bool>> landscapeFlag() const { return m_sharedHortial; }
    // From now on the landscape flag lives apart from this object, so that
    // landscapeFlag() can hand it out; for the constructor of an adapter
    // whose frames may be copied after the object is gone. Most objects never
    // need it, and thousands are made at once, so it is not made for all.
    void shareLandscapeFlag();

    // A start request for the running mode leaves the stream alone, unless the
    // stream was lost: then it is started again. The device model asks a lost
    // thumbnail or sync stream for its own mode only on the user's retry; every
    // request for a full stream comes from the user.
    bool alreadyStreaming(int mode) const;

    // Both stream clocks start when a stream is opened; only log lines read them.
    void startStreamClocks();
    static qint64 msecsSince(const std::atomic<qint64> &stamp);

    void setVideoSize(int width, int height);

    const QString m_cid;
    std::atomic<qint32> m_connectState{StateNotConnected};
    const qint64 m_id;
    std::atomic<qint32> m_videoHeight{0};
    std::atomic<qint32> m_videoWidth{0};
    const qint32 m_type;
    const QString m_account;
    std::atomic<qint64> m_tokenTime{0};
    std::atomic<double> m_ratio{1.0};
    // The landscape flag: m_hortial, unless the adapter shared it (then
    // m_sharedHortial, set only while the object is being made).
    std::atomic<bool> m_hortial{false};
    std::shared_ptr<std::atomic<bool>> m_sharedHortial;
    ZELFrameCopier m_frameCopier;
    // Not QRecursiveMutex: that one allocates its state when it is made.
    mutable std::recursive_mutex m_imageMutex;
    QImage m_image;
    std::atomic<bool> m_emitImage{true};
    std::atomic<qint64> m_firstFrameTime{0};
    std::atomic<qint64> m_connectTime{0};
    std::atomic<qint32> m_mode{ModeStopped};
    std::atomic<bool> m_firstFrame{false};
    mutable QMutex m_errMutex;
    QString m_errCode;

private:
    void initConnect();
    void emitConnected();
    void emitConnectFailed();

    std::atomic<ZELControlListener *> m_listener{nullptr};
    std::once_flag m_startsConnected;
};
