#pragma once

#include "search/tfileinfotype.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

// The order of the grid's rows, shared by the grid and the command-line search
// so that both list the hits alike.

// A hit's place in date order; a hit whose times could not be read sorts as the oldest.
inline qint64 HitDateKey(const tfileinfotype &hit)
{
    return hit.msecs; // kNoTime is the smallest key
}

// Puts rows (distinct hit indexes) back in list order, in one pass over a mark per hit.
inline void ListOrder(std::vector<int> &rows)
{
    if (rows.empty())
        return;
    std::vector<bool> shown(size_t(*std::max_element(rows.begin(), rows.end())) + 1);
    for (int row : rows)
        shown[size_t(row)] = true;
    size_t next = 0;
    for (size_t hit = 0; hit < shown.size(); ++hit)
        if (shown[hit])
            rows[next++] = int(hit);
}

// Sorts rows (hit indexes) by a key of each hit; rows with equal keys keep
// list order, so the result does not depend on the order the rows were in.
// A stable radix sort on the keys, 11 bits a pass, skipping the passes in
// which every key has the same digit (the high bits of dates, say): a million
// rows sort in a few passes over memory, where comparing would take twenty.
template <typename KeyOf> void SortRowsByKey(std::vector<int> &rows, KeyOf keyOf, bool descending)
{
    struct Entry {
        quint64 key;
        int hit;
    };
    const size_t count = rows.size();
    if (count < 2)
        return;
    // Rows in list order first: the passes keep the order of equal keys.
    if (!std::is_sorted(rows.begin(), rows.end()))
        ListOrder(rows);
    // Left uninitialised: every entry is written before it is read.
    std::unique_ptr<Entry[]> entries(new Entry[count]);
    std::unique_ptr<Entry[]> scratch(new Entry[count]);
    quint64 allOr = 0;
    quint64 allAnd = ~quint64(0);
    for (size_t i = 0; i < count; ++i) {
        // Signed order as unsigned order; descending is ascending on the complement.
        quint64 key = quint64(qint64(keyOf(rows[i]))) ^ (quint64(1) << 63);
        if (descending)
            key = ~key;
        entries[i] = Entry{key, rows[i]};
        allOr |= key;
        allAnd &= key;
    }
    constexpr int kBits = 11;
    constexpr int kPasses = (64 + kBits - 1) / kBits;
    constexpr size_t kBuckets = size_t(1) << kBits;
    const quint64 varying = allOr ^ allAnd; // the bits in which some keys differ
    // Every pass's bucket sizes in one read of the keys.
    std::vector<std::array<quint32, kBuckets>> counts(kPasses);
    for (size_t i = 0; i < count; ++i)
        for (int pass = 0; pass < kPasses; ++pass)
            ++counts[size_t(pass)][(entries[i].key >> (pass * kBits)) & (kBuckets - 1)];
    for (int pass = 0; pass < kPasses; ++pass) {
        const int shift = pass * kBits;
        if (((varying >> shift) & (kBuckets - 1)) == 0)
            continue;
        quint32 sum = 0;
        for (quint32 &start : counts[size_t(pass)])
            sum += std::exchange(start, sum);
        for (size_t i = 0; i < count; ++i) {
            const Entry e = entries[i];
            scratch[counts[size_t(pass)][(e.key >> shift) & (kBuckets - 1)]++] = e;
        }
        entries.swap(scratch);
    }
    for (size_t i = 0; i < count; ++i)
        rows[i] = entries[i].hit;
}

// The rows of a fresh search: newest first.
inline std::vector<int> RowsNewestFirst(const fileinfolist &hits)
{
    std::vector<int> rows(hits.size());
    std::iota(rows.begin(), rows.end(), 0);
    SortRowsByKey(
        rows, [&hits](int hit) { return HitDateKey(hits[size_t(hit)]); }, true);
    return rows;
}
