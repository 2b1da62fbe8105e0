// Ostrel12: the run of the inter-drug graphs engine: read, then one block per pair.
#include "Ostrel12.h"

#include "EngineRunFrame.h"
#include "EngineTextFile.h"
#include "FixedColumns.h"
#include "InterGraphs.h"
#include "LimitsFile.h"

namespace Ostrel12 {

using namespace InterGraphs;
using FixedColumns::FieldValue;
using FixedColumns::RecordLayout;

void run(const std::string& folder)
{
    using namespace EngineRunFrame;
    readCountLine(folder + "pcode.in");
    readCountLine(folder + "up.sit");
    readCountLine(folder + "down.sit");
    countLines(folder + "time3.sit");
    long long specificWindowLines = 0;
    if (existsInCurrentDirectory("time4.sit"))
        specificWindowLines = countLines(folder + "time4.sit");

    const EngineOptions options = readEngineOptions(folder + "options.set");
    const CodeNameList adverseEvents = readCodeNameList(folder + "pcode.in", 64);
    const CodeNameList background = readCodeNameList(folder + "up.sit", 32);
    const DrugWindowTable windows
        = readInterWindows(folder, background, adverseEvents, specificWindowLines);
    const CodeNameList comparators = readCodeNameList(folder + "down.sit", 32);

    const std::size_t aeCount = std::size_t(adverseEvents.size());
    const std::size_t comparatorCount = std::size_t(comparators.size());
    std::vector<long long> reportCounts(aeCount * comparatorCount, 0);
    std::vector<ReportPoint> reports; // in data.in order
    {
        static const RecordLayout layout("(1X,A8,1X,A8,1X,F19.4,1X,F19.4,1X,A4,2A2)");
        EngineTextReader reader = EngineTextReader::openWorking(folder + "data.in");
        std::vector<FieldValue> values;
        std::string_view line;
        while (reader.readLine(line)) {
            FixedColumns::readRecord(line, layout, values);
            const int ae = adverseEvents.find(values[0].text);
            if (ae == 0)
                continue;
            const int j = comparators.find(values[1].text);
            if (j == 0)
                continue;
            ++reportCounts[std::size_t(ae - 1) * comparatorCount + std::size_t(j - 1)];
            const double aes = values[2].real;
            const double atRisk = values[3].real;
            // Nobody at risk: rate 0, drawn like any other report.
            const double rate = atRisk != 0 ? 1.0 / atRisk * aes * 1000.0 : 0.0;
            reports.push_back(ReportPoint {rate, int(FixedColumns::parseInteger(values[4].text)),
                int(FixedColumns::parseInteger(values[5].text)),
                int(FixedColumns::parseInteger(values[6].text))});
        }
    }

    std::vector<LimitsFile::LimitsRecord> limits(aeCount * comparatorCount);
    {
        EngineTextReader reader = EngineTextReader::openWorking(folder + "limits.in");
        for (LimitsFile::LimitsRecord& record : limits)
            record = LimitsFile::readLimitsRecord(reader.nextLine("a limits record"));
    }

    EngineTextWriter plot(folder + "inter.plt");
    const bool aeMajor = options.adverseEventMajor();
    const std::size_t outerCount = aeMajor ? aeCount : comparatorCount;
    const std::size_t innerCount = aeMajor ? comparatorCount : aeCount;
    // The background period depends on the adverse event alone.
    std::vector<BackgroundPeriod> periods;
    periods.reserve(aeCount);
    for (std::size_t ae = 0; ae < aeCount; ++ae)
        periods.push_back(BuildBackgroundPeriod(windows, int(ae + 1), background.size()));
    std::size_t cursor = 0;
    std::vector<ReportPoint> points;
    for (std::size_t outer = 0; outer < outerCount; ++outer) {
        for (std::size_t inner = 0; inner < innerCount; ++inner) {
            const std::size_t ae = aeMajor ? outer : inner;
            const std::size_t j = aeMajor ? inner : outer;
            const std::size_t pair = ae * comparatorCount + j;
            points.clear();
            for (long long k = 0; k < reportCounts[pair] && cursor < reports.size(); ++k)
                points.push_back(reports[cursor++]);
            WriteInterPlotBlock(plot, points, comparators.names[j], adverseEvents.names[ae],
                limits[pair], periods[ae]);
        }
    }
    plot.close();
}

} // namespace Ostrel12

extern "C" void runOstrel12(const char* folder, std::int32_t folderLength)
{
    EngineRunFrame::runGuarded(folder, folderLength, &Ostrel12::run);
}
