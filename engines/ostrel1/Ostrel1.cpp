// Ostrel1: the run of the inter-drug tables engine: read, count, compare, write.
#include "Ostrel1.h"

#include "EngineRunFrame.h"
#include "EngineTextFile.h"
#include "FixedColumns.h"
#include "InterTables.h"
#include "TableFileWriter.h"

#include <cmath>

namespace Ostrel1 {

namespace {

using namespace InterTables;
using FixedColumns::FieldValue;
using FixedColumns::RecordLayout;

// The integer part of total + value, as the totals are kept.
long long addTruncated(long long total, double value)
{
    const double sum = double(total) + value;
    if (!(std::fabs(sum) < 9.0e18))
        return sum < 0 ? -9000000000000000000LL : 9000000000000000000LL;
    return static_cast<long long>(sum);
}

int dateNumber(const std::string& text)
{
    return int(FixedColumns::parseInteger(text));
}

} // namespace

void run(const std::string& folder)
{
    using namespace EngineRunFrame;
    InterData data;
    const EngineOptions options = readEngineOptions(folder + "options.set");
    data.minimum = options.backgroundMinimum;
    readCountLine(folder + "pcode.in");
    readCountLine(folder + "up.sit");
    readCountLine(folder + "down.sit");
    countLines(folder + "time3.sit");
    long long specificWindowLines = 0;
    if (existsInCurrentDirectory("time4.sit"))
        specificWindowLines = countLines(folder + "time4.sit");

    data.adverseEvents = readCodeNameList(folder + "pcode.in", 64);
    data.background = readCodeNameList(folder + "up.sit", 32);
    const DrugWindowTable windows
        = readInterWindows(folder, data.background, data.adverseEvents, specificWindowLines);
    data.comparators = readCodeNameList(folder + "down.sit", 32);

    const std::size_t aeCount = std::size_t(data.adverseEvents.size());
    data.backgrounds.assign(aeCount, {});
    data.pairs.assign(aeCount * std::size_t(data.comparators.size()), {});
    {
        static const RecordLayout layout("(1X,A8,1X,A8,1X,F19.4,1X,F19.4,1X,A4,2A2)");
        EngineTextReader reader = EngineTextReader::openWorking(folder + "data.in");
        std::vector<FieldValue> values;
        std::string_view line;
        while (reader.readLine(line)) {
            FixedColumns::readRecord(line, layout, values);
            const int ae = data.adverseEvents.find(values[0].text);
            if (ae == 0)
                continue;
            const double aes = values[2].real;
            const double atRisk = values[3].real;
            const int k = data.background.find(values[1].text);
            if (k != 0) {
                // The date texts are read as numbers only here (a blank text reads as 0).
                const int year = dateNumber(values[4].text);
                const int month = dateNumber(values[5].text);
                const int day = dateNumber(values[6].text);
                // A background drug without a window for this adverse event is outside
                // every window.
                const DrugWindow* w = windows.find(k, ae);
                if (w && !isBefore(year, month, day, w->startWindow)
                    && !isAfterEnd(year, month, day, w->endWindow)) {
                    BackgroundTotals& b = data.backgrounds[std::size_t(ae - 1)];
                    b.records.push_back(BackgroundRecord {aes, atRisk,
                        values[5].text + "/" + values[6].text + "/" + values[4].text, k});
                    b.atRisk = addTruncated(b.atRisk, atRisk);
                    b.aes += aes;
                }
            }
            const int j = data.comparators.find(values[1].text);
            if (j != 0) {
                PairTotals& p = data.pair(ae - 1, j - 1);
                p.atRisk = addTruncated(p.atRisk, atRisk);
                p.aes = addTruncated(p.aes, aes);
            }
        }
    }

    const bool aeMajor = options.adverseEventMajor();
    EngineTextWriter table(folder + "inter.tbl");
    TableFileWriter::writeTableFrame(table, "tex91.inf", "end91.inf");
    for (const std::string& row : BackgroundRows(data, aeMajor))
        table.writeLine(row);
    table.writeLine(TableFileWriter::kTableEnd);

    ComputeLimits(data);
    TableFileWriter::writeTableFrame(table, "tex95.inf", "end95.inf");
    for (const std::string& row : ComparisonRows(data, aeMajor))
        table.writeLine(row);
    table.writeLine(TableFileWriter::kTableEnd);

    EngineTextWriter limits(folder + "limits.in");
    for (const std::string& record : LimitsRecords(data))
        limits.writeLine(record);
    limits.close();
    table.close();
}

} // namespace Ostrel1

extern "C" void runOstrel1(const char* folder, std::int32_t folderLength)
{
    EngineRunFrame::runGuarded(folder, folderLength, &Ostrel1::run);
}
