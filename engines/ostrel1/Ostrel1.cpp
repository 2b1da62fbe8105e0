// Ostrel1: the run of the inter-drug tables engine: read, count, compare, write.
#include "Ostrel1.h"

#include "ChunkedList.h"
#include "DataChunkFile.h"
#include "EngineInputs.h"
#include "EngineRunFrame.h"
#include "EngineTextFile.h"
#include "FixedColumns.h"
#include "InterTables.h"
#include "OrderedParallel.h"
#include "ReusePool.h"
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
        // Records are read, sifted and dated on all cores, a chunk of data.in at a time;
        // the totals are then added up in file order, as the integer parts are kept at
        // every addition.
        struct Background {
            std::size_t adverseEvent; // from 0
            BackgroundRecord record;
        };
        struct Comparator {
            std::size_t pair; // index in data.pairs
            double aes, atRisk;
        };
        struct InterChunk {
            std::vector<Background> background;
            std::vector<Comparator> comparators;
            void reserve(std::size_t records)
            {
                background.reserve(records);
                comparators.reserve(records);
            }
            void clear()
            {
                background.clear();
                comparators.clear();
            }
        };
        ChunkedList<Background> kept; // the background records in window, in data.in order
        // Each adverse event's background records and totals, in file order, are made
        // from the records kept, a range of adverse events per thread: the records'
        // fresh pages are touched on all cores.
        const auto gather = [&](std::size_t part, std::size_t parts) {
            const std::size_t low = aeCount * part / parts;
            const std::size_t high = aeCount * (part + 1) / parts;
            std::vector<std::size_t> counts(high - low, 0);
            kept.forEach(0, kept.size(), [&](const Background& in) {
                if (in.adverseEvent >= low && in.adverseEvent < high)
                    ++counts[in.adverseEvent - low];
            });
            for (std::size_t ae = low; ae < high; ++ae)
                data.backgrounds[ae].records.reserve(counts[ae - low]);
            kept.forEach(0, kept.size(), [&](const Background& in) {
                if (in.adverseEvent < low || in.adverseEvent >= high)
                    return;
                BackgroundTotals& b = data.backgrounds[in.adverseEvent];
                b.records.push_back(in.record);
                b.atRisk = addTruncated(b.atRisk, in.record.atRisk);
                b.aes += in.record.aes;
            });
            return 0;
        };
        const std::size_t comparatorCount = std::size_t(data.comparators.size());
        readDataInChunks<InterChunk>(
            folder + kDataFile, DataRecordReader::Dates::AsTexts,
            [&](const DataRecord& record, InterChunk& chunk) {
                InterReport report;
                if (!interReportOf(
                        record, data.adverseEvents, data.background, data.comparators, report))
                    return;
                const int ae = report.adverseEvent;
                const int k = report.background;
                if (k != 0) {
                    // The date texts are read as numbers only here (a blank text reads as 0).
                    const int year = dateTextNumber(report.year);
                    const int month = dateTextNumber(report.month);
                    const int day = dateTextNumber(report.day);
                    // A background drug without a window for this adverse event is outside
                    // every window.
                    const DrugWindow* w = windows.find(k, ae);
                    if (w && !isBefore(year, month, day, w->startWindow)
                        && !isAfterEnd(year, month, day, w->endWindow)) {
                        Background& b = chunk.background.emplace_back();
                        b.adverseEvent = std::size_t(ae - 1);
                        b.record.aes = report.aes;
                        b.record.atRisk = report.atRisk;
                        b.record.drug = k;
                        b.record.setDate(report.month, report.day, report.year);
                    }
                }
                if (report.comparator != 0)
                    chunk.comparators.push_back(Comparator {
                        std::size_t(ae - 1) * comparatorCount + std::size_t(report.comparator - 1),
                        report.aes, report.atRisk});
            },
            [&](InterChunk& chunk) {
                kept.append(std::move(chunk.background));
                for (const Comparator& in : chunk.comparators) {
                    PairTotals& p = data.pairs[in.pair];
                    p.atRisk = addTruncated(p.atRisk, in.atRisk);
                    p.aes = addTruncated(p.aes, in.aes);
                }
            });
        const std::size_t parts = std::min<std::size_t>(aeCount, OrderedParallel::threadCount());
        OrderedParallel::runInOrder(
            parts, [&](std::size_t part) { return gather(part, parts); }, [](std::size_t, int) {});
    }

    // Each group of rows depends on the totals alone: groups are made on all cores and
    // written in order.
    const bool aeMajor = options.adverseEventMajor();
    EngineTextWriter table(folder + "inter.tbl");
    ReusePool<std::string> written; // the texts of groups written, whose room serves again
    const auto writeGroups = [&](EngineTextWriter& out, int count, const auto& group) {
        OrderedParallel::runInOrder(
            std::size_t(std::max(count, 0)),
            [&](std::size_t g) {
                std::string text = written.take();
                text.clear();
                group(text, int(g));
                return text;
            },
            [&](std::size_t, std::string& text) {
                out.writeText(text);
                written.give(std::move(text));
            });
    };
    FormatNameCells(data);
    TableFileWriter::writeTableFrame(table, "tex91.inf", "end91.inf");
    writeGroups(table, BackgroundGroupCount(data, aeMajor),
        [&](std::string& text, int g) { BackgroundGroup(text, data, aeMajor, g); });
    table.writeLine(TableFileWriter::kTableEnd);

    ComputeLimits(data);
    TableFileWriter::writeTableFrame(table, "tex95.inf", "end95.inf");
    writeGroups(table, ComparisonGroupCount(data, aeMajor),
        [&](std::string& text, int g) { ComparisonGroup(text, data, aeMajor, g); });
    table.writeLine(TableFileWriter::kTableEnd);

    EngineTextWriter limits(folder + "limits.in");
    writeGroups(limits, data.adverseEvents.size(),
        [&](std::string& text, int ae) { LimitsGroup(text, data, ae); });
    limits.close();
    table.close();
}

} // namespace Ostrel1

extern "C" void runOstrel1(const char* folder, std::int32_t folderLength)
{
    EngineRunFrame::runGuarded(folder, folderLength, &Ostrel1::run);
}
