// Lookups in the device model's maps keyed by phone id while walking phones
// that mostly come in ascending id (the operated set, the selection of a whole
// account): the entry wanted is then usually at or right before the one after
// the entry touched last, so a comparison or two replace a search of about
// log2(n) text comparisons. Out of order they fall back to an ordinary search.
#pragma once

#include <QString>
#include <QtAlgorithms>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <tuple>
#include <utility>

namespace ZELOrderedWalk {

// QString's own order (by UTF-16 code unit, a prefix first), without its call
// into the Qt library: phone ids are short, and the maps keyed by them compare
// them at every step.
struct CidLess
{
    bool operator()(const QString &a, const QString &b) const noexcept
    {
        const auto *pa = reinterpret_cast<const char16_t *>(a.constData());
        const auto *pb = reinterpret_cast<const char16_t *>(b.constData());
        const int n = std::min(a.size(), b.size());
        if (pa != pb) {
            int i = 0;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
            // Four code units at a time; the first differing one (the
            // lowest bits) decides.
            for (; i + 4 <= n; i += 4) {
                quint64 x, y;
                std::memcpy(&x, pa + i, sizeof x);
                std::memcpy(&y, pb + i, sizeof y);
                if (x != y) {
                    const int k = i + qCountTrailingZeroBits(x ^ y) / 16;
                    return pa[k] < pb[k];
                }
            }
#endif
            for (; i < n; ++i)
                if (pa[i] != pb[i])
                    return pa[i] < pb[i];
        }
        return a.size() < b.size();
    }
};

// QString's ==, the same way.
inline bool sameCid(const QString &a, const QString &b) noexcept
{
    return a.size() == b.size() &&
           (a.constData() == b.constData() ||
            std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0);
}

// The first entry not less than key; next is the entry after the one touched last.
template <typename Map>
typename Map::iterator lowerBound(Map &map, typename Map::iterator next, const QString &key)
{
    const auto less = map.key_comp();
    if (next != map.end() && sameCid(next->first, key))
        return next;
    if ((next == map.end() || less(key, next->first)) && (next == map.begin() || less(std::prev(next)->first, key)))
        return next;
    return map.lower_bound(key);
}

// The entry of key, or end.
template <typename Map>
typename Map::iterator find(Map &map, typename Map::iterator next, const QString &key)
{
    const auto it = lowerBound(map, next, key);
    return it != map.end() && sameCid(it->first, key) ? it : map.end();
}

// The entry of key, made from value when missing; second tells whether it was made.
template <typename Map, typename Value>
std::pair<typename Map::iterator, bool> emplace(Map &map, typename Map::iterator next, const QString &key,
                                                Value &&value)
{
    const auto it = lowerBound(map, next, key);
    if (it != map.end() && sameCid(it->first, key))
        return {it, false};
    return {map.emplace_hint(it, key, std::forward<Value>(value)), true};
}

} // namespace ZELOrderedWalk
