// tst_Tablbase: conversion of engine table files into result table databases.
#include "NotAFile.h"
#include "TestEnvironment.h"
#include "app/File.h"
#include "app/ProgramState.h"
#include "platform/ScriptedPrompts.h"
#include "results/tables/ResultTableDatabase.h"
#include "results/tables/Tablbase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using Rows = QList<QVariantList>;

namespace {

// Runs one query on a database file through a connection of its own.
Rows Query(const QString& path, const QString& sql)
{
    Rows rows;
    const QString connection = QStringLiteral("tst_Tablbase.reader");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql)) {
                while (query.next()) {
                    QVariantList row;
                    for (int i = 0; i < query.record().count(); ++i)
                        row << query.value(i);
                    rows << row;
                }
            } else {
                rows << QVariantList {QStringLiteral("query failed: ") + sql};
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

QStringList TableList(const QString& path)
{
    QStringList names;
    const QString connection = QStringLiteral("tst_Tablbase.list");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (db.open())
            names = ResultTableDatabase::TableList(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return names;
}

// Compares rows value by value as text, so that 5 and "5" from SQLite agree
// while Null stays apart from an empty text.
QString Show(const Rows& rows)
{
    QStringList lines;
    for (const QVariantList& row : rows) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        lines << cells.join(QStringLiteral(" | "));
    }
    return lines.join(QLatin1Char('\n'));
}

// Everything a database holds: its schema, then each table's rows in order,
// every value with its storage type.
QStringList Dump(const QString& path)
{
    QStringList lines;
    for (const QVariantList& entry :
        Query(path, QStringLiteral("SELECT name, sql, type FROM sqlite_master ORDER BY rowid"))) {
        lines << entry.value(1).toString();
        if (entry.value(2).toString() != QLatin1String("table"))
            continue;
        const QString quoted = ResultTableDatabase::QuoteName(entry.value(0).toString());
        const Rows columns = Query(path,
            QStringLiteral("SELECT name FROM pragma_table_info('%1')")
                .arg(entry.value(0).toString().replace('\'', "''")));
        QStringList typed;
        for (const QVariantList& column : columns) {
            const QString name = ResultTableDatabase::QuoteName(column.value(0).toString());
            typed << QStringLiteral("typeof(%1)").arg(name) << name;
        }
        for (const QVariantList& row :
            Query(path,
                QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(typed.join(", "), quoted))) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            lines << cells.join(QStringLiteral(" | "));
        }
    }
    return lines;
}

// A table file of one table with columns "lr", one heading row, no
// footnotes, the given data lines and "+" (lines joined with CR LF).
QByteArray OneTable(const QByteArrayList& dataLines)
{
    QByteArrayList lines {"1.0.0AS00", " 1", "Table A", " 2", "lr", " 1", "Name", "Mark", " 0"};
    lines << dataLines << "+";
    return lines.join("\r\n") + "\r\n";
}

} // namespace

class tst_Tablbase : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void convertsTables_data();
    void convertsTables();
    void namesAndTypesColumns_data();
    void namesAndTypesColumns();
    void listsTablesInSortOrder_data();
    void listsTablesInSortOrder();
    void stampsDatabaseWithTableFileOrder_data();
    void stampsDatabaseWithTableFileOrder();
    void toleratesLooseRows_data();
    void toleratesLooseRows();
    void refusesMalformedFiles_data();
    void refusesMalformedFiles();
    void rowsAcrossManyReadBlocksStayWhole();
    void storingOnItsOwnThreadMatchesStoringInLine_data();
    void storingOnItsOwnThreadMatchesStoringInLine();
    void keepsOrRebuildsExistingDatabase_data();
    void keepsOrRebuildsExistingDatabase();
    void refusesFileWithoutStamp();
    void convertsWhileTheTableFileIsStamped_data();
    void convertsWhileTheTableFileIsStamped();
    void answersWithoutTableFile();
    void leavesWhatIsNoDatabase_data();
    void leavesWhatIsNoDatabase();

private:
    QString Path(const QString& name) const { return QDir(folder->path()).filePath(name); }
    void CopyFixture(const QString& name);

    std::unique_ptr<QTemporaryDir> folder;
};

void tst_Tablbase::initTestCase()
{
    TestEnvironment::init();
}

void tst_Tablbase::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    ProgramState::Current().userDataFolder = folder->path();
}

