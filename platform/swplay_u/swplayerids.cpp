/*
 * Keeps a process-wide set of live player ids under one mutex. add hands out the next counter
 * value, starting at 1, and marks it live; remove and isLive work on the same set.
 */
#include "swplayerids.h"

#include <mutex>
#include <set>

namespace {
std::mutex g_mutex;
std::set<unsigned> g_live;
unsigned g_next = 0;
} // namespace

unsigned SwPlayerIds::add()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_live.insert(++g_next);
    return g_next;
}

void SwPlayerIds::remove(unsigned id)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_live.erase(id);
}

bool SwPlayerIds::isLive(unsigned id)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_live.count(id) > 0;
}
