// bench_TableWindow: how fast the result-table window opens, switches tables
// and repaints while scrolling, on a table database with a 200,000-row table
// and a 20-row table and on one whose large table has 2,000 rows. Beside each
// figure it prints one SELECT of the first screen's rows on a fresh
// connection, measured in the same run. Run on demand:
//   bench_TableWindow [folder=temporary folder [rows=200000]]
// (rows: the large table's; the small one has a hundredth, at least 100)
// Targets: opening and switching under 50 ms and within 1.2 times the
// 2,000-row figures; every scroll repaint under 16 ms. Each figure is the best
// of five runs.
#include "app/ProgramState.h"
#include "results/tables/ResultTableDatabase.h"
#include "results/tables/ResultTableModel.h"
#include "results/tables/Tablbase.h"
#include "results/tables/forms/TableGridView.h"
#include "results/tables/forms/frmTableChild.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Builds two SQLite table databases that differ only in the large table's row count, then times a
// result-table window on each through Measure, which returns a Figures record. MakeDatabase must
// finish before any Measure, and main sets the user data folder to the same temporary folder
// first. The window is only given a file name, not a path. main keeps the best figures of five
// Measure runs per database, prints both columns and checks the large database against the targets
// and against the small one.
const QString BigTable = QStringLiteral("11020Table 1 Rates");
const QString SmallTable = QStringLiteral("11400Table 2 Totals");
constexpr int Columns = 8;

double Milliseconds(const QElapsedTimer& t)
{
    // nsecsElapsed keeps sub-millisecond resolution, which matters for figures near the 1 ms floor
    // used in main.
    return double(t.nsecsElapsed()) / 1e6;
}

// A stamped table database like a run's: catalog rows and data rows.
bool MakeDatabase(const QString& path, int bigRows)
{
    // The inner block ends the QSqlDatabase and QSqlQuery objects before removeDatabase runs, so
    // the connection is no longer in use when it is removed.
    bool ok = false;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(path);
        // Each step is chained through ok, so a failed step skips every later exec and makes the
        // whole call fail.
        ok = db.open() && Tablbase::CreateTitlesTable(db, QStringLiteral("Titles"))
            && Tablbase::CreateHeadingsTable(db, QStringLiteral("Headings"))
            && Tablbase::CreateSizesTable(db, QStringLiteral("Sizes"));
        QSqlQuery q(db);
        // One transaction around all inserts, committed once at the end, keeps the 200,000-row
        // fill to a single commit.
        db.transaction();
        for (const auto& [table, rows] :
            {std::pair {BigTable, bigRows}, std::pair {SmallTable, 20}}) {
            // Column "0" plus the Columns text columns make nine in all, matching the nine
            // placeholders built later for the row insert.
            QStringList columns {QStringLiteral("\"0\" SMALLINT")};
            for (int c = 1; c <= Columns; ++c)
                columns << QStringLiteral("\"%1\" VARCHAR(32)").arg(c);
            ok = ok
                && q.exec(QStringLiteral("CREATE TABLE %1 (%2)")
                              .arg(ResultTableDatabase::QuoteName(table), columns.join(", ")));
            q.prepare(QStringLiteral("INSERT INTO \"Titles\" VALUES (?, ?, ?)"));
            // Three title rows per table: the first is the table name after its first five
            // characters, for example "Table 1 Rates" for BigTable.
            for (const auto& [footer, text] :
                {std::pair {0, table.mid(5)}, std::pair {0, QStringLiteral("Second title line")},
                    std::pair {-1, QStringLiteral("Rows marked ** exceed the limit")}}) {
                q.addBindValue(table);
                q.addBindValue(footer);
                q.addBindValue(text);
                ok = ok && q.exec();
            }
            q.prepare(QStringLiteral("INSERT INTO \"Headings\" VALUES (?, ?, ?, ?, ?)"));
            for (int c = 1; c <= Columns; ++c) {
                q.addBindValue(table);
                q.addBindValue(QStringLiteral("ADVERSE EVENT NAME %1").arg(c));
                q.addBindValue(c);
                q.addBindValue(c == 1 ? 8192 : 8194);
                q.addBindValue(QStringLiteral("Column %1").arg(c));
                ok = ok && q.exec();
            }
            q.prepare(QStringLiteral("INSERT INTO \"Sizes\" VALUES (?, ?, 1, 2, 1, ?)"));
            q.addBindValue(table);
            q.addBindValue(Columns);
            q.addBindValue(rows);
            ok = ok && q.exec();
            QStringList marks(Columns + 1, QStringLiteral("?"));
            q.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                          .arg(ResultTableDatabase::QuoteName(table), marks.join(", ")));
            // The loop stops at the first failed insert, because ok then turns false and the
            // condition checks it.
            for (int r = 0; r < rows && ok; ++r) {
                // Column "0" alternates between 0 and 1 every five rows and gains 4 on every
                // seventh row: row 0 gives 4, row 5 gives 1, row 7 gives 5.
                q.addBindValue((r / 5) % 2 + (r % 7 == 0 ? 4 : 0));
                for (int c = 1; c <= Columns; ++c)
                    q.addBindValue(c == 1 ? QStringLiteral("EVENT %1").arg(r)
                                          : QString::number(r * 0.125 + c, 'f', 3));
                ok = q.exec();
            }
        }
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    // StampResultFile runs only if every step succeeded, because && stops at the first false.
    return ok && ResultTableDatabase::StampResultFile(path, 0);
}

