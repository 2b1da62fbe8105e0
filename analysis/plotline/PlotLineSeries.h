// PlotLineSeries: the plotted points of one time-series or scatter line, the
// unit of their values and whether the line holds any point.
//
// These are the fields of a plot line that the sample-series reader
// (TravenorDB::LoadSeriesFromRecordset) rebuilds from the line's samples; the
// time-series PlotLine takes them up as its base, so the reader needs nothing
// else of the plot model.
//
// Points are numbered from 1, as everywhere in the plot model: element 0 exists
// and holds no point, so a line without points has the single element 0 and its
// number of points is Points.size() - 1.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// How a point is plotted (the Status of a PlotPoint).
enum PointStatus : qint16 {
    PointNotDetected = 0, // a non-detect
    PointDetected = 1,    // a detect
    PointOutlier = 2,     // all its samples are outliers, made only while manual outliers are on
};

// One plotted point.
struct PlotPoint {
    qint16 Status = PointNotDetected; // PointStatus
    double Concentration = 0;         // the plotted value (number of adverse events)
    qint32 RawDate = 0;               // the point's date as a YYYYMMDD number
    double DecimalDate = 0;           // the same date as a decimal year
};

// The series part of a plot line.
struct PlotLineSeries {
    QString Units;                          // unit of the values, from the samples' Unit column
    bool ContainsData = false;              // the line holds at least one point
    QList<PlotPoint> Points {PlotPoint {}}; // elements 1..n; element 0 holds no point

    // The number of points (the upper bound of Points).
    [[nodiscard]] qsizetype PointCount() const { return Points.isEmpty() ? 0 : Points.size() - 1; }
};
