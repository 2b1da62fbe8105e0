// tst_ResultTableDatabase: sort prefixes, row flags and the table list of a
// result table database.
#include "TestEnvironment.h"
#include "app/File.h"
#include "app/ResultWindowKind.h"
#include "engines/common/EngineOutputs.h"
#include "platform/ScriptedPrompts.h"
#include "results/tables/ResultTableDatabase.h"
#include "results/tables/Tablbase.h"

#include <QFile>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// Qt Test fixture: each private slot runs as one test, and each slot ending in _data supplies the
// rows that QTest feeds to its partner slot.
class tst_ResultTableDatabase : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test slot.
    void initTestCase() { TestEnvironment::init(); }

    void sortPrefix_data();
    void sortPrefix();
    void charSortCode_data();
    void charSortCode();
    void rowFlags_data();
    void rowFlags();
    void tableListLeavesOutCatalog();
    void databaseFileName_data();
    void databaseFileName();
    void lackingSizesMessage_data();
    void lackingSizesMessage();
    void stampTableDatabase();
    void stampFailures();
    void graphCountBesideTheStamp();
    void textResultFilesGoToTheirOwnStamp();
    void aResultStampReadsAsTheWindowsReadIt_data();
    void aResultStampReadsAsTheWindowsReadIt();
};

// The key is the text after the first run of blanks in the trimmed line, or the whole line if it
// has no blank. A numeric key n gives n * 10 + 20000. A letter key gives (c1 * 38 + c2) * 10,
// where c1 and c2 are the CharSortCode values of its first two characters and a missing second
// character counts as a blank (0). The largest letter value, (37 * 38 + 37) * 10 = 14430, stays
// below every numeric value that is not negative.
void tst_ResultTableDatabase::sortPrefix_data()
{
    QTest::addColumn<QString>("firstTitleLine");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<QString>("prefix");

    // Numeric keys follow every letter key: n * 10 + 20000, halves to even.
    QTest::newRow("number") << "Table 3" << true << "20030";
    // n rounds half to even before scaling: 2.5 becomes 2, giving 20020, and 3.5 becomes 4, giving
    // 20040.
    QTest::newRow("half rounds down to even") << "Table 2.5" << true << "20020";
    QTest::newRow("half rounds up to even") << "Table 3.5" << true << "20040";
    QTest::newRow("negative number") << "Table -3" << true << "19970";
    // 1276 * 10 + 20000 = 32760 is accepted; 1277 would give 32770, which TableSortPrefix refuses.
    QTest::newRow("largest number that fits") << "Table 1276" << true << "32760";
    QTest::newRow("number too large") << "Table 1277" << false << "";
    // -2001 * 10 + 20000 = -10, printed as a sign followed by five digits.
    QTest::newRow("number far below") << "Table -2001" << true << "-00010";
    // One character c sorts as c followed by a blank.
    QTest::newRow("one letter") << "Table A" << true << "00760";
    QTest::newRow("one lower-case letter") << "Table a" << true << "00760";
    // '#' takes code 1, the same as '*', so 1 * 38 * 10 = 380.
    QTest::newRow("one other character") << "Table #" << true << "00380";
    // Two characters count; the rest of the key does not.
    QTest::newRow("roman numeral") << "Table IIa" << true << "03900";
    // 'B' is 3 and '2' is 30, so (3 * 38 + 30) * 10 = 1440.
    QTest::newRow("letter and digit") << "Table B2" << true << "01440";
    QTest::newRow("only the first two count") << "Table B2 and more" << true << "01440";
    // 'É' falls under code 1 and 'a' is 2, so (38 + 2) * 10 = 400.
    QTest::newRow("accented letter is other") << "Table Éa" << true << "00400";
    // A line without a blank is its own key.
    QTest::newRow("single word") << "Results" << true << "07280";
    QTest::newRow("surrounding blanks") << "  Table   B2  " << true << "01440";
}

// The prefix text is compared only when a value exists, because dereferencing an empty optional is
// undefined.
void tst_ResultTableDatabase::sortPrefix()
{
    QFETCH(QString, firstTitleLine);
    QFETCH(bool, fits);
    QFETCH(QString, prefix);

    const std::optional<int> value = ResultTableDatabase::TableSortPrefix(firstTitleLine);
    QCOMPARE(value.has_value(), fits);
    if (fits)
        QCOMPARE(ResultTableDatabase::SortPrefixText(*value), prefix);
}

