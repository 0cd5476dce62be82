// Lookups in the device model's maps keyed by phone id while walking phones
// that mostly come in ascending id (the operated set, the selection of a whole
// account): the entry wanted is then usually at or right before the one after
// the entry touched last, so a comparison or two replace a search of about
// log2(n) text comparisons. Out of order they fall back to an ordinary search.
#pragma once

#include <QString>

#include <iterator>
#include <tuple>
#include <utility>

namespace ZELOrderedWalk {

// The first entry not less than key; next is the entry after the one touched last.
template <typename Map>
typename Map::iterator lowerBound(Map &map, typename Map::iterator next, const QString &key)
{
    if (next != map.end() && next->first == key)
        return next;
    if ((next == map.end() || key < next->first) && (next == map.begin() || std::prev(next)->first < key))
        return next;
    return map.lower_bound(key);
}

// The entry of key, or end.
template <typename Map>
typename Map::iterator find(Map &map, typename Map::iterator next, const QString &key)
{
    const auto it = lowerBound(map, next, key);
    return it != map.end() && it->first == key ? it : map.end();
}

// The entry of key, made from value when missing; second tells whether it was made.
template <typename Map, typename Value>
std::pair<typename Map::iterator, bool> emplace(Map &map, typename Map::iterator next, const QString &key,
                                                Value &&value)
{
    const auto it = lowerBound(map, next, key);
    if (it != map.end() && it->first == key)
        return {it, false};
    return {map.emplace_hint(it, key, std::forward<Value>(value)), true};
}

} // namespace ZELOrderedWalk
