/*
 * Checks two row-sorting functions, SortRowsByKey and RowsByDate, against std::stable_sort on
 * generated data. Each test fills its keys from a generator with a fixed seed, sorts plain row
 * numbers with the standard algorithm as the reference, and requires the identical sequence. That
 * pins down the order of equal keys as well as the order of different ones.
 */
#include "search/HitOrder.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <numeric>

class TestHitOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ordersAsAStableSort_data();
    void ordersAsAStableSort();
    void datesOrderAsAStableSort_data();
    void datesOrderAsAStableSort();
};

void TestHitOrder::ordersAsAStableSort_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("low");
    QTest::addColumn<qint64>("high");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<bool>("shuffled");
    // Dates (the high bits all alike), many equal keys, negative keys and the no-time key, both directions,
    // rows given in list order and out of it.
    QTest::newRow("dates, newest first")
        << 5000 << qint64(1'400'000'000'000) << qint64(1'700'000'000'000) << true << false;
    QTest::newRow("dates, oldest first")
        << 5000 << qint64(1'400'000'000'000) << qint64(1'700'000'000'000) << false << false;
    QTest::newRow("few keys, many ties") << 3000 << qint64(0) << qint64(3) << true << false;
    QTest::newRow("negative and positive")
        << 3000 << qint64(-1'000'000) << qint64(1'000'000) << false << true;
    QTest::newRow("the whole range") << 3000 << std::numeric_limits<qint64>::min()
                                     << std::numeric_limits<qint64>::max() << true << true;
    // The span is 1, so the remainder is 0 and a drawn key is 7; only the rows that get kNoTime
    // differ.
    QTest::newRow("one key") << 100 << qint64(7) << qint64(8) << true << true;
    QTest::newRow("one row") << 1 << qint64(7) << qint64(8) << true << false;
    QTest::newRow("no row") << 0 << qint64(7) << qint64(8) << true << false;
}

void TestHitOrder::ordersAsAStableSort()
{
    QFETCH(int, count);
    QFETCH(qint64, low);
    QFETCH(qint64, high);
    QFETCH(bool, descending);
    QFETCH(bool, shuffled);
    QRandomGenerator random(4711);
    std::vector<qint64> keys(static_cast<size_t>(count));
    for (qint64 &key : keys) {
        // The span is taken in unsigned arithmetic because high - low would overflow qint64 for
        // the whole range. The sum wraps back to the right signed value: low -1'000'000 plus
        // 1'000'001 gives 1. high itself is never drawn.
        key = qint64(quint64(low) + random.generate64() % (quint64(high) - quint64(low)));
        if (random.bounded(20) == 0)
            key = tfileinfotype::kNoTime; // a time that could not be read sorts as the oldest
    }
    std::vector<int> rows(static_cast<size_t>(count));
    std::iota(rows.begin(), rows.end(), 0);
    if (shuffled)
        std::shuffle(rows.begin(), rows.end(), random);
    // Starts in row order even when rows is shuffled, so SortRowsByKey must put ties in ascending
    // row number, not in the order they were handed in.
    std::vector<int> expected(static_cast<size_t>(count));
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        // Descending swaps the comparison instead of reversing the result, which keeps ties
        // ascending both ways: keys 5, 7, 5 give rows 1, 0, 2, where a reversed ascending sort
        // would give 1, 2, 0.
        return descending ? keys[size_t(a)] > keys[size_t(b)] : keys[size_t(a)] < keys[size_t(b)];
    });
    SortRowsByKey(
        rows, [&](int hit) { return keys[size_t(hit)]; }, descending);
    QCOMPARE(rows, expected);
}

void TestHitOrder::datesOrderAsAStableSort_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("descending");
    // Long enough to be shared between threads, and short, and odd so that the halves differ.
    QTest::newRow("shared, newest first") << 60001 << 2 << true;
    QTest::newRow("shared, oldest first") << 60001 << 2 << false;
    // Same count and seed as the shared rows, so the same hits are sorted and only the thread
    // count changes.
    QTest::newRow("one thread") << 60001 << 1 << true;
    QTest::newRow("short") << 301 << 2 << true;
    QTest::newRow("none") << 0 << 2 << true;
}

void TestHitOrder::datesOrderAsAStableSort()
{
    QFETCH(int, count);
    QFETCH(int, threads);
    QFETCH(bool, descending);
    QRandomGenerator random(815);
    fileinfolist hits(static_cast<size_t>(count));
    for (tfileinfotype &hit : hits) {
        // Few distinct times, so that many hits tie, across both halves; some with no time at all.
        hit.msecs = 1'600'000'000'000 + qint64(random.bounded(500)) * 1000;
        if (random.bounded(20) == 0)
            hit.msecs = tfileinfotype::kNoTime;
    }
    std::vector<int> expected(static_cast<size_t>(count));
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        const qint64 ka = hits[size_t(a)].msecs;
        const qint64 kb = hits[size_t(b)].msecs;
        return descending ? ka > kb : ka < kb;
    });
    QCOMPARE(RowsByDate(hits, descending, threads), expected);
}

QTEST_GUILESS_MAIN(TestHitOrder)
#include "tst_hitorder.moc"
