#include "zelframecopier.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX // std::min and std::max below
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define ZEL_HAVE_AVX2_KERNEL 1
#endif

namespace {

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
    for (int x = x0; x < x1; ++x) {
        quint32 *out = destinationRow(dst, dstBpl, width, x);
        for (int y = y0; y < y1; ++y)
            out[y] = sourceRow(src, srcBpl, y)[x];
    }
}

// The kernels that write through the cache walk the source in strips a few
// cache lines wide, top to bottom: each source line is read once, and every
// destination row of a strip is written front to back in whole cache lines.
constexpr int kStripWidth = 32;

void turnTiled(const uchar *src, qsizetype srcBpl, uchar *dst, qsizetype dstBpl, int width, int height)
{
    for (int tx = 0; tx < width; tx += kStripWidth)
        turnScalar(src, srcBpl, dst, dstBpl, width, tx, std::min(tx + kStripWidth, width), 0, height);
}

#if defined(ZEL_HAVE_AVX2_KERNEL)
__attribute__((target("avx2"), always_inline)) inline void store8(uchar *at, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(at), v);
}

// Rows `row` and `row + 4` of a block, four pixels from `offset` bytes in, as
// the two halves of one register: the loads do the first step of the turn.
__attribute__((target("avx2"), always_inline)) inline __m256i loadRowPair(const uchar *in, qsizetype srcBpl, int row,
                                                                          int offset)
{
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + row * srcBpl + offset));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + (row + 4) * srcBpl + offset));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// One 8 x 8 block with 256-bit registers: two steps of in-lane shuffles
// (which most cores run on two ports) after the loads.
__attribute__((target("avx2"), always_inline)) inline void turnBlock8(const uchar *src, qsizetype srcBpl, uchar *dst,
                                                                      qsizetype dstBpl, int width, int x, int y)
{
    const uchar *in = reinterpret_cast<const uchar *>(sourceRow(src, srcBpl, y) + x);
    // Each holds four columns of two rows: r0 rows 0 and 4, columns 0-3 ...
    const __m256i r0 = loadRowPair(in, srcBpl, 0, 0), r1 = loadRowPair(in, srcBpl, 1, 0);
    const __m256i r2 = loadRowPair(in, srcBpl, 2, 0), r3 = loadRowPair(in, srcBpl, 3, 0);
    const __m256i r4 = loadRowPair(in, srcBpl, 0, 16), r5 = loadRowPair(in, srcBpl, 1, 16);
    const __m256i r6 = loadRowPair(in, srcBpl, 2, 16), r7 = loadRowPair(in, srcBpl, 3, 16);
    const __m256i t0 = _mm256_unpacklo_epi32(r0, r1), t1 = _mm256_unpackhi_epi32(r0, r1);
    const __m256i t2 = _mm256_unpacklo_epi32(r2, r3), t3 = _mm256_unpackhi_epi32(r2, r3);
    const __m256i t4 = _mm256_unpacklo_epi32(r4, r5), t5 = _mm256_unpackhi_epi32(r4, r5);
    const __m256i t6 = _mm256_unpacklo_epi32(r6, r7), t7 = _mm256_unpackhi_epi32(r6, r7);
    uchar *out = reinterpret_cast<uchar *>(destinationRow(dst, dstBpl, width, x) + y);
    store8(out, _mm256_unpacklo_epi64(t0, t2));
    store8(out - dstBpl, _mm256_unpackhi_epi64(t0, t2));
    store8(out - 2 * dstBpl, _mm256_unpacklo_epi64(t1, t3));
    store8(out - 3 * dstBpl, _mm256_unpackhi_epi64(t1, t3));
    store8(out - 4 * dstBpl, _mm256_unpacklo_epi64(t4, t6));
    store8(out - 5 * dstBpl, _mm256_unpackhi_epi64(t4, t6));
    store8(out - 6 * dstBpl, _mm256_unpacklo_epi64(t5, t7));
    store8(out - 7 * dstBpl, _mm256_unpackhi_epi64(t5, t7));
}

// How far ahead of the blocks the destination lines are fetched, in bytes of
// a destination row. The destination is a buffer of two frames ago, mostly
// gone from the core's cache by now; without the fetch each store waits for
// its line, and the turn of a thumbnail takes about 1.9x a plain copy of it
// instead of about 1.3x.
constexpr int kFetchAhead = 256;

