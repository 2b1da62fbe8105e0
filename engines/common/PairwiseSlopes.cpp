// PairwiseSlopes: counting, bracketing and listing of pairwise slopes.
#include "engines/common/PairwiseSlopes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace PairwiseSlopes {

namespace {

constexpr double kUnit = 0x1p-53; // the rounding unit of a double
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Sizes within which no slope or key underflows or overflows, so every rounding is
// relative (the bounds below rely on that).
constexpr double kLargestValue = 1e100;
constexpr double kSmallestValue = 1e-100;
constexpr double kLatestTime = 1e7;
// Absolute room for a key rounded into the subnormal range.
constexpr double kTiny = 1e-300;
// A class of slopes at most this many times the points is listed whole.
constexpr long long kWholeClassPerPoint = 3;
// Counting the slopes below a value costs about as much as listing this many pairs a point.
constexpr long long kListingPerCount = 8;

// A Fenwick tree over positions 0..size-1 counting the positions added.
void treeClear(std::vector<int>& tree, int size)
{
    tree.assign(std::size_t(size) + 1, 0);
}

void treeAdd(std::vector<int>& tree, int position)
{
    for (std::size_t i = std::size_t(position) + 1; i < tree.size(); i += i & (~i + 1))
        ++tree[i];
}

// Positions added that are below `end`.
int treePrefix(const std::vector<int>& tree, int end)
{
    int sum = 0;
    for (std::size_t i = std::size_t(end); i > 0; i -= i & (~i + 1))
        sum += tree[i];
    return sum;
}

// Calls inversion(a, b) for every pair of positions a < b with seq[a] > seq[b], passing
// the two values; sorts seq ascending. The values are distinct.
template <typename Inversion>
void listInversions(int* seq, int* scratch, int size, Inversion& inversion)
{
    if (size < 2)
        return;
    const int half = size / 2;
    listInversions(seq, scratch, half, inversion);
    listInversions(seq + half, scratch, size - half, inversion);
    int i = 0;
    int j = half;
    int out = 0;
    while (i < half && j < size) {
        if (seq[i] < seq[j]) {
            scratch[out++] = seq[i++];
        } else {
            for (int k = i; k < half; ++k)
                inversion(seq[k], seq[j]);
            scratch[out++] = seq[j++];
        }
    }
    while (i < half)
        scratch[out++] = seq[i++];
    while (j < size)
        scratch[out++] = seq[j++];
    std::copy(scratch, scratch + size, seq);
}

} // namespace

bool SlopeOrder::assign(const double* x, const double* t, int m)
{
    m_x = x;
    m_t = t;
    m_m = m;
    m_n = static_cast<long long>(m) * (m - 1) / 2;
    m_largestValue = 0.0;
    m_largestTime = 0.0;
    m_smallestStep = kInfinity;
    for (int i = 0; i < m; ++i) {
        const double value = std::fabs(x[i]);
        const double time = std::fabs(t[i]);
        if (!(value <= kLargestValue) || (value != 0.0 && value < kSmallestValue))
            return false;
        if (!(time <= kLatestTime) || (time != 0.0 && time < kSmallestValue))
            return false;
        if (i > 0) {
            if (!(t[i] >= t[i - 1]))
                return false;
            if (t[i] > t[i - 1])
                m_smallestStep = std::min(m_smallestStep, t[i] - t[i - 1]);
        }
        m_largestValue = std::max(m_largestValue, value);
        m_largestTime = std::max(m_largestTime, time);
    }

    m_groupStart.resize(std::size_t(m));
    m_equalTimes = 0;
    for (int i = 0; i < m; ++i) {
        m_groupStart[std::size_t(i)]
            = i > 0 && t[i] == t[i - 1] ? m_groupStart[std::size_t(i - 1)] : i;
        m_equalTimes += i - m_groupStart[std::size_t(i)];
    }

    // Rising and falling pairs: each time group against the groups before it, by value rank
    // (equal values share the rank of the first of them).
    m_sortedKeys.assign(x, x + m);
    std::sort(m_sortedKeys.begin(), m_sortedKeys.end());
    m_pointAt.resize(std::size_t(m));
    for (int i = 0; i < m; ++i)
        m_pointAt[std::size_t(i)]
            = int(std::lower_bound(m_sortedKeys.begin(), m_sortedKeys.end(), x[i])
                - m_sortedKeys.begin());
    treeClear(m_tree, m);
    m_rising = 0;
    m_falling = 0;
    for (int g = 0; g < m;) {
        int e = g;
        while (e < m && m_groupStart[std::size_t(e)] == g)
            ++e;
        for (int l = g; l < e; ++l) {
            const int rank = m_pointAt[std::size_t(l)];
            m_rising += treePrefix(m_tree, rank);
            m_falling += g - treePrefix(m_tree, rank + 1);
        }
        for (int l = g; l < e; ++l)
            treeAdd(m_tree, m_pointAt[std::size_t(l)]);
        g = e;
    }
    m_zeros = m_n - m_rising - m_falling;
    m_random = 0x9e3779b97f4a7c15ULL ^ std::uint64_t(m);
    return true;
}

