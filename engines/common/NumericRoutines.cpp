// NumericRoutines: decimal years, trend test, normal probabilities.
#include "engines/common/NumericRoutines.h"

#include "engines/common/OrderStatistics.h"
#include "engines/common/ThreadScratch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace NumericRoutines {

namespace {

constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int kMostPoints = 200; // the trend looks at the latest 200 points at most

// Linear interpolation in the sorted slopes at rank `rank` (from 1), bounded to 1..N.
// `orderStatistic(k)` gives the k-th smallest slope.
template <typename OrderStatistic>
[[nodiscard]] double interpolatedRank(double rank, long long n, OrderStatistic orderStatistic)
{
    const double bounded = std::clamp(rank, 1.0, double(n));
    const long long k = static_cast<long long>(bounded);
    const long long k2 = std::min(k + 1, n);
    const double low = orderStatistic(k);
    return low + (bounded - double(k)) * (orderStatistic(k2) - low);
}

} // namespace

double DateToDecimalYear(int year, int month, int day)
{
    const int m = std::clamp(month, 1, 12);
    const int before = kDaysBeforeMonth[m - 1];
    if (year % 4 != 0)
        return year + (day + before - 1) * (1.0 / 365.0);
    if (m <= 2)
        return year + (day + before - 1) * (1.0 / 366.0);
    return year + (day + before) * (1.0 / 366.0);
}

namespace {

// The points a trend looks at: values[first..last] trimmed to the last 200; fewer than 4
// give no trend (m is then 0).
struct TrendPoints {
    const double* x = nullptr; // x[1..m]
    const double* t = nullptr;
    int m = 0;
};

[[nodiscard]] TrendPoints trendPoints(
    const std::vector<double>& values, const std::vector<double>& times, int first, int last)
{
    if (first < 1)
        first = 1;
    if (last - first + 1 > kMostPoints)
        first = last - kMostPoints + 1;
    const int m = last - first + 1;
    if (m < 4)
        return {};
    return {values.data() + first - 1, times.data() + first - 1, m};
}

// The variance of S, corrected for ties among the values.
[[nodiscard]] double varianceOfS(const double* x, int m)
{
    std::vector<double>& sorted = threadScratch<std::vector<double>, struct SortedValues>();
    sorted.assign(x + 1, x + m + 1);
    std::sort(sorted.begin(), sorted.end());
    double ties = 0.0;
    for (int i = 0; i < m;) {
        int j = i + 1;
        while (j < m && sorted[std::size_t(j)] == sorted[std::size_t(i)])
            ++j;
        const double run = j - i;
        if (run >= 2)
            ties += run * (run - 1) * (2 * run + 5);
        i = j;
    }
    return ((2.0 * m + 5) * m * (m - 1) - ties) * (1.0 / 18.0);
}

// Mann-Kendall's outputs from S.
void mannKendall(TrendResult& result, long long s, int m)
{
    result.slope = double(s);
    if (m <= 10)
        return;
    const double z = s > 0 ? (1.0 / std::sqrt(result.variance)) * double(s - 1)
        : s < 0            ? (1.0 / std::sqrt(result.variance)) * double(s + 1)
                           : 0.0;
    result.lower = z;
    result.upper = NormalCdf(z);
}

// The ranks Sen's test needs, ascending and distinct (at most six: the median's one or
// two, and two at each confidence limit); sets rankLow and rankHigh.
[[nodiscard]] std::span<const long long> senRanks(
    TrendResult& result, long long n, double critical, std::array<long long, 6>& rankList)
{
    std::size_t rankCount = 0;
    const double c = result.variance > 0 ? critical * std::sqrt(result.variance) : 0.0;
    result.rankLow = (double(n) - c) * 0.5;
    result.rankHigh = (double(n) + c) * 0.5;
    auto neededRanks = [&](double rank) {
        const double bounded = std::clamp(rank, 1.0, double(n));
        const long long k = static_cast<long long>(bounded);
        rankList[rankCount++] = k;
        rankList[rankCount++] = std::min(k + 1, n);
    };
    if (n % 2 == 1) {
        rankList[rankCount++] = (n + 1) / 2;
    } else {
        rankList[rankCount++] = n / 2;
        rankList[rankCount++] = n / 2 + 1;
    }
    neededRanks(result.rankLow);
    neededRanks(result.rankHigh);
    // At most six ranks: an insertion sort (std::sort of so few draws a false
    // -Warray-bounds from GCC 12).
    for (std::size_t i = 1; i < rankCount; ++i)
        for (std::size_t j = i; j > 0 && rankList[j - 1] > rankList[j]; --j)
            std::swap(rankList[j - 1], rankList[j]);
    return {rankList.data(),
        std::size_t(std::unique(rankList.begin(), rankList.begin() + std::ptrdiff_t(rankCount))
            - rankList.begin())};
}

// Sen's slope and limits from the order statistics of `ranks`.
void senResult(TrendResult& result, long long n, std::span<const long long> ranks,
    const std::array<double, 6>& rankValues)
{
    auto at = [&](long long k) {
        const auto it = std::lower_bound(ranks.begin(), ranks.end(), k);
        return rankValues[std::size_t(it - ranks.begin())];
    };
    result.slope = n % 2 == 1 ? at((n + 1) / 2) : 0.5 * (at(n / 2) + at(n / 2 + 1));
    result.lower = interpolatedRank(result.rankLow, n, at);
    result.upper = interpolatedRank(result.rankHigh, n, at);
}

// The pairs' slopes in `slopes` (when it is not null), and S and the ties of the values.
// False when a slope is NaN or -0: among equal slopes a selection may then give another
// of them than the plain routine's does.
[[nodiscard]] bool listPairs(
    const TrendPoints& points, double* slopes, long long& s, long long& ties)
{
    const int m = points.m;
    const double* x = points.x;
    const double* t = points.t;
    s = 0;
    ties = 0; // the sum of r (r - 1) (2 r + 5) over runs of r equal values
    bool unordered = false;
    for (int l = 1; l <= m; ++l) {
        long long equalBefore = 0; // earlier points of the same value
        for (int k = 1; k < l; ++k) {
            const double difference = x[l] - x[k];
            const bool sameTime = t[k] == t[l];
            s += sameTime ? 0 : (difference > 0) - (difference < 0);
            equalBefore += difference == 0;
            if (slopes) {
                const double value = sameTime ? 0.0 : (1.0 / (t[l] - t[k])) * difference;
                *slopes++ = value;
                unordered |= value != value || (value == 0 && std::signbit(value));
            }
        }
        // A run growing from c to c + 1 equal values adds 6 c (c + 2) to the sum.
        ties += 6 * equalBefore * (equalBefore + 2);
    }
    return !unordered;
}

} // namespace