// Asks for the destination line at `at` to be brought in for writing.
inline void fetchForWrite(const uchar *at)
{
    _mm_prefetch(reinterpret_cast<const char *>(at), _MM_HINT_ET0);
}

// The strip walk of turnTiled over source columns [x0, x1) and rows [y0, y1)
// with the block kernel inlined into code built for the same instruction set.
__attribute__((target("avx2"))) void turnBlocksAvx2(const uchar *src, qsizetype srcBpl, uchar *dst,
                                                    qsizetype dstBpl, int width, int x0, int x1, int y0, int y1)
{
    const int xEnd8 = x0 + ((x1 - x0) & ~7);
    const int yEnd8 = y0 + ((y1 - y0) & ~7);
    for (int tx = x0; tx < xEnd8; tx += kStripWidth) {
        const int xEnd = std::min(tx + kStripWidth, xEnd8);
        for (int x = tx; x < xEnd; x += 8) {
            const uchar *rows = reinterpret_cast<const uchar *>(destinationRow(dst, dstBpl, width, x));
            for (int y = y0; y < yEnd8; y += 8) {
                // Once per destination line: two blocks fill one.
                const qsizetype ahead = qsizetype(y) * 4 + kFetchAhead;
                if ((y - y0) % 16 == 0 && ahead < qsizetype(y1) * 4) {
                    for (int r = 0; r < 8; ++r)
                        fetchForWrite(rows - r * dstBpl + ahead);
                }
                turnBlock8(src, srcBpl, dst, dstBpl, width, x, y);
            }
        }
    }
    turnScalar(src, srcBpl, dst, dstBpl, width, xEnd8, x1, y0, y1);
    turnScalar(src, srcBpl, dst, dstBpl, width, x0, xEnd8, yEnd8, y1);
}

__attribute__((target("avx2"))) void turnQuarterAvx2(const uchar *src, qsizetype srcBpl, uchar *dst,
                                                     qsizetype dstBpl, int width, int height, int x0, int x1)
{
    turnBlocksAvx2(src, srcBpl, dst, dstBpl, width, x0, x1, 0, height);
}

// GCC 12's own 512-bit shuffle intrinsics start from an undefined register,
// which its flow analysis reports once they are inlined here.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

// One 16 x 16 block with 512-bit registers; each destination row of the block
// is one whole cache line. The block's 16 output rows go to `out`, `step`
// bytes apart.
__attribute__((target("avx512f"), always_inline)) inline void turnBlock16To(const uchar *src, qsizetype srcBpl, int x,
                                                                            int y, uchar *out, qsizetype step)
{
    const uchar *in = reinterpret_cast<const uchar *>(sourceRow(src, srcBpl, y) + x);
    __m512i r[16];
    __m512i t[16];
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i)
        r[i] = _mm512_loadu_si512(in + i * srcBpl);
    // Pairs of rows interleaved, then fours: r[4g + c] holds, in each 128-bit
    // lane L, column 4L + c of rows 4g .. 4g + 3.
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        t[2 * i] = _mm512_unpacklo_epi32(r[2 * i], r[2 * i + 1]);
        t[2 * i + 1] = _mm512_unpackhi_epi32(r[2 * i], r[2 * i + 1]);
    }
#pragma GCC unroll 4
    for (int g = 0; g < 4; ++g) {
        r[4 * g] = _mm512_unpacklo_epi64(t[4 * g], t[4 * g + 2]);
        r[4 * g + 1] = _mm512_unpackhi_epi64(t[4 * g], t[4 * g + 2]);
        r[4 * g + 2] = _mm512_unpacklo_epi64(t[4 * g + 1], t[4 * g + 3]);
        r[4 * g + 3] = _mm512_unpackhi_epi64(t[4 * g + 1], t[4 * g + 3]);
    }
    // Then the lanes: gather lane L of the four groups into column 4L + c.
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c) {
        t[c] = _mm512_shuffle_i32x4(r[c], r[4 + c], 0x88);
        t[c + 4] = _mm512_shuffle_i32x4(r[c], r[4 + c], 0xdd);
        t[c + 8] = _mm512_shuffle_i32x4(r[8 + c], r[12 + c], 0x88);
        t[c + 12] = _mm512_shuffle_i32x4(r[8 + c], r[12 + c], 0xdd);
    }
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c) {
        _mm512_storeu_si512(out + c * step, _mm512_shuffle_i32x4(t[c], t[c + 8], 0x88));
        _mm512_storeu_si512(out + (c + 4) * step, _mm512_shuffle_i32x4(t[c + 4], t[c + 12], 0x88));
        _mm512_storeu_si512(out + (c + 8) * step, _mm512_shuffle_i32x4(t[c], t[c + 8], 0xdd));
        _mm512_storeu_si512(out + (c + 12) * step, _mm512_shuffle_i32x4(t[c + 4], t[c + 12], 0xdd));
    }
}

