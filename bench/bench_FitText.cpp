// bench_FitText: fits the 50 texts of a graph page (titles, axis labels and
// legend entries) into their boxes on a window-sized surface, each from 12
// points down to its fit, first cold and then a second time, as a page is
// drawn again; prints the medians against one frame (16 ms) and 1 ms. In the
// same run it times a reference: measuring the 50 texts once each at 12 points.
//
// Usage: bench_FitText [runs]   (default 50)
#include "BenchTiming.h"
#include "app/Textsize.h"
#include "platform/ImageSurface.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>
#include <vector>

namespace {

struct Label {
    QString text;
    double width, height; // twips
};

std::vector<Label> pageLabels()
{
    std::vector<Label> labels;
    for (int i = 0; i < 50; ++i) {
        const QString text = i == 0
            ? QStringLiteral("Headache for drug Aspirin: AE rate per 1000 reports")
            : i < 12 ? QStringLiteral("%1 2019").arg(i)
            : i < 24 ? QStringLiteral("%1.").arg(50 - 5 * (i - 12))
                     : QStringLiteral("Legend entry %1: adverse event with a long name").arg(i);
        // Boxes from generous to a third of the 12-point width.
        const double full = text.size() * 12 * 9.0;
        labels.push_back({text, full * (0.3 + 0.7 * ((i * 37) % 50) / 50.0), 300});
    }
    return labels;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int runs = BenchTiming::CountArgument(argc, argv, 50);
    const std::vector<Label> labels = pageLabels();
    ImageSurface surface(QSize(1000, 700), 96);
    std::vector<double> cold, warm, reference;
    for (int r = 0; r < runs; ++r) {
        Textsize::ClearFitCache();
        for (int pass = 0; pass < 2; ++pass) {
            QElapsedTimer timer;
            timer.start();
            for (const Label& l : labels) {
                surface.setFontName(QStringLiteral("Arial"));
                surface.setFontSize(12);
                surface.setFontBold(true);
                Textsize::FitTextToBox(surface, l.text, l.width, l.height, true);
            }
            (pass == 0 ? cold : warm).push_back(timer.nsecsElapsed() / 1e6);
        }
        QElapsedTimer timer;
        timer.start();
        surface.setFontName(QStringLiteral("Arial"));
        surface.setFontSize(12);
        double total = 0;
        for (const Label& l : labels)
            total += surface.textWidth(l.text);
        reference.push_back(timer.nsecsElapsed() / 1e6);
        if (total < 0)
            return 1;
    }
    std::printf("fitting 50 texts from 12 pt, first drawing:  %8.3f ms (limit 16 ms)\n",
        BenchTiming::Median(cold));
    std::printf("the same page drawn again:                   %8.3f ms (limit 1 ms)\n",
        BenchTiming::Median(warm));
    std::printf(
        "reference, 50 texts measured once at 12 pt:  %8.3f ms\n", BenchTiming::Median(reference));
    // The limits are for a reader to judge: the exit code says only that all was measured.
    return 0;
}
