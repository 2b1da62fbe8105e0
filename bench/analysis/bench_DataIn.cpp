// bench_DataIn: data.in written from a study of 1,000,000 reports (all
// selected, one in four with decimal counts), beside a copy of the file it
// wrote; the read and sort of the study's reports alone (SortedReports, on all
// cores), the part of the writing that is the study's, is shown under it.
// Each run writes a new file, as a run does in its own folder.
//
// Usage: bench_DataIn [runs [folder]]   (default: 5 runs, a temporary folder)
#include "BenchReferences.h"
#include "BenchStudy.h"
#include "BenchTiming.h"
#include "analysis/TravenorDB.h"
#include "app/ProgramState.h"
#include "engines/common/OrderedParallel.h"
#include "studydb/SortedReports.h"
#include "studydb/clsDB32API.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int AdverseEvents = 200;
constexpr int Drugs = 100;
constexpr int Dates = 50;

// Every pair on every date; one report in four has decimal counts.
void Fill(clsDB32API& db)
{
    BenchStudy::Rows rows(db);
    for (int i = 1; i <= AdverseEvents; ++i)
        rows.addAdverseEvent(
            i, QStringLiteral("Adverse event %1").arg(i, 3, 10, QLatin1Char('0')), true);
    for (int i = 1; i <= Drugs; ++i)
        rows.addDrug(i, QStringLiteral("Drug %1").arg(i, 3, 10, QLatin1Char('0')), true);
    for (int i = 1; i <= Dates; ++i)
        rows.addDate(i, QDate(2001, 1, 15).addMonths(i - 1));
    for (int a = 1; a <= AdverseEvents; ++a)
        for (int d = 1; d <= Drugs; ++d)
            for (int t = 1; t <= Dates; ++t) {
                const bool decimal = (a + d + t) % 4 == 0;
                rows.addReport(d, a, t, (a * 7 + d + t) % 113 + (decimal ? 0.25 : 0),
                    12000.0 + t * 31 + d + (decimal ? 0.1 : 0));
            }
    rows.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = BenchTiming::CountArgument(argc, argv, 5);
    QTemporaryDir temporary;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    if (!QDir().mkpath(folder))
        return 1;
    ProgramState::Current().userDataFolder = folder;
    const QString study = QDir(folder).filePath(QStringLiteral("bench.vxs"));
    QFile::remove(study);
    const std::shared_ptr<clsDB32API> made = BenchStudy::Make(study, QStringLiteral("Benchmark"));
    if (!made)
        return 1;
    clsDB32API& db = *made;
    Fill(db);
    const QString dataIn = TravenorDB::WorkingFolder() + QStringLiteral("data.in");

    std::vector<double> writes, reads, copies;
    qint64 lines = 0;
    for (int i = 0; i < runs; ++i) {
        // A run writes into a folder of its own: no earlier file is replaced.
        QFile::remove(dataIn);
        writes.push_back(BenchTiming::Ms([&] {
            lines = TravenorDB::WriteDataInFile(&db, RunKind::Intra, false, QString(), 0);
        }));
        copies.push_back(BenchReferences::CopyFile(dataIn) * 1000);
        StudyContinuity::Snapshot stamp;
        const QString file = db.StudyFileToRead(QStringLiteral("analyse"), QString(), &stamp);
        WriteDataSelection selection;
        selection.run = WriteDataSelection::Run::Intra;
        reads.push_back(BenchTiming::Ms([&] {
            const SortedReports sorted
                = SortedReports::ReadFile(file, stamp, selection, OrderedParallel::threadCount());
            if (sorted.size() == 0)
                std::printf("nothing read\n");
        }));
    }
    std::printf("data.in (%lld lines): median %.1f ms   copy of data.in: median %.1f ms   "
                "%.2f x\n",
        lines, BenchTiming::Median(writes), BenchTiming::Median(copies),
        BenchTiming::Median(writes) / BenchTiming::Median(copies));
    std::printf("  of which the read and sort of the reports: median %.1f ms\n",
        BenchTiming::Median(reads));
    return lines > 0 ? 0 : 1;
}
