/*
 * Counts presses per key code; release answers true only for a key still counted, and takeAll
 * yields one release per counted press and empties the count.
 */
#include "zelheldkeys.h"

#include <utility>

void ZELHeldKeys::press(int key, bool autoRepeat)
{
    int &count = counts[key];
    if (!autoRepeat || count == 0)
        ++count;
}

bool ZELHeldKeys::release(int key, bool autoRepeat)
{
    const auto it = counts.find(key);
    if (it == counts.end())
        return false;
    // An auto-repeated release keeps the count; at zero the entry goes, so a stray release later
    // returns false.
    if (!autoRepeat && --it.value() == 0)
        counts.erase(it);
    return true;
}

QList<int> ZELHeldKeys::takeAll()
{
    QList<int> releases;
    const QHash<int, int> held = std::exchange(counts, {});
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        for (int i = 0; i < it.value(); ++i)
            releases << it.key();
    }
    return releases;
}
