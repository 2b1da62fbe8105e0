// tst_frmTableChild: the result-table windows in a main window: opening,
// titles and footnotes, navigation and the go-to dialog, display options
// shared by all table windows, and runs started from a table window.
#include "ScreenShows.h"
#include "TableFixture.h"
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/ResultOwner.h"
#include "app/forms/Twips.h"
#include "app/forms/frmMain.h"
#include "platform/ScriptedPrompts.h"
#include "results/tables/ResultTableDatabase.h"
#include "results/tables/ResultTableModel.h"
#include "results/tables/TableDisplayOptions.h"
#include "results/tables/forms/TableGridView.h"
#include "results/tables/forms/TableTextPanel.h"
#include "results/tables/forms/TableWindowOpeners.h"
#include "results/tables/forms/frmGotoTable.h"
#include "results/tables/forms/frmTableChild.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <functional>

namespace {

const RunKind Intra = RunKind::Intra;
const RunKind Inter = RunKind::Inter;

frmTableChild* TableWindow(frmMain& main, RunKind run)
{
    return qobject_cast<frmTableChild*>(main.resultWindow(ResultWindowKind::Tables(run)));
}

QAction* Item(QWidget* window, const char* name)
{
    return window->findChild<QAction*>(QString::fromLatin1(name));
}

// Runs a window's menu-opening handler, as opening the menu does.
void OpenMenu(QWidget* window, const char* menu)
{
    QVERIFY(QMetaObject::invokeMethod(
        window->findChild<QMenu*>(QString::fromLatin1(menu)), "aboutToShow"));
}

// Answers the go-to dialog once it shows: chooses a line (or -1 to cancel).
void AnswerGoto(int line)
{
    QTimer::singleShot(0, [line] {
        auto* dialog = qobject_cast<frmGotoTable*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        if (line < 0) {
            dialog->cmdCancel->click();
            return;
        }
        dialog->lstGoto->setCurrentRow(line);
        dialog->cmdGoto->click();
    });
}

// Runs `change` on the data table number `table` (0-based, catalog order) of
// the database at path, given the table's name and its count of columns (0
// where the Sizes row gives none): true when it did.
bool ChangeTable(const QString& path, int table,
    const std::function<bool(QSqlQuery& query, const QString& name, int columns)>& change)
{
    bool changed = false;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("change"));
        db.setDatabaseName(path);
        if (db.open()) {
            const QString name = ResultTableDatabase::TableList(db).value(table);
            QSqlQuery query(db);
            int columns = 0;
            if (query.exec(QStringLiteral("SELECT \"ColumnCount\" FROM \"Sizes\" WHERE "
                                          "\"Table\" = '%1'")
                               .arg(name))
                && query.next())
                columns = query.value(0).toInt();
            query.finish();
            changed = change(query, name, columns);
            query.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("change"));
    return changed;
}

// Inserts the rows i = first..last into the table: each field's value an SQL
// expression of i.
bool InsertRows(QSqlQuery& query, const QString& name, int first, int last,
    const QStringList& fields, const QStringList& values)
{
    return query.exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 "
                       "FROM n WHERE i < %2) INSERT INTO \"%3\" (%4) SELECT %5 FROM n")
            .arg(first)
            .arg(last)
            .arg(name, fields.join(','), values.join(',')));
}

// Appends `extra` rows of long cells to the data table number `table`
// (0-based, catalog order) of the database at path, and counts them in.
bool GrowTable(const QString& path, int table, int extra)
{
    return ChangeTable(path, table, [extra](QSqlQuery& query, const QString& name, int columns) {
        QStringList fields {QStringLiteral("\"0\"")};
        QStringList values {QStringLiteral("1")};
        for (int c = 1; c <= columns; ++c) {
            fields << QStringLiteral("\"%1\"").arg(c);
            values << QStringLiteral("'grown row ' || i || ', a cell wider than the "
                                     "grid is wide, so that it scrolls sideways'");
        }
        return columns > 0 && InsertRows(query, name, 1, extra, fields, values)
            && query.exec(QStringLiteral("UPDATE \"Sizes\" SET \"RecordCount\" = "
                                         "\"RecordCount\" + %1 WHERE \"Table\" = '%2'")
                              .arg(extra)
                              .arg(name));
    });
}

// Fills the data table number `table` (0-based) of the database at path with
// `drugs` x `events` rows of numbers, as a run of that many pairs writes them:
// every row's numbers its own ("AE 3" / "Drug 7" holds 3 * 1009 + 7 * 37 + c in
// column c), so that a row drawn with another row's numbers shows.
bool FillWithPairs(const QString& path, int table, int drugs, int events)
{
    return ChangeTable(
        path, table, [drugs, events](QSqlQuery& query, const QString& name, int columns) {
            QStringList fields {
                QStringLiteral("\"0\""), QStringLiteral("\"1\""), QStringLiteral("\"2\"")};
            QStringList values {QStringLiteral("1"), QStringLiteral("'AE ' || (i / %1)").arg(drugs),
                QStringLiteral("'Drug ' || (i % %1)").arg(drugs)};
            for (int c = 3; c <= columns; ++c) {
                fields << QStringLiteral("\"%1\"").arg(c);
                values << QStringLiteral("(i / %1) * 1009 + (i % %1) * 37 + %2").arg(drugs).arg(c);
            }
            return columns > 2 && query.exec(QStringLiteral("DELETE FROM \"%1\"").arg(name))
                && InsertRows(query, name, 0, drugs * events - 1, fields, values)
                && query.exec(QStringLiteral("UPDATE \"Sizes\" SET \"RecordCount\" = %1 WHERE "
                                             "\"Table\" = '%2'")
                                  .arg(drugs * events)
                                  .arg(name));
        });
}

} // namespace

class tst_frmTableChild : public QObject {
    Q_OBJECT
    QString GrowLongTable(int extra);
    frmTableChild* OpenLongTable(int extra);
    frmTableChild* OpenIntraWindow();
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensOnItsDatabase();
    void titlesCentredFootnotesWrapped();
    void everyHeadingRowShown();
    void navigation_data();
    void navigation();
    void aTableWithoutItsSizesRowSaysSo();
    void goTo_data();
    void goTo();
    void newTableStartsAtItsFirstCell_data();
    void newTableStartsAtItsFirstCell();
    void printingKeepsThePlace();
    void optionsReachEveryWindow();
    void setFont();
    void columnsFitTheWidestTextAsDrawn();
    void widthScanLetsGoWithTheDatabase();
    void everyRowReachable_data();
    void everyRowReachable();
    void keysRedrawEveryRow_data();
    void keysRedrawEveryRow();
    void scrollBarMovesTheRows();
    void selectionKeepsItsRows();
    void gridStaysWhereItIsPut();
    void snapsWhenTooNarrow_data();
    void snapsWhenTooNarrow();
    void refreshReReadsTheTableList();
    void anotherStudysTablesAreNotShown_data();
    void anotherStudysTablesAreNotShown();
    void analysisMenuOffersEveryViewWhoseTablesExist();
    void runFromATableWindow_data();
    void runFromATableWindow();
    void damagedDatabaseSaysWhy_data();
    void damagedDatabaseSaysWhy();
    void damagedPageLeavesTheOtherRows();
    void datesInTheUsersOrder_data();
    void datesInTheUsersOrder();
    void numbersInTheUsersLocale_data();
    void numbersInTheUsersLocale();

private:
    // The intra-drug table window on its first `tables` tables grown long and
    // wide, in a main window made afresh; nullptr when it did not open.
    frmTableChild* openGrownTables(int tables);

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<frmMain> main;
    std::unique_ptr<ScriptedPrompts> prompts;
};

