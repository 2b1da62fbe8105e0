// bench_RecordMaintenance: times record maintenance on a generated study of
// 1,000,000 report records (5,000 adverse events, 1,000 drugs, 25,000 pairs
// reported on 40 dates, stored in shuffled order), each beside a reference
// measured in the same run:
//   - the record browser's first screen (list loaded, columns sized, window
//     painted) in each of the six orders, beside the study's own top-N query
//     of that screen (ORDER BY ... LIMIT 50); target below 200 ms;
//   - Edit of a record that moves, until it is current again at its new place,
//     and Add of a record with new names and date, until the new record is
//     current at its place, each beside the plain query counting the rows
//     before the record; target below 200 ms;
//   - Find matching only near the end, beside one plain pass over the sorted
//     rows; target within 2x that pass;
//   - the block-delete count for several filters (target below 0.5 s) beside a
//     plain COUNT(*), and deleting every record beside a plain DELETE of the
//     same IDs (target within 2x; both rolled back);
//   - the CSV and formatted exports beside a plain buffered writer writing the
//     same lines from the same query (target at least 0.5x its rate), and the
//     longest the export goes without telling the progress window anything
//     beside the time that one ordered query of the records takes to its first
//     row (target below a second: Cancel is answered within it), and the
//     time from a Cancel pressed halfway to the export's end, the file of the
//     records written so far in place, beside the same (target below a
//     second; one run, and the run fails when it is not met).
// Each other figure is the best of three runs.
//
// Usage: bench_RecordMaintenance [all|browser|delete|export [records]]
// (default: all three on 1,000,000 records, 40 for each pair)
#include "BenchStudy.h"
#include "BenchTiming.h"
#include "app/INISettings.h"
#include "maintenance/RecordExport.h"
#include "maintenance/RecordListModel.h"
#include "maintenance/RecordSearch.h"
#include "maintenance/forms/frmEditData.h"
#include "maintenance/forms/frmEditItem.h"
#include "studydb/DatabaseError.h"
#include "studydb/SqliteStatement.h"
#include "studydb/clsDB32API.h"
#include "studydb/clsDBWrapper.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

namespace {

using BenchTiming::Best;
using BenchTiming::Time;

constexpr int AdverseEvents = 5000;
constexpr int Drugs = 1000;
constexpr int Dates = 40;
int Pairs = 25000; // x Dates = 1,000,000 records
// The longest an export may run on after Cancel, in milliseconds.
constexpr double CancelBoundMs = 1000;

const char* const Join = " FROM Report INNER JOIN AE ON AE.ID = Report.AEID"
                         " INNER JOIN SampleDate ON SampleDate.ID = Report.SampleDateID"
                         " INNER JOIN Drug ON Drug.ID = Report.DrugID";

// Names drawn at random, so the orders of the three keys differ; reports
// stored in shuffled order.
void Fill(clsDB32API& db)
{
    std::mt19937 random(20261212);
    BenchStudy::Rows rows(db);
    for (int i = 1; i <= AdverseEvents; ++i)
        rows.addAdverseEvent(i,
            QStringLiteral("Adverse event %1").arg(random() % 100000, 5, 10, QLatin1Char('0')),
            false);
    for (int i = 1; i <= Drugs; ++i)
        rows.addDrug(
            i, QStringLiteral("DRUG%1").arg(random() % 100000, 5, 10, QLatin1Char('0')), false);
    for (int i = 1; i <= Dates; ++i)
        rows.addDate(i, QDate(2000, 1, 1).addMonths(3 * (i - 1)));
    std::vector<std::pair<int, int>> pairs;
    {
        std::vector<char> taken(size_t(AdverseEvents) * Drugs, 0);
        while (int(pairs.size()) < Pairs) {
            const int a = int(random() % AdverseEvents), d = int(random() % Drugs);
            if (!std::exchange(taken[size_t(a) * Drugs + d], 1))
                pairs.emplace_back(a + 1, d + 1);
        }
    }
    std::vector<quint32> records(size_t(Pairs) * Dates);
    for (quint32 i = 0; i < records.size(); ++i)
        records[i] = i;
    std::shuffle(records.begin(), records.end(), random);
    for (quint32 r : records) {
        const auto& [a, d] = pairs[r / Dates];
        rows.addReport(d, a, r % Dates + 1, double(r % 7), double(10 + r % 1000));
    }
    rows.commit();
}

// Steps a query through the sqlite3 API to its end, reading every column.
qint64 StepThrough(sqlite3* handle, const QByteArray& sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        qFatal("the reference query cannot run: %s", sqlite3_errmsg(handle));
    qint64 rows = 0, sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            sum += sqlite3_column_bytes(stmt, c);
    }
    sqlite3_finalize(stmt);
    return rows + (sum & 0);
}

