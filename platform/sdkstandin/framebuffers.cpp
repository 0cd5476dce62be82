/*
 * Gives each display one frame held in anonymous mapped pages and guards it with one mutex. The
 * stream repaints it through draw, while the client brackets its reads with lock and unlock. The
 * accessors report misuse to the engine's journal as violations instead of failing. g_mappedFrames
 * counts the mappings still alive, so a test can see frames being freed.
 */
#include "framebuffers.h"

#include "engine.h"

#include <sys/mman.h>

namespace standin {

namespace {
std::atomic<int> g_mappedFrames{0};
} // namespace

int mappedFrames()
{
    return g_mappedFrames.load();
}

QImage mappedFrame(const QSize &size)
{
    // Computed in size_t so large sizes do not overflow int. For example, 640×360 gives 640 * 360
    // * 4 = 921600 bytes.
    const size_t bytes = size_t(size.width()) * size_t(size.height()) * 4;
    void *pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // If mmap fails, an ordinary heap image takes its place; it is not counted in g_mappedFrames.
    if (pages == MAP_FAILED)
        return QImage(size, QImage::Format_RGB32);
    g_mappedFrames.fetch_add(1);
    // The cleanup function gets the pair passed as its info argument. QImage calls it when the
    // last image sharing these pages goes away; it then unmaps the pages, frees the pair and
    // lowers the count.
    return QImage(static_cast<uchar *>(pages), size.width(), size.height(), size.width() * 4, QImage::Format_RGB32,
                  [](void *info) {
                      auto *mapping = static_cast<std::pair<void *, size_t> *>(info);
                      munmap(mapping->first, mapping->second);
                      delete mapping;
                      g_mappedFrames.fetch_sub(1);
                  },
                  new std::pair<void *, size_t>(pages, bytes));
}

FrameBuffers::FrameBuffers(const QString &what) : m_what(what) {}

void FrameBuffers::draw(const QSize &size, const QSize &source, const std::function<void(QImage &)> &paint)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_frame.size() != size)
        m_frame = mappedFrame(size); // unmaps the old buffer, which no reader holds now
    paint(m_frame);
    m_sourceWidth = source.width();
    m_sourceHeight = source.height();
    m_have = true;
}

void FrameBuffers::lock()
{
    // Locking std::mutex a second time from the thread that holds it would deadlock. This is
    // reported instead, and the lock stays held once, so the single matching unlock still balances
    // it.
    if (m_owner.load() == std::this_thread::get_id()) {
        Engine::instance().violation(m_what + QStringLiteral(": frame locked twice by one thread"));
        return;
    }
    m_mutex.lock();
    m_owner = std::this_thread::get_id();
}

void FrameBuffers::unlock()
{
    // Unlocking a std::mutex the caller does not own is undefined, so this case is only reported.
    if (!checkHeld("unlock"))
        return;
    // The owner is cleared before the unlock. Otherwise this store could land after the next
    // thread has taken the lock and set itself as owner.
    m_owner = std::thread::id();
    m_mutex.unlock();
}

bool FrameBuffers::checkHeld(const char *what)
{
    if (m_owner.load() == std::this_thread::get_id())
        return true;
    Engine::instance().violation(
        QStringLiteral("%1: %2 without holding the frame lock").arg(m_what, QLatin1String(what)));
    return false;
}

uchar *FrameBuffers::bits()
{
    // Misuse is reported, but the pointer is still returned. constBits does not detach the image,
    // so the pointer stays inside the shared mapped pages.
    checkHeld("frame read");
    return m_frame.isNull() ? nullptr : const_cast<uchar *>(m_frame.constBits());
}

int FrameBuffers::width()
{
    checkHeld("frame width read");
    return m_frame.width();
}

int FrameBuffers::height()
{
    checkHeld("frame height read");
    return m_frame.height();
}

QSize FrameBuffers::source() const
{
    // draw sets these only after paint returns. Neither draw nor this method takes the mutex for
    // them.
    return QSize(m_sourceWidth.load(), m_sourceHeight.load());
}

} // namespace standin