void tst_Tablbase::CopyFixture(const QString& name)
{
    const QByteArray bytes
        = TestEnvironment::readFile(QStringLiteral(VIGITRAX_TEST_DATA "/") + name);
    QVERIFY(!bytes.isEmpty());
    QVERIFY(TestEnvironment::writeFile(Path(name), bytes));
}

void tst_Tablbase::convertsTables_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Rows>("expected");

    // One table: titles, footnotes joined at lower-case continuation lines.
    QTest::newRow("intra titles and footnotes")
        << "intra.tbl"
        << "SELECT \"Table\", \"Footer\", \"Title\" FROM Titles ORDER BY rowid"
        << Rows {{"20030Table 3", 0, "Table 3"}, {"20030Table 3", 0, "Second title line"},
               {"20030Table 3", -1, "Footnote one begins here continues on this line"},
               {"20030Table 3", -1, "The third line starts with a blank"}};
    // Two heading rows of four columns; the widest cell only on the first.
    QTest::newRow("intra headings")
        << "intra.tbl"
        << "SELECT \"Table\", \"FieldNum\", \"Style\", \"Heading\", \"Longest\" FROM Headings "
           "ORDER BY rowid"
        << Rows {{"20030Table 3", 1, 8192, "Adverse Event", "HEADACHE"},
               {"20030Table 3", 2, 8193, "Drug", "PARACETAMOL"},
               {"20030Table 3", 3, 8194, "Rate", "1.500"}, {"20030Table 3", 4, 8194, "Mark", "**"},
               {"20030Table 3", 1, 8192, "Name", ""}, {"20030Table 3", 2, 8193, "Name", ""},
               {"20030Table 3", 3, 8194, "per 1000", ""}, {"20030Table 3", 4, 8194, "", ""}};
    QTest::newRow("intra sizes") << "intra.tbl"
                                 << "SELECT * FROM Sizes" << Rows {{"20030Table 3", 4, 2, 2, 2, 4}};
    // Row order as in the file; the band bit changes at each run of "-"
    // lines; the stars of the last cell give 2 and 4; the "*" in a name
    // marks nothing.
    QTest::newRow("intra rows") << "intra.tbl"
                                << "SELECT * FROM \"20030Table 3\" ORDER BY rowid"
                                << Rows {{0, "HEADACHE", "ASPIRIN", "1.500", ""},
                                       {3, "NAUSEA", "ASPIRIN", "2.000", "*"},
                                       {5, "NAUSEA", "IBUPROFEN", "3.250", "**"},
                                       {0, "RASH*", "PARACETAMOL", "0.000", ""}};

    // Two tables of one file with the same first title line.
    QTest::newRow("inter sizes") << "inter.tbl"
                                 << "SELECT * FROM Sizes ORDER BY rowid"
                                 << Rows {{"07280Results", 2, 1, 1, 0, 4},
                                        {"07281Results", 3, 1, 1, 1, 1}};
    QTest::newRow("inter titles")
        << "inter.tbl"
        << "SELECT \"Table\", \"Footer\", \"Title\" FROM Titles ORDER BY rowid"
        << Rows {{"07280Results", 0, "Results"}, {"07281Results", 0, "Results"},
               {"07281Results", -1, "Only footnote"}};
    QTest::newRow("inter headings")
        << "inter.tbl"
        << "SELECT \"Table\", \"FieldNum\", \"Style\", \"Heading\", \"Longest\" FROM Headings "
           "ORDER BY rowid"
        << Rows {{"07280Results", 1, 8192, "Drug", "Ménière ALPHA"},
               {"07280Results", 2, 8194, "Count", "12"}, {"07281Results", 1, 8193, "A", "x"},
               {"07281Results", 2, 8193, "B", "y"}, {"07281Results", 3, 8193, "C", "z"}};
    // Separators before the first row change nothing; single ones alternate.
    QTest::newRow("inter first table rows") << "inter.tbl"
                                            << "SELECT * FROM \"07280Results\" ORDER BY rowid"
                                            << Rows {{0, "Ménière ALPHA", "12"}, {0, "BETA", "7"},
                                                   {1, "GAMMA", "1"}, {0, "DELTA", "0"}};
    QTest::newRow("inter second table rows")
        << "inter.tbl"
        << "SELECT * FROM \"07281Results\"" << Rows {{0, "x", "y", "z"}};

    // A table without titles or rows keeps its provisional name, as does one
    // whose first title line is empty.
    QTest::newRow("untitled sizes")
        << "untitled.tbl"
        << "SELECT * FROM Sizes ORDER BY rowid"
        << Rows {{"0000Table 1", 3, 1, 0, 0, 0}, {"0000Table 2", 1, 1, 1, 0, 1}};
    QTest::newRow("untitled titles")
        << "untitled.tbl"
        << "SELECT \"Table\", \"Footer\", \"Title\" FROM Titles" << Rows {{"0000Table 2", 0, ""}};
    // A style line of any case; columns it does not reach are right-aligned.
    QTest::newRow("untitled headings")
        << "untitled.tbl"
        << "SELECT \"Table\", \"FieldNum\", \"Style\", \"Heading\", \"Longest\" FROM Headings"
        << Rows {{"0000Table 1", 1, 8192, "First", ""}, {"0000Table 1", 2, 8193, "Second", ""},
               {"0000Table 1", 3, 8194, "Third", ""}, {"0000Table 2", 1, 8192, "Only", "lonely"}};
    // The column of report dates (a blank among them) is marked for showing in the user's
    // order; a column of names that all look like dates, or of notes, is not.
    QTest::newRow("dates headings")
        << "dates.tbl"
        << "SELECT \"FieldNum\", \"Style\", \"Heading\" FROM Headings ORDER BY rowid"
        << Rows {{1, 8192, "Adverse Event"}, {2, 8192, "Background Drug"},
               {3, 8192 + 16, "Report Date"}, {4, 8194, "# of AEs"}, {5, 8192, "Note"}};
    QTest::newRow("dates rows keep the engine's order")
        << "dates.tbl"
        << "SELECT \"3\" FROM \"00760Table A - Background Drug Reports\" ORDER BY rowid"
        << Rows {{"03/28/2010"}, {"12/31/2009"}, {""}};
    QTest::newRow("dates names stay as written")
        << "dates.tbl"
        << "SELECT \"2\" FROM \"00760Table A - Background Drug Reports\" ORDER BY rowid"
        << Rows {{"03/04/2005"}, {"01/01/2000"}, {"03/04/2005"}};
    QTest::newRow("untitled rows") << "untitled.tbl"
                                   << "SELECT * FROM \"0000Table 2\"" << Rows {{0, "lonely"}};
}

