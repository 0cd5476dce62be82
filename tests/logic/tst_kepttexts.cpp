// The store of texts kept for the program's life: one static copy per text,
// reached from any thread, bounded.
#include "zelkepttexts.h"

#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

class TstKeptTexts : public QObject
{
    Q_OBJECT

private slots:
    void keepsOneStaticCopy();
    void copiesAndChangesLeaveTheKeptTextAlone();
    void tooLongOrEmptyIsHandedBack();
    void threadsGetTheSameCopy();
    void storeIsBounded(); // fills the store: last
};

void TstKeptTexts::keepsOneStaticCopy()
{
    const QString room = QString::fromUtf8("华东一区");
    QVERIFY(!ZELKeptTexts::isKept(room));
    const QString kept = ZELKeptTexts::keep(room);
    QCOMPARE(kept, room);
    QVERIFY(ZELKeptTexts::isKept(kept));
    QVERIFY(!kept.isSharedWith(room));
    QCOMPARE(kept.constData()[kept.size()], QChar()); // terminated like any string

    // The same text from another reply gets the same copy.
    QString again = QString::fromUtf8("华东");
    again += QString::fromUtf8("一区");
    QVERIFY(ZELKeptTexts::keep(again).isSharedWith(kept));
    QVERIFY(ZELKeptTexts::keep(kept).isSharedWith(kept));
}

void TstKeptTexts::copiesAndChangesLeaveTheKeptTextAlone()
{
    const QString kept = ZELKeptTexts::keep(QString::fromLatin1("Android 11"));
    QVERIFY(ZELKeptTexts::isKept(kept));
    {
        QString copy = kept;
        QVERIFY(copy.isSharedWith(kept));
        copy.append(QStringLiteral(" beta"));
        copy[0] = QLatin1Char('a');
        QCOMPARE(copy, QStringLiteral("android 11 beta"));
        QVERIFY(!ZELKeptTexts::isKept(copy));
    }
    QCOMPARE(kept, QStringLiteral("Android 11"));
    QVERIFY(ZELKeptTexts::keep(QString::fromLatin1("Android 11")).isSharedWith(kept));
}

void TstKeptTexts::tooLongOrEmptyIsHandedBack()
{
    const QString longText(ZELKeptTexts::kMaxLength + 1, QLatin1Char('x'));
    QVERIFY(ZELKeptTexts::keep(longText).isSharedWith(longText));
    QVERIFY(!ZELKeptTexts::isKept(longText));
    const QString longest(ZELKeptTexts::kMaxLength, QLatin1Char('y'));
    QVERIFY(ZELKeptTexts::isKept(ZELKeptTexts::keep(longest)));
    QVERIFY(ZELKeptTexts::keep(QString()).isNull());
    QVERIFY(ZELKeptTexts::keep(QStringLiteral("")).isEmpty());
    // A literal is static data already: handed back as it is.
    const QString literal = QStringLiteral("literal");
    QVERIFY(ZELKeptTexts::isKept(literal));
    QVERIFY(ZELKeptTexts::keep(literal).isSharedWith(literal));
}

void TstKeptTexts::threadsGetTheSameCopy()
{
    constexpr int kThreads = 6;
    constexpr int kTexts = 40;
    std::vector<std::vector<QString>> got(kThreads);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(QThread::create([&got, t] {
            for (int round = 0; round < 50; ++round)
                for (int i = 0; i < kTexts; ++i) {
                    const QString kept = ZELKeptTexts::keep(QStringLiteral("spec-%1").arg(i));
                    if (round == 0)
                        got[t].push_back(kept);
                }
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        QVERIFY(thread->wait(30000));
    for (int i = 0; i < kTexts; ++i) {
        QVERIFY(ZELKeptTexts::isKept(got[0][i]));
        QCOMPARE(got[0][i], QStringLiteral("spec-%1").arg(i));
        for (int t = 1; t < kThreads; ++t)
            QVERIFY(got[t][i].isSharedWith(got[0][i]));
    }
}

void TstKeptTexts::storeIsBounded()
{
    const QString keptBefore = ZELKeptTexts::keep(QString::fromLatin1("running"));
    QVERIFY(ZELKeptTexts::isKept(keptBefore));
    // New texts are kept until the store is full, then handed back as they are.
    int kept = 0;
    int refusedAt = -1;
    for (int i = 0; i < ZELKeptTexts::kMaxTexts + 1; ++i) {
        const QString text = QStringLiteral("status-%1").arg(i);
        const QString got = ZELKeptTexts::keep(text);
        QCOMPARE(got, text);
        if (!ZELKeptTexts::isKept(got)) {
            QVERIFY(got.isSharedWith(text));
            refusedAt = i;
            break;
        }
        ++kept;
    }
    QVERIFY(refusedAt >= 0);
    QVERIFY(kept < ZELKeptTexts::kMaxTexts);
    QVERIFY(!ZELKeptTexts::isKept(ZELKeptTexts::keep(QString::fromLatin1("status-new"))));
    // What was kept stays so.
    QVERIFY(ZELKeptTexts::keep(QString::fromLatin1("running")).isSharedWith(keptBefore));
    QVERIFY(ZELKeptTexts::isKept(ZELKeptTexts::keep(QString::fromLatin1("status-0"))));
}

QTEST_GUILESS_MAIN(TstKeptTexts)
#include "tst_kepttexts.moc"
