// Tests of a new study file's schema: tables, columns, defaults, keys, indexes,
// the relation, the view Lab, and the constraints that follow from them.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "studydb/DatabaseCreation.h"
#include "studydb/StudySchema.h"
#include "studydb/StudySql.h"
#include <QSqlError>
#include <QSqlQuery>

#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

// Every slot runs against a study file that init creates anew and opens, and that cleanup closes.
// Because init and cleanup run around every row, each row of a data-driven slot also gets a file
// of its own.
class tst_StudySchema : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tablesAndViewAreExactlyTheStudys();
    void columns_data();
    void columns();
    void indexes_data();
    void indexes();
    void primaryKeyNames_data();
    void primaryKeyNames();
    void selectionListKeyIsTheOnlyRelation();
    void defaultsReadBack_data();
    void defaultsReadBack();
    void constraints_data();
    void constraints();
    void labJoinsOrdersAndLeavesOutOrphans();

private:
    // Connection to the current row's study, opened in init and closed in cleanup.
    QSqlDatabase db;
    // Study file of the current slot, inside dir and named after the slot, so all rows of one
    // data-driven slot reuse the same name.
    QString path;
    // Holds every slot's study file for the whole run; QTemporaryDir deletes the folder and its
    // files when the object is destroyed.
    QTemporaryDir dir;
};

void tst_StudySchema::initTestCase()
{
    TestEnvironment::init();
    // If the temporary folder could not be made there is no place for study files, so the run
    // stops here before any slot.
    QVERIFY(dir.isValid());
}

void tst_StudySchema::init()
{
    // Rows of one data-driven slot share the function name and so the file name. Removing what an
    // earlier row left means each row starts from a study created just now.
    path = dir.filePath(QStringLiteral("%1.vxs").arg(QTest::currentTestFunction()));
    QFile::remove(path);
    DatabaseCreation::CreateStudyFile(path, 1.0f);
    db = StudySql::Open(path);
}

void tst_StudySchema::cleanup()
{
    // QTest calls cleanup after each row even when a check failed, so the connection is never left
    // open into the next init.
    StudySql::Close(db);
}

void tst_StudySchema::tablesAndViewAreExactlyTheStudys()
{
    // SQLite adds sqlite_sequence by itself once a table uses AUTOINCREMENT, so it is not one of
    // the study's tables and is left out.
    QStringList tables = StudyFixture::column(db,
        QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'"
            " ORDER BY name"));
    QStringList expected = StudySchema::TableNames();
    // The query returns names in order, but TableNames() is not assumed to be sorted; sorting both
    // sides makes only the set of names count.
    expected.sort();
    QCOMPARE(tables, expected);
    QCOMPARE(StudyFixture::column(
                 db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'")),
        QStringList {QStringLiteral("Lab")});
    // Only the version row: identity rows are written by the database object.
    QCOMPARE(StudyFixture::column(db,
                 QStringLiteral("SELECT FileName || '|' || Section || '|' || Tag || '|' || Value"
                                " FROM INISettings")),
        QStringList {QStringLiteral("Vigitrax.INI|Main|DBVersion|1")});
    // Every SQLite database file begins with the text "SQLite format 3" and a zero byte. The
    // length 16 makes the expected array take that closing zero from the literal, so this checks
    // that the file on disk is an SQLite database.
    QCOMPARE(TestEnvironment::readFile(path).left(16), QByteArray("SQLite format 3", 16));
}

// Each column as "name type [NOT NULL] [DEFAULT d] [PK]".
static QStringList describeColumns(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
        return {query.lastError().text()};
    QStringList columns;
    while (query.next()) {
        QString text = query.value(1).toString() + QLatin1Char(' ') + query.value(2).toString();
        if (query.value(3).toInt())
            text += QStringLiteral(" NOT NULL");
        // dflt_value is NULL where no default is declared. A declared default comes back as
        // written in the CREATE statement, so text defaults keep their quotes, as in DEFAULT
        // '2011-01-01'.
        if (!query.value(4).isNull())
            text += QStringLiteral(" DEFAULT ") + query.value(4).toString();
        // pk is the column's 1-based place in the primary key and 0 for every other column.
        if (query.value(5).toInt())
            text += QStringLiteral(" PK");
        columns << text;
    }
    return columns;
}