void tst_Tablbase::convertsTables()
{
    QFETCH(QString, fixture);
    QFETCH(QString, sql);
    QFETCH(Rows, expected);

    CopyFixture(fixture);
    ScriptedPrompts prompts;
    const QString name = Tablbase::ConvertTableFile(true, fixture);
    QCOMPARE(name, ResultTableDatabase::DatabaseFileName(fixture));
    QCOMPARE(prompts.shown.size(), 0);
    QCOMPARE(Show(Query(Path(name), sql)), Show(expected));
}

void tst_Tablbase::namesAndTypesColumns_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");

    // Text columns are as wide as the first row's cells (blanks included,
    // counted in characters), at least 16; the last one without its row end.
    QTest::newRow("intra data table") << "intra.tbl"
                                      << "20030Table 3"
                                      << QStringList {"0 SMALLINT", "1 VARCHAR(21)",
                                             "2 VARCHAR(16)", "3 VARCHAR(16)", "4 VARCHAR(16)"};
    QTest::newRow("inter first table")
        << "inter.tbl"
        << "07280Results" << QStringList {"0 SMALLINT", "1 VARCHAR(25)", "2 VARCHAR(16)"};
    // No first row: middle columns of size 1, the last of 16.
    QTest::newRow("table without rows")
        << "untitled.tbl"
        << "0000Table 1"
        << QStringList {"0 SMALLINT", "1 VARCHAR(1)", "2 VARCHAR(1)", "3 VARCHAR(16)"};
    QTest::newRow("titles catalog")
        << "intra.tbl"
        << "Titles" << QStringList {"Table VARCHAR(60)", "Footer SMALLINT", "Title TEXT"};
    QTest::newRow("headings catalog") << "intra.tbl"
                                      << "Headings"
                                      << QStringList {"Table VARCHAR(60)", "Longest TEXT",
                                             "FieldNum SMALLINT", "Style SMALLINT", "Heading TEXT"};
    QTest::newRow("sizes catalog")
        << "intra.tbl"
        << "Sizes"
        << QStringList {"Table VARCHAR(60)", "ColumnCount SMALLINT", "HeaderCount SMALLINT",
               "TitleCount SMALLINT", "FooterCount SMALLINT", "RecordCount INTEGER"};
}

