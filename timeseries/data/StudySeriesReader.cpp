// StudySeriesReader: LoadSeriesFromRecordset behind the SeriesReader seam.
#include "timeseries/data/StudySeriesReader.h"

#include "analysis/SampleSeriesReader.h"

namespace TimeSeriesBase {

namespace {

// The number the series loader reports for its error 100; this failure alone is told apart, so a
// change to it must match the loader's number.
constexpr int kUserError100 = -2147221404;

} // namespace

SeriesReader StudySeriesReader()
{
    return [](PlotLine& line, bool scatterGraph, bool manualOutliers) {
        // A line with no kept rows (DBSamples null) is read from this empty recordset, which as a
        // static outlives every call.
        static const MemoryRecordset noSamples;
        const TravenorDB::SeriesLoadResult result = TravenorDB::LoadSeriesFromRecordset(line,
            line.Constituent, line.DBSamples ? *line.DBSamples : noSamples,
            line.DateSelections.get(), scatterGraph, manualOutliers);
        // Success and any other failure both give Ok.
        return !result.Ok && result.ErrorNumber == kUserError100 ? SeriesReadResult::UserError100
                                                                 : SeriesReadResult::Ok;
    };
}

} // namespace TimeSeriesBase
