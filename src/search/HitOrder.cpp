#include "search/HitOrder.h"

#include <array>
#include <system_error>
#include <thread>

void RadixSortKeyedRows(KeyedRow *rows, KeyedRow *scratch, size_t count)
{
    if (count < 2)
        return;
    quint64 allOr = 0;
    quint64 allAnd = ~quint64(0);
    for (size_t i = 0; i < count; ++i) {
        allOr |= rows[i].key;
        allAnd &= rows[i].key;
    }
    constexpr int kBits = 11;
    constexpr int kPasses = (64 + kBits - 1) / kBits;
    constexpr size_t kBuckets = size_t(1) << kBits;
    const quint64 varying = allOr ^ allAnd; // the bits in which some keys differ
    // Every pass's bucket sizes in one read of the keys.
    std::vector<std::array<quint32, kBuckets>> counts(kPasses);
    for (size_t i = 0; i < count; ++i)
        for (int pass = 0; pass < kPasses; ++pass)
            ++counts[size_t(pass)][(rows[i].key >> (pass * kBits)) & (kBuckets - 1)];
    KeyedRow *from = rows;
    KeyedRow *to = scratch;
    for (int pass = 0; pass < kPasses; ++pass) {
        const int shift = pass * kBits;
        if (((varying >> shift) & (kBuckets - 1)) == 0)
            continue;
        quint32 sum = 0;
        for (quint32 &start : counts[size_t(pass)])
            sum += std::exchange(start, sum);
        for (size_t i = 0; i < count; ++i) {
            const KeyedRow row = from[i];
            to[counts[size_t(pass)][(row.key >> shift) & (kBuckets - 1)]++] = row;
        }
        std::swap(from, to);
    }
    if (from != rows)
        std::copy(from, from + count, rows);
}

std::vector<int> RowsByDate(const fileinfolist &hits, bool descending, int threads)
{
    const size_t count = hits.size();
    std::vector<int> rows(count);
    // Left uninitialised: every row is written before it is read.
    std::unique_ptr<KeyedRow[]> keyed(new KeyedRow[count]);
    std::unique_ptr<KeyedRow[]> scratch(new KeyedRow[count]);
    const auto sortPart = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            keyed[i] = KeyedRow{OrderKey(HitDateKey(hits[i]), descending), int(i)};
        RadixSortKeyedRows(keyed.get() + begin, scratch.get() + begin, end - begin);
    };
    // Below this, a second thread costs more than it saves.
    constexpr size_t kShared = 20000;
    if (threads < 2 || count < kShared) {
        sortPart(0, count);
        for (size_t i = 0; i < count; ++i)
            rows[i] = keyed[i].hit;
        return rows;
    }
    const size_t half = count / 2;
    std::thread other;
    try {
        other = std::thread(sortPart, half, count);
    } catch (const std::system_error &) {
        sortPart(half, count); // no thread to be had: the second half here too
    }
    sortPart(0, half);
    if (other.joinable())
        other.join();
    // The first half's rows come first among equal keys: they are earlier in the list.
    size_t a = 0;
    size_t b = half;
    size_t out = 0;
    while (a < half && b < count)
        rows[out++] = keyed[keyed[b].key < keyed[a].key ? b++ : a++].hit;
    while (a < half)
        rows[out++] = keyed[a++].hit;
    while (b < count)
        rows[out++] = keyed[b++].hit;
    return rows;
}