void tst_Tablbase::namesAndTypesColumns()
{
    QFETCH(QString, fixture);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);

    CopyFixture(fixture);
    const QString name = Tablbase::ConvertTableFile(true, fixture);
    QVERIFY(!name.isEmpty());
    QStringList actual;
    const Rows info = Query(Path(name),
        QStringLiteral("SELECT name, type FROM pragma_table_info(%1)")
            .arg(QLatin1Char('\'') + table + QLatin1Char('\'')));
    for (const QVariantList& row : info)
        actual << row.value(0).toString() + QLatin1Char(' ') + row.value(1).toString();
    QCOMPARE(actual, columns);
}

void tst_Tablbase::listsTablesInSortOrder_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QStringList>("indexes");

    QTest::newRow("intra") << "intra.tbl" << QStringList {"20030Table 3"}
                           << QStringList {"FieldNum", "Table"};
    QTest::newRow("inter") << "inter.tbl" << QStringList {"07280Results", "07281Results"}
                           << QStringList {"FieldNum", "Table"};
    QTest::newRow("untitled") << "untitled.tbl" << QStringList {"0000Table 1", "0000Table 2"}
                              << QStringList {"FieldNum", "Table"};
}

void tst_Tablbase::listsTablesInSortOrder()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, tables);
    QFETCH(QStringList, indexes);

    CopyFixture(fixture);
    const QString name = Tablbase::ConvertTableFile(true, fixture);
    QVERIFY(!name.isEmpty());
    QCOMPARE(TableList(Path(name)), tables);
    QStringList actualIndexes;
    for (const QVariantList& row :
        Query(Path(name), "SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"))
        actualIndexes << row.value(0).toString();
    QCOMPARE(actualIndexes, indexes);
}

void tst_Tablbase::stampsDatabaseWithTableFileOrder_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<int>("sortOrder");

    QTest::newRow("drug major") << "intra.tbl"
                                << "1.0.0AS01" << 1;
    QTest::newRow("adverse-event major") << "inter.tbl"
                                         << "1.0.0AS00" << 0;
}

void tst_Tablbase::stampsDatabaseWithTableFileOrder()
{
    QFETCH(QString, fixture);
    QFETCH(QString, stamp);
    QFETCH(int, sortOrder);

    CopyFixture(fixture);
    const QString name = Tablbase::ConvertTableFile(true, fixture);
    QVERIFY(!name.isEmpty());
    QCOMPARE(Show(Query(Path(name), "SELECT \"Stamp\" FROM ResultStamp")), stamp);
    QString version;
    int order = -1;
    QVERIFY(ResultTableDatabase::ReadResultFileStamp(Path(name), QString(), version, order));
    QCOMPARE(order, sortOrder);
    // Nothing of the build is left beside the database.
    QStringList expectedFiles {fixture, name};
    expectedFiles.sort();
    QStringList files = QDir(folder->path()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    QCOMPARE(files, expectedFiles);
}

void tst_Tablbase::toleratesLooseRows_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Rows>("rows");

    // Storage grows with the data: a later cell wider than the first row's
    // is kept whole.
    QTest::newRow("later cell wider than the first")
        << OneTable({"AB & \\\\", "A MUCH LONGER NAME THAN THE FIRST ONE & \\\\"})
        << Rows {{0, "AB", ""}, {0, "A MUCH LONGER NAME THAN THE FIRST ONE", ""}};
    QTest::newRow("extra separator stays in the last cell")
        << OneTable({"A & B & C\\\\"}) << Rows {{0, "A", "B & C"}};
    QTest::newRow("row end is any two characters") << OneTable({"A & B  "}) << Rows {{0, "A", "B"}};
    QTest::newRow("more than eight stars leave the flags empty")
        << OneTable({"A & *********\\\\", "B & ********\\\\"})
        << Rows {{QVariant(), "A", "*********"}, {256, "B", "********"}};
    // A count cell of asterisks (a sum that cannot be kept exactly) is no mark: the marks
    // are in the last cell.
    QTest::newRow("stars in another cell are no marks")
        << OneTable({"******** & \\\\", "******** & **\\\\"})
        << Rows {{0, "********", ""}, {4, "********", "**"}};
    QTest::newRow("line feeds alone end lines too")
        << OneTable({"A & *\\\\", "-", "B & \\\\"}).replace("\r\n", "\n")
        << Rows {{2, "A", "*"}, {1, "B", ""}};
    QByteArrayList many;
    Rows manyRows;
    for (int i = 0; i < 250; ++i) {
        many << QByteArray("R") + QByteArray::number(i) + " & \\\\";
        manyRows << QVariantList {0, QStringLiteral("R%1").arg(i), ""};
    }
    QTest::newRow("rows over several transactions") << OneTable(many) << manyRows;
}

