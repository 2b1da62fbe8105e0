// TimeSeriesService: program-wide values of the time-series windows.
#include "timeseries/forms/TimeSeriesService.h"

#include "app/ProgramState.h"
#include "studydb/clsDBWrapper.h"
#include "timeseries/data/SeriesSamples.h"
#include "timeseries/data/StudySampleSource.h"
#include "timeseries/data/StudySeriesReader.h"

#include <optional>

namespace TimeSeriesService {

namespace {

struct State {
    int legendDragPointer = 0;
    std::optional<int> defaultSymbolSize; // unset: the start-up setting
    int lastResultSortOrder = 0;          // of the result window activated last
    SampleSource* source = nullptr;
    TimeSeriesBase::SeriesReader reader;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

int LegendDragPointer()
{
    return state().legendDragPointer;
}
void SetLegendDragPointer(int shape)
{
    state().legendDragPointer = shape;
}
int DefaultSymbolSize()
{
    return state().defaultSymbolSize.value_or(ProgramState::Current().defaultSymbolSize);
}
void SetDefaultSymbolSize(int size)
{
    state().defaultSymbolSize = size;
}
SampleSource* Source()
{
    // Without a source of its own the program reads the open study.
    static StudySampleSource study([] { return DBWrapper().clsMyDB(); });
    return state().source ? state().source : &study;
}
void SetSource(SampleSource* source)
{
    state().source = source;
}
const TimeSeriesBase::SeriesReader& Reader()
{
    // The program's reader: one point per sample date or date range. It tells
    // the user itself when the rows cannot be read, and hands its error 100
    // back so the add command can drop the series.
    static const TimeSeriesBase::SeriesReader samples = TimeSeriesBase::StudySeriesReader();
    return state().reader ? state().reader : samples;
}
void SetReader(TimeSeriesBase::SeriesReader reader)
{
    state().reader = std::move(reader);
}
int LastResultSortOrder()
{
    return state().lastResultSortOrder;
}
void SetLastResultSortOrder(int order)
{
    state().lastResultSortOrder = order;
}
QString GetUnit(const QString&)
{
    return QString();
}

} // namespace TimeSeriesService
