// InterTables: limits, table rows and limits records of the inter-drug comparison.
#include "engines/ostrel1/InterTables.h"

#include "engines/common/CountCells.h"
#include "engines/common/FixedColumns.h"
#include "engines/common/LimitsFile.h"
#include "engines/common/NumericRoutines.h"
#include "engines/common/TableFileWriter.h"

#include <algorithm>
#include <cmath>

namespace InterTables {

namespace {

using FixedColumns::RecordLayout;

constexpr double kZ = 1.645;
// Rates and limits are shown per thousand at risk.
constexpr double kPerThousand = 1000.0;
// The method text carried in every full limits.in record.
const char* const kMethod = "POISSON";
// The cells of a table row are divided by their marks, not by their columns: a number too
// wide for its field is written whole, so the table shows the file's own sums.
constexpr FixedColumns::Overflow kWhole = FixedColumns::Overflow::Widen;
// A count cell: eight columns, right-aligned (see CountCells), wider when it needs more.
constexpr int kCountWidth = 8;

[[nodiscard]] std::string countCell(const CountCells::CountSum& sum)
{
    return CountCells::countCell(sum, kCountWidth);
}

} // namespace

// Skips adverse events whose background is not compared, and pairs with nobody at risk. A count
// that is not a number also fails `> 0` and is skipped. For example, R = 50 and B = 1000 give q =
// 0.05, and the limit is taken from the background's S AEs scaled by that ratio.
void ComputeLimits(InterData& data)
{
    for (int i = 0; i < data.adverseEvents.size(); ++i) {
        if (!data.compared(i))
            continue;
        const BackgroundTotals& background = data.backgrounds[std::size_t(i)];
        for (int j = 0; j < data.comparators.size(); ++j) {
            PairTotals& p = data.pair(i, j);
            if (!(p.atRisk.value() > 0))
                continue;
            // compared() ensures B > 0, so the ratio exists.
            const double q = p.atRisk.value() / background.atRisk.value();
            p.limit = NumericRoutines::PoissonUpperLimit(background.aes.value(), q, kZ);
            p.hasLimit = true;
            // Exceedance needs C strictly above L; C equal to L is not flagged.
            p.exceedance = p.aes.value() > p.limit ? 1 : 0;
        }
    }
}

void BackgroundRecord::setDate(std::string_view month, std::string_view day, std::string_view year)
{
    // The fields are at most 2, 2 and 4 characters wide: the text always fits.
    std::size_t size = 0;
    const auto add = [&](std::string_view text) {
        // Each piece is clipped to the room left in dateText. For example, "01", "/", "02", "/",
        // "2020" fill 10 of its 11 characters.
        const std::size_t n = std::min(text.size(), sizeof dateText - size);
        std::copy_n(text.data(), n, dateText + size);
        size += n;
    };
    add(month);
    add("/");
    add(day);
    add("/");
    add(year);
    // The text need not be terminated; date() reads exactly dateSize characters.
    dateSize = static_cast<unsigned char>(size);
}

namespace {

void separator(std::string& out)
{
    out.append(TableFileWriter::kGroupSeparator);
    out.append("\r\n");
}

void rowEnd(std::string& out)
{
    out.append(TableFileWriter::kRowEnd);
    out.append("\r\n");
}

} // namespace

// Must run before BackgroundGroup, whose rows index these cells by adverse event and by background
// drug.
void FormatNameCells(InterData& data)
{
    data.adverseEventCells.clear();
    for (const std::string& name : data.adverseEvents.names)
        data.adverseEventCells.push_back(FixedColumns::formatText(name, 64));
    data.backgroundCells.clear();
    for (const std::string& name : data.background.names)
        data.backgroundCells.push_back(FixedColumns::formatText(name, 32));
}

// Quadratic scan: each drug maps to the lowest index with an equal name. For example, names A, B,
// A give 0, 1, 0.
std::vector<int> SameNameClasses(const EngineInputs::CodeNameList& background)
{
    std::vector<int> classes(background.names.size());
    for (std::size_t k = 0; k < classes.size(); ++k) {
        classes[k] = int(k);
        for (std::size_t first = 0; first < k; ++first)
            if (background.names[first] == background.names[k]) {
                classes[k] = int(first);
                break;
            }
    }
    return classes;
}

namespace {

// A row (A64,' & ',A32,' & ',A10,' & ',A8,' & ',A8), its names from the formatted cells and
// the report's counts as count cells.
void backgroundRow(std::string& out, const InterData& data, int ae, const BackgroundRecord& r)
{
    out.append(data.adverseEventCells[std::size_t(ae)]);
    out.append(" & ");
    // Drug numbers run from 1, cells from 0.
    out.append(data.backgroundCells[std::size_t(r.drug - 1)]);
    out.append(" & ");
    FixedColumns::appendText(out, r.date(), 10);
    out.append(" & ");
    CountCells::appendCount(out, r.aes, kCountWidth);
    out.append(" & ");
    CountCells::appendCount(out, r.atRisk, kCountWidth);
    rowEnd(out);
}

} // namespace

int BackgroundGroupCount(const InterData& data, bool adverseEventMajor)
{
    return adverseEventMajor ? data.adverseEvents.size() : data.background.size();
}

// Adverse-event major: the group is the adverse event, its records in data.in order, with a "-"
// line wherever the drug name changes. Adjacent records of two drugs sharing a name therefore stay
// together.
void BackgroundGroup(std::string& out, const InterData& data, bool adverseEventMajor, int group)
{
    if (group > 0)
        separator(out);
    const int aeCount = data.adverseEvents.size();
    if (adverseEventMajor) {
        const std::vector<BackgroundRecord>& records = data.backgrounds[std::size_t(group)].records;
        const auto drugName = [&](const BackgroundRecord& r) -> const std::string& {
            return data.background.names[std::size_t(r.drug - 1)];
        };
        for (std::size_t r = 0; r < records.size(); ++r) {
            if (r > 0 && drugName(records[r]) != drugName(records[r - 1]))
                separator(out);
            backgroundRow(out, data, group, records[r]);
        }
        return;
    }
    // Drug major: every adverse event opens a sub-group, separated by "-" even when it lists no
    // rows. The rows are those of every drug in the group's name class.
    const std::vector<int>& classes = data.sameNameAs;
    // With classes 0, 1, 0, group 2 wants class 0, so drugs 1 and 3 (from 1) are both listed.
    const int wanted = classes[std::size_t(group)];
    for (int i = 0; i < aeCount; ++i) {
        if (i > 0)
            separator(out);
        for (const BackgroundRecord& r : data.backgrounds[std::size_t(i)].records)
            if (classes[std::size_t(r.drug - 1)] == wanted)
                backgroundRow(out, data, i, r);
    }
}

int ComparisonGroupCount(const InterData& data, bool adverseEventMajor)
{
    return adverseEventMajor ? data.adverseEvents.size() : data.comparators.size();
}

// Each row takes one of three layouts: compared with someone at risk, compared with nobody at risk
// (limit and rate columns blank), or not compared. A row that is not compared is marked "*" and
// shows the comparator's rate only when someone is at risk.
void ComparisonGroup(std::string& out, const InterData& data, bool adverseEventMajor, int group)
{
    // The A8 cells are the count cells, formatted beforehand.
    static const RecordLayout compared(
        "(A64,' & ',A32,2(' & ',A8),3(' & ',F10.3),2(' & ',A8),' & ',F10.3,' & ',A3)");
    static const RecordLayout nobodyAtRisk(
        "(A64,' & ',A32,2(' & ',A8),' & ',F10.3,2(' & ',10X),2(' & ',A8),' & ',10X,' & ',3X)");
    static const RecordLayout belowMinimum(
        "(A64,' & ',A32,2(' & ',A8),3(' & ',10X),2(' & ',A8),' & ',A10,' & ',A3)");
    const int innerCount = adverseEventMajor ? data.comparators.size() : data.adverseEvents.size();
    if (group > 0)
        separator(out);
    for (int inner = 0; inner < innerCount; ++inner) {
        const int i = adverseEventMajor ? group : inner;
        const int j = adverseEventMajor ? inner : group;
        const BackgroundTotals& b = data.backgrounds[std::size_t(i)];
        const PairTotals& p = data.pair(i, j);
        const std::string& ae = data.adverseEvents.names[std::size_t(i)];
        const std::string& comparator = data.comparators.names[std::size_t(j)];
        const std::string s = countCell(b.aes);
        const std::string bAtRisk = countCell(b.atRisk);
        const std::string c = countCell(p.aes);
        const std::string r = countCell(p.atRisk);
        const bool atRisk = p.atRisk.value() > 0;
        if (!data.compared(i)) {
            // With nobody at risk the rate cell is 10 blanks. Otherwise it starts empty and
            // appendReal fills it, and it is passed as the A10 text of the layout.
            std::string rate(atRisk ? 0 : 10, ' ');
            if (atRisk)
                FixedColumns::appendReal(
                    rate, kPerThousand * p.aes.value() / p.atRisk.value(), 10, 3, kWhole);
            FixedColumns::appendRecord(
                out, belowMinimum, {ae, comparator, s, bAtRisk, c, r, rate, "*"}, kWhole);
        } else {
            // Safe to divide, since compared() ensures B > 0.
            const double backgroundRate = kPerThousand * b.aes.value() / b.atRisk.value();
            if (atRisk) {
                // The columns are S, B, the background rate, L, L per thousand of R, C, R, C per
                // thousand of R, and "**" when the pair exceeds.
                FixedColumns::appendRecord(out, compared,
                    {ae, comparator, s, bAtRisk, backgroundRate, p.limit,
                        kPerThousand * p.limit / p.atRisk.value(), c, r,
                        kPerThousand * p.aes.value() / p.atRisk.value(),
                        p.exceedance == 1 ? "**" : ""},
                    kWhole);
            } else {
                FixedColumns::appendRecord(
                    out, nobodyAtRisk, {ae, comparator, s, bAtRisk, backgroundRate, c, r}, kWhole);
            }
        }
        rowEnd(out);
    }
}

// Writes one record per comparator. A full record is written under the same test ComputeLimits
// used, so p.limit has been set; every other pair gets a short record.
void LimitsGroup(std::string& out, const InterData& data, int i)
{
    for (int j = 0; j < data.comparators.size(); ++j) {
        const PairTotals& p = data.pair(i, j);
        if (data.compared(i) && p.atRisk.value() > 0) {
            const LimitsFile::LimitsRecord record {kPerThousand * p.limit / p.atRisk.value(),
                kPerThousand * p.aes.value() / p.atRisk.value(), kMethod, p.exceedance};
            // Adverse events and comparators are numbered from 1 in limits.in.
            out.append(LimitsFile::fullRecord(i + 1, j + 1, record));
        } else {
            out.append(LimitsFile::shortRecord(i + 1, j + 1));
        }
        out.append("\r\n");
    }
}

} // namespace InterTables