// The widths fixture grown by `extra` rows (2 + extra in all) as the working
// folder's intra.mdb, its path ("" on failure): row r + 1 of the grown part
// holds "i<r>" and r.
QString tst_frmTableChild::GrowLongTable(int extra)
{
    main.reset();
    folder = std::make_unique<QTemporaryDir>();
    if (TableFixture::Convert(folder->path(), "widths.tbl", "intra.tbl").isEmpty())
        return QString();
    const QString path = QDir(folder->path()).filePath(QStringLiteral("intra.mdb"));
    bool grown = false;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("grow"));
        db.setDatabaseName(path);
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("SELECT \"Table\" FROM \"Sizes\""))
            && query.next()) {
            const QString table = query.value(0).toString();
            query.finish();
            grown = query.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                                              "i + 1 FROM n WHERE i < %2) INSERT INTO \"%1\" "
                                              "(\"0\", \"1\", \"2\") SELECT 1, 'i' || i, i FROM n")
                                   .arg(table)
                                   .arg(extra))
                && query.exec(
                    QStringLiteral("UPDATE \"Sizes\" SET \"RecordCount\" = %1").arg(extra + 2));
        }
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("grow"));
    return grown ? path : QString();
}

// The intra window on GrowLongTable(extra).
frmTableChild* tst_frmTableChild::OpenLongTable(int extra)
{
    if (GrowLongTable(extra).isEmpty())
        return nullptr;
    return OpenIntraWindow();
}

frmTableChild* tst_frmTableChild::OpenIntraWindow()
{
    main = std::make_unique<frmMain>();
    TableWindowOpeners::Register(*main);
    main->resize(900, 700);
    main->show();
    main->ShowResultTables(Intra, false);
    QApplication::processEvents();
    return TableWindow(*main, Intra);
}

void tst_frmTableChild::initTestCase()
{
    TestEnvironment::init();
}

void tst_frmTableChild::init()
{
    for (const char* key : {"Footers", "DisplayColors", "LockColumn", "Font", "FontSize"})
        INISettings::SaveINISetting(QStringLiteral("Tables"), QString::fromLatin1(key), QString());
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(!TableFixture::Convert(folder->path(), "window.tbl", "intra.tbl").isEmpty());
    QVERIFY(!TableFixture::Convert(folder->path(), "intra.tbl", "inter.tbl").isEmpty());
    prompts = std::make_unique<ScriptedPrompts>();
    main = std::make_unique<frmMain>();
    TableWindowOpeners::Register(*main);
    main->resize(900, 700);
    main->show();
}

void tst_frmTableChild::cleanup()
{
    main.reset();
    prompts.reset();
    folder.reset();
}

void tst_frmTableChild::opensOnItsDatabase()
{
    main->ShowResultTables(Intra, false);
    frmTableChild* window = TableWindow(*main, Intra);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Intra-Drug Table"));
    QCOMPARE(window->databaseFile(), "intra.mdb");
    QCOMPARE(window->tableNames().size(), 3);
    QCOMPARE(window->currentTable(), 0);
    QCOMPARE(window->tableModel()->rowCount(), 7);
    QVERIFY(window->grid()->isColumnHidden(0));
    QCOMPARE(
        window->tableModel()->headerData(2, Qt::Horizontal).toString(), "Drug\nComparator Drug");
    QCOMPARE(window->property("boolRunning").toBool(), false);
    // The window keeps the sort order of its database's result stamp.
    QCOMPARE(window->resultSortOrder(), 1);

    // The inter window is a window of its own.
    main->ShowResultTables(Inter, false);
    QCOMPARE(main->mdiArea()->subWindowList().size(), 2);
}

void tst_frmTableChild::titlesCentredFootnotesWrapped()
{
    main->ShowResultTables(Intra, false);
    frmTableChild* window = TableWindow(*main, Intra);
    auto* header = window->findChild<TableTextPanel*>("picHeader");
    auto* footer = window->findChild<TableTextPanel*>("picFooter");
    QVERIFY(header && footer);
    const QFontMetricsF headerMetrics(header->font());
    const auto& titles = header->lines();
    QCOMPARE(titles.size(), 2);
    for (const auto& line : titles)
        QVERIFY(
            qAbs(2 * line.x + headerMetrics.horizontalAdvance(line.text) - header->width()) < 1.0);
    QVERIFY(header->height() >= int(2.5 * headerMetrics.height()));

    // Narrow the window: the long footnote and the unbreakable word wrap,
    // every line within the panel, continuation lines further in.
    QWidget* frame = window->parentWidget();
    frame->resize(Twips::toPixelsX(6000), Twips::toPixelsY(5000));
    QApplication::processEvents();
    const QFontMetricsF metrics(footer->font());
    const auto& lines = footer->lines();
    QVERIFY(lines.size() > 2);
    QCOMPARE(lines.first().x, metrics.horizontalAdvance("I"));
    QCOMPARE(lines.first().colourFlag, 4); // "**"
    QCOMPARE(lines.at(1).x, metrics.horizontalAdvance("IN"));
    for (const auto& line : lines)
        QVERIFY2(line.x + metrics.horizontalAdvance(line.text) <= footer->width() + 1,
            qPrintable(line.text));
    QVERIFY(footer->height() >= int((lines.size() + 0.5) * metrics.height()));
}

// An intra table as the intra-drug run writes it, with the time window's and
// the most recent report's columns under a first heading row: the grid's
// header shows both rows, so that its "Rate/1000" columns are told apart.
void tst_frmTableChild::everyHeadingRowShown()
{
    QVERIFY(!TableFixture::Convert(folder->path(), "intra-run.tbl", "intra.tbl").isEmpty());
    main->ShowResultTables(Intra, false);
    frmTableChild* window = TableWindow(*main, Intra);
    QVERIFY(window);
    const QList<QStringList> expected {{"", "Adverse Event"}, {"", "Drug"}, {"Window", "# of AEs"},
        {"Window", "# at Risk"}, {"Window", "Rate/1000"}, {"Upper", "Limit"},
        {"Limit", "Rate/1000"}, {"Last", "# of AEs"}, {"Last", "# at Risk"}, {"Last", "Rate/1000"},
        {"", "Flag"}};
    QCOMPARE(window->tableModel()->tableColumnCount(), expected.size());
    TableGridView* grid = window->grid();
    QSet<QString> headers;
    for (int c = 1; c <= expected.size(); ++c) {
        const QString header = grid->model()->headerData(c, Qt::Horizontal).toString();
        QStringList rows = header.split('\n');
        for (QString& row : rows)
            row = row.trimmed();
        QCOMPARE(rows, expected.at(c - 1));
        headers.insert(header);
        // The column is wide enough for its widest heading row.
        const QFontMetrics metrics(grid->horizontalHeader()->font());
        for (const QString& row : std::as_const(rows))
            QVERIFY2(grid->columnWidth(c) > metrics.horizontalAdvance(row), qPrintable(row));
    }
    QCOMPARE(headers.size(), expected.size());
    // The header is high enough for two lines, in the locked column too.
    const QFontMetrics metrics(grid->horizontalHeader()->font());
    QVERIFY(grid->horizontalHeader()->height() >= 2 * metrics.height());
    Item(window, "mnuLockCol")->trigger();
    QVERIFY(grid->lockedView()->isVisible());
    QCOMPARE(grid->lockedView()->horizontalHeader()->height(), grid->horizontalHeader()->height());
}

