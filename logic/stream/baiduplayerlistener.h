// What Baidu's SDK calls back on its own threads for one stream: the frame
// sink and the event listener. Each callback copies what it needs (a frame
// once, inside the SDK's buffer lock, turned for a phone shown in landscape)
// and passes it on as a signal, which reaches the Baidu adapter queued in the
// adapter's thread. Nothing of the adapter is touched here, so the listener
// may outlive it until the destroyer deletes it.
//
// Frames go through a slot that holds the newest one: sigRenderer is emitted
// only when the last announced frame has been taken, so a busy adapter thread
// never has more than one frame queued for it, and the one it takes is the newest.
#pragma once

#include "swplay_u.h"
#include "zelframecopier.h"
#include "zellogic_global.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class ZELLOGIC_EXPORT BaiDuPlayerListener : public QObject,
                                            public VideoDisplayWinBase,
                                            public SWDataSourceListener,
                                            public OnDisplaySizeChangedListener
{
    Q_OBJECT
    Q_DISABLE_COPY(BaiDuPlayerListener)

public:
    // `landscape` is the control object's orientation, read at every frame.
    explicit BaiDuPlayerListener(std::shared_ptr<const std::atomic<bool>> landscape = {});
    ~BaiDuPlayerListener() override;

    // The newest frame not taken yet; shared, so a receiver may take it after
    // the listener is gone.
    class FrameSlot
    {
    public:
        // Stores the frame; true when it is to be announced.
        bool put(const QImage &image, int srcWidth, int srcHeight);
        // False when there is nothing new; re-arms the announcement.
        bool take(QImage &image, int &srcWidth, int &srcHeight);

    private:
        std::mutex m_mutex;
        QImage m_image;
        int m_srcWidth = 0;
        int m_srcHeight = 0;
        bool m_announced = false;
    };
    std::shared_ptr<FrameSlot> frameSlot() const { return m_frameSlot; }

signals:
    void sigConnected();
    void sigDisConnected(int err, QString errmsg);
    void sigCopyFromRemote(QString text);
    void sigStartIM();
    void sigStopIM();
    // Take the frame from frameSlot(); the frame carried may be older.
    void sigRenderer(QImage image, int srcWidth, int srcHeight);
    void sigVideoSizeChanged(int width, int height);
    void sigReconnecting(int nthTime);

private:
    // SWDataSourceListener
    void onConnected() override;
    void onDisconnected(int code, const char *message) override;
    void onReconnecting(int attempt) override;
    void onKeyboardStatus(int code) override;
    void onCopyFromRemote(const char *text, int length) override;

    // VideoDisplayWinBase
    void onRenderFrame() override;
    QImage copyFrame();

    // OnDisplaySizeChangedListener
    void onDisplaySizeChanged(int width, int height) override;

    const std::shared_ptr<const std::atomic<bool>> m_landscape;
    ZELFrameCopier m_frameCopier;
    const std::shared_ptr<FrameSlot> m_frameSlot;
};
