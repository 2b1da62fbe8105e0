// LimitsFile: the records of limits.in.
#include "engines/common/LimitsFile.h"

#include "engines/common/FixedColumns.h"

#include <charconv>
#include <cmath>

namespace LimitsFile {

using FixedColumns::RecordLayout;

namespace {

constexpr int kRateWidth = 20;

// A rate in its 20 columns: as F20.4 where it fits (below 10^15), else with a power of ten
// ("1.00000000000000e20"), a blank before it and as many significant digits as the columns
// then hold (15 for a positive rate below 10^100, 14 for a negative one), which the F20.4
// read takes as well. Only an infinity or NaN is asterisks.
void appendRate(std::string& out, double rate)
{
    const std::string fixed = FixedColumns::formatReal(rate, kRateWidth, 4);
    if (fixed.front() != '*' || !std::isfinite(rate)) {
        out += fixed;
        return;
    }
    for (int decimals = 16; decimals >= 0; --decimals) {
        char buffer[40];
        const auto r = std::to_chars(
            buffer, buffer + sizeof buffer, rate, std::chars_format::scientific, decimals);
        if (r.ec != std::errc())
            break;
        // The power of ten without its plus sign and leading zeros: "e+20" is "e20".
        std::string text(buffer, r.ptr);
        const std::size_t e = text.find('e');
        std::size_t digit = e + 1;
        if (text[digit] == '+')
            text.erase(digit, 1);
        else if (text[digit] == '-')
            ++digit;
        while (digit + 1 < text.size() && text[digit] == '0')
            text.erase(digit, 1);
        if (text.size() < std::size_t(kRateWidth)) {
            out.append(std::size_t(kRateWidth) - text.size(), ' ');
            out += text;
            return;
        }
    }
    out += fixed;
}

} // namespace

std::string fullRecord(long long adverseEvent, long long comparator, const LimitsRecord& record)
{
    static const RecordLayout indexes("(2I4)");
    static const RecordLayout rest("(1X,A13,I4)");
    std::string line = FixedColumns::formatRecord(indexes, {adverseEvent, comparator});
    appendRate(line, record.limitRate);
    appendRate(line, record.comparatorRate);
    FixedColumns::appendRecord(line, rest, {record.method, record.exceedance});
    return line;
}

std::string shortRecord(long long adverseEvent, long long comparator)
{
    static const RecordLayout layout("(2I4)");
    return FixedColumns::formatRecord(layout, {adverseEvent, comparator});
}

LimitsRecord readLimitsRecord(std::string_view line)
{
    // The indexes are taken as text: they are not used, and asterisks must not stop the read.
    static const RecordLayout layout("(2A4,2F20.4,1X,A13,I4)");
    thread_local std::vector<FixedColumns::FieldValue> values;
    FixedColumns::readRecord(line, layout, values);
    return LimitsRecord {values[2].real, values[3].real, values[4].text, values[5].integer};
}

} // namespace LimitsFile
