// CountCells: the numbers of AEs and at risk as the table cells show them, one report's
// count or a sum of counts, and the sums themselves.
//
// A count is a double as the study stores it (data.in carries its shortest exact decimal),
// and it stands for that decimal: 0.1 is one tenth, 1e20 is a one and twenty zeros. A sum
// of counts is the exact sum of those decimals, kept as a whole number of units of its
// smallest decimal in 128 bits: 1e20 + 1 is 100000000000000000001, 0.1 + 0.2 is 0.3, and
// 0.1 + 1e-20 is 0.10000000000000000001. That holds every sum of up to 38 digits, its
// decimals counted. A sum that needs more (a count of 21 digits with one of 18 decimals, or
// counts beyond 10^38) cannot be kept exactly, and its cell says so with asterisks over
// its width rather than show a number that is not the sum; its rates and limits are
// worked out from the sum to a double's precision.
//
// A cell shows a whole number as its digits, exactly as an Iw field writes it, and any
// other count with the decimals it needs: one report's count as its shortest exact
// decimal (0.25, 999.5, 1164.113), a sum with its exact decimals, trailing zeros dropped
// (0.25 + 0.75 is "1"). A cell is right-aligned in its width and written whole when wider.
#pragma once

#include <cstdint>
#include <string>

namespace CountCells {

__extension__ using Int128 = __int128;

// The decimals of the shortest decimal that reads back as `count`: 0 for a whole number
// (and for an infinity or NaN), 2 for 0.25, 24 for 1.2345e-20.
[[nodiscard]] int decimalsOf(double count);

// A count as its shortest decimal: for a count with decimals, `digits` x 10^-`decimals`
// (0.25 is 25 and 2); a whole count has 0 decimals and is taken from its double.
struct CountDecimal {
    std::int64_t digits = 0;
    int decimals = 0;
};
[[nodiscard]] CountDecimal decimalOf(double count);

// A sum of counts in the order they are added.
class CountSum {
public:
    int decimals = 0; // the most decimals of a count added (decimalsOf)

    void add(double count) { add(count, decimalOf(count)); }
    // `decimal` is decimalOf(count), worked out beforehand.
    void add(double count, CountDecimal decimal)
    {
        Int128 sum = 0;
        if (decimal.decimals == 0 && decimals == 0 && m_exact && count > -0x1p62 && count < 0x1p62
            && !__builtin_add_overflow(m_units, Int128(std::int64_t(count)), &sum)) [[likely]] {
            m_units = sum;
            return;
        }
        addSlowly(count, decimal);
    }

    // Whether the sum is kept exactly (see above).
    [[nodiscard]] bool exact() const { return m_exact; }
    // The exact sum in units of 10^-decimals; valid while exact().
    [[nodiscard]] Int128 units() const { return m_units; }
    // The double nearest the exact sum, or the sum to a double's precision once it is no
    // longer exact: what rates, limits and comparisons work with.
    [[nodiscard]] double value() const
    {
        if (m_exact && decimals == 0 && m_units > -kExactDoubles && m_units < kExactDoubles)
            return double(std::int64_t(m_units));
        return slowValue();
    }

private:
    static constexpr Int128 kExactDoubles = Int128(1) << 53;
    void addSlowly(double count, CountDecimal decimal);
    [[nodiscard]] double slowValue() const;

    Int128 m_units = 0;
    bool m_exact = true;
    double m_approximate = 0.0; // the sum once it is no longer exact
};

// Appends the cell of a count (its own decimals) or of a sum, right-aligned in `width`
// columns and wider when it needs more; a sum that is not exact, and an infinite or NaN
// count, fill the width with asterisks.
void appendCount(std::string& out, double count, int width);
void appendCount(std::string& out, const CountSum& sum, int width);
// The same as strings.
[[nodiscard]] std::string countCell(double count, int width);
[[nodiscard]] std::string countCell(const CountSum& sum, int width);

} // namespace CountCells
