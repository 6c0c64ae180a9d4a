#pragma once

#include "search/tfileinfotype.h"

#include <algorithm>
#include <limits>
#include <numeric>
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
template <typename KeyOf> void SortRowsByKey(std::vector<int> &rows, KeyOf keyOf, bool descending)
{
    // Keys next to their rows: the sort then walks memory in order instead of
    // jumping into a million records for every comparison.
    struct Entry {
        qint64 key;
        int hit;
    };
    std::vector<Entry> entries;
    entries.reserve(rows.size());
    for (int hit : rows)
        entries.push_back(Entry{keyOf(hit), hit});
    if (descending)
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            return a.key != b.key ? a.key > b.key : a.hit < b.hit;
        });
    else
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            return a.key != b.key ? a.key < b.key : a.hit < b.hit;
        });
    for (size_t i = 0; i < entries.size(); ++i)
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
