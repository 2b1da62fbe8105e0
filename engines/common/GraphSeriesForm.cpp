// GraphSeriesForm: series lines in the engine's own form and in the shown form.
#include "engines/common/GraphSeriesForm.h"

#include "engines/common/EngineInputs.h"
#include "engines/common/FixedColumns.h"

#include <algorithm>
#include <cstdio>

namespace GraphSeriesForm {

namespace {

[[nodiscard]] bool isBlank(char c)
{
    // The six bytes the C locale counts as white space, tested directly so no byte needs a cast or
    // a locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

[[nodiscard]] char lower(char c)
{
    // Folds only ASCII capitals; every other byte, including those above 127, stays as it is.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The names are ASCII: a byte above it never folds to one of theirs.
[[nodiscard]] bool sameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return lower(x) == lower(y);
    });
}

} // namespace

int statusSlot(std::string_view label)
{
    // Slots count from 1 so that 0 can mean no status; an empty label matches the first empty name
    // and gets slot 8.
    for (std::size_t s = 0; s < kStatuses.size(); ++s)
        if (sameLetters(label, kStatuses[s].name))
            return int(s) + 1;
    return 0;
}

std::string_view trimmed(std::string_view line)
{
    while (!line.empty() && isBlank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back()))
        line.remove_suffix(1);
    return line;
}

std::string countsLine(int seriesCount, int topCode)
{
    char text[40];
    // For example countsLine(3, 9) gives eleven blanks, 3, eleven blanks, 9 and CR LF: 26
    // characters, well inside the buffer even for the widest int.
    const int n = std::snprintf(text, sizeof text, "%12d%12d\r\n", seriesCount, topCode);
    return std::string(text, std::size_t(n));
}

std::string_view statusFields(int slot)
{
    // The ten texts are built once, on the first call; slot 1 reads "   1  17   0" and CR LF.
    static const std::array<std::string, kStatuses.size()> fields = [] {
        std::array<std::string, kStatuses.size()> texts;
        for (std::size_t s = 0; s < kStatuses.size(); ++s) {
            char text[32];
            const int n = std::snprintf(text, sizeof text, "%4d%4d%4d\r\n", int(s) + 1,
                kStatuses[s].symbolCode, kStatuses[s].flag);
            texts[s] = std::string(text, std::size_t(n));
        }
        return texts;
    }();
    // The slot must be 1 to 10, which every nonzero answer of statusSlot is.
    return fields[std::size_t(slot - 1)];
}

void writeSeries(EngineTextWriter& out, const std::string_view* labels, int count, bool shown)
{
    if (!shown) {
        out.writeLine(FixedColumns::freeFormatLine(static_cast<long long>(count)));
        for (int i = 0; i < count; ++i)
            out.writeLine(FixedColumns::freeFormatLine(labels[i]));
        return;
    }
    // The highest symbol code is always written as kLowestTopCode, since these blocks carry none
    // above it.
    out.writeText(countsLine(count, kLowestTopCode));
    for (int i = 0; i < count; ++i) {
        const std::string_view label = trimmed(labels[i]);
        const int slot = statusSlot(label);
        if (slot == 0) {
            out.writeLine(label);
            continue;
        }
        // Label, padding and fields go straight into the buffer to share one line; a label longer
        // than 16 is not cut.
        out.text() += label;
        if (label.size() < std::size_t(kLabelWidth))
            out.text().append(std::size_t(kLabelWidth) - label.size(), ' ');
        out.writeText(statusFields(slot));
    }
}

bool writeStamp(EngineTextWriter& out, const std::string& folder)
{
    EngineTextReader stamp = EngineTextReader::openOptional(folder + EngineInputs::kGraphStampFile);
    std::string_view line;
    // An empty first line counts as no stamp, and nothing is written.
    if (!stamp.readLine(line) || line.empty())
        return false;
    out.writeLine(line);
    return true;
}

} // namespace GraphSeriesForm
