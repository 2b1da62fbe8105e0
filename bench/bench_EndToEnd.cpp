// bench_EndToEnd: a study from an import file to both analyses, each stage
// beside a physical reference measured in the same run on the same files.
//
//   import file   written once; reference: a `wc -l`-style read of it
//                 (1 MiB reads, line ends counted with memchr)
//   reading       the merge's reading, cutting and checking of every line on
//                 its own (ImportTextReader, MergeLineCutter and the plain path
//                 for the lines it leaves undecided), no study; reference: the
//                 `wc -l`-style read
//   merge         clsDB32API::MergeSampleData into a new study; reference: a
//                 raw load of the same report rows into another new study
//                 (one transaction, one prepared statement, IDs known in
//                 advance, the merge's own cache size) with the "Key" index
//                 dropped during the load and built after it, as a large merge
//                 does (in sorting runs of a few MB, as the merge builds it);
//                 the load and the index build are also shown apart
//   intra, inter  AnalysisRun::RunAnalysis with the engines called in this
//                 process; each step timed through the run's step hook. The
//                 references are a copy of each file the step writes (data.in,
//                 graph file, table database), for an engine the time to
//                 read and parse its data.in with the engines' own reader, and
//                 for the table conversion a raw load of the database's rows
//                 (bound from memory, 64 rows a statement). The table is stamped
//                 and converted while the graphs are made and rewritten: its step
//                 is what is left of that work once the rewrite is done. The
//                 whole run stands beside the sum of the references.
//                 The engines write the graph file stamped, as the graph windows
//                 read it: the "rewrite" step only reads it for the graph index,
//                 and the copy is no floor for it; a read of the file (as for
//                 the import file) is shown beside the copy as its floor. The
//                 copy stays the reference the whole run is summed from.
//
// The file has 2,000 adverse events (some spelt with other letter case, some
// with accents), 1,000 drugs and ten years of monthly dates; a tenth as many
// adverse-event and drug pairs as reports have reports, drawn unevenly as in
// a real safety database. Every adverse event and drug
// is selected; the first half of the drugs is the background, the rest the
// comparators; the time windows span the ten years.
//
// Usage: bench_EndToEnd [reports] [folder] [program folder] [merge]
// (default 1000000, a temporary folder, the build's program folder; a fourth
// argument "merge" stops after the merge, "keep" keeps each engine's graph file
// in the engine's own form, "intra.plt.engine" and "inter.plt.engine", for
// bench_PlotRewrite: the engines are then handed no stamp and the run rewrites
// their files, as runs did before; the copies are not timed)
#include "BenchImport.h"
#include "BenchReferences.h"
#include "analysis/AnalysisRun.h"
#include "analysis/EngineLibrary.h"
#include "app/ProgramState.h"
#include "engines/common/EngineInputs.h"
#include "import/ImportTextReader.h"
#include "import/MergeLineCutter.h"
#include "import/ParseLabData.h"
#include "import/clsMergeFormat.h"
#include "studydb/DatabaseCreation.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudySql.h"
#include "studydb/clsDB32API.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace BenchImport;