// The block at source column x, row y, into its place in the destination.
__attribute__((target("avx512f"), always_inline)) inline void turnBlock16(const uchar *src, qsizetype srcBpl,
                                                                          uchar *dst, qsizetype dstBpl, int width,
                                                                          int x, int y)
{
    turnBlock16To(src, srcBpl, x, y, reinterpret_cast<uchar *>(destinationRow(dst, dstBpl, width, x) + y), -dstBpl);
}

// For a frame that fits in the core's cache: whole destination lines written
// through the cache, a column of blocks at a time, so each destination row is
// written front to back while its lines further on are being fetched (about
// 10% faster than the 8 x 8 blocks here).
__attribute__((target("avx512f"))) void turnQuarterWide(const uchar *src, qsizetype srcBpl, uchar *dst,
                                                        qsizetype dstBpl, int width, int height)
{
    const int width16 = width & ~15;
    const int height16 = height & ~15;
    const qsizetype rowBytes = qsizetype(height16) * 4;
    for (int x = 0; x < width16; x += 16) {
        const uchar *rows = reinterpret_cast<const uchar *>(destinationRow(dst, dstBpl, width, x));
        if (x == 0) {
            for (qsizetype at = 0; at < kFetchAhead && at < rowBytes; at += 64) {
                for (int r = 0; r < 16; ++r)
                    fetchForWrite(rows - r * dstBpl + at);
            }
        }
        for (int y = 0; y < height16; y += 16) {
            // Near the end of a column the start of the next one is fetched.
            qsizetype ahead = qsizetype(y) * 4 + kFetchAhead;
            const uchar *fetchRows = rows;
            if (ahead >= rowBytes) {
                ahead -= rowBytes;
                fetchRows = x + 16 < width16 ? rows - 16 * dstBpl : nullptr;
            }
            if (fetchRows) {
                for (int r = 0; r < 16; ++r)
                    fetchForWrite(fetchRows - r * dstBpl + ahead);
            }
            turnBlock16(src, srcBpl, dst, dstBpl, width, x, y);
        }
    }
    // The ragged edges: the last columns whole, then the last rows of the others.
    turnBlocksAvx2(src, srcBpl, dst, dstBpl, width, width16, width, 0, height);
    turnBlocksAvx2(src, srcBpl, dst, dstBpl, width, 0, width16, height16, height);
}

// For a frame larger than the core's cache. Written through the cache, each
// destination line is first read in only to be overwritten whole, and the
// scattered reads keep the turn at about 1.8x a plain copy of the frame here.
// Instead the source is read in bands of whole rows, and every destination
// line is written once, whole, past the cache. The blocks of one band's
// column are turned into a small buffer first, so each destination row then
// gets its 256 bytes in one run of stores: the memory takes whole runs far
// better than lines scattered over 16 rows (about 10% faster here than
// storing each block's lines straight away; bands of 64 source rows measured
// best, 16 rows is 25% slower). Needs destination rows of whole lines (a
// height divisible by 16 in a line-aligned buffer).
constexpr int kStreamBand = 64;
// The source lines two blocks to the right are asked for while a block is
// turned: a band walks 64 rows at once, more than the core's own prefetcher
// follows, and the start of a large frame is no longer in the core's cache
// (4-8% faster in a loop of turns alone here; it pays most while other
// programs keep the memory busy).
constexpr int kSourceAhead = 32 * 4;

