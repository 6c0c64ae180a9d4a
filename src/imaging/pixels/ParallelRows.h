#pragma once

#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <vector>

// Runs work(begin, end) over 0..count in a few slices on the global thread pool.
// Small jobs stay on the calling thread. The slices must write disjoint outputs.
template <typename Work> void ParallelRows(int count, long long costPerItem, Work work)
{
    if (count <= 0)
        return;
    const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    if (threads == 1 || count < 2 || costPerItem * count < 200000) {
        work(0, count);
        return;
    }
    const int slices = std::min(count, threads * 4);
    std::vector<std::pair<int, int>> ranges;
    ranges.reserve(size_t(slices));
    for (int s = 0; s < slices; ++s)
        ranges.emplace_back(int((long long)count * s / slices), int((long long)count * (s + 1) / slices));
    QtConcurrent::blockingMap(ranges, [&work](const std::pair<int, int> &r) { work(r.first, r.second); });
}