// One SELECT of a screen of rows on a fresh connection: the reference.
double SelectFirstScreen(const QString& path, const QString& table, int rows)
{
    // The timer also covers opening the connection, so the reference includes the same
    // fresh-connection cost the window pays.
    QElapsedTimer t;
    t.start();
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ref"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        QSqlQuery q(db);
        // Rowids 1 to rows pick the first screen; with 40 this reads rows 1 to 40.
        q.prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid > 0 AND rowid <= ? ORDER BY rowid")
                      .arg(ResultTableDatabase::QuoteName(table)));
        q.addBindValue(rows);
        if (!q.exec())
            qFatal("cannot read %s", qPrintable(path));
        int read = 0;
        // Each value is turned into a string so that every cell is actually fetched, not just the
        // rows stepped over.
        for (; q.next(); ++read)
            for (int c = 0; c <= Columns; ++c)
                q.value(c).toString();
        // An empty result aborts the run, because a timing of no rows would say nothing.
        if (read == 0)
            qFatal("no row read from %s", qPrintable(path));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("ref"));
    return Milliseconds(t);
}

struct Figures {
    double reference = 0; // the SELECT of the first screen
    double open = 0;      // window made and first screen painted
    double switchTable = 0;
    double switchBack = 0;
    double slowestRepaint = 0;
    QString slowestAt;
};

void Paint(frmTableChild& window)
{
    // repaint paints at once, unlike update, so the elapsed time includes the painting itself.
    window.grid()->viewport()->repaint();
    window.grid()->verticalHeader()->viewport()->repaint();
}

