// Ostrel1: the run of the inter-drug tables engine: read, count, compare, write.
#include "Ostrel1.h"

#include "EngineInputs.h"
#include "EngineRunFrame.h"
#include "EngineTextFile.h"
#include "FixedColumns.h"
#include "InterTables.h"
#include "OrderedParallel.h"
#include "TableFileWriter.h"

#include <algorithm>
#include <cmath>

namespace Ostrel1 {

namespace {

using namespace InterTables;

// The integer part of total + value, as the totals are kept.
long long addTruncated(long long total, double value)
{
    const double sum = double(total) + value;
    if (!(std::fabs(sum) < 9.0e18))
        return sum < 0 ? -9000000000000000000LL : 9000000000000000000LL;
    return static_cast<long long>(sum);
}

int dateNumber(std::string_view text)
{
    return int(FixedColumns::parseInteger(text));
}

} // namespace

void run(const std::string& folder)
{
    using namespace EngineInputs;
    InterInputs inputs = readInterInputs(folder);
    const EngineOptions options = inputs.options;
    InterData data;
    data.minimum = options.backgroundMinimum;
    data.adverseEvents = std::move(inputs.adverseEvents);
    data.background = std::move(inputs.background);
    data.sameNameAs = SameNameClasses(data.background);
    data.comparators = std::move(inputs.comparators);
    const DrugWindowTable& windows = inputs.windows;

    const std::size_t aeCount = std::size_t(data.adverseEvents.size());
    data.backgrounds.assign(aeCount, {});
    data.pairs.assign(aeCount * std::size_t(data.comparators.size()), {});
    {
        InterReportReader reader(folder, data.adverseEvents, data.background, data.comparators);
        InterReport report;
        while (reader.next(report)) {
            const int ae = report.adverseEvent;
            const int k = report.background;
            if (k != 0) {
                // The date texts are read as numbers only here (a blank text reads as 0).
                const int year = dateNumber(report.year);
                const int month = dateNumber(report.month);
                const int day = dateNumber(report.day);
                // A background drug without a window for this adverse event is outside
                // every window.
                const DrugWindow* w = windows.find(k, ae);
                if (w && !isBefore(year, month, day, w->startWindow)
                    && !isAfterEnd(year, month, day, w->endWindow)) {
                    BackgroundTotals& b = data.backgrounds[std::size_t(ae - 1)];
                    BackgroundRecord record;
                    record.aes = report.aes;
                    record.atRisk = report.atRisk;
                    record.drug = k;
                    record.setDate(report.month, report.day, report.year);
                    b.records.push_back(record);
                    b.atRisk = addTruncated(b.atRisk, report.atRisk);
                    b.aes += report.aes;
                }
            }
            if (report.comparator != 0) {
                PairTotals& p = data.pair(ae - 1, report.comparator - 1);
                p.atRisk = addTruncated(p.atRisk, report.atRisk);
                p.aes = addTruncated(p.aes, report.aes);
            }
        }
    }

    // Each group of rows depends on the totals alone: groups are made on all cores and
    // written in order.
    const bool aeMajor = options.adverseEventMajor();
    EngineTextWriter table(folder + "inter.tbl");
    const auto writeGroups = [&](EngineTextWriter& out, int count, const auto& group) {
        OrderedParallel::runInOrder(
            std::size_t(std::max(count, 0)), [&](std::size_t g) { return group(int(g)); },
            [&](std::size_t, const std::string& text) { out.writeText(text); });
    };
    TableFileWriter::writeTableFrame(table, "tex91.inf", "end91.inf");
    writeGroups(table, BackgroundGroupCount(data, aeMajor),
        [&](int g) { return BackgroundGroup(data, aeMajor, g); });
    table.writeLine(TableFileWriter::kTableEnd);

    ComputeLimits(data);
    TableFileWriter::writeTableFrame(table, "tex95.inf", "end95.inf");
    writeGroups(table, ComparisonGroupCount(data, aeMajor),
        [&](int g) { return ComparisonGroup(data, aeMajor, g); });
    table.writeLine(TableFileWriter::kTableEnd);

    EngineTextWriter limits(folder + "limits.in");
    writeGroups(limits, data.adverseEvents.size(), [&](int ae) { return LimitsGroup(data, ae); });
    limits.close();
    table.close();
}

} // namespace Ostrel1

extern "C" void runOstrel1(const char* folder, std::int32_t folderLength)
{
    EngineRunFrame::runGuarded(folder, folderLength, &Ostrel1::run);
}
