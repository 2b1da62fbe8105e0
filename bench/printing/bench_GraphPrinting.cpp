// bench_GraphPrinting: prints 1,000 graphs of 60 points, 4 to a page, with
// titles, to a PDF file through the graph print driver, and in the same run
// draws the same graphs with their legends into images of a printed cell's
// size as the reference. Prints both times, the graphs a second of the print
// (goal: 50 or more) and its ratio to the reference (goal: 3 or less).
//
// Usage: bench_GraphPrinting [graphs]   (default 1000)
#include "platform/ImageSurface.h"
#include "platform/ProgramPrinter.h"
#include "platform/ScriptedPrompts.h"
#include "printing/Plotsprt.h"
#include "results/MainPlot.h"
#include "results/graphs/GraphColours.h"
#include "results/graphs/GraphDrawing.h"
#include "results/graphs/GraphFile.h"
#include "results/graphs/GraphIndex.h"
#include "results/graphs/GraphReader.h"
#include "results/graphs/LegendPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Points = 60;

// Builds the whole file in one buffer and writes it with one call. It returns false if the file
// cannot be opened or fewer bytes are written than the buffer holds. Each graph is a fixed run of
// CRLF-ended text records.
bool writeGraphs(const QString& path, int graphs)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray out = "1.0.0AS00\r\n";
    char line[160];
    for (int g = 0; g < graphs; ++g) {
        // The first field is 1 for every third graph (g = 0, 3, 6 …) and 0 otherwise. The second
        // field groups ten graphs per number, so g = 25 gives "AE 002" and "D0025".
        std::snprintf(line, sizeof line, " %d\r\nAE %03d\r\nFOR DRUG D%04d\r\n", g % 3 == 0 ? 1 : 0,
            g / 10, g);
        out += line;
        out += "           1           9\r\nDETECT             1  17   0\r\n AE Rate/1000\r\n "
               "11\r\n";
        // Eleven label values from 50 down to 0 in steps of 5, each right-aligned in eight
        // columns.
        for (int i = 0; i <= 10; ++i) {
            std::snprintf(line, sizeof line, " %8d.  \r\n", 50 - 5 * i);
            out += line;
        }
        out += " 13\r\n";
        // Thirteen entries, the last one empty, matching the " 13" count written just before.
        static const char* const months[] = {
            "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec", ""};
        for (const char* m : months) {
            std::snprintf(line, sizeof line, " %s\r\n", m);
            out += line;
        }
        // Thirteen more lines for that same count; only the first carries 2019 and the rest are
        // blank.
        for (int i = 0; i < 13; ++i)
            out += i == 0 ? " 2019\r\n" : " \r\n";
        std::snprintf(line, sizeof line, " %d\r\n", Points);
        out += line;
        // Two layers of Points rows each. Only the first layer has a nonzero y, and both share the
        // same x values.
        for (int layer = 0; layer < 2; ++layer)
            for (int p = 0; p < Points; ++p) {
                // y stays between 0.2 and 0.7994. For g = 0 and p = 1, 7919 % 1000 = 919, so y =
                // 0.2 + 0.6 × 0.919 = 0.7514. x is 2019 + p/60, so p = 30 gives 2019.5.
                const double y = layer == 0 ? 0.2 + 0.6 * (((p + g) * 7919) % 1000) / 1000.0 : 0.0;
                std::snprintf(
                    line, sizeof line, "%15.6f%15.6f    1\r\n", 2019 + p / double(Points), y);
                out += line;
            }
        // Three segments follow, each written as two x/y pairs, matching the count of 3.
        out += " 3\r\n";
        std::snprintf(
            line, sizeof line, "%15.6f%15.6f\r\n%15.6f%15.6f\r\n", 2019.0, 0.5, 2019.9, 0.5);
        out += line;
        std::snprintf(
            line, sizeof line, "%15.6f%15.6f\r\n%15.6f%15.6f\r\n", 2019.1, 1.0, 2019.8, 1.0);
        out += line;
        std::snprintf(
            line, sizeof line, "%15.6f%15.6f\r\n%15.6f%15.6f\r\n", 2019.2, 0.0, 2019.6, 0.0);
        out += line;
    }
    return file.write(out) == out.size();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Any argument below 1 becomes 1, including text that atoi turns into 0.
    const int graphs = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("inter.plt"));
    if (!writeGraphs(path, graphs)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    GraphColourTable colours;
    plotbase::DefaultPlotColours(colours);

    // Reference: each graph read and drawn with its legend into images the
    // size of a printed cell (a quarter of a Letter page at 300 dots an inch).
    QElapsedTimer timer;
    timer.start();
    {
        GraphFile file;
        GraphIndex index;
        int count = 0;
        // Nonzero returns from open and BuildGraphIndex are treated as failures. The index must
        // also find exactly as many graphs as were written.
        if (file.open(path) || BuildGraphIndex(path, index, count) || count != graphs) {
            std::fprintf(stderr, "cannot read the %d graphs of %s\n", graphs, qPrintable(path));
            return 1;
        }
        // Both surfaces are reused for every graph. The graph and legend widths add up to 1500
        // pixels, beside the shared 1500-pixel height.
        ImageSurface graph(QSize(1200, 1500), 300), legend(QSize(300, 1500), 300);
        GraphRecord record;
        // Graph numbers in the index start at 1, so the loop runs from 1 to count inclusive.
        for (int g = 1; g <= count; ++g) {
            // rows restarts at 13 for each graph, goes to ReadGraph and then on to DrawLegend.
            int rows = 13;
            ReadGraphOptions options(0);
            if (ReadGraph(record, rows, file, index.row(g).Position, QStringLiteral("inter.plt"),
                    options)) {
                std::fprintf(stderr, "cannot read graph %d of %s\n", g, qPrintable(path));
                return 1;
            }
            record.DisplayMax = float(record.TopLabelValue());
            RenderGraph::GraphArea a, b;
            // Clearing before each draw keeps one graph's pixels from carrying into the next.
            graph.clear();
            RenderGraph::DrawGraph(graph, record, colours, 0, false, a, 1, 5, 1);
            legend.resetScale();
            RenderGraph::DrawLegend(legend, record, colours, rows, false, b, false);
        }
    }
    // The reference covers opening, indexing, reading and drawing, but not writing the file.
    const double reference = timer.nsecsElapsed() / 1e9;

    // The print: the driver on the program's PDF printer.
    ScriptedPrompts prompts;
    const QString pdf = dir.filePath(QStringLiteral("graphs.pdf"));
    // The PDF path is queued as the answer to the file prompt raised during the print.
    prompts.chooseFile(pdf);
    ProgramPrinter& printer = ProgramPrinter::instance();
    printer.select(ProgramPrinter::pdfPrinterTitle());
    PrintJobSettings job;
    job.OriginalDataFile = path;
    job.TempDataFile = path;
    job.Orientation = 1;
    job.PageNumbers = true;
    job.PagePosition = 2;
    job.StartNumber = 1;
    job.Font = QStringLiteral("Arial");
    job.PortraitMargins = job.LandscapeMargins = {1, 1, 1, 1};
    job.Color = true;
    job.Copies = 1;
    job.Description = QStringLiteral("Inter-drug graphs");
    PlotsPrintSettings options;
    options.ShowTitles = 1;
    // Two across and two down give four graphs a page, so 1000 graphs fill 250 pages.
    options.Across = options.Down = 2;
    options.SortOrder = 0;
    options.Colours = colours;
    // Restarting here keeps the reference and the job setup out of the print time.
    timer.restart();
    const Plotsprt::JobResult result = Plotsprt::PrintGraphJob(printer, job, options);
    const double print = timer.nsecsElapsed() / 1e9;
    // Any outcome other than Printed ends the run with the error text, before any results are
    // printed.
    if (result.outcome != Plotsprt::JobResult::Printed) {
        std::fprintf(stderr, "print failed: %s\n", qPrintable(result.error));
        return 1;
    }
    std::printf(
        "graphs: %d, pages: %d, PDF %.1f MB\n", graphs, result.pages, QFileInfo(pdf).size() / 1e6);
    std::printf("reference (read and draw into images): %.3f s\n", reference);
    // For example, 1000 graphs printed in 10 s give 100 graphs a second, and 10 s against a 4 s
    // reference gives a ratio of 2.50.
    std::printf("print to PDF: %.3f s, %.0f graphs a second (goal >= 50), %.2f x the reference "
                "(goal <= 3)\n",
        print, graphs / print, print / reference);
    return 0;
}
