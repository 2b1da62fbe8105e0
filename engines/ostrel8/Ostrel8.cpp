// Ostrel8: the run of the intra-drug engine: read, keep reports, pair loop.
#include "Ostrel8.h"

#include "EngineInputs.h"
#include "EngineRunFrame.h"
#include "EngineTextFile.h"
#include "FixedColumns.h"
#include "IntraAnalysis.h"
#include "TableFileWriter.h"

#include <cmath>

namespace Ostrel8 {

namespace {

using namespace IntraAnalysis;
using FixedColumns::FieldValue;
using FixedColumns::RecordLayout;

long long truncatedAtRisk(double value)
{
    if (!(std::fabs(value) < 9.0e18))
        return value < 0 ? -9000000000000000000LL : 9000000000000000000LL;
    return static_cast<long long>(value);
}

TrendTable readTrendTable(const std::string& name)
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
    // Counts first, then the options, then the records.
    readCountLine(folder + kAdverseEventsFile);
    readCountLine(folder + kIntraDrugsFile);
    countLines(folder + kIntraWindowsFile);
    long long specificWindowLines = 0;
    if (EngineRunFrame::existsInCurrentDirectory(kIntraSpecificWindowsFile))
        specificWindowLines = countLines(folder + kIntraSpecificWindowsFile);

    const EngineOptions options = readEngineOptions(folder + kOptionsFile);
    const CodeNameList adverseEvents
        = readCodeNameList(folder + kAdverseEventsFile, kAdverseEventNameWidth);
    const CodeNameList drugs = readCodeNameList(folder + kIntraDrugsFile, kDrugNameWidth);
    // Windows: adverse-event-specific records (time2.sit) first, then the general ones.
    const DrugWindowTable windows = readWindows(folder + kIntraSpecificWindowsFile,
        folder + kIntraWindowsFile, drugs, adverseEvents, specificWindowLines, GeneralWindows::All);
    std::vector<FieldValue> values;

    TrendTable trendTable;
    if (options.mannKendall())
        trendTable = readTrendTable("trendMK.inf");

    // Keep the reports dated from their window's StartDisplay on, counted per pair.
    const std::size_t aeCount = std::size_t(adverseEvents.size());
    const std::size_t drugCount = std::size_t(drugs.size());
    std::vector<long long> pairCounts(aeCount * drugCount, 0);
    std::vector<SeriesPoint> kept; // in data.in order
    {
        EngineTextReader reader = EngineTextReader::openWorking(folder + kDataFile);
        std::string_view line;
        while (reader.readLine(line)) {
            FixedColumns::readRecord(line, intraDataRecordRead(), values);
            const int ae = adverseEvents.find(values[AdverseEvent].text);
            if (ae == 0)
                continue;
            const int drug = drugs.find(values[Drug].text);
            if (drug == 0)
                continue;
            SeriesPoint report;
            report.year = int(values[Year].integer);
            report.month = int(values[Month].integer);
            report.day = int(values[Day].integer);
            report.aes = values[AEs].real;
            report.atRisk = truncatedAtRisk(values[AtRisk].real);
            const DrugWindow* w = windows.find(drug, ae);
            if (w && isBefore(report.year, report.month, report.day, w->startDisplay))
                continue;
            kept.push_back(report);
            ++pairCounts[std::size_t(ae - 1) * drugCount + std::size_t(drug - 1)];
        }
    }

    EngineTextWriter plot(folder + "intra.plt");
    EngineTextWriter table(folder + "intra.tbl");
    TableFileWriter::writeTableFrame(table, "tex98.inf", "end98.inf");

    const bool aeMajor = options.adverseEventMajor();
    const std::size_t outerCount = aeMajor ? aeCount : drugCount;
    const std::size_t innerCount = aeMajor ? drugCount : aeCount;
    std::size_t position = 0; // runs through the kept reports across all pairs
    std::vector<SeriesPoint> points;
    for (std::size_t outer = 0; outer < outerCount; ++outer) {
        if (outer > 0)
            table.writeLine(TableFileWriter::kGroupSeparator);
        for (std::size_t inner = 0; inner < innerCount; ++inner) {
            const std::size_t ae = aeMajor ? outer : inner;
            const std::size_t drug = aeMajor ? inner : outer;
            const long long n = pairCounts[ae * drugCount + drug];
            const DrugWindow* w = windows.find(int(drug + 1), int(ae + 1));
            points.clear();
            for (long long i = 0; i < n && position < kept.size(); ++i)
                points.push_back(kept[position++]);
            const PairSeries series = buildSeries(points, w);
            PairResult result = WriteIntraTableRow(
                table, adverseEvents.names[ae], drugs.names[drug], series, options, trendTable);
            completeResult(result, series);
            WriteIntraPlotBlock(
                plot, series, adverseEvents.names[ae], drugs.names[drug], result, w);
        }
    }
    table.writeLine(TableFileWriter::kTableEnd);
    plot.close();
    table.close();
}

} // namespace Ostrel8

extern "C" void runOstrel8(const char* folder, std::int32_t folderLength)
{
    EngineRunFrame::runGuarded(folder, folderLength, &Ostrel8::run);
}
