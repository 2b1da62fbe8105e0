// tst_ResultTableModel: result tables as the grid sees them.
#include "TableFixture.h"
#include "TestEnvironment.h"
#include "results/tables/ResultTableDatabase.h"
#include "results/tables/ResultTableModel.h"
#include "results/tables/Tablbase.h"
#include "results/tables/TableDisplayOptions.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// Each test builds its own ResultTableModel on the database that initTestCase converts; only the
// block test writes files of its own.
class tst_ResultTableModel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void listsAndShowsTables_data();
    void listsAndShowsTables();
    void rowColours_data();
    void rowColours();
    void colourSwitchTouchesTextColoursOnly();
    void readsBlocksByRowidOrByPosition_data();
    void readsBlocksByRowidOrByPosition();
    void closedOrUnknownTableIsEmpty();

private:
    // The scratch folder lives as long as the test object, so windowDb stays valid for every test.
    QTemporaryDir folder;
    QString windowDb; // window.tbl converted
};

void tst_ResultTableModel::initTestCase()
{
    TestEnvironment::init();
    QVERIFY(folder.isValid());
    // Convert returns an empty path on failure; a failed check in initTestCase stops the whole
    // run.
    windowDb = TableFixture::Convert(
        folder.path(), QStringLiteral("window.tbl"), QStringLiteral("window.tbl"));
    QVERIFY(!windowDb.isEmpty());
}

// Model column 0 is the flags column, with a blank heading. Several heading rows stack in one
// header cell, separated by newlines, as in "Adverse Event\nName".
void tst_ResultTableModel::listsAndShowsTables_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("footnotes");
    QTest::addColumn<QStringList>("firstRow");
    QTest::addColumn<QString>("longestOfColumn1");

    // Two heading rows: the grid header shows both, a line each.
    QTest::newRow("two heading rows, eight rows")
        << 0 << "Table 1 Rates by drug" << 7
        << QStringList {" ", "Adverse Event\nName", "Drug\nComparator Drug", "Rate\nper 1000"}
        << QStringList {"Table 1 Rates by drug", "Second title line"} << 2
        << QStringList {"HEADACHE", "ASPIRIN", "1.500"} << "HEADACHE";
    QTest::newRow("one row") << 1 << "Table 2 One row" << 1 << QStringList {" ", "Drug", "Count"}
                             << QStringList {"Table 2 One row"} << 0
                             << QStringList {"ASPIRIN", "12"} << "ASPIRIN";
    // A table without rows still has headings, titles and a footnote, and longest gives an empty
    // text.
    QTest::newRow("no rows") << 2 << "Table 3 No rows" << 0 << QStringList {" ", "Nothing"}
                             << QStringList {"Table 3 No rows"} << 1 << QStringList {} << "";
}

void tst_ResultTableModel::listsAndShowsTables()
{
    QFETCH(int, index);
    QFETCH(QString, shown);
    QFETCH(int, rows);
    QFETCH(QStringList, headings);
    QFETCH(QStringList, titles);
    QFETCH(int, footnotes);
    QFETCH(QStringList, firstRow);
    QFETCH(QString, longestOfColumn1);

    ResultTableModel model;
    // QAbstractItemModelTester checks the model's counts and signals against Qt's model rules on
    // every change and fails the test on any breach.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(model.openDatabase(windowDb));
    const QStringList names = model.tableNames();
    // window.tbl converts to three tables, and the index column picks one of them.
    QCOMPARE(names.size(), 3);
    QCOMPARE(ResultTableDatabase::DisplayName(names.at(index)), shown);
    QVERIFY(model.setTable(names.at(index)));

    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(model.columnCount(), headings.size());
    QStringList header;
    for (int c = 0; c < model.columnCount(); ++c)
        header << model.headerData(c, Qt::Horizontal).toString();
    QCOMPARE(header, headings);
    QCOMPARE(model.titleLines(), titles);
    QCOMPARE(model.footnotes().size(), footnotes);
    QCOMPARE(model.longest(1).trimmed(), longestOfColumn1);
    QStringList cells;
    // The rows > 0 condition leaves cells empty for the table without rows, matching its empty
    // firstRow.
    for (int c = 1; rows > 0 && c < model.columnCount(); ++c)
        cells << model.index(0, c).data().toString();
    QCOMPARE(cells, firstRow);
    if (rows > 0) {
        // The vertical header counts from 1, so the last row shows the row count.
        QCOMPARE(model.headerData(rows - 1, Qt::Vertical).toInt(), rows);
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
    }
}