// The code depends on the first character only: a blank is 0, '*' is 1, letters are 2 to 27 in
// either case and digits are 28 to 37; an empty text gives 0. CountStars counts every '*' anywhere
// in the text.
void tst_ResultTableDatabase::charSortCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("stars");

    QTest::newRow("blank") << " x" << 0 << 0;
    QTest::newRow("A") << "A" << 2 << 0;
    QTest::newRow("z") << "zz" << 27 << 0;
    QTest::newRow("0") << "0" << 28 << 0;
    QTest::newRow("9") << "9*" << 37 << 1;
    QTest::newRow("star") << "*" << 1 << 1;
    QTest::newRow("stars apart") << "** x *" << 1 << 3;
    QTest::newRow("empty") << "" << 0 << 0;
}

void tst_ResultTableDatabase::charSortCode()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    QFETCH(int, stars);

    QCOMPARE(Tablbase::CharSortCode(text), code);
    QCOMPARE(Tablbase::CountStars(text), stars);
}

// Bit 0 holds the band bit, and a row with s stars also sets bit s. So two stars in the second
// group give 1 + 4 = 5, eight stars give 256, and nine stars give a null value.
void tst_ResultTableDatabase::rowFlags_data()
{
    QTest::addColumn<int>("bandBit");
    QTest::addColumn<int>("stars");
    QTest::addColumn<QVariant>("flags");

    QTest::newRow("first group, no mark") << 0 << 0 << QVariant(0);
    QTest::newRow("second group, no mark") << 1 << 0 << QVariant(1);
    QTest::newRow("second group, two stars") << 1 << 2 << QVariant(5);
    QTest::newRow("eight stars") << 0 << 8 << QVariant(256);
    QTest::newRow("nine stars") << 1 << 9 << QVariant();
}

// Null-ness is compared first, because toInt on a null QVariant returns 0 and would hide an
// unexpected null.
void tst_ResultTableDatabase::rowFlags()
{
    QFETCH(int, bandBit);
    QFETCH(int, stars);
    QFETCH(QVariant, flags);

    const QVariant actual = ResultTableDatabase::TableRowFlags(bandBit, stars);
    QCOMPARE(actual.isNull(), flags.isNull());
    if (!flags.isNull())
        QCOMPARE(actual.toInt(), flags.toInt());
}

// Builds the three catalog tables, a ResultStamp table and four prefixed tables in a scratch
// SQLite file. TableList must leave out Titles, Headings, Sizes and ResultStamp, and order the
// rest by name, so the five-digit prefix decides the order.
void tst_ResultTableDatabase::tableListLeavesOutCatalog()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString connection = QStringLiteral("tst_ResultTableDatabase");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(folder.filePath("inter.mdb"));
        QVERIFY(db.open());
        QVERIFY(Tablbase::CreateTitlesTable(db, "Titles"));
        QVERIFY(Tablbase::CreateHeadingsTable(db, "Headings"));
        QVERIFY(Tablbase::CreateSizesTable(db, "Sizes"));
        QSqlQuery query(db);
        // The last name contains double quotes, so creating it checks that QuoteName escapes
        // embedded quotes.
        for (const QString& name : {QStringLiteral("20010Table 1"), QStringLiteral("07281results"),
                 QStringLiteral("07280Results"), QStringLiteral("ResultStamp"),
                 QStringLiteral("00760Table \"A\". B")})
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE %1 (\"0\" SMALLINT)")
                                   .arg(ResultTableDatabase::QuoteName(name))));
        QCOMPARE(ResultTableDatabase::TableList(db),
            (QStringList {"00760Table \"A\". B", "07280Results", "07281results", "20010Table 1"}));
        // DisplayName drops the five-character sort prefix.
        QCOMPARE(ResultTableDatabase::DisplayName("07280Results"), QStringLiteral("Results"));
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// The name is trimmed, cut at its first dot and given the .mdb extension: " run.1.tbl" becomes
// "run.mdb", and a name without a dot just gains the extension.
void tst_ResultTableDatabase::databaseFileName_data()
{
    QTest::addColumn<QString>("tableFile");
    QTest::addColumn<QString>("database");

    // Each run's engine table becomes the table database its result windows show.
    QTest::newRow("intra") << QString::fromLatin1(EngineOutputs::kIntraTableFile)
                           << ResultWindowKind::Tables(RunKind::Intra).fileName();
    QTest::newRow("inter") << QString::fromLatin1(EngineOutputs::kInterTableFile)
                           << ResultWindowKind::Tables(RunKind::Inter).fileName();
    QTest::newRow("text before the first dot") << " run.1.tbl"
                                               << "run.mdb";
    QTest::newRow("no extension") << "table"
                                  << "table.mdb";
}

