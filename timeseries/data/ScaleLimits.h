// ScaleLimits: whether a plotted value lies outside an axis's range.
//
// Values and limits are doubles. A limit worked out by the axis scaling (a
// base plus a number of steps) may miss a value it was meant to reach by a few
// units in the last place, so a value counts as outside only when it passes
// the limit by more than that noise (a relative 16 units in the last place).
// Single precision, which decided this before, could not tell counts above
// 2^24 apart; at this tolerance counts differing by one stay apart up to about
// 2^47.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace ScaleLimits {

// value lies above limit by more than floating-point noise.
[[nodiscard]] inline bool Above(double value, double limit)
{
    const double noise = 16 * DBL_EPSILON * std::max(std::fabs(value), std::fabs(limit));
    return value - limit > noise;
}

// value lies below limit by more than floating-point noise.
[[nodiscard]] inline bool Below(double value, double limit)
{
    return Above(limit, value);
}

// value lies outside low..high (either way round).
[[nodiscard]] inline bool Outside(double value, double low, double high)
{
    return Above(value, std::max(low, high)) || Below(value, std::min(low, high));
}

} // namespace ScaleLimits