// Each of the first seven rows of the first table carries a different flags value. Bit 0 gives the
// grey band, 2 gives red text and 4 gives purple text, so 3 and 5 combine grey with a colour, and
// a null value gives no colours at all.
void tst_ResultTableModel::rowColours_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QVariant>("flags");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<int>("alignmentOfColumn2");

    const QColor white(255, 255, 255), grey(224, 224, 224), black(0, 0, 0);
    QTest::newRow("0: white, black") << 0 << QVariant(0) << white << black << int(Qt::AlignHCenter);
    QTest::newRow("2: white, red")
        << 1 << QVariant(2) << white << QColor(255, 0, 0) << int(Qt::AlignHCenter);
    QTest::newRow("4: white, purple")
        << 2 << QVariant(4) << white << QColor(128, 0, 128) << int(Qt::AlignHCenter);
    QTest::newRow("1: grey, black") << 3 << QVariant(1) << grey << black << int(Qt::AlignHCenter);
    QTest::newRow("3: grey, red") << 4 << QVariant(3) << grey << QColor(255, 0, 0)
                                  << int(Qt::AlignHCenter);
    QTest::newRow("5: grey, purple")
        << 5 << QVariant(5) << grey << QColor(128, 0, 128) << int(Qt::AlignHCenter);
    QTest::newRow("Null: no colours")
        << 6 << QVariant() << QColor() << QColor() << int(Qt::AlignHCenter);
}

