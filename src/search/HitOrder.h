#pragma once

#include "search/tfileinfotype.h"

#include <algorithm>
#include <limits>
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
        std::sort(rows.begin(), rows.end());
    std::vector<Entry> entries(count);
    std::vector<Entry> scratch(count);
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
    constexpr size_t kBuckets = size_t(1) << kBits;
    const quint64 varying = allOr ^ allAnd; // the bits in which some keys differ
    std::vector<size_t> starts(kBuckets);
    for (int shift = 0; shift < 64; shift += kBits) {
        if (((varying >> shift) & (kBuckets - 1)) == 0)
            continue;
        std::fill(starts.begin(), starts.end(), 0);
        for (const Entry &e : entries)
            ++starts[(e.key >> shift) & (kBuckets - 1)];
        size_t sum = 0;
        for (size_t &start : starts)
            sum += std::exchange(start, sum);
        for (const Entry &e : entries)
            scratch[starts[(e.key >> shift) & (kBuckets - 1)]++] = e;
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