TrendResult SenSlopeMannKendallAllPairs(const std::vector<double>& values,
    const std::vector<double>& times, int first, int last, double critical)
{
    TrendResult result;
    const TrendPoints points = trendPoints(values, times, first, last);
    const int m = points.m;
    if (m == 0)
        return result;
    const double* x = points.x;
    const double* t = points.t;

    const long long n = static_cast<long long>(m) * (m - 1) / 2;
    // Work list of the thread, reused from call to call.
    std::vector<double>& slopes = threadScratch<std::vector<double>, struct Slopes>();
    slopes.resize(std::size_t(n));
    double* slope = slopes.data();
    long long s = 0;
    for (int l = 1; l <= m; ++l) {
        for (int k = 1; k < l; ++k) {
            if (t[k] != t[l]) {
                const double difference = x[l] - x[k];
                *slope++ = (1.0 / (t[l] - t[k])) * difference;
                s += (difference > 0) - (difference < 0);
            } else {
                *slope++ = 0.0;
            }
        }
    }

    result.variance = varianceOfS(x, m);
    if (critical < 0) {
        mannKendall(result, s, m);
        return result;
    }

    std::array<long long, 6> rankList {};
    const std::span<const long long> ranks = senRanks(result, n, critical, rankList);
    // Ascending ranks on shrinking ranges: after a selection everything from the selected
    // position on is no smaller, so the next rank is found in the rest; each value is read
    // at once because later selections reorder the range behind it.
    std::array<double, 6> rankValues {};
    auto from = slopes.begin();
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        const auto nth = slopes.begin() + (ranks[i] - 1);
        if (nth == from) // the rank after one just found: the least of the rest
            std::iter_swap(from, std::min_element(from, slopes.end()));
        else
            std::nth_element(from, nth, slopes.end());
        rankValues[i] = *nth;
        from = nth + 1;
    }
    senResult(result, n, ranks, rankValues);
    return result;
}

TrendResult SenSlopeMannKendall(const std::vector<double>& values, const std::vector<double>& times,
    int first, int last, double critical)
{
    TrendResult result;
    const TrendPoints points = trendPoints(values, times, first, last);
    const int m = points.m;
    if (m == 0)
        return result;
    // A value that is not finite makes a difference NaN, which the ties would miss.
    for (int i = 1; i <= m; ++i)
        if (!std::isfinite(points.x[i]))
            return SenSlopeMannKendallAllPairs(values, times, first, last, critical);
    const bool sen = critical >= 0;
    const long long n = static_cast<long long>(m) * (m - 1) / 2;
    // The slopes, then as much room to partition them.
    std::vector<double>& slopes = threadScratch<std::vector<double>, struct ListedSlopes>();
    if (sen)
        slopes.resize(std::size_t(2 * n));
    long long s = 0;
    long long ties = 0;
    if (!listPairs(points, sen ? slopes.data() : nullptr, s, ties))
        return SenSlopeMannKendallAllPairs(values, times, first, last, critical);
    // The plain routine's expression, its sum of ties being the same whole number.
    result.variance = ((2.0 * m + 5) * m * (m - 1) - double(ties)) * (1.0 / 18.0);
    if (!sen) {
        mannKendall(result, s, m);
        return result;
    }
    std::array<long long, 6> rankList {};
    const std::span<const long long> ranks = senRanks(result, n, critical, rankList);
    std::array<long long, 6> fromZero {};
    for (std::size_t i = 0; i < ranks.size(); ++i)
        fromZero[i] = ranks[i] - 1;
    std::array<double, 6> rankValues {};
    OrderStatistics::select(slopes.data(), slopes.data() + n, std::size_t(n),
        std::span<const long long>(fromZero.data(), ranks.size()),
        std::span<double>(rankValues.data(), ranks.size()));
    senResult(result, n, ranks, rankValues);
    return result;
}

double NormalCdf(double x)
{
    const double t = 1.0 / (1.0 + 0.2316419 * std::fabs(x));
    const double phi = std::exp(-0.5 * x * x) / std::sqrt(6.283185308);
    const double poly = t
        * (0.31938153
            + t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
    return 1.0 - phi * poly;
}

double UpperNormalQuantile(double p)
{
    const double product = 4.0 * p * (1.0 - p);
    if (!(product > 0.0))
        return 0.0;
    const double t = std::sqrt(-std::log(product));
    const double q = (0.0262 * t + 1.0) * (1.238 * t);
    return p <= 0.5 ? q : -q;
}

double PoissonUpperLimit(double aes, double ratio, double z)
{
    const double radicand = std::max(0.0, aes * (1.0 + 1.0 / ratio) + z * z / 4.0);
    return ratio * aes + ratio * z * z / 2.0 + z * ratio * std::sqrt(radicand);
}

} // namespace NumericRoutines
