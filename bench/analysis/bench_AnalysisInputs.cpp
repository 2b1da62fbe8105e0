// bench_AnalysisInputs: times the engine input files of an intra-drug run on a
// study of 1,000,000 reports (100 adverse events x 100 drugs x 100 dates, all
// selected), the engine run on them and the conversion of its table file; the
// study's own query of the rows data.in is written from is timed beside it.
//
// Usage: bench_AnalysisInputs [folder [dates]]   (default: a temporary folder,
// 100 dates; fewer dates make a smaller study, 10,000 reports a date)
#include "BenchStudy.h"
#include "analysis/EngineLibrary.h"
#include "analysis/TravenorDB.h"
#include "app/File.h"
#include "app/ProgramState.h"
#include "results/tables/Tablbase.h"
#include "studydb/clsDB32API.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The study holds AdverseEvents x Drugs x Dates reports; with the default 100 dates that is 100 x
// 100 x 100 = 1,000,000.
constexpr int AdverseEvents = 100;
constexpr int Drugs = 100;
// Not constexpr, because main replaces it from the second argument before Fill runs.
int Dates = 100;

// Prints the time since the timer's last start or restart and restarts it, so each line times only
// the step just before it.
void Report(const char* step, QElapsedTimer& timer, const QString& file = QString())
{
    // An empty file name prints the time alone; a named file adds its size.
    const qint64 size = file.isEmpty() ? -1 : QFileInfo(file).size();
    if (size >= 0)
        std::printf("%-34s %8lld ms  %12lld bytes\n", step, timer.restart(), size);
    else
        std::printf("%-34s %8lld ms\n", step, timer.restart());
    std::fflush(stdout);
}

// Every adverse event and drug selected for the intra-drug run, each drug
// with a window, every pair reported on every date.
void Fill(clsDB32API& db)
{
    BenchStudy::Rows rows(db);
    for (int i = 1; i <= AdverseEvents; ++i)
        rows.addAdverseEvent(
            i, QStringLiteral("Adverse event %1").arg(i, 3, 10, QLatin1Char('0')), true);
    for (int i = 1; i <= Drugs; ++i) {
        rows.addDrug(i, QStringLiteral("Drug %1").arg(i, 3, 10, QLatin1Char('0')), true);
        rows.addTimeWindow(i, false);
    }
    for (int i = 1; i <= Dates; ++i)
        rows.addDate(i, QDate(2001, 1, 15).addMonths(i - 1));
    // Each report's count cycles through 0 to 12; for example, a = 1, d = 2, t = 3 gives 6 % 13 =
    // 6, and the second value, 1000 + t, depends on the date alone.
    for (int a = 1; a <= AdverseEvents; ++a)
        for (int d = 1; d <= Drugs; ++d)
            for (int t = 1; t <= Dates; ++t)
                rows.addReport(d, a, t, double((a + d + t) % 13), 1000.0 + t);
    // Commits once, after every row has been added.
    rows.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    if (argc > 2)
        Dates = std::max(1, std::atoi(argv[2]));
    ProgramState::Current().userDataFolder = folder;
    ProgramState::Current().appFolder = QStringLiteral(VIGITRAX_PROGRAM_DIR);
    const QString study = QDir(folder).filePath(QStringLiteral("bench.vxs"));
    // An earlier study in the folder is removed, so that Make starts from an empty file.
    QFile::remove(study);

    QElapsedTimer timer;
    timer.start();
    const std::shared_ptr<clsDB32API> made = BenchStudy::Make(study, QStringLiteral("Benchmark"));
    if (!made)
        return 1;
    clsDB32API& db = *made;
    Fill(db);
    // The first factor is widened to qint64, so the product is computed in 64 bits.
    const qint64 reports = qint64(AdverseEvents) * Drugs * Dates;
    Report(qPrintable(QStringLiteral("study of %1 reports made").arg(reports)), timer, study);

    const QString dir = TravenorDB::WorkingFolder();
    // The same order is handed to WriteOptionsFile, WriteDataInFile and StampResultFile.
    qint16 order = 0;
    TravenorDB::WriteOptionsFile(&db, order);
    // Both selection files' answers are joined; any text at all names a list with nothing
    // selected, and the run stops there.
    const QString unselected = TravenorDB::WriteSelectionFile(&db, QStringLiteral("AE"),
                                   QStringLiteral("pcode.in"), TravenorDB::AdverseEventsSelected)
        + TravenorDB::WriteSelectionFile(
            &db, QStringLiteral("Drug"), QStringLiteral("well.sit"), TravenorDB::IntraDrugs);
    if (!unselected.isEmpty()) {
        std::fprintf(stderr, "no run: %s\n", qPrintable(unselected));
        return 1;
    }
    TravenorDB::WriteTimeWindowsFile(&db, QStringLiteral("time.sit"), RunKind::Intra, false);
    Report("options, lists, time windows", timer);
    {
        // Times the study's own query of the rows that data.in is written from, with a callback
        // that only counts them.
        WriteDataSelection all;
        all.run = WriteDataSelection::Run::Intra;
        qint64 n = 0;
        const qint64 rows = db.WriteData(all, [&](const WriteDataRow&) { ++n; });
        Report("study query alone", timer);
        // The counted rows must equal the query's own total and be more than zero; otherwise the
        // time measured nothing.
        if (rows != n || rows <= 0) {
            std::fprintf(stderr, "the study query answered %lld rows and handed out %lld\n",
                qlonglong(rows), qlonglong(n));
            return 1;
        }
    }
    // This line's time covers writing the whole file, which includes the query timed just above.
    const qint64 lines = TravenorDB::WriteDataInFile(&db, RunKind::Intra, false, QString(), order);
    Report(qPrintable(QStringLiteral("data.in (%1 lines)").arg(lines)), timer,
        dir + QStringLiteral("data.in"));
    if (lines <= 0) {
        std::fprintf(stderr, "data.in has no lines\n");
        return 1;
    }

    const QString previous = QDir::currentPath();
    // The engine is called with the program folder as the current folder, and the earlier folder
    // is restored afterwards.
    QDir::setCurrent(QStringLiteral(VIGITRAX_PROGRAM_DIR));
    try {
        EngineLibrary::Call(
            QStringLiteral(VIGITRAX_PROGRAM_DIR), QStringLiteral("Ostrel8"), "runOstrel8", dir);
        Report("engine Ostrel8", timer, dir + QStringLiteral("intra.tbl"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "engine Ostrel8 not run: %s\n", e.what());
        return 1;
    }
    QDir::setCurrent(previous);
    if (!QFileInfo::exists(dir + QStringLiteral("intra.tbl"))) {
        std::fprintf(stderr, "the engine wrote no intra.tbl\n");
        return 1;
    }
    QString failure;
    // The table file is stamped with the run's order before it is converted.
    if (!File::StampResultFile(dir + QStringLiteral("intra.tbl"), order, {}, &failure)) {
        std::fprintf(stderr, "intra.tbl not stamped: %s\n", qPrintable(failure));
        return 1;
    }
    // The restart keeps the stamping out of the conversion time.
    timer.restart();
    const QString database = Tablbase::ConvertTableFile(true, QStringLiteral("intra.tbl"));
    Report(database.isEmpty() ? "table conversion FAILED" : "table conversion to intra.mdb", timer,
        dir + QStringLiteral("intra.mdb"));
    // An empty name from ConvertTableFile means the conversion failed, so the exit code is 1.
    return database.isEmpty() ? 1 : 0;
}
