// OrderStatistics: branch-free partitions, the smallest ranges sorted.
#include "engines/common/OrderStatistics.h"

#include <algorithm>
#include <bit>

namespace OrderStatistics {

namespace {

// Ranges of at most this many numbers are sorted by insertion.
constexpr std::size_t kSorted = 16;

void insertionSort(double* values, std::size_t size)
{
    for (std::size_t i = 1; i < size; ++i) {
        const double value = values[i];
        std::size_t j = i;
        for (; j > 0 && values[j - 1] > value; --j)
            values[j] = values[j - 1];
        values[j] = value;
    }
}

[[nodiscard]] double medianOfThree(double a, double b, double c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Copies values[0..size) into out: those for which below(value) holds to the front, in
// their order, the others to the back; answers how many went to the front.
template <typename Below>
[[nodiscard]] std::size_t partition(
    const double* values, double* out, std::size_t size, Below below)
{
    std::size_t front = 0;
    std::size_t back = size;
    for (std::size_t i = 0; i < size; ++i) {
        const double value = values[i];
        const bool isBelow = below(value);
        // Both places lie in the unwritten middle (front < back), so the one not counted
        // is overwritten later.
        out[front] = value;
        out[back - 1] = value;
        front += isBelow;
        back -= !isBelow;
    }
    return front;
}

// The values of ranks[0..count) (ranks of the whole list, ascending) in values[0..size),
// which hold the numbers of sorted positions first..first+size-1; scratch lies beside it.
// `depth` partitions are left before the range is sorted outright.
void selectIn(double* values, double* scratch, std::size_t size, std::size_t first,
    const long long* ranks, double* found, std::size_t count, int depth)
{
    while (count > 0) {
        if (size <= kSorted || depth == 0) {
            // Small ranges, and the rare run of pivots that split badly, are sorted.
            if (size <= kSorted)
                insertionSort(values, size);
            else
                std::sort(values, values + size);
            for (std::size_t i = 0; i < count; ++i)
                found[i] = values[std::size_t(ranks[i]) - first];
            return;
        }
        --depth;
        const double pivot
            = medianOfThree(values[size / 4], values[size / 2], values[size - 1 - size / 4]);
        const std::size_t below
            = partition(values, scratch, size, [pivot](double v) { return v < pivot; });
        std::size_t equalTo = below; // the numbers equal to the pivot end here
        double* rest = scratch;      // where the numbers are now
        double* restScratch = values;
        if (below == 0) {
            // The pivot is the least number: the numbers equal to it are set apart, so that
            // a list of many equal numbers still shrinks.
            equalTo = partition(scratch, values, size, [pivot](double v) { return v <= pivot; });
            std::swap(rest, restScratch);
        }
        std::size_t lower = 0;
        while (lower < count && std::size_t(ranks[lower]) - first < below)
            ++lower;
        if (lower > 0)
            selectIn(rest, restScratch, below, first, ranks, found, lower, depth);
        std::size_t equal = lower;
        while (equal < count && std::size_t(ranks[equal]) - first < equalTo)
            found[equal++] = pivot;
        // The ranks above the pivot, on the rest of the range.
        ranks += equal;
        found += equal;
        count -= equal;
        values = rest + equalTo;
        scratch = restScratch + equalTo;
        size -= equalTo;
        first += equalTo;
    }
}

} // namespace

void select(double* values, double* scratch, std::size_t size, std::span<const long long> ranks,
    std::span<double> found)
{
    // About twice the partitions an even split needs, before a range is sorted outright.
    const int depth = 2 * std::bit_width(size) + 8;
    selectIn(values, scratch, size, 0, ranks.data(), found.data(), ranks.size(), depth);
}

} // namespace OrderStatistics