void tst_frmTableChild::navigation_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("steps"); // Forward this many times
    QTest::addColumn<int>("table");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<bool>("back");

    QTest::newRow("three tables, first") << "window.tbl" << 0 << 0 << true << false;
    QTest::newRow("three tables, middle") << "window.tbl" << 1 << 1 << true << true;
    QTest::newRow("three tables, last") << "window.tbl" << 2 << 2 << false << true;
    QTest::newRow("Forward stops at the last") << "window.tbl" << 5 << 2 << false << true;
    QTest::newRow("one table") << "intra.tbl" << 1 << 0 << false << false;
    QTest::newRow("no tables") << "" << 1 << 0 << false << false;
}

void tst_frmTableChild::navigation()
{
    QFETCH(QString, fixture);
    QFETCH(int, steps);
    QFETCH(int, table);
    QFETCH(bool, forward);
    QFETCH(bool, back);

    if (fixture.isEmpty())
        QVERIFY(!TableFixture::EmptyDatabase(folder->path(), "intra.mdb").isEmpty());
    else
        QVERIFY(!TableFixture::Convert(folder->path(), fixture, "intra.tbl").isEmpty());
    main->ShowResultTables(Intra, false);
    frmTableChild* window = TableWindow(*main, Intra);
    for (int i = 0; i < steps; ++i)
        window->mnuForward_Click();
    QCOMPARE(window->currentTable(), table);
    // The items follow the table shown, so that their keys do, also before the
    // Display menu has ever been opened.
    QCOMPARE(Item(window, "mnuForward")->isEnabled(), forward);
    QCOMPARE(Item(window, "mnuBack")->isEnabled(), back);
    QCOMPARE(Item(window, "mnuGoto")->isEnabled(), forward || back);
    const QString name = window->tableNames().at(table);
    QCOMPARE(window->tableModel()->table(), name);
    QCOMPARE(window->tableModel()->rowCount() == 0, name.isEmpty() || table == 2);
    if (back) {
        window->mnuBack_Click();
        QCOMPARE(window->currentTable(), table - 1);
    }
}

// A table whose Sizes row is missing has no columns: the window says so in
// the grid's place, in the print's words, and the tables beside it show as
// before.
void tst_frmTableChild::aTableWithoutItsSizesRowSaysSo()
{
    const QString path = QDir(folder->path()).filePath(QStringLiteral("intra.mdb"));
    QString lacking;
    QVERIFY(ChangeTable(path, 1, [&lacking](QSqlQuery& query, const QString& name, int) {
        lacking = name;
        return query.prepare(QStringLiteral("DELETE FROM \"Sizes\" WHERE \"Table\" = ?"))
            && (query.addBindValue(name), query.exec()) && query.numRowsAffected() == 1;
    }));
    main->ShowResultTables(Intra, false);
    frmTableChild* window = TableWindow(*main, Intra);
    QVERIFY(window);
    auto* label = window->findChild<QLabel*>(QStringLiteral("lblLackingSizes"));
    QVERIFY(label);
    QVERIFY(window->grid()->isVisible());
    QVERIFY(!label->isVisible());

    window->mnuForward_Click();
    QCOMPARE(window->tableModel()->table(), lacking);
    QVERIFY(window->tableModel()->lacksSizes());
    QVERIFY(label->isVisible());
    QVERIFY(!window->grid()->isVisible());
    QCOMPARE(label->text(),
        lacking.mid(5) + QStringLiteral(" cannot be shown: the table file ")
            + QDir::toNativeSeparators(path) + QStringLiteral(" has no 'size' entry for it."));
    QVERIFY(prompts->shown.isEmpty());

    window->mnuForward_Click();
    QVERIFY(!window->tableModel()->lacksSizes());
    QVERIFY(window->grid()->isVisible());
    QVERIFY(!label->isVisible());
    QVERIFY(window->tableModel()->columnCount() > 0);
}

void tst_frmTableChild::goTo_data()
{
    QTest::addColumn<int>("line"); // chosen in the dialog, -1 Cancel
    QTest::addColumn<int>("table");
    QTest::addColumn<bool>("rebound");

    QTest::newRow("another table") << 2 << 2 << true;
    QTest::newRow("the same table") << 1 << 1 << false;
    QTest::newRow("Cancel") << -1 << 1 << false;
}

void tst_frmTableChild::goTo()
{
    QFETCH(int, line);
    QFETCH(int, table);
    QFETCH(bool, rebound);

    main->ShowResultTables(Inter, false);
    main->ShowResultTables(Intra, false);
    frmTableChild* window = TableWindow(*main, Intra);
    window->mnuForward_Click();
    QSignalSpy resets(window->tableModel(), &QAbstractItemModel::modelReset);

    // The dialog lists the active window's tables without their prefixes.
    QStringList listed;
    QTimer::singleShot(0, [&listed] {
        auto* dialog = qobject_cast<frmGotoTable*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        for (int i = 0; i < dialog->lstGoto->count(); ++i)
            listed << dialog->lstGoto->item(i)->text();
        QCOMPARE(dialog->lstGoto->currentRow(), 1);
    });
    AnswerGoto(line);
    window->mnuGoto_Click();
    QCOMPARE(listed, (QStringList {"Table 1 Rates by drug", "Table 2 One row", "Table 3 No rows"}));
    QCOMPARE(window->currentTable(), table);
    QCOMPARE(resets.size() > 0, rebound);
}

void tst_frmTableChild::newTableStartsAtItsFirstCell_data()
{
    QTest::addColumn<QString>("command"); // the Display menu item
    QTest::addColumn<int>("from");        // the table the grid is moved in
    QTest::addColumn<int>("to");
    QTest::newRow("Forward") << "mnuForward" << 0 << 1;
    QTest::newRow("Back") << "mnuBack" << 1 << 0;
    QTest::newRow("Go To") << "mnuGoto" << 0 << 1;
}

frmTableChild* tst_frmTableChild::openGrownTables(int tables)
{
    main.reset();
    const QString path = QDir(folder->path()).filePath("intra.mdb");
    for (int table = 0; table < tables; ++table)
        if (!GrowTable(path, table, 1200))
            return nullptr;
    main = std::make_unique<frmMain>();
    TableWindowOpeners::Register(*main);
    main->resize(900, 700);
    main->show();
    main->ShowResultTables(Intra, false);
    return TableWindow(*main, Intra);
}

