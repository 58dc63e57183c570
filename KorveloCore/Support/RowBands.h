#pragma once

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <numeric>
#include <vector>

// Per-pixel work on a picture, its rows split into bands worked on at once.
namespace RowBands {

// Output rows are split into this many bands: enough to keep every core busy when some
// bands cost more than others.
constexpr int bands = 16;

// Runs `rowWork(row)` for every row in 0..rows, and returns when all have run. Each row
// must touch only what is its own.
template<typename RowWork> void forEachRow(int rows, RowWork rowWork)
{
    const int perBand = (rows + bands - 1) / bands;
    std::vector<int> starts(bands);
    std::iota(starts.begin(), starts.end(), 0);
    QtConcurrent::blockingMap(starts, [&](int band) {
        for (int row = band * perBand; row < std::min(rows, (band + 1) * perBand); ++row)
            rowWork(row);
    });
}

} // namespace RowBands
