// TimeAxis: the date axis of a time series, in decimal years.
#pragma once

#include "timeseries/model/PlotEnums.h"

#include <QStringList>

struct TimeAxis {
    qint32 TimeEntry = LimitZero;  // AxisLimitMode of the range
    qint16 TimeMonthStart = 0;     // first month (1-12) of a user-set range
    qint16 TimeYearStart = 0;      // first year of a user-set range
    qint16 TimeMonthEnd = 0;       // last month of a user-set range
    qint16 TimeYearEnd = 0;        // last year of a user-set range
    double MinVal = 0;             // current start (decimal year)
    double MaxVal = 0;             // current end (decimal year)
    qint32 TimeTicks = TicksAuto;  // TickMode
    double ManualTimeTicksVal = 0; // the user's tick count
    qint16 TimeTicksVal = 0;       // current tick count
    QStringList XLabel1;           // first row of tick labels (months or years)
    QStringList XLabel2;           // second row (the year under a year's first tick)
};
