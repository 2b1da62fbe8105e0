// GraphAxisPreparation: date axis, x conversion, value range and relabelling.
#include "results/graphs/GraphAxisPreparation.h"

#include "app/StringUtils.h"
#include "results/graphs/AxisScaling.h"
#include "results/graphs/GraphReader.h"

#include <algorithm>
#include <cmath>

namespace GraphAxisPreparation {

namespace {

// Linear scan of the braced list; true when kind equals any entry.
[[nodiscard]] bool isAny(GraphKind kind, std::initializer_list<GraphKind> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The last two digits of a year (a single digit below 10).
[[nodiscard]] QString yy(double year)
{
    // Rounds to the nearest whole year and keeps the last two characters: 1998.6 becomes "1999"
    // and then "99"; year 5 becomes "5".
    return QString::number(qint64(std::lround(year))).right(2);
}

void monthTicks(GraphRecord& r, float start, int span)
{
    // Indexed by the number of months since the axis start, modulo 12.
    static const char* const months[]
        = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    // In every case (ticks − 1) × stepMonths equals 12 × span. For span 5, 10 steps of 6 months
    // give 60 months over 11 ticks; for span 3, 12 steps of 3 months give 36 months.
    int stepMonths = 0, ticks = 13;
    switch (span) {
    case 1:
        stepMonths = 1;
        break;
    case 2:
        stepMonths = 2;
        break;
    case 3:
        stepMonths = 3;
        break;
    case 4:
        stepMonths = 4;
        break;
    case 5:
        stepMonths = 6, ticks = 11;
        break;
    case 6:
        stepMonths = 6;
        break;
    }
    r.TickCount = ticks;
    r.TickLabels = QList<QString>(ticks);
    r.TickSubLabels = QList<QString>(ticks);
    // With a step of 4 months, ticksPerYear is 3, so ticks 0, 3, 6 and so on fall on "jan".
    const int ticksPerYear = 12 / stepMonths;
    for (int i = 0; i < ticks; ++i) {
        r.TickLabels[i] = QLatin1String(months[(i * stepMonths) % 12]);
        // Only ticks that fall on January get a year sub-label. With a step of 4, tick 3 gets the
        // year start + 1.
        if (i % ticksPerYear == 0)
            r.TickSubLabels[i] = yy(start + i / ticksPerYear);
    }
}

void yearTicks(GraphRecord& r, float& start, float& span)
{
    // Spans up to 6 years get month ticks. Longer spans get year ticks, where only the sub-labels
    // are filled and TickLabels stay empty strings.
    const int s = int(std::lround(span));
    if (s <= 6) {
        monthTicks(r, start, s);
        return;
    }
    int count = 0, labelEvery = 1, yearsPerLabel = 1;
    // For 7 to 13 years there is a tick every half year (2s + 1 ticks), with a year on every
    // second tick. For s = 10 that is 21 ticks, labelled at 0, 2, …, 20.
    if (s <= 13) {
        count = 2 * s + 1, labelEvery = 2, yearsPerLabel = 1;
    } else if (s <= 24) {
        // Alignment can widen start and span so that ticks land on multiples of the step; the
        // count uses the aligned span, and Prepare scales the x values with these changed values.
        AlignRangeToStep(start, span, 2);
        count = int(std::lround(span)) + 1, labelEvery = 2, yearsPerLabel = 2;
    } else if (s <= 39) {
        AlignRangeToStep(start, span, 5);
        count = int(std::lround(span)) + 1, labelEvery = 5, yearsPerLabel = 5;
    } else if (s <= 64) {
        AlignRangeToStep(start, span, 5);
        // Example: aligned start 1950 and span 50 give 11 ticks, each 5 years apart and each
        // labelled.
        count = int(std::lround(span)) / 5 + 1, labelEvery = 1, yearsPerLabel = 5;
    } else {
        AlignRangeToStep(start, span, 10);
        count = int(std::lround(span)) / 10 + 1, labelEvery = 1, yearsPerLabel = 10;
    }
    r.TickCount = count;
    r.TickLabels = QList<QString>(count);
    r.TickSubLabels = QList<QString>(count);
    // The sub-label is start + (i / labelEvery) × yearsPerLabel. For 25 to 39 years there is a
    // tick every year, and every fifth tick carries start + 5k.
    for (int i = 0; i < count; i += labelEvery)
        r.TickSubLabels[i] = yy(start + double(i / labelEvery) * yearsPerLabel);
}

void raiseX1(GraphLimitLine& line, float start)
{
    // Only the left end is clamped; X2 is handled by ScaleRangePair.
    if (line.X1 < start)
        line.X1 = start;
}

// The earlier product's standards kinds replace the status text.
void standardsStatusText(GraphRecord& r, GraphKind kind, const QString& distribution)
{
    // The LPlot7 text is replaced only on an exact match of ResultBits; any other value leaves
    // StatusText as it was. The entries are distinct, so at most one matches.
    if (kind == GraphKind::LPlot7) {
        static const struct {
            qint32 bits;
            const char* text;
        } texts[] = {
            {0x10, "Significant Decreasing Trend"},
            {0x20, "Significant Increasing Trend"},
            {0x40, "Compliance Achieved"},
            {0x50, "Compliance Achieved / Sig. Dec. Trend"},
            {0x60, "Compliance Achieved / Sig. Inc. Trend"},
            {0x80, "Compliance Not Achieved"},
            {0x90, "Compliance Not Achieved / Sig. Dec. Trend"},
            {0xA0, "Compliance Not Achieved / Sig. Inc. Trend"},
            {0x100, "Need More Data"},
            {0x110, "Need More Data / Sig. Dec. Trend"},
            {0x120, "Need More Data / Sig. Inc. Trend"},
        };
        for (const auto& t : texts)
            if (r.ResultBits == t.bits)
                r.StatusText = QLatin1String(t.text);
        return;
    }
    if (kind != GraphKind::Plot7 && kind != GraphKind::CPlot7)
        return;
    const GraphLimitLine& standard = r.LimitLines[1];
    const GraphLimitLine& confidence = r.LimitLines[2];
    const bool dec = r.ResultBits & 0x10, inc = r.ResultBits & 0x20;
    QString completion;
    // completion comes from the first of the bits 0x4, 0x8, 0x200 and 0x400 that is set; 0x8 takes
    // the distribution text handed over by the reader.
    if (r.ResultBits & 0x4)
        completion = QStringLiteral("Nonparametric");
    else if (r.ResultBits & 0x8)
        completion = distribution;
    else if (r.ResultBits & 0x200)
        completion = QStringLiteral("Normal Limit");
    else if (r.ResultBits & 0x400)
        completion = QStringLiteral("Lognormal");
    // The same four bits decide whether a prefix plus completion is used or one of the stand-alone
    // texts.
    const bool anyDistribution = r.ResultBits & (0x4 | 0x8 | 0x200 | 0x400);
    auto compose = [&](const char* decPrefix, const char* incPrefix, const char* plainPrefix,
                       const char* decAlone, const char* incAlone, const char* plainAlone) {
        if (anyDistribution)
            r.StatusText = QLatin1String(dec ? decPrefix
                                   : inc     ? incPrefix
                                             : plainPrefix)
                + completion;
        else
            r.StatusText = QLatin1String(dec ? decAlone : inc ? incAlone : plainAlone);
    };
    // A standard line with an x extent counts as present, and then a text is set only when the
    // confidence Y1 lies above the standard Y1; otherwise StatusText is left untouched.
    if (standard.X1 != standard.X2) {
        if (confidence.Y1 > standard.Y1)
            compose("Exceedance / Sig. Dec. Trend / ", "Exceedance / Sig. Inc. Trend / ",
                "Exceedance of Standard / ", "Exceedance / Sig. Decreasing Trend",
                "Exceedance / Sig. Increasing Trend", "Confidence Limit Exceeds Standard");
    } else if (confidence.X1 != confidence.X2) {
        // Reached only when there is no standard line but the confidence line has an x extent.
        compose("No Std. / Sig. Dec. Trend / ", "No Std. / Sig. Inc. Trend / ", "No Standard / ",
            "No Std. / Sig. Decreasing Trend", "No Std. / Sig. Increasing Trend",
            "No Standard Supplied");
    }
}

[[nodiscard]] QString backgroundLabel(GraphKind kind)
{
    if (isAny(kind, {GraphKind::Intra, GraphKind::Inter}))
        return QStringLiteral("Background");
    if (isAny(kind, {GraphKind::CPlot7, GraphKind::CPlot6}))
        return QStringLiteral("Onsite");
    if (isAny(kind, {GraphKind::Plot15, GraphKind::Plot14, GraphKind::LPlot15}))
        return QStringLiteral("Monitor");
    if (isAny(kind, {GraphKind::LPlot7, GraphKind::Plot7, GraphKind::Plot3, GraphKind::CPlot3}))
        return QStringLiteral("Trend test");
    // This is the label for every kind not listed above.
    return QStringLiteral("Backgnd");
}

} // namespace

void ScaleRangePair(GraphLimitLine& line, float start, float span)
{
    // X2 is raised to start first, so its fraction is never negative, while X1 may be. With start
    // 1990 and span 10, X1 1985 becomes −0.5 and X2 2005 becomes 1.5, then 1.
    if (line.X2 < start)
        line.X2 = start;
    line.X1 = (line.X1 - start) / span;
    line.X2 = (line.X2 - start) / span;
    line.X1 = std::min(line.X1, 1.0f);
    line.X2 = std::min(line.X2, 1.0f);
}

void AlignRangeToStep(float& start, float& span, float step)
{
    float end = start + span;
    // The step is rounded half to even to a whole number; a step that rounds to 0 leaves both ends
    // unaligned.
    const qint64 whole = qint64(StringUtils::RoundHalfEven(step));
    auto integerOf = [](float v) { return qint64(StringUtils::RoundHalfEven(v)); };
    // Only an end whose rounded value is not already a multiple is moved. With step 5, start 1993
    // becomes floor(398.6) × 5 = 1990.
    if (whole != 0 && integerOf(start) % whole != 0)
        start = float(std::floor(start / step) * step);
    // The end moves up to the next multiple: 2011 becomes floor(402.2 + 1) × 5 = 2015, so the span
    // becomes 25.
    if (whole != 0 && integerOf(end) % whole != 0)
        end = float(std::floor(end / step + 1) * step);
    span = end - start;
}

void ComputeValueRange(const GraphRecord& r, double& minValue, double& maxValue, bool& zeroFound,
    bool includeUserLimit)
{
    const GraphKind kind = GraphKindOf(r.PlotFile);
    zeroFound = false;
    // These start values act as sentinels: the outputs are written only when some value moved
    // them, so a caller's prior values survive when nothing counts.
    double lo = 1000000, hi = -1;
    auto lower = [&](double v) { lo = std::min(lo, v); };
    auto raise = [&](double v) { hi = std::max(hi, v); };
    // Values of 0 and −1 never lower the minimum through this helper; zeros are tracked through
    // zeroFound instead.
    auto lowerCounted = [&](double v) {
        if (v != 0 && v != -1)
            lower(v);
    };

    if (r.PointCount >= 1) {
        for (int layer = 0; layer < 2; ++layer) {
            const QList<GraphPoint>& points = layer == 0 ? r.MainPoints : r.SecondPoints;
            // For Plot14, Plot15 and LPlot15, an all-zero second layer is skipped completely, so
            // it neither raises the maximum nor marks a zero.
            if (layer == 1
                && isAny(kind, {GraphKind::Plot14, GraphKind::Plot15, GraphKind::LPlot15})
                && std::all_of(points.begin(), points.begin() + r.PointCount,
                    [](const GraphPoint& p) { return p.Y == 0; }))
                continue;
            // The second layer is drawn from its first point above 0 on (none: it draws
            // nothing), so its points before that are no plotted values; the engines write
            // it all 0, and counting those zeros would pull every axis down to 0.
            const int first = layer == 0 ? 0 : std::clamp(r.FirstPositiveIndex, 0, r.PointCount);
            double sum = 0;
            int added = 0;
            float groupX = 0;
            // Each group adds one mean. A mean of 0 sets zeroFound instead of lowering the
            // minimum.
            auto endGroup = [&] {
                if (added == 0)
                    return;
                const double m = sum / added;
                raise(m);
                if (m == 0)
                    zeroFound = true;
                else
                    lower(m);
            };
            for (int i = first; i < r.PointCount; ++i) {
                const GraphPoint& p = points[i];
                // A new group starts at the first point, at every point when not averaging, or
                // when x changes. With Average, consecutive points with Y 2 and 4 at the same x
                // count as 3.
                if (i == first || !r.Average || p.X != groupX) {
                    if (i > first)
                        endGroup();
                    sum = 0, added = 0, groupX = p.X;
                }
                // The series number is rounded to index SymbolTable[2]; a nonzero entry excludes
                // the point, but only when averaging.
                const int s = int(StringUtils::RoundHalfEven(p.Series));
                const bool excluded
                    = s >= 0 && s < r.SymbolTable[2].size() && r.SymbolTable[2][s] != 0;
                if (!(r.Average && excluded)) {
                    sum += p.Y;
                    ++added;
                }
            }
            endGroup();
        }
    }

    const GraphLimitLine& l1 = r.LimitLines[1];
    const GraphLimitLine& l2 = r.LimitLines[2];
    const GraphLimitLine& l3 = r.LimitLines[3];
    raise(l1.Y1), raise(l1.Y2);
    if (l2.X1 != l2.X2)
        raise(l2.Y1), raise(l2.Y2);
    if (includeUserLimit)
        raise(r.UserLimitLine.Y1), raise(r.UserLimitLine.Y2);
    // An ND value of −1 or below means there is none.
    if (r.NDValue > -1)
        raise(r.NDValue);
    if (r.NDValue2 > -1)
        raise(r.NDValue2);

    lowerCounted(l1.Y1), lowerCounted(l1.Y2);

    if ((l1.Y1 == 0 || l1.Y2 == 0)
        && ((kind == GraphKind::CPlot4 && (l2.Y1 > 0 || l2.Y2 > 0)) || kind == GraphKind::Plot7
            || (isAny(kind, {GraphKind::LPlot7, GraphKind::CPlot7}) && l1.X1 != l1.X2)))
        zeroFound = true;

    if (r.ShowThirdLimit && isAny(kind, {GraphKind::CPlot6, GraphKind::LPlot7})) {
        const GraphLimitLine& l = (kind == GraphKind::LPlot7 || r.HasNDLimit) ? l3 : l2;
        if ((l.Y1 == 0 || l.Y2 == 0) && !(l.X1 <= 0 && l.X2 <= 0))
            zeroFound = true;
    }

    lowerCounted(l2.Y1), lowerCounted(l2.Y2);
    if (r.ShowThirdLimit && (kind == GraphKind::LPlot7 || r.HasNDLimit))
        lowerCounted(l3.Y1), lowerCounted(l3.Y2);

    if (l2.Y1 == 0 || l2.Y2 == 0) {
        const bool a = isAny(kind, {GraphKind::LPlot7, GraphKind::Plot7, GraphKind::CPlot7})
            || l2.X1 == 0 || l2.X2 == 0;
        const bool b = isAny(kind,
                           {GraphKind::Plot1, GraphKind::CPlot4, GraphKind::Plot2, GraphKind::Plot4,
                               GraphKind::Plot5})
            || (l1.Y1 == 0 && l1.Y2 == 0) || l2.X1 == l2.X2;
        if (!(a && b))
            zeroFound = true;
    }

    if (includeUserLimit) {
        // User limit values of 0 neither lower the minimum nor mark a zero.
        if (r.UserLimitLine.Y1 != 0)
            lower(r.UserLimitLine.Y1);
        if (r.UserLimitLine.Y2 != 0)
            lower(r.UserLimitLine.Y2);
    }
    lowerCounted(r.NDValue), lowerCounted(r.NDValue2);
    if (r.NDValue == 0 || r.NDValue2 == 0)
        zeroFound = true;

    // Each output is left untouched when nothing moved its sentinel.
    if (lo < 1000000)
        minValue = lo;
    if (hi > -1)
        maxValue = hi;
}

namespace {

// The date axis's ends are whole years (or locations), worked out in single precision.
struct DateAxis {
    float start = 0;
    float span = 1; // above 0
};

[[nodiscard]] DateAxis dateAxisRange(
    const GraphRecord& r, const Inputs& in, const ReadGraphOptions& options, const QDate& today)
{
    // The defaults 10000 and −10000 mean the record has no points.
    float start = float(in.dateStart), end = float(in.dateEnd);
    // A location axis runs from 1 to TickCount, never below 1.
    if (r.Location) {
        start = 1;
        end = float(std::max(r.TickCount, 1));
    } else if (start == 10000 && end == -10000) {
        for (const QList<QString>* row : {&r.TickLabels, &r.TickSubLabels})
            for (const QString& cell : *row) {
                bool ok = false;
                const double v = StringUtils::ToDouble(cell, &ok);
                if (ok) {
                    start = std::min(start, float(v));
                    end = std::max(end, float(v));
                }
            }
        if (end > 0)
            end += 1;
    }
    // Forced ends apply only when above 0, and never to a location axis.
    if (!r.Location) {
        if (options.xMinForced > 0)
            start = options.xMinForced;
        if (options.xMaxForced > 0)
            end = options.xMaxForced;
    }
    // The ends become whole numbers outward: 1993.4 gives 1993, and 2001.2 gives 2002.
    start = std::floor(start);
    if (end != std::floor(end))
        end = std::floor(end) + 1;
    // An end still at its sentinel makes the axis end at the year after today.
    if (end == -10000)
        end = float(today.year() + 1);
    // The negated test also catches NaN, and it keeps the axis at least one unit wide.
    if (!(start < end))
        start = end - 1;
    float span = end - start;
    if (!(span > 0))
        span = 1;
    return {start, span};
}

// x as fractions of the date axis: the points, the limit lines and the
// background line; limitCount is R of the limit block.
void scaleToDateAxis(GraphRecord& r, GraphKind kind, int limitCount, float start, float span)
{
    for (QList<GraphPoint>* layer : {&r.MainPoints, &r.SecondPoints})
        for (int i = 0; i < r.PointCount; ++i)
            (*layer)[i].X = ((*layer)[i].X - start) / span;
    r.LimitLines[1].X1 = start;
    ScaleRangePair(r.LimitLines[1], start, span);
    if (r.ShowThirdLimit && isAny(kind, {GraphKind::LPlot7, GraphKind::CPlot6})) {
        if (r.HasNDLimit) {
            r.LimitLines[3].X1 = start;
            ScaleRangePair(r.LimitLines[3], start, span);
        } else if (kind == GraphKind::LPlot7) {
            raiseX1(r.LimitLines[3], start);
            ScaleRangePair(r.LimitLines[3], start, span);
        }
    }
    const int R = limitCount;
    // The background line is converted for Plot14, for limit counts 2 to 4, for Plot15 and
    // LPlot15, and for Plot3 and CPlot3 when the line has an x extent.
    const bool a = kind != GraphKind::Plot14 && !(R == 2 || R == 3 || R == 4);
    const bool c = a && !isAny(kind, {GraphKind::Plot15, GraphKind::LPlot15});
    const bool b = !isAny(kind, {GraphKind::Plot3, GraphKind::CPlot3})
        || r.BackgroundLine.X1 == r.BackgroundLine.X2;
    if (!(b && c)) {
        raiseX1(r.BackgroundLine, start);
        ScaleRangePair(r.BackgroundLine, start, span);
    }
    if (R == 3 || R == 4) {
        if (isAny(kind, {GraphKind::LPlot7, GraphKind::CPlot7, GraphKind::Plot7, GraphKind::Inter})
            || r.HasNDLimit)
            raiseX1(r.LimitLines[2], start);
        else
            r.LimitLines[2].X1 = start;
        ScaleRangePair(r.LimitLines[2], start, span);
    }
    if (StringUtils::Trim(r.UserLimitLine.Label).isEmpty())
        r.UserLimitLine.Label = QStringLiteral("User Limit");
    // The user limit line is placed on the axis only when both ends lie above 0.
    if (r.UserLimitLine.Y1 > 0 && r.UserLimitLine.Y2 > 0) {
        r.UserLimitLine.X1 = start;
        ScaleRangePair(r.UserLimitLine, start, span);
    }
}

// The range of a linear axis in double, as the rates are held: the axis of
// a top of 5e22 is labelled with round numbers only when its ends are not
// single-precision neighbours of them. The choices between the axes and the
// decades of a logarithmic axis keep their single precision.
struct ValueRange {
    double min = 0, max = 0;
    float fmin = 0, fmax = 0; // the same range in single precision
    bool zero = false;        // a value of 0 was met
};

// The value range, the choice of a logarithmic axis and the floating axis.
[[nodiscard]] ValueRange prepareValueAxis(GraphRecord& r, const ReadGraphOptions& options)
{
    ValueRange range;
    ComputeValueRange(r, range.min, range.max, range.zero, options.includeUserLimit);
    const double min = range.min, max = range.max;
    const float fmin = float(min), fmax = float(max);
    range.fmin = fmin;
    range.fmax = fmax;
    int mode = options.yScalingMode;
    // A negative minimum forces a linear axis and disables the automatic choice of a logarithmic
    // one.
    if (min < 0) {
        r.LogScale = false;
        mode = 0;
    }
    // A logarithmic axis is chosen when the maximum exceeds 20 times the minimum in single
    // precision: a minimum of 0.5 and a maximum of 20 give 10 < 20, so log. A minimum of 0 chooses
    // log for any positive maximum.
    if (mode == 2 && options.allowAutoLog)
        r.LogScale = float(fmin * 20) < fmax;
    const double top = r.TopLabelValue();
    r.ValueMax = top * max;
    // When a zero was met and the minimum is positive, the axis reaches down to 0.
    r.ValueMin = (min > 0 && range.zero) ? 0.0 : top * min;
    // With yOffsetMode 2, a minimum of 0.3 and a maximum of 1 give 0.65 > 0.7 false and 1 < 0.75
    // false, but 0.3 > 0.2 is true, so the axis floats unless it is logarithmic.
    if (min < 0)
        r.FloatingAxis = true;
    else if (options.yOffsetMode == 1)
        r.FloatingAxis = !r.LogScale;
    else if (options.yOffsetMode == 2)
        r.FloatingAxis = (float(fmax * 0.65f) > float(fmax - fmin) || fmax < 0.75f || fmin > 0.2f)
            && !r.LogScale;
    else
        r.FloatingAxis = false;
    return range;
}

// The value labels rescaled to the data (RescaleValueLabels): what is drawn
// against them (the points, the limit lines, the detection limits and the
// single-precision range) follows the change of the top label.
void rescaleValueLabels(GraphRecord& r, ValueRange& range)
{
    const float old = float(r.TopLabelValue());
    plotbase::RescaleValueLabels(r.ValueLabelCount, r.ValueLabels, range.fmax);
    const float newTop = float(r.TopLabelValue());
    if (newTop != old && newTop != 0) {
        // Values are held as fractions of the top label. When the old top is 10 and the new top is
        // 20, the ratio is 0.5, and a point at 0.8 (that is, 8) becomes 0.4, which is still 8.
        const float ratio = old / newTop;
        for (QList<GraphPoint>* layer : {&r.MainPoints, &r.SecondPoints})
            for (int i = 0; i < r.PointCount; ++i)
                (*layer)[i].Y *= ratio;
        for (GraphLimitLine* line :
            {&r.LimitLines[1], &r.LimitLines[2], &r.LimitLines[3], &r.UserLimitLine}) {
            line->Y1 *= ratio;
            line->Y2 *= ratio;
        }
        // The −1 sentinel is left unscaled so it keeps meaning that there is no value.
        if (r.NDValue > -1)
            r.NDValue *= ratio;
        if (r.NDValue2 > -1)
            r.NDValue2 *= ratio;
        range.fmin *= ratio;
        range.fmax *= ratio;
    }
}

} // namespace

void Prepare(GraphRecord& r, const Inputs& in, const ReadGraphOptions& options, const QDate& today)
{
    const GraphKind kind = GraphKindOf(r.PlotFile);
    // yearTicks may widen the axis through alignment, so the x values are scaled only afterwards,
    // with the aligned start and span.
    DateAxis axis = dateAxisRange(r, in, options, today);
    if (!r.Location)
        yearTicks(r, axis.start, axis.span);
    scaleToDateAxis(r, kind, in.limitCount, axis.start, axis.span);

    standardsStatusText(r, kind, in.distribution);
    r.BackgroundLine.Label = backgroundLabel(kind);

    // When the value axis is not prepared, the range keeps its zero defaults.
    ValueRange range;
    if (options.prepareValueAxis)
        range = prepareValueAxis(r, options);
    r.DataLegendName = isAny(kind, {GraphKind::Intra, GraphKind::Inter})
        ? QStringLiteral("Rates")
        : QStringLiteral("Samples");

    if (options.prepareValueAxis
        && ((r.UserLimitLine.Y1 > 1 && options.includeUserLimit) || r.Average || r.NDValue2 > -1
            || r.NDValue > -1))
        rescaleValueLabels(r, range);
    // Set after the rescale, Average overrides the Rates or Samples legend.
    if (r.Average)
        r.DataLegendName = QStringLiteral("Average");
    if (options.prepareValueAxis && r.LogScale) {
        // The logarithmic axis uses fmin and fmax after any rescaling.
        plotbase::SetLogAxisRange(r, double(r.TopLabelValue()), range.fmin, range.fmax, range.zero);
        plotbase::MakeLogAxisLabels(
            r.LogScale, r.ValueLabelCount, r.ValueLabels, r.LowDecade, r.HighDecade);
    }
}

} // namespace GraphAxisPreparation