double SlopeOrder::slope(int i, int j) const
{
    // The expression and its order of rounding are those of the list of all pairs.
    if (m_t[i] == m_t[j])
        return 0.0;
    const double difference = m_x[j] - m_x[i];
    return (1.0 / (m_t[j] - m_t[i])) * difference;
}

// Slopes below s, exactly. With keys k = x - s t (each within u (|s t| + |k|) of its value,
// u the rounding unit), a pair i < j of different times has slope(i, j) < s exactly when
// key(i) > key(j) in real numbers. Where key(i) exceeds key(j) + T, T = 5u (largest |k| +
// |s| largest |t|) + 10u largest |x|, the real keys differ by more than 8u largest |x|,
// which is more than the rounding of the computed slope (4u of the real one, whose size
// times t(j) - t(i) is at most 2 largest |x|) can bridge: the computed slope is below s
// too. The pairs within T are decided by their computed slope.
long long SlopeOrder::countBelow(double s)
{
    if (s == 0.0)
        return m_falling;
    if (s == kInfinity)
        return m_n;
    if (s == -kInfinity)
        return 0;
    const int m = m_m;
    m_keys.resize(std::size_t(m));
    double largestKey = 0.0;
    for (int i = 0; i < m; ++i) {
        m_keys[std::size_t(i)] = m_x[i] - s * m_t[i];
        largestKey = std::max(largestKey, std::fabs(m_keys[std::size_t(i)]));
    }
    const double tolerance
        = kUnit * (5.0 * (largestKey + std::fabs(s) * m_largestTime) + 10.0 * m_largestValue)
        + kTiny;
    m_keyed.resize(std::size_t(m));
    for (int i = 0; i < m; ++i)
        m_keyed[std::size_t(i)] = {m_keys[std::size_t(i)], i};
    std::sort(m_keyed.begin(), m_keyed.end());
    m_byKey.resize(std::size_t(m));
    m_sortedKeys.resize(std::size_t(m));
    m_pointAt.resize(std::size_t(m)); // here: each point's position in key order
    for (int p = 0; p < m; ++p) {
        m_sortedKeys[std::size_t(p)] = m_keyed[std::size_t(p)].first;
        m_byKey[std::size_t(p)] = m_keyed[std::size_t(p)].second;
        m_pointAt[std::size_t(m_keyed[std::size_t(p)].second)] = p;
    }
    treeClear(m_tree, m);
    long long below = s > 0 ? m_equalTimes : 0;
    const auto first = m_sortedKeys.begin();
    for (int g = 0; g < m;) {
        int e = g;
        while (e < m && m_groupStart[std::size_t(e)] == g)
            ++e;
        for (int l = g; l < e; ++l) {
            const double key = m_keys[std::size_t(l)];
            const int high
                = int(std::upper_bound(first, m_sortedKeys.end(), key + tolerance) - first);
            const int low
                = int(std::lower_bound(first, m_sortedKeys.end(), key - tolerance) - first);
            below += g - treePrefix(m_tree, high); // the earlier points keyed above key + T
            for (int p = low; p < high; ++p) {
                const int k = m_byKey[std::size_t(p)];
                if (k < g && slope(k, l) < s)
                    ++below;
            }
        }
        for (int l = g; l < e; ++l)
            treeAdd(m_tree, m_pointAt[std::size_t(l)]);
        g = e;
    }
    return below;
}

