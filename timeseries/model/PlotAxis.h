// PlotAxis: one value axis of a plot (left, right or the scatter X axis): its
// limit and tick modes, the user's values, the current scale the rescaling
// writes, its units and the regression of all its lines.
#pragma once

#include "timeseries/model/PlotEnums.h"

#include <QString>
#include <QStringList>

struct PlotAxis {
    bool ShowAxis = false;             // drawn; true while its side has lines
    qint32 Min = LimitZero;            // AxisLimitMode of the minimum
    double ManualMinVal = 0;           // the user's minimum
    double MinVal = 0;                 // current minimum
    qint32 Max = LimitZero;            // AxisLimitMode of the maximum
    double ManualMaxVal = 0;           // the user's maximum
    double MaxVal = 0;                 // current maximum
    qint32 Ticks = TicksAuto;          // TickMode
    double ManualTicksVal = 0;         // the user's tick count
    double TicksVal = 0;               // current tick count
    QString Units;                     // unit text
    qint16 AxisNumber = 0;             // lines on the axis' side
    bool ShowRegressionLine = false;   // draw the regression of all lines
    double RegressionSlope = 0;        // least-squares slope over the axis
    double RegressionYIntercept = 0;   // least-squares intercept
    double CorrelationCoefficient = 0; // correlation coefficient
    QStringList YLabel;                // tick labels, 0 at MaxVal .. TicksVal at MinVal
};
