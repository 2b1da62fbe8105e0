// bench_ReadGraph: reads graphs at random positions of a generated graph file
// (the file kept open, as printing does) and prints the median and worst time
// of one read, beside the time a plain pass over the same record's bytes
// (line ends found with memchr) takes in the same run. One read should take
// well under a millisecond.
//
// Usage: bench_ReadGraph [graphs] [reads]   (defaults 100000 and 2000)
#include "GraphFileGenerator.h"
#include "results/graphs/GraphFile.h"
#include "results/graphs/GraphIndex.h"
#include "results/graphs/GraphReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int graphs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int reads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("intra.plt"));
    GraphIndex index;
    int count = 0;
    if (!GraphFileGenerator::write(path, graphs) || BuildGraphIndex(path, index, count)
        || count != graphs) {
        std::fprintf(stderr, "cannot prepare %s\n", qPrintable(path));
        return 1;
    }
    GraphFile file;
    if (file.open(path)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }

    QRandomGenerator random(42);
    std::vector<double> readTimes, plainTimes;
    ReadGraphOptions options(0);
    options.yScalingMode = 2;
    options.yOffsetMode = 2;
    options.allowAutoLog = true;
    GraphRecord record;
    int legendRows = 0;
    qint64 lines = 0;
    for (int i = 0; i < reads; ++i) {
        const int n = 1 + int(random.bounded(count));
        const qint64 start = index.row(n).Position;
        const qint64 end = n < count ? index.row(n + 1).Position : file.size();

        QElapsedTimer timer;
        timer.start();
        for (const char* p = file.data() + start; p < file.data() + end; ++lines) {
            const void* lf = std::memchr(p, '\n', size_t(file.data() + end - p));
            p = lf ? static_cast<const char*>(lf) + 1 : file.data() + end;
        }
        plainTimes.push_back(timer.nsecsElapsed() / 1e3);

        timer.restart();
        if (const auto error
            = ReadGraph(record, legendRows, file, start, QStringLiteral("intra.plt"), options)) {
            std::fprintf(stderr, "%s\n", qPrintable(error->message()));
            return 1;
        }
        readTimes.push_back(timer.nsecsElapsed() / 1e3);
    }
    auto report = [](const char* what, std::vector<double>& times) {
        std::sort(times.begin(), times.end());
        std::printf("%-32s median %8.1f us   worst %8.1f us\n", what, times[times.size() / 2],
            times.back());
    };
    std::printf("graphs %d, reads %d (%lld lines passed)\n", count, reads, (long long)lines);
    report("plain pass over the record:", plainTimes);
    report("ReadGraph:", readTimes);
    return 0;
}
