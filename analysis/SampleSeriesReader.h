// SampleSeriesReader: TravenorDB::LoadSeriesFromRecordset, which turns the
// sample rows of one time-series or scatter line into the line's points --
// one point per sample date, or one per range of the line's date selection.
//
// The samples (DBSamples) are the rows of the study's time-series query (the
// columns of SampleGroup plus Unit) in ascending date order; the date
// selection is that of SummaryDates. Each group of samples is combined by
// SampleGroup::ReadSampleSeries under these averaging options: no J values,
// non-detects with their limit, averaged -- left out for a scatter line,
// pooled (NDAggregate) for a line that sums several adverse events (a tab in
// its Constituent) -- and outliers left out while ManualOutliers is on.
//
// A point is dated at the middle of its group's dates in decimal years
// (rounded to 8 significant digits) and names its calendar date as a YYYYMMDD
// number: its samples' date, or the middle day of its range. Its value is the
// group's average, or its sum for a summing line, rounded to 7 significant
// digits but never within its whole part (a count keeps every digit); its status 2
// when all its samples are outliers and ManualOutliers is on, else 1 for a
// detect and 0 for a non-detect. A range finds its first sample by binary search on the dates.
#pragma once

#include "analysis/plotline/PlotLineSeries.h"
#include "studydb/MemoryRecordset.h"

#include <QString>

namespace TravenorDB {

// How reading a line ended.
struct SeriesLoadResult {
    bool Ok = true;      // false: reading stopped and the user was told
    int ErrorNumber = 0; // the failure's number
    QString Description; // and its text
};

// Rebuilds line's Points, Units and ContainsData from DBSamples and, when it
// is given and has rows, DateSelections. An empty sample list leaves only
// element 0; when no point is made the old points stay and ContainsData is
// False. A sample list without its columns (or a value of the wrong kind)
// stops the reading where it is, shows "Error N '...' while reading Time
// Series point data." and answers the failure; what was set stays.
[[nodiscard]] SeriesLoadResult LoadSeriesFromRecordset(PlotLineSeries& line,
    const QString& Constituent, const MemoryRecordset& DBSamples,
    const MemoryRecordset* DateSelections, bool ScatterGraph, bool ManualOutliers);

} // namespace TravenorDB
