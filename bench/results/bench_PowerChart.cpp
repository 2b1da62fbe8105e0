// bench_PowerChart: reads one power-chart record from a power file and draws
// it on a window-sized image (1000 x 700 pixels), as the graph window's power
// mode would for every paint; prints the median of the runs against one frame
// (16 ms). In the same run it times a reference: the chart's 250 curve pieces,
// its 33 tick lines and its 40 texts drawn with QPainter alone into an image
// of the same size.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_PowerChart [runs]   (default 200)
#include "BenchTiming.h"
#include "platform/ImageSurface.h"
#include "results/graphs/PowerBase.h"
#include "results/graphs/PowerCurves.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

bool writePowerFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray out;
    for (int i = 1; i <= 7; ++i)
        out += "header line\r\n";
    out += "POWER CURVE FOR ZINC\r\nzinc in groundwater\r\n  mg/l\r\nMW-1\r\n";
    const char* const labels[] = {"0.25X", "0.50X", "1.00X", "1.50X", "2.00X", "2.50X"};
    const double powers[] = {4.0, 12.5, 41.0, 77.0, 93.5, 97.0};
    char line[64];
    for (int k = 0; k < 6; ++k) {
        std::snprintf(
            line, sizeof line, "%-6s %8.3f%7s%10.2f\r\n", labels[k], 0.5 * (k + 1), "", powers[k]);
        out += line;
    }
    return file.write(out) == out.size();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int runs = BenchTiming::CountArgument(argc, argv, 200);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(dir.errorString()));
        return 1;
    }
    const QString path = dir.filePath(QStringLiteral("cpower2.out"));
    GraphIndex index;
    int count = 0;
    if (!writePowerFile(path) || !PowerBase::BuildPowerIndex(path, index, count) || count != 1) {
        std::fprintf(stderr, "cannot write or index the power file\n");
        return 1;
    }
    PowerColourTable colours;
    ImageSurface surface(QSize(1000, 700));

    std::vector<double> drawn, reference;
    QElapsedTimer timer;
    for (int r = 0; r < runs; ++r) {
        timer.start();
        PowerChartRecord record;
        if (!PowerBase::ReadPowerFile(record, path, path, index.row(1).Position)) {
            std::fprintf(stderr, "cannot read the record\n");
            return 1;
        }
        surface.resetScale();
        surface.setBackColor(colours[PowerColourTable::Background]);
        surface.clear();
        surface.scale(-0.22, 1.4, 1.1, -0.32);
        qint16 width = 2;
        PowerBase::DrawPowerCurves(surface, record, colours, width, true);
        drawn.push_back(timer.nsecsElapsed() / 1e6);

        timer.start();
        QImage image(1000, 700, QImage::Format_RGB32);
        image.fill(QColor(192, 192, 192));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::blue, 2));
        for (int i = 0; i < 250; ++i)
            painter.drawLine(
                QPointF(166 + 2.6 * i, 600 - 1.8 * i), QPointF(168.6 + 2.6 * i, 598 - 1.8 * i));
        painter.setPen(Qt::black);
        for (int i = 0; i < 33; ++i)
            painter.drawLine(QPointF(166 + 20 * i, 600), QPointF(166 + 20 * i, 610));
        painter.setFont(QFont(QStringLiteral("Arial"), 9));
        for (int i = 0; i < 40; ++i)
            painter.drawText(QPointF(100 + 20 * i, 630), QStringLiteral("0.%1X").arg(i));
        painter.end();
        reference.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("power chart read and drawn, 1000 x 700: first %.2f ms, median %.2f ms (budget "
                "16 ms)\n",
        drawn.front(), BenchTiming::Median(drawn));
    std::printf("reference, the same pieces with QPainter alone: median %.2f ms\n",
        BenchTiming::Median(reference));
    // The budget is for a reader to judge: the exit code says only that all was measured.
    return 0;
}
