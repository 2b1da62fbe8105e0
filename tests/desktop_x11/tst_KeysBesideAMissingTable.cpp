// The keys of the table window on a real desktop where a table of its
// database cannot be shown (its Sizes row is missing): the window says why in
// the grid's place, and the window's keys go on working there and after it,
// without a click: Ctrl+P and Shift+Ctrl+P print, Ctrl+F and Ctrl+B move on
// and back.
#include "DesktopPatience.h"
#include "ProgramOnDesktop.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"
#include "app/forms/frmMain.h"
#include "results/tables/ResultTableDatabase.h"
#include "results/tables/ResultTableModel.h"
#include "results/tables/forms/TableGridView.h"
#include "results/tables/forms/frmTableChild.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

// Removes the Sizes row of the table at index `table` of the database; its
// name, or "" when there was none to remove.
QString removeSizesRow(const QString& path, int table)
{
    QString name;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sizes"));
        db.setDatabaseName(path);
        if (db.open()) {
            name = ResultTableDatabase::TableList(db).value(table);
            QSqlQuery query(db);
            if (!query.prepare(QStringLiteral("DELETE FROM \"Sizes\" WHERE \"Table\" = ?")))
                name.clear();
            query.addBindValue(name);
            if (!query.exec() || query.numRowsAffected() != 1)
                name.clear();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sizes"));
    return name;
}

} // namespace

class tst_KeysBesideAMissingTable : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void theWindowsKeysWorkWhereATableCannotBeShown();
};

void tst_KeysBesideAMissingTable::theWindowsKeysWorkWhereATableCannotBeShown()
{
    ProgramOnDesktop program;
    const QString lacking
        = removeSizesRow(QDir(program.folder()).filePath(QStringLiteral("intra.mdb")), 1);
    QVERIFY(!lacking.isEmpty());
    int printed = 0;
    int printedCurrent = 0;
    frmTableChild::setPrintCommands({{}, [&printed](frmTableChild&) { ++printed; },
        [&printedCurrent](frmTableChild&) { ++printedCurrent; }});
    const auto noPrints = qScopeGuard([] { frmTableChild::setPrintCommands({}); });
    // A graph window first, whose controls come first in the main window's
    // focus order: keys that lose their place land there.
    QVERIFY(program.open(QStringLiteral("graph")));
    auto* table = qobject_cast<frmTableChild*>(program.open(QStringLiteral("table")));
    QVERIFY(table);
    TableGridView* grid = table->grid();
    auto* why = table->findChild<QLabel*>(QStringLiteral("lblLackingSizes"));
    QVERIFY(why);
    XInput::click(grid->viewport(), grid->visualRect(grid->model()->index(0, 1)).center());
    DESKTOP_TRY_VERIFY(grid->hasFocus() && program.main()->isActiveWindow(),
        QStringLiteral("the keys on the table's grid after the click"));
    XInput::key(QKeySequence(QStringLiteral("Ctrl+P")));
    DESKTOP_TRY_COMPARE(printed, 1, QStringLiteral("Ctrl+P to print from the first table"));

    XInput::key(QKeySequence(QStringLiteral("Ctrl+F")));
    DESKTOP_TRY_VERIFY(table->currentTable() == 1 && why->isVisible(),
        QStringLiteral("Ctrl+F to show why the next table cannot be shown"));
    QVERIFY2(why->text().contains(QStringLiteral(" cannot be shown: ")), qPrintable(why->text()));
    XInput::key(QKeySequence(QStringLiteral("Ctrl+P")));
    DESKTOP_TRY_COMPARE(printed, 2,
        QStringLiteral("Ctrl+P to print beside the table that cannot be shown (keys on %1)")
            .arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                             : QStringLiteral("no control")));
    XInput::key(QKeySequence(QStringLiteral("Shift+Ctrl+P")));
    DESKTOP_TRY_COMPARE(printedCurrent, 1,
        QStringLiteral("Shift+Ctrl+P to print beside the table that cannot be shown"));

    // Back at the first table, the grid has the keys again.
    XInput::key(QKeySequence(QStringLiteral("Ctrl+B")));
    DESKTOP_TRY_VERIFY(table->currentTable() == 0 && grid->isVisible(),
        QStringLiteral("Ctrl+B to show the first table again"));
    DESKTOP_TRY_VERIFY(grid->hasFocus(), QStringLiteral("the keys on the grid shown again"));
    XInput::key(QKeySequence(QStringLiteral("Ctrl+P")));
    DESKTOP_TRY_COMPARE(printed, 3, QStringLiteral("Ctrl+P to print the first table again"));
    XInput::key(QKeySequence(QStringLiteral("Shift+Ctrl+P")));
    DESKTOP_TRY_COMPARE(printedCurrent, 2, QStringLiteral("Shift+Ctrl+P on the first table again"));
}

VIGITRAX_X11_TEST_MAIN(tst_KeysBesideAMissingTable)
#include "tst_KeysBesideAMissingTable.moc"