void tst_ResultTableModel::rowColours()
{
    QFETCH(int, row);
    QFETCH(QVariant, flags);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    QFETCH(int, alignmentOfColumn2);

    ResultTableModel model;
    QVERIFY(model.openDatabase(windowDb));
    QVERIFY(model.setTable(model.tableNames().first()));
    QCOMPARE(model.index(row, 0).data(), flags);
    for (int c = 1; c < model.columnCount(); ++c) {
        QCOMPARE(model.index(row, c).data(Qt::BackgroundRole).value<QColor>(), background);
        QCOMPARE(model.index(row, c).data(Qt::ForegroundRole).value<QColor>(), text);
    }
    // Alignment is masked to its horizontal part: column 1 is left, column 3 is right, and column
    // 2 is centred in every row tested.
    QCOMPARE(int(model.index(row, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>()
                 & Qt::AlignHorizontal_Mask),
        int(Qt::AlignLeft));
    QCOMPARE(int(model.index(row, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>()
                 & Qt::AlignHorizontal_Mask),
        alignmentOfColumn2);
    QCOMPARE(int(model.index(row, 3).data(Qt::TextAlignmentRole).value<Qt::Alignment>()
                 & Qt::AlignHorizontal_Mask),
        int(Qt::AlignRight));
}

// Turning colours off emits one dataChanged for the foreground role only. Row 4 (flags 3, grey
// band with red text) turns black while its grey band stays. Setting the same value again emits
// nothing.
void tst_ResultTableModel::colourSwitchTouchesTextColoursOnly()
{
    ResultTableModel model;
    QVERIFY(model.openDatabase(windowDb));
    QVERIFY(model.setTable(model.tableNames().first()));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setShowColours(false);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int> {Qt::ForegroundRole});
    QCOMPARE(model.index(4, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));
    QCOMPARE(model.index(4, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(224, 224, 224));
    model.setShowColours(false);
    QCOMPARE(changed.size(), 1);
}

// A table of more rows than a block, read by rowid and, once its rowids have
// gaps, by position: both agree with a plain query in rowid order.
void tst_ResultTableModel::readsBlocksByRowidOrByPosition_data()
{
    QTest::addColumn<bool>("gaps");
    QTest::addColumn<bool>("sizesCountsLastRowid"); // Sizes gives the last rowid as the count
    QTest::newRow("rowids 1..N") << false << false;
    QTest::newRow("rowids with gaps") << true << false;
    QTest::newRow("gaps behind a count that reaches the last rowid") << true << true;
}

void tst_ResultTableModel::readsBlocksByRowidOrByPosition()
{
    QFETCH(bool, gaps);
    QFETCH(bool, sizesCountsLastRowid);
    // Each data row writes its own file, named after its tag, so rows never share a table.
    const QString path = folder.filePath(QStringLiteral("%1.mdb").arg(QTest::currentDataTag()));
    const QString table = QStringLiteral("20010Table 1");
    // Three full blocks plus 17 rows, so the last block is partial whatever BlockRows is.
    const int stored = 3 * ResultTableModel::BlockRows + 17;
    QStringList expected;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("w"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QVERIFY(Tablbase::CreateTitlesTable(db, QStringLiteral("Titles")));
        QVERIFY(Tablbase::CreateHeadingsTable(db, QStringLiteral("Headings")));
        QVERIFY(Tablbase::CreateSizesTable(db, QStringLiteral("Sizes")));
        QSqlQuery q(db);
        QVERIFY(q.exec(
            QStringLiteral("CREATE TABLE \"%1\" (\"0\" SMALLINT, \"1\" VARCHAR(16))").arg(table)));
        db.transaction();
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO \"%1\" VALUES (0, ?)").arg(table)));
        for (int i = 0; i < stored; ++i) {
            q.addBindValue(QStringLiteral("cell %1").arg(i));
            QVERIFY(q.exec());
        }
        db.commit();
        if (gaps)
            QVERIFY(q.exec(QStringLiteral("DELETE FROM \"%1\" WHERE rowid % 7 = 3").arg(table)));
        QVERIFY(q.exec(QStringLiteral("SELECT \"1\" FROM \"%1\" ORDER BY rowid").arg(table)));
        while (q.next())
            expected << q.value(0).toString();
        // With sizesCountsLastRowid the Sizes count is the number of rows stored before deletion,
        // which is more than the rows left.
        const int count = sizesCountsLastRowid ? stored : int(expected.size());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO \"Sizes\" VALUES ('%1', 1, 0, 0, 0, %2)")
                           .arg(table)
                           .arg(count)));
        // Rows the count promises but the table lacks show empty.
        while (expected.size() < count)
            expected << QString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("w"));

    ResultTableModel model;
    QVERIFY(model.openDatabase(path));
    QVERIFY(model.setTable(table));
    QCOMPARE(model.rowCount(), int(expected.size()));
    // From the end backwards, then forwards: blocks are read out of order.
    QStringList shown(expected.size());
    // Stepping back by two from the end reads the blocks last to first before the forward pass, so
    // a model that assumes blocks arrive in order would show wrong cells.
    for (int r = model.rowCount() - 1; r >= 0; r -= 2)
        shown[r] = model.index(r, 1).data().toString();
    for (int r = 0; r < model.rowCount(); ++r)
        shown[r] = model.index(r, 1).data().toString();
    QCOMPARE(shown, expected);
}

void tst_ResultTableModel::closedOrUnknownTableIsEmpty()
{
    ResultTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // setTable fails before any database is open, even for a name that contains quotes and SQL
    // text.
    QVERIFY(!model.setTable(QStringLiteral("Titles'; DROP TABLE Sizes; --")));
    QVERIFY(model.openDatabase(windowDb));
    // An unknown table name fails and leaves the model with no rows.
    QVERIFY(!model.setTable(QStringLiteral("no such table")));
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.setTable(model.tableNames().first()));
    QCOMPARE(model.rowCount(), 7);
    // closeDatabase empties the rows, the columns and the table list.
    model.closeDatabase();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    QVERIFY(model.tableNames().isEmpty());
    // A file in a folder that does not exist cannot be opened.
    QVERIFY(!model.openDatabase(folder.filePath(QStringLiteral("missing/none.mdb"))));
}

QTEST_GUILESS_MAIN(tst_ResultTableModel)
#include "tst_ResultTableModel.moc"