Figures Measure(const QString& folder, const QString& file)
{
    Figures f;
    // The reference always reads BigTable's first 40 rows, taken before the window opens.
    f.reference = SelectFirstScreen(QDir(folder).filePath(file), BigTable, 40);
    QElapsedTimer t;
    t.start();
    frmTableChild window(nullptr, RunKind::Intra, file);
    window.resize(1000, 800);
    window.show();
    // Pending events from show, such as layout, are run first so the explicit paint draws the
    // final first screen.
    QApplication::processEvents();
    Paint(window);
    f.open = Milliseconds(t);
    // The check comes after the timer is read, so it does not count toward the open figure.
    if (!window.grid()->model() || window.grid()->model()->rowCount() == 0)
        qFatal("the table window shows no row of %s", qPrintable(file));

    t.restart();
    window.mnuForward_Click();
    Paint(window);
    f.switchTable = Milliseconds(t);
    t.restart();
    window.mnuBack_Click();
    Paint(window);
    f.switchBack = Milliseconds(t);

    QScrollBar* down = window.grid()->verticalScrollBar();
    QScrollBar* across = window.grid()->horizontalScrollBar();
    // Each move is timed with its own repaint; only the slowest one and its label are kept.
    const auto jump = [&](const char* what, const std::function<void()>& move) {
        QElapsedTimer j;
        j.start();
        move();
        Paint(window);
        const double ms = Milliseconds(j);
        if (ms > f.slowestRepaint) {
            f.slowestRepaint = ms;
            f.slowestAt = QString::fromLatin1(what);
        }
    };
    jump("end", [&] { down->setValue(down->maximum()); });
    jump("middle", [&] { down->setValue(down->maximum() / 2); });
    jump("start", [&] { down->setValue(0); });
    // Twenty page steps downward from the top, which the previous jump left in place.
    for (int i = 0; i < 20; ++i)
        jump("page down", [&] { down->triggerAction(QAbstractSlider::SliderPageStepAdd); });
    jump("sideways", [&] { across->setValue(across->maximum()); });
    jump("back left", [&] { across->setValue(0); });
    window.close();
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    // A platform already chosen in the environment is kept; otherwise the offscreen platform lets
    // the benchmark run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // With a folder argument the temporary folder is made inside it; without one it goes to the
    // default temporary location. Either way it is removed, with both databases, when dir goes out
    // of scope.
    QTemporaryDir dir(args.size() > 1 ? args.at(1) + QStringLiteral("/benchXXXXXX") : QString());
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    ProgramState::Current().userDataFolder = dir.path();
    // A rows argument is raised to at least 10,000, so the small database gets at least 100 rows:
    // an argument of 5000, or text that toInt reads as 0, gives 10,000 and 100.
    const int rows = args.size() > 2 ? std::max(10000, args.at(2).toInt()) : 200000;
    if (!MakeDatabase(dir.filePath(QStringLiteral("large.mdb")), rows)
        || !MakeDatabase(dir.filePath(QStringLiteral("small.mdb")), rows / 100)) {
        std::fprintf(stderr, "could not make the databases\n");
        return 1;
    }
    // A first window warms fonts and styles for the measured runs; each figure
    // is the best of five runs, so that other work on the machine weighs less.
    Measure(dir.path(), QStringLiteral("small.mdb"));
    // Each figure keeps its own minimum over five runs. The slowest repaint keeps the lowest of
    // the five per-run maxima together with that run's label.
    const auto best = [&](const QString& file) {
        Figures b = Measure(dir.path(), file);
        for (int run = 1; run < 5; ++run) {
            const Figures f = Measure(dir.path(), file);
            b.reference = std::min(b.reference, f.reference);
            b.open = std::min(b.open, f.open);
            b.switchTable = std::min(b.switchTable, f.switchTable);
            b.switchBack = std::min(b.switchBack, f.switchBack);
            if (f.slowestRepaint < b.slowestRepaint) {
                b.slowestRepaint = f.slowestRepaint;
                b.slowestAt = f.slowestAt;
            }
        }
        return b;
    };
    const Figures small = best(QStringLiteral("small.mdb"));
    const Figures large = best(QStringLiteral("large.mdb"));
    // %L1 prints the row counts with the locale's digit grouping.
    std::printf("%-34s %12s %12s\n", "", qPrintable(QStringLiteral("%L1 rows").arg(rows / 100)),
        qPrintable(QStringLiteral("%L1 rows").arg(rows)));
    std::printf("%-34s %9.2f ms %9.2f ms\n", "reference: SELECT of a screen", small.reference,
        large.reference);
    std::printf(
        "%-34s %9.2f ms %9.2f ms\n", "open to the first painted screen", small.open, large.open);
    std::printf("%-34s %9.2f ms %9.2f ms\n", "switch to the 20-row table", small.switchTable,
        large.switchTable);
    std::printf("%-34s %9.2f ms %9.2f ms\n", "switch back to the large table", small.switchBack,
        large.switchBack);
    // Only the large database's slowest position is printed.
    std::printf("%-34s %9.2f ms %9.2f ms  (at %s)\n", "slowest scroll repaint",
        small.slowestRepaint, large.slowestRepaint, qPrintable(large.slowestAt));
    // The small figure is floored at 1 ms before the 1.2 factor is applied, so a 0.4 ms small open
    // still allows 1.2 ms.
    const bool openOk = large.open < 50 && large.open <= 1.2 * std::max(small.open, 1.0);
    // The worse of the two large switches is compared with the worse of the two small switches.
    const bool switchOk = std::max(large.switchTable, large.switchBack) < 50
        && std::max(large.switchTable, large.switchBack)
            <= 1.2 * std::max({small.switchTable, small.switchBack, 1.0});
    const bool scrollOk = std::max(small.slowestRepaint, large.slowestRepaint) < 16;
    std::printf("targets: open %s, switch %s, scroll %s\n", openOk ? "met" : "MISSED",
        switchOk ? "met" : "MISSED", scrollOk ? "met" : "MISSED");
    // Missed targets are only printed; the exit code stays 0.
    return 0;
}
