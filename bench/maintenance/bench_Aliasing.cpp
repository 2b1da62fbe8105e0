// bench_Aliasing: times the carried-over members and windows on a generated
// study of 1,000,000 report records (10,000 adverse events, 1,000 drugs,
// 1,000 report dates; one adverse event with 100,000 reports, one pair with
// 10,000), each beside a reference measured in the same run:
//   - aliasing the adverse event of 100,000 reports to another, beside a
//     plain UPDATE of those rows' AEID (both rolled back); target within 2x;
//   - the time-series rows of the pair of 10,000 reports, beside the plain
//     indexed SELECT of those rows stepped through; target within 2x;
//   - the alias window and the capitalisation window on the 10,000 adverse
//     events and the record picker on the pair's 10,000 rows, each from
//     construction until painted; target below 200 ms.
// Each figure is the best of three runs.
//
// Usage: bench_Aliasing [records]   (default 1,000,000; a tenth of them are the
// hot adverse event's, a hundredth the pair's)
#include "BenchStudy.h"
#include "BenchTiming.h"
#include "maintenance/forms/frmAlias.h"
#include "maintenance/forms/frmCapitalizeAny.h"
#include "maintenance/forms/frmSamplePicker.h"
#include "studydb/SqliteStatement.h"
#include "studydb/clsDB32API.h"
#include "studydb/clsDBWrapper.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace {

using BenchTiming::Best;
using BenchTiming::Time;

constexpr int AdverseEvents = 10000;
constexpr int Drugs = 1000;
constexpr int Dates = 1000;
int Records = 1000000;
int HotReports = 100000; // of adverse event 1: a tenth of the records
int PairReports = 10000; // of adverse event 2 with drug 1: a hundredth of the records

void Fill(clsDB32API& db)
{
    std::mt19937 random(20261213);
    BenchStudy::Rows rows(db);
    for (int i = 1; i <= AdverseEvents; ++i)
        rows.addAdverseEvent(
            i, QStringLiteral("adverse event %1").arg(i, 5, 10, QLatin1Char('0')), false);
    for (int i = 1; i <= Drugs; ++i)
        rows.addDrug(i, QStringLiteral("DRUG%1").arg(i, 4, 10, QLatin1Char('0')), false);
    for (int i = 1; i <= Dates; ++i)
        rows.addDate(i, QDate(2000, 1, 1).addDays(7 * (i - 1)));
    for (int r = 0; r < Records; ++r) {
        qint64 ae, drug;
        if (r % (Records / HotReports) == 0) { // every tenth: the hot adverse event
            ae = 1;
            drug = 1 + random() % Drugs;
        } else if (r % (Records / PairReports) == 1) { // one in a hundred: the pair
            ae = 2;
            drug = 1;
        } else {
            ae = 3 + random() % (AdverseEvents - 2);
            drug = 1 + random() % Drugs;
        }
        rows.addReport(
            drug, ae, qint64(1 + random() % Dates), double(r % 7), double(10 + r % 1000));
    }
    rows.commit();
}

void ReportWindow(const char* what, const Time& measured)
{
    std::printf(
        "%-44s %9.1f ms (cpu %9.1f)   target below 200 ms\n", what, measured.wall, measured.cpu);
}

template <typename Window> Time OpenWindow(const std::function<void(Window&)>& fill)
{
    return Best(3, [&] {
        Window window;
        fill(window);
        window.show();
        window.repaint();
        QApplication::processEvents();
        window.hide();
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc > 1) {
        Records = std::max(100, std::atoi(argv[1]) / 100 * 100);
        HotReports = Records / 10;
        PairReports = Records / 100;
    }
    QTemporaryDir folder;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.filePath("settings"));
    const QString path = folder.filePath(QStringLiteral("bench.vxs"));
    const std::shared_ptr<clsDB32API> db = BenchStudy::Make(path, QStringLiteral("Bench"));
    if (!db)
        return 1;
    std::printf("filling a study of %d reports...\n", Records);
    Fill(*db);
    sqlite3* handle = SqliteStatement::handleOf(db->connection());

    const Time alias = Best(3, [&] {
        // Rolled back, so that every round aliases the same reports.
        if (!db->BeginTrans())
            qFatal("no transaction: the study is not open");
        db->AliasConstituent(1, 3, false, false);
        db->RollbackTrans();
    });
    const Time update = Best(3, [&] {
        SqliteStatement::exec(handle, "BEGIN");
        SqliteStatement::exec(handle, "UPDATE Report SET AEID = 3 WHERE AEID = 1");
        SqliteStatement::exec(handle, "ROLLBACK");
    });
    BenchTiming::PrintLine(QStringLiteral("alias an adverse event of %L1 reports").arg(HotReports),
        alias, QStringLiteral("plain UPDATE of the rows' AEID"), update,
        QStringLiteral("ratio <= 2"));

    double sum = 0;
    const Time select = Best(3, [&] {
        SqliteStatement plain(handle,
            "SELECT SampleDate.Date, Report.Count, Report.AtRisk FROM Report INNER JOIN SampleDate"
            " ON SampleDate.ID = Report.SampleDateID WHERE Report.AEID = 2 AND Report.DrugID = 1"
            " ORDER BY SampleDate.Date, Report.ID");
        while (plain.step())
            sum += plain.doubleAt(1) + plain.doubleAt(2) + plain.utf8At(0).size();
    });
    // The rows are kept, as the time-series window keeps them: letting them go
    // is no part of reading them.
    std::vector<std::optional<MemoryRecordset>> kept;
    kept.reserve(3);
    const Time series = Best(3, [&] {
        kept.push_back(db->GetTSRecordset(
            QStringLiteral("DRUG0001"), QStringLiteral("adverse event 00002"), false, false));
    });
    const qsizetype rows = kept.back() ? kept.back()->rows.size() : 0;
    kept.clear();
    const Time names = Best(3, [&] {
        // No such drug: the names are looked up and no row is read.
        (void)db->GetTSRecordset(
            QStringLiteral("no such drug"), QStringLiteral("adverse event 00002"), false, false);
    });
    std::printf(
        "(%lld time-series rows; finding the names alone %.1f ms)\n", qlonglong(rows), names.wall);
    BenchTiming::PrintLine(
        QStringLiteral("time-series rows of a pair of %L1 reports").arg(PairReports), series,
        QStringLiteral("plain indexed SELECT of the rows"), select, QStringLiteral("ratio <= 2"));

    clsDBWrapper wrapper;
    wrapper.setClsDB32(db);
    ReportWindow("alias window on 10,000 adverse events",
        OpenWindow<frmAlias>([&](frmAlias& w) { w.setMyDB(&wrapper); }));
    ReportWindow("capitalisation window on 10,000 names",
        OpenWindow<frmCapitalizeAny>([&](frmCapitalizeAny& w) { w.setMyDB(&wrapper); }));
    auto picked = db->GetTSRecordset(
        QStringLiteral("DRUG0001"), QStringLiteral("adverse event 00002"), false, false);
    if (!picked || rows != PairReports || sum <= 0) {
        std::fprintf(stderr, "%lld time-series rows and a sum of %g where %d rows were made\n",
            qlonglong(rows), sum, PairReports);
        return 1;
    }
    ReportWindow(qPrintable(QStringLiteral("record picker on %L1 rows").arg(PairReports)),
        OpenWindow<frmSamplePicker>([&](frmSamplePicker& w) { w.setRecordset(&*picked); }));
    wrapper.setClsDB32(nullptr);
    return 0;
}