// After Ctrl+End in one long table, the table that Forward, Back or Go To
// binds shows its first rows and columns with its first cell current.
void tst_frmTableChild::newTableStartsAtItsFirstCell()
{
    QFETCH(QString, command);
    QFETCH(int, from);
    QFETCH(int, to);
    frmTableChild* window = openGrownTables(2);
    QVERIFY(window);
    if (from == 1)
        Item(window, "mnuForward")->trigger();
    QCOMPARE(window->currentTable(), from);
    TableGridView* grid = window->grid();
    // The grown rows' cells reach past the grid's right edge.
    QTRY_VERIFY(grid->horizontalScrollBar()->maximum() > 0);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid->currentTableIndex().row(), window->tableModel()->rowCount() - 1);
    QVERIFY(grid->topRow() > 1000);
    QVERIFY(grid->horizontalScrollBar()->value() > 0);

    if (command == "mnuGoto")
        AnswerGoto(to);
    OpenMenu(window, "mnuDisplay");
    QVERIFY(Item(window, qPrintable(command))->isEnabled());
    Item(window, qPrintable(command))->trigger();
    QCOMPARE(window->currentTable(), to);
    QVERIFY(window->tableModel()->rowCount() > 1000);
    QCOMPARE(grid->verticalScrollBar()->value(), 0);
    QCOMPARE(grid->topRow(), 0);
    QCOMPARE(grid->horizontalScrollBar()->value(), 0);
    QCOMPARE(grid->currentTableIndex(), window->tableModel()->index(0, 1));
    // The first row is the one at the top of the grid, its first cell current.
    const QModelIndex top = grid->indexAt(QPoint(grid->columnViewportPosition(1) + 2, 2));
    QCOMPARE(grid->model()->headerData(top.row(), Qt::Vertical).toInt(), 1);
    QCOMPARE(grid->currentIndex(), top);
}

// While a print runs (its Print to File dialog open) the grid goes on drawing
// the table, and it stays where the user was in a long table, printed or not.
void tst_frmTableChild::printingKeepsThePlace()
{
    frmTableChild* window = openGrownTables(1);
    QVERIFY(window);
    TableGridView* grid = window->grid();
    QTRY_VERIFY(grid->horizontalScrollBar()->maximum() > 0);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    for (int up = 0; up < 3; ++up)
        QTest::keyClick(grid, Qt::Key_Up);
    const QModelIndex cell = grid->currentTableIndex();
    const int top = grid->topRow();
    const int left = grid->horizontalScrollBar()->value();
    QVERIFY(cell.row() > 1000 && top > 1000 && left > 0);

    const int rows = window->tableModel()->rowCount();
    const QString text = grid->currentTableIndex().data().toString();
    QVERIFY(!text.isEmpty());
    bool open = false;
    int rowsMeanwhile = 0;
    QString textMeanwhile;
    // What the grid shows meanwhile counts here, not what the job answers.
    (void)window->runPrintJob([&] {
        // What the grid draws behind the job's dialog.
        grid->viewport()->repaint();
        QApplication::processEvents();
        open = window->tableModel()->isOpen();
        rowsMeanwhile = window->tableModel()->rowCount();
        textMeanwhile = grid->currentTableIndex().data().toString();
        return false;
    });
    QVERIFY(open);
    QCOMPARE(rowsMeanwhile, rows);
    QCOMPARE(textMeanwhile, text);
    QVERIFY(window->tableModel()->isOpen());
    QCOMPARE(grid->currentTableIndex().row(), cell.row());
    QCOMPARE(grid->currentTableIndex().column(), cell.column());
    QCOMPARE(grid->topRow(), top);
    QCOMPARE(grid->horizontalScrollBar()->value(), left);
    // The keys go on from there.
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(grid->currentTableIndex().row(), cell.row() + 1);
}

void tst_frmTableChild::optionsReachEveryWindow()
{
    main->ShowResultTables(Inter, false);
    main->ShowResultTables(Intra, false);
    frmTableChild* inter = TableWindow(*main, Inter);
    frmTableChild* intra = TableWindow(*main, Intra);
    main->Arrange(1);
    QApplication::processEvents();
    intra->grid()->verticalScrollBar()->setValue(2);
    const int top = intra->grid()->verticalScrollBar()->value();

    // Footers off in one window: both hide them, and the store has it.
    Item(inter, "mnuFooters")->trigger();
    for (frmTableChild* w : {inter, intra}) {
        QVERIFY(!Item(w, "mnuFooters")->isChecked());
        QVERIFY(w->findChild<QFrame*>("pnlFooter")->isHidden());
    }
    QCOMPARE(INISettings::ReadINIValue("Tables", "Footers", "", INISettings::TypeText).toString(),
        "Hide");
    QCOMPARE(intra->grid()->verticalScrollBar()->value(), top);

    // Lock First Column: the locked view shows table column 1 in both.
    Item(intra, "mnuLockCol")->trigger();
    for (frmTableChild* w : {inter, intra}) {
        QVERIFY(Item(w, "mnuLockCol")->isChecked());
        QCOMPARE(w->grid()->lockedColumn(), 1);
        QVERIFY(!w->grid()->lockedView()->isHidden());
    }
    QCOMPARE(intra->grid()->verticalScrollBar()->value(), top);

    // Colours off: text black, bands stay.
    Item(intra, "mnuDispColor")->trigger();
    for (frmTableChild* w : {inter, intra}) {
        QVERIFY(!Item(w, "mnuDispColor")->isChecked());
        QVERIFY(!w->tableModel()->showColours());
    }
    const QModelIndex starred = intra->tableModel()->index(4, 1);
    QCOMPARE(starred.data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));
    QCOMPARE(starred.data(Qt::BackgroundRole).value<QColor>(), QColor(224, 224, 224));

    // A new window reads the options as stored.
    main->mdiArea()->closeAllSubWindows();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main->ShowResultTables(Intra, false);
    intra = TableWindow(*main, Intra);
    QVERIFY(!Item(intra, "mnuFooters")->isChecked());
    QVERIFY(Item(intra, "mnuLockCol")->isChecked());
    QVERIFY(!Item(intra, "mnuDispColor")->isChecked());
}

void tst_frmTableChild::setFont()
{
    main->ShowResultTables(Inter, false);
    main->ShowResultTables(Intra, false);
    frmTableChild* intra = TableWindow(*main, Intra);
    const int narrow = intra->grid()->columnWidth(1);

    QFont big(QStringLiteral("Courier New"));
    big.setPointSizeF(30);
    prompts->chooseFont(big);
    intra->mnuFont_Click();
    QCOMPARE(INISettings::ReadINIValue("Tables", "FontSize", "", INISettings::TypeText).toString(),
        "24");
    for (const RunKind run : {Inter, Intra}) {
        frmTableChild* w = TableWindow(*main, run);
        QCOMPARE(w->grid()->font().pointSizeF(), 24.0);
    }
    QVERIFY(intra->grid()->columnWidth(1) > narrow);

    // Cancel changes nothing.
    intra->mnuFont_Click();
    QCOMPARE(intra->grid()->font().pointSizeF(), 24.0);
}

