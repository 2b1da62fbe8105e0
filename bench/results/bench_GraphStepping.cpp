// bench_GraphStepping: steps a graph window through a generated file of
// 10,000 graphs and prints the resident memory after 100 steps and after all
// of them; the difference should stay within a few MB, since the window keeps
// only the file's index and the graph on display. The resident memory before
// the window opens is printed as the reference. Events are delivered after
// every step, as between a user's steps: without that, the scroll tip's show
// and hide of each step stay queued and grow the heap by about 0.7 kB a step.
//
// Usage: bench_GraphStepping [graphs]   (default 10000)
#include "GraphFileGenerator.h"
#include "app/ProgramState.h"
#include "results/graphs/forms/PlotWindows.h"
#include "results/graphs/forms/frmPlotChild.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

// Resident memory in MB from /proc/self/statm.
double residentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1 << 20)
                             : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int graphs = argc > 1 ? std::max(200, atoi(argv[1])) : 10000;
    QTemporaryDir dir;
    ProgramState::Current().userDataFolder = dir.path();
    if (!GraphFileGenerator::write(dir.filePath(QStringLiteral("intra.plt")), graphs)) {
        std::fprintf(stderr, "cannot write the graph file\n");
        return 1;
    }
    const double before = residentMB();
    auto* window = new frmPlotChild(nullptr, RunKind::Intra, QStringLiteral("intra.plt"));
    window->resize(1000, 700);
    window->show();
    double after100 = 0;
    for (int step = 1; step < graphs; ++step) {
        window->mnuForward_Click();
        // A user's steps come one event at a time: the window paints and the
        // scroll tip's show and hide are delivered between them.
        QCoreApplication::processEvents();
        if (step == 100)
            after100 = residentMB();
    }
    const double afterAll = residentMB();
    std::printf("resident memory before the window:   %.1f MB (reference)\n", before);
    std::printf("after 100 steps:                      %.1f MB\n", after100);
    std::printf("after %d steps:                    %.1f MB (difference %.1f MB)\n", graphs - 1,
        afterAll, afterAll - after100);
    delete window;
    // Without /proc/self/statm nothing was measured.
    return before > 0 && after100 > 0 && afterAll > 0 ? 0 : 1;
}