// The points in the order of their keys at a bracket end: at -inf by time, at +inf by time
// backwards, at 0 by value (equal values earlier or later point first), else by x - s t.
void SlopeOrder::orderAt(const Bound& bound, std::vector<int>& order)
{
    const int m = m_m;
    order.resize(std::size_t(m));
    std::iota(order.begin(), order.end(), 0);
    if (bound.s == -kInfinity)
        return;
    if (bound.s == kInfinity) {
        std::reverse(order.begin(), order.end());
        return;
    }
    if (bound.s == 0.0) {
        if (bound.laterFirst)
            std::reverse(order.begin(), order.end());
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return m_x[a] < m_x[b]; });
        return;
    }
    m_keyed.resize(std::size_t(m));
    for (int i = 0; i < m; ++i)
        m_keyed[std::size_t(i)] = {m_x[i] - bound.s * m_t[i], i};
    std::sort(m_keyed.begin(), m_keyed.end());
    for (int p = 0; p < m; ++p)
        order[std::size_t(p)] = m_keyed[std::size_t(p)].second;
}

bool SlopeOrder::selectInBracket(const Bound& low, const Bound& high, long long below,
    long long upTo, std::span<const long long> ranks, std::span<double> values)
{
    // Ends moved outwards by more than any pair's rounding of key and slope, so that every
    // pair whose slope lies in [low, high) is an inversion between the two orders; an end
    // that would cross 0 stops at 0, where the keys are the values themselves.
    const auto widened = [&](const Bound& end, double direction) {
        if (!std::isfinite(end.s) || end.s == 0.0)
            return end;
        const double keyRoom
            = kUnit * (15.0 * m_largestValue + 10.0 * std::fabs(end.s) * m_largestTime) + kTiny;
        const double room = 4.0 * keyRoom / m_smallestStep + 16.0 * kUnit * std::fabs(end.s);
        const double moved = end.s + direction * room;
        if ((moved > 0) != (end.s > 0) || moved == 0.0)
            return Bound {0.0, end.s > 0};
        return Bound {moved, false};
    };
    orderAt(widened(high, 1.0), m_order);
    const int m = m_m;
    m_rankHigh.resize(std::size_t(m));
    for (int p = 0; p < m; ++p)
        m_rankHigh[std::size_t(m_order[std::size_t(p)])] = p;
    orderAt(widened(low, -1.0), m_order);
    m_merge.resize(std::size_t(2 * m));
    int* const seq = m_merge.data();
    m_pointAt.resize(std::size_t(m));
    for (int p = 0; p < m; ++p) {
        const int point = m_order[std::size_t(p)];
        seq[p] = m_rankHigh[std::size_t(point)];
        m_pointAt[std::size_t(seq[p])] = point;
    }
    const bool aboveZero = low.s == 0.0 && low.laterFirst; // the bracket is (0, high)
    m_inside.clear();
    auto inversion = [&](int rankA, int rankB) {
        int i = m_pointAt[std::size_t(rankA)];
        int j = m_pointAt[std::size_t(rankB)];
        if (i > j)
            std::swap(i, j);
        if (m_t[i] == m_t[j])
            return;
        const double value = slope(i, j);
        if ((aboveZero ? value > 0.0 : value >= low.s) && value < high.s)
            m_inside.push_back(value);
    };
    listInversions(seq, seq + m, m, inversion);
    if (static_cast<long long>(m_inside.size()) != upTo - below)
        return false;

    // Ascending ranks on shrinking ranges, as in a selection among all slopes.
    auto from = m_inside.begin();
    for (std::size_t r = 0; r < ranks.size(); ++r) {
        const long long at = ranks[r] - below - 1;
        if (at < 0 || at >= static_cast<long long>(m_inside.size()))
            return false;
        const auto nth = m_inside.begin() + at;
        if (nth < from)
            return false;
        std::nth_element(from, nth, m_inside.end());
        values[r] = *nth;
        from = nth + 1;
    }
    return true;
}

// Sorted slopes of a random sample of pairs, those of one sign only. The draws are
// uniform over all pairs; enough of them are made that about 2m fall in the class.
void SlopeOrder::sampleClass(bool positive, std::vector<double>& sample)
{
    sample.clear();
    const long long classSize = positive ? m_rising : m_falling;
    const long long wanted = std::clamp<long long>(m_m, 48, 200);
    const long long draws
        = std::min<long long>(wanted * m_n / std::max<long long>(classSize, 1) + 1, 8 * wanted);
    const std::uint64_t points = std::uint64_t(m_m);
    for (long long d = 0; d < draws; ++d) {
        // xorshift64*: any sequence serves, the result does not depend on it.
        m_random ^= m_random >> 12;
        m_random ^= m_random << 25;
        m_random ^= m_random >> 27;
        const std::uint64_t r = m_random * 0x2545f4914f6cdd1dULL;
        int i = int(((r >> 32) * points) >> 32);
        int j = int(((r & 0xffffffffULL) * points) >> 32);
        if (i == j)
            continue;
        if (i > j)
            std::swap(i, j);
        const double value = slope(i, j);
        if (positive ? value > 0.0 : value < 0.0)
            sample.push_back(value);
    }
    std::sort(sample.begin(), sample.end());
}

