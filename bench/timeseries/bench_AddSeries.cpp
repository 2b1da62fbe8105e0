// bench_AddSeries: 100 series picked at once in a time-series window, each of
// 10,000 samples, beside a reference measured in the same run: reading the
// same 100 x 10,000 rows from the same sample source (the rows are made as a
// query would make them, one record each). Goal: the whole add (rows read,
// points made, regressions, legend, one rescale and one off-scale list, the
// plot drawn) within 2x the reference.
//
// Usage: bench_AddSeries [runs [samples]]   (default 5 runs, 10,000 samples a series; the
// median is printed)
#include "BenchTiming.h"
#include "studydb/clsDB32API.h"
#include "studydb/clsDBWrapper.h"
#include "timeseries/data/SampleSource.h"
#include "timeseries/forms/SeriesPickers.h"
#include "timeseries/forms/TimeSeriesService.h"
#include "timeseries/forms/frmTimeChild.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlField>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using BenchTiming::Median;
using BenchTiming::Ms;

namespace {

constexpr int kSeries = 100;
int kSamples = 10000;

// Rows made afresh at each request, dated one day apart from 1990.
class MadeRows : public SampleSource {
public:
    SampleReply Samples(const SampleRequest& request) override
    {
        SampleReply reply;
        reply.Ok = true;
        reply.Rows.structure = SampleColumns();
        reply.Rows.rows.reserve(kSamples);
        const QDate start(1990, 1, 1);
        const int seed = int(qHash(request.Well) % 1000);
        for (int i = 0; i < kSamples; ++i) {
            QSqlRecord r = reply.Rows.structure;
            const QDate d = start.addDays(i);
            r.setValue(0, true);
            r.setValue(1, request.Constituent);
            r.setValue(2, request.Well);
            r.setValue(3, d.year() * 10000 + d.month() * 100 + d.day());
            r.setValue(4, false);
            r.setValue(5, 10 + std::sin((i + seed) * 0.01) * 5);
            r.setValue(6, 1.0);
            r.setValue(7, true);
            r.setValue(8, QStringLiteral("cases"));
            reply.Rows.rows.append(r);
        }
        return reply;
    }
    QDateTime ModificationTime() const override { return {}; }
};

// One point per included row: its date as a decimal year and its value.
TimeSeriesBase::SeriesReadResult readRows(PlotLine& line, bool, bool)
{
    line.clearPoints();
    line.ContainsData = false;
    if (!line.DBSamples)
        return TimeSeriesBase::SeriesReadResult::Ok;
    line.Points.reserve(line.DBSamples->rows.size() + 1);
    for (const QSqlRecord& r : line.DBSamples->rows) {
        if (!r.value(0).toBool())
            continue;
        const int ymd = r.value(3).toInt();
        PlotPoint p;
        p.RawDate = ymd;
        p.DecimalDate = ymd / 10000 + (ymd / 100 % 100 - 1) / 12.0 + (ymd % 100) / 365.0;
        p.Concentration = r.value(5).toDouble();
        p.Status = PointDetected;
        line.Points.append(p);
        line.ContainsData = true;
    }
    if (!line.DBSamples->rows.isEmpty())
        line.Units = line.DBSamples->rows.constLast().value(8).toString();
    return TimeSeriesBase::SeriesReadResult::Ok;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    if (argc > 2)
        kSamples = std::max(10, atoi(argv[2]));
    // The window asks for an open study before it adds series.
    QTemporaryDir folder;
    const QString studyPath = folder.filePath(QStringLiteral("bench.vxs"));
    auto study = std::make_shared<clsDB32API>();
    study->MakeVigitraxDatabase(studyPath, 1.0f, QStringLiteral("Bench"), QString(), QString());
    if (!study->LoadSite(studyPath)) {
        std::fprintf(stderr, "cannot open the study %s\n", qPrintable(studyPath));
        return 1;
    }
    // Rows or series missing: what is timed is not what is named.
    bool failed = false;
    DBWrapper().setClsDB32(study);
    MadeRows source;
    TimeSeriesService::SetSource(&source);
    TimeSeriesService::SetReader(readRows);
    QStringList names;
    for (int i = 0; i < kSeries; ++i)
        names << QStringLiteral("Drug %1").arg(i, 3, 10, QLatin1Char('0'));
    SeriesPickers::SetPicker([&](const SeriesPickers::Request&) { return std::optional(names); });

    std::vector<double> reference, add;
    for (int run = 0; run < runs; ++run) {
        reference.push_back(Ms([&] {
            qsizetype rows = 0;
            for (const QString& name : names) {
                const SampleReply reply = source.Samples(
                    SampleRequest::ForLine(name, QStringLiteral("Nausea"), false, false));
                rows += reply.Rows.rows.size();
            }
            if (rows != qsizetype(kSeries) * kSamples) {
                std::printf("unexpected row count\n");
                failed = true;
            }
        }));
        frmTimeChild window;
        window.resize(900, 700);
        window.setCongraph(true);
        window.setMajorItem(QStringLiteral("Nausea"));
        window.SetCaption();
        add.push_back(Ms([&] { window.AddSeries(false, false); }));
        if (window.Document.TimeSeriesCount[0] != kSeries) {
            std::printf("series missing: %d\n", int(window.Document.TimeSeriesCount[0]));
            failed = true;
        }
        window.Document.FileName = QStringLiteral("kept");
    }
    const double ref = Median(reference);
    const double ours = Median(add);
    std::printf(
        "reading %d x %d rows from the source (reference): %8.1f ms\n", kSeries, kSamples, ref);
    std::printf("adding the %d series in the window:              %8.1f ms  (%.2fx, goal 2x)\n",
        kSeries, ours, ours / ref);
    DBWrapper().setClsDB32({});
    return failed ? 1 : 0;
}
