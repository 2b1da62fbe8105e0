// TrendTable: exact Mann-Kendall null distribution by enumeration of all orders.
#include "engines/tools/TrendTable.h"

#include "engines/common/FixedColumns.h"

#include <algorithm>
#include <numeric>

namespace TrendTable {

// Starting from the sorted ranks 0..n-1, next_permutation visits each of the n! orders once and
// then returns false. Cost grows as n!·n²: ten points make 3,628,800 orders.
std::vector<long long> mannKendallCounts(int n)
{
    // S runs from -maxS to maxS, so index s + maxS needs 2·maxS + 1 slots. For n = 4 that is maxS
    // 6 and 13 slots.
    const int maxS = n * (n - 1) / 2;
    std::vector<long long> counts(std::size_t(2 * maxS + 1), 0);
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    do {
        int s = 0;
        // Values are distinct ranks, so each pair adds +1 or -1 and no tie case arises.
        for (int j = 1; j < n; ++j)
            for (int i = 0; i < j; ++i)
                s += order[std::size_t(j)] > order[std::size_t(i)] ? 1 : -1;
        ++counts[std::size_t(s + maxS)];
    } while (std::next_permutation(order.begin(), order.end()));
    return counts;
}

double confidence(int n, int s)
{
    // The counts are enumerated again on every call.
    const std::vector<long long> counts = mannKendallCounts(n);
    const int maxS = n * (n - 1) / 2;
    long long total = 0;
    long long atLeast = 0;
    for (int k = -maxS; k <= maxS; ++k) {
        total += counts[std::size_t(k + maxS)];
        if (k >= s)
            atLeast += counts[std::size_t(k + maxS)];
    }
    // For s above maxS, atLeast stays 0 and T is 1.
    return 1.0 - double(atLeast) / double(total);
}

std::string fileText()
{
    std::string text;
    for (int n = kFewestPoints; n <= kMostPoints; ++n) {
        const std::vector<long long> counts = mannKendallCounts(n);
        const int maxS = n * (n - 1) / 2;
        const long long total = std::accumulate(counts.begin(), counts.end(), 0LL);
        for (int s = 0; s <= kLargestS; ++s) {
            long long atLeast = 0;
            for (int k = s; k <= maxS; ++k)
                atLeast += counts[std::size_t(k + maxS)];
            // Each value takes a field of width 7 with 4 decimals, matching the (46F7.4) layout
            // the engine reads.
            FixedColumns::appendReal(text, 1.0 - double(atLeast) / double(total), 7, 4);
        }
        text += "\r\n";
    }
    return text;
}

} // namespace TrendTable