void tst_Tablbase::toleratesLooseRows()
{
    QFETCH(QByteArray, content);
    QFETCH(Rows, rows);

    QVERIFY(TestEnvironment::writeFile(Path("intra.tbl"), content));
    const QString name = Tablbase::ConvertTableFile(true, "intra.tbl");
    QCOMPARE(name, QStringLiteral("intra.mdb"));
    QCOMPARE(Show(Query(Path(name), "SELECT * FROM \"00760Table A\" ORDER BY rowid")), Show(rows));
    QCOMPARE(
        Show(Query(Path(name), "SELECT \"RecordCount\" FROM Sizes")), QString::number(rows.size()));
}

// A table file of some megabytes, with rows in UTF-8 and in Latin-1, is read in
// blocks: every row comes out whole and in order, whatever block edge it meets,
// also a row whose end is the last byte of a block.
void tst_Tablbase::rowsAcrossManyReadBlocksStayWhole()
{
    QByteArrayList lines;
    QStringList expected;
    // Bytes after the stamp line: the head of the table, then the rows.
    qint64 size = OneTable({}).size() - qsizetype(sizeof "1.0.0AS00\r\n" - 1) - 3;
    qint64 edge = qint64(1) << 20;
    const auto add = [&](const QString& name, const QByteArray& bytes, int stars) {
        lines << bytes + " & " + QByteArray(stars, '*') + "\\\\";
        expected << name + QLatin1Char('|') + QString(stars, '*');
        size += lines.last().size() + 2;
    };
    for (int i = 0; i < 70000; ++i) {
        if (i % 1000 == 999) {
            lines << " -";
            size += 4;
            continue;
        }
        // A row that ends exactly on the next block edge.
        if (edge - size < 200) {
            const QString filler = QStringLiteral("F") + QString(int(edge - size - 8), 'f');
            add(filler, filler.toLatin1(), 0);
            edge += qint64(1) << 20;
        }
        const QString name = i % 97 == 0
            ? QStringLiteral("Ménière %1").arg(i)
            : QStringLiteral("Row %1-%2").arg(i).arg(QString(i % 41, 'w'));
        add(name, i % 194 == 97 ? name.toLatin1() : name.toUtf8(), i % 3);
    }
    const QByteArray content = OneTable(lines);
    QVERIFY(edge >= (qint64(3) << 20));
    QVERIFY(TestEnvironment::writeFile(Path("inter.tbl"), content));
    ScriptedPrompts prompts;
    QCOMPARE(Tablbase::ConvertTableFile(false, "inter.tbl"), QStringLiteral("inter.mdb"));
    QCOMPARE(prompts.shown.size(), 0);
    const QStringList tables = TableList(Path("inter.mdb"));
    QCOMPARE(tables.size(), 1);
    QStringList stored;
    for (const QVariantList& row : Query(Path("inter.mdb"),
             QStringLiteral("SELECT \"1\", \"2\" FROM \"%1\" ORDER BY rowid").arg(tables[0])))
        stored << row.value(0).toString() + QLatin1Char('|') + row.value(1).toString();
    QCOMPARE(stored.size(), expected.size());
    QCOMPARE(stored, expected);
}

