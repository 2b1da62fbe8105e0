// bench_DrawGraph: reads one graph of 500 points from a graph file and draws
// it with its legend into window-sized images (1000 x 700 and 250 x 700
// pixels), as the graph window does for every graph it shows; prints the
// median of the runs against one frame (16 ms). In the same run it times a
// reference: the same 500 points drawn with QPainter alone (a circle each and
// a polyline) into an image of the graph's size.
//
// Usage: bench_DrawGraph [runs]   (default 200)
#include "BenchTiming.h"
#include "platform/ImageSurface.h"
#include "results/graphs/GraphColours.h"
#include "results/graphs/GraphDrawing.h"
#include "results/graphs/GraphIndex.h"
#include "results/graphs/GraphReader.h"
#include "results/graphs/LegendPanel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// This count sets both the points written to the file and the points of the QPainter reference, so
// both sides draw the same 500 points.
constexpr int Points = 500;

// Writes one record in the engine's layout: stamp, status 1, two titles, the counts, eleven
// labels, thirteen ticks and years, 500 points in two layers, and two limit pairs.
bool writeGraph(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray out = "1.0.0AS00\r\n 1\r\nHEADACHE\r\nFOR DRUG ASPIRIN\r\n";
    out += "           1           9\r\nDETECT             1  17   0\r\n AE Rate/1000\r\n 11\r\n";
    char line[128];
    for (int i = 0; i <= 10; ++i) {
        std::snprintf(line, sizeof line, " %8d.  \r\n", 50 - 5 * i);
        out += line;
    }
    out += " 13\r\n";
    static const char* const months[]
        = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec", ""};
    for (const char* m : months) {
        std::snprintf(line, sizeof line, " %s\r\n", m);
        out += line;
    }
    for (int i = 0; i < 13; ++i)
        out += i == 0 ? " 2019\r\n" : " \r\n";
    std::snprintf(line, sizeof line, " %d\r\n", Points);
    out += line;
    for (int layer = 0; layer < 2; ++layer)
        for (int p = 0; p < Points; ++p) {
            // The y values fall in 0.2 to 0.8. For p = 1, (7919 % 1000) = 919 gives 0.2 + 0.6 ×
            // 0.919 = 0.7514. The x values step by 1/500 of the year, so p = 250 sits at 2019.5.
            const double y = layer == 0 ? 0.2 + 0.6 * ((p * 7919) % 1000) / 1000.0 : 0.0;
            std::snprintf(line, sizeof line, "%15.6f%15.6f    1\r\n", 2019 + p / double(Points), y);
            out += line;
        }
    out += " 2\r\n";
    std::snprintf(line, sizeof line, "%15.6f%15.6f\r\n%15.6f%15.6f\r\n", 2019.0, 0.5, 2019.9, 0.5);
    out += line;
    std::snprintf(line, sizeof line, "%15.6f%15.6f\r\n%15.6f%15.6f\r\n", 2019.1, 1.0, 2019.8, 1.0);
    out += line;
    return file.write(out) == out.size();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int runs = BenchTiming::CountArgument(argc, argv, 200);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("intra.plt"));
    GraphIndex index;
    int count = 0;
    // BuildGraphIndex and ReadGraph yield a value that tests true on failure, so a true result
    // here stops the run. Exactly one graph must be indexed.
    if (!writeGraph(path) || BuildGraphIndex(path, index, count) || count != 1) {
        std::fprintf(stderr, "cannot write or index the graph file\n");
        return 1;
    }
    GraphColourTable colours;
    plotbase::DefaultPlotColours(colours);
    ImageSurface graph(QSize(1000, 700));
    ImageSurface legend(QSize(250, 700));

    std::vector<double> drawn, reference;
    QElapsedTimer timer;
    for (int r = 0; r < runs; ++r) {
        timer.start();
        GraphRecord record;
        // This value goes into ReadGraph, and whatever ReadGraph leaves in it is passed on to
        // DrawLegend.
        int rows = 13;
        // The read sits inside the timed span, so each run measures reading plus drawing, as the
        // window does.
        ReadGraphOptions options(0);
        if (ReadGraph(record, rows, path, index.row(1).Position, options)) {
            std::fprintf(stderr, "cannot read the graph\n");
            return 1;
        }
        record.DisplayMax = float(record.TopLabelValue());
        RenderGraph::GraphArea area, legendArea;
        RenderGraph::DrawGraph(graph, record, colours, 0, false, area, 1, 5, 1);
        legend.resetScale();
        RenderGraph::DrawLegend(legend, record, colours, rows, false, legendArea, true);
        drawn.push_back(timer.nsecsElapsed() / 1e6);

        timer.start();
        // The reference also builds and fills its image inside the timing. Points span x 100 to
        // 898.4, and y 0.2 to 0.8 maps to pixel rows 500 down to 200.
        QImage image(1000, 700, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPolygonF line;
        for (int p = 0; p < Points; ++p) {
            const QPointF at(
                100 + 800.0 * p / Points, 600 - 500 * (0.2 + 0.6 * ((p * 7919) % 1000) / 1000.0));
            painter.drawEllipse(at, 4, 4);
            line << at;
        }
        painter.drawPolyline(line);
        // Ending the painter before the timer is read keeps all painting inside the measured
        // interval.
        painter.end();
        reference.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf(
        "read + draw of a %d-point graph with its legend: median %.2f ms (one frame: 16 ms)\n",
        Points, BenchTiming::Median(drawn));
    std::printf("reference, the points alone with QPainter:          median %.2f ms\n",
        BenchTiming::Median(reference));
    return 0;
}