const char* OrderColumn(RecordSortKey key)
{
    switch (key) {
    case RecordSortKey::AdverseEvent:
        return "AE.Name";
    case RecordSortKey::Drug:
        return "Drug.Name";
    case RecordSortKey::Date:
        return "SampleDate.Date";
    }
    return "";
}

QByteArray OrderBy(const QList<RecordSortKey>& keys)
{
    QByteArray text = " ORDER BY ";
    for (int i = 0; i < keys.size(); ++i)
        text += QByteArray(i ? ", " : "") + OrderColumn(keys[i]);
    return text + ", Report.ID";
}

const QByteArray Columns
    = "SELECT Report.ID, Drug.ID, AE.Name, Drug.Name, SampleDate.Date, Report.Count,"
      " Report.AtRisk";

// Keeps the longest time between two calls, from the export's start to its
// end: the longest the progress window would go without its events.
class SilentProgress final : public RecordExportProgress {
public:
    void InfoMessage(const QString&, int&) override { called(); }
    void ProgressMessage(const QString&, int&) override { called(); }
    void AlertMessage(const QString& text, int&) override
    {
        called();
        std::printf("export alert: %s\n", qPrintable(text));
    }
    void PercentComplete(double, int&) override { called(); }
    void HeartBeat(int& cancelled) override
    {
        called();
        if (++beats == cancelAtBeat) {
            cancelled = -1;
            sinceCancel.start();
        }
    }

