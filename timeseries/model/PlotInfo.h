// PlotInfo: the axis settings of a plot. Copies are deep (the label lists are
// values), so the Plot Options dialog's working copy never reaches back into a
// window's plot.
#pragma once

#include "timeseries/model/PlotAxis.h"
#include "timeseries/model/TimeAxis.h"

#include <QString>

struct PlotInfo {
    bool ScatterGraph = false;    // value against value (else against time)
    bool ManualOutliers = false;  // flagged samples are plotted as outliers
    bool ScatterConGraph = false; // the scatter X item is an adverse event (else a drug)
    QString ScatterAxisCon;       // the scatter X item when it is an adverse event
    QString ScatterAxisWell;      // the scatter X item when it is a drug
    PlotAxis ScatterXAxis;        // horizontal value axis of a scatter plot
    PlotAxis LeftAxis;            // left vertical axis (side 0)
    PlotAxis RightAxis;           // right vertical axis (side 1)
    ::TimeAxis TimeAxis;          // horizontal date axis of a time series
};

// The value axis of a side: LeftAxis for 0, RightAxis for 1.
inline PlotAxis& SideAxis(PlotInfo& info, int side)
{
    return side == 0 ? info.LeftAxis : info.RightAxis;
}
[[nodiscard]] inline const PlotAxis& SideAxis(const PlotInfo& info, int side)
{
    return side == 0 ? info.LeftAxis : info.RightAxis;
}
