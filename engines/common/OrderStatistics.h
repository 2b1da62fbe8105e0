// OrderStatistics: several order statistics of a list of numbers at once, by quickselect
// with partitions that copy each number to its side instead of branching on it.
//
// A partition that swaps in place (std::nth_element) mispredicts a branch for about every
// other number it looks at; here each number is written to both ends of a second list and
// the count of the side it belongs to grows by the comparison, so the loop has no branch
// that depends on the data. The values found are those a full sort puts at the ranks,
// provided no number is NaN (every value equal to another is then the same bits, except
// 0 and -0, which the caller keeps apart).
#pragma once

#include <cstddef>
#include <span>

namespace OrderStatistics {

// Sets found[i] to the number of rank ranks[i] (from 0, ascending, below size) in the
// sorted values[0..size); values and scratch (size numbers each) are reordered.
void select(double* values, double* scratch, std::size_t size, std::span<const long long> ranks,
    std::span<double> found);

} // namespace OrderStatistics
