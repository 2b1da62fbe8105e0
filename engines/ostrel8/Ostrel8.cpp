// Ostrel8: the run of the intra-drug engine: read, keep reports, pair loop.
#include "engines/ostrel8/Ostrel8.h"

#include "engines/common/ChunkedList.h"
#include "engines/common/DataChunkFile.h"
#include "engines/common/EngineInputs.h"
#include "engines/common/EngineOutputs.h"
#include "engines/common/EngineRunFrame.h"
#include "engines/common/EngineTextFile.h"
#include "engines/common/FixedColumns.h"
#include "engines/common/GraphSeriesForm.h"
#include "engines/common/OrderedParallel.h"
#include "engines/common/ReusePool.h"
#include "engines/common/TableFileWriter.h"
#include "engines/ostrel8/IntraAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Ostrel8 {

namespace {

using namespace IntraAnalysis;
using FixedColumns::FieldValue;
using FixedColumns::RecordLayout;

// A kept report as compactly as its pair's series is rebuilt from it: a large
// data.in holds tens of millions of them.
struct KeptReport {
    double aes;
    double atRisk;
    std::int32_t year;
    std::int8_t month;
    std::int8_t day;
};

[[nodiscard]] TrendTable readTrendTable(const std::string& name)
{
    static const RecordLayout layout("(46F7.4)");
    EngineTextReader reader = EngineTextReader::openInstalled(name);
    TrendTable table(7);
    std::vector<FieldValue> values;
    for (auto& row : table) {
        FixedColumns::readRecord(reader.nextLine("a row of the trend table"), layout, values);
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = values[i].real;
    }
    return table;
}

} // namespace

