// bench_TimeSeries: the time-series plot on 1,000,000 points, each figure
// beside a plain reference measured in the same run:
//   1. one plot (axes, captions, key, a 1,000,000-point line with markers and
//      its joining line) drawn on a 1000 x 700 window surface, against the
//      goal of 100 ms; reference: one plain loop over the points mapping each
//      to its device pixel;
//   2. RescaleAxes plus the off-scale texts against one plain loop over the
//      points taking the extents of values and dates (goal: within 3x);
//   3. pairing two 1,000,000-point series against a plain merge of their two
//      sorted date arrays (goal: within 3x).
// The series is a smooth curve with noise over 30 years, points in date order.
//
// Usage: bench_TimeSeries [runs [points]]   (default 7 runs of 1,000,000 points; the
// median is printed)
#include "BenchTiming.h"
#include "platform/ImageSurface.h"
#include "timeseries/data/AxisRescaling.h"
#include "timeseries/data/OffScaleList.h"
#include "timeseries/data/SeriesSamples.h"
#include "timeseries/render/PlotRendering.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using BenchTiming::Median;
using BenchTiming::Ms;

namespace {

int kPoints = 1000000;

PlotLine makeLine(quint32 seed, double step)
{
    QRandomGenerator random(seed);
    PlotLine line;
    line.Points.reserve(kPoints + 1);
    double date = 1990.0;
    for (int i = 0; i < kPoints; ++i) {
        date += step * (0.5 + random.generateDouble());
        PlotPoint p;
        p.DecimalDate = date;
        p.Concentration = 50 + 30 * std::sin((date - 1990) * 0.7) + 4 * random.generateDouble();
        p.Status = qint16(i % 97 == 0 ? 0 : 1);
        p.RawDate = 19900101;
        line.Points.append(p);
    }
    line.ContainsData = true;
    line.Symbol = 5 * 256 + 3;
    line.Colour = 255;
    line.Units = QStringLiteral("cases");
    return line;
}

PlotDocument makeDocument()
{
    PlotDocument d;
    d.TimeSeriesLines.resize(1);
    d.ScatterLines.resize(1);
    d.TimeSeriesLines(0, 1) = makeLine(1, 30.0 / kPoints);
    d.TimeSeriesCount = {1, 0};
    PlotInfo& info = d.PlotInfo;
    info.LeftAxis.ShowAxis = true;
    info.LeftAxis.AxisNumber = 1;
    info.LeftAxis.Min = LimitZero;
    info.LeftAxis.Max = LimitFitData;
    info.LeftAxis.Units = QStringLiteral("cases");
    info.TimeAxis.TimeEntry = LimitFitData;
    return d;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    if (argc > 2)
        kPoints = std::max(1000, atoi(argv[2]));
    PlotDocument document = makeDocument();
    const PlotLine& line = document.TimeSeriesLines(0, 1);

    // 2. Rescaling and off-scale texts against one plain loop.
    std::vector<double> rescale, plain;
    volatile double sink = 0;
    for (int r = 0; r < runs; ++r) {
        rescale.push_back(Ms([&] {
            TimeSeriesBase::RescaleAxes(
                document.TimeSeriesLines, document.ScatterLines, document.PlotInfo);
            sink = sink + TimeSeriesBase::OffScaleEntries(document).size();
        }));
        plain.push_back(Ms([&] {
            double vmin = 1e300, vmax = -1e300, dmin = 1e300, dmax = -1e300;
            const PlotPoint* p = line.Points.constData();
            for (int i = 1; i <= kPoints; ++i) {
                vmin = std::min(vmin, p[i].Concentration);
                vmax = std::max(vmax, p[i].Concentration);
                dmin = std::min(dmin, p[i].DecimalDate);
                dmax = std::max(dmax, p[i].DecimalDate);
            }
            sink = sink + vmin + vmax + dmin + dmax;
        }));
    }

    // 1. Drawing against mapping every point to its pixel.
    ImageSurface surface(QSize(1000, 700), 96);
    std::vector<double> draw, mapping;
    for (int r = 0; r < runs; ++r) {
        surface.clear();
        draw.push_back(Ms([&] {
            TimeSeriesBase::SetPlotScale(surface, document.PlotInfo);
            TimeSeriesBase::DrawPlot(surface, document, false, 0, 1);
        }));
        mapping.push_back(Ms([&] {
            const PlotInfo& info = document.PlotInfo;
            const double x0 = info.TimeAxis.MinVal, xs = info.TimeAxis.MaxVal - x0;
            const double y0 = info.LeftAxis.MinVal, ys = info.LeftAxis.MaxVal - y0;
            const PlotPoint* p = line.Points.constData();
            long total = 0;
            for (int i = 1; i <= kPoints; ++i) {
                const QPointF d = surface.toDevice(
                    (p[i].DecimalDate - x0) / xs, (p[i].Concentration - y0) / ys);
                total += std::lround(d.x()) + std::lround(d.y());
            }
            sink = sink + double(total);
        }));
    }

    // 3. Pairing against a plain merge of the sorted dates.
    const PlotLine y0 = makeLine(2, 30.0 / kPoints), x0 = makeLine(3, 30.0 / kPoints);
    std::vector<double> pairing, merging;
    for (int r = 0; r < runs; ++r) {
        PlotLine y = y0, x = x0;
        y.Points.detach();
        x.Points.detach();
        pairing.push_back(Ms([&] { TimeSeriesBase::PairScatterPoints(y, x); }));
        sink = sink + y.pointCount();
        std::vector<double> a(kPoints), b(kPoints), out(2 * size_t(kPoints));
        for (int i = 0; i < kPoints; ++i) {
            a[size_t(i)] = y0.Points[i + 1].DecimalDate;
            b[size_t(i)] = x0.Points[i + 1].DecimalDate;
        }
        merging.push_back(
            Ms([&] { std::merge(a.begin(), a.end(), b.begin(), b.end(), out.begin()); }));
        sink = sink + out[size_t(kPoints)];
    }

    std::printf("time-series plot, %d points, median of %d runs\n", kPoints, runs);
    std::printf("  draw on 1000 x 700 window surface: %8.2f ms (goal 100 ms); "
                "reference, points to pixels: %8.2f ms\n",
        Median(draw), Median(mapping));
    std::printf("  rescale + off-scale texts:         %8.2f ms; reference, one plain loop: "
                "%8.2f ms; ratio %.2f (goal 3)\n",
        Median(rescale), Median(plain), Median(rescale) / Median(plain));
    std::printf("  pairing two series:                %8.2f ms; reference, plain merge:   "
                "%8.2f ms; ratio %.2f (goal 3)\n",
        Median(pairing), Median(merging), Median(pairing) / Median(merging));
    return sink == 12345.678 ? 1 : 0;
}
