// CountCells: count cells and sums of counts.
#include "engines/common/CountCells.h"

#include "engines/common/FixedColumns.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace CountCells {

int decimalsOf(double count)
{
    if (!std::isfinite(count) || count == std::trunc(count))
        return 0;
    // The shortest form as d.ddde-xx: its digits after the first, moved by the exponent.
    char buffer[64];
    const auto written
        = std::to_chars(buffer, buffer + sizeof buffer, count, std::chars_format::scientific);
    const std::string_view text(buffer, std::size_t(written.ptr - buffer));
    const std::size_t e = text.find('e');
    int digits = 0;
    for (std::size_t i = 0; i < e; ++i)
        digits += text[i] >= '0' && text[i] <= '9';
    std::string_view exponentText = text.substr(e + 1);
    if (exponentText.starts_with('+'))
        exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    return std::max(0, digits - 1 - exponent);
}

void appendCount(std::string& out, double value, int decimals, int width)
{
    if (!std::isfinite(value)) {
        out.append(std::size_t(std::max(width, 0)), '*');
        return;
    }
    // Whole numbers in the range of the integer fields are written by them, byte for byte.
    if (value == std::trunc(value) && std::fabs(value) < 9.0e18) {
        FixedColumns::appendInteger(
            out, static_cast<long long>(value), width, 0, FixedColumns::Overflow::Widen);
        return;
    }
    // Any other finite double has at most 309 digits before the point and 1074 after it.
    char buffer[1500];
    const int shown = value == std::trunc(value) ? 0 : std::min(decimals, decimalsOf(value));
    const auto written = std::to_chars(
        buffer, buffer + sizeof buffer, value, std::chars_format::fixed, std::max(shown, 0));
    std::string_view text(buffer, std::size_t(written.ptr - buffer));
    if (text.find('.') != std::string_view::npos) {
        text.remove_suffix(text.size() - 1 - text.find_last_not_of('0'));
        if (text.ends_with('.'))
            text.remove_suffix(1);
    }
    if (text == "-0")
        text = "0";
    if (int(text.size()) < width)
        out.append(std::size_t(width) - text.size(), ' ');
    out.append(text);
}

void appendCount(std::string& out, double count, int width)
{
    appendCount(out, count, decimalsOf(count), width);
}

std::string countCell(double value, int decimals, int width)
{
    std::string out;
    appendCount(out, value, decimals, width);
    return out;
}

std::string countCell(double count, int width)
{
    return countCell(count, decimalsOf(count), width);
}

} // namespace CountCells
