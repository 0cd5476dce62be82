// The selection's one-array hash index against a std::unordered_map doing the
// same random insertions and removals, with hashes that crowd the entries
// into long runs (removals must shift the run back, also across the end of
// the array) and with well spread ones.
#include "zelflatindex.h"

#include <QRandomGenerator>
#include <QtTest>

#include <unordered_map>

namespace {

struct Entry
{
    int key;
    int value;
};

// A hash of 0 for every key puts them all in one run; `spread` gives each its own.
template <bool Spread>
struct Traits
{
    static uint hashOf(int key, uint seed) { return Spread ? uint(qHash(key, seed)) : 0u; }
    static bool matches(const Entry &entry, int key) { return entry.key == key; }
};

template <bool Spread>
void compareWithReference(quint32 seed, int keys, int steps)
{
    ZELFlatIndex<int, Entry, Traits<Spread>> index;
    std::unordered_map<int, int> reference;
    QRandomGenerator random(seed);
    for (int step = 0; step < steps; ++step) {
        const int key = int(random.bounded(keys));
        switch (random.bounded(3)) {
        case 0: {
            const auto made = index.insert(key, Entry{key, step});
            const bool isNew = reference.emplace(key, step).second;
            QCOMPARE(made.second, isNew);
            QCOMPARE(made.first->value, reference.at(key));
            break;
        }
        case 1:
            QCOMPARE(index.remove(key), reference.erase(key) == 1);
            break;
        default: {
            const Entry *found = index.find(key);
            const auto it = reference.find(key);
            QCOMPARE(found != nullptr, it != reference.end());
            if (found)
                QCOMPARE(found->value, it->second);
        }
        }
        QCOMPARE(index.size(), int(reference.size()));
    }
    // Every key is still found after all the shifting, and only those.
    for (int key = 0; key < keys; ++key)
        QCOMPARE(index.contains(key), reference.count(key) == 1);
}

} // namespace

class TstFlatIndex : public QObject
{
    Q_OBJECT

private slots:
    void matchesAMapUnderRandomUse_data()
    {
        QTest::addColumn<bool>("spread");
        QTest::addColumn<int>("keys");
        QTest::newRow("one long run, few keys") << false << 12;
        QTest::newRow("one long run, more keys") << false << 200;
        QTest::newRow("spread, small") << true << 30;
        QTest::newRow("spread, large") << true << 5000;
    }

    void matchesAMapUnderRandomUse()
    {
        QFETCH(bool, spread);
        QFETCH(int, keys);
        for (quint32 seed = 1; seed <= 4; ++seed) {
            if (spread)
                compareWithReference<true>(seed, keys, 20000);
            else
                compareWithReference<false>(seed, keys, 20000);
            if (QTest::currentTestFailed())
                return;
        }
    }

    void reserveKeepsEntriesAndSwapExchangesThem()
    {
        ZELFlatIndex<int, Entry, Traits<true>> a, b;
        for (int key = 0; key < 100; ++key)
            a.insert(key, Entry{key, -key});
        a.reserve(10000); // grows once, keeping what it holds
        for (int key = 0; key < 100; ++key)
            QCOMPARE(a.find(key)->value, -key);
        a.swap(b);
        QCOMPARE(a.size(), 0);
        QVERIFY(!a.contains(5));
        QCOMPARE(b.size(), 100);
        QVERIFY(b.contains(99));
        b.clear();
        QCOMPARE(b.size(), 0);
        QVERIFY(!b.contains(99));
        QVERIFY(b.insert(7, Entry{7, 1}).second); // usable after clearing
    }
};

QTEST_APPLESS_MAIN(TstFlatIndex)
#include "tst_flatindex.moc"
