// A hash index in one array, for the device model's indexes of its selection.
// A QHash allocates a node per entry: ticking a whole account of ten thousand
// phones cost ten thousand small allocations per index, and clearing the
// selection as many frees. Here an entry is a slot of the array, found by
// linear probing; a removal shifts the entries after it back, so no
// tombstones build up.
//
// The traits give the hash of a key (with the table's seed, the process's
// own, as QHash's) and tell whether a stored value is the
// one of a key: a value need not hold its key (the selection's index holds a
// list position, whose record holds the phone id). Values are plain data.
#pragma once

#include <QHash>
#include <QtGlobal>

#include <memory>
#include <type_traits>
#include <utility>

template <typename Key, typename Value, typename Traits>
class ZELFlatIndex
{
    static_assert(std::is_trivially_copyable<Value>::value && std::is_default_constructible<Value>::value,
                  "slots are moved as plain data");

public:
    ZELFlatIndex() : m_seed(uint(qGlobalQHashSeed())) {}
    ZELFlatIndex(ZELFlatIndex &&other) noexcept : m_seed(other.m_seed) { swap(other); }
    ZELFlatIndex &operator=(ZELFlatIndex &&other) noexcept
    {
        ZELFlatIndex(std::move(other)).swap(*this);
        return *this;
    }

    int size() const { return m_size; }

    // Room for `entries` without growing again.
    void reserve(int entries)
    {
        quint32 capacity = kMinCapacity;
        while (overLoaded(entries, capacity))
            capacity *= 2;
        if (capacity > this->capacity())
            rehash(capacity);
    }

    Value *find(const Key &key) const
    {
        const quint32 at = slotOf(key);
        return at == kNone ? nullptr : &m_slots[at].value;
    }

    bool contains(const Key &key) const { return find(key) != nullptr; }

    // The value of `key`; made from `value` (second is then true) when there
    // was none. The reference stays valid until the next insertion or removal.
    std::pair<Value *, bool> insert(const Key &key, const Value &value)
    {
        if (overLoaded(m_size + 1, capacity()))
            rehash(capacity() ? capacity() * 2 : kMinCapacity);
        const quint32 hash = hashOf(key);
        for (quint32 at = home(hash);; at = (at + 1) & m_mask) {
            Slot &slot = m_slots[at];
            if (slot.hash == kEmpty) {
                slot.hash = hash;
                slot.value = value;
                ++m_size;
                return {&slot.value, true};
            }
            if (slot.hash == hash && Traits::matches(slot.value, key))
                return {&slot.value, false};
        }
    }

    bool remove(const Key &key)
    {
        quint32 hole = slotOf(key);
        if (hole == kNone)
            return false;
        // Entries after the hole that may move into it do, so that every
        // entry stays reachable from its home slot without a gap.
        for (quint32 at = (hole + 1) & m_mask; m_slots[at].hash != kEmpty; at = (at + 1) & m_mask) {
            const quint32 fromHome = (at - home(m_slots[at].hash)) & m_mask;
            if (fromHome < ((at - hole) & m_mask))
                continue; // its home lies after the hole
            m_slots[hole] = m_slots[at];
            hole = at;
        }
        m_slots[hole] = Slot();
        --m_size;
        return true;
    }

    void clear()
    {
        m_slots.reset();
        m_mask = 0;
        m_size = 0;
    }

    void swap(ZELFlatIndex &other) noexcept
    {
        std::swap(m_slots, other.m_slots);
        std::swap(m_mask, other.m_mask);
        std::swap(m_size, other.m_size);
        std::swap(m_seed, other.m_seed);
    }

private:
    struct Slot
    {
        quint32 hash = 0;
        Value value{};
    };
    static constexpr quint32 kEmpty = 0;
    static constexpr quint32 kMinCapacity = 16;
    static constexpr quint32 kNone = ~quint32(0);

    // Stored hashes have the top bit set, so none is kEmpty.
    quint32 hashOf(const Key &key) const { return quint32(Traits::hashOf(key, m_seed)) | 0x80000000u; }
    // Fibonacci hashing spreads hashes whose low bits are alike.
    quint32 home(quint32 hash) const { return quint32((quint64(hash) * 0x9E3779B97F4A7C15ull) >> 32) & m_mask; }
    quint32 capacity() const { return m_slots ? m_mask + 1 : 0; }
    // Linear probing stays short up to about five in eight slots taken.
    static bool overLoaded(int entries, quint32 capacity) { return quint64(entries) * 8 > quint64(capacity) * 5; }

    quint32 slotOf(const Key &key) const
    {
        if (!m_slots)
            return kNone;
        const quint32 hash = hashOf(key);
        for (quint32 at = home(hash);; at = (at + 1) & m_mask) {
            const Slot &slot = m_slots[at];
            if (slot.hash == kEmpty)
                return kNone;
            if (slot.hash == hash && Traits::matches(slot.value, key))
                return at;
        }
    }

    void rehash(quint32 capacity)
    {
        const quint32 oldCapacity = this->capacity();
        std::unique_ptr<Slot[]> old(new Slot[capacity]());
        old.swap(m_slots);
        m_mask = capacity - 1;
        for (quint32 i = 0; i < oldCapacity; ++i) {
            if (old[i].hash == kEmpty)
                continue;
            quint32 at = home(old[i].hash);
            while (m_slots[at].hash != kEmpty)
                at = (at + 1) & m_mask;
            m_slots[at] = old[i];
        }
    }

    std::unique_ptr<Slot[]> m_slots;
    quint32 m_mask = 0;
    int m_size = 0;
    uint m_seed;
};
