// NumericRoutines: the engines' numeric module: decimal years, the trend routine (Sen's
// slope with its confidence limits, or the Mann-Kendall statistic), the standard normal
// cumulative probability, the upper-tail normal quantile and the Poisson upper limit. 64-bit
// floating point throughout.
#pragma once

#include <vector>

namespace NumericRoutines {

// Decimal year of a date (month 1 to 12). Every year divisible by 4 is a leap year (no
// century rule); days count from 0 on 1 January: year + (day of year - 1) / days in year,
// except that in a leap year March to December are one day further on (the common-year day
// count plus the day, over 366). 2001-01-01 is 2001.0; 2004-03-01 is 2004 + 60/366.
[[nodiscard]] double DateToDecimalYear(int year, int month, int day);

// Outputs of SenSlopeMannKendall; all 0 when fewer than 4 points were used.
struct TrendResult {
    double lower = 0.0;    // Sen: lower confidence limit of the slope; Mann-Kendall: Z
    double upper = 0.0;    // Sen: upper confidence limit;             Mann-Kendall: NormalCdf(Z)
    double slope = 0.0;    // Sen: median pairwise slope;              Mann-Kendall: S
    double variance = 0.0; // variance of S, corrected for ties in the values
    double rankLow = 0.0;  // Sen: M1 before it is bounded to 1..N;    Mann-Kendall: 0
    double rankHigh = 0.0; // Sen: M2 before it is bounded;            Mann-Kendall: 0
};

// Trend of values[first..last] over times[first..last] (indexes from 1, so element 0 of
// both vectors is unused). `critical` is a one-sided normal critical value: 0 or above
// selects Sen's test, below 0 the Mann-Kendall test. Only the last 200 points of the range
// are used. Pairs of equal times give slope 0 and no term of S. The Mann-Kendall Z (with
// continuity correction) is computed only for more than 10 points. Sen's confidence
// limits interpolate the sorted slopes at ranks (N -+ critical * sqrt(variance)) / 2,
// bounded to 1..N. The slopes of all pairs are listed, S and the ties counted in the same
// pass, and the needed order statistics selected without data-dependent branches
// (OrderStatistics); the results are the same bits as SenSlopeMannKendallAllPairs gives,
// which answers itself where a value is not finite or a slope NaN or -0.
// Reference: Gilbert, Statistical Methods for Environmental Pollution Monitoring (1987),
// chapters 16 and 17.
[[nodiscard]] TrendResult SenSlopeMannKendall(const std::vector<double>& values,
    const std::vector<double>& times, int first, int last, double critical);

// The same trend from the list of every pairwise slope, selected in place: the plain
// routine, and the reference the faster one is checked against.
[[nodiscard]] TrendResult SenSlopeMannKendallAllPairs(const std::vector<double>& values,
    const std::vector<double>& times, int first, int last, double critical);

// Standard normal cumulative probability of |x| (so never below 0.5), by the polynomial
// 26.2.17 of Abramowitz and Stegun (absolute error below 7.5e-8).
[[nodiscard]] double NormalCdf(double x);

// z with P(Z > z) about p, for 0 < p < 1 (positive below 0.5): the closed approximation
// q = (0.0262 t + 1) * 1.238 t with t = sqrt(-ln(4 p (1 - p))). At p = 0 or 1, where the
// logarithm has no value, the result is 0 (no engine passes such a p).
[[nodiscard]] double UpperNormalQuantile(double p);

// The Poisson upper prediction limit of a group's AEs, given S AEs in the group it is compared
// with and the ratio q of the group's exposure to that group's, at the one-sided normal point z:
// L = q S + q z^2 / 2 + z q sqrt(S (1 + 1/q) + z^2 / 4). A negative radicand (negative AE
// counts in the data) is taken as 0. Both engines' limits are this one routine, so they
// round alike.
[[nodiscard]] double PoissonUpperLimit(double aes, double ratio, double z);

} // namespace NumericRoutines
