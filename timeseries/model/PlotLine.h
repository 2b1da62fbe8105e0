// PlotLine: one series of a time-series or scatter plot: its look, its item,
// its points and its own regression.
//
// The points, their units and ContainsData are the series part the sample
// reader fills (PlotLineSeries): points run from index 1; element 0 is always
// present and holds no point, so a line without points has exactly one element. The sample rows and
// the date selections are shared objects: a scatter line's companion holds the very date selections
// of its line, and a line may share them with the document's major item, so no holder may drop or
// change them for the others by accident.
#pragma once

#include "analysis/plotline/PlotLineSeries.h"
#include "studydb/MemoryRecordset.h"

#include <QList>
#include <QString>

#include <memory>

struct PlotLine : PlotLineSeries {
    qint32 Colour = 0;                               // RGB of the line and its markers
    qint16 Symbol = 0;                               // size * 256 + marker index; -1 no marker
    qint32 Line = 0;                                 // joining-line style; negative: none
    qint16 Position = 0;                             // legend row when the line was appended
    QString Constituent;                             // adverse event (a group: name, tab, members)
    QString Well;                                    // drug
    bool ShowRegressionLine = false;                 // draw the line's own regression line
    double RegressionSlope = 0;                      // least-squares slope
    double RegressionYIntercept = 0;                 // least-squares intercept
    double CorrelationCoefficient = -2;              // below -1.1: no regression
    QString DateTimeWindow;                          // the line's date-window text
    std::shared_ptr<MemoryRecordset> DateSelections; // null: no date selections
    std::shared_ptr<MemoryRecordset> DBSamples;      // the line's sample rows

    // The number of points (the upper bound of Points).
    [[nodiscard]] int pointCount() const { return int(PointCount()); }
    // Drops every point, keeping element 0.
    void clearPoints() { Points = QList<PlotPoint> {PlotPoint()}; }
};
