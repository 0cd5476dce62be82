// The control object of a phone streamed by Baidu's SDK (swplay_u). A stream
// needs a play session from the server; the adapter keeps one, fetches it when
// it has none and resumes the start that waited for it. Its listener hears the
// SDK on the SDK's threads and passes every event on by queued signal, so all
// the state changes here run in the adapter's own thread. Stopping hands the
// player, the data source and the listener to a destroyer.
#pragma once

#include "logicstruct.h"
#include "zelphonecontrolbase.h"

#include <QPointer>
#include <mutex>

#include <atomic>
#include <memory>

class BaiDuPlayerListener;
class SWDataSource;
class SWPlayer;
class ZELBaiduSession;

class ZELLOGIC_EXPORT ZELPhoneControlItemBaiDu : public ZELPhoneControlBase
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELPhoneControlItemBaiDu)

public:
    ZELPhoneControlItemBaiDu(QObject *parent, qint64 id, int type, QString cid, QString account);
    ~ZELPhoneControlItemBaiDu() override;

    void startPlay() override;
    void stop() override;
    void startAutoRefreshInThread() override;
    void startSyncInThread() override;
    void onMouseEvent(int action, const QPointF &pos) override;
    void onKeyEvent(int action, int key) override;
    void onInputString(const std::string &text) override;
    int screenShort() override;
    void onPaste(const std::string &text) override;
    void setRatio(double ratio) override;

    // A session the device model kept from an earlier control object.
    void setPlayLoginInfo(int userId, std::string padCode, std::string sessionId, std::string controlIp,
                          int controlPort);

    // The listener's events, in the adapter's thread.
    void onConnected();
    void onReconnecting(int n);
    void onDisconnected(int err, const QString &msg);
    void onCopyFromRemote(const QString &text);
    void onRenderer(const QImage &image, int srcWidth, int srcHeight);
    void onRenderedFirstFrame(int width, int height);
    void onVideoSizeChanged(int width, int height);

protected:
    // The adapter lock: held by every stream change and every input call. A
    // subclass that holds it keeps the stream as it is until it lets go.
    std::recursive_mutex &adapterLock() { return m_mutex; }

private:
    void startStream(int mode);
    void createPlayerListen();
    // Sends the session request; the outcome comes back to handleSessionId.
    void getSessionId();
    void handleSessionId(bool ok, const QString &msg, const QJsonObject &reply);
    // Drops the session here and in the device model's cache.
    void forgetSession();

    std::shared_ptr<SWPlayer> m_player;
    std::shared_ptr<SWDataSource> m_dataSource;
    BaiDuPlayerListener *m_listener = nullptr;
    std::recursive_mutex m_mutex; // not QRecursiveMutex, which allocates when made
    LogicStruct::baiduyun_play_login_info m_session;

    // Events of a stream that was stopped may still be queued; they carry the
    // number of their stream and are dropped when it is no longer current.
    std::atomic<quint64> m_stream{0};
    QPointer<ZELBaiduSession> m_sessionCaller;
    // Session requests sent and not yet answered (under the adapter lock).
    // Each one gets one answer: the request library ends it at its time-out.
    int m_sessionRequests = 0;
};