// The rows of a table are stored on a thread of their own while the next
// lines are read; with one thread (VIGITRAX_ENGINE_THREADS=1) they are stored
// as they are read. Both give the same database, or fail at the same place.
void tst_Tablbase::storingOnItsOwnThreadMatchesStoringInLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("converts");

    // Many chunks of rows and a last one part full, separators, rows beyond
    // ASCII, rows without marks and a second table too small for a chunk.
    QByteArrayList first {"1.0.0AS00", " 2", "Table A", "Second title", " 4", "lrrc", " 1", "Name",
        "Count", "Rate", "Flag", " 1", "A footnote."};
    for (int i = 0; i < 5000; ++i) {
        if (i % 700 == 699)
            first << " -";
        else if (i % 53 == 0)
            first << QStringLiteral("Ménière %1 & %2 &  & **\\\\").arg(i).arg(i * 3).toUtf8();
        else
            first << QByteArray("Row ") + QByteArray::number(i) + " & " + QByteArray::number(i % 17)
                    + " & " + QByteArray::number(i * 0.25) + " & " + QByteArray(i % 3, '*')
                    + "\\\\";
    }
    first << "+";
    const QByteArray two = first.join("\r\n") + "\r\n"
        + QByteArray(" 1\r\nTable B\r\n 2\r\nlr\r\n 1\r\nName\r\nMark\r\n 0\r\nX & *\\\\\r\n"
                     "Y & \\\\\r\n+\r\n");
    QTest::newRow("two tables, many chunks") << two << true;
    // A row without its end after some chunks were handed on.
    QByteArray broken = two;
    broken.replace("Row 4321 & ", "Row 4321 &\r\n");
    QTest::newRow("row without end after many chunks") << broken << false;
}

void tst_Tablbase::storingOnItsOwnThreadMatchesStoringInLine()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, converts);

    const QByteArray threads = qgetenv("VIGITRAX_ENGINE_THREADS");
    const auto restore = qScopeGuard([&] {
        if (threads.isNull())
            qunsetenv("VIGITRAX_ENGINE_THREADS");
        else
            qputenv("VIGITRAX_ENGINE_THREADS", threads);
    });
    QStringList dumps[2];
    QStringList messages[2];
    for (const int run : {0, 1}) {
        if (run == 0)
            qputenv("VIGITRAX_ENGINE_THREADS", "1");
        else
            qputenv("VIGITRAX_ENGINE_THREADS", "4");
        QFile::remove(Path("inter.mdb"));
        QVERIFY(TestEnvironment::writeFile(Path("inter.tbl"), content));
        ScriptedPrompts prompts;
        QCOMPARE(Tablbase::ConvertTableFile(false, "inter.tbl"),
            converts ? QStringLiteral("inter.mdb") : QString());
        for (const auto& shown : prompts.shown)
            messages[run] << shown.text;
        if (converts)
            dumps[run] = Dump(Path("inter.mdb"));
        else
            QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden),
                QStringList {"inter.tbl"});
    }
    QCOMPARE(messages[1], messages[0]);
    QCOMPARE(messages[0].size(), converts ? 0 : 1);
    QCOMPARE(dumps[1], dumps[0]);
    if (converts)
        QVERIFY(dumps[0].size() > 5000);
}

void tst_Tablbase::refusesMalformedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    // The first occurrence of this text ends with the line at which the
    // conversion fails; the message names the byte after it.
    QTest::addColumn<QByteArray>("failingAt");

    const QByteArray good = OneTable({"A & *\\\\"});
    QTest::newRow("file ends without closing line")
        << OneTable({"A & \\\\", "B & \\\\"}).replace("+\r\n", "") << QByteArray("B & \\\\\r\n");
    QTest::newRow("empty line after the closing line") << good + "\r\n" << QByteArray("+\r\n\r\n");
    QTest::newRow("second table cut short") << good + "1\r\nTable B\r\n2\r\nlr\r\n"
                                            << QByteArray("Table B\r\n2\r\nlr\r\n");
    QTest::newRow("count that is no number")
        << QByteArray("1.0.0AS00\r\n one\r\nTable A\r\n") << QByteArray(" one\r\n");
    QTest::newRow("negative count")
        << QByteArray(good).replace(" 2\r\nlr", "-2\r\nlr") << QByteArray("-2\r\n");
    QTest::newRow("no columns") << QByteArray(good).replace(" 2\r\nlr", " 0\r\nlr")
                                << QByteArray("A\r\n 0\r\n");
    QTest::newRow("data line with too few separators")
        << OneTable({"A & \\\\", "B \\\\"}) << QByteArray("B \\\\\r\n");
    QTest::newRow("data line without row end")
        << OneTable({"A & \\\\", "B &"}) << QByteArray("B &\r\n");
    QTest::newRow("file ends before the first data line")
        << QByteArray(good).replace("A & *\\\\\r\n+\r\n", "") << QByteArray("Mark\r\n 0\r\n");
    QTest::newRow("no heading rows")
        << QByteArray(good).replace(" 1\r\nName\r\nMark\r\n", " 0\r\n") << QByteArray("+\r\n");
    QTest::newRow("numeric key out of range")
        << QByteArray(good).replace("Table A", "Table 1277") << QByteArray("Table 1277\r\n");
}