__attribute__((target("avx512f"))) void turnQuarterStreaming(const uchar *src, qsizetype srcBpl, uchar *dst,
                                                             qsizetype dstBpl, int width, int height)
{
    const int width16 = width & ~15;
    constexpr qsizetype stageBpl = kStreamBand * 4;
    alignas(64) uchar stage[16 * stageBpl];
    for (int band = 0; band < height; band += kStreamBand) {
        const int bandEnd = std::min(band + kStreamBand, height);
        const qsizetype runBytes = qsizetype(bandEnd - band) * 4;
        for (int x = 0; x < width16; x += 16) {
            const bool fetchSource = qsizetype(x) * 4 + kSourceAhead < qsizetype(width) * 4;
            for (int y = band; y < bandEnd; y += 16) {
                if (fetchSource) {
                    const uchar *ahead = src + qsizetype(y) * srcBpl + qsizetype(x) * 4 + kSourceAhead;
                    for (int r = 0; r < 16; ++r)
                        _mm_prefetch(reinterpret_cast<const char *>(ahead + r * srcBpl), _MM_HINT_T0);
                }
                turnBlock16To(src, srcBpl, x, y, stage + qsizetype(y - band) * 4, stageBpl);
            }
            uchar *out = reinterpret_cast<uchar *>(destinationRow(dst, dstBpl, width, x) + band);
            for (int r = 0; r < 16; ++r) {
                const uchar *run = stage + r * stageBpl;
                uchar *to = out - r * dstBpl;
                for (qsizetype at = 0; at < runBytes; at += 64)
                    _mm512_stream_si512(reinterpret_cast<__m512i *>(to + at),
                                        _mm512_load_si512(reinterpret_cast<const __m512i *>(run + at)));
            }
        }
    }
    // The image is handed to other threads next: the stores past the cache
    // are ordered before that.
    _mm_sfence();
    turnQuarterAvx2(src, srcBpl, dst, dstBpl, width, height, width16, width);
}

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

bool haveAvx512()
{
    static const bool have = haveAvx2() && __builtin_cpu_supports("avx512f");
    return have;
}

// Larger than this, a turned frame does not stay in the core's own cache next
// to its source, and writing past the cache pays.
size_t streamingThreshold()
{
    static const size_t bytes = [] {
#if defined(_SC_LEVEL2_CACHE_SIZE)
        const long l2 = sysconf(_SC_LEVEL2_CACHE_SIZE);
        if (l2 > 0)
            return size_t(l2);
#endif
        return size_t(1) << 20;
    }();
    return bytes;
}
#endif

bool streamingFits(const uchar *dst, qsizetype dstBpl, int width, int height)
{
    return width >= 16 && height % 16 == 0 && dstBpl % 64 == 0 && (reinterpret_cast<quintptr>(dst) & 63) == 0;
}

ZELFrameCopier::Kernel chooseTurnKernel(ZELFrameCopier::Kernel kernel, int width, int height, bool streamingFitsHere)
{
#if defined(ZEL_HAVE_AVX2_KERNEL)
    using Kernel = ZELFrameCopier::Kernel;
    const bool large = size_t(width) * size_t(height) * 4 > streamingThreshold();
    switch (kernel) {
    case Kernel::Portable:
        return Kernel::Portable;
    case Kernel::Fastest:
        if (large && streamingFitsHere && haveAvx512())
            return Kernel::Streaming;
        if (!large && haveAvx512())
            return Kernel::Wide;
        return haveAvx2() ? Kernel::Vector : Kernel::Portable;
    case Kernel::Streaming:
        if (streamingFitsHere && haveAvx512())
            return Kernel::Streaming;
        return haveAvx2() ? Kernel::Vector : Kernel::Portable;
    case Kernel::Wide:
        if (haveAvx512())
            return Kernel::Wide;
        [[fallthrough]];
    case Kernel::Vector:
        return haveAvx2() ? Kernel::Vector : Kernel::Portable;
    }
#else
    Q_UNUSED(kernel)
    Q_UNUSED(width)
    Q_UNUSED(height)
    Q_UNUSED(streamingFitsHere)
#endif
    return ZELFrameCopier::Kernel::Portable;
}

// Frames up to this size are thumbnails, whose opacity is noted (see
// isOpaque): their pixels are still in the core's cache once written.
constexpr size_t kNotedFrameBytes = size_t(1) << 20;