void tst_ResultTableDatabase::databaseFileName()
{
    QFETCH(QString, tableFile);
    QFETCH(QString, database);
    QCOMPARE(ResultTableDatabase::DatabaseFileName(tableFile), database);
}

namespace {

// A small table database as the table conversion makes one.
bool makeDatabase(const QString& file)
{
    // The file is removed first, so that tables from an earlier call on the same path are not
    // kept.
    QFile::remove(file);
    bool ok = false;
    {
        // The fixed connection name can be reused across calls because the connection is removed
        // before the function returns.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
        db.setDatabaseName(file);
        ok = db.open();
        QSqlQuery q(db);
        // The && chain stops at the first failure, so ok ends up false if the open, the create or
        // the insert fails.
        ok = ok && q.exec("CREATE TABLE Results (AE TEXT, Value REAL)")
            && q.exec("INSERT INTO Results VALUES ('Nausea', 1.5)");
        db.close();
    }
    QSqlDatabase::removeDatabase("fixture");
    return ok;
}

// Runs sql on a fresh connection and returns the first column of every row as text. A failed open
// or query is not reported and yields an empty list, and several checks below rely on that.
QStringList column(const QString& file, const QString& sql)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(sql, db);
        while (q.next())
            rows << q.value(0).toString();
        db.close();
    }
    QSqlDatabase::removeDatabase("check");
    return rows;
}

} // namespace

// The tables named as the windows show them, without their sort prefix; the
// print and the table window say it in the same words.
void tst_ResultTableDatabase::lackingSizesMessage_data()
{
    using Use = ResultTableDatabase::LackingSizesUse;
    QTest::addColumn<Use>("use");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QString>("message");
    // No tables give an empty message. Two names are joined by "and", three by commas and a final
    // "and", and the pronoun changes from "it" to "them".
    QTest::newRow("none") << Use::Printed << "/r/intra.mdb" << QStringList() << "";
    QTest::newRow("one") << Use::Printed << "/r/intra.mdb" << QStringList {"01140Table B"}
                         << "Table B cannot be printed: the table file /r/intra.mdb has no "
                            "'size' entry for it.";
    QTest::newRow("two") << Use::Printed << "/r/intra.mdb"
                         << QStringList {"01140Table B", "01150Table C"}
                         << "Table B and Table C cannot be printed: the table file "
                            "/r/intra.mdb has no 'size' entry for them.";
    // An empty file name drops the path from the sentence and leaves the rest unchanged.
    QTest::newRow("three, the file unnamed")
        << Use::Printed << "" << QStringList {"00010Table A", "01140Table B", "01150Table C"}
        << "Table A, Table B and Table C cannot be printed: the table file has no 'size' "
           "entry for them.";
    // The use picks the verb: Printed gives "printed" and Shown gives "shown".
    QTest::newRow("shown in the table window")
        << Use::Shown << "/r/intra.mdb" << QStringList {"01140Table B"}
        << "Table B cannot be shown: the table file /r/intra.mdb has no 'size' entry for it.";
}

void tst_ResultTableDatabase::lackingSizesMessage()
{
    QFETCH(ResultTableDatabase::LackingSizesUse, use);
    QFETCH(QString, file);
    QFETCH(QStringList, tables);
    QFETCH(QString, message);
    QCOMPARE(ResultTableDatabase::LackingSizesMessage(use, file, tables), message);
}

