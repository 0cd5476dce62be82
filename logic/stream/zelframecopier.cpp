#include "zelframecopier.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX // std::min and std::max below
#endif
#include <windows.h>
#else
#include <sys/mman.h>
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

// The kernels walk the source in strips a few cache lines wide, top to bottom:
// each source line is read once, and every destination row of a strip is
// written front to back in whole cache lines with ordinary stores. (Stores
// that bypass the cache were measured several times slower on a machine with
// a large last-level cache, and no faster elsewhere.)
constexpr int kStripWidth = 32;

void turnTiled(const uchar *src, qsizetype srcBpl, uchar *dst, qsizetype dstBpl, int width, int height)
{
    for (int tx = 0; tx < width; tx += kStripWidth)
        turnScalar(src, srcBpl, dst, dstBpl, width, tx, std::min(tx + kStripWidth, width), 0, height);
}

#if defined(ZEL_HAVE_AVX2_KERNEL)
__attribute__((target("avx2"))) inline void store8(uchar *at, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(at), v);
}

// One 8 x 8 block with 256-bit registers.
__attribute__((target("avx2"))) inline void turnBlock8(const uchar *src, qsizetype srcBpl, uchar *dst,
                                                       qsizetype dstBpl, int width, int x, int y)
{
    const uchar *in = reinterpret_cast<const uchar *>(sourceRow(src, srcBpl, y) + x);
    const __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in));
    const __m256i r1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + srcBpl));
    const __m256i r2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 2 * srcBpl));
    const __m256i r3 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 3 * srcBpl));
    const __m256i r4 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 4 * srcBpl));
    const __m256i r5 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 5 * srcBpl));
    const __m256i r6 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 6 * srcBpl));
    const __m256i r7 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 7 * srcBpl));
    const __m256i t0 = _mm256_unpacklo_epi32(r0, r1), t1 = _mm256_unpackhi_epi32(r0, r1);
    const __m256i t2 = _mm256_unpacklo_epi32(r2, r3), t3 = _mm256_unpackhi_epi32(r2, r3);
    const __m256i t4 = _mm256_unpacklo_epi32(r4, r5), t5 = _mm256_unpackhi_epi32(r4, r5);
    const __m256i t6 = _mm256_unpacklo_epi32(r6, r7), t7 = _mm256_unpackhi_epi32(r6, r7);
    const __m256i s0 = _mm256_unpacklo_epi64(t0, t2), s1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i s2 = _mm256_unpacklo_epi64(t1, t3), s3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i s4 = _mm256_unpacklo_epi64(t4, t6), s5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i s6 = _mm256_unpacklo_epi64(t5, t7), s7 = _mm256_unpackhi_epi64(t5, t7);
    uchar *out = reinterpret_cast<uchar *>(destinationRow(dst, dstBpl, width, x) + y);
    store8(out, _mm256_permute2x128_si256(s0, s4, 0x20));
    store8(out - dstBpl, _mm256_permute2x128_si256(s1, s5, 0x20));
    store8(out - 2 * dstBpl, _mm256_permute2x128_si256(s2, s6, 0x20));
    store8(out - 3 * dstBpl, _mm256_permute2x128_si256(s3, s7, 0x20));
    store8(out - 4 * dstBpl, _mm256_permute2x128_si256(s0, s4, 0x31));
    store8(out - 5 * dstBpl, _mm256_permute2x128_si256(s1, s5, 0x31));
    store8(out - 6 * dstBpl, _mm256_permute2x128_si256(s2, s6, 0x31));
    store8(out - 7 * dstBpl, _mm256_permute2x128_si256(s3, s7, 0x31));
}

// The strip walk of turnTiled with the block kernel inlined into code built
// for the same instruction set.
__attribute__((target("avx2"))) void turnQuarterAvx2(const uchar *src, qsizetype srcBpl, uchar *dst,
                                                     qsizetype dstBpl, int width, int height)
{
    const int width8 = width & ~7;
    const int height8 = height & ~7;
    for (int tx = 0; tx < width8; tx += kStripWidth) {
        const int xEnd = std::min(tx + kStripWidth, width8);
        for (int x = tx; x < xEnd; x += 8) {
            for (int y = 0; y < height8; y += 8)
                turnBlock8(src, srcBpl, dst, dstBpl, width, x, y);
        }
    }
    turnScalar(src, srcBpl, dst, dstBpl, width, width8, width, 0, height);
    turnScalar(src, srcBpl, dst, dstBpl, width, 0, width8, height8, height);
}

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