// A column is as wide as its widest text in the grid's font, which need not
// be its longest text in characters: ten W's are wider than 24 i's.
void tst_frmTableChild::columnsFitTheWidestTextAsDrawn()
{
    main.reset();
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(!TableFixture::Convert(folder->path(), "widths.tbl", "intra.tbl").isEmpty());
    main = std::make_unique<frmMain>();
    TableWindowOpeners::Register(*main);
    main->resize(900, 700);
    main->show();
    main->ShowResultTables(Intra, false);
    frmTableChild* window = TableWindow(*main, Intra);
    QVERIFY(window);
    QCOMPARE(window->tableModel()->rowCount(), 2);
    const QFontMetricsF metrics(window->grid()->font());
    const double wide = metrics.horizontalAdvance(QStringLiteral("WWWWWWWWWW"));
    QVERIFY(wide > metrics.horizontalAdvance(QString(24, QLatin1Char('i'))));
    // The rows are measured after the first paint.
    QTRY_VERIFY2(window->grid()->columnWidth(1) >= wide * 1.1,
        qPrintable(QStringLiteral("%1 < %2").arg(window->grid()->columnWidth(1)).arg(wide * 1.1)));
    const int fitted = window->grid()->columnWidth(1);

    // Shown again, the table is sized at once from the measure kept.
    main->mdiArea()->closeAllSubWindows();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main->ShowResultTables(Intra, false);
    window = TableWindow(*main, Intra);
    QVERIFY(window);
    QCOMPARE(window->grid()->columnWidth(1), fitted);
}

// The scan of a large table reads through a connection of its own, which is
// gone as soon as the window lets go of its database (a run or a print job
// needs the file).
void tst_frmTableChild::widthScanLetsGoWithTheDatabase()
{
    // Many rows, so the window opens while the scan is still reading.
    frmTableChild* window = OpenLongTable(400000);
    QVERIFY(window);
    const auto scanning = [] {
        for (const QString& name : QSqlDatabase::connectionNames())
            if (name.startsWith(QStringLiteral("ColumnWidthScan")))
                return true;
        return false;
    };
    QTRY_VERIFY(scanning());

    window->tableModel()->closeDatabase();
    QVERIFY(!scanning());
}

// The grid holds only the rows in view, yet Ctrl+End, the keys and the scroll
// bar reach every row, each shown with its own number; at the end the last
// row sits on the grid's bottom edge.
void tst_frmTableChild::everyRowReachable_data()
{
    QTest::addColumn<int>("extra"); // rows added to the fixture's two
    QTest::newRow("fewer rows than fit") << 3;
    QTest::newRow("many rows") << 100000;
}

void tst_frmTableChild::everyRowReachable()
{
    QFETCH(int, extra);
    frmTableChild* window = OpenLongTable(extra);
    QVERIFY(window);
    TableGridView* grid = window->grid();
    const int rows = extra + 2;
    QCOMPARE(window->tableModel()->rowCount(), rows);
    // The view's own rows are the ones in view, not the table's.
    QVERIFY(grid->model()->rowCount() <= grid->viewport()->height() / grid->rowHeight(0) + 1);
    QCOMPARE(grid->model()->headerData(0, Qt::Vertical).toInt(), 1);

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid->currentTableIndex().row(), rows - 1);
    QCOMPARE(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
    const QModelIndex last = grid->currentIndex();
    QVERIFY(last.isValid());
    QCOMPARE(grid->model()->headerData(last.row(), Qt::Vertical).toInt(), rows);
    QCOMPARE(last.data().toString(), QStringLiteral("%1").arg(extra));
    const QRect shown = grid->visualRect(last);
    QVERIFY(shown.top() >= 0);
    if (extra > 100)
        QCOMPARE(grid->rowViewportPosition(last.row()) + grid->rowHeight(last.row()),
            grid->viewport()->height());
    QVERIFY(shown.bottom() < grid->viewport()->height());

    // The locked column shows the same rows in the same places, also after
    // the window grows.
    Item(window, "mnuLockCol")->trigger();
    QTableView* lockedView = grid->lockedView();
    for (const int height : {0, 120}) {
        window->parentWidget()->resize(window->parentWidget()->size() + QSize(40, height));
        QApplication::processEvents();
        QCOMPARE(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
        QCOMPARE(
            lockedView->rowViewportPosition(last.row()), grid->rowViewportPosition(last.row()));
        QCOMPARE(lockedView->indexAt(QPoint(lockedView->columnViewportPosition(1) + 2,
                     grid->rowViewportPosition(last.row()) + 2)),
            last.sibling(last.row(), 1));
    }
    grid->setFocus();

    // Up from the last row moves within the view; Ctrl+Home goes back to 1.
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(grid->currentTableIndex().row(), rows - 2);
    QCOMPARE(grid->model()->headerData(grid->currentIndex().row(), Qt::Vertical).toInt(), rows - 1);
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(grid->currentTableIndex().row(), 0);
    QCOMPARE(grid->verticalScrollBar()->value(), 0);
    QCOMPARE(grid->currentIndex().row(), 0);

    // Page Down moves a page of rows; Down at the bottom of the view scrolls
    // one row.
    const int page = grid->viewport()->height() / grid->rowHeight(0);
    QTest::keyClick(grid, Qt::Key_PageDown);
    QCOMPARE(grid->currentTableIndex().row(), std::min(rows - 1, page));
    if (extra > 100) {
        const int top = grid->verticalScrollBar()->value();
        const int bottomRow = top + page - 1;
        while (grid->currentTableIndex().row() < bottomRow)
            QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->verticalScrollBar()->value(), top + 1);
        QCOMPARE(grid->currentTableIndex().row(), bottomRow + 1);
    }
}

// After every key the screen shows each row with its own numbers, in the
// locked column, the row numbers and the scrolled cells alike: what the
// window has drawn is read back and compared with a fresh paint of the grid.
// Ctrl+End, Page Up, Home once left the number columns a row out of step
// with the names and row numbers, drawn over each other, until an arrow key.
void tst_frmTableChild::keysRedrawEveryRow_data()
{
    QTest::addColumn<bool>("intra"); // else the inter-drug table window
    QTest::addColumn<bool>("lockColumn");
    QTest::newRow("intra-drug table") << true << false;
    QTest::newRow("intra-drug table, first column locked") << true << true;
    QTest::newRow("inter-drug table") << false << false;
    QTest::newRow("inter-drug table, first column locked") << false << true;
}

