// Ostrel1: the run of the inter-drug tables engine: read, count, compare, write.
#include "engines/ostrel1/Ostrel1.h"

#include "engines/common/CountCells.h"
#include "engines/common/DataChunkFile.h"
#include "engines/common/EngineInputs.h"
#include "engines/common/EngineOutputs.h"
#include "engines/common/EngineRunFrame.h"
#include "engines/common/EngineTextFile.h"
#include "engines/common/FixedColumns.h"
#include "engines/common/OrderedParallel.h"
#include "engines/common/ReusePool.h"
#include "engines/common/TableFileWriter.h"
#include "engines/ostrel1/InterTables.h"

#include <algorithm>
#include <cmath>

namespace Ostrel1 {

using namespace InterTables;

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
        // Records are read, sifted and dated on all cores, a chunk of data.in at a time,
        // each count with its decimal digits; the exact sums are then added up in file
        // order.
        // Each chunk's background records go to their adverse event's list as the chunk
        // is consumed, so the chunk's lists keep their room for the chunks after it instead
        // of being kept whole in fresh memory.
        struct Background {
            std::size_t adverseEvent; // from 0
            BackgroundRecord record;
            CountCells::CountDecimal aes, atRisk; // the record's counts as decimals
        };
        struct Comparator {
            std::size_t pair; // index in data.pairs
            double aes, atRisk;
            CountCells::CountDecimal aesDecimal, atRiskDecimal; // the counts as decimals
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
                        b.aes = CountCells::decimalOf(report.aes);
                        b.atRisk = CountCells::decimalOf(report.atRisk);
                    }
                }
                if (report.comparator != 0)
                    chunk.comparators.push_back(Comparator {
                        std::size_t(ae - 1) * comparatorCount + std::size_t(report.comparator - 1),
                        report.aes, report.atRisk, CountCells::decimalOf(report.aes),
                        CountCells::decimalOf(report.atRisk)});
            },
            [&](InterChunk& chunk) {
                for (const Background& in : chunk.background) {
                    BackgroundTotals& b = data.backgrounds[in.adverseEvent];
                    b.records.push_back(in.record);
                    b.atRisk.add(in.record.atRisk, in.atRisk);
                    b.aes.add(in.record.aes, in.aes);
                }
                for (const Comparator& in : chunk.comparators) {
                    PairTotals& p = data.pairs[in.pair];
                    p.atRisk.add(in.atRisk, in.atRiskDecimal);
                    p.aes.add(in.aes, in.aesDecimal);
                }
            });
    }

    // Each group of rows depends on the totals alone: groups are made on all cores and
    // written in order.
    const bool aeMajor = options.adverseEventMajor();
    EngineTextWriter table(folder + EngineOutputs::kInterTableFile);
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

    EngineTextWriter limits(folder + EngineOutputs::kLimitsFile);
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
