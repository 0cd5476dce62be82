// The frame buffer of a display: the stream draws each frame into it under the
// frame lock, and the client reads it under that lock, so a frame is never
// copied inside the SDK and a reader never sees one half drawn. The frame
// stays where it is, unchanged, for as long as a reader holds the frame lock.
// One buffer is enough: the stream's callback reads the frame right after it
// was drawn, on the drawing thread, and the phone screen draws a frame over
// the one before it (phonescreen.h), so a stream holds one picture. Drawing is
// serialised per display: the render threads of an old and a new stream of
// one player (a stop and a start, a resize between them) never draw into or
// re-map the buffer at the same time.
#pragma once

#include "sdkstandin_global.h"

#include <QImage>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace standin {

// A 32-bit opaque image in pages of its own. A decoder keeps its frames so, as
// a real SDK does; frames from the C heap, made and freed by many drawing
// threads, would fragment it and make the client's memory look as if it
// never returned.
QImage mappedFrame(const QSize &size);
// How many of those are alive.
int mappedFrames();

class SDKSTANDIN_EXPORT FrameBuffers
{
public:
    explicit FrameBuffers(const QString &what);

    // Stream side: paint draws the next frame, of a phone screen of source,
    // into the 32-bit opaque image of size, over the frame before it if that
    // was of the same size.
    void draw(const QSize &size, const QSize &source, const std::function<void(QImage &)> &paint);

    // Client side. Reads outside lock()..unlock() are reported as misuse.
    void lock();
    void unlock();
    bool haveFrame() const { return m_have.load(); }
    uchar *bits();
    int width();
    int height();
    QSize source() const; // the phone's screen size of the front frame; needs no lock

private:
    bool checkHeld(const char *what);

    const QString m_what;
    std::mutex m_mutex; // the frame lock
    std::atomic<std::thread::id> m_owner{};
    QImage m_frame;
    std::atomic<int> m_sourceWidth{0};
    std::atomic<int> m_sourceHeight{0};
    std::atomic<bool> m_have{false};
};

} // namespace standin