void tst_frmTableChild::keysRedrawEveryRow()
{
    QFETCH(bool, intra);
    QFETCH(bool, lockColumn);
    const RunKind run = intra ? Intra : Inter;
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });
    main.reset();
    const QString path
        = TableFixture::Convert(folder->path(), "intra-run.tbl", intra ? "intra.tbl" : "inter.tbl");
    QVERIFY(!path.isEmpty());
    QVERIFY(FillWithPairs(path, 0, 60, 40));
    main = std::make_unique<frmMain>();
    TableWindowOpeners::Register(*main);
    main->resize(900, 700);
    main->show();
    main->ShowResultTables(run, false);
    frmTableChild* window = TableWindow(*main, run);
    QVERIFY(window);
    QCOMPARE(window->tableModel()->rowCount(), 2400);
    if (lockColumn)
        Item(window, "mnuLockCol")->trigger();
    TableGridView* grid = window->grid();
    // Narrower than the table, and a row shown in part at the bottom.
    QWidget* frame = window->parentWidget();
    frame->resize(520, 420);
    QApplication::processEvents();
    if (grid->viewport()->height() % grid->rowHeight(0) == 0) {
        frame->resize(frame->width(), frame->height() + grid->rowHeight(0) / 2);
        QApplication::processEvents();
    }
    QVERIFY(grid->viewport()->height() % grid->rowHeight(0) != 0);
    QVERIFY(grid->horizontalScrollBar()->maximum() > 0);
    grid->setFocus();

    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Ctrl+End", Qt::Key_End, Qt::ControlModifier}, {"Page Up", Qt::Key_PageUp, {}},
        {"Home", Qt::Key_Home, {}}, {"End", Qt::Key_End, {}}, {"Page Down", Qt::Key_PageDown, {}},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier}, {"Up", Qt::Key_Up, {}},
        {"Home", Qt::Key_Home, {}}, {"Down", Qt::Key_Down, {}}, {"Page Up", Qt::Key_PageUp, {}},
        {"Page Up", Qt::Key_PageUp, {}}, {"Right", Qt::Key_Right, {}},
        {"Page Down", Qt::Key_PageDown, {}}, {"Left", Qt::Key_Left, {}},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier}, {"Page Down", Qt::Key_PageDown, {}},
        {"End", Qt::Key_End, {}}, {"Up", Qt::Key_Up, {}},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier}};
    QStringList pressed;
    for (const auto& step : keys) {
        QTest::keyClick(grid, step.key, step.modifiers);
        pressed << QString::fromLatin1(step.name);
        const QString after = pressed.join(QStringLiteral(", "));
        const QString difference = ScreenShows::differenceFromPaint(
            grid, QDir(QDir::tempPath()).filePath(QStringLiteral("keysRedrawEveryRow")));
        QVERIFY2(difference.isEmpty(), qPrintable(after + QStringLiteral(": ") + difference));
        // The cells, the row numbers and the locked column agree on the row at
        // every height.
        for (int y = 1; y < grid->viewport()->height(); y += grid->rowHeight(0) / 2) {
            const QModelIndex cell = grid->indexAt(QPoint(1, y));
            if (!cell.isValid())
                continue;
            const int header = grid->verticalHeader()->logicalIndexAt(y);
            QVERIFY2(header == cell.row(), qPrintable(after));
            if (lockColumn)
                QVERIFY2(grid->lockedView()->indexAt(QPoint(1, y)).row() == cell.row(),
                    qPrintable(after));
        }
    }
    QCOMPARE(grid->currentTableIndex().row(), 0);
}

// Moving the thumb shows the rows from the one it points at, with their
// numbers and cells.
void tst_frmTableChild::scrollBarMovesTheRows()
{
    frmTableChild* window = OpenLongTable(100000);
    QVERIFY(window);
    TableGridView* grid = window->grid();
    QCOMPARE(grid->verticalScrollBar()->maximum(),
        100002 - grid->viewport()->height() / grid->rowHeight(0));
    for (const int top : {50000, 1, grid->verticalScrollBar()->maximum() - 1, 0}) {
        grid->verticalScrollBar()->setValue(top);
        QCOMPARE(grid->topRow(), top);
        const QModelIndex first = grid->indexAt(QPoint(grid->columnViewportPosition(1) + 2, 2));
        QCOMPARE(grid->model()->headerData(first.row(), Qt::Vertical).toInt(), top + 1);
        QCOMPARE(first.data().toString(), window->tableModel()->index(top, 1).data().toString());
    }
    // The wheel scrolls as the scroll bar does.
    QWheelEvent wheel(QPointF(50, 50), grid->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
        QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &wheel);
    QVERIFY(grid->topRow() > 0);
}

// Cells selected stay selected, by table row, while they are scrolled out
// of view and back; Shift+click selects from the anchor across rows never
// in view together.
void tst_frmTableChild::selectionKeepsItsRows()
{
    frmTableChild* window = OpenLongTable(100000);
    QVERIFY(window);
    TableGridView* grid = window->grid();
    const auto cellPoint = [grid](int viewRow) {
        return QPoint(grid->columnViewportPosition(1) + 2, grid->rowViewportPosition(viewRow) + 2);
    };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellPoint(2));
    QCOMPARE(grid->currentTableIndex().row(), 2);
    grid->verticalScrollBar()->setValue(5000);
    QVERIFY(!grid->currentIndex().isValid());
    QVERIFY(grid->selectionModel()->selectedIndexes().isEmpty());
    grid->verticalScrollBar()->setValue(0);
    QCOMPARE(grid->currentIndex().row(), 2);
    QVERIFY(grid->selectionModel()->isSelected(grid->model()->index(2, 1)));

    grid->verticalScrollBar()->setValue(5000);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cellPoint(3));
    QCOMPARE(grid->currentTableIndex().row(), 5003);
    const QItemSelection selected = grid->tableSelection();
    for (const int row : {2, 2500, 5003})
        QVERIFY(selected.contains(window->tableModel()->index(row, 1)));
    QVERIFY(!selected.contains(window->tableModel()->index(5004, 1)));
    QVERIFY(!selected.contains(window->tableModel()->index(1, 1)));
}

// The grid stays where the user puts it: scrolling does not pull the current
// cell back into view, a click at the end of the table selects the row
// clicked, and rows that leave a shrinking grid stay selected.
void tst_frmTableChild::gridStaysWhereItIsPut()
{
    frmTableChild* window = OpenLongTable(100000);
    QVERIFY(window);
    TableGridView* grid = window->grid();
    // Wide enough to scroll sideways (the scroll bar this brings takes its height).
    grid->setColumnWidth(2, grid->viewport()->width() * 3);
    QTRY_VERIFY(grid->horizontalScrollBar()->isVisible());
    const int fit = grid->viewport()->height() / grid->rowHeight(0);
    QCOMPARE(grid->verticalScrollBar()->pageStep(), fit);
    QVERIFY(fit > 4);
    const auto cellPoint = [grid](int viewRow) {
        return QPoint(grid->columnViewportPosition(1) + 2, grid->rowViewportPosition(viewRow) + 2);
    };
    QScrollBar* rows = grid->verticalScrollBar();
    QScrollBar* across = grid->horizontalScrollBar();

    // The current cell just below the rows in view, the grid scrolled sideways:
    // a step up leaves the current cell on the row shown in part, and the
    // grid where the step put it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellPoint(0));
    for (int r = 0; r < fit + 5; ++r)
        QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(grid->currentTableIndex().row(), fit + 5);
    QCOMPARE(rows->value(), 6);
    across->setValue(across->maximum());
    QVERIFY(across->value() > 0);
    rows->setValue(5);
    QCOMPARE(rows->value(), 5);
    QCOMPARE(across->value(), across->maximum());
    across->setValue(0);

    // At the end the top row shows in part; a click near a row's top
    // selects that row.
    rows->setValue(rows->maximum());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellPoint(3));
    const int clicked = grid->currentTableIndex().row();
    QCOMPARE(
        grid->model()->headerData(grid->currentIndex().row(), Qt::Vertical).toInt(), clicked + 1);
    QVERIFY(grid->tableSelection().contains(window->tableModel()->index(clicked, 1)));
    QVERIFY(!grid->tableSelection().contains(window->tableModel()->index(clicked - 1, 1)));

    // A row selected at the bottom stays selected, and current, while the
    // grid is too short to show it.
    rows->setValue(0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellPoint(fit - 1));
    window->resize(window->width(), window->height() - grid->viewport()->height() / 2);
    QTRY_VERIFY(grid->viewport()->height() / grid->rowHeight(0) < fit - 1);
    QVERIFY(grid->tableSelection().contains(window->tableModel()->index(fit - 1, 1)));
    QCOMPARE(grid->currentTableIndex().row(), fit - 1);
}

