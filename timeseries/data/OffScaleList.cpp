// OffScaleList: the off-scale test and the entry texts.
#include "timeseries/data/OffScaleList.h"

#include "app/StringUtils.h"
#include "app/TypeConvUtils.h"
#include "app/TypedDate.h"
#include "timeseries/data/ScaleLimits.h"

#include <algorithm>

namespace TimeSeriesBase {

namespace {

// The general number format with the user's decimal separator.
[[nodiscard]] QString valueText(double value)
{
    return StringUtils::ShownNumber(value);
}

// The date as the user reads and types dates.
[[nodiscard]] QString dateText(qint32 rawDate)
{
    return TypedDate::ShortText(TypeConvUtils::YYYYMMDDToDate(rawDate));
}

} // namespace

QString AllValuesFitText()
{
    return QStringLiteral("<all values fit within the vertical scale>");
}

QStringList OffScaleEntries(const PlotDocument& document)
{
    const PlotInfo& info = document.PlotInfo;
    const bool scatter = info.ScatterGraph;
    // In a scatter plot the horizontal limits are the scatter X axis', otherwise the time axis';
    // the same xMin and xMax serve the X-value test and the date test below.
    const double xMin = scatter ? info.ScatterXAxis.MinVal : info.TimeAxis.MinVal;
    const double xMax = scatter ? info.ScatterXAxis.MaxVal : info.TimeAxis.MaxVal;

    QStringList entries;
    for (int side = 0; side <= 1; ++side) {
        const PlotAxis& axis = SideAxis(info, side);
        // The side's line count is capped at the lines the array holds, so a count larger than the
        // array never indexes past its bound.
        const int last
            = std::min<int>(document.TimeSeriesCount[side], document.TimeSeriesLines.upperBound());
        for (int n = 1; n <= last; ++n) {
            const PlotLine& line = document.TimeSeriesLines(side, n);
            if (!line.ContainsData)
                continue;
            // The companion is the X line with the same side and number; past ScatterLines' bound
            // it is null, and count then drops to 0 so the loop never dereferences it.
            const PlotLine* companion = scatter && n <= document.ScatterLines.upperBound()
                ? &document.ScatterLines(side, n)
                : nullptr;
            int count = line.pointCount();
            if (scatter) // pairs only as far as the shorter line
                count = companion ? std::min(count, companion->pointCount()) : 0;
            const PlotPoint* points = line.Points.constData();
            // Points run from index 1, so count is also the index of the last point looked at.
            for (int i = 1; i <= count; ++i) {
                const PlotPoint& p = points[i];
                const bool offY = ScaleLimits::Outside(p.Concentration, axis.MinVal, axis.MaxVal);
                if (scatter) {
                    const PlotPoint& c = companion->Points[i];
                    // A scatter point is skipped only when both values are within their limits:
                    // for example Y 5 on 0..10 with X 12 on 0..10 is listed.
                    if (!(offY || ScaleLimits::Outside(c.Concentration, xMin, xMax)))
                        continue;
                    entries.append(line.Well + " on " + dateText(p.RawDate) + " "
                        + companion->Constituent + " " + valueText(c.Concentration) + " "
                        + companion->Units + "  " + line.Constituent + " "
                        + valueText(p.Concentration) + " " + line.Units);
                } else {
                    if (!offY)
                        continue;
                    // Dates are compared as before, to single precision (about an
                    // hour), so that a point on the time axis's end stays on it.
                    const float x = float(p.DecimalDate);
                    // A point whose date lies outside the time range is not listed even when its
                    // value is off scale. Example: on an axis ending at 2010, a date of 2010.00001
                    // becomes 2010 in single precision, so it counts as on the axis.
                    if (x > float(std::max(xMin, xMax)) || x < float(std::min(xMin, xMax)))
                        continue;
                    // With ConGraph set an entry is named by the line's Well, otherwise by its
                    // Constituent.
                    QString entry = (document.ConGraph ? line.Well : line.Constituent) + " on "
                        + dateText(p.RawDate) + " was " + valueText(p.Concentration) + " "
                        + line.Units;
                    // The (ND) mark is only added to time-series entries; scatter entries carry no
                    // status.
                    if (p.Status == PointNotDetected)
                        entry += QLatin1String(" (ND)");
                    entries.append(entry);
                }
            }
        }
    }
    // The returned list is never empty, so the window always has a first entry to select.
    if (entries.isEmpty())
        entries.append(AllValuesFitText());
    return entries;
}

} // namespace TimeSeriesBase
