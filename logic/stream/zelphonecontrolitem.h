// The control object of a phone streamed by the maker's SDK (kscloudplay). It
// opens the stream in player, thumbnail or sync form, switches a running
// stream between thumbnail and sync without reconnecting, turns the SDK's
// callbacks into the base's handlers, passes input on, answers the SDK's
// requests for a fresh phone token, and hands the SDK objects to a player
// destroyer whenever it stops.
//
// The SDK calls back on its own threads. Those callbacks never wait for the
// adapter lock: another thread may hold it while it detaches the very
// callback that is running, and the SDK makes that detach wait.
#pragma once

#include "kscloudplay.h"
#include "zelphonecontrolbase.h"

#include <QMutex>
#include <mutex>

#include <memory>

class ZELLOGIC_EXPORT ZELPhoneControlItem : public ZELPhoneControlBase,
                                            private kscp::IKSCloudDataSourceCallback,
                                            private kscp::IKSCloudDisplayCallback
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELPhoneControlItem)

public:
    ZELPhoneControlItem(QObject *parent, qint64 id, int type, QString cid, QString account);
    ~ZELPhoneControlItem() override;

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

    // The package the phone's stream is opened with.
    static QByteArray packageName(int type);

protected:
    // The adapter lock: held by every stream change and every input call. A
    // subclass that holds it keeps the stream as it is until it lets go.
    std::recursive_mutex &adapterLock() { return m_mutex; }

private:
    struct StreamValues
    {
        int width;
        int height;
        int streamLevel;
        int latencyMs;
        float quality;
    };
    StreamValues thumbnailValues() const;
    static StreamValues playValues();
    static StreamValues syncValues();

    // Opens a new stream; the adapter lock is held and no stream exists.
    void openStream(const StreamValues &values);
    // Changes the output size and stream values of the running stream.
    void switchStream(const StreamValues &values);
    // Asks the running stream for frames of another size; touches follow at once.
    void resizeOutput(kscp::IKSCloudDisplay *display, int width, int height);
    QByteArray makePhoneToken() const;
    // The player the frame callback reads from; changed with the adapter lock held.
    std::shared_ptr<kscp::IKSCloudPlayer> framePlayer() const;
    void setFramePlayer(std::shared_ptr<kscp::IKSCloudPlayer> player);
    // Detaches the callbacks and hands the SDK objects to a destroyer.
    void releaseStream();
    // The same for a stream that failed, unless it was replaced or stopped
    // meanwhile; the failed state stays.
    void releaseFailedStream();

    // IKSCloudDataSourceCallback
    bool OnUpdatePhoneToken(char *token, long long *timestamp) override;
    void OnReconnecting(int attempt) override;
    void OnConnected() override;
    void OnDisconnected(int code) override;
    void OnConnectFailed(const char *code, const char *reason) override;
    void OnGetResolutionsInfo(kscp::SceneDataResolutions *) override;
    void OnGetScreenCapture(kscp::SceneScreenShotData *data) override;
    void OnPlayInfo(const char *) override;
    void OnCopyToRemoteRes(int) override;
    void OnTransparentConnected() override;
    void OnTransparentDisconnected() override;
    void OnTransparentMsg(const char *msg) override;
    void OnTransparentBinaryData(unsigned char *data, int length) override;
    void OnCopyFromRemote(const char *text, int length) override;
    void OnRemoteStartIM(float, float) override;
    void OnRemoteStopIM() override;

    // IKSCloudDisplayCallback
    void OnRenderedFirstFrame(int width, int height) override;
    void OnVideoSizeChanged(int sourceWidth, int sourceHeight, int width, int height) override;
    void OnRenderFrame() override;
    void readFrame(kscp::IKSCloudDisplay *display);

    std::shared_ptr<kscp::IKSCloudPlayer> m_player;
    std::shared_ptr<kscp::IKSCloudDataSource> m_dataSource;
    std::recursive_mutex m_mutex; // not QRecursiveMutex, which allocates when made

    mutable QMutex m_framePlayerMutex;
    std::shared_ptr<kscp::IKSCloudPlayer> m_framePlayer;
};
