#pragma once

#include "search/tfileinfotype.h"

#include <algorithm>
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

// A row (a hit index) with its sort key, as the radix passes move them.
struct KeyedRow {
    quint64 key;
    int hit;
};

// Sorts rows by key; rows with equal keys keep their order. A stable radix sort
// on the keys, 11 bits a pass, skipping the passes in which every key has the
// same digit (the high bits of dates, say): a million rows sort in a few passes
// over memory, where comparing would take twenty. `scratch` holds `count` rows.
void RadixSortKeyedRows(KeyedRow *rows, KeyedRow *scratch, size_t count);

// A signed key as an unsigned one in the order asked for: descending is
// ascending on the complement.
inline quint64 OrderKey(qint64 value, bool descending)
{
    const quint64 key = quint64(value) ^ (quint64(1) << 63);
    return descending ? ~key : key;
}

// Sorts rows (hit indexes) by a key of each hit; rows with equal keys keep
// list order, so the result does not depend on the order the rows were in.
template <typename KeyOf> void SortRowsByKey(std::vector<int> &rows, KeyOf keyOf, bool descending)
{
    const size_t count = rows.size();
    if (count < 2)
        return;
    // Rows in list order first: the passes keep the order of equal keys.
    if (!std::is_sorted(rows.begin(), rows.end()))
        ListOrder(rows);
    // Left uninitialised: every row is written before it is read.
    std::unique_ptr<KeyedRow[]> keyed(new KeyedRow[count]);
    std::unique_ptr<KeyedRow[]> scratch(new KeyedRow[count]);
    for (size_t i = 0; i < count; ++i)
        keyed[i] = KeyedRow{OrderKey(qint64(keyOf(rows[i])), descending), rows[i]};
    RadixSortKeyedRows(keyed.get(), scratch.get(), count);
    for (size_t i = 0; i < count; ++i)
        rows[i] = keyed[i].hit;
}

// The hits' indexes in date order, newest first when descending; equal dates
// keep list order. A long list is shared among `threads` threads, each sorting
// a part, and the parts are merged.
std::vector<int> RowsByDate(const fileinfolist &hits, bool descending, int threads = 1);