    void start() { since.start(); }
    void end() { called(); }
    double longestGapMs = 0;
    qint64 cancelAtBeat = -1; // Cancel is pressed at this heartbeat
    qint64 beats = 0;
    QElapsedTimer sinceCancel; // started as Cancel is pressed

private:
    void called()
    {
        longestGapMs = std::max(longestGapMs, since.nsecsElapsed() / 1e6);
        since.start();
    }
    QElapsedTimer since;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (argc > 2)
        Pairs = std::clamp(std::atoi(argv[2]) / Dates, 10, AdverseEvents * Drugs / 2);
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("settings"));
    const QString file = dir.filePath(QStringLiteral("bench.vxs"));
    const std::shared_ptr<clsDB32API> study = BenchStudy::Make(file, QStringLiteral("Bench"));
    if (!study)
        return 1;
    clsDB32API& db = *study;
    QElapsedTimer built;
    built.start();
    Fill(db);
    std::printf("study of %d records built in %.1f s\n", Pairs * Dates, built.elapsed() / 1e3);
    sqlite3* handle = SqliteStatement::handleOf(db.connection());
    clsDBWrapper wrapper;
    wrapper.setClsDB32(study);
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const auto runs = [&only](const char* part) {
        return only.isEmpty() || only == QLatin1String("all") || only == QLatin1String(part);
    };
    // A step that did not do what it is timed for is told, and the run fails.
    const auto records = [handle] {
        SqliteStatement count(handle, "SELECT COUNT(*) FROM Report");
        return count.step() ? count.intAt(0) : -1;
    };
    bool failed = false;
    const auto fail = [&failed](const char* what) {
        std::printf("%s\n", what);
        failed = true;
    };

    // ---- the browser's first screen in each order ----
    const QList<QList<int>> orders
        = {{1, 0, 2}, {0, 1, 2}, {2, 0, 1}, {0, 2, 1}, {1, 2, 0}, {2, 1, 0}};
    const QStringList keyNames = {"AE", "Drug", "Date"};
    const QList<RecordSortKey> keyOf
        = {RecordSortKey::AdverseEvent, RecordSortKey::Drug, RecordSortKey::Date};
    for (const QList<int>& order : runs("browser") ? orders : QList<QList<int>>()) {
        QList<RecordSortKey> keys;
        QStringList names;
        for (int k : order) {
            keys << keyOf[k];
            names << keyNames[k];
        }
        const QByteArray topN = Columns + Join + OrderBy(keys) + " LIMIT 50";
        const Time reference = Best(3, [&] { StepThrough(handle, topN); });
        INISettings::SaveINISetting(QStringLiteral("Editor"), QStringLiteral("Order"),
            QStringLiteral("%1,%2,%3").arg(order[0]).arg(order[1]).arg(order[2]));
        // From the window's making until it is painted; closing it (which
        // writes its settings) is not timed.
        Time screen;
        for (int run = 0; run < 3; ++run) {
            std::unique_ptr<frmEditData> w;
            const Time once = Best(1, [&] {
                w = std::make_unique<frmEditData>();
                w->setMyDB(&wrapper);
                w->show();
                w->grab();
            });
            if (once.wall < screen.wall)
                screen = once;
            w->close();
        }
        BenchTiming::PrintLine(QStringLiteral("first screen, ") + names.join(QLatin1Char('/')),
            screen, QStringLiteral("top-N query of the screen"), reference,
            QStringLiteral("< 200 ms"));
        const Time listOnly = Best(3, [&] {
            RecordListModel model;
            model.load(&db, keys);
        });
        BenchTiming::PrintLine(QStringLiteral("  of which the list loaded"), listOnly,
            QStringLiteral("top-N query of the screen"), reference, QString());
    }

    // ---- Edit: the record moves and is current again ----
    if (runs("browser")) {
        INISettings::SaveINISetting(QStringLiteral("Editor"), QStringLiteral("Order"), "1,0,2");
        frmEditData w;
        w.setMyDB(&wrapper);
        w.show();
        QTableView* grid = w.findChild<QTableView*>(QStringLiteral("tgdData"));
        auto* model = static_cast<RecordListModel*>(grid->model());
        int flip = 0;
        qint32 moved = 0;
        const Time edit = Best(3, [&] {
            // A record in the middle gets the first or the last drug's name.
            const int row = model->rowCount() / 2;
            grid->setCurrentIndex(model->index(row, RecordListModel::Drug));
            moved = model->pkidAt(row);
            const QString drug = (flip++ % 2) ? QStringLiteral("AAAA") : QStringLiteral("ZZZZ");
            frmEditData::setEditorRunner([drug](frmEditItem& editor) {
                editor.findChild<QLineEdit*>(QStringLiteral("txtCurWell"))->setText(drug);
                editor.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            });
            w.findChild<QPushButton*>(QStringLiteral("cmdEdit"))->click();
            w.grab();
        });
        if (model->pkidAt(w.currentRow()) != moved)
            fail("Edit: the edited record is NOT current");
        const QByteArray before = QByteArray("SELECT COUNT(*)") + Join
            + " WHERE (Drug.Name, AE.Name, SampleDate.Date, Report.ID) < "
              "(SELECT Drug.Name, AE.Name, SampleDate.Date, Report.ID"
            + Join + " WHERE Report.ID = " + QByteArray::number(moved) + ")";
        const Time reference = Best(3, [&] { StepThrough(handle, before); });
        BenchTiming::PrintLine(QStringLiteral("Edit until the record is current again"), edit,
            QStringLiteral("count of the rows before it"), reference, QStringLiteral("< 200 ms"));

        // ---- Add: a record with a new adverse event, drug and date, each
        // falling among the others; the new record is current at its place ----
        int added = 0;
        const Time add = Best(3, [&] {
            const int n = added++;
            frmEditData::setEditorRunner([n](frmEditItem& editor) {
                const auto set = [&editor](const char* box, const QString& text) {
                    editor.findChild<QLineEdit*>(QLatin1String(box))->setText(text);
                };
                set("txtCurCon", QStringLiteral("Adverse event 50000 %1").arg(n));
                set("txtCurWell", QStringLiteral("DRUG50000 %1").arg(n));
                set("txtCurDate", QDate(2004, 2, 2 + n).toString(QStringLiteral("M/d/yyyy")));
                set("txtCurResult", QStringLiteral("1"));
                set("txtCurLimit", QStringLiteral("10"));
                editor.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            });
            w.findChild<QPushButton*>(QStringLiteral("cmdAdd"))->click();
            w.grab();
        });
        SqliteStatement newestID(handle, "SELECT MAX(ID) FROM Report");
        const qint64 newestRecord = newestID.step() ? newestID.intAt(0) : 0;
        if (model->pkidAt(w.currentRow()) != newestRecord
            || model->rowCount() != Pairs * Dates + added)
            fail("Add: the new record is NOT current or is missing");
        const QByteArray newest = QByteArray("SELECT COUNT(*)") + Join
            + " WHERE (Drug.Name, AE.Name, SampleDate.Date, Report.ID) < "
              "(SELECT Drug.Name, AE.Name, SampleDate.Date, Report.ID"
            + Join + " WHERE Report.ID = (SELECT MAX(ID) FROM Report))";
        const Time placing = Best(3, [&] { StepThrough(handle, newest); });
        BenchTiming::PrintLine(QStringLiteral("Add until the new record is current"), add,
            QStringLiteral("count of the rows before it"), placing, QStringLiteral("< 200 ms"));
        frmEditData::setEditorRunner({});

        // ---- Find: keys that match only near the end ----
        const QString lastAE = model->nameAt(model->rowCount() - 1, RecordListModel::AdverseEvent);
        const QString lastDrug = model->nameAt(model->rowCount() - 1, RecordListModel::Drug);
        w.findChild<QLineEdit*>(QStringLiteral("txtWell"))->setText(lastDrug);
        w.findChild<QLineEdit*>(QStringLiteral("txtCon"))->setText(lastAE);
        w.findChild<QLineEdit*>(QStringLiteral("txtDate"))->setText(QStringLiteral("1/1/2009"));
        const Time find = Best(3, [&] {
            w.findChild<QPushButton*>(QStringLiteral("cmdSearch"))->click();
            w.grab();
        });
        const QByteArray pass = Columns + Join
            + OrderBy({RecordSortKey::Drug, RecordSortKey::AdverseEvent, RecordSortKey::Date});
        const Time passMs = Best(3, [&] { StepThrough(handle, pass); });
        BenchTiming::PrintLine(QStringLiteral("Find (drug, adverse event, date)"), find,
            QStringLiteral("one pass over the sorted rows"), passMs, QStringLiteral("ratio <= 2"));
        if (w.currentRow() < model->rowCount() - Dates)
            fail(qPrintable(QStringLiteral("Find: the row found is not near the end (%1)")
                                .arg(w.currentRow())));
        w.close();
    }

    // ---- block delete: counts and delete all ----
    if (runs("delete")) {
        const Time plainCount
            = Best(3, [&] { StepThrough(handle, "SELECT COUNT(*) FROM Report"); });
        struct Case {
            const char* name;
            RecordFilter filter;
        };
        QList<qint32> halfAEs, tenDrugs;
        for (int i = 1; i <= AdverseEvents; i += 2)
            halfAEs << i;
        for (int i = 1; i <= 10; ++i)
            tenDrugs << i * 37;
        RecordFilter all;
        RecordFilter byAE;
        byAE.adverseEventIDs = halfAEs;
        RecordFilter byDrugAndDate;
        byDrugAndDate.drugIDs = tenDrugs;
        byDrugAndDate.startDate = QDate(2003, 1, 1);
        byDrugAndDate.endDate = QDate(2006, 12, 31);
        RecordFilter byDate;
        byDate.startDate = QDate(2005, 1, 1);
        const QList<Case> cases
            = {{"count, every record", all}, {"count, half the adverse events", byAE},
                {"count, 10 drugs, 2003-2006", byDrugAndDate}, {"count, from 2005", byDate}};
        for (const Case& c : cases) {
            qint32 n = 0;
            const Time ms = Best(3, [&] {
                if (db.DeleteRecords(c.filter, n, false))
                    fail("count: stopped with no progress to stop it");
            });
            BenchTiming::PrintLine(QStringLiteral("block delete ") + QLatin1String(c.name)
                    + QStringLiteral(" (") + QString::number(n) + QStringLiteral(")"),
                ms, QStringLiteral("plain COUNT(*) of Report"), plainCount,
                QStringLiteral("< 500 ms"));
        }

        // Both deletes run in a transaction that is rolled back.
        SqliteStatement::exec(handle, "CREATE TEMP TABLE ids (ID INTEGER PRIMARY KEY)");
        SqliteStatement::exec(handle, "INSERT INTO ids SELECT ID FROM Report");
        const Time plainDelete = Best(2, [&] {
            SqliteStatement::exec(handle, "BEGIN");
            SqliteStatement::exec(handle, "DELETE FROM Report WHERE ID IN (SELECT ID FROM ids)");
            SqliteStatement::exec(handle, "ROLLBACK");
        });
        qint32 deleted = 0;
        const Time ours = Best(2, [&] {
            if (!db.BeginTrans() || db.DeleteRecords(all, deleted, true))
                fail("delete: no transaction, or stopped with no progress to stop it");
            db.RollbackTrans();
        });
        BenchTiming::PrintLine(QStringLiteral("delete every record (") + QString::number(deleted)
                + QStringLiteral(", with rollback)"),
            ours, QStringLiteral("plain DELETE of the IDs, with rollback"), plainDelete,
            QStringLiteral("ratio <= 2"));
        if (deleted != records())
            fail("delete: not every record was deleted");
    }

    // ---- export ----
    for (bool csv : runs("export") ? QList<bool> {true, false} : QList<bool>()) {
        const QString target = dir.filePath(csv ? "export.csv" : "export.txt");
        RecordExportJob job;
        job.path = target;
        job.csv = csv;
        job.studyName = QStringLiteral("Bench");
        SilentProgress progress;
        RecordExportOutcome outcome;
        const Time ours = Best(3, [&] {
            progress.start();
            outcome = RecordExport::Run(db, job, progress);
            progress.end();
        });
        if (outcome.result != RecordExportOutcome::Result::Written || outcome.written != records())
            fail("export: not every record was written");
        const QString plainFile = dir.filePath("plain.txt");
        const QByteArray sql = QByteArray("SELECT AE.Name, Drug.Name, SampleDate.Date,"
                                          " Report.Count, Report.AtRisk")
            + Join + " ORDER BY AE.Name, Drug.Name, SampleDate.Date";
        // The one ordered query reads and sorts every record before its first
        // row: the step a window would wait for without events.
        const Time firstRow = Best(1, [&] {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(handle, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
                qFatal("the reference query cannot run: %s", sqlite3_errmsg(handle));
            sqlite3_step(stmt);
            sqlite3_finalize(stmt);
        });
        const Time plain = Best(3, [&] {
            std::FILE* out = std::fopen(qPrintable(plainFile), "wb");
            if (!out)
                qFatal("cannot write %s: %s", qPrintable(plainFile), std::strerror(errno));
            static char buffer[1 << 16];
            std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(handle, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
                qFatal("the reference query cannot run: %s", sqlite3_errmsg(handle));
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                if (csv)
                    std::fprintf(out, "\"%s\",\"%s\",%s, %g , %g \r\n",
                        sqlite3_column_text(stmt, 0), sqlite3_column_text(stmt, 1),
                        sqlite3_column_text(stmt, 2), sqlite3_column_double(stmt, 3),
                        sqlite3_column_double(stmt, 4));
                else
                    std::fprintf(out, "%-20s%-10s%10s%9.0f %9.0f\r\n", sqlite3_column_text(stmt, 0),
                        sqlite3_column_text(stmt, 1), sqlite3_column_text(stmt, 2),
                        sqlite3_column_double(stmt, 3), sqlite3_column_double(stmt, 4));
            }
            sqlite3_finalize(stmt);
            if (std::fclose(out) != 0)
                qFatal("cannot write %s: %s", qPrintable(plainFile), std::strerror(errno));
        });
        const double exported = double(outcome.written);
        std::printf("%-46s %8.0f rec/s (cpu %7.1f ms)   %-30s %8.0f rec/s (cpu %7.1f ms)   ratio "
                    "%5.2f   %s\n",
            csv ? "export, CSV" : "export, formatted", exported / ours.wall * 1e3, ours.cpu,
            "plain buffered writer", exported / plain.wall * 1e3, plain.cpu, plain.wall / ours.wall,
            ">= 0.5");
        std::printf("%-46s %8.1f ms   %-30s %8.1f ms   target < 1000 ms\n",
            csv ? "  longest gap without events, CSV" : "  longest gap without events, formatted",
            progress.longestGapMs, "first row of the ordered query", firstRow.wall);
        // Cancel pressed halfway: the export ends, the file of the records
        // written so far in place.
        SilentProgress cancelling;
        cancelling.cancelAtBeat = std::max<qint64>(1, outcome.written / 20);
        cancelling.start();
        const RecordExportOutcome cancelled = RecordExport::Run(db, job, cancelling);
        const double afterCancel = cancelling.sinceCancel.nsecsElapsed() / 1e6;
        if (cancelled.result != RecordExportOutcome::Result::Cancelled)
            fail("export: the Cancel did not end the export");
        std::printf("%-46s %8.1f ms   %-30s %8.1f ms   target < %.0f ms\n",
            csv ? "  from Cancel to its end, CSV" : "  from Cancel to its end, formatted",
            afterCancel, "first row of the ordered query", firstRow.wall, CancelBoundMs);
        // Cancel is answered within a second at every size: the stop does
        // not grow with the records written, so a small run is held to it
        // as well.
        if (afterCancel >= CancelBoundMs)
            fail("export: the Cancel took a second or more to end the export");
        std::fflush(stdout);
    }
    return failed ? 1 : 0;
}
