#include "zelmodellock.h"

#include <vector>

namespace {

thread_local int tDepth = 0;
thread_local std::vector<std::function<void()>> tPending;

void flushPending()
{
    // A handler may call the model again; what it asks for while holding no
    // lock runs at once, like any nested emission.
    while (!tPending.empty()) {
        std::vector<std::function<void()>> batch;
        batch.swap(tPending);
        for (const auto &emission : batch)
            emission();
    }
}

} // namespace

ZELModelLock::ZELModelLock(std::recursive_mutex &mutex)
    : m_mutex(mutex)
{
    m_mutex.lock();
    ++tDepth;
}

ZELModelLock::~ZELModelLock()
{
    m_mutex.unlock();
    if (--tDepth == 0)
        flushPending();
}

void ZELModelLock::notify(std::function<void()> emission)
{
    if (tDepth == 0)
        emission();
    else
        tPending.push_back(std::move(emission));
}