// Each row lists a table's columns in declaration order, in the form describeColumns writes.
// Adding, removing, moving or retyping a column changes the list and fails the row.
void tst_StudySchema::columns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("SampleDate") << "SampleDate"
                                << QStringList {"ID INTEGER PK", "Date DATE NOT NULL",
                                       "BatchID INTEGER NOT NULL", "Comment TEXT"};
    QTest::newRow("Drug") << "Drug"
                          << QStringList {"ID INTEGER PK", "Name NCHAR(32) NOT NULL",
                                 "Background BOOLEAN NOT NULL DEFAULT 0",
                                 "Comparator BOOLEAN NOT NULL DEFAULT 0",
                                 "Intra BOOLEAN NOT NULL DEFAULT 0", "AliasedTo INTEGER NOT NULL",
                                 "BatchID INTEGER NOT NULL"};
    QTest::newRow("AE") << "AE"
                        << QStringList {"ID INTEGER PK", "Name NCHAR(64) NOT NULL", "Limit DOUBLE",
                               "Selected BOOLEAN NOT NULL DEFAULT 0", "AliasedTo INTEGER NOT NULL",
                               "BatchID INTEGER NOT NULL"};
    QTest::newRow("Report") << "Report"
                            << QStringList {"ID INTEGER PK", "DrugID INTEGER NOT NULL",
                                   "AEID INTEGER NOT NULL", "SampleDateID INTEGER NOT NULL",
                                   "OrgDrugID INTEGER NOT NULL", "OrgAEID INTEGER NOT NULL",
                                   "Count REAL NOT NULL", "AtRisk REAL NOT NULL",
                                   "OrgCount NCHAR(15) NOT NULL", "OrgAtRisk NCHAR(15) NOT NULL",
                                   "FilePosition INTEGER NOT NULL", "BatchID INTEGER NOT NULL"};
    QTest::newRow("Edits") << "Edits"
                           << QStringList {"ID INTEGER PK", "Date DATE NOT NULL",
                                  "BatchID INTEGER NOT NULL", "User NCHAR(32) NOT NULL",
                                  "EditType SMALLINT NOT NULL", "Comment TEXT", "Settings TEXT",
                                  "TableName NCHAR(16)", "PreviousValue TEXT", "NewValue TEXT"};
    QTest::newRow("SelectionList")
        << "SelectionList"
        << QStringList {"ID INTEGER PK", "OldFileName NCHAR(12) NOT NULL",
               "Name NCHAR(32) NOT NULL", "Type INTEGER NOT NULL", "MenuEntry BOOLEAN NOT NULL",
               "Table1Name NCHAR(20) NOT NULL", "Table1FieldName NCHAR(20) NOT NULL",
               "Table2Name NCHAR(20) NOT NULL", "Table2FieldName NCHAR(20) NOT NULL",
               "Settings TEXT"};
    QTest::newRow("Selection") << "Selection"
                               << QStringList {"ID INTEGER PK", "SelectionListID INTEGER NOT NULL",
                                      "Table1ID INTEGER NOT NULL", "Table2ID INTEGER NOT NULL"};
    QTest::newRow("INISettings") << "INISettings"
                                 << QStringList {"ID INTEGER PK", "FileName NCHAR(12) NOT NULL",
                                        "Section NCHAR(32) NOT NULL", "Tag NCHAR(32) NOT NULL",
                                        "Value NVARCHAR NOT NULL"};
    // Inter has no default, so every insert into TimeWindow must give it, as the rows of
    // defaultsReadBack do.
    QTest::newRow("TimeWindow") << "TimeWindow"
                                << QStringList {"ID INTEGER PK", "DrugID INTEGER NOT NULL",
                                       "AEID INTEGER NOT NULL",
                                       "StartDisplay DATE NOT NULL DEFAULT '2011-01-01'",
                                       "StartWindow DATE NOT NULL DEFAULT '2011-01-01'",
                                       "EndWindow DATE NOT NULL DEFAULT '2011-12-31'",
                                       "Inter BOOLEAN NOT NULL"};
}

void tst_StudySchema::columns()
{
    QFETCH(QString, table);
    QFETCH(QStringList, expected);
    QCOMPARE(describeColumns(db, table), expected);
    // IDs are never reused.
    const QString sql = StudyFixture::column(
        db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(table))
                            .value(0);
    QVERIFY2(sql.contains(QStringLiteral("PRIMARY KEY AUTOINCREMENT")), qPrintable(sql));
}

