// bench_GraphIndex: indexes a generated file of engine-like graphs and, in the
// same run, times one plain read of the same file (the whole file read, line
// ends found with memchr, the start of every line kept in a vector). The
// index should run at half the plain read's speed or better, although it also
// converts every count and keeps each graph's titles and captions.
//
// Usage: bench_GraphIndex [graphs]   (default 100000)
#include "GraphFileGenerator.h"
#include "results/graphs/GraphIndex.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// One pass over the file: every line end found with memchr and every line's
// start kept as a row.
double plainRead(const QString& path, size_t& rows)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    std::vector<qint64> starts;
    const char* data = bytes.constData();
    const char* end = data + bytes.size();
    for (const char* p = data; p < end;) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        starts.push_back(p - data);
        p = lf ? lf + 1 : end;
    }
    rows = starts.size();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int graphs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("intra.plt"));
    if (!GraphFileGenerator::write(path, graphs)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const double megabytes = QFile(path).size() / 1e6;

    // Warm the page cache once, then take the best of three runs of each.
    size_t rows = 0;
    plainRead(path, rows);
    double plain = 1e9, index = 1e9;
    int count = 0;
    for (int run = 0; run < 3; ++run) {
        plain = std::min(plain, plainRead(path, rows));
        GraphIndex built;
        QElapsedTimer timer;
        timer.start();
        if (const auto error = BuildGraphIndex(path, built, count)) {
            std::fprintf(stderr, "%s\n", qPrintable(error->message()));
            return 1;
        }
        index = std::min(index, timer.nsecsElapsed() / 1e9);
    }
    if (plain < 0 || count != graphs) {
        std::fprintf(stderr, "%s read plainly: %s; %d of %d graphs indexed\n", qPrintable(path),
            plain < 0 ? "no" : "yes", count, graphs);
        return 1;
    }
    std::printf("graphs %d, file %.1f MB\n", count, megabytes);
    std::printf("plain read (memchr, row vector): %.3f s  %.0f MB/s  (%zu line rows)\n", plain,
        megabytes / plain, rows);
    std::printf("BuildGraphIndex:                 %.3f s  %.0f MB/s\n", index, megabytes / index);
    std::printf("index speed / plain read speed:  %.2f (target >= 0.5)\n", plain / index);
    return 0;
}
