// InterTables: limits, table rows and limits records of the inter-drug comparison.
#include "InterTables.h"

#include "FixedColumns.h"
#include "LimitsFile.h"
#include "TableFileWriter.h"

#include <algorithm>
#include <cmath>

namespace InterTables {

namespace {

using FixedColumns::RecordLayout;

constexpr double kZ = 1.645;
constexpr double kPerThousand = 1000.0;
const char* const kMethod = "POISSON";

long long integerPart(double value)
{
    if (!(std::fabs(value) < 9.0e18))
        return value < 0 ? -9000000000000000000LL : 9000000000000000000LL;
    return static_cast<long long>(value);
}

std::string rowEnd(std::string row)
{
    row.append(TableFileWriter::kRowEnd);
    return row;
}

} // namespace

double PoissonLimit(double backgroundAes, double ratio)
{
    const double s = backgroundAes;
    const double q = ratio;
    const double radicand = std::max(0.0, s * (1.0 + 1.0 / q) + kZ * kZ / 4.0);
    return q * s + q * kZ * kZ / 2.0 + kZ * q * std::sqrt(radicand);
}

void ComputeLimits(InterData& data)
{
    for (int i = 0; i < data.adverseEvents.size(); ++i) {
        if (!data.compared(i))
            continue;
        const BackgroundTotals& background = data.backgrounds[std::size_t(i)];
        for (int j = 0; j < data.comparators.size(); ++j) {
            PairTotals& p = data.pair(i, j);
            if (p.atRisk <= 0)
                continue;
            const double q = double(p.atRisk) / double(background.atRisk);
            p.limit = PoissonLimit(background.aes, q);
            p.hasLimit = true;
            p.exceedance = double(p.aes) > p.limit ? 1 : 0;
        }
    }
}

void BackgroundRecord::setDate(std::string_view month, std::string_view day, std::string_view year)
{
    std::string text;
    text.reserve(sizeof dateText);
    text.append(month).append("/").append(day).append("/").append(year);
    // The fields are at most 2, 2 and 4 characters wide: the text always fits.
    dateSize = static_cast<unsigned char>(std::min(text.size(), sizeof dateText));
    std::copy_n(text.data(), dateSize, dateText);
}

void BackgroundRows(const InterData& data, bool adverseEventMajor,
    const std::function<void(const std::string&)>& emitRow)
{
    static const RecordLayout layout("(A64,' & ',A32,' & ',A10,' & ',I8,' & ',I8)");
    static const std::string separator(TableFileWriter::kGroupSeparator);
    auto drugName = [&](const BackgroundRecord& r) -> const std::string& {
        return data.background.names[std::size_t(r.drug - 1)];
    };
    auto row = [&](int ae, const BackgroundRecord& r) {
        emitRow(rowEnd(FixedColumns::formatRecord(layout,
            {data.adverseEvents.names[std::size_t(ae)], drugName(r), r.date(), integerPart(r.aes),
                integerPart(r.atRisk)})));
    };
    const int aeCount = data.adverseEvents.size();
    if (adverseEventMajor) {
        for (int i = 0; i < aeCount; ++i) {
            if (i > 0)
                emitRow(separator);
            const std::vector<BackgroundRecord>& records = data.backgrounds[std::size_t(i)].records;
            for (std::size_t r = 0; r < records.size(); ++r) {
                if (r > 0 && drugName(records[r]) != drugName(records[r - 1]))
                    emitRow(separator);
                row(i, records[r]);
            }
        }
        return;
    }
    for (int k = 0; k < data.background.size(); ++k) {
        if (k > 0)
            emitRow(separator);
        const std::string& name = data.background.names[std::size_t(k)];
        for (int i = 0; i < aeCount; ++i) {
            if (i > 0)
                emitRow(separator);
            for (const BackgroundRecord& r : data.backgrounds[std::size_t(i)].records)
                if (drugName(r) == name) // drugs of the same name list each other's reports
                    row(i, r);
        }
    }
}

std::vector<std::string> ComparisonRows(const InterData& data, bool adverseEventMajor)
{
    static const RecordLayout compared(
        "(A64,' & ',A32,2(' & ',I8),3(' & ',F10.3),2(' & ',I8),' & ',F10.3,' & ',A3)");
    static const RecordLayout nobodyAtRisk(
        "(A64,' & ',A32,2(' & ',I8),' & ',F10.3,2(' & ',10X),2(' & ',I8),' & ',10X,' & ',3X)");
    static const RecordLayout belowMinimum(
        "(A64,' & ',A32,2(' & ',I8),3(' & ',10X),2(' & ',I8),' & ',A10,' & ',A3)");
    const int aeCount = data.adverseEvents.size();
    const int comparatorCount = data.comparators.size();
    const int outerCount = adverseEventMajor ? aeCount : comparatorCount;
    const int innerCount = adverseEventMajor ? comparatorCount : aeCount;
    std::vector<std::string> rows;
    for (int outer = 0; outer < outerCount; ++outer) {
        if (outer > 0)
            rows.emplace_back(TableFileWriter::kGroupSeparator);
        for (int inner = 0; inner < innerCount; ++inner) {
            const int i = adverseEventMajor ? outer : inner;
            const int j = adverseEventMajor ? inner : outer;
            const BackgroundTotals& b = data.backgrounds[std::size_t(i)];
            const PairTotals& p = data.pair(i, j);
            const std::string& ae = data.adverseEvents.names[std::size_t(i)];
            const std::string& comparator = data.comparators.names[std::size_t(j)];
            const long long s = integerPart(b.aes);
            std::string line;
            if (!data.compared(i)) {
                const std::string rate = p.atRisk > 0 ? FixedColumns::formatReal(
                                             kPerThousand * double(p.aes) / double(p.atRisk), 10, 3)
                                                      : std::string(10, ' ');
                line = FixedColumns::formatRecord(
                    belowMinimum, {ae, comparator, s, b.atRisk, p.aes, p.atRisk, rate, "*"});
            } else {
                const double backgroundRate = kPerThousand * double(s) / double(b.atRisk);
                if (p.atRisk > 0) {
                    line = FixedColumns::formatRecord(compared,
                        {ae, comparator, s, b.atRisk, backgroundRate, p.limit,
                            kPerThousand * p.limit / double(p.atRisk), p.aes, p.atRisk,
                            kPerThousand * double(p.aes) / double(p.atRisk),
                            p.exceedance == 1 ? "**" : ""});
                } else {
                    line = FixedColumns::formatRecord(nobodyAtRisk,
                        {ae, comparator, s, b.atRisk, backgroundRate, p.aes, p.atRisk});
                }
            }
            rows.push_back(rowEnd(std::move(line)));
        }
    }
    return rows;
}

std::vector<std::string> LimitsRecords(const InterData& data)
{
    std::vector<std::string> records;
    for (int i = 0; i < data.adverseEvents.size(); ++i) {
        for (int j = 0; j < data.comparators.size(); ++j) {
            const PairTotals& p = data.pair(i, j);
            if (data.compared(i) && p.atRisk > 0) {
                const LimitsFile::LimitsRecord record {kPerThousand * p.limit / double(p.atRisk),
                    kPerThousand * double(p.aes) / double(p.atRisk), kMethod, p.exceedance};
                records.push_back(LimitsFile::fullRecord(i + 1, j + 1, record));
            } else {
                records.push_back(LimitsFile::shortRecord(i + 1, j + 1));
            }
        }
    }
    return records;
}

} // namespace InterTables