// The pixels' alpha bytes all 0xFF. Copies the rows as it reads them when
// `dst` is given (what a straight frame's copy costs alone: the copy waits on
// memory, not on the comparisons).
bool opaqueRowsPortable(const uchar *src, qsizetype srcBpl, uchar *dst, qsizetype dstBpl, int width, int height)
{
    quint32 all = ~0u;
    for (int y = 0; y < height; ++y) {
        const uchar *in = src + srcBpl * y;
        if (dst)
            std::memcpy(dst + dstBpl * y, in, size_t(width) * 4);
        quint64 words[4] = {~0ull, ~0ull, ~0ull, ~0ull};
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            quint64 block[4];
            std::memcpy(block, in + 4 * x, sizeof block);
            for (int i = 0; i < 4; ++i)
                words[i] &= block[i];
        }
        const quint64 pairs = words[0] & words[1] & words[2] & words[3];
        all &= quint32(pairs) & quint32(pairs >> 32);
        for (; x < width; ++x) {
            quint32 pixel;
            std::memcpy(&pixel, in + 4 * x, sizeof pixel);
            all &= pixel;
        }
    }
    return (all >> 24) == 0xffu;
}

#if defined(ZEL_HAVE_AVX2_KERNEL)
__attribute__((target("avx2"))) bool opaqueRowsAvx2(const uchar *src, qsizetype srcBpl, uchar *dst,
                                                    qsizetype dstBpl, int width, int height)
{
    __m256i all = _mm256_set1_epi32(-1);
    quint32 rest = ~0u;
    const int width8 = width & ~7;
    for (int y = 0; y < height; ++y) {
        const uchar *in = src + srcBpl * y;
        uchar *out = dst ? dst + dstBpl * y : nullptr;
        int x = 0;
        // Four blocks a step, more of a cold frame's lines asked for at once:
        // as fast as a plain copy here, where one a step took 40% longer.
        for (; x + 32 <= width8; x += 32) {
            const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 4 * x));
            const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 4 * x + 32));
            const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 4 * x + 64));
            const __m256i v3 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 4 * x + 96));
            if (out) {
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 4 * x), v0);
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 4 * x + 32), v1);
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 4 * x + 64), v2);
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 4 * x + 96), v3);
            }
            all = _mm256_and_si256(all, _mm256_and_si256(_mm256_and_si256(v0, v1), _mm256_and_si256(v2, v3)));
        }
        for (; x < width8; x += 8) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 4 * x));
            if (out)
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 4 * x), v);
            all = _mm256_and_si256(all, v);
        }
        for (; x < width; ++x) {
            quint32 pixel;
            std::memcpy(&pixel, in + 4 * x, sizeof pixel);
            if (out)
                std::memcpy(out + 4 * x, &pixel, sizeof pixel);
            rest &= pixel;
        }
    }
    const __m256i alpha = _mm256_set1_epi32(int(0xff000000u));
    const bool vectors = _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(all, alpha), alpha)) == -1;
    return vectors && (rest >> 24) == 0xffu;
}
#endif

bool opaqueRows(const uchar *src, qsizetype srcBpl, uchar *dst, qsizetype dstBpl, int width, int height)
{
#if defined(ZEL_HAVE_AVX2_KERNEL)
    if (haveAvx2())
        return opaqueRowsAvx2(src, srcBpl, dst, dstBpl, width, height);
#endif
    return opaqueRowsPortable(src, srcBpl, dst, dstBpl, width, height);
}

// The cache keys of the latest frames found opaque, one slot per hash of the
// key: a frame whose slot a later one took is merely not known to be opaque.
constexpr int kOpaqueSlotBits = 14;
std::atomic<qint64> g_opaqueFrames[1 << kOpaqueSlotBits];

std::atomic<qint64> &opaqueSlot(qint64 key)
{
    return g_opaqueFrames[(quint64(key) * 0x9E3779B97F4A7C15ull) >> (64 - kOpaqueSlotBits)];
}


