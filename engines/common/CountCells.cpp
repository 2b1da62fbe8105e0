// CountCells: count cells and exact sums of counts.
#include "engines/common/CountCells.h"

#include "engines/common/FixedColumns.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace CountCells {

namespace {

// The most digits a sum's units hold in every case: 10^38 < 2^127.
constexpr int kMostUnitDigits = 38;

constexpr auto kPowers = [] {
    struct Powers {
        Int128 of[kMostUnitDigits + 1] {};
    } p;
    p.of[0] = 1;
    for (int i = 1; i <= kMostUnitDigits; ++i)
        p.of[i] = p.of[i - 1] * 10;
    return p;
}();

// value x 10^k, false (value untouched) when that does not fit.
[[nodiscard]] bool scale(Int128& value, int k)
{
    if (k == 0)
        return true;
    if (k < 0 || k > kMostUnitDigits)
        return false;
    Int128 scaled = 0;
    if (__builtin_mul_overflow(value, kPowers.of[k], &scaled))
        return false;
    value = scaled;
    return true;
}

// The shortest decimal of a finite count as d.ddde±x: its digits and exponent.
struct Scientific {
    char digits[24];
    int digitCount = 0;
    int exponent = 0;
    bool negative = false;
};

[[nodiscard]] Scientific scientificOf(double count)
{
    char buffer[64];
    const auto written
        = std::to_chars(buffer, buffer + sizeof buffer, count, std::chars_format::scientific);
    const std::string_view text(buffer, std::size_t(written.ptr - buffer));
    Scientific s;
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] == '-')
            s.negative = true;
        else if (text[i] >= '0' && text[i] <= '9' && s.digitCount < int(sizeof s.digits))
            s.digits[s.digitCount++] = text[i];
    }
    std::string_view exponentText = text.substr(e + 1);
    if (exponentText.starts_with('+'))
        exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), s.exponent);
    return s;
}

// The decimal text of units x 10^-decimals, trailing zeros after the point dropped.
[[nodiscard]] std::string decimalText(Int128 units, int decimals)
{
    const bool negative = units < 0;
    // The magnitude as digits, the last first; the lowest value has no positive twin, so
    // each digit is taken from the signed remainder.
    char reversed[48];
    int n = 0;
    Int128 rest = units;
    do {
        const int digit = int(rest % 10);
        reversed[n++] = char('0' + (digit < 0 ? -digit : digit));
        rest /= 10;
    } while (rest != 0);
    while (n <= decimals)
        reversed[n++] = '0'; // "0.0…" in front of a value below 1
    int dropped = 0;
    while (dropped < decimals && reversed[dropped] == '0')
        ++dropped;
    std::string text;
    if (negative && !(n - dropped == 1 && reversed[dropped] == '0'))
        text.push_back('-');
    for (int i = n - 1; i >= dropped; --i) {
        text.push_back(reversed[i]);
        if (i == decimals && i > dropped)
            text.push_back('.');
    }
    return text;
}

void appendRightAligned(std::string& out, std::string_view text, int width)
{
    if (int(text.size()) < width)
        out.append(std::size_t(width) - text.size(), ' ');
    out.append(text);
}

} // namespace

int decimalsOf(double count)
{
    if (!std::isfinite(count) || count == std::trunc(count))
        return 0;
    const Scientific s = scientificOf(count);
    return std::max(0, s.digitCount - 1 - s.exponent);
}

CountDecimal decimalOf(double count)
{
    if (!std::isfinite(count) || count == std::trunc(count))
        return {};
    // A count with decimals is below 2^52: its shortest decimal has at most 17 digits.
    const Scientific s = scientificOf(count);
    CountDecimal decimal;
    for (int i = 0; i < s.digitCount; ++i)
        decimal.digits = decimal.digits * 10 + (s.digits[i] - '0');
    if (s.negative)
        decimal.digits = -decimal.digits;
    decimal.decimals = std::max(0, s.digitCount - 1 - s.exponent);
    return decimal;
}

void CountSum::addSlowly(double count, CountDecimal decimal)
{
    const auto giveUp = [&] {
        m_approximate = slowValue() + count;
        m_exact = false;
    };
    if (!m_exact || decimal.decimals > kMostUnitDigits) {
        if (m_exact)
            giveUp(); // a count of more decimals than the units hold
        else
            m_approximate += count;
        decimals = std::max(decimals, decimal.decimals);
        return;
    }
    Int128 units = decimal.digits;
    if (decimal.decimals == 0) {
        // A whole count (or no number at all) from its double: exact below 2^127.
        if (!(std::fabs(count) < 0x1p127)) {
            giveUp();
            return;
        }
        units = Int128(count);
    }
    if (decimal.decimals > decimals) {
        if (!scale(m_units, decimal.decimals - decimals)) {
            giveUp();
            decimals = decimal.decimals;
            return;
        }
        decimals = decimal.decimals;
    } else if (!scale(units, decimals - decimal.decimals)) {
        giveUp();
        return;
    }
    Int128 sum = 0;
    if (__builtin_add_overflow(m_units, units, &sum)) {
        giveUp();
        return;
    }
    m_units = sum;
}

double CountSum::slowValue() const
{
    if (!m_exact)
        return m_approximate;
    // Both the units and the power of ten are doubles exactly there: the quotient is the
    // nearest double.
    static constexpr double kDoublePowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (m_units > -kExactDoubles && m_units < kExactDoubles && decimals < 23)
        return double(std::int64_t(m_units)) / kDoublePowers[decimals];
    // The nearest double read from the exact decimal.
    const std::string text = decimalText(m_units, decimals);
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

void appendCount(std::string& out, double count, int width)
{
    if (!std::isfinite(count)) {
        out.append(std::size_t(std::max(width, 0)), '*');
        return;
    }
    // Whole numbers in the range of the integer fields are written by them, byte for byte.
    if (count == std::trunc(count) && std::fabs(count) < 9.0e18) {
        FixedColumns::appendInteger(
            out, static_cast<long long>(count), width, 0, FixedColumns::Overflow::Widen);
        return;
    }
    // The shortest decimal, with no exponent: any finite double has at most 309 digits
    // before the point and 1074 after it.
    char buffer[1500];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, count,
        std::chars_format::fixed, count == std::trunc(count) ? 0 : decimalsOf(count));
    std::string_view text(buffer, std::size_t(written.ptr - buffer));
    if (text == "-0")
        text = "0";
    appendRightAligned(out, text, width);
}

void appendCount(std::string& out, const CountSum& sum, int width)
{
    if (!sum.exact()) {
        out.append(std::size_t(std::max(width, 0)), '*');
        return;
    }
    const Int128 units = sum.units();
    // Whole sums in the range of the integer fields are written by them, byte for byte.
    constexpr Int128 kIntegerFields = Int128(9000000000000000000LL);
    if (sum.decimals == 0 && units > -kIntegerFields && units < kIntegerFields) {
        FixedColumns::appendInteger(
            out, static_cast<long long>(units), width, 0, FixedColumns::Overflow::Widen);
        return;
    }
    appendRightAligned(out, decimalText(units, sum.decimals), width);
}

std::string countCell(double count, int width)
{
    std::string out;
    appendCount(out, count, width);
    return out;
}

std::string countCell(const CountSum& sum, int width)
{
    std::string out;
    appendCount(out, sum, width);
    return out;
}

} // namespace CountCells
