// PairwiseSlopes: order statistics of the pairwise slopes of a series, found without
// forming every pair.
//
// Points i = 0..m-1 have times t[i] in ascending order (equal times allowed) and values
// x[i]. The slope of a pair i < j is (1 / (t[j] - t[i])) * (x[j] - x[i]) as the processor
// rounds it, and 0 when t[i] == t[j]; these n = m(m-1)/2 numbers are the ones whose order
// statistics are found, exactly as a sort of all of them would give them, ties included.
//
// Method: the slopes below, at and above 0 are counted from the values' order (a Fenwick
// tree over value ranks, the equal-time pairs left out), so a rank among the zeros needs no
// slope at all. Any other rank is bracketed between two slopes of a random sample of pairs;
// the number of slopes below a bracket end s comes from the order of the keys x - s t
// (slope(i, j) < s exactly when key(i) > key(j)): pairs whose keys differ by more than the
// keys' rounding, widened by the slope's own rounding, are counted by the tree, the few
// others by their slope as computed. The pairs inside a bracket are the inversions between
// the key orders at its two ends (widened likewise), listed by a merge sort and kept when
// their computed slope lies in the bracket; their number must equal the difference of the
// two counts, else select() refuses and the caller sorts every pair. Expected time
// O(m log m) plus the pairs in the brackets. Reference: Dillencourt, Mount and Netanyahu,
// "A randomized algorithm for slope selection" (1992), with the keys' rounding handled
// explicitly.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace PairwiseSlopes {

class SlopeOrder {
public:
    // Takes the points (kept by pointer until the next assign). False when they lie outside
    // what the selection is proven exact for: times not ascending, a value or time not
    // finite, or of a size where the rounding bounds could fail (a magnitude above 1e100 or
    // a nonzero one below 1e-100; times above 1e7).
    bool assign(const double* x, const double* t, int m);

    long long count() const { return m_n; }
    // Pairs of different times whose later value is higher, lower: Mann-Kendall's S is
    // rising() - falling().
    long long rising() const { return m_rising; }
    long long falling() const { return m_falling; }

    // The slopes of `ranks` (from 1, ascending, distinct) into `values`. False when a check
    // failed; the caller then sorts every pair.
    bool select(std::span<const long long> ranks, std::span<double> values);

private:
    // A bracket end: a slope, or 0 with the order of equal values given, or an infinity.
    struct Bound {
        double s = 0.0;
        bool laterFirst = false; // at s == 0: equal values ordered later point first
    };
    double slope(int i, int j) const; // i < j
    long long countBelow(double s);
    bool selectInBracket(const Bound& low, const Bound& high, long long below, long long upTo,
        std::span<const long long> ranks, std::span<double> values);
    void orderAt(const Bound& bound, std::vector<int>& order);
    void sampleClass(bool positive, std::vector<double>& sample);

    const double* m_x = nullptr;
    const double* m_t = nullptr;
    int m_m = 0;
    long long m_n = 0;
    long long m_rising = 0;
    long long m_falling = 0;
    long long m_equalTimes = 0; // pairs of equal times (slope 0 without a division)
    long long m_zeros = 0;      // all slopes of 0
    double m_largestValue = 0.0;
    double m_largestTime = 0.0;
    double m_smallestStep = 0.0; // least positive difference of neighbouring times
    std::uint64_t m_random = 0;

    std::vector<int> m_groupStart; // first point of each point's time group
    std::vector<double> m_keys;
    std::vector<std::pair<double, int>> m_keyed; // keys with their points, to sort
    std::vector<double> m_sortedKeys;
    std::vector<int> m_byKey; // points in key order
    std::vector<int> m_tree;  // Fenwick tree
    std::vector<int> m_order;
    std::vector<int> m_rankHigh;
    std::vector<int> m_pointAt;
    std::vector<int> m_merge;
    std::vector<double> m_inside;
    std::vector<double> m_sample;
};

} // namespace PairwiseSlopes
