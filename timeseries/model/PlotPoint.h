// PlotPoint: one plotted point of a time-series line.
#pragma once

#include <QtGlobal>

struct PlotPoint {
    qint16 Status = 0;        // PointStatus: 0 not detected, 1 detected, 2 outlier
    double Concentration = 0; // the plotted value (number of adverse events)
    qint32 RawDate = 0;       // the date as YYYYMMDD
    double DecimalDate = 0;   // the date as a decimal year (365-day year)
};
