// TimeSeriesService: the program-wide values and seams every time-series
// window shares: the legend's kept mouse pointer, the marker size of new
// series, the sort order of the result window used last, and where series
// samples come from (the study's sample source and the series reader,
// registered at start-up; tests register their own).
#pragma once

#include "timeseries/data/SeriesSamples.h"

#include <QString>

#include <functional>

class SampleSource;

namespace TimeSeriesService {

// The legend list's mouse pointer kept while a drag shows the sizing pointer
// (a Qt::CursorShape).
[[nodiscard]] int LegendDragPointer();
void SetLegendDragPointer(int shape);

// The marker size class (1 to 9) of new series: the start-up setting until
// the Select Symbol dialog sets another.
[[nodiscard]] int DefaultSymbolSize();
void SetDefaultSymbolSize(int size);

// Where lines read their rows: the open study's time-series query unless
// another source is set (null sets the study's back).
[[nodiscard]] SampleSource* Source();
void SetSource(SampleSource* source);
// The series reader that turns a line's rows into points: the program's
// (TravenorDB::LoadSeriesFromRecordset) unless another is set (empty sets the
// program's back).
[[nodiscard]] const TimeSeriesBase::SeriesReader& Reader();
void SetReader(TimeSeriesBase::SeriesReader reader);

// The sort order of the result window (table or graph) activated last, kept
// once it has closed: 0 (adverse-event major) until one is activated.
[[nodiscard]] int LastResultSortOrder();
void SetLastResultSortOrder(int order);

// The unit of an adverse event: "", as a study keeps no units.
[[nodiscard]] QString GetUnit(const QString& constituent);

} // namespace TimeSeriesService
