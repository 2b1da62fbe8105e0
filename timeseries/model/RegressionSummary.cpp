// RegressionSummary: the regression statistics table.
#include "timeseries/model/RegressionSummary.h"

#include "app/MathUtils.h"
#include "timeseries/model/TimeSeriesBase.h"

#include <QSqlField>

namespace RegressionSummary {
namespace {

// Slope, intercept and correlation are rounded to this many digits, and their fields carry it as
// precision.
constexpr int Digits = 5; // significant digits of the rounded columns

[[nodiscard]] QSqlRecord structure()
{
    QSqlRecord record;
    // Fields without a digits argument get precision -1, so only the three rounded columns carry a
    // precision.
    auto add = [&record](const char* name, QMetaType::Type type, int digits = -1) {
        QSqlField field(QString::fromLatin1(name), QMetaType(type));
        field.setPrecision(digits);
        record.append(field);
    };
    add("side", QMetaType::Int);
    add("line", QMetaType::Int);
    add("chkShow Line", QMetaType::Bool);
    add("Well", QMetaType::QString);
    add("Constituent", QMetaType::QString);
    add("N", QMetaType::Int);
    add("Slope", QMetaType::Double, Digits);
    add("Y Intercept", QMetaType::Double, Digits);
    add("Correlation Coefficient", QMetaType::Double, Digits);
    return record;
}

[[nodiscard]] double rounded(double value)
{
    return MathUtils::RoundToSignificant(value, Digits);
}

} // namespace

int CountedPoints(const PlotDocument& document, int side, int number)
{
    const PlotLine& line = document.TimeSeriesLines(side, number);
    const bool scatter = document.PlotInfo.ScatterGraph;
    // The companion is taken only when number lies within ScatterLines' bound; otherwise a scatter
    // series has no companion and counts nothing.
    const PlotLine* companion = scatter && number <= document.ScatterLines.upperBound()
        ? &document.ScatterLines(side, number)
        : nullptr;
    // A series without data (every sample left out, say) may still hold the
    // points it had before: they are no longer drawn or regressed, so they
    // count for nothing.
    if (!line.ContainsData || (scatter && (!companion || !companion->ContainsData)))
        return 0;
    int count = 0;
    // Index 0 holds no point, so counting starts at 1.
    for (qsizetype i = 1; i < line.Points.size(); ++i) {
        if (line.Points[i].Status == PointNotDetected)
            continue;
        // In a scatter plot a point counts only if the companion has a detected point at the same
        // index. Example: line statuses 1,0,2,1,1 at 1..5 and companion statuses 1,1,1,0 at 1..4
        // give counts at i=1 and i=3 only; i=5 lies past the companion's size, so the count is 2.
        if (scatter
            && (!companion || i >= companion->Points.size()
                || companion->Points[i].Status == PointNotDetected))
            continue;
        ++count;
    }
    return count;
}

MemoryRecordset Build(const PlotDocument& document)
{
    MemoryRecordset table;
    table.structure = structure();
    // Per-side sums of the series counts, shown as N on that side's axis row.
    int total[2] = {0, 0};
    for (int side = 0; side < 2; ++side)
        for (int n = 1; n <= document.TimeSeriesCount[side]; ++n) {
            const PlotLine& line = document.TimeSeriesLines(side, n);
            const int count = CountedPoints(document, side, n);
            total[side] += count;
            // Each row starts as a copy of the empty structure, so the setValue indices below
            // follow the column order in structure().
            QSqlRecord row = table.structure;
            row.setValue(0, side);
            row.setValue(1, n);
            row.setValue(2, line.ShowRegressionLine);
            row.setValue(3, line.Well);
            row.setValue(4, TimeSeriesBase::TextBeforeTab(line.Constituent));
            row.setValue(5, count);
            row.setValue(6, rounded(line.RegressionSlope));
            row.setValue(7, rounded(line.RegressionYIntercept));
            row.setValue(8, rounded(line.CorrelationCoefficient));
            table.rows.append(row);
        }
    const PlotAxis* axes[2] = {&document.PlotInfo.LeftAxis, &document.PlotInfo.RightAxis};
    const char* names[2] = {"Left Axis", "Right Axis"};
    // An axis that is not shown gets no row, but its side's total still includes every series on
    // that side.
    for (int side = 0; side < 2; ++side) {
        if (!axes[side]->ShowAxis)
            continue;
        QSqlRecord row = table.structure;
        // Side and line -1 mark an axis row; Apply tells axis rows from series rows by this side
        // value.
        row.setValue(0, -1);
        row.setValue(1, -1);
        row.setValue(2, axes[side]->ShowRegressionLine);
        row.setValue(3, QString::fromLatin1(names[side]));
        row.setValue(4, QStringLiteral("All points combined"));
        row.setValue(5, total[side]);
        row.setValue(6, rounded(axes[side]->RegressionSlope));
        row.setValue(7, rounded(axes[side]->RegressionYIntercept));
        row.setValue(8, rounded(axes[side]->CorrelationCoefficient));
        table.rows.append(row);
    }
    return table;
}

void Apply(const MemoryRecordset& table, PlotDocument& document)
{
    for (const QSqlRecord& row : table.rows) {
        const int side = row.value(QStringLiteral("side")).toInt();
        const bool show = row.value(QStringLiteral("chkShow Line")).toBool();
        // Only side -1 (or lower) is read as an axis row; series rows are range-checked before
        // use.
        if (side > -1) {
            const int line = row.value(QStringLiteral("line")).toInt();
            // Rows come from this plot; a row that no longer names one of its
            // series is passed over.
            if (side <= 1 && line >= 1 && line <= document.TimeSeriesCount[side])
                document.TimeSeriesLines(side, line).ShowRegressionLine = show;
            continue;
        }
        // Axis rows are matched by the Well text, so renaming "Left Axis" or "Right Axis" in Build
        // would break this match.
        const QString well = row.value(QStringLiteral("Well")).toString().trimmed();
        if (well.compare(QLatin1String("Left Axis"), Qt::CaseInsensitive) == 0)
            document.PlotInfo.LeftAxis.ShowRegressionLine = show;
        else if (well.compare(QLatin1String("Right Axis"), Qt::CaseInsensitive) == 0)
            document.PlotInfo.RightAxis.ShowRegressionLine = show;
    }
}

QString Caption(const QString& windowCaption)
{
    return QStringLiteral("Regression Statistics for ") + windowCaption;
}

QString Instructions()
{
    return QStringLiteral(
        "Use the checkbox in the leftmost column to control display of regression lines.");
}

} // namespace RegressionSummary
