// The stand-in's side of a display of Baidu's SDK: the display's frame sink
// and its size listener behind their gates, the size the client asked for,
// and the frame buffers. Shared with the stream that draws into it, so the
// client's display object may go as soon as no stream runs on it.
#pragma once

#include "callbackgate.h"
#include "framebuffers.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class OnDisplaySizeChangedListener;
class VideoDisplay;
class VideoDisplayWinBase;

class SwDisplayState
{
public:
    SwDisplayState();

    standin::Gate<VideoDisplayWinBase> &frames() { return m_frames; }
    standin::Gate<OnDisplaySizeChangedListener> &sizeListener() { return m_sizeListener; }
    standin::FrameBuffers &buffers() { return m_buffers; }

    void setDstSize(const QSize &size);
    QSize dstSize() const; // empty until the client sets one

    // Streams drawing into the display right now.
    void streamStarted() { m_streams.fetch_add(1); }
    void streamEnded() { m_streams.fetch_sub(1); }
    int streams() const { return m_streams.load(); }

    void setPhone(const QString &phone);
    QString phone() const;

    static SwDisplayState *of(VideoDisplay *display);
    static std::shared_ptr<SwDisplayState> sharedOf(VideoDisplay *display);

private:
    standin::Gate<VideoDisplayWinBase> m_frames;
    standin::Gate<OnDisplaySizeChangedListener> m_sizeListener;
    standin::FrameBuffers m_buffers;
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    std::atomic<int> m_streams{0};
    mutable std::mutex m_mutex;
    QString m_phone;
};