void turnQuarter(const uchar *src, qsizetype srcBpl, uchar *dst, qsizetype dstBpl, int width, int height,
                 ZELFrameCopier::Kernel kernel)
{
    switch (chooseTurnKernel(kernel, width, height, streamingFits(dst, dstBpl, width, height))) {
#if defined(ZEL_HAVE_AVX2_KERNEL)
    case ZELFrameCopier::Kernel::Streaming:
        turnQuarterStreaming(src, srcBpl, dst, dstBpl, width, height);
        return;
    case ZELFrameCopier::Kernel::Wide:
        turnQuarterWide(src, srcBpl, dst, dstBpl, width, height);
        return;
    case ZELFrameCopier::Kernel::Vector:
        turnQuarterAvx2(src, srcBpl, dst, dstBpl, width, height, 0, width);
        return;
#endif
    default:
        turnTiled(src, srcBpl, dst, dstBpl, width, height);
        return;
    }
}

#if !defined(Q_OS_WIN) && defined(MADV_HUGEPAGE)
// A frame of a player's size is turned row by row of the destination, rows
// 5 KB apart: on 4 KB pages nearly every line written lies on another page,
// and looking up those pages (dear on a virtual machine) held the turn back.
// On huge pages a 720x1280 frame's ingest went from about 1.40x to 1.27x a
// plain copy of it here. Such buffers are rounded up to whole huge pages so
// all of them can be: at most 2 MB more per image, and thumbnails, far
// smaller, never get there.
constexpr size_t kHugePage = size_t(2) << 20;

uchar *mapHugePages(size_t &bytes)
{
    const size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    // Mapped with room to start on a huge page's boundary; the rest goes back.
    void *mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    auto *const raw = static_cast<uchar *>(mapped);
    const size_t lead = size_t(-reinterpret_cast<quintptr>(raw) & quintptr(kHugePage - 1));
    uchar *const aligned = raw + lead;
    if (lead > 0)
        munmap(raw, lead);
    munmap(aligned + length, kHugePage - lead);
    madvise(aligned, length, MADV_HUGEPAGE);
    bytes = length;
    return aligned;
}
#endif

// Frame buffers come straight from the system's pages and go straight back to
// it. From the C heap, blocks of a thumbnail frame's size (about 330 KB) stop
// being mapped on their own once one was freed, and the buffers of many
// streams, freed on many threads, would leave the heap fragmented: memory
// would not be returned when streams stop. Page-aligned also suits the vector
// kernels. `bytes` may be rounded up; the pages go back with the length
// given back.
uchar *mapPages(size_t &bytes)
{
#if defined(Q_OS_WIN)
    return static_cast<uchar *>(VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
#else
#if defined(MADV_HUGEPAGE)
    if (bytes >= kHugePage)
        return mapHugePages(bytes);
#endif
    void *pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : static_cast<uchar *>(pages);
#endif
}

void unmapPages(uchar *pages, size_t bytes)
{
#if defined(Q_OS_WIN)
    Q_UNUSED(bytes)
    VirtualFree(pages, 0, MEM_RELEASE);
#else
    munmap(pages, bytes);
#endif
}

std::atomic<int> g_liveImages{0};

// A buffer handed back to its copier by the last copy of an image the copier
// had given up, kept for the next time both images are held. Shared by the
// copier and every image it made, which may outlive it.
struct Returned
{
    std::mutex mutex;
    bool open = true; // the copier is alive
    uchar *buffer = nullptr;
    size_t bytes = 0;
    int width = 0;
    int height = 0;

    // Hands the kept buffer, if any, back to the system; the mutex is held.
    void unmapLocked()
    {
        if (!buffer)
            return;
        unmapPages(buffer, bytes);
        buffer = nullptr;
        g_liveImages.fetch_sub(1, std::memory_order_relaxed);
    }
};

// What an image needs to hand its pages back when its last copy goes.
struct Pages
{
    uchar *const buffer;
    const size_t bytes;
    const int width;
    const int height;
    const std::shared_ptr<Returned> returned;
};

void releaseImage(void *info)
{
    std::unique_ptr<Pages> pages(static_cast<Pages *>(info));
    {
        // Back to a live copier that keeps none yet: giving pages back to the
        // system stops, for a moment, every core that runs a thread of the
        // process, and a card grid lets go of hundreds of pictures at once.
        std::lock_guard<std::mutex> lock(pages->returned->mutex);
        Returned &returned = *pages->returned;
        if (returned.open && !returned.buffer) {
            returned.buffer = pages->buffer;
            returned.bytes = pages->bytes;
            returned.width = pages->width;
            returned.height = pages->height;
            return;
        }
    }
    unmapPages(pages->buffer, pages->bytes);
    g_liveImages.fetch_sub(1, std::memory_order_relaxed);
}

// An image over the buffer its copier was handed back when it is of this
// size, else over pages mapped for it.
QImage newImage(int width, int height, const std::shared_ptr<Returned> &returned)
{
    const qsizetype bpl = qsizetype(width) * 4;
    size_t bytes = size_t(bpl) * size_t(height);
    uchar *buffer = nullptr;
    {
        std::lock_guard<std::mutex> lock(returned->mutex);
        if (returned->buffer && returned->width == width && returned->height == height) {
            buffer = returned->buffer;
            bytes = returned->bytes;
            returned->buffer = nullptr;
        } else {
            returned->unmapLocked(); // of another size: not wanted again
        }
    }
    if (!buffer) {
        buffer = mapPages(bytes);
        if (!buffer)
            return QImage();
        g_liveImages.fetch_add(1, std::memory_order_relaxed);
    }
    auto *pages = new Pages{buffer, bytes, width, height, returned};
    QImage image(buffer, width, height, bpl, QImage::Format_ARGB32, releaseImage, pages);
    if (image.isNull())
        releaseImage(pages);
    return image;
}

// Counted once pixelsOpaque has read an image's pixels, which may be a
// copier's; read before a copier writes a buffer again (see
// Kept::orderAfterEarlierUse).
std::atomic<quint64> g_pixelsLookedAt{0};

} // namespace

