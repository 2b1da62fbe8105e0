// bench_SampleSeries: reads a line of 1,000,000 samples (10 on each of
// 100,000 days) through a date selection of 10,000 ranges of 10 days each, as
// the time-series window does for one line, and prints the median of the runs
// beside a reference measured in the same run: one plain pass over the same
// samples reading the columns the reader reads (date, result, limit and the
// three flags) and summing the results. The goal is within 2x the reference.
//
// Usage: bench_SampleSeries [runs [days]]   (default 5 runs of 100,000 days)
#include "BenchTiming.h"
#include "analysis/SampleSeriesReader.h"
#include "studydb/LegacyRecordsets.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int Days = 100000;
constexpr int PerDay = 10;
constexpr int DaysPerRange = 10;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = BenchTiming::CountArgument(argc, argv, 5);
    if (argc > 2)
        Days = std::max(DaysPerRange, std::atoi(argv[2]) / DaysPerRange * DaysPerRange);

    MemoryRecordset samples {LegacyRecordsets::TimeSeriesFields(), {}};
    MemoryRecordset selection {LegacyRecordsets::DateSelectionFields(), {}};
    samples.rows.reserve(qsizetype(Days) * PerDay);
    QSqlRecord row = samples.structure;
    row.setValue("chkIncludeSample", true);
    row.setValue("Constituent", QStringLiteral("Rash"));
    row.setValue("Well", QStringLiteral("Aspirin"));
    row.setValue("boolOutlier", false);
    row.setValue("boolDetected", true);
    row.setValue("Unit", QString());
    QSqlRecord pick = selection.structure;
    const QDate first(1900, 1, 1);
    for (int d = 0; d < Days; ++d) {
        const QDate date = first.addDays(d);
        const int yyyymmdd = date.year() * 10000 + date.month() * 100 + date.day();
        row.setValue("Date", yyyymmdd);
        for (int k = 0; k < PerDay; ++k) {
            row.setValue("Result", double((d + k) % 17));
            row.setValue("Limit", 1000.0);
            samples.rows.append(row);
        }
        const int inRange = d % DaysPerRange;
        pick.setValue("Selected", 1);
        pick.setValue("DateGroupCode", inRange == 0 ? 1 : inRange == DaysPerRange - 1 ? 2 : 3);
        pick.setValue("Date", QString::number(yyyymmdd));
        selection.rows.append(pick);
    }

    std::vector<double> read, reference;
    QElapsedTimer timer;
    qsizetype points = 0;
    double sink = 0;
    for (int r = 0; r < runs; ++r) {
        timer.start();
        PlotLineSeries line;
        const TravenorDB::SeriesLoadResult loaded = TravenorDB::LoadSeriesFromRecordset(
            line, QStringLiteral("Rash"), samples, &selection, false, false);
        read.push_back(timer.nsecsElapsed() / 1e6);
        if (!loaded.Ok) {
            std::fprintf(stderr, "the reader stopped: %s\n", qPrintable(loaded.Description));
            return 1;
        }
        points = line.PointCount();

        timer.start();
        const QSqlRecord& s = samples.structure;
        const int date = s.indexOf("Date"), result = s.indexOf("Result"),
                  limit = s.indexOf("Limit"), detected = s.indexOf("boolDetected"),
                  outlier = s.indexOf("boolOutlier"), include = s.indexOf("chkIncludeSample");
        double total = 0;
        for (const QSqlRecord& sample : samples.rows) {
            if (sample.value(include).toBool() && !sample.value(outlier).toBool()
                && sample.value(detected).toBool() && sample.value(date).toInt() > 0)
                total += sample.value(result).toDouble() + 0 * sample.value(limit).toDouble();
        }
        sink += total;
        reference.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("%d samples in %d ranges: %lld points\n", Days * PerDay, Days / DaysPerRange,
        qint64(points));
    std::printf("reader: median %.1f ms\n", BenchTiming::Median(read));
    std::printf("reference, one pass over the samples: median %.1f ms (ratio %.2f, goal <= 2)\n",
        BenchTiming::Median(reference), BenchTiming::Median(read) / BenchTiming::Median(reference));
    // A reader that made no points, or a reference that summed nothing, measured nothing.
    return points > 0 && sink > 0 ? 0 : 1;
}