void tst_Tablbase::refusesMalformedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, failingAt);

    const qsizetype at = content.indexOf(failingAt);
    QVERIFY(at >= 0);
    const qint64 position = at + failingAt.size() + 1;
    for (const bool quiet : {true, false}) {
        QVERIFY(TestEnvironment::writeFile(Path("inter.tbl"), content));
        ScriptedPrompts prompts;
        QCOMPARE(Tablbase::ConvertTableFile(quiet, "inter.tbl"), QString());
        // No database, whole or partial, under any name.
        QCOMPARE(
            QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"inter.tbl"});
        if (quiet) {
            QCOMPARE(prompts.shown.size(), 0);
            continue;
        }
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown[0].title, QStringLiteral("Error reading file inter.tbl"));
        QCOMPARE(prompts.shown[0].text,
            QStringLiteral("Unable to read data file at position %1.\nRe-run the analysis and "
                           "if the problem recurs, contact Arbelon Systems.")
                .arg(position));
        QCOMPARE(prompts.shown[0].icon, Prompt::Icon::Exclamation);
    }
}

void tst_Tablbase::keepsOrRebuildsExistingDatabase_data()
{
    QTest::addColumn<int>("databaseAge"); // seconds the database is older than the table file
    QTest::addColumn<bool>("kept");

    QTest::newRow("same second") << 0 << true;
    QTest::newRow("newer") << -30 << true;
    QTest::newRow("one second older") << 1 << false;
}

void tst_Tablbase::keepsOrRebuildsExistingDatabase()
{
    QFETCH(int, databaseAge);
    QFETCH(bool, kept);

    CopyFixture("intra.tbl");
    const QByteArray oldContent("an earlier database");
    QVERIFY(TestEnvironment::writeFile(Path("intra.mdb"), oldContent));
    const QDateTime tableTime = QDateTime::currentDateTime().addSecs(-100);
    const QDateTime tableSecond = QDateTime::fromSecsSinceEpoch(tableTime.toSecsSinceEpoch());
    for (const auto& [file, time] :
        {std::pair {QStringLiteral("intra.tbl"), tableSecond.addMSecs(900)},
            std::pair {QStringLiteral("intra.mdb"), tableSecond.addSecs(-databaseAge)}}) {
        QFile f(Path(file));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
    }

    QCOMPARE(Tablbase::ConvertTableFile(true, "intra.tbl"), QStringLiteral("intra.mdb"));
    if (kept)
        QCOMPARE(TestEnvironment::readFile(Path("intra.mdb")), oldContent);
    else
        QCOMPARE(TableList(Path("intra.mdb")), QStringList {"20030Table 3"});
}

void tst_Tablbase::refusesFileWithoutStamp()
{
    // The first line is the title count, which holds no stamp to read the
    // sort order from; the stamp reader says so itself.
    QByteArray content = TestEnvironment::readFile(VIGITRAX_TEST_DATA "/intra.tbl");
    content.remove(0, content.indexOf("\r\n") + 2);
    QVERIFY(TestEnvironment::writeFile(Path("intra.tbl"), content));
    ScriptedPrompts prompts;
    QCOMPARE(Tablbase::ConvertTableFile(true, "intra.tbl"), QString());
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"intra.tbl"});
}

void tst_Tablbase::convertsWhileTheTableFileIsStamped_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("sortOrder");
    QTest::addColumn<bool>("stampWorks");

    QTest::newRow("drug major") << "intra.tbl" << 1 << true;
    QTest::newRow("adverse-event major") << "inter.tbl" << 0 << true;
    QTest::newRow("stamp failed") << "intra.tbl" << 1 << false;
}

