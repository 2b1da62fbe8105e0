// Ostrel12: the run of the inter-drug graphs engine: read, then one block per pair.
#include "engines/ostrel12/Ostrel12.h"

#include "engines/common/ChunkedList.h"
#include "engines/common/DataChunkFile.h"
#include "engines/common/EngineInputs.h"
#include "engines/common/EngineOutputs.h"
#include "engines/common/EngineRunFrame.h"
#include "engines/common/EngineTextFile.h"
#include "engines/common/FixedColumns.h"
#include "engines/common/GraphSeriesForm.h"
#include "engines/common/LimitsFile.h"
#include "engines/common/OrderedParallel.h"
#include "engines/common/ReusePool.h"
#include "engines/ostrel12/InterGraphs.h"

#include <algorithm>
#include <exception>
#include <iterator>

namespace Ostrel12 {

using namespace InterGraphs;

namespace {

// The reports of data.in drawn on the graphs, and how many each pair has.
struct GraphReports {
    std::vector<long long> counts;   // each pair's reports, adverse event major
    ChunkedList<ReportPoint> points; // in data.in order
};

// Records are read, sifted and dated on all cores, a chunk of data.in at a time,
// and kept in file order.
[[nodiscard]] GraphReports readGraphReports(
    const std::string& folder, const EngineInputs::InterInputs& inputs)
{
    using namespace EngineInputs;
    const CodeNameList& adverseEvents = inputs.adverseEvents;
    const CodeNameList& background = inputs.background;
    const CodeNameList& comparators = inputs.comparators;
    const std::size_t aeCount = std::size_t(adverseEvents.size());
    const std::size_t comparatorCount = std::size_t(comparators.size());
    GraphReports reports;
    reports.counts.assign(aeCount * comparatorCount, 0);
    using GraphChunk = PairedChunk<ReportPoint>;
    readDataInChunks<GraphChunk>(
        folder + kDataFile, DataRecordReader::Dates::AsTexts,
        [&](const DataRecord& record, GraphChunk& chunk) {
            InterReport report;
            if (!interReportOf(record, adverseEvents, background, comparators, report))
                return;
            const int j = report.comparator;
            if (j == 0)
                return;
            // Nobody at risk: rate 0, drawn like any other report.
            const double rate
                = report.atRisk != 0 ? 1.0 / report.atRisk * report.aes * 1000.0 : 0.0;
            // Year, month, day in this order: the first text that is no number stops
            // the run.
            const int year = dateTextNumber(report.year);
            const int month = dateTextNumber(report.month);
            const int day = dateTextNumber(report.day);
            chunk.pairs.push_back(
                std::size_t(report.adverseEvent - 1) * comparatorCount + std::size_t(j - 1));
            chunk.records.push_back(ReportPoint {rate, year, month, day});
        },
        [&](GraphChunk& chunk) {
            for (const std::size_t pair : chunk.pairs)
                ++reports.counts[pair];
            reports.points.append(std::move(chunk.records));
        });
    return reports;
}

// limits.in is read in chunks on all cores too. Only the first `wanted` records are
// used, as a reading line by line would: a fault in a line past them stops nothing, and
// a file too short ends the run as its reading would.
[[nodiscard]] std::vector<LimitsFile::LimitsRecord> readLimits(
    const std::string& folder, std::size_t wanted)
{
    using namespace EngineInputs;
    std::vector<LimitsFile::LimitsRecord> limits;
    limits.reserve(wanted);
    const std::string path = folder + EngineOutputs::kLimitsFile;
    struct LimitsChunk {
        std::vector<LimitsFile::LimitsRecord> records;
        std::exception_ptr failure; // met at the line after the records
    };
    const DataChunkFile file(path, DataChunkFile::defaultChunkSize());
    OrderedParallel::runInOrder(
        file.chunkCount(),
        [&](std::size_t i) {
            thread_local std::string buffer;
            LimitsChunk chunk;
            try {
                forEachLine(file.chunkText(i, buffer), [&](std::string_view line) {
                    chunk.records.push_back(LimitsFile::readLimitsRecord(line));
                });
            } catch (...) {
                chunk.failure = std::current_exception();
            }
            return chunk;
        },
        [&](std::size_t, LimitsChunk& chunk) {
            const std::size_t left = wanted - limits.size();
            const std::size_t used = std::min(left, chunk.records.size());
            std::move(chunk.records.begin(), chunk.records.begin() + std::ptrdiff_t(used),
                std::back_inserter(limits));
            if (chunk.failure && used < left)
                std::rethrow_exception(chunk.failure);
        });
    if (limits.size() < wanted)
        throw EngineRunError("end of " + path + " where a limits record was expected");
    return limits;
}

// The graph file: one block a pair, pairs in the order the options give.
void writeGraphs(const std::string& folder, const EngineInputs::InterInputs& inputs,
    const GraphReports& reports, const std::vector<LimitsFile::LimitsRecord>& limits)
{
    using namespace EngineInputs;
    const CodeNameList& adverseEvents = inputs.adverseEvents;
    const CodeNameList& comparators = inputs.comparators;
    const std::size_t aeCount = std::size_t(adverseEvents.size());
    const std::size_t comparatorCount = std::size_t(comparators.size());
    EngineTextWriter plot(folder + EngineOutputs::kInterGraphFile);
    const bool shown = GraphSeriesForm::writeStamp(plot, folder);
    const bool aeMajor = inputs.options.adverseEventMajor();
    const std::size_t outerCount = aeMajor ? aeCount : comparatorCount;
    const std::size_t innerCount = aeMajor ? comparatorCount : aeCount;
    // The background period depends on the adverse event alone.
    std::vector<BackgroundPeriod> periods;
    periods.reserve(aeCount);
    for (std::size_t ae = 0; ae < aeCount; ++ae)
        periods.push_back(
            BuildBackgroundPeriod(inputs.windows, int(ae + 1), inputs.background.size()));
    // Where each pair's reports begin, in pair order.
    const std::size_t pairCount = outerCount * innerCount;
    const auto pairOf = [&](std::size_t linear) {
        const std::size_t outer = linear / innerCount;
        const std::size_t inner = linear % innerCount;
        const std::size_t ae = aeMajor ? outer : inner;
        const std::size_t j = aeMajor ? inner : outer;
        return std::pair(ae, j);
    };
    std::vector<std::size_t> firstReport(pairCount + 1, 0);
    for (std::size_t linear = 0; linear < pairCount; ++linear) {
        const auto [ae, j] = pairOf(linear);
        firstReport[linear + 1] = std::min(reports.points.size(),
            firstReport[linear] + std::size_t(reports.counts[ae * comparatorCount + j]));
    }
    // Each pair's block depends on its own reports only: blocks of pairs are made on
    // all cores and written in pair order.
    constexpr std::size_t kPairsPerBlock = 256;
    const std::size_t blockCount = (pairCount + kPairsPerBlock - 1) / kPairsPerBlock;
    ReusePool<std::string> written; // the texts of blocks written, whose room serves again
    OrderedParallel::runInOrder(
        blockCount,
        [&](std::size_t block) {
            // A block is about as long as the last one this thread made: room for that
            // saves growing the text many times over.
            thread_local std::size_t lastPlot = 0;
            EngineTextWriter blockPlot;
            blockPlot.reuse(written.take());
            blockPlot.reserve(lastPlot + lastPlot / 4);
            std::vector<ReportPoint> points;
            const std::size_t end = std::min(pairCount, (block + 1) * kPairsPerBlock);
            for (std::size_t linear = block * kPairsPerBlock; linear < end; ++linear) {
                const auto [ae, j] = pairOf(linear);
                const std::size_t pair = ae * comparatorCount + j;
                points.clear();
                reports.points.forEach(firstReport[linear], firstReport[linear + 1],
                    [&](const ReportPoint& p) { points.push_back(p); });
                WriteInterPlotBlock(blockPlot, points, comparators.names[j],
                    adverseEvents.names[ae], limits[pair], periods[ae], shown);
            }
            std::string made = blockPlot.take();
            lastPlot = made.size();
            return made;
        },
        [&](std::size_t, std::string& made) {
            plot.writeText(made);
            written.give(std::move(made));
        });
    plot.close();
}

} // namespace

void run(const std::string& folder)
{
    const EngineInputs::InterInputs inputs = EngineInputs::readInterInputs(folder);
    const GraphReports reports = readGraphReports(folder, inputs);
    const std::vector<LimitsFile::LimitsRecord> limits = readLimits(
        folder, std::size_t(inputs.adverseEvents.size()) * std::size_t(inputs.comparators.size()));
    writeGraphs(folder, inputs, reports, limits);
}

} // namespace Ostrel12

extern "C" void runOstrel12(const char* folder, std::int32_t folderLength)
{
    EngineRunFrame::runGuarded(folder, folderLength, &Ostrel12::run);
}
