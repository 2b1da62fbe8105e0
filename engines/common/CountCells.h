// CountCells: the numbers of AEs and at risk as the table cells show them, one report's
// count or a sum of counts, and the sums themselves.
//
// A count is a double as the study stores it (data.in carries its shortest exact decimal).
// A cell shows a whole number as its digits, exactly as an Iw field writes it, and any other
// count with the decimals it needs: one report's count as its shortest exact decimal (0.25,
// 999.5, 1164.113), a sum with no more decimals than the most its counts have, so that the
// binary noise of the addition (0.1 + 0.2 is 0.30000000000000004 in binary) never shows:
// 0.1 + 0.2 is "0.3", 0.25 + 0.75 is "1". Trailing zeros are dropped. A cell is right-aligned
// in its width and written whole when wider; an infinity or NaN (a sum beyond the doubles)
// fills the width with asterisks.
#pragma once

#include <algorithm>
#include <string>

namespace CountCells {

// The decimals of the shortest decimal that reads back as `count`: 0 for a whole number
// (and for an infinity or NaN), 2 for 0.25, 24 for 1.2345e-20.
int decimalsOf(double count);

// A sum of counts in the order they are added: the sum of the stored values and the most
// decimals any of them needs.
struct CountSum {
    double value = 0.0; // the sum of the counts as stored
    int decimals = 0;   // the most decimals of a count added (decimalsOf)

    void add(double count) { add(count, decimalsOf(count)); }
    // `countDecimals` is decimalsOf(count), worked out beforehand.
    void add(double count, int countDecimals)
    {
        value += count;
        decimals = std::max(decimals, countDecimals);
    }
};

// Appends the cell of a value with at most `decimals` decimals (see above), right-aligned
// in `width` columns and wider when it needs more.
void appendCount(std::string& out, double value, int decimals, int width);
// One report's count: appendCount with the count's own decimals.
void appendCount(std::string& out, double count, int width);
// The same as strings.
std::string countCell(double value, int decimals, int width);
std::string countCell(double count, int width);
inline std::string countCell(const CountSum& sum, int width)
{
    return countCell(sum.value, sum.decimals, width);
}

} // namespace CountCells
