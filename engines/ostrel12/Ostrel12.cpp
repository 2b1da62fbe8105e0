// Ostrel12: the run of the inter-drug graphs engine: read, then one block per pair.
#include "Ostrel12.h"

#include "EngineInputs.h"
#include "EngineRunFrame.h"
#include "EngineTextFile.h"
#include "FixedColumns.h"
#include "InterGraphs.h"
#include "LimitsFile.h"

namespace Ostrel12 {

using namespace InterGraphs;

void run(const std::string& folder)
{
    using namespace EngineInputs;
    const InterInputs inputs = readInterInputs(folder);
    const EngineOptions& options = inputs.options;
    const CodeNameList& adverseEvents = inputs.adverseEvents;
    const CodeNameList& background = inputs.background;
    const CodeNameList& comparators = inputs.comparators;
    const DrugWindowTable& windows = inputs.windows;

    const std::size_t aeCount = std::size_t(adverseEvents.size());
    const std::size_t comparatorCount = std::size_t(comparators.size());
    std::vector<long long> reportCounts(aeCount * comparatorCount, 0);
    std::vector<ReportPoint> reports; // in data.in order
    {
        InterReportReader reader(folder, adverseEvents, background, comparators);
        InterReport report;
        while (reader.next(report)) {
            const int j = report.comparator;
            if (j == 0)
                continue;
            ++reportCounts[std::size_t(report.adverseEvent - 1) * comparatorCount
                + std::size_t(j - 1)];
            // Nobody at risk: rate 0, drawn like any other report.
            const double rate
                = report.atRisk != 0 ? 1.0 / report.atRisk * report.aes * 1000.0 : 0.0;
            reports.push_back(ReportPoint {rate, int(FixedColumns::parseInteger(report.year)),
                int(FixedColumns::parseInteger(report.month)),
                int(FixedColumns::parseInteger(report.day))});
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