void run(const std::string& folder)
{
    using namespace EngineInputs;
    const IntraInputs inputs = readIntraInputs(folder);
    const EngineOptions& options = inputs.options;
    const CodeNameList& adverseEvents = inputs.adverseEvents;
    const CodeNameList& drugs = inputs.drugs;
    const DrugWindowTable& windows = inputs.windows;

    TrendTable trendTable;
    if (options.mannKendall())
        trendTable = readTrendTable("trendMK.inf");

    // Keep the reports dated from their window's StartDisplay on, counted per pair.
    const std::size_t aeCount = std::size_t(adverseEvents.size());
    const std::size_t drugCount = std::size_t(drugs.size());
    std::vector<long long> pairCounts(aeCount * drugCount, 0);
    ChunkedList<KeptReport> kept; // in data.in order
    {
        // Records are read and sifted on all cores, a chunk of data.in at a time, and
        // kept in file order.
        using KeptChunk = PairedChunk<KeptReport>;
        readDataInChunks<KeptChunk>(
            folder + kDataFile, DataRecordReader::Dates::AsNumbers,
            [&](const DataRecord& record, KeptChunk& chunk) {
                const int ae = adverseEvents.find(record.adverseEvent);
                if (ae == 0)
                    return;
                const int drug = drugs.find(record.drug);
                if (drug == 0)
                    return;
                // Two-digit month and day fields, a four-digit year field.
                const KeptReport report {record.aes, record.atRisk, std::int32_t(record.year),
                    std::int8_t(record.month), std::int8_t(record.day)};
                const DrugWindow* w = windows.find(drug, ae);
                if (w && isBefore(report.year, report.month, report.day, w->startDisplay))
                    return;
                chunk.records.push_back(report);
                chunk.pairs.push_back(std::size_t(ae - 1) * drugCount + std::size_t(drug - 1));
            },
            [&](KeptChunk& chunk) {
                for (const std::size_t pair : chunk.pairs)
                    ++pairCounts[pair];
                kept.append(std::move(chunk.records));
            });
    }
    const std::size_t keptCount = kept.size();

    EngineTextWriter plot(folder + EngineOutputs::kIntraGraphFile);
    const bool shown = GraphSeriesForm::writeStamp(plot, folder);
    EngineTextWriter table(folder + EngineOutputs::kIntraTableFile);
    TableFileWriter::writeTableFrame(table, "tex98.inf", "end98.inf");

    const bool aeMajor = options.adverseEventMajor();
    const std::size_t outerCount = aeMajor ? aeCount : drugCount;
    const std::size_t innerCount = aeMajor ? drugCount : aeCount;
    const std::size_t pairCount = outerCount * innerCount;
    // Where each pair's reports begin among the kept ones, in pair order.
    std::vector<std::size_t> firstReport(pairCount + 1, 0);
    for (std::size_t pair = 0; pair < pairCount; ++pair) {
        const std::size_t ae = aeMajor ? pair / innerCount : pair % innerCount;
        const std::size_t drug = aeMajor ? pair % innerCount : pair / innerCount;
        firstReport[pair + 1] = std::min(
            keptCount, firstReport[pair] + std::size_t(pairCounts[ae * drugCount + drug]));
    }
    if (innerCount == 0)
        for (std::size_t outer = 1; outer < outerCount; ++outer)
            table.writeLine(TableFileWriter::kGroupSeparator);

    // Each pair's row and block depend on its own reports only: blocks of pairs are
    // made on all cores and written in pair order.
    constexpr std::size_t kPairsPerBlock = 256;
    struct Block {
        std::string table;
        std::string plot;
    };
    const std::size_t blockCount = (pairCount + kPairsPerBlock - 1) / kPairsPerBlock;
    ReusePool<Block> written; // the texts of blocks written, whose room serves again
    OrderedParallel::runInOrder(
        blockCount,
        [&](std::size_t block) {
            // A block is about as long as the last one this thread made: room for that
            // saves growing the text many times over.
            thread_local std::size_t lastTable = 0, lastPlot = 0;
            Block room = written.take();
            EngineTextWriter blockTable;
            EngineTextWriter blockPlot;
            blockTable.reuse(std::move(room.table));
            blockPlot.reuse(std::move(room.plot));
            blockTable.reserve(lastTable + lastTable / 4);
            blockPlot.reserve(lastPlot + lastPlot / 4);
            std::vector<SeriesPoint> points;
            const std::size_t end = std::min(pairCount, (block + 1) * kPairsPerBlock);
            for (std::size_t pair = block * kPairsPerBlock; pair < end; ++pair) {
                const std::size_t outer = pair / innerCount;
                const std::size_t inner = pair % innerCount;
                if (inner == 0 && outer > 0)
                    blockTable.writeLine(TableFileWriter::kGroupSeparator);
                const std::size_t ae = aeMajor ? outer : inner;
                const std::size_t drug = aeMajor ? inner : outer;
                const DrugWindow* w = windows.find(int(drug + 1), int(ae + 1));
                points.clear();
                kept.forEach(firstReport[pair], firstReport[pair + 1], [&](const KeptReport& k) {
                    SeriesPoint p;
                    p.year = k.year;
                    p.month = k.month;
                    p.day = k.day;
                    p.aes = k.aes;
                    p.atRisk = k.atRisk;
                    points.push_back(p);
                });
                PairSeries series = buildSeries(std::move(points), w);
                PairResult result = WriteIntraTableRow(blockTable, adverseEvents.names[ae],
                    drugs.names[drug], series, options, trendTable);
                completeResult(result, series);
                WriteIntraPlotBlock(blockPlot, series, adverseEvents.names[ae], drugs.names[drug],
                    result, w, shown);
                points = std::move(series); // its room serves the next pair
            }
            Block made {blockTable.take(), blockPlot.take()};
            lastTable = made.table.size();
            lastPlot = made.plot.size();
            return made;
        },
        [&](std::size_t, Block& made) {
            table.writeText(made.table);
            plot.writeText(made.plot);
            written.give(std::move(made));
        });
    table.writeLine(TableFileWriter::kTableEnd);
    plot.close();
    table.close();
}

} // namespace Ostrel8

extern "C" void runOstrel8(const char* folder, std::int32_t folderLength)
{
    EngineRunFrame::runGuarded(folder, folderLength, &Ostrel8::run);
}
