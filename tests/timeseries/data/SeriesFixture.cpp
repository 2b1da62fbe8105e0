// SeriesFixture: in-memory lines, rows, source and reader.
#include "SeriesFixture.h"

#include "app/TypeConvUtils.h"

namespace SeriesFixture {

// RawDate keeps the YYYYMMDD integer, and DecimalDate is derived from it by the same TypeConvUtils
// conversion the program uses. Expected dates in the tests therefore match to the last bit.
PlotPoint point(qint32 yyyymmdd, double value, qint16 status)
{
    PlotPoint p;
    p.RawDate = yyyymmdd;
    p.DecimalDate = TypeConvUtils::YYYYMMDDToDecimalYear(yyyymmdd);
    p.Concentration = value;
    p.Status = status;
    return p;
}

// Only the decimal position is set. RawDate stays as PlotPoint default-constructs it, so these
// points suit tests that place points by decimal year alone.
PlotPoint pointAt(double decimalDate, double value, qint16 status)
{
    PlotPoint p;
    p.DecimalDate = decimalDate;
    p.Concentration = value;
    p.Status = status;
    return p;
}

PlotLine line(const QList<PlotPoint>& points, const QString& units)
{
    PlotLine l;
    l.Points.append(points);
    // ContainsData follows whether any point was given, so line({}) yields a line that counts as
    // holding no data.
    l.ContainsData = !points.isEmpty();
    l.Units = units;
    return l;
}

MemoryRecordset rows(const QList<Row>& list, const QString& well, const QString& constituent)
{
    MemoryRecordset set;
    // Each record below starts as a copy of the SampleSource::SampleColumns structure, so every
    // setValue finds its field by name. Each row also gets its own values rather than sharing one
    // record.
    set.structure = SampleSource::SampleColumns();
    for (const Row& r : list) {
        QSqlRecord rec = set.structure;
        rec.setValue("chkIncludeSample", r.include);
        rec.setValue("Constituent", constituent);
        rec.setValue("Well", well);
        rec.setValue("Date", r.date);
        rec.setValue("boolOutlier", r.outlier);
        rec.setValue("Result", r.result);
        rec.setValue("Limit", r.limit);
        rec.setValue("boolDetected", r.detected);
        rec.setValue("Unit", r.unit);
        set.rows.append(rec);
    }
    return set;
}

// The unnamed second parameter is the scatter flag, which this reader ignores.
TimeSeriesBase::SeriesReadResult readRows(PlotLine& line, bool, bool manualOutliers)
{
    // This is checked before the points are cleared, so a line answering error 100 keeps whatever
    // points it had.
    if (line.Constituent == QLatin1String("error100"))
        return TimeSeriesBase::SeriesReadResult::UserError100;
    line.clearPoints();
    line.ContainsData = false;
    // A line without kept rows reads as Ok, but it ends with no points and ContainsData false.
    if (!line.DBSamples)
        return TimeSeriesBase::SeriesReadResult::Ok;
    for (const QSqlRecord& r : line.DBSamples->rows) {
        if (!r.value("chkIncludeSample").toBool())
            continue;
        const bool detected = r.value("boolDetected").toBool();
        // A non-detect plots its Limit rather than its Result. For example, a row with detected
        // false and limit 0.5 becomes a point of 0.5 with PointNotDetected. The outlier flag only
        // matters when manual outliers are on.
        qint16 status = detected ? PointDetected : PointNotDetected;
        if (manualOutliers && r.value("boolOutlier").toBool())
            status = PointOutlier;
        line.Points.append(point(r.value("Date").toInt(),
            detected ? r.value("Result").toDouble() : r.value("Limit").toDouble(), status));
        // Units are overwritten on each included row, so the last included row decides them,
        // trimmed of blanks.
        line.Units = r.value("Unit").toString().trimmed();
        line.ContainsData = true;
    }
    return TimeSeriesBase::SeriesReadResult::Ok;
}

SampleReply FakeSource::Samples(const SampleRequest& request)
{
    // The request is recorded before the fail check, so tests can count every call, failed ones
    // included.
    requests.append(request);
    SampleReply reply;
    if (fail) {
        reply.Error = QStringLiteral("no such table: Samples");
        return reply;
    }
    reply.Ok = true;
    // An unknown (well, constituent) pair gets a default MemoryRecordset. Its empty structure is
    // then filled with the sample columns, so an Ok reply always carries the columns even with
    // zero rows.
    reply.Rows = answers.value({request.Well, request.Constituent});
    if (reply.Rows.structure.isEmpty())
        reply.Rows.structure = SampleSource::SampleColumns();
    return reply;
}

} // namespace SeriesFixture
