// GraphFileWriter: axis labels and coordinate records of graph blocks.
#include "engines/common/GraphFileWriter.h"

#include "engines/common/FixedColumns.h"
#include "engines/common/ThreadScratch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

namespace GraphFileWriter {

namespace {

constexpr FixedColumns::Overflow kWhole = FixedColumns::Overflow::Widen;

const char* const kMonths[12]
    = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};

[[nodiscard]] std::string yearCell(int year)
{
    std::string cell = FixedColumns::formatInteger(year, 4);
    cell.append(kLabelCellWidth - 4, ' ');
    return cell;
}

[[nodiscard]] std::string textCell(const char* text)
{
    return FixedColumns::formatText(text, kLabelCellWidth);
}

} // namespace

void WriteValueAxisLabels(
    std::vector<std::string>& cells, double top, double bottom, int count, int cellWidth)
{
    // Neighbouring blocks mostly share their axes; the labels of the last call are kept.
    struct Memo {
        double top, bottom;
        int count, cellWidth;
        std::vector<std::string> cells;
    };
    thread_local std::optional<Memo> memo;
    if (memo && memo->top == top && memo->bottom == bottom && memo->count == count
        && memo->cellWidth == cellWidth) {
        cells = memo->cells;
        return;
    }
    cells.assign(std::size_t(std::max(count, 0)), std::string(std::size_t(cellWidth), ' '));
    if (count <= 0)
        return;
    const double range = top - bottom;
    for (int i = 0; i < count; ++i) {
        // Each label from the ends, never by steps taken one after another: at a top of
        // 5e22 every subtraction rounds by 2^23, and the bottom label would read 8388608
        // in place of 0. The ends are the top and bottom themselves.
        const int below = count - 1 - i; // steps of the label above the bottom
        const double value = i == 0 ? top
            : below == 0            ? bottom
                                    : bottom + range * below / (count - 1);
        // A label too wide for its field is written whole (a top of 10^9 and more per
        // 1000): the reader takes the label line as a whole, and the number is what tells
        // the user of a count entered wrong.
        std::string label;
        if (range >= 50) {
            FixedColumns::appendReal(label, value, 10, 0, kWhole);
        } else {
            FixedColumns::appendReal(label, value, 8, range >= 10 ? 1 : range >= 1 ? 2 : 4, kWhole);
            label += "  ";
        }
        cells[std::size_t(i)] = label.size() > std::size_t(cellWidth)
            ? label
            : FixedColumns::formatText(label, cellWidth);
    }
    memo = Memo {top, bottom, count, cellWidth, cells};
}

int WriteDateAxisLabels(
    int lastYear, int firstYear, std::vector<std::string>& lower, std::vector<std::string>& upper)
{
    struct Memo {
        int lastYear, firstYear, count;
        std::vector<std::string> lower, upper;
    };
    thread_local std::optional<Memo> memo;
    if (memo && memo->lastYear == lastYear && memo->firstYear == firstYear) {
        lower = memo->lower;
        upper = memo->upper;
        return memo->count;
    }
    const long long years = static_cast<long long>(lastYear) - firstYear + 1;
    // Months shown for each year when the axis spans two to six years.
    static const std::vector<int> monthsByYears[7]
        = {{}, {}, {0, 2, 4, 6, 8, 10}, {0, 3, 6, 9}, {0, 4, 8}, {0, 5}, {0, 5}};
    const std::string blank(kLabelCellWidth, ' ');
    int count = 0;
    std::vector<std::string> up;
    std::vector<std::string> low;
    if (years <= 1) {
        count = 12;
        for (const char* month : kMonths)
            up.push_back(textCell(month));
        low.assign(12, blank);
        low[0] = yearCell(firstYear);
    } else if (years <= 6) {
        const std::vector<int>& months = monthsByYears[years];
        for (int y = 0; y < years; ++y) {
            for (std::size_t m = 0; m < months.size(); ++m) {
                up.push_back(textCell(kMonths[months[m]]));
                low.push_back(m == 0 ? yearCell(firstYear + y) : blank);
            }
        }
        count = int(up.size());
    } else {
        const int every = years <= 10 ? 1 : years <= 20 ? 2 : 3;
        count = int((years + every - 1) / every);
        for (int i = 0; i < count; ++i)
            up.push_back(yearCell(firstYear + i * every));
        low.assign(std::size_t(count), blank);
    }
    up.push_back(blank);
    low.push_back(blank);
    memo = Memo {lastYear, firstYear, count, low, up};
    upper = std::move(up);
    lower = std::move(low);
    return count;
}

