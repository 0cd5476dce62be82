// The one copy a decoded frame gets on its way from a streaming SDK's buffer to
// the views. The SDK owns its buffer only until it is unlocked, so the pixels
// are copied out into an image of our own, turned a quarter turn in the same
// pass for a phone shown in landscape; every reader then shares that image.
//
// Frames are written into two images of the copier's own in turn, each over a
// buffer of its own: an image is written again once every reader has let go
// of it, so a frame costs neither a fresh allocation nor a new image. Each
// buffer is a run of pages of its own, handed back to the system once the
// copier and every copy of its image are gone, so the memory of a stopped
// stream is really freed. A frame that comes while readers hold both images
// (a view that keeps its picture for a second while the stream sends
// several) is written into a third; the image given up for it hands its
// buffer back to the copier when its last reader lets go, and the copier
// keeps that one buffer for the next such frame instead of returning its
// pages to the system and mapping new ones each time.
#pragma once

#include "zellogic_global.h"

#include <QImage>

#include <atomic>

class ZELLOGIC_EXPORT ZELFrameCopier
{
public:
    // How a frame is turned. A kernel the processor lacks falls back to the
    // next simpler one (Streaming or Wide to Vector to Portable); all give
    // the same pixels.
    enum class Kernel {
        Fastest,   // the quickest of the others for the frame's size on this processor
        Portable,  // plain C++, what any processor runs
        Vector,    // 256-bit blocks written through the cache (AVX2)
        Streaming, // 512-bit blocks, each destination line written whole past the cache (AVX-512)
        Wide,      // 512-bit blocks written through the cache (AVX-512)
    };

    explicit ZELFrameCopier(Kernel kernel = Kernel::Fastest);
    ~ZELFrameCopier();
    Q_DISABLE_COPY(ZELFrameCopier)

    // Copies 32-bit pixels, rows `bytesPerLine` apart, into an ARGB32 image.
    // With `quarterTurn` the image is turned a quarter turn counter-clockwise
    // as displayed (height x width), as QTransform().rotate(-90) turns it.
    // Gives a null image for an empty frame. May run on several threads at once;
    // the images may outlive the copier.
    QImage copyFrame(const uchar *pixels, int width, int height, qsizetype bytesPerLine, bool quarterTurn);

    // The same for a frame wrapped as an image; a frame in another format
    // than ARGB32 is converted first.
    QImage copyFrame(const QImage &frame, bool quarterTurn);

    // Whether the image is a thumbnail frame a copier wrote and found every
    // pixel of opaque as it copied it (a phone's screen has no transparency),
    // so a view draws it as a plain copy without looking at its pixels again.
    // Known for the latest frames only: false means "not known".
    static bool isOpaque(const QImage &image);

    // Whether every pixel of a 32-bit image (RGB32 or either ARGB32) is
    // opaque, read with the fastest kernel of this processor: for pictures
    // that came another way than through a copier.
    static bool pixelsOpaque(const QImage &image);

    // The kernel that turns a width x height frame when `kernel` is asked for:
    // never Fastest. Frames larger than the core's own cache are streamed.
    static Kernel turnKernel(Kernel kernel, int width, int height);

    // How many images of every copier are alive, with the copier or with
    // their readers (each is a buffer of its own), with the buffers kept.
    static int liveImages();

private:
    struct Kept;
    // Made at the first frame: most copiers belong to control objects that
    // are made by the thousand and may never see one.
    Kept &kept();
    // One of the two images, of that size, that no reader holds any more,
    // else a new one (over the buffer kept, if of that size) in place of the
    // one taken longer ago. Shared with the copier, which never reads its
    // pixels, so it is written without a copy.
    QImage takeImage(Kept &kept, int width, int height);

    const Kernel m_kernel;
    std::atomic<Kept *> m_kept{nullptr};
};
