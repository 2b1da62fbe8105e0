// TrendTable: the content of trendMK.inf, the table the intra-drug engine consults for the
// Mann-Kendall test on 4 to 10 points.
//
// Row n - 3 (n = 4..10 points), column |S| + 1 (|S| = 0..45) holds T = 1 - P(S >= |S|),
// where P is the exact probability under the null hypothesis (no trend, no ties: all n!
// orders of the values equally likely) found by enumerating every order. 100 x T above the
// confidence level (95 or 99) then means an upward trend significant at that level. Values
// of |S| above n(n - 1)/2 cannot occur: P = 0 and T = 1.
#pragma once

#include <string>
#include <vector>

namespace TrendTable {

constexpr int kFewestPoints = 4;
constexpr int kMostPoints = 10;
constexpr int kLargestS = 45;

// For n points, the number of the n! orders with S = s, indexed by s + n(n - 1)/2.
[[nodiscard]] std::vector<long long> mannKendallCounts(int n);

// T = 1 - P(S >= s) for n points.
[[nodiscard]] double confidence(int n, int s);

// The whole file: seven records (46F7.4), each ended by CR LF.
[[nodiscard]] std::string fileText();

} // namespace TrendTable