double ValueAxisTop(double value)
{
    if (value <= 0.001)
        return 0.001;
    // The members in ascending order, made once.
    static const std::array<double, 42> members = [] {
        static const double multipliers[3] = {1.0, 2.0, 5.0};
        std::array<double, 42> made {};
        std::size_t i = 0;
        for (int exponent = -3; exponent <= 10; ++exponent)
            for (double m : multipliers)
                // Negative powers by division, so 0.02 is the same double as the literal 0.02.
                made[i++]
                    = exponent < 0 ? m / std::pow(10.0, -exponent) : m * std::pow(10.0, exponent);
        return made;
    }();
    for (const double member : members)
        if (member >= value)
            return member;
    return value;
}

namespace {

void appendPoint(std::string& line, double x, double y, int symbol)
{
    FixedColumns::appendReal(line, x, 15, 6);
    FixedColumns::appendReal(line, y, 15, 6);
    line.append(2, ' ');
    FixedColumns::appendInteger(line, symbol, 2);
}

void appendLimit(std::string& line, double x, double y)
{
    FixedColumns::appendReal(line, x, 15, 6);
    FixedColumns::appendReal(line, y, 15, 6);
}

} // namespace

std::string pointLine(double x, double y, int symbol)
{
    std::string line;
    line.reserve(48);
    appendPoint(line, x, y, symbol);
    return line;
}

std::string limitLine(double x, double y)
{
    std::string line;
    line.reserve(30);
    appendLimit(line, x, y);
    return line;
}

void writePointLine(EngineTextWriter& out, double x, double y, int symbol)
{
    appendPoint(out.text(), x, y, symbol);
    out.endLine();
}

void writeLimitLine(EngineTextWriter& out, double x, double y)
{
    appendLimit(out.text(), x, y);
    out.endLine();
}

void writeSeriesLines(
    EngineTextWriter& out, const std::vector<double>& xs, const std::vector<double>& ys)
{
    static constexpr std::size_t kWidth = 15;
    // A point line (2F15.6,2X,I2) and a base line are formatted straight into their place
    // at the end of the text, which grows once for all of them; the symbol's end is fixed,
    // and so is the y of a base line, whose x is copied from its point line.
    static constexpr std::size_t kPointEnd = 6; // "   1" and CR LF
    static constexpr std::size_t kBaseEnd = kWidth + 6;
    static const std::array<char, kPointEnd> pointEnd = [] {
        std::string end(2, ' ');
        FixedColumns::appendInteger(end, 1, 2);
        end += "\r\n";
        std::array<char, kPointEnd> made {};
        std::memcpy(made.data(), end.data(), std::min(end.size(), kPointEnd));
        return made;
    }();
    static const std::array<char, kBaseEnd> baseEnd = [] {
        std::string end;
        FixedColumns::appendReal(end, 0.0, int(kWidth), 6);
        end.append(2, ' ');
        FixedColumns::appendInteger(end, 5, 2);
        end += "\r\n";
        std::array<char, kBaseEnd> made {};
        std::memcpy(made.data(), end.data(), std::min(end.size(), kBaseEnd));
        return made;
    }();
    constexpr std::size_t pointSize = 2 * kWidth + kPointEnd;
    constexpr std::size_t baseSize = kWidth + kBaseEnd;
    // The times of the points are the same few months in pair after pair: each thread
    // keeps the text of the times it formatted last, by their bits, so most x fields are
    // a copy of 15 bytes rather than a formatting.
    struct KnownX {
        std::uint64_t bits = 0;
        bool known = false;
        char text[kWidth];
    };
    static constexpr std::size_t kKnownXs = 512;
    std::array<KnownX, kKnownXs>& knownXs
        = threadScratch<std::array<KnownX, kKnownXs>, struct SeriesKnownXs>();
    const std::size_t count = xs.size();
    const std::size_t bytes = count * (pointSize + baseSize);
    // The lines are formatted into room of the thread's own, kept from pair to pair and
    // never filled beforehand (a string's resize would write zeros over every byte only
    // for them to be overwritten at once), then appended whole.
    struct Room {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };
    Room& room = threadScratch<Room, struct SeriesRoom>();
    if (room.size < bytes) {
        room.size = std::max(bytes, 2 * room.size);
        room.bytes.reset(new char[room.size]);
    }
    char* const points = room.bytes.get();
    char* const bases = points + count * pointSize;
    for (std::size_t i = 0; i < count; ++i) {
        char* const line = points + i * pointSize;
        const auto bits = std::bit_cast<std::uint64_t>(xs[i]);
        KnownX& known = knownXs[((bits * 0x9E3779B97F4A7C15u) >> 40) % kKnownXs];
        if (!known.known || known.bits != bits) {
            FixedColumns::writeReal(known.text, xs[i], int(kWidth), 6);
            known.bits = bits;
            known.known = true;
        }
        std::memcpy(line, known.text, kWidth);
        FixedColumns::writeReal(line + kWidth, ys[i], int(kWidth), 6);
        std::memcpy(line + 2 * kWidth, pointEnd.data(), kPointEnd);
    }
    for (std::size_t i = 0; i < count; ++i) {
        char* const line = bases + i * baseSize;
        std::memcpy(line, points + i * pointSize, kWidth);
        std::memcpy(line + kWidth, baseEnd.data(), kBaseEnd);
    }
    out.writeText(std::string_view(points, bytes));
}