void tst_StudySchema::indexes_data()
{
    // Each index as "name(col,col)" with " UNIQUE" where it is unique.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("SampleDate") << "SampleDate" << QStringList {"SampleDate_idxDate(Date)"};
    QTest::newRow("Drug") << "Drug" << QStringList {"Drug_idxName(Name)"};
    QTest::newRow("AE") << "AE" << QStringList {"AE_idxName(Name)"};
    // Index names differ in form: most carry the table name and an underscore, but Report's index
    // and Edits' second index do not.
    QTest::newRow("Report") << "Report" << QStringList {"Key(AEID,DrugID,SampleDateID)"};
    QTest::newRow("Edits") << "Edits" << QStringList {"Edits_idxDate(Date)", "idxBatch(BatchID)"};
    QTest::newRow("SelectionList")
        << "SelectionList"
        << QStringList {"NameTypeIndex(Name,Type)", "TargetsIndex(Table1Name,Table2Name)"};
    QTest::newRow("Selection") << "Selection"
                               << QStringList {"SelectionListIndex(SelectionListID)"};
    QTest::newRow("INISettings") << "INISettings"
                                 << QStringList {"idxFileSectionTag(FileName,Section,Tag) UNIQUE"};
    QTest::newRow("TimeWindow") << "TimeWindow" << QStringList {"idxDrugInter(DrugID,Inter)"};
}

void tst_StudySchema::indexes()
{
    QFETCH(QString, table);
    QFETCH(QStringList, expected);
    QStringList found;
    // sql IS NOT NULL drops the indexes SQLite makes by itself for UNIQUE and PRIMARY KEY
    // constraints, which have no CREATE text. Only indexes created by name are listed, sorted by
    // name like the expected lists.
    const QStringList names = StudyFixture::column(db,
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = '%1'"
                       " AND sql IS NOT NULL ORDER BY name")
            .arg(table));
    for (const QString& name : names) {
        // seqno is a column's place within the index, so the columns come in key order, e.g.
        // Key(AEID,DrugID,SampleDateID).
        const QStringList columns = StudyFixture::column(db,
            QStringLiteral("SELECT name FROM pragma_index_info('%1') ORDER BY seqno").arg(name));
        // unique is quoted because it is an SQL keyword. The helper returns text, so a unique
        // index shows as "1".
        const bool unique
            = StudyFixture::column(db,
                  QStringLiteral("SELECT \"unique\" FROM pragma_index_list('%1') WHERE name = '%2'")
                      .arg(table, name))
                  .value(0)
            == QLatin1String("1");
        found << name + QLatin1Char('(') + columns.join(QLatin1Char(',')) + QLatin1Char(')')
                + (unique ? QStringLiteral(" UNIQUE") : QString());
    }
    QCOMPARE(found, expected);
    // The name each table passes to IndexName is the part after the last underscore. Edits_idxDate
    // gives idxDate, and IndexName("Edits", "idxDate") must return Edits_idxDate. idxBatch has no
    // underscore, so it is its own given name and must come back unchanged.
    for (const QString& index : expected) {
        const QString name = index.section(QLatin1Char('('), 0, 0);
        const QString given = name.section(QLatin1Char('_'), -1);
        QCOMPARE(StudySchema::IndexName(table, given), name);
    }
}

// One row per table in TableNames(): SelectionList and Selection name their primary key constraint
// ID, and every other table names it idxID.
void tst_StudySchema::primaryKeyNames_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("keyName");
    for (const QString& table : StudySchema::TableNames()) {
        const bool selection
            = table == QLatin1String("SelectionList") || table == QLatin1String("Selection");
        QTest::newRow(qPrintable(table))
            << table << (selection ? QStringLiteral("ID") : QStringLiteral("idxID"));
    }
}

void tst_StudySchema::primaryKeyNames()
{
    QFETCH(QString, table);
    QFETCH(QString, keyName);
    const QString sql = StudyFixture::column(
        db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(table))
                            .value(0);
    QVERIFY2(
        sql.contains(QStringLiteral("\"ID\" INTEGER CONSTRAINT \"%1\" PRIMARY KEY").arg(keyName)),
        qPrintable(sql));
}