void tst_Tablbase::convertsWhileTheTableFileIsStamped()
{
    QFETCH(QString, fixture);
    QFETCH(int, sortOrder);
    QFETCH(bool, stampWorks);

    // The file as the engine leaves it, without a stamp.
    CopyFixture(fixture);
    QByteArray unstamped = TestEnvironment::readFile(Path(fixture));
    unstamped.remove(0, unstamped.indexOf("\r\n") + 2);
    const ResultOwner owner = ResultOwner::Of("{study}", "study.vxs");
    const QString stampLine = File::ResultFileStamp(sortOrder, owner);
    // What stamping first and converting after makes.
    QVERIFY(TestEnvironment::writeFile(Path(fixture), unstamped));
    QVERIFY(File::StampResultFile(Path(fixture), sortOrder, owner));
    const QString name = Tablbase::ConvertTableFile(true, fixture);
    QVERIFY(!name.isEmpty());
    const QStringList expected = Dump(Path(name));
    const QByteArray stampedFile = TestEnvironment::readFile(Path(fixture));

    // The same again from the engine's file, a database of an earlier run beside it.
    QVERIFY(TestEnvironment::writeFile(Path(fixture), unstamped));
    QVERIFY(TestEnvironment::writeFile(Path(name), "an earlier run's database"));
    int stamps = 0;
    bool stamped = !stampWorks;
    const QString converted = Tablbase::ConvertTableFileWhileStamping(
        fixture, stampLine,
        [&] {
            ++stamps;
            return stampWorks && File::StampResultFile(Path(fixture), sortOrder, owner);
        },
        stamped);
    QCOMPARE(stamps, 1);
    QCOMPARE(stamped, stampWorks);
    if (!stampWorks) {
        QCOMPARE(converted, QString());
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList {fixture});
        return;
    }
    QCOMPARE(converted, name);
    QCOMPARE(TestEnvironment::readFile(Path(fixture)), stampedFile);
    QCOMPARE(Dump(Path(name)), expected);
    // The database is no older than its stamped table file, so opening the table keeps it.
    QVERIFY(QFileInfo(Path(name)).lastModified() >= QFileInfo(Path(fixture)).lastModified());
    QStringList files = QDir(folder->path()).entryList(QDir::Files | QDir::Hidden);
    QStringList expectedFiles {fixture, name};
    files.sort();
    expectedFiles.sort();
    QCOMPARE(files, expectedFiles);
}

void tst_Tablbase::answersWithoutTableFile()
{
    ScriptedPrompts prompts;
    QCOMPARE(Tablbase::ConvertTableFile(true, "intra.tbl"), QString());
    QCOMPARE(Tablbase::ConvertTableFile(false, "intra.tbl"), QString());
    QCOMPARE(Tablbase::ConvertTableFile(false, QString()), QString());
    QVERIFY(TestEnvironment::writeFile(Path("intra.mdb"), "kept"));
    QCOMPARE(Tablbase::ConvertTableFile(true, "intra.tbl"), QStringLiteral("intra.mdb"));
    QCOMPARE(TestEnvironment::readFile(Path("intra.mdb")), QByteArray("kept"));
    QCOMPARE(prompts.shown.size(), 0);
}

// The database is put in place as every file the program writes: what stands at its name
// and is no regular file stays as it was, and a symbolic link there (to a file of the
// user's, or to nothing) is neither written through nor replaced.
void tst_Tablbase::leavesWhatIsNoDatabase_data()
{
    NotAFile::AddRows(true);
    QTest::newRow("link to nothing") << -1;
}

void tst_Tablbase::leavesWhatIsNoDatabase()
{
    QFETCH(int, kind);
    CopyFixture("intra.tbl");
    const QString database = Path("intra.mdb");
    const QTemporaryDir elsewhere;
    const QString pointed = elsewhere.filePath("intra.mdb");
    if (kind < 0)
        QVERIFY(QFile::link(pointed, database));
    else
        MAKE_NOT_A_FILE(NotAFile::Kind(kind), database, "the user's own notes");
    const QByteArray before = NotAFile::State(database);
    ScriptedPrompts prompts;
    const QString converted = Tablbase::ConvertTableFile(true, "intra.tbl");
    QCOMPARE(QDir(folder->path()).entryList({"*.build.mdb*"}, QDir::AllEntries | QDir::Hidden),
        QStringList());
    QCOMPARE(converted, QString());
    QCOMPARE(NotAFile::State(database), before);
    QVERIFY(!QFileInfo::exists(pointed));
}

QTEST_GUILESS_MAIN(tst_Tablbase)
#include "tst_Tablbase.moc"