namespace {

double Seconds(QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e9;
}

// The engines' own reading of data.in: every record read as they read it.
double ParseDataIn(const QString& path, bool inter)
{
    QElapsedTimer timer;
    timer.start();
    using Dates = EngineInputs::DataRecordReader::Dates;
    EngineInputs::DataRecordReader reader(
        QFile::encodeName(path).toStdString(), inter ? Dates::AsTexts : Dates::AsNumbers);
    EngineInputs::DataRecord record;
    qint64 records = 0;
    while (reader.next(record))
        ++records;
    const double seconds = Seconds(timer);
    // A reader that found no file reads nothing, and would time nothing.
    if (records == 0)
        qFatal("no record read from %s", qPrintable(path));
    return seconds;
}

// The merge's own reading, cutting and checking of the file, without a study:
// the lines read as byte views, cut from their bytes, the undecided ones
// decoded and cut as text. Answers the seconds; valid counts the valid lines.
double ReadCutCheck(const QString& path, const clsMergeFormat& format, qint64& valid)
{
    QElapsedTimer timer;
    timer.start();
    ImportTextReader reader;
    if (!reader.open(path))
        qFatal("cannot read %s", qPrintable(path));
    MergeLineCutter cutter(format);
    MergeLineCutter::Record record;
    ParseLabData::RecordFields fields;
    QByteArrayView bytes;
    QString error;
    valid = 0;
    while (reader.readLineBytes(bytes)) {
        const MergeLineCutter::Verdict verdict = cutter.cut(bytes, record);
        if (verdict == MergeLineCutter::Verdict::Undecided) {
            fields = ParseLabData::RecordFields();
            error.clear();
            ParseLabData::ExtractRecordFields(
                fields, ImportTextReader::decodeLine(bytes), format, error);
            if (error.trimmed().isEmpty()
                && ParseLabData::ValidateRecord(fields, format, error, QStringLiteral("Drug")))
                ++valid;
        } else if (verdict == MergeLineCutter::Verdict::Valid) {
            ++valid;
        }
    }
    return Seconds(timer);
}

// The process's peak resident memory so far, in MB.
long PeakMB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Processor time the process has used so far (user and system), in seconds:
// on a loaded machine it shows what waiting for the processor hides.
double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void Line(const char* stage, double seconds, const char* reference, double referenceSeconds)
{
    if (!*stage)
        std::printf("  %-26s %10s   %-30s %8.3f s\n", "", "", reference, referenceSeconds);
    else if (referenceSeconds > 0)
        std::printf("  %-26s %8.3f s   %-30s %8.3f s   %6.2f x\n", stage, seconds, reference,
            referenceSeconds, seconds / referenceSeconds);
    else
        std::printf("  %-26s %8.3f s\n", stage, seconds);
    std::fflush(stdout);
}

// Selects every adverse event and drug; background and comparators split
// the drugs; every window spans the ten years.
void SelectAll(clsDB32API& db)
{
    QSqlDatabase c = db.connection();
    StudySql::Run(c, QStringLiteral("UPDATE AE SET Selected = 1"));
    StudySql::Run(c,
        QStringLiteral("UPDATE Drug SET Intra = 1, Background = (ID % 2), Comparator = 1 - (ID % "
                       "2)"));
    StudySql::Run(c,
        QStringLiteral("UPDATE TimeWindow SET StartDisplay = '2010-01-01', StartWindow = "
                       "'2010-01-01', EndWindow = '2019-12-31'"));
}

// One run through the program's own code, its steps timed with their references.
bool Run(clsDB32API& db, bool inter, const QString& folder, bool keepEngineGraphs)
{
    std::printf("%s run\n", inter ? "inter-drug" : "intra-drug");
    std::vector<std::pair<QString, double>> steps;
    std::vector<std::pair<QString, long>> peaks; // the peak so far after each step
    QElapsedTimer step, whole;
    AnalysisRun::Hooks hooks;
    hooks.stepDone = [&](const QString& name, const QString& runFolder) {
        steps.emplace_back(name, Seconds(step));
        peaks.emplace_back(name, PeakMB());
        step.restart();
        // The references need the files the steps leave in the run's own folder
        // before the run ends and that folder goes.
        if (name == QLatin1String("data.in")) {
            const QString dataIn = runFolder + QStringLiteral("data.in");
            const double copy = BenchReferences::CopyFile(dataIn);
            const double parse = ParseDataIn(dataIn, inter);
            steps.emplace_back(QStringLiteral("#copy"), copy);
            steps.emplace_back(QStringLiteral("#parse"), parse);
            step.restart();
        }
        if (keepEngineGraphs
            && (name == QLatin1String("Ostrel8") || name == QLatin1String("Ostrel12"))) {
            const QString graph = QLatin1String(inter ? "inter.plt" : "intra.plt");
            const QString kept = folder + graph + QStringLiteral(".engine");
            QFile::remove(kept);
            if (!QFile::copy(runFolder + graph, kept))
                qFatal("cannot keep the engine's graph file %s", qPrintable(runFolder + graph));
            step.restart();
        }
    };
    if (keepEngineGraphs)
        hooks.callEngine = [](const QString& programFolder, const QString& library,
                               const char* entry, const QString& runFolder) {
            QFile::remove(runFolder + QLatin1String(EngineInputs::kGraphStampFile));
            EngineLibrary::Call(programFolder, library, entry, runFolder);
        };
    whole.start();
    step.start();
    const bool ran = AnalysisRun(&db, hooks).RunAnalysis(inter ? RunKind::Inter : RunKind::Intra);
    const double total = Seconds(whole);
    if (!ran) {
        std::printf("  the run ended without new results in place\n");
        return false;
    }

    double copyDataIn = 0, parse = 0, excluded = 0;
    QStringList seen;
    for (const auto& [name, seconds] : steps) {
        seen << name;
        if (name == QLatin1String("#copy"))
            copyDataIn = seconds, excluded += seconds;
        else if (name == QLatin1String("#parse"))
            parse = seconds, excluded += seconds;
    }
    // A step renamed or gone would leave its figure and its reference out unnoticed.
    QStringList expected {"inputs", "data.in", "#copy", "#parse", "rewrite", "conversion"};
    expected << (inter ? QStringList {"Ostrel1", "Ostrel12"} : QStringList {"Ostrel8"});
    for (const QString& name : expected)
        if (!seen.contains(name)) {
            std::printf("  the step %s was not told: neither it nor its reference was measured\n",
                qPrintable(name));
            return false;
        }
    const QString graph = folder + (inter ? "inter.plt" : "intra.plt");
    const QString table = folder + (inter ? "inter.tbl" : "intra.tbl");
    const QString database = folder + (inter ? "inter.mdb" : "intra.mdb");
    // The whole run is set beside the sum of its steps' references: what writing data.in,
    // parsing it once for each engine, copying the graph file and loading the table rows
    // would cost if nothing else were done.
    double references = 0;
    for (const auto& [name, seconds] : steps) {
        const QByteArray n = name.toUtf8();
        if (name.startsWith(QLatin1Char('#')))
            continue;
        double reference = 0;
        if (name == QLatin1String("data.in"))
            Line(n, seconds, "copy of data.in", reference = copyDataIn);
        else if (name.startsWith(QLatin1String("Ostrel")))
            Line(n, seconds, "engines' parse of data.in", reference = parse);
        else if (name == QLatin1String("rewrite")) {
            Line(
                n, seconds, "copy of the graph file", reference = BenchReferences::CopyFile(graph));
            // The engines write the graph file as the windows read it: the step only
            // reads it for the index, and a read of it is its floor.
            qint64 lines = 0;
            Line("", 0, "  floor: read of it (wc -l)", CountLines(graph, lines));
        } else if (name == QLatin1String("conversion")) {
            // A copy of the database is no fair reference for building it: the
            // raw load of its rows is the one to compare with. The step is what is left
            // of the table's stamp and conversion once the graphs are done.
            Line(n, seconds, "raw load of the table rows",
                reference = BenchReferences::RawLoad(database));
            Line("", 0, "copy of the table database", BenchReferences::CopyFile(database));
        } else
            Line(n, seconds, "", 0);
        references += reference;
    }
    std::printf("  %-26s %8.3f s   %-30s %8.3f s   %6.2f x\n", "whole run", total - excluded,
        "sum of the references", references, (total - excluded) / references);
    std::printf("  %-26s (graph file %lld MB, table file %lld MB)\n", "",
        QFileInfo(graph).size() >> 20, QFileInfo(table).size() >> 20);
    std::printf("  peak memory so far after");
    for (const auto& [name, peak] : peaks)
        std::printf(" %s %ld,", name.toUtf8().constData(), peak);
    std::printf(" MB\n");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 reports = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    const bool mergeOnly = argc > 4 && QByteArray(argv[4]) == "merge";
    const bool keepEngineGraphs = argc > 4 && QByteArray(argv[4]) == "keep";
    UseReports(reports);
    QTemporaryDir temporary;
    QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    if (!QDir().mkpath(folder))
        qFatal("cannot make the folder %s", qPrintable(folder));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    ProgramState::Current().userDataFolder = folder;
    const QString program
        = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral(VIGITRAX_PROGRAM_DIR);
    ProgramState::Current().appFolder = program;
    QDir::setCurrent(program); // the engines' templates

    // The results of an earlier run in the folder belong to another study, about which the
    // run would ask, and the marker of a run that was stopped would be asked about: they go
    // first.
    for (const QString& name : QDir(folder).entryList(
             {QStringLiteral("intra.*"), QStringLiteral("inter.*"), AnalysisRun::MarkerName()},
             QDir::Files))
        if (!QFile::remove(folder + name))
            qFatal("cannot remove the earlier result %s", qPrintable(folder + name));
    const QString importPath = folder + QStringLiteral("reports.csv");
    std::printf("%lld reports\n", reports);
    const qint64 size = WriteImportFile(importPath, reports);
    qint64 lines = 0;
    const double read = CountLines(importPath, lines);
    std::printf("import file %lld MB, %lld lines (peak memory so far %ld MB)\n", size >> 20, lines,
        PeakMB());

    const clsMergeFormat format = Format();

    qint64 valid = 0;
    const double cut = ReadCutCheck(importPath, format, valid);
    if (valid != reports)
        qFatal("%lld of %lld lines valid", valid, reports);

    const QString study = folder + QStringLiteral("bench.vxs");
    QFile::remove(study);
    clsDB32API db;
    db.MakeVigitraxDatabase(study, 1.0f, QStringLiteral("Bench"), QString(), QString());
    if (!db.LoadSite(study))
        qFatal("cannot open the study %s", qPrintable(study));
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = CpuSeconds();
    db.MergeSampleData(importPath, format, QStringLiteral("Merged File"));
    const double merge = Seconds(timer);
    const double mergeCpu = CpuSeconds() - cpuBefore;
    const long mergePeak = PeakMB();
    QSqlQuery counted(db.connection());
    counted.exec(QStringLiteral("SELECT COUNT(*) FROM \"Report\""));
    counted.next();
    const qint64 merged = counted.value(0).toLongLong();
    counted.finish();
    const QString rawStudy = folder + QStringLiteral("raw.vxs");
    QFile::remove(rawStudy);
    double rawLoad = 0, rawIndex = 0;
    const double raw = RawInsert(rawStudy, reports, rawLoad, rawIndex);
    QFile::remove(rawStudy);

    std::printf("merge (%lld of %lld reports merged)\n", merged, reports);
    Line("read (wc -l)", read, "", 0);
    Line("reading, cutting, checking", cut, "read (wc -l)", read);
    Line("merge", merge, "raw load, then index", raw);
    std::printf("  %-26s %10s   %-30s %8.3f s\n", "", "", "  of which load without index", rawLoad);
    std::printf("  %-26s %10s   %-30s %8.3f s\n", "", "", "  of which index build", rawIndex);
    std::printf("  %-26s %8.3f us a report (processor time %.3f us a report)\n", "merge cost",
        merge * 1e6 / double(reports), mergeCpu * 1e6 / double(reports));
    std::printf("  peak memory so far %ld MB (after the merge %ld MB)\n", PeakMB(), mergePeak);

    if (mergeOnly)
        return merged == reports ? 0 : 2;
    SelectAll(db);
    const bool intra = Run(db, false, folder, keepEngineGraphs);
    const bool inter = Run(db, true, folder, keepEngineGraphs);

    std::printf("peak memory %ld MB\n", PeakMB());
    return merged == reports && intra && inter ? 0 : 2;
}