bool SlopeOrder::select(std::span<const long long> ranks, std::span<double> values)
{
    const long long zerosFrom = m_falling; // ranks (zerosFrom, zerosTo] are slopes of 0
    const long long zerosTo = m_falling + m_zeros;
    std::size_t r = 0;
    // Falling class, zeros, rising class, in rank order.
    for (int part = 0; part < 3; ++part) {
        std::size_t end = r;
        while (end < ranks.size()
            && (part == 0       ? ranks[end] <= zerosFrom
                    : part == 1 ? ranks[end] <= zerosTo
                                : true))
            ++end;
        if (end == r)
            continue;
        if (part == 1) {
            std::fill(
                values.begin() + std::ptrdiff_t(r), values.begin() + std::ptrdiff_t(end), 0.0);
            r = end;
            continue;
        }
        const bool positive = part == 2;
        const long long classSize = positive ? m_rising : m_falling;
        const long long classFrom = positive ? zerosTo : 0; // slopes below the class
        const Bound classLow = positive ? Bound {0.0, true} : Bound {-kInfinity, false};
        const Bound classHigh = positive ? Bound {kInfinity, false} : Bound {0.0, false};
        const long long classTo = positive ? m_n : m_falling;

        if (classSize <= kWholeClassPerPoint * m_m) {
            if (!selectInBracket(classLow, classHigh, classFrom, classTo, ranks.subspan(r, end - r),
                    values.subspan(r, end - r)))
                return false;
            r = end;
            continue;
        }

        sampleClass(positive, m_sample);
        const double drawn = double(m_sample.size());
        // Each rank's bracket in sample positions; brackets that overlap are merged.
        while (r < end) {
            auto positionsOf = [&](long long rank, long long& from, long long& to) {
                const double q = double(rank - classFrom) / double(classSize);
                const double centre = q * drawn;
                const double spread = 2.5 * std::sqrt(drawn * q * (1.0 - q)) + 2.0;
                from = static_cast<long long>(std::floor(centre - spread));
                to = static_cast<long long>(std::ceil(centre + spread));
            };
            // A count costs about as much as listing kListingPerCount pairs a point: a
            // bracket reaches to the class's end, and takes in the next rank's, when that
            // lists fewer pairs than a count would cost.
            const double pairsPerPosition = double(classSize) / std::max(drawn, 1.0);
            const double countCost = double(kListingPerCount * m_m);
            long long from = 0;
            long long to = 0;
            positionsOf(ranks[r], from, to);
            std::size_t last = r + 1;
            while (last < end) {
                long long nextFrom = 0;
                long long nextTo = 0;
                positionsOf(ranks[last], nextFrom, nextTo);
                if (double(nextFrom - to) * pairsPerPosition > countCost)
                    break;
                to = std::max(to, nextTo);
                ++last;
            }
            if (double(from) * pairsPerPosition <= countCost)
                from = -1;
            if ((drawn - double(to)) * pairsPerPosition <= countCost)
                to = static_cast<long long>(m_sample.size());
            Bound low = from >= 0 && from < static_cast<long long>(m_sample.size())
                ? Bound {m_sample[std::size_t(from)], false}
                : classLow;
            Bound high = classHigh;
            if (to >= 0 && to < static_cast<long long>(m_sample.size())) {
                // Past the sample slopes equal to the one at `to`, so a run of ties stays whole.
                const auto above
                    = std::upper_bound(m_sample.begin(), m_sample.end(), m_sample[std::size_t(to)]);
                if (above != m_sample.end())
                    high = Bound {*above, false};
            }
            const long long firstRank = ranks[r];
            const long long lastRank = ranks[last - 1];
            long long below = low.s == classLow.s ? classFrom : countBelow(low.s);
            if (below >= firstRank) {
                low = classLow;
                below = classFrom;
            }
            long long upTo = high.s == classHigh.s ? classTo : countBelow(high.s);
            if (upTo < lastRank) {
                high = classHigh;
                upTo = classTo;
            }
            if (!selectInBracket(low, high, below, upTo, ranks.subspan(r, last - r),
                    values.subspan(r, last - r)))
                return false;
            r = last;
        }
    }
    return true;
}

} // namespace PairwiseSlopes
