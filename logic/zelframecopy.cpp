#include "zelframecopy.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The turn walks the source in square tiles so that the rows it reads and
// the rows it writes both stay in the cache while a tile is copied.
constexpr int kTile = 32;

// Turning counter-clockwise sends source column x to destination row
// width-1-x and source row y to destination column y.
inline quint32 *destinationRow(uchar *dst, qsizetype dstBpl, int width, int x)
{
    return reinterpret_cast<quint32 *>(dst + dstBpl * (width - 1 - x));
}

inline const quint32 *sourceRow(const uchar *src, qsizetype srcBpl, int y)
{
    return reinterpret_cast<const quint32 *>(src + srcBpl * y);
}

void turnScalar(const uchar *src, qsizetype srcBpl, uchar *dst, qsizetype dstBpl, int width, int x0, int x1,
                int y0, int y1)
{
    for (int y = y0; y < y1; ++y) {
        const quint32 *in = sourceRow(src, srcBpl, y);
        for (int x = x0; x < x1; ++x)
            destinationRow(dst, dstBpl, width, x)[y] = in[x];
    }
}

#if defined(__SSE2__)
// One 4 x 4 block: four source rows in, four destination rows out.
inline void turnBlock4(const uchar *src, qsizetype srcBpl, uchar *dst, qsizetype dstBpl, int width, int x,
                       int y)
{
    const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sourceRow(src, srcBpl, y) + x));
    const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sourceRow(src, srcBpl, y + 1) + x));
    const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sourceRow(src, srcBpl, y + 2) + x));
    const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sourceRow(src, srcBpl, y + 3) + x));
    const __m128i t0 = _mm_unpacklo_epi32(r0, r1);
    const __m128i t1 = _mm_unpacklo_epi32(r2, r3);
    const __m128i t2 = _mm_unpackhi_epi32(r0, r1);
    const __m128i t3 = _mm_unpackhi_epi32(r2, r3);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(destinationRow(dst, dstBpl, width, x) + y),
                     _mm_unpacklo_epi64(t0, t1));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(destinationRow(dst, dstBpl, width, x + 1) + y),
                     _mm_unpackhi_epi64(t0, t1));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(destinationRow(dst, dstBpl, width, x + 2) + y),
                     _mm_unpacklo_epi64(t2, t3));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(destinationRow(dst, dstBpl, width, x + 3) + y),
                     _mm_unpackhi_epi64(t2, t3));
}
#endif

void turnQuarter(const uchar *src, qsizetype srcBpl, uchar *dst, qsizetype dstBpl, int width, int height)
{
#if defined(__SSE2__)
    const int width4 = width & ~3;
    const int height4 = height & ~3;
    for (int ty = 0; ty < height4; ty += kTile) {
        const int yEnd = std::min(ty + kTile, height4);
        for (int tx = 0; tx < width4; tx += kTile) {
            const int xEnd = std::min(tx + kTile, width4);
            for (int y = ty; y < yEnd; y += 4) {
                for (int x = tx; x < xEnd; x += 4)
                    turnBlock4(src, srcBpl, dst, dstBpl, width, x, y);
            }
        }
    }
    turnScalar(src, srcBpl, dst, dstBpl, width, width4, width, 0, height);
    turnScalar(src, srcBpl, dst, dstBpl, width, 0, width4, height4, height);
#else
    for (int ty = 0; ty < height; ty += kTile) {
        for (int tx = 0; tx < width; tx += kTile)
            turnScalar(src, srcBpl, dst, dstBpl, width, tx, std::min(tx + kTile, width), ty,
                       std::min(ty + kTile, height));
    }
#endif
}

} // namespace

namespace ZELFrameCopy {

QImage copyFrame(const uchar *pixels, int width, int height, qsizetype bytesPerLine, bool quarterTurn)
{
    if (!pixels || width <= 0 || height <= 0)
        return QImage();
    QImage image = quarterTurn ? QImage(height, width, QImage::Format_ARGB32)
                               : QImage(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    uchar *dst = image.bits();
    const qsizetype dstBpl = image.bytesPerLine();
    if (quarterTurn) {
        turnQuarter(pixels, bytesPerLine, dst, dstBpl, width, height);
    } else if (bytesPerLine == dstBpl) {
        std::memcpy(dst, pixels, size_t(dstBpl) * size_t(height));
    } else {
        const size_t rowBytes = size_t(width) * 4;
        for (int y = 0; y < height; ++y)
            std::memcpy(dst + dstBpl * y, pixels + bytesPerLine * y, rowBytes);
    }
    return image;
}

QImage copyFrame(const QImage &frame, bool quarterTurn)
{
    if (frame.isNull())
        return QImage();
    if (frame.format() != QImage::Format_ARGB32)
        return copyFrame(frame.convertToFormat(QImage::Format_ARGB32), quarterTurn);
    return copyFrame(frame.constBits(), frame.width(), frame.height(), frame.bytesPerLine(), quarterTurn);
}

} // namespace ZELFrameCopy
