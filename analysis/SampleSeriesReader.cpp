// SampleSeriesReader: a line's points from its samples and date ranges.
#include "analysis/SampleSeriesReader.h"

#include "analysis/SampleGroup.h"
#include "analysis/SummaryDates.h"
#include "app/MathUtils.h"
#include "app/TypeConvUtils.h"
#include "platform/Prompt.h"
#include "studydb/DatabaseError.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace TravenorDB {

namespace {

// The program's title, which the message boxes of logic code carry.
const QString AppTitle = QStringLiteral("Vigitrax");

[[nodiscard]] qint32 RangeDate(const QString& text)
{
    bool ok = false;
    const qint32 n = text.toInt(&ok);
    if (!ok)
        throw DatabaseError(QStringLiteral("Type mismatch"), 13);
    return n;
}

// The date a point names: its samples' own date, or the middle day of its
// range (the earlier of two). Never rebuilt from the point's decimal year,
// whose 365-day years give 29 February and 1 March one value and put
// 31 December on the next year's whole number.
[[nodiscard]] qint32 PointDate(qint32 start, qint32 end)
{
    if (start == end)
        return start;
    const QDate first = TypeConvUtils::YYYYMMDDToDate(start);
    const QDate last = TypeConvUtils::YYYYMMDDToDate(end);
    if (!first.isValid() || !last.isValid())
        return start;
    return TypeConvUtils::DateToYYYYMMDD(first.addDays(first.daysTo(last) / 2));
}

// A point's value: rounded to 7 significant digits, which sets aside the
// noise of an average's division, but never to fewer digits than its whole
// part has, so a count (a whole number) keeps every digit at every size.
[[nodiscard]] double PointValue(double value)
{
    if (!std::isfinite(value) || value == 0)
        return value;
    const int wholeDigits = int(std::floor(std::log10(std::fabs(value)))) + 1;
    const int digits = std::max(7, wholeDigits);
    if (digits >= 17)
        return value; // every digit a double holds
    char text[40];
    const auto done
        = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, digits - 1);
    double rounded = value;
    std::from_chars(text, done.ptr, rounded);
    return rounded;
}

} // namespace

SeriesLoadResult LoadSeriesFromRecordset(PlotLineSeries& line, const QString& Constituent,
    const MemoryRecordset& DBSamples, const MemoryRecordset* DateSelections, bool ScatterGraph,
    bool ManualOutliers)
{
    const bool summing = Constituent.contains(QLatin1Char('\t'));
    clsStatOptions options;
    options.UseJValue = false;
    options.CombineDays = clsStatOptions::AverageAllSamples;
    options.CombineND = summing ? clsStatOptions::NDAggregate
        : ScatterGraph          ? clsStatOptions::NDDiscard
                                : clsStatOptions::NDAverage;
    options.DiscardManualOutliers = ManualOutliers;
    options.HandPickDays = false;
    options.HandPickPooled = false;
    options.HandPickPooledInDay = false;
    options.NDNumericalValue = clsStatOptions::NDLimit;

    line.ContainsData = false;
    if (DBSamples.rows.isEmpty()) {
        line.Points = {PlotPoint {}};
        return {};
    }
    line.Units.clear();

    try {
        const bool rangeMode = DateSelections && !DateSelections->rows.isEmpty();
        QStringList ranges;
        int dateCount = 0;
        if (rangeMode)
            SummaryDates::BuildDateRanges(ranges, dateCount, DateSelections);

        const SampleRows samples(DBSamples);
        const int unit = DBSamples.structure.indexOf(QStringLiteral("Unit"));
        bool madePoint = false;
        qsizetype row = 0;
        qsizetype range = 0;
        while (row < samples.size() && (!rangeMode || 2 * range + 1 < ranges.size())) {
            qint32 start = 0, end = 0;
            if (rangeMode) {
                // The range's first sample, found from the first sample on;
                // ranges that hold none are passed over.
                bool found = false;
                while (2 * range + 1 < ranges.size()) {
                    start = RangeDate(ranges.at(2 * range));
                    end = RangeDate(ranges.at(2 * range + 1));
                    const qsizetype first = samples.FirstOnOrAfter(0, start);
                    if (first < samples.size() && samples.at(first).Date <= end) {
                        row = first;
                        found = true;
                        break;
                    }
                    ++range;
                }
                if (!found)
                    break;
            } else {
                start = end = samples.at(row).Date;
            }
            if (!madePoint) {
                if (unit < 0)
                    throw DatabaseError(QStringLiteral("Item cannot be found in the collection "
                                                       "corresponding to the requested name or "
                                                       "ordinal."),
                        3265);
                line.Units
                    = TypeConvUtils::NullToString(DBSamples.rows.at(row).value(unit)).trimmed();
            }
            const double date
                = MathUtils::RoundToSignificant((TypeConvUtils::YYYYMMDDToDecimalYear(start)
                                                    + TypeConvUtils::YYYYMMDDToDecimalYear(end))
                        / 2,
                    8);
            const qsizetype before = row;
            const SampleGroup::Result group
                = SampleGroup::ReadSampleSeries(samples, row, start, end, {}, {}, options);
            if (!rangeMode && row == before)
                ++row; // a sample outside its own day's bounds (no date) is passed over
            if (group.Count > 0) {
                if (!madePoint)
                    line.Points = {PlotPoint {}};
                madePoint = true;
                line.ContainsData = true;
                PlotPoint p;
                p.DecimalDate = date;
                p.RawDate = PointDate(start, end);
                p.Status = group.AllOutliers && ManualOutliers ? PointOutlier
                    : group.Detected                           ? PointDetected
                                                               : PointNotDetected;
                p.Concentration = PointValue(summing ? group.Total : group.Total / group.Count);
                line.Points.append(p);
            }
            if (rangeMode)
                ++range;
        }
    } catch (const DatabaseError& e) {
        Prompt::show({AppTitle + QStringLiteral(" Error"),
            QStringLiteral("Error ") + QString::number(e.number()) + QStringLiteral(" '")
                + e.description() + QStringLiteral("' while reading Time Series point data."),
            Prompt::Icon::Exclamation, Prompt::Buttons::Ok, 1});
        return {false, e.number(), e.description()};
    }
    return {};
}

} // namespace TravenorDB