// The images frames are written into, in turn.
struct ZELFrameCopier::Kept
{
    ~Kept()
    {
        // The buffer kept goes back to the system, and so do the images' own
        // with their last copies, wherever they are.
        std::lock_guard<std::mutex> lock(returned->mutex);
        returned->open = false;
        returned->unmapLocked();
    }

    std::mutex mutex;
    const std::shared_ptr<Returned> returned = std::make_shared<Returned>();
    QImage images[2];
    int lastTaken = 1;
    // Counted once a frame's pixels are written; read before a buffer is
    // written again.
    std::atomic<quint64> framesWritten{0};

    // Before a buffer that held a frame is written again: one of the two
    // images once its readers let go, or one handed back by the last reader
    // of an image given up. Its last writer (perhaps another thread) and a
    // reader that looked at its pixels in pixelsOpaque came before, through
    // Qt's share count, which ThreadSanitizer does not see; these loads give
    // it the same order in a form it follows.
    void orderAfterEarlierUse()
    {
        framesWritten.load(std::memory_order_acquire);
        g_pixelsLookedAt.load(std::memory_order_acquire);
    }
};

ZELFrameCopier::ZELFrameCopier(Kernel kernel)
    : m_kernel(kernel)
{
}

ZELFrameCopier::~ZELFrameCopier()
{
    delete m_kept.load();
}