void tst_StudySchema::selectionListKeyIsTheOnlyRelation()
{
    QStringList relations;
    for (const QString& table : StudySchema::TableNames()) {
        // Each foreign key row reads "from>table.to on_update on_delete" and is prefixed with the
        // table that owns the key. NO ACTION is what SQLite reports when a key declares no action.
        for (const QString& row : StudyFixture::column(db,
                 QStringLiteral("SELECT \"from\" || '>' || \"table\" || '.' || \"to\" || ' ' || "
                                "on_update || ' '"
                                " || on_delete FROM pragma_foreign_key_list('%1')")
                     .arg(table)))
            relations << table + QLatin1Char('.') + row;
    }
    QCOMPARE(relations,
        QStringList {
            QStringLiteral("Selection.SelectionListID>SelectionList.ID NO ACTION NO ACTION")});
    const QString sql = StudyFixture::column(
        db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Selection'"))
                            .value(0);
    QVERIFY(sql.contains(QStringLiteral("CONSTRAINT \"SelectionListKey\" FOREIGN KEY")));
}

void tst_StudySchema::defaultsReadBack_data()
{
    // Each row inserts only the columns that have no default, then reads the defaulted ones back
    // joined into one text.
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("expected");
    QTest::newRow("drug role flags")
        << "INSERT INTO Drug (Name, AliasedTo, BatchID) VALUES ('Aspirin', 1, 1)"
        << "SELECT Background || Comparator || Intra FROM Drug"
        << "000";
    // Limit is quoted because LIMIT is an SQL keyword; ifnull turns the NULL of a column with no
    // default into visible text.
    QTest::newRow("adverse event not selected, no limit")
        << "INSERT INTO AE (Name, AliasedTo, BatchID) VALUES ('Rash', 1, 1)"
        << "SELECT Selected || ' ' || ifnull(\"Limit\", 'NULL') FROM AE"
        << "0 NULL";
    // DATE columns have numeric affinity, but text such as 2011-12-31 cannot become a number
    // without loss, so it stays text, as typeof confirms. DrugID 1 and AEID 0 need no matching
    // rows, since the only foreign key in the schema is Selection's.
    QTest::newRow("time window dates as ISO text")
        << "INSERT INTO TimeWindow (DrugID, AEID, Inter) VALUES (1, 0, 1)"
        << "SELECT StartDisplay || ' ' || StartWindow || ' ' || EndWindow || ' ' || "
           "typeof(EndWindow) FROM TimeWindow"
        << "2011-01-01 2011-01-01 2011-12-31 text";
}

void tst_StudySchema::defaultsReadBack()
{
    QFETCH(QString, insert);
    QFETCH(QString, select);
    QFETCH(QString, expected);
    // The study is new for each row, so the select returns exactly the one row just inserted.
    StudySql::Run(db, insert);
    QCOMPARE(StudyFixture::column(db, select), QStringList {expected});
}

void tst_StudySchema::constraints_data()
{
    // Every statement but the last only prepares the study; the row's result is whether the last
    // one is accepted.
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<bool>("lastAccepted");
    const QString report = QStringLiteral(
        "INSERT INTO Report (DrugID, AEID, SampleDateID, OrgDrugID, OrgAEID, Count, AtRisk, "
        "OrgCount, OrgAtRisk,"
        " FilePosition, BatchID) VALUES (1, 2, 3, 1, 2, 4, 100, '4', '100', 0, 1)");
    // Report's only index, Key, is not unique, so two identical rows are both kept.
    QTest::newRow("duplicate report rows are both stored") << QStringList {report, report} << true;
    QTest::newRow("second settings row with the same key refused") << QStringList {
        "INSERT INTO INISettings (FileName, Section, Tag, Value) VALUES ('DB32Api', 'Study', "
        "'Name', 'a')",
        "INSERT INTO INISettings (FileName, Section, Tag, Value) VALUES ('DB32Api', 'Study', "
        "'Name', 'b')"} << false;
    // The unique settings index treats these two keys as the same, so FileName, Section and Tag
    // are compared without regard to letter case.
    QTest::newRow("settings keys differing in letter case are one key") << QStringList {
        "INSERT INTO INISettings (FileName, Section, Tag, Value) VALUES ('DB32Api', 'Study', "
        "'Name', 'a')",
        "INSERT INTO INISettings (FileName, Section, Tag, Value) VALUES ('DB32API', 'STUDY', "
        "'name', 'b')"} << false;
    QTest::newRow("adverse event without limit")
        << QStringList {"INSERT INTO AE (Name, AliasedTo, BatchID) VALUES ('Rash', 1, 1)"} << true;
    // AliasedTo and BatchID are NOT NULL with no default, so leaving either out fails the insert.
    QTest::newRow("adverse event without AliasedTo")
        << QStringList {"INSERT INTO AE (Name, BatchID) VALUES ('Rash', 1)"} << false;
    QTest::newRow("adverse event without BatchID")
        << QStringList {"INSERT INTO AE (Name, AliasedTo) VALUES ('Rash', 1)"} << false;
    // 32 copies of é take 64 bytes in UTF-8 but are accepted: the limit of 32 counts characters,
    // not bytes.
    QTest::newRow("drug name of 32 characters") << QStringList {
        QStringLiteral("INSERT INTO Drug (Name, AliasedTo, BatchID) VALUES ('%1', 1, 1)")
            .arg(QString(32, QChar(0xE9)))} << true;
    QTest::newRow("drug name of 33 characters refused") << QStringList {
        QStringLiteral("INSERT INTO Drug (Name, AliasedTo, BatchID) VALUES ('%1', 1, 1)")
            .arg(QString(33, QLatin1Char('x')))} << false;
    // The file name is one character longer than the 12 of FileName NCHAR(12).
    QTest::newRow("settings file name of 13 characters refused") << QStringList {
        "INSERT INTO INISettings (FileName, Section, Tag, Value) VALUES ('Vigitrax.INIX', 'a', "
        "'b', 'c')"} << false;
    // A new study has no SelectionList row, so ID 7 matches nothing and the relation refuses the
    // row.
    QTest::newRow("selection of a list that does not exist refused") << QStringList {
        "INSERT INTO Selection (SelectionListID, Table1ID, Table2ID) VALUES (7, 1, "
        "1)"} << false;
}

void tst_StudySchema::constraints()
{
    QFETCH(QStringList, statements);
    QFETCH(bool, lastAccepted);
    // The condition i + 1 < size runs every statement but the last; with a single statement the
    // loop does nothing.
    for (qsizetype i = 0; i + 1 < statements.size(); ++i)
        StudySql::Run(db, statements.at(i));
    QSqlQuery query(db);
    // QSqlQuery::exec reports a refused statement by returning false, so acceptance can be
    // compared as a bool.
    QCOMPARE(query.exec(statements.last()), lastAccepted);
}

void tst_StudySchema::labJoinsOrdersAndLeavesOutOrphans()
{
    // Four reports match existing rows. Each of the last three points at an adverse event, drug or
    // date ID of 9 that does not exist.
    const QStringList fixture = {
        "INSERT INTO AE (ID, Name, AliasedTo, BatchID) VALUES (1, 'rash', 1, 1), (2, 'Nausea', 2, "
        "1)",
        "INSERT INTO Drug (ID, Name, AliasedTo, BatchID) VALUES (1, 'Zeta', 1, 1), (2, 'alpha', 2, "
        "1)",
        "INSERT INTO SampleDate (ID, Date, BatchID) VALUES (1, '2011-03-01', 1), (2, '2010-12-31', "
        "1)",
        "INSERT INTO Report (AEID, DrugID, SampleDateID, OrgDrugID, OrgAEID, Count, AtRisk, "
        "OrgCount, OrgAtRisk,"
        " FilePosition, BatchID) VALUES"
        " (1, 1, 1, 1, 1, 1, 10, '1', '10', 0, 1),"
        " (2, 1, 1, 1, 2, 2, 20, '2', '20', 0, 1),"
        " (2, 2, 1, 2, 2, 3, 30, '3', '30', 0, 1),"
        " (2, 2, 2, 2, 2, 4, 40, '4', '40', 0, 1),"
        " (9, 1, 1, 1, 9, 5, 50, '5', '50', 0, 1)," // no such adverse event
        " (1, 9, 1, 9, 1, 6, 60, '6', '60', 0, 1)," // no such drug
        " (1, 1, 9, 1, 1, 7, 70, '7', '70', 0, 1)", // no such date
    };
    for (const QString& sql : fixture)
        StudySql::Run(db, sql);
    QSqlQuery query(db);
    // The query has no ORDER BY, so the order checked below is the one the view itself gives.
    QVERIFY(query.exec(QStringLiteral("SELECT * FROM Lab")));
    const QSqlRecord record = query.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    QCOMPARE(names, (QStringList {"AEName", "DrugName", "Date", "Count", "AtRisk"}));
    QStringList rows;
    // Count and AtRisk are REAL; arg(double) writes whole values without decimals, e.g. 4 rather
    // than 4.0.
    while (query.next())
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(query.value(0).toString(), query.value(1).toString(),
                        query.value(2).toString())
                    .arg(query.value(3).toDouble())
                    .arg(query.value(4).toDouble());
    // None of the three reports with an ID of 9 appears, so the view keeps only rows whose adverse
    // event, drug and date all exist. Rows sort by adverse event, then drug, then date. alpha
    // comes before Zeta, which plain byte order would reverse, so drug names sort without regard
    // to letter case.
    QCOMPARE(rows,
        (QStringList {"Nausea|alpha|2010-12-31|4|40", "Nausea|alpha|2011-03-01|3|30",
            "Nausea|Zeta|2011-03-01|2|20", "rash|Zeta|2011-03-01|1|10"}));
}

// QTEST_GUILESS_MAIN builds a QCoreApplication, which Qt SQL needs, with no window system.
QTEST_GUILESS_MAIN(tst_StudySchema)
#include "tst_StudySchema.moc"
