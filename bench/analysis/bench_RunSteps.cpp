// bench_RunSteps: the analysis run's own steps around the engines, on a study
// and table files an earlier bench_EndToEnd left in a folder, each beside its
// same-run reference and repeated (the best of each is printed):
//
//   data.in      TravenorDB's writer of the engines' data file for the intra
//                and the inter run; reference: a copy of the file it wrote
//   conversion   Tablbase::ConvertTableFile of intra.tbl and inter.tbl;
//                reference: a raw load of the database's rows (bound from
//                memory, 64 rows a statement)
//
// The study's selections and options are used as they stand. The last
// outputs are kept beside the inputs (data-intra.in, data-inter.in, intra.mdb,
// inter.mdb), so that they can be compared with another build's.
//
// Usage: bench_RunSteps folder [runs] [step]   (the folder of bench_EndToEnd,
// holding bench.vxs, intra.tbl and inter.tbl; runs default 3; step "data.in"
// or "conversion" times that step alone)
#include "BenchReferences.h"
#include "analysis/TravenorDB.h"
#include "app/ProgramState.h"
#include "results/tables/Tablbase.h"
#include "studydb/clsDB32API.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

double CpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double Seconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e9;
}

void Line(
    const char* step, double seconds, double cpu, const char* reference, double referenceSeconds)
{
    std::printf("  %-20s %8.3f s (cpu %6.3f s)   %-28s %8.3f s   %6.2f x\n", step, seconds, cpu,
        reference, referenceSeconds, seconds / referenceSeconds);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_RunSteps folder [runs]\n");
        return 1;
    }
    QString folder = QString::fromLocal8Bit(argv[1]);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const QByteArray only = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    ProgramState::Current().userDataFolder = folder;

    clsDB32API db;
    if (!db.LoadSite(folder + QStringLiteral("bench.vxs"))) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(folder + "bench.vxs"));
        return 1;
    }
    qint16 order = 0, backgroundWindow = 0;
    bool clipData = false;
    QString ignoreAfter;
    TravenorDB::WriteOptionsFile(&db, order);
    db.GetBackgroundSettings(backgroundWindow, clipData, ignoreAfter);

    for (const bool inter : {false, true}) {
        if (!only.isEmpty() && only != "data.in")
            break;
        const QString dataIn = folder + QStringLiteral("data.in");
        double best = 1e300, bestCpu = 0, bestCopy = 1e300;
        for (int run = 0; run < runs; ++run) {
            QFile::remove(dataIn);
            const auto writer = TravenorDB::DataInWriter(
                &db, inter ? RunKind::Inter : RunKind::Intra, clipData, ignoreAfter, order);
            QElapsedTimer timer;
            timer.start();
            const double cpu = CpuSeconds();
            writer();
            if (Seconds(timer) < best)
                best = Seconds(timer), bestCpu = CpuSeconds() - cpu;
            bestCopy = std::min(bestCopy, BenchReferences::CopyFile(dataIn));
        }
        const QString kept = folder + (inter ? "data-inter.in" : "data-intra.in");
        QFile::remove(kept);
        if (!QFile::rename(dataIn, kept)) {
            std::fprintf(stderr, "cannot keep %s as %s\n", qPrintable(dataIn), qPrintable(kept));
            return 1;
        }
        Line(inter ? "data.in (inter)" : "data.in (intra)", best, bestCpu, "copy of data.in",
            bestCopy);
    }

    for (const QString& kind : {QStringLiteral("intra"), QStringLiteral("inter")}) {
        if (!only.isEmpty() && only != "conversion")
            break;
        const QString database = folder + kind + QStringLiteral(".mdb");
        double best = 1e300, bestCpu = 0, bestLoad = 1e300;
        for (int run = 0; run < runs; ++run) {
            QFile::remove(database);
            QElapsedTimer timer;
            timer.start();
            const double cpu = CpuSeconds();
            if (Tablbase::ConvertTableFile(true, kind + QStringLiteral(".tbl")).isEmpty()) {
                std::fprintf(stderr, "the conversion of %s.tbl failed\n", qPrintable(kind));
                return 2;
            }
            if (Seconds(timer) < best)
                best = Seconds(timer), bestCpu = CpuSeconds() - cpu;
            if (!qEnvironmentVariableIsSet("NOREF"))
                bestLoad = std::min(bestLoad, BenchReferences::RawLoad(database));
        }
        Line(qPrintable(QStringLiteral("conversion (%1)").arg(kind)), best, bestCpu,
            "raw load of the table rows", bestLoad);
    }
    return 0;
}