ZELFrameCopier::Kept &ZELFrameCopier::kept()
{
    Kept *kept = m_kept.load(std::memory_order_acquire);
    if (kept)
        return *kept;
    // Frames may come on several threads at once: the first one's stays.
    auto made = std::make_unique<Kept>();
    if (m_kept.compare_exchange_strong(kept, made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
        return *made.release();
    return *kept;
}

namespace {
// Orders the writes of a new frame after the last reader's release of the
// image, whose count a relaxed load has just read.
inline void acquireFence()
{
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
    // ThreadSanitizer models no fences (and never sees Qt's count), so GCC
    // warns about this one under it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wtsan"
    __atomic_thread_fence(__ATOMIC_ACQUIRE);
#pragma GCC diagnostic pop
#else
    std::atomic_thread_fence(std::memory_order_acquire);
#endif
}
} // namespace

QImage ZELFrameCopier::takeImage(Kept &state, int width, int height)
{
    std::lock_guard<std::mutex> lock(state.mutex);
    for (int i = 0; i < 2; ++i) {
        QImage &kept = state.images[i];
        // Only this copier holds it: every reader let go of it with an ordered
        // decrement of its share count, which isDetached() has just read.
        if (kept.width() == width && kept.height() == height && kept.isDetached()) {
            acquireFence();
            // ThreadSanitizer sees neither Qt's count nor the fence.
            state.orderAfterEarlierUse();
            // Not shared, so this gives the image a new cache key and copies
            // nothing: a cache of the last picture painted is not reused.
            kept.bits();
            state.lastTaken = i;
            // Not needed this time: a buffer handed back goes back to the
            // system here, on the stream's thread, so a stream holds no more
            // than before while its views keep up.
            {
                std::lock_guard<std::mutex> back(state.returned->mutex);
                state.returned->unmapLocked();
            }
            return kept; // shared from here on: no other frame takes it
        }
    }
    // Both are still read (or of another size): the one taken longer ago is
    // left to its readers and comes back to the copier with the last of them.
    const int replaced = 1 - state.lastTaken;
    state.images[replaced] = newImage(width, height, state.returned);
    state.lastTaken = replaced;
    // Its buffer may be one handed back, last written by another frame. The
    // returned buffer's mutex orders only the hand-back itself: the reader
    // that let go last may have come to the image without an order after its
    // writer that ThreadSanitizer sees (the copier's own handle, dropped here
    // under the copier's mutex, was taken before that frame was written).
    state.orderAfterEarlierUse();
    return state.images[replaced];
}

QImage ZELFrameCopier::copyFrame(const uchar *pixels, int width, int height, qsizetype bytesPerLine,
                                 bool quarterTurn)
{
    if (!pixels || width <= 0 || height <= 0)
        return QImage();
    const int outWidth = quarterTurn ? height : width;
    const int outHeight = quarterTurn ? width : height;
    Kept &state = kept();
    QImage image = takeImage(state, outWidth, outHeight);
    if (image.isNull())
        return image;
    // Shared with the copier's own handle alone, which never reads the pixels.
    uchar *buffer = const_cast<uchar *>(image.constBits());
    const qsizetype dstBpl = image.bytesPerLine();
    const size_t bytes = size_t(dstBpl) * size_t(outHeight);

    // A thumbnail's alpha is looked at as it is copied, or just before its
    // turn, which then reads the frame from the core's cache (the look costs
    // the turn about what it saves it); a larger frame (a player's) is never
    // drawn where that pays.
    const bool noted = bytes <= kNotedFrameBytes;
    bool opaque = false;
    if (quarterTurn) {
        if (noted)
            opaque = opaqueRows(pixels, bytesPerLine, nullptr, 0, width, height);
        turnQuarter(pixels, bytesPerLine, buffer, dstBpl, width, height, m_kernel);
    } else if (noted) {
        opaque = opaqueRows(pixels, bytesPerLine, buffer, dstBpl, width, height);
    } else if (bytesPerLine == dstBpl) {
        std::memcpy(buffer, pixels, bytes);
    } else {
        for (int y = 0; y < height; ++y)
            std::memcpy(buffer + dstBpl * y, pixels + bytesPerLine * y, size_t(dstBpl));
    }
    state.framesWritten.fetch_add(1, std::memory_order_release);
    if (opaque)
        opaqueSlot(image.cacheKey()).store(image.cacheKey(), std::memory_order_release);
    return image;
}

int ZELFrameCopier::liveImages()
{
    return g_liveImages.load(std::memory_order_relaxed);
}

bool ZELFrameCopier::isOpaque(const QImage &image)
{
    const qint64 key = image.cacheKey();
    return !image.isNull() && opaqueSlot(key).load(std::memory_order_acquire) == key;
}

bool ZELFrameCopier::pixelsOpaque(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
        return true;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: {
        const bool opaque =
            opaqueRows(image.constBits(), image.bytesPerLine(), nullptr, 0, image.width(), image.height());
        g_pixelsLookedAt.fetch_add(1, std::memory_order_release);
        return opaque;
    }
    default:
        return false;
    }
}

ZELFrameCopier::Kernel ZELFrameCopier::turnKernel(Kernel kernel, int width, int height)
{
    // The copier's buffers are page-aligned, so only the height decides
    // whether the destination rows are whole lines.
    return chooseTurnKernel(kernel, width, height, width >= 16 && height % 16 == 0);
}

QImage ZELFrameCopier::copyFrame(const QImage &frame, bool quarterTurn)
{
    if (frame.isNull())
        return QImage();
    if (frame.format() != QImage::Format_ARGB32)
        return copyFrame(frame.convertToFormat(QImage::Format_ARGB32), quarterTurn);
    return copyFrame(frame.constBits(), frame.width(), frame.height(), frame.bytesPerLine(), quarterTurn);
}
