// The keys pressed on a video and not released yet, as the phones see them:
// a release goes to the phones only when its press did. Keys without a
// virtual-key code all come as code 0, so a code can be down more than once;
// each press is counted, and each release of a counted press goes out.
#pragma once

#include <QHash>
#include <QList>

class ZELHeldKeys
{
public:
    // A press always goes to the phones. An auto-repeated press counts only
    // for a key whose first press came elsewhere (the keyboard arrived while
    // it was held): its release then goes out once.
    void press(int key, bool autoRepeat);
    // Whether the release goes to the phones. An auto-repeated release (a key
    // held down repeats as release and press pairs) keeps the key down.
    bool release(int key, bool autoRepeat);
    // The releases owed for everything still down, one per counted press;
    // nothing is down afterwards.
    QList<int> takeAll();

private:
    QHash<int, int> counts;
};