void tst_frmTableChild::snapsWhenTooNarrow_data()
{
    QTest::addColumn<int>("width"); // pixels asked for
    QTest::addColumn<int>("result");
    const int snap = Twips::toPixelsX(5000);
    const int least = Twips::toPixelsX(6000);
    QTest::newRow("below the snap limit") << snap - 2 << least;
    QTest::newRow("between the limit and the least width") << snap + 5 << snap + 5;
    QTest::newRow("wide") << least + 50 << least + 50;
}

void tst_frmTableChild::snapsWhenTooNarrow()
{
    QFETCH(int, width);
    QFETCH(int, result);
    main->ShowResultTables(Intra, false);
    QWidget* frame = TableWindow(*main, Intra)->parentWidget();
    frame->resize(width, Twips::toPixelsY(5000));
    QApplication::processEvents();
    QCOMPARE(frame->width(), result);
}

void tst_frmTableChild::refreshReReadsTheTableList()
{
    main->ShowResultTables(Intra, false);
    frmTableChild* window = TableWindow(*main, Intra);
    window->mnuForward_Click();
    window->mnuForward_Click();
    QCOMPARE(window->currentTable(), 2);

    // A run leaves a database of one table: the selector goes to it.
    window->setProperty("boolRunning", true);
    window->tableModel()->closeDatabase();
    QFile::remove(QDir(folder->path()).filePath("intra.mdb"));
    QVERIFY(!TableFixture::Convert(folder->path(), "intra.tbl", "intra.tbl").isEmpty());
    window->setProperty("boolRunning", false);
    main->ShowResultTables(Intra, true);
    QCOMPARE(window->tableNames().size(), 1);
    QCOMPARE(window->currentTable(), 0);
    QCOMPARE(window->tableModel()->rowCount(), 4);
    QCOMPARE(TableWindow(*main, Intra), window);
}

// Another study in the same folder ran and replaced the table database: a
// refresh (as after a print) and a print show none of its rows under this
// study's caption, and say so once. A file manager's copy of the study in the
// same folder has the same "UniqueID" and is another study all the same.
void tst_frmTableChild::anotherStudysTablesAreNotShown_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("file");
    QTest::newRow("another study") << "{B}"
                                   << "b.vxs";
    QTest::newRow("a copy of this study") << "{A}"
                                          << "a (copy).vxs";
}

void tst_frmTableChild::anotherStudysTablesAreNotShown()
{
    QFETCH(QString, id);
    QFETCH(QString, file);
    ProgramState::Current().openStudy = {QStringLiteral("{A}"), QStringLiteral("a.vxs")};
    main->ShowResultTables(Intra, false);
    frmTableChild* window = TableWindow(*main, Intra);
    QVERIFY(window->tableModel()->rowCount() > 0);

    const QString path = QDir(folder->path()).filePath("intra.mdb");
    QVERIFY(ResultTableDatabase::StampResultFile(path, 0, {id, file}));
    window->Refresh_Table();
    window->mnuPrintCurrent_Click();
    QCOMPARE(prompts->titles(), QStringList {"Tables Not Available"});
    QCOMPARE(prompts->shown[0].text,
        QStringLiteral("The table database %1 now holds the results of the study %2, not of "
                       "this study.")
            .arg(QDir::toNativeSeparators(path), file));
    QCOMPARE(prompts->helpTopics.last(), HelpTopics::number(HelpTopic::ResultsNotAvailable));
    QVERIFY(!window->tableModel()->isOpen());
    QCOMPARE(window->tableModel()->rowCount(), 0);
    ProgramState::Current().openStudy = {};
}

// The View items are offered whenever their results exist, the window's own
// included, which brings it forward.
void tst_frmTableChild::analysisMenuOffersEveryViewWhoseTablesExist()
{
    main->setStudyAccess({[] { return true; }, [] { return QString("Study"); },
        [] { return QString("study.vxs"); }, [](Command) { return true; }, {}});
    main->setCommand(frmMain::Command::RunInter, [] {});
    main->setCommand(frmMain::Command::RunIntra, [] {});
    main->ShowResultTables(Inter, false);
    main->ShowResultTables(Intra, false);
    for (const RunKind run : {Inter, Intra}) {
        frmTableChild* w = TableWindow(*main, run);
        OpenMenu(w, "mnuAnalysis");
        QVERIFY(Item(w, "mnuInter")->isEnabled());
        QVERIFY(Item(w, "mnuViewInterTables")->isEnabled());
        QVERIFY(Item(w, "mnuViewIntraTables")->isEnabled());
        // No graph window is registered: nothing to offer.
        QVERIFY(!Item(w, "mnuViewIntraGraphs")->isEnabled());
    }
    frmTableChild* inter = TableWindow(*main, Inter);
    Item(inter, "mnuViewInterTables")->trigger();
    QCOMPARE(main->mdiArea()->activeSubWindow()->widget(), static_cast<QWidget*>(inter));
}

void tst_frmTableChild::runFromATableWindow_data()
{
    QTest::addColumn<bool>("inter");
    QTest::addColumn<bool>("busyDuringRun");
    QTest::newRow("intra run from the intra window") << false << true;
    QTest::newRow("inter run from the intra window") << true << false;
}

void tst_frmTableChild::runFromATableWindow()
{
    QFETCH(bool, inter);
    QFETCH(bool, busyDuringRun);

    main->ShowResultTables(Intra, false);
    frmTableChild* window = TableWindow(*main, Intra);
    bool busy = false;
    bool closed = false;
    // The run rebuilds its kind's database and refreshes its window.
    const auto run = [&](bool isInter) {
        busy = window->property("boolRunning").toBool();
        closed = !window->tableModel()->isOpen();
        const QString kind = isInter ? "inter" : "intra";
        if (!isInter)
            QVERIFY(QFile::remove(QDir(folder->path()).filePath("intra.mdb")));
        QVERIFY(!TableFixture::Convert(folder->path(), "intra.tbl", kind + ".tbl").isEmpty());
        main->ShowResultTables(isInter ? Inter : Intra, true);
    };
    main->setCommand(frmMain::Command::RunInter, [&] { run(true); });
    main->setCommand(frmMain::Command::RunIntra, [&] { run(false); });
    main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    inter ? window->mnuInter_Click() : window->mnuIntra_Click();

    QCOMPARE(busy, busyDuringRun);
    QCOMPARE(closed, busyDuringRun);
    QVERIFY(!window->property("boolRunning").toBool());
    QVERIFY(window->tableModel()->isOpen());
    QCOMPARE(window->tableNames().size(), inter ? 3 : 1);
    QCOMPARE(TableWindow(*main, Intra), window);
}