void writeCells(EngineTextWriter& out, const std::vector<std::string>& cells)
{
    out.writeLine(FixedColumns::freeFormatLine(static_cast<long long>(cells.size())));
    writeCellLines(out, cells, int(cells.size()));
}

void writeCellLines(EngineTextWriter& out, const std::vector<std::string>& cells, int count)
{
    for (int i = 0; i < count && i < int(cells.size()); ++i) {
        // A free-format line: one blank, then the cell.
        out.text() += ' ';
        out.text().append(cells[std::size_t(i)]);
        out.endLine();
    }
}

namespace {

// The rendered axes of a thread's recent blocks: the tops of value axes come from a short
// series and the years of date axes from a few spans, so a handful of texts serve nearly
// every block.
struct AxisText {
    int count = 0; // the date axis's C
    std::string text;
};

template <typename Key> class AxisTexts {
public:
    const AxisText* find(const Key& key) const
    {
        for (const auto& [k, axis] : m_axes)
            if (k == key)
                return &axis;
        return nullptr;
    }
    const AxisText& add(const Key& key, AxisText axis)
    {
        if (m_axes.size() >= kMost)
            m_axes.clear();
        m_axes.emplace_back(key, std::move(axis));
        return m_axes.back().second;
    }

private:
    static constexpr std::size_t kMost = 64;
    std::vector<std::pair<Key, AxisText>> m_axes;
};

} // namespace

void writeValueAxis(EngineTextWriter& out, double top, double bottom, int count)
{
    thread_local AxisTexts<std::tuple<double, double, int>> axes;
    const std::tuple<double, double, int> key(top, bottom, count);
    const AxisText* axis = axes.find(key);
    if (!axis) {
        std::vector<std::string> cells;
        WriteValueAxisLabels(cells, top, bottom, count);
        EngineTextWriter made;
        writeCells(made, cells);
        axis = &axes.add(key, AxisText {0, made.take()});
    }
    out.writeText(axis->text);
}

int writeDateAxis(EngineTextWriter& out, int lastYear, int firstYear)
{
    thread_local AxisTexts<std::pair<int, int>> axes;
    const std::pair<int, int> key(lastYear, firstYear);
    const AxisText* axis = axes.find(key);
    if (!axis) {
        std::vector<std::string> lower;
        std::vector<std::string> upper;
        const int count = WriteDateAxisLabels(lastYear, firstYear, lower, upper);
        EngineTextWriter made;
        made.writeLine(FixedColumns::freeFormatLine(static_cast<long long>(count) + 1));
        writeCellLines(made, upper, count + 1);
        writeCellLines(made, lower, count + 1);
        axis = &axes.add(key, AxisText {count, made.take()});
    }
    out.writeText(axis->text);
    return axis->count;
}

} // namespace GraphFileWriter
