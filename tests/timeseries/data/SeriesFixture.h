// SeriesFixture: plot lines, sample rows, a sample source and a series reader
// held in memory for the time-series data tests.
#pragma once

#include "timeseries/data/SampleSource.h"
#include "timeseries/data/SeriesSamples.h"
#include "timeseries/model/PlotDocument.h"

#include <QList>
#include <QMap>

namespace SeriesFixture {

// A point on a date given as YYYYMMDD (its decimal date derived) or as a
// decimal year (raw date 0).
PlotPoint point(qint32 yyyymmdd, double value, qint16 status = PointDetected);
PlotPoint pointAt(double decimalDate, double value, qint16 status = PointDetected);
// A line holding the points; ContainsData when there is one.
PlotLine line(const QList<PlotPoint>& points, const QString& units = QString());

// One sample row of the study's time-series query.
struct Row {
    qint32 date = 0;
    double result = 0;
    bool detected = true;
    bool outlier = false;
    QString unit = QStringLiteral("cases");
    bool include = true;
    double limit = 0;
};
MemoryRecordset rows(const QList<Row>& list, const QString& well = QStringLiteral("W"),
    const QString& constituent = QStringLiteral("C"));

// A reader that makes one point per included row (status 2 for an outlier when
// manual outliers are on), units from the last row; error 100 when the line's
// Constituent is "error100".
TimeSeriesBase::SeriesReadResult readRows(PlotLine& line, bool scatterGraph, bool manualOutliers);

// A source answering rows by (well, constituent) and recording what it was asked.
class FakeSource : public SampleSource {
public:
    QMap<QPair<QString, QString>, MemoryRecordset> answers;
    QList<SampleRequest> requests;
    bool fail = false;
    QDateTime modified = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));

    SampleReply Samples(const SampleRequest& request) override;
    QDateTime ModificationTime() const override { return modified; }
};

} // namespace SeriesFixture
