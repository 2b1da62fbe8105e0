// PlotDocumentSamples: plot documents for the document-file tests.
#include "PlotDocumentSamples.h"

#include "studydb/LegacyRecordsets.h"

#include <QSqlField>

#include <cmath>

namespace PlotDocumentSamples {
namespace {

// Builds a recordset with the date-selection layout and one row per string in days; an empty list
// still yields the field layout with no rows. Selected alternates 0, 1, 0 and DateGroupCode cycles
// 0 to 4, so three days give Selected 0, 1, 0 and codes 0, 1, 2.
std::shared_ptr<MemoryRecordset> dates(std::initializer_list<const char*> days)
{
    auto rows = std::make_shared<MemoryRecordset>();
    rows->structure = LegacyRecordsets::DateSelectionFields();
    int n = 0;
    for (const char* day : days) {
        // Each row starts as a copy of the layout, so every row carries the same field names that
        // rowsDifference later matches by name.
        QSqlRecord row = rows->structure;
        row.setValue(QStringLiteral("Selected"), n % 2);
        row.setValue(QStringLiteral("DateGroupCode"), n % 5);
        row.setValue(QStringLiteral("Date"), QString::fromLatin1(day));
        rows->rows.append(row);
        ++n;
    }
    return rows;
}

// Builds count sample rows for one event and drug; seed shifts Result so that lines built with
// different seeds hold different values.
std::shared_ptr<MemoryRecordset> samples(
    const QString& event, const QString& drug, int count, int seed)
{
    auto rows = std::make_shared<MemoryRecordset>();
    rows->structure = LegacyRecordsets::TimeSeriesFields();
    for (int i = 0; i < count; ++i) {
        QSqlRecord row = rows->structure;
        // Rows 3, 10, 17 and so on are excluded and rows 5, 16, 27 and so on are outliers, so both
        // flag values appear once count passes 6.
        row.setValue(QStringLiteral("chkIncludeSample"), i % 7 != 3);
        row.setValue(QStringLiteral("Constituent"), event);
        row.setValue(QStringLiteral("Well"), drug);
        // Month offset from i % 12 and day offset from i % 28 give an integer date; for example, i
        // = 13 gives 20010101 + 100 + 13 = 20010214.
        row.setValue(QStringLiteral("Date"), 20010101 + (i % 12) * 100 + i % 28);
        row.setValue(QStringLiteral("boolOutlier"), i % 11 == 5);
        // The result is always a whole number from 0 to 22; for example, i = 2 and seed = 1 give
        // 15 % 23 = 15.
        row.setValue(QStringLiteral("Result"), double((i * 7 + seed) % 23));
        row.setValue(QStringLiteral("Limit"), 1000.0 + i);
        row.setValue(QStringLiteral("boolDetected"), i % 4 != 0);
        if (i % 3 != 0) // a Null unit now and then
            row.setValue(QStringLiteral("Unit"), QStringLiteral("reports"));
        rows->rows.append(row);
    }
    return rows;
}

// Builds a plot line whose settings and points all derive from seed and points, so each seed gives
// a distinct line that a round trip must reproduce exactly.
PlotLine line(const QString& event, const QString& drug, int points, int seed)
{
    PlotLine l;
    // Multiplication binds before the modulo, so seed 1 gives (0xFF * 2) % 0xFFFFFF = 0x1FE.
    l.Colour = 0x0000FF * (seed + 1) % 0xFFFFFF;
    // Packs 5 into the high byte and seed into the low byte; seed 2 gives 1282.
    l.Symbol = qint16(5 * 256 + seed);
    l.Line = seed % 3;
    l.Position = qint16(seed);
    l.Constituent = event;
    l.Well = drug;
    l.Units = QStringLiteral("reports");
    l.ContainsData = points > 0;
    l.ShowRegressionLine = seed % 2 == 1;
    // One third has no exact binary form, and the intercept uses a small exponent, so a lossy
    // number format would fail the comparison.
    l.RegressionSlope = 0.1 * seed + 1.0 / 3.0;
    l.RegressionYIntercept = -2.5e-7 * seed;
    // With fewer than two points, the coefficient is set to -2 rather than a computed-looking
    // value.
    l.CorrelationCoefficient = points > 1 ? 0.87654321 : -2;
    l.DateTimeWindow = QStringLiteral("All");
    // Points are generated for p from 1 upward; p = 1 gives RawDate 20010215 and DecimalDate 2001
    // + 45/365. points = 0 leaves the list empty and ContainsData false.
    for (int p = 1; p <= points; ++p) {
        PlotPoint point;
        point.Status = qint16(p % 3);
        point.Concentration = p * 1.1 + seed;
        point.RawDate = 20010115 + p * 100;
        point.DecimalDate = 2001.0 + (p * 31 + 14) / 365.0;
        l.Points.append(point);
    }
    l.DateSelections = dates({"20010115", "20010215", "20010315"});
    // One more sample row than points, so even a line without data carries a single sample row.
    l.DBSamples = samples(event, drug, points + 1, seed);
    return l;
}

// Fills the left, right, scatter X and time axes with values chosen to test exact round trips of
// doubles and label lists.
void axes(PlotInfo& info)
{
    info.LeftAxis.ShowAxis = true;
    info.LeftAxis.Min = LimitZero;
    info.LeftAxis.Max = LimitManual;
    info.LeftAxis.ManualMaxVal = 125.5;
    info.LeftAxis.MaxVal = 125.5;
    info.LeftAxis.Ticks = TicksManual;
    info.LeftAxis.ManualTicksVal = 7.5;
    info.LeftAxis.TicksVal = 5;
    info.LeftAxis.Units = QStringLiteral("reports");
    info.LeftAxis.AxisNumber = 2;
    // 1e-300 sits near the bottom of the normal double range.
    info.LeftAxis.RegressionSlope = 1e-300;
    info.LeftAxis.CorrelationCoefficient = -2;
    info.LeftAxis.YLabel = {QStringLiteral("125.5"), QStringLiteral("100"), QStringLiteral("75"),
        QStringLiteral("50"), QStringLiteral("25"), QStringLiteral("0")};
    info.RightAxis.ShowAxis = true;
    info.RightAxis.Min = LimitFitData;
    info.RightAxis.MinVal = 0.1;
    info.RightAxis.Max = LimitFitData;
    // This is the double nearest 0.1 + 0.2, which a short decimal print would lose.
    info.RightAxis.MaxVal = 0.30000000000000004;
    info.RightAxis.AxisNumber = 1;
    info.RightAxis.YLabel = {QStringLiteral("0.3"), QStringLiteral("0.1")};
    info.ScatterXAxis.Units = QStringLiteral("x");
    info.TimeAxis.TimeEntry = LimitManual;
    info.TimeAxis.TimeYearStart = 2001;
    info.TimeAxis.TimeMonthStart = 1;
    info.TimeAxis.TimeYearEnd = 2002;
    info.TimeAxis.TimeMonthEnd = 12;
    // Equals 2001 + 1/365 to the shown digits.
    info.TimeAxis.MinVal = 2001.0027397260274;
    info.TimeAxis.MaxVal = 2003;
    info.TimeAxis.TimeTicks = TicksAuto;
    info.TimeAxis.ManualTimeTicksVal = 10;
    info.TimeAxis.TimeTicksVal = 8;
    info.TimeAxis.XLabel1 = {QStringLiteral("jan"), QStringLiteral("apr"), QStringLiteral("jul")};
    info.TimeAxis.XLabel2 = {QStringLiteral("2001")};
}

// The name holds &, <, > and double quotes, which markup-based formats must escape; DBAddTime and
// DBAddDescription stay at their defaults.
void site(clsSite& s)
{
    s.Name = QStringLiteral("Trial & <Site> \"North\"");
    s.StudyID = QStringLiteral("{0A1B2C3D-0000-4000-8000-000000000001}");
    s.DBModTime = QDateTime(QDate(2024, 3, 5), QTime(14, 30, 7));
    s.DBModDescription = QStringLiteral("Merged reports.txt");
}

} // namespace

// The time-series sample uses TimeSeriesCount {2, 1}: two lines on side 0 and one on side 1,
// addressed as (side, n) with n from 1. The Drug B line has no points, and the side 1 event name
// holds a tab, single quotes and commas.
PlotDocument TimeSeries()
{
    PlotDocument doc;
    site(doc.Site);
    doc.FileName = QStringLiteral("plot.TS");
    doc.UserTitle = QStringLiteral("Headache: Drug A/B");
    // The text mixes CRLF, a tab, a Latin-1 umlaut and a check mark outside Latin-1.
    doc.UserText = QStringLiteral("First line\r\nSecond line, tab\there, ümlaut and ✓");
    doc.ConGraph = true;
    doc.MajorItem = QStringLiteral("Headache");
    doc.MajorItemDateTimeWindow = QStringLiteral("All");
    doc.MajorItemDateSelections = dates({"20010101", "20011231"});
    axes(doc.PlotInfo);
    doc.TimeSeriesCount = {2, 1};
    doc.TimeSeriesLines.resize(2);
    doc.TimeSeriesLines(0, 1) = line(QStringLiteral("Headache"), QStringLiteral("Drug A"), 3, 1);
    doc.TimeSeriesLines(0, 2) = line(QStringLiteral("Headache"), QStringLiteral("Drug B"), 0, 2);
    doc.TimeSeriesLines(1, 1)
        = line(QStringLiteral("Headache\t'Migraine','Cluster'"), QStringLiteral("Drug C"), 2, 3);
    return doc;
}

// The scatter sample turns ScatterGraph on, so Difference also compares ScatterLines; it addresses
// them with the same TimeSeriesCount as the time-series lines.
PlotDocument Scatter()
{
    PlotDocument doc;
    site(doc.Site);
    doc.FileName = QStringLiteral("plot.SP");
    doc.UserTitle = QStringLiteral("Scatter");
    doc.ConGraph = false;
    doc.MajorItem = QStringLiteral("Drug A");
    doc.MajorItemDateSelections = dates({"20010101"});
    axes(doc.PlotInfo);
    doc.PlotInfo.ScatterGraph = true;
    doc.PlotInfo.ManualOutliers = true;
    doc.PlotInfo.ScatterConGraph = true;
    doc.PlotInfo.ScatterAxisCon = QStringLiteral("Nausea");
    doc.TimeSeriesCount = {1, 0};
    doc.TimeSeriesLines.resize(1);
    doc.ScatterLines.resize(1);
    doc.TimeSeriesLines(0, 1) = line(QStringLiteral("Headache"), QStringLiteral("Drug A"), 2, 4);
    doc.ScatterLines(0, 1) = line(QStringLiteral("Nausea"), QStringLiteral("Drug A"), 2, 5);
    // A drug plot's lines share the plot's date selections.
    doc.TimeSeriesLines(0, 1).DateSelections = doc.MajorItemDateSelections;
    // Both lines now point to the same recordset object as the plot's selections, replacing the
    // three-day lists that line() built.
    doc.ScatterLines(0, 1).DateSelections = doc.MajorItemDateSelections;
    return doc;
}

// Starts from the time-series sample and replaces its lines with lines lines on side 0, using
// seeds 1 to lines. Side 1 is emptied through the count.
PlotDocument Large(int lines, int samplesPerLine)
{
    PlotDocument doc = TimeSeries();
    doc.TimeSeriesCount = {qint16(lines), 0};
    // The container is reset before resizing so that no line from TimeSeries() survives in it.
    doc.TimeSeriesLines = PlotLines();
    doc.TimeSeriesLines.resize(lines);
    for (int n = 1; n <= lines; ++n)
        doc.TimeSeriesLines(0, n)
            = line(QStringLiteral("Headache"), QStringLiteral("Drug %1").arg(n), samplesPerLine, n);
    return doc;
}

namespace {

// Returns the label at the first mismatch, so each comparer reports only the earliest differing
// field. Only operator== is needed, and the do/while form lets the macro stand as one statement
// after an unbraced if.
#define DIFF(what, a, b)                                                                           \
    do {                                                                                           \
        if (!((a) == (b)))                                                                         \
            return QStringLiteral(what);                                                           \
    } while (false)

// NaN never equals itself, so this treats two NaNs as equal and otherwise requires exact equality.
bool sameReal(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// A null recordset counts as zero rows, so null and empty compare equal. Fields are taken from a's
// layout and looked up by name in b, so field order may differ. A field missing from b reads as
// null, and fields present only in b are never checked. Values are compared through toString(), so
// the integer 1 and the string "1" match.
QString rowsDifference(const MemoryRecordset* a, const MemoryRecordset* b, const QString& where)
{
    const qsizetype na = a ? a->rows.size() : 0, nb = b ? b->rows.size() : 0;
    if (na != nb)
        return where + QStringLiteral(": row count");
    for (qsizetype r = 0; r < na; ++r)
        for (int f = 0; f < a->structure.count(); ++f) {
            const QString name = a->structure.fieldName(f);
            const QVariant va = a->rows[r].value(f);
            const int g = b->structure.indexOf(name);
            const QVariant vb = g >= 0 ? b->rows[r].value(g) : QVariant();
            // Null-ness must agree first; a null Unit in a and an empty string in b would differ
            // here even though both print as empty.
            if (va.isNull() != vb.isNull() || (!va.isNull() && va.toString() != vb.toString()))
                return where + QStringLiteral(": row %1 field %2").arg(r).arg(name);
        }
    return {};
}

// Compares every axis setting with exact equality, including the doubles, and returns the name of
// the first one that differs.
QString axisDifference(const PlotAxis& a, const PlotAxis& b)
{
    DIFF("ShowAxis", a.ShowAxis, b.ShowAxis);
    DIFF("Min", a.Min, b.Min);
    DIFF("ManualMinVal", a.ManualMinVal, b.ManualMinVal);
    DIFF("MinVal", a.MinVal, b.MinVal);
    DIFF("Max", a.Max, b.Max);
    DIFF("ManualMaxVal", a.ManualMaxVal, b.ManualMaxVal);
    DIFF("MaxVal", a.MaxVal, b.MaxVal);
    DIFF("Ticks", a.Ticks, b.Ticks);
    DIFF("ManualTicksVal", a.ManualTicksVal, b.ManualTicksVal);
    DIFF("TicksVal", a.TicksVal, b.TicksVal);
    DIFF("Units", a.Units, b.Units);
    DIFF("AxisNumber", a.AxisNumber, b.AxisNumber);
    DIFF("ShowRegressionLine", a.ShowRegressionLine, b.ShowRegressionLine);
    DIFF("RegressionSlope", a.RegressionSlope, b.RegressionSlope);
    DIFF("RegressionYIntercept", a.RegressionYIntercept, b.RegressionYIntercept);
    DIFF("CorrelationCoefficient", a.CorrelationCoefficient, b.CorrelationCoefficient);
    DIFF("YLabel", a.YLabel, b.YLabel);
    return {};
}

QString lineDifference(const PlotLine& a, const PlotLine& b)
{
    DIFF("Colour", a.Colour, b.Colour);
    DIFF("Symbol", a.Symbol, b.Symbol);
    DIFF("Line", a.Line, b.Line);
    DIFF("Position", a.Position, b.Position);
    DIFF("Constituent", a.Constituent, b.Constituent);
    DIFF("Well", a.Well, b.Well);
    DIFF("Units", a.Units, b.Units);
    DIFF("ContainsData", a.ContainsData, b.ContainsData);
    DIFF("ShowRegressionLine", a.ShowRegressionLine, b.ShowRegressionLine);
    if (!sameReal(a.RegressionSlope, b.RegressionSlope))
        return QStringLiteral("RegressionSlope");
    DIFF("RegressionYIntercept", a.RegressionYIntercept, b.RegressionYIntercept);
    DIFF("CorrelationCoefficient", a.CorrelationCoefficient, b.CorrelationCoefficient);
    DIFF("DateTimeWindow", a.DateTimeWindow, b.DateTimeWindow);
    // A line without data is expected to come back holding exactly one default point, whatever
    // a.Points contains.
    const QList<PlotPoint> pa = a.ContainsData ? a.Points : QList<PlotPoint> {PlotPoint()};
    DIFF("Points", pa.size(), b.Points.size());
    // The loop starts at index 1, so the point at index 0 is covered only by the size check.
    for (qsizetype p = 1; p < pa.size(); ++p) {
        DIFF("Status", pa[p].Status, b.Points[p].Status);
        DIFF("Concentration", pa[p].Concentration, b.Points[p].Concentration);
        DIFF("RawDate", pa[p].RawDate, b.Points[p].RawDate);
        DIFF("DecimalDate", pa[p].DecimalDate, b.Points[p].DecimalDate);
    }
    // Date selections are checked before samples, and the first non-empty message is returned.
    QString d = rowsDifference(
        a.DateSelections.get(), b.DateSelections.get(), QStringLiteral("DateSelections"));
    if (d.isEmpty())
        d = rowsDifference(a.DBSamples.get(), b.DBSamples.get(), QStringLiteral("DBSamples"));
    return d;
}

} // namespace

QString Difference(const PlotDocument& a, const PlotDocument& b)
{
    DIFF("FileName", a.FileName, b.FileName);
    DIFF("Site.Name", a.Site.Name, b.Site.Name);
    DIFF("Site.StudyID", a.Site.StudyID, b.Site.StudyID);
    DIFF("Site.DBModTime", a.Site.DBModTime, b.Site.DBModTime);
    DIFF("Site.DBModDescription", a.Site.DBModDescription, b.Site.DBModDescription);
    DIFF("Site.DBAddTime", a.Site.DBAddTime, b.Site.DBAddTime);
    DIFF("Site.DBAddDescription", a.Site.DBAddDescription, b.Site.DBAddDescription);
    DIFF("UserTitle", a.UserTitle, b.UserTitle);
    DIFF("UserText", a.UserText, b.UserText);
    DIFF("ConGraph", a.ConGraph, b.ConGraph);
    DIFF("MajorItem", a.MajorItem, b.MajorItem);
    DIFF("TimeSeriesCount", a.TimeSeriesCount, b.TimeSeriesCount);
    DIFF("MajorItemDateTimeWindow", a.MajorItemDateTimeWindow, b.MajorItemDateTimeWindow);
    // The plot's own date selections are checked before any plot settings.
    QString d = rowsDifference(a.MajorItemDateSelections.get(), b.MajorItemDateSelections.get(),
        QStringLiteral("MajorItemDateSelections"));
    if (!d.isEmpty())
        return d;
    const PlotInfo &ia = a.PlotInfo, &ib = b.PlotInfo;
    DIFF("ScatterGraph", ia.ScatterGraph, ib.ScatterGraph);
    DIFF("ManualOutliers", ia.ManualOutliers, ib.ManualOutliers);
    DIFF("ScatterConGraph", ia.ScatterConGraph, ib.ScatterConGraph);
    DIFF("ScatterAxisCon", ia.ScatterAxisCon, ib.ScatterAxisCon);
    DIFF("ScatterAxisWell", ia.ScatterAxisWell, ib.ScatterAxisWell);
    // Each axis shares one comparer, and its message gets the axis name as a prefix.
    for (const auto& [x, y, name] : {std::tuple {&ia.LeftAxis, &ib.LeftAxis, "LeftAxis."},
             std::tuple {&ia.RightAxis, &ib.RightAxis, "RightAxis."},
             std::tuple {&ia.ScatterXAxis, &ib.ScatterXAxis, "ScatterXAxis."}}) {
        d = axisDifference(*x, *y);
        if (!d.isEmpty())
            return QLatin1String(name) + d;
    }
    const TimeAxis &ta = ia.TimeAxis, &tb = ib.TimeAxis;
    DIFF("TimeEntry", ta.TimeEntry, tb.TimeEntry);
    DIFF("TimeMonthStart", ta.TimeMonthStart, tb.TimeMonthStart);
    DIFF("TimeYearStart", ta.TimeYearStart, tb.TimeYearStart);
    DIFF("TimeMonthEnd", ta.TimeMonthEnd, tb.TimeMonthEnd);
    DIFF("TimeYearEnd", ta.TimeYearEnd, tb.TimeYearEnd);
    DIFF("Time.MinVal", ta.MinVal, tb.MinVal);
    DIFF("Time.MaxVal", ta.MaxVal, tb.MaxVal);
    DIFF("TimeTicks", ta.TimeTicks, tb.TimeTicks);
    DIFF("ManualTimeTicksVal", ta.ManualTimeTicksVal, tb.ManualTimeTicksVal);
    DIFF("TimeTicksVal", ta.TimeTicksVal, tb.TimeTicksVal);
    DIFF("XLabel1", ta.XLabel1, tb.XLabel1);
    DIFF("XLabel2", ta.XLabel2, tb.XLabel2);
    // Kind 0 is the time-series lines and kind 1 the scatter lines; scatter lines are skipped
    // unless a has ScatterGraph set.
    for (int kind = 0; kind < 2; ++kind) {
        if (kind == 1 && !ia.ScatterGraph)
            break;
        const PlotLines& la = kind == 0 ? a.TimeSeriesLines : a.ScatterLines;
        const PlotLines& lb = kind == 0 ? b.TimeSeriesLines : b.ScatterLines;
        for (int side = 0; side < 2; ++side)
            for (int n = 1; n <= a.TimeSeriesCount[side]; ++n) {
                d = lineDifference(la(side, n), lb(side, n));
                if (!d.isEmpty())
                    return QStringLiteral("line %1 %2,%3: ").arg(kind).arg(side).arg(n) + d;
            }
    }
    return {};
}

} // namespace PlotDocumentSamples