// The stamp text is the version, then "AS", then the order as two digits, so order 1 gives
// "1.0.0AS01". Stamping a second time replaces the one row instead of adding another.
void tst_ResultTableDatabase::stampTableDatabase()
{
    QTemporaryDir folder;
    const QString file = folder.filePath("inter.mdb");
    QVERIFY(makeDatabase(file));
    QVERIFY(ResultTableDatabase::StampResultFile(file, 0));
    QString version;
    int order = -1;
    QVERIFY(ResultTableDatabase::ReadResultFileStamp(file, "", version, order));
    QCOMPARE(version, QString("1.0.0"));
    QCOMPARE(order, 0);
    // Stamped again: the later stamp is the one row.
    QVERIFY(ResultTableDatabase::StampResultFile(file, 1));
    QCOMPARE(column(file, "SELECT Stamp FROM ResultStamp"), QStringList({"1.0.0AS01"}));
    QVERIFY(ResultTableDatabase::ReadResultFileStamp(file, "MDB", version, order));
    QCOMPARE(order, 1);
    // The database's own data is untouched and no connection is left.
    QCOMPARE(column(file, "SELECT AE FROM Results"), QStringList({"Nausea"}));
    // An empty connection list shows that the stamp functions remove the connections they add.
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
}

// ScriptedPrompts records the prompts raised while it exists, so the test can check that only the
// unstamped database raises one.
void tst_ResultTableDatabase::stampFailures()
{
    QTemporaryDir folder;
    ScriptedPrompts prompts;
    QString v = "unset";
    int order = 5;
    // A missing database: nothing stamped, nothing read, nothing said.
    QVERIFY(ResultTableDatabase::StampResultFile(folder.filePath("missing.mdb"), 0));
    QVERIFY(!QFile::exists(folder.filePath("missing.mdb")));
    QVERIFY(
        !ResultTableDatabase::ReadResultFileStamp(folder.filePath("missing.mdb"), "", v, order));
    QVERIFY(prompts.shown.isEmpty());
    // Something that is no database is left as it was.
    const QString broken = folder.filePath("broken.mdb");
    QVERIFY(TestEnvironment::writeFile(broken, QByteArray(4096, 'x')));
    // 4096 bytes of 'x' are not an SQLite file, so stamping fails and every byte must stay as
    // written.
    QVERIFY(!ResultTableDatabase::StampResultFile(broken, 0));
    QCOMPARE(TestEnvironment::readFile(broken), QByteArray(4096, 'x'));
    // A database without a stamp.
    const QString unstamped = folder.filePath("intra.mdb");
    QVERIFY(makeDatabase(unstamped));
    // On failure the output arguments keep their earlier values ("unset" and 5), and exactly one
    // prompt is raised, titled with the file path.
    QVERIFY(!ResultTableDatabase::ReadResultFileStamp(unstamped, "", v, order));
    QCOMPARE(v, QString("unset"));
    QCOMPARE(order, 5);
    QCOMPARE(prompts.titles(), QStringList({"Error reading file " + unstamped}));
}

// The graph count is stored with the stamp row and is believed only while the stamp it is read
// with still matches.
void tst_ResultTableDatabase::graphCountBesideTheStamp()
{
    QTemporaryDir folder;
    const QString file = folder.filePath("intra.mdb");
    const QString stamp = "1.0.0AS00";
    QVERIFY(makeDatabase(file));
    // Without a stamp row there is nothing to keep the count beside.
    QVERIFY(!ResultTableDatabase::WriteGraphCount(file, 6));
    QCOMPARE(column(file, "SELECT count(*) FROM ResultStamp"), QStringList());
    // A database stamped before the count was kept has none to read.
    QVERIFY(ResultTableDatabase::StampResultFile(file, 0));
    // A fresh stamp carries no count until WriteGraphCount adds one.
    QCOMPARE(ResultTableDatabase::ReadGraphCount(file, stamp), std::nullopt);
    QVERIFY(ResultTableDatabase::WriteGraphCount(file, 6));
    QCOMPARE(ResultTableDatabase::ReadGraphCount(file, stamp), std::optional<int>(6));
    // Written again over the column already there.
    QVERIFY(ResultTableDatabase::WriteGraphCount(file, 3));
    QCOMPARE(ResultTableDatabase::ReadGraphCount(file, stamp), std::optional<int>(3));
    // Another stamp is another run's: its count is not believed.
    QCOMPARE(ResultTableDatabase::ReadGraphCount(file, "1.0.0AS01"), std::nullopt);
    // The stamp and the data are as they were, and the window's list does not grow.
    QCOMPARE(column(file, "SELECT Stamp FROM ResultStamp"), QStringList({stamp}));
    QCOMPARE(column(file, "SELECT AE FROM Results"), QStringList({"Nausea"}));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "list");
        db.setDatabaseName(file);
        QVERIFY(db.open());
        // The count adds no table of its own, so TableList still lists only Results.
        QCOMPARE(ResultTableDatabase::TableList(db), QStringList({"Results"}));
        db.close();
    }
    QSqlDatabase::removeDatabase("list");
    // Something that is no database is left as it was; a missing one is not made.
    const QString broken = folder.filePath("inter.mdb");
    QVERIFY(TestEnvironment::writeFile(broken, QByteArray(4096, 'x')));
    // A file that is not a database refuses the write, gives no count and keeps its bytes; a
    // missing file gives no count and is not created.
    QVERIFY(!ResultTableDatabase::WriteGraphCount(broken, 6));
    QCOMPARE(ResultTableDatabase::ReadGraphCount(broken, stamp), std::nullopt);
    QCOMPARE(TestEnvironment::readFile(broken), QByteArray(4096, 'x'));
    QCOMPARE(
        ResultTableDatabase::ReadGraphCount(folder.filePath("missing.mdb"), stamp), std::nullopt);
    QVERIFY(!QFile::exists(folder.filePath("missing.mdb")));
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
}