void turnQuarter(const uchar *src, qsizetype srcBpl, uchar *dst, qsizetype dstBpl, int width, int height,
                 ZELFrameCopier::Kernel kernel)
{
#if defined(ZEL_HAVE_AVX2_KERNEL)
    if (kernel == ZELFrameCopier::Kernel::Fastest && haveAvx2()) {
        turnQuarterAvx2(src, srcBpl, dst, dstBpl, width, height);
        return;
    }
#endif
    turnTiled(src, srcBpl, dst, dstBpl, width, height);
}

// Frame buffers come straight from the system's pages and go straight back to
// it. From the C heap, blocks of a thumbnail frame's size (about 330 KB) stop
// being mapped on their own once one was freed, and the buffers of many
// streams, freed on many threads, would leave the heap fragmented: memory
// would not be returned when streams stop. Page-aligned also suits the vector
// kernels.
uchar *mapPages(size_t bytes)
{
#if defined(Q_OS_WIN)
    return static_cast<uchar *>(VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
#else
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

} // namespace

// Buffers of the current frame size that no image uses any more. An image
// hands its buffer back from whichever thread drops the last copy of it.
class ZELFrameCopier::Pool
{
public:
    ~Pool()
    {
        for (uchar *buffer : m_free)
            unmapPages(buffer, m_bytes);
    }

    uchar *take(size_t bytes)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (bytes != m_bytes) {
                for (uchar *buffer : m_free)
                    unmapPages(buffer, m_bytes);
                m_free.clear();
                m_bytes = bytes;
            }
            if (!m_free.empty()) {
                uchar *buffer = m_free.back();
                m_free.pop_back();
                return buffer;
            }
        }
        return mapPages(bytes);
    }

    // What an image carries so that its buffer finds the way back.
    struct Lease
    {
        std::shared_ptr<Pool> pool;
        uchar *buffer;
        size_t bytes;
    };

    static void giveBack(void *info)
    {
        auto *lease = static_cast<Lease *>(info);
        lease->pool->give(lease->buffer, lease->bytes);
        delete lease;
    }

private:
    void give(uchar *buffer, size_t bytes)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (bytes == m_bytes && m_free.size() < kKeep) {
                m_free.push_back(buffer);
                return;
            }
        }
        unmapPages(buffer, bytes);
    }

    // Spares kept. A frame cycles through being written, being stored and
    // being painted by a view, and the one a view lets go of is the next one
    // written: one spare is all a steady stream needs.
    static constexpr size_t kKeep = 1;

    std::mutex m_mutex;
    size_t m_bytes = 0;
    std::vector<uchar *> m_free; // the last one given back is the warmest
};

ZELFrameCopier::ZELFrameCopier(Kernel kernel)
    : m_kernel(kernel)
    , m_pool(std::make_shared<Pool>())
{
}

ZELFrameCopier::~ZELFrameCopier() = default;

QImage ZELFrameCopier::copyFrame(const uchar *pixels, int width, int height, qsizetype bytesPerLine,
                                 bool quarterTurn)
{
    if (!pixels || width <= 0 || height <= 0)
        return QImage();
    const int outWidth = quarterTurn ? height : width;
    const int outHeight = quarterTurn ? width : height;
    const qsizetype dstBpl = qsizetype(outWidth) * 4;
    const size_t bytes = size_t(dstBpl) * size_t(outHeight);
    uchar *buffer = m_pool->take(bytes);
    if (!buffer)
        return QImage();

    if (quarterTurn) {
        turnQuarter(pixels, bytesPerLine, buffer, dstBpl, width, height, m_kernel);
    } else if (bytesPerLine == dstBpl) {
        std::memcpy(buffer, pixels, bytes);
    } else {
        for (int y = 0; y < height; ++y)
            std::memcpy(buffer + dstBpl * y, pixels + bytesPerLine * y, size_t(dstBpl));
    }
    return QImage(buffer, outWidth, outHeight, dstBpl, QImage::Format_ARGB32, Pool::giveBack,
                  new Pool::Lease{m_pool, buffer, bytes});
}

QImage ZELFrameCopier::copyFrame(const QImage &frame, bool quarterTurn)
{
    if (frame.isNull())
        return QImage();
    if (frame.format() != QImage::Format_ARGB32)
        return copyFrame(frame.convertToFormat(QImage::Format_ARGB32), quarterTurn);
    return copyFrame(frame.constBits(), frame.width(), frame.height(), frame.bytesPerLine(), quarterTurn);
}