void tst_frmTableChild::damagedDatabaseSaysWhy_data()
{
    QTest::addColumn<qint64>("from"); // bytes of the file kept as they were
    QTest::newRow("no database at all") << qint64(0);
    QTest::newRow("pages after the first damaged") << qint64(4096);
}

void tst_frmTableChild::damagedDatabaseSaysWhy()
{
    QFETCH(qint64, from);
    const QString path = QDir(folder->path()).filePath("intra.mdb");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.size() > from + 4096);
    QVERIFY(file.seek(from));
    const QByteArray damage(file.size() - from, '\x55');
    QCOMPARE(file.write(damage), damage.size());
    file.close();

    main->ShowResultTables(Intra, false);
    frmTableChild* window = TableWindow(*main, Intra);
    QVERIFY(window);
    // Not a blank table without a word: the window says which file and why.
    // (The stamp reader has its own message for a stamp it cannot read.)
    QTRY_VERIFY(prompts->titles().contains("Tables Not Available"));
    const Prompt::Message& told = prompts->shown.last();
    QCOMPARE(told.title, "Tables Not Available");
    // In SQLite's words, without the driver's ("Unable to fetch row"), and
    // what the user can do about it.
    const QString opening = "The table database " + path + " cannot be read: ";
    QVERIFY2(told.text.startsWith(opening), qPrintable(told.text));
    QVERIFY(!told.text.mid(opening.size()).startsWith('.'));
    QVERIFY2(!told.text.contains("Unable to"), qPrintable(told.text));
    QVERIFY(told.text.endsWith("Run the intra-drug analysis again to write it anew."));
    // F1 on it opens the page that says why a result file cannot be shown.
    QCOMPARE(prompts->helpTopics.last(), HelpTopics::number(HelpTopic::ResultsNotAvailable));
    const qsizetype shown = prompts->shown.size();
    // Painting the window again tells nothing new.
    window->repaint();
    QTest::qWait(20);
    QCOMPARE(prompts->shown.size(), shown);
}

// A damaged page amid a long table: the window tells why as soon as the
// damage is met (by the reading of every row that sizes the columns, before
// the grid gets there), once, and shows every row on the other pages.
void tst_frmTableChild::damagedPageLeavesTheOtherRows()
{
    const int extra = 3000;
    const QString path = GrowLongTable(extra);
    QVERIFY(!path.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    const int pageSize = (quint8(bytes.at(16)) << 8) | quint8(bytes.at(17));
    const qsizetype at = bytes.indexOf("i1500");
    QVERIFY(pageSize >= 512 && at > 0);
    QVERIFY(file.seek(at / pageSize * pageSize));
    QCOMPARE(file.write(QByteArray(pageSize, '\x55')), qint64(pageSize));
    file.close();

    frmTableChild* window = OpenIntraWindow();
    QVERIFY(window);
    QTRY_COMPARE(prompts->titles(), QStringList {"Tables Not Available"});
    QVERIFY2(prompts->shown[0].text.startsWith("The table database " + path + " cannot be read: "),
        qPrintable(prompts->shown[0].text));
    QVERIFY2(!prompts->shown[0].text.contains("Unable to"), qPrintable(prompts->shown[0].text));

    // The last row, at the end of the grid.
    TableGridView* grid = window->grid();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    const QModelIndex last = grid->currentIndex();
    QCOMPARE(last.sibling(last.row(), 1).data().toString(), QStringLiteral("i%1").arg(extra));
    // Only the damaged page's rows are blank, and they are told no more.
    const ResultTableModel* model = window->tableModel();
    QCOMPARE(model->rowCount(), extra + 2);
    int blank = 0;
    for (int row = 2; row < model->rowCount(); ++row) {
        const QString text = model->index(row, 1).data().toString();
        if (text.isEmpty())
            ++blank;
        else
            QCOMPARE(text, QStringLiteral("i%1").arg(row - 1));
    }
    QVERIFY2(blank > 0 && blank < pageSize / 8, qPrintable(QString::number(blank)));
    QApplication::processEvents();
    QCOMPARE(prompts->shown.size(), 1);
}

// The inter-drug window shows a column of report dates in the order the user reads and
// types dates; the other columns, drug names that all look like dates among them, as
// written.
void tst_frmTableChild::datesInTheUsersOrder_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("dates"); // the Report Date column, top down
    QTest::newRow("German") << "de_DE" << QStringList {"28.03.2010", "31.12.2009", ""};
    QTest::newRow("French") << "fr_FR" << QStringList {"28/03/2010", "31/12/2009", ""};
    QTest::newRow("United States") << "en_US" << QStringList {"03/28/2010", "12/31/2009", ""};
}

void tst_frmTableChild::datesInTheUsersOrder()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, dates);
    QVERIFY(!TableFixture::Convert(folder->path(), "dates.tbl", "inter.tbl").isEmpty());
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });
    main->ShowResultTables(Inter, false);
    frmTableChild* window = TableWindow(*main, Inter);
    QVERIFY(window);
    const QAbstractItemModel* shown = window->grid()->model();
    QCOMPARE(shown->rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(shown->index(r, 3).data().toString(), dates[r]);
    QCOMPARE(shown->index(0, 1).data().toString(), QStringLiteral("01/02/2010"));
    QCOMPARE(shown->index(0, 2).data().toString(), QStringLiteral("03/04/2005"));
    QCOMPARE(shown->index(1, 2).data().toString(), QStringLiteral("01/01/2000"));
    QCOMPARE(shown->index(0, 5).data().toString(), QStringLiteral("13/28/2010"));
    QCOMPARE(shown->index(1, 5).data().toString(), QStringLiteral("03/06/2010"));
}

// The engines' numbers show with the user's decimal separator, a row's marks
// after them kept; names as written.
void tst_frmTableChild::numbersInTheUsersLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("rates"); // the Rate column's first rows
    QTest::newRow("C") << "C" << QStringList {"1.500", "2.000 *", "3.250 **"};
    QTest::newRow("German") << "de_DE" << QStringList {"1,500", "2,000 *", "3,250 **"};
    QTest::newRow("French") << "fr_FR" << QStringList {"1,500", "2,000 *", "3,250 **"};
}

void tst_frmTableChild::numbersInTheUsersLocale()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, rates);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });
    main->ShowResultTables(Intra, false);
    frmTableChild* window = TableWindow(*main, Intra);
    QVERIFY(window);
    const QAbstractItemModel* shown = window->grid()->model();
    for (int r = 0; r < 3; ++r)
        QCOMPARE(shown->index(r, 3).data().toString(), rates[r]);
    QCOMPARE(shown->index(0, 1).data().toString(), QStringLiteral("HEADACHE"));
    QCOMPARE(shown->index(2, 2).data().toString(), QStringLiteral("ASPIRIN"));
}

QTEST_MAIN(tst_frmTableChild)
#include "tst_frmTableChild.moc"
