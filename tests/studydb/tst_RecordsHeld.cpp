// tst_RecordsHeld: the look at how many of a file's records the study holds,
// from a sample of its lines: whether the file's records were counted or only
// estimated, which decides whether the question gives their total as a count
// or as "about"; and which of the records not held correct a report of the
// study.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "import/RecordSample.h"
#include "import/clsMergeFormat.h"
#include "studydb/SqliteStatement.h"
#include "studydb/merge/RecordsHeld.h"

#include <QLocale>
#include <QScopeGuard>
#include <QTest>

class tst_RecordsHeld : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void recordsAreCountedOnlyWhenEveryLineLookedAtIsOne_data();
    void recordsAreCountedOnlyWhenEveryLineLookedAtIsOne();
    void aRecordOfAHeldDayWithOtherCountsIsACorrection_data();
    void aRecordOfAHeldDayWithOtherCountsIsACorrection();
};

namespace {

clsMergeFormat csvFormat()
{
    clsMergeFormat format;
    format.Delimited = true;
    format.Delimiter = QStringLiteral(",");
    format.DateFormat = 5;
    for (int position = 1; position <= clsMergeFormat::FieldCount; ++position)
        format.Field(position).Entry = position;
    return format;
}

} // namespace

void tst_RecordsHeld::recordsAreCountedOnlyWhenEveryLineLookedAtIsOne_data()
{
    QTest::addColumn<int>("lines");         // the file's lines, each another
    QTest::addColumn<int>("noRecordEvery"); // every n-th line is no record; 0 for none
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("counted");
    QTest::addColumn<QString>("total"); // how the question gives the file's records
    // A file of at most the sample's size is looked at whole: counted, whatever it holds.
    QTest::newRow("a small file, every line a record")
        << 100 << 0 << true << true << " of the 100 records of the file ";
    QTest::newRow("a small file with lines that are no records")
        << 100 << 4 << true << true << " of the 75 records of the file ";
    // A larger file is sampled: its records are as many as its lines only when every line
    // sampled is one; otherwise their number is an estimate, told with "about".
    QTest::newRow("a large file, every line a record")
        << 10000 << 0 << false << true << " of the 10000 records of the file ";
    QTest::newRow("a large file with lines that are no records")
        << 10000 << 4 << false << false << " of the records of the file f.csv, about ";
}

// Records counted are told as a count, records estimated from the sample as "about" so many:
// the look says which, not the caller.
void tst_RecordsHeld::recordsAreCountedOnlyWhenEveryLineLookedAtIsOne()
{
    QFETCH(int, lines);
    QFETCH(int, noRecordEvery);
    QFETCH(bool, exact);
    QFETCH(bool, counted);
    QFETCH(QString, total);
    QLocale::setDefault(QLocale::c());
    StudyFixture study;
    const qint32 rash = study.addAE(QStringLiteral("Rash"), false);
    const qint32 aspirin = study.addDrug(QStringLiteral("Aspirin"), false, false, false);
    // The study holds the file's first ten records.
    for (int i = 1; i <= 10; ++i)
        study.addReport(rash, aspirin, QDate(2001, 1, 15), i, 100);

    RecordSample sample;
    for (int i = 1; i <= lines; ++i)
        sample.add(noRecordEvery > 0 && i % noRecordEvery == 0
                ? QByteArray("line ") + QByteArray::number(i) + " is no record"
                : QByteArray("Rash,Aspirin,") + QByteArray::number(i) + ",100,01/15/2001");
    const RecordsHeld::Look look = RecordsHeld::Find(
        SqliteStatement::handleOf(study.db()->connection()), sample, csvFormat());
    QCOMPARE(look.exact, exact);
    QCOMPARE(look.recordsCounted, counted);
    if (counted)
        QCOMPARE(look.records, qint64(noRecordEvery > 0 ? lines - lines / noRecordEvery : lines));
    const QString statement = RecordsHeld::Statement(QStringLiteral("f.csv"), look);
    QVERIFY2(statement.contains(total), qPrintable(statement));
}

void tst_RecordsHeld::aRecordOfAHeldDayWithOtherCountsIsACorrection_data()
{
    // The study holds "Rash,Aspirin,3,100,01/15/2001" and "Rash,Ibuprofen,3,100,01/16/2001".
    QTest::addColumn<QStringList>("lines"); // the file's
    QTest::addColumn<bool>("indexed");      // the study has its report index
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("corrected");
    QTest::addColumn<int>("inFile"); // the study's reports of a day the file has a record of
    QTest::newRow("the count corrected")
        << QStringList {"Rash,Aspirin,4,100,01/15/2001"} << true << 0 << 1 << 1;
    QTest::newRow("the count at risk corrected")
        << QStringList {"Rash,Aspirin,3,90,01/15/2001"} << true << 0 << 1 << 1;
    QTest::newRow("the count corrected, no report index")
        << QStringList {"Rash,Aspirin,4,100,01/15/2001"} << false << 0 << 1 << 1;
    // A file that holds the study's record as well holds a second report of the day.
    QTest::newRow("the record held, another count beside it")
        << QStringList {"Rash,Aspirin,4,100,01/15/2001", "Rash,Aspirin,3,100,01/15/2001"} << true
        << 1 << 0 << 1;
    // One report corrected once, however many records of its day the file holds.
    QTest::newRow("two other counts of one report")
        << QStringList {"Rash,Aspirin,4,100,01/15/2001", "Rash,Aspirin,5,100,01/15/2001"} << true
        << 0 << 1 << 1;
    QTest::newRow("another day") << QStringList {"Rash,Aspirin,4,100,01/16/2001"} << true << 0 << 0
                                 << 0;
    QTest::newRow("another drug") << QStringList {"Rash,Ibuprofen,4,100,01/15/2001"} << true << 0
                                  << 0 << 0;
}

// A record of the file not held that shares its adverse event, drug and day
// with a report of the study no record of the file holds corrects it; the
// study's reports of a day the file has are told by the merge they came by.
void tst_RecordsHeld::aRecordOfAHeldDayWithOtherCountsIsACorrection()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, indexed);
    QFETCH(int, held);
    QFETCH(int, corrected);
    QFETCH(int, inFile);
    StudyFixture study;
    const qint32 rash = study.addAE(QStringLiteral("Rash"), false);
    const qint32 aspirin = study.addDrug(QStringLiteral("Aspirin"), false, false, false);
    const qint32 ibuprofen = study.addDrug(QStringLiteral("Ibuprofen"), false, false, false);
    study.addReport(rash, aspirin, QDate(2001, 1, 15), 3, 100);
    study.addReport(rash, ibuprofen, QDate(2001, 1, 16), 3, 100);
    sqlite3* handle = SqliteStatement::handleOf(study.db()->connection());
    if (!indexed)
        SqliteStatement::exec(handle, "DROP INDEX \"Key\"");
    const qint64 batch = [handle] {
        SqliteStatement first(handle, "SELECT \"BatchID\" FROM \"Report\" ORDER BY \"ID\"");
        return first.step() ? first.intAt(0) : -1;
    }();

    RecordSample sample;
    for (const QString& line : std::as_const(lines))
        sample.add(line.toUtf8());
    const RecordsHeld::Look look = RecordsHeld::Find(handle, sample, csvFormat());
    QVERIFY(look.exact);
    QCOMPARE(look.held, qint64(held));
    QCOMPARE(look.corrected, qint64(corrected));
    QCOMPARE(look.inFileByMerge.value(qint32(batch)), qint64(inFile));
}

QTEST_GUILESS_MAIN(tst_RecordsHeld)
#include "tst_RecordsHeld.moc"