// A text result file gets the stamp as a new first line ending in CRLF, ahead of its unchanged
// content.
void tst_ResultTableDatabase::textResultFilesGoToTheirOwnStamp()
{
    QTemporaryDir folder;
    const QString file = folder.filePath("intra.tbl");
    QVERIFY(TestEnvironment::writeFile(file, "table\r\n"));
    QVERIFY(ResultTableDatabase::StampResultFile(file, 1));
    QCOMPARE(TestEnvironment::readFile(file), QByteArray("1.0.0AS01\r\ntable\r\n"));
    QString version;
    int order = -1;
    QVERIFY(ResultTableDatabase::ReadResultFileStamp(file, "", version, order));
    QCOMPARE(order, 1);
}

// What passes for a result stamp is what the result windows read, to the same version and sort
// order: the stamp as written, its signature in either case, and the older layout without a
// signature; no other two letters, nor a text the reader would take for no stamp.
void tst_ResultTableDatabase::aResultStampReadsAsTheWindowsReadIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stamp");
    QTest::addColumn<QString>("version"); // as the windows read it, when a stamp
    QTest::addColumn<int>("sortOrder");
    // A tab-separated suffix after the stamp still reads as a stamp.
    const QString owner = QStringLiteral("\t{AAAAAAAA-0000-0000-0000-000000000001}\ta.vxs");
    QTest::newRow("as written") << "1.0.0AS01" << true << "1.0.0" << 1;
    QTest::newRow("with its study") << "1.0.0AS00" + owner << true << "1.0.0" << 0;
    QTest::newRow("signature in lower case") << "1.0.0as01" << true << "1.0.0" << 1;
    // In the older layout the last two digits are the sort order: "1.001" reads as version 1.0
    // with order 1, and "1.000" as order 0.
    QTest::newRow("older layout, by drug") << "1.001" << true << "1.0" << 1;
    QTest::newRow("older layout, by adverse event") << "1.000" << true << "1.0" << 0;
    QTest::newRow("two other letters") << "1.0.0XY01" << false << "" << 0;
    QTest::newRow("another version") << "2.0.0AS00" << false << "" << 0;
    QTest::newRow("older layout of another version") << "2.101" << false << "" << 0;
    // "1.00" is one digit short of the older layout, so it is not a stamp.
    QTest::newRow("older layout cut short") << "1.00" << false << "" << 0;
    QTest::newRow("an engine's first line") << " 1" << false << "" << 0;
}

// ReadStamp is asked only about texts that IsResultStamp accepts, so the two readers must agree on
// every accepted text.
void tst_ResultTableDatabase::aResultStampReadsAsTheWindowsReadIt()
{
    QFETCH(QString, text);
    QFETCH(bool, stamp);
    QFETCH(QString, version);
    QFETCH(int, sortOrder);
    QCOMPARE(ResultTableDatabase::IsResultStamp(text), stamp);
    if (!stamp)
        return;
    const std::optional<File::StampRead> read = File::ReadStamp(text);
    QVERIFY(read);
    QCOMPARE(read->version, version);
    QCOMPARE(read->sortOrder, sortOrder);
}

QTEST_GUILESS_MAIN(tst_ResultTableDatabase)
#include "tst_ResultTableDatabase.moc"
