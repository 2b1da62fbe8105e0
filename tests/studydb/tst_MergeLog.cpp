// Tests of what the merge log tells of a file merged before: a file that
// begins with lines the study holds the records of already is found by its
// content, under any name, however many lines follow them (a report file
// that grew, a last line that got its end or was still being written); a
// continuation file the merge made and no merge has read is not; nor is a
// file changed since, a merge undone or deleted, or one that gave no record. The records a merge
// holds come from its log, with no read of the reports, and are counted in them for merges logged
// before the log kept them.
#include "MergeTestSupport.h"
#include "SqliteSteps.h"
#include "TestEnvironment.h"
#include "app/TypedDate.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudySchema.h"
#include "studydb/clsDB32API.h"
#include "studydb/merge/MergeLog.h"
#include "studydb/merge/MergeOverlap.h"
#include "studydb/merge/RecordsHeld.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace MergeTests;

namespace {

const QByteArray ThreeRecords = "A,D,1,2,01/01/2001\nB,D,1,2,01/02/2001\nC,D,1,2,01/03/2001\n";

} // namespace

class tst_MergeLog : public QObject, private MergeStudy {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void earlierMergeOf_data();
    void earlierMergeOf();
    void theRecordsHeldComeFromTheLog();
    void questionNamesWhenAndWhat_data();
    void questionNamesWhenAndWhat();
    void questionCountsTheMergesAfterTheFirst_data();
    void questionCountsTheMergesAfterTheFirst();
    void recordsHeldQuestionNamesEachFileOnce_data();
    void recordsHeldQuestionNamesEachFileOnce();
    void theLinesThatFollowSayHowManyCameFromTheFileNamed_data();
    void theLinesThatFollowSayHowManyCameFromTheFileNamed();
    void overlapAnswersSayAboutOnlyOfEstimates_data();
    void overlapAnswersSayAboutOnlyOfEstimates();
    void overlapQuestionNamesTheFileItselfAsItsMerge_data();
    void overlapQuestionNamesTheFileItselfAsItsMerge();
    void answersHoldForTheContinuationFile_data();
    void answersHoldForTheContinuationFile();
};

void tst_MergeLog::initTestCase()
{
    TestEnvironment::init();
}

void tst_MergeLog::init()
{
    QVERIFY(freshStudy());
}

void tst_MergeLog::earlierMergeOf_data()
{
    // What happens before the file "asked" is looked up, as words:
    // "merge" merges reports.csv, "keep N" merges it with a kept cancel
    // before line N, "undo" with an undone one; "copy" copies it to
    // copy.csv, "grown copy" copies it there with a line more (a line end
    // first, where its last line has none); "change" writes one of its lines
    // over, "grow" adds a line; "unended" writes it without the last line's
    // end, and "end it" adds that end and a line more; "being written"
    // writes it as a program still writing its last line left it, and
    // "finish" writes the rest of that line and one more; "repeating" writes
    // it with its first two lines twice; "continue" merges the continuation
    // file REPORTS.DAT, "empty continuation" empties it and "remove
    // continuation" removes it; "delete" deletes every report, "delete one" the
    // first, "delete A" those of the adverse event A with Delete Records;
    // "bad" makes reports.csv lines that all fail; "uncounted" leaves the
    // merges so far without their count of records, as an earlier version
    // logged them, and "old study" makes the study one of that version,
    // without the column that keeps it.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("records"); // of every merge of its lines; -1: no earlier merge is found
    QTest::addColumn<bool>("whole");  // the earlier merge read its file to the end
    QTest::addColumn<int>("linesAfter");
    QTest::addColumn<int>("times");
    QTest::addColumn<QString>("continuation"); // named by the earlier merge

    QTest::newRow("never merged") << QStringList {} << "reports.csv" << -1 << true << 0 << 0 << "";
    QTest::newRow("merged once") << QStringList {"merge"} << "reports.csv" << 3 << true << 0 << 1
                                 << "";
    QTest::newRow("merged twice") << QStringList {"merge", "merge"} << "reports.csv" << 6 << true
                                  << 0 << 2 << "";
    QTest::newRow("a copy under another name")
        << QStringList {"merge", "copy"} << "copy.csv" << 3 << true << 0 << 1 << "";
    QTest::newRow("its first part, after a kept cancel")
        << QStringList {"keep 3"} << "reports.csv" << 2 << false << 1 << 1 << "REPORTS.DAT";
    // One that holds no line holds none of the lines that follow: not named.
    QTest::newRow("its first part, its continuation file empty")
        << QStringList {"keep 3", "empty continuation"} << "reports.csv" << 2 << false << 1 << 1
        << "";
    QTest::newRow("its first part, its continuation file gone")
        << QStringList {"keep 3", "remove continuation"} << "reports.csv" << 2 << false << 1 << 1
        << "";
    QTest::newRow("a continuation file not merged yet")
        << QStringList {"keep 3"} << "REPORTS.DAT" << -1 << true << 0 << 0 << "";
    // The continuation file begins with the very lines the merge read.
    QTest::newRow("a continuation file not merged yet that begins as its file")
        << QStringList {"repeating", "keep 3"} << "REPORTS.DAT" << -1 << true << 0 << 0 << "";
    QTest::newRow("a continuation file merged once")
        << QStringList {"keep 3", "continue"} << "REPORTS.DAT" << 1 << true << 0 << 1 << "";
    QTest::newRow("a file grown since")
        << QStringList {"merge", "grow"} << "reports.csv" << 3 << true << 1 << 1 << "";
    // A report file that grew, saved under another name.
    QTest::newRow("a file grown since, under another name")
        << QStringList {"merge", "grown copy"} << "copy.csv" << 3 << true << 1 << 1 << "";
    QTest::newRow("the part a kept cancel read, under another name") << QStringList {
        "keep 3", "grown copy"} << "copy.csv" << 2 << false << 2 << 1 << "REPORTS.DAT";
    QTest::newRow("a last line without its end, ended since")
        << QStringList {"unended", "merge", "end it"} << "reports.csv" << 3 << true << 1 << 1 << "";
    QTest::newRow("a last line without its end, ended under another name")
        << QStringList {"unended", "merge", "grown copy"} << "copy.csv" << 3 << true << 1 << 1
        << "";
    QTest::newRow("a last line still being written, finished since")
        << QStringList {"being written", "merge", "finish"} << "reports.csv" << 2 << true << 1 << 1
        << "";
    QTest::newRow("a line changed since")
        << QStringList {"merge", "change"} << "reports.csv" << -1 << true << 0 << 0 << "";
    QTest::newRow("an undone merge")
        << QStringList {"undo"} << "reports.csv" << -1 << true << 0 << 0 << "";
    QTest::newRow("its records deleted since")
        << QStringList {"merge", "delete"} << "reports.csv" << -1 << true << 0 << 0 << "";
    QTest::newRow("no record merged")
        << QStringList {"bad", "merge"} << "reports.csv" << -1 << true << 0 << 0 << "";
    QTest::newRow("one of its records deleted since")
        << QStringList {"merge", "delete one"} << "reports.csv" << 2 << true << 0 << 1 << "";
    QTest::newRow("one of its records deleted with Delete Records")
        << QStringList {"merge", "delete A"} << "reports.csv" << 2 << true << 0 << 1 << "";
    QTest::newRow("merged twice, a record of each deleted with Delete Records")
        << QStringList {"merge", "merge", "delete A"} << "reports.csv" << 4 << true << 0 << 2 << "";
    QTest::newRow("logged uncounted")
        << QStringList {"merge", "uncounted"} << "reports.csv" << 3 << true << 0 << 1 << "";
    QTest::newRow("logged uncounted, one record deleted since")
        << QStringList {"merge", "uncounted", "delete one"} << "reports.csv" << 2 << true << 0 << 1
        << "";
    QTest::newRow("logged uncounted, its records deleted since")
        << QStringList {"merge", "uncounted", "delete"} << "reports.csv" << -1 << true << 0 << 0
        << "";
    QTest::newRow("an old study, one record deleted since")
        << QStringList {"merge", "old study", "delete one"} << "reports.csv" << 2 << true << 0 << 1
        << "";
    QTest::newRow("an old study merged into again")
        << QStringList {"merge", "old study", "merge", "delete one"} << "reports.csv" << 5 << true
        << 0 << 2 << "";
}

void tst_MergeLog::earlierMergeOf()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, asked);
    QFETCH(int, records);
    QFETCH(bool, whole);
    QFETCH(int, linesAfter);
    QFETCH(int, times);
    QFETCH(QString, continuation);

    const QString file = writeImport(QStringLiteral("reports.csv"), ThreeRecords);
    const QByteArray another = "E,D,1,2,01/04/2001\n";
    for (const QString& step : steps) {
        if (step == QLatin1String("merge")) {
            merge(*db, file);
        } else if (step.startsWith(QLatin1String("keep "))) {
            merge(*db, file, step.mid(5).toInt(), 1);
        } else if (step == QLatin1String("undo")) {
            merge(*db, file, 3, 2);
        } else if (step == QLatin1String("copy")) {
            QVERIFY(QFile::copy(file, work.file(QStringLiteral("copy.csv"))));
        } else if (step == QLatin1String("grown copy")) {
            const QByteArray bytes = TestEnvironment::readFile(file);
            QVERIFY(TestEnvironment::writeFile(work.file(QStringLiteral("copy.csv")),
                bytes + (bytes.endsWith('\n') ? "" : "\r\n") + another));
        } else if (step == QLatin1String("change")) {
            QVERIFY(TestEnvironment::writeFile(
                file, "A,D,1,2,01/01/2001\nB,D,7,2,01/02/2001\nC,D,1,2,01/03/2001\n"));
        } else if (step == QLatin1String("grow")) {
            QVERIFY(TestEnvironment::writeFile(file, ThreeRecords + another));
        } else if (step == QLatin1String("unended")) {
            QVERIFY(TestEnvironment::writeFile(file, ThreeRecords.chopped(1)));
        } else if (step == QLatin1String("end it")) {
            QVERIFY(TestEnvironment::writeFile(file, ThreeRecords + another));
        } else if (step == QLatin1String("being written")) {
            QVERIFY(TestEnvironment::writeFile(file, ThreeRecords.chopped(5)));
        } else if (step == QLatin1String("finish")) {
            QVERIFY(TestEnvironment::writeFile(file, ThreeRecords + another));
        } else if (step == QLatin1String("repeating")) {
            QVERIFY(TestEnvironment::writeFile(file,
                "A,D,1,2,01/01/2001\nB,D,1,2,01/02/2001\nA,D,1,2,01/01/2001\n"
                "B,D,1,2,01/02/2001\nC,D,1,2,01/03/2001\n"));
        } else if (step == QLatin1String("continue")) {
            merge(*db, work.file(QStringLiteral("REPORTS.DAT")));
        } else if (step == QLatin1String("empty continuation")) {
            QVERIFY(TestEnvironment::writeFile(work.file(QStringLiteral("REPORTS.DAT")), {}));
        } else if (step == QLatin1String("remove continuation")) {
            QVERIFY(QFile::remove(work.file(QStringLiteral("REPORTS.DAT"))));
        } else if (step == QLatin1String("delete")) {
            QSqlQuery remove(db->connection());
            QVERIFY(remove.exec(QStringLiteral("DELETE FROM \"Report\"")));
        } else if (step == QLatin1String("delete A")) {
            qint32 deleted = 0;
            RecordFilter filter;
            filter.adverseEvents = QStringList {QStringLiteral("A")};
            QVERIFY(!db->DeleteRecords(filter, deleted, true));
            QVERIFY(deleted > 0);
        } else if (step == QLatin1String("delete one")) {
            QSqlQuery remove(db->connection());
            QVERIFY(remove.exec(QStringLiteral(
                "DELETE FROM \"Report\" WHERE \"ID\" = (SELECT MIN(\"ID\") FROM \"Report\")")));
        } else if (step == QLatin1String("uncounted")) {
            QSqlQuery forget(db->connection());
            QVERIFY(forget.exec(QStringLiteral("UPDATE \"Edits\" SET \"RecordsHeld\" = NULL")));
        } else if (step == QLatin1String("old study")) {
            // SQLite checks the view anew as a column goes, and refuses its
            // nested joins: it goes and comes back around.
            QSqlQuery older(db->connection());
            for (const QString& sql : {QStringLiteral("DROP TRIGGER \"Report_RecordsHeld\""),
                     QStringLiteral("DROP VIEW \"Lab\""),
                     QStringLiteral("ALTER TABLE \"Edits\" DROP COLUMN \"RecordsHeld\""),
                     StudySchema::LabViewStatement()})
                QVERIFY2(older.exec(sql), qPrintable(older.lastError().text()));
        } else if (step == QLatin1String("bad")) {
            QVERIFY(TestEnvironment::writeFile(file, "bad 1\nbad 2\n"));
        }
    }

    const std::optional<MergeLog::EarlierMerge> earlier = db->EarlierMerge(work.file(asked));
    QCOMPARE(earlier.has_value(), records >= 0);
    if (!earlier)
        return;
    QCOMPARE(earlier->records, qint64(records));
    QCOMPARE(earlier->whole, whole);
    QCOMPARE(earlier->linesAfter, qint64(linesAfter));
    QCOMPARE(earlier->times, times);
    QCOMPARE(earlier->date, QDate::currentDate());
    QCOMPARE(earlier->mergedAs, asked == QLatin1String("REPORTS.DAT") ? work.file(asked) : file);
    QCOMPARE(earlier->continuation, continuation.isEmpty() ? QString() : work.file(continuation));
}

// The question's count of what an earlier merge holds reads its log, not the
// study's reports: SQLite takes fewer steps for it than the study has reports.
void tst_MergeLog::theRecordsHeldComeFromTheLog()
{
    constexpr int Reports = 3000;
    QByteArray lines;
    for (int line = 0; line < Reports; ++line)
        lines += "AE" + QByteArray::number(line % 30) + ",D,1,2,01/01/2001\n";
    const QString file = writeImport(QStringLiteral("many.csv"), lines);
    merge(*db, file);
    QCOMPARE(count(*db, QStringLiteral("Report")), Reports);

    std::optional<MergeLog::EarlierMerge> earlier;
    qint64 steps = 0;
    {
        SqliteSteps counted(SqliteStatement::handleOf(db->connection()));
        earlier = db->EarlierMerge(file);
        steps = counted.count();
    }
    QVERIFY(earlier.has_value());
    QCOMPARE(earlier->records, qint64(Reports));
    QVERIFY2(steps < Reports, qPrintable(QString::number(steps)));
}

void tst_MergeLog::questionNamesWhenAndWhat_data()
{
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("mergedAs");
    QTest::addColumn<int>("linesAfter");
    QTest::addColumn<QString>("continuation");
    QTest::addColumn<QString>("text"); // {date}: the day, as the desktop shows it
    QTest::newRow("the whole file")
        << true << "/data/big.dat" << 0 << ""
        << "The file /data/big.dat was merged into this study before, on {date}: the study holds "
           "the 50,000 records it gave.\r\nMerging it again adds these records a second "
           "time.\r\n\r\nMerge the file again?";
    QTest::newRow("under another name")
        << true << "/data/old.dat" << 0 << ""
        << "The file /data/big.dat was merged into this study before (as /data/old.dat), on "
           "{date}: the study holds the 50,000 records it gave.\r\nMerging it again adds these "
           "records a second time.\r\n\r\nMerge the file again?";
    // With lines after the part merged before, those lines alone may be merged.
    QTest::newRow("its first part")
        << false << "/data/big.dat" << 1200 << "/data/BIG.DAT"
        << "The first part of the file /data/big.dat was merged into this study before, on "
           "{date}: the study holds the 50,000 records it gave. 1,200 lines follow the part "
           "merged before.\r\nMerging it again adds the records of that part a second time. "
           "The continuation file /data/BIG.DAT holds the lines that follow that part too: merge "
           "either it or those lines, not both.\r\n\r\nYes merges the whole file again.\r\nNo "
           "merges only the 1,200 lines that "
           "follow that part, from line 3,001 on.\r\nCancel merges nothing.";
    QTest::newRow("the whole of another file, grown since")
        << true << "/data/old.dat" << 500 << ""
        << "The file /data/big.dat begins with the whole of the file /data/old.dat, which was "
           "merged into this study on {date}: the study holds the 50,000 records it gave. 500 "
           "lines follow the part merged before.\r\nMerging it adds the records of that part a "
           "second time.\r\n\r\nYes merges the whole file.\r\nNo merges only the 500 lines "
           "that follow that part, from line 3,001 on.\r\nCancel merges nothing.";
    QTest::newRow("the first part of another file")
        << false << "/data/old.dat" << 1 << "/data/OLD.DAT"
        << "The file /data/big.dat begins with the first part of the file /data/old.dat, which "
           "was merged into this study on {date}: the study holds the 50,000 records it gave. 1 "
           "line follows the part merged before.\r\nMerging it adds the records of that part a "
           "second time.\r\n\r\nYes merges the whole file.\r\nNo merges only the line that "
           "follows that part, line 3,001.\r\nCancel merges nothing.";
}

void tst_MergeLog::questionNamesWhenAndWhat()
{
    QFETCH(bool, whole);
    QFETCH(QString, mergedAs);
    QFETCH(int, linesAfter);
    QFETCH(QString, continuation);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDate day(2026, 12, 15);
    const MergeLog::EarlierMerge earlier {
        7, day, mergedAs, 50000, whole, linesAfter, continuation, 1, 0, {}, 3000};
    QCOMPARE(MergeLog::Question(QStringLiteral("/data/big.dat"), earlier),
        text.replace(QStringLiteral("{date}"), TypedDate::ShortText(day)));
}

// A year of monthly extracts, each beginning with the month before and
// merged for the lines that follow it: the question names the merge of the
// file's first lines and counts the rest, however many there were; two are
// both named.
void tst_MergeLog::questionCountsTheMergesAfterTheFirst_data()
{
    QTest::addColumn<int>("months"); // merges of the lines, the first of the file's first lines
    QTest::addColumn<QString>("held");
    QTest::newRow("two") << 2
                         << "100 from the file /data/m01.csv, merged on {date 1}; 10 from its "
                            "lines from line 101 on, merged as /data/m02.csv on {date 2}";
    QTest::newRow("three") << 3
                           << "100 from the file /data/m01.csv, merged on {date 1}; 20 from 2 "
                              "more merges of its lines, the latest on {date 3}";
    QTest::newRow("a year") << 11
                            << "100 from the file /data/m01.csv, merged on {date 1}; 100 from "
                               "10 more merges of its lines, the latest on {date 11}";
}

void tst_MergeLog::questionCountsTheMergesAfterTheFirst()
{
    QFETCH(int, months);
    QFETCH(QString, held);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto cLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    const auto day = [](int month) { return QDate(2026, month, 5); };
    MergeLog::EarlierMerge earlier;
    earlier.batchID = months;
    earlier.date = day(months);
    earlier.mergedAs = QStringLiteral("/data/m%1.csv").arg(months, 2, 10, QLatin1Char('0'));
    earlier.linesAfter = 10;
    earlier.times = 0;
    earlier.linesBefore = 100 + 10 * (months - 1);
    for (int month = 1; month <= months; ++month) {
        const qint64 records = month == 1 ? 100 : 10;
        earlier.records += records;
        earlier.parts << MergeLog::MergedPart {month, day(month),
            QStringLiteral("/data/m%1.csv").arg(month, 2, 10, QLatin1Char('0')), records,
            month == 1 ? 0 : 1000 + month, 2000 + month, month == 1 ? 0 : 100 + 10 * (month - 2)};
    }
    for (int month = months; month >= 1; --month)
        held.replace(QStringLiteral("{date %1}").arg(month), TypedDate::ShortText(day(month)));
    const QString question = MergeLog::Question(QStringLiteral("/data/m12.csv"), earlier);
    const QString expected = QStringLiteral("The file /data/m12.csv begins with the whole of the "
                                            "file %1, which was merged into this study on %2: the "
                                            "study holds %3 records of that part: %4. 10 lines "
                                            "follow the part merged before.\r\n")
                                 .arg(earlier.mergedAs, TypedDate::ShortText(earlier.date),
                                     QLocale().toString(earlier.records), held);
    QVERIFY2(question.startsWith(expected), qPrintable(question));
}

// The look at the records a file shares with the study names the file they
// came from once, and says "about" of what a sample counted.
void tst_MergeLog::recordsHeldQuestionNamesEachFileOnce_data()
{
    QTest::addColumn<QString>("mergedAs");
    QTest::addColumn<bool>("exact");   // every line of the file looked up
    QTest::addColumn<bool>("counted"); // the file's records counted (every line sampled a record)
    QTest::addColumn<int>("fromIt");   // of the 9 held, those the merge named gave
    QTest::addColumn<QString>("text"); // {date}: the day, as the desktop shows it
    QTest::newRow("most from another file")
        << "/data/oct.csv" << true << true << 7
        << "The study already holds 9 of the 10 records of the file /data/nov.csv, most of them "
           "from the file /data/oct.csv, which was merged into this study on {date}.";
    QTest::newRow("all from another file")
        << "/data/oct.csv" << true << true << 9
        << "The study already holds 9 of the 10 records of the file /data/nov.csv, all of them "
           "from the file /data/oct.csv, which was merged into this study on {date}.";
    QTest::newRow("most from the same file, written over since")
        << "/data/nov.csv" << true << true << 7
        << "The study already holds 9 of the 10 records of the file /data/nov.csv, most of them "
           "from its merge into this study on {date}.";
    QTest::newRow("all from the same file, written over since")
        << "/data/nov.csv" << true << true << 9
        << "The study already holds 9 of the 10 records of the file /data/nov.csv, all of them "
           "from its merge into this study on {date}.";
    QTest::newRow("counted in a sample, of no merge")
        << "" << false << false << 0
        << "The study already holds about 9 of the records of the file /data/nov.csv, about 10 "
           "in all. (Counted in a sample of 4,096 of its lines.)";
    QTest::newRow("held counted in a sample, every line a record")
        << "" << false << true << 0
        << "The study already holds about 9 of the 10 records of the file /data/nov.csv. "
           "(Counted in a sample of 4,096 of its lines.)";
}

void tst_MergeLog::recordsHeldQuestionNamesEachFileOnce()
{
    QFETCH(QString, mergedAs);
    QFETCH(bool, exact);
    QFETCH(bool, counted);
    QFETCH(int, fromIt);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto cLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    const QDate day(2026, 12, 15);
    RecordsHeld::Look look;
    look.records = 10;
    look.held = 9;
    if (fromIt > 0) {
        look.mostFrom = 4;
        look.heldByMerge.insert(4, fromIt);
        if (fromIt < look.held)
            look.heldByMerge.insert(5, look.held - fromIt);
    }
    look.exact = exact;
    look.recordsCounted = counted;
    look.sampled = 4096;
    look.mergedAs = mergedAs;
    look.mergedOn = day;
    const QString question = RecordsHeld::Question(QStringLiteral("/data/nov.csv"), look);
    const QString expected = text.replace(QStringLiteral("{date}"), TypedDate::ShortText(day));
    QVERIFY2(question.startsWith(expected + QStringLiteral("\r\nMerging it adds")),
        qPrintable(question));
}

// The records of the lines that follow a part merged before, held by another
// road, are said to come from the file named: all of them, or most.
void tst_MergeLog::theLinesThatFollowSayHowManyCameFromTheFileNamed_data()
{
    QTest::addColumn<int>("heldAfter");
    QTest::addColumn<bool>("allFrom");
    QTest::addColumn<QString>("text");
    QTest::newRow("all") << 40 << true
                         << "The study holds 40 records of the lines that follow as well, all of "
                            "them from the file /data/oct.DAT, merged on {date}: merging them "
                            "adds them a second time too.";
    QTest::newRow("most") << 40 << false
                          << "The study holds 40 records of the lines that follow as well, most "
                             "of them from the file /data/oct.DAT, merged on {date}: merging them "
                             "adds them a second time too.";
    QTest::newRow("one") << 1 << true
                         << "The study holds 1 record of the lines that follow as well, from the "
                            "file /data/oct.DAT, merged on {date}: merging it adds it a second "
                            "time too.";
}

void tst_MergeLog::theLinesThatFollowSayHowManyCameFromTheFileNamed()
{
    QFETCH(int, heldAfter);
    QFETCH(bool, allFrom);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto cLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    const QDate day(2026, 12, 15);
    MergeLog::EarlierMerge earlier;
    earlier.batchID = 7;
    earlier.date = day;
    earlier.mergedAs = QStringLiteral("/data/sep.csv");
    earlier.records = 100;
    earlier.linesBefore = 100;
    earlier.linesAfter = 50;
    earlier.heldAfter = heldAfter;
    earlier.heldAfterFrom = QStringLiteral("/data/oct.DAT");
    earlier.heldAfterAllFrom = allFrom;
    earlier.heldAfterOn = day;
    const QString question = MergeLog::Question(QStringLiteral("/data/nov.csv"), earlier);
    QVERIFY2(question.contains(text.replace(QStringLiteral("{date}"), TypedDate::ShortText(day))),
        qPrintable(question));
}

// A file that holds most of earlier merges names each: another file by its
// name, its own earlier merges (cut short and continued, say) as its merges,
// never as a file that holds most of itself.
void tst_MergeLog::overlapQuestionNamesTheFileItselfAsItsMerge_data()
{
    QTest::addColumn<QStringList>("mergedAs"); // the earlier merges' files, 400 and 600 records
    QTest::addColumn<QString>("text");         // {date}: the day, as the desktop shows it
    QTest::newRow("another file")
        << QStringList {"/data/oct.csv"}
        << "The file /data/nov.csv holds most of the records of the file /data/oct.csv, merged "
           "into this study on {date} (400 records).";
    QTest::newRow("its own merge and its continuation")
        << QStringList {"/data/nov.csv", "/data/NOV.DAT"}
        << "The file /data/nov.csv holds most of the records of its merge into this study on "
           "{date} (400 records); of the file /data/NOV.DAT, merged into this study on {date} "
           "(600 records).";
}

void tst_MergeLog::overlapQuestionNamesTheFileItselfAsItsMerge()
{
    QFETCH(QStringList, mergedAs);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto cLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    const QDate day(2026, 12, 15);
    QList<MergeOverlap::Merge> held;
    for (qsizetype i = 0; i < mergedAs.size(); ++i)
        held << MergeOverlap::Merge {qint32(i + 1), mergedAs[i], day, i == 0 ? 400 : 600};
    RecordsHeld::Look look;
    look.records = look.held = 1000;
    look.exact = true;
    const QString question = MergeOverlap::Question(QStringLiteral("/data/nov.csv"), look, held);
    const QString expected = text.replace(QStringLiteral("{date}"), TypedDate::ShortText(day));
    QVERIFY2(question.startsWith(expected + QStringLiteral("\r\n")), qPrintable(question));
}

// The answers of the question on a file that holds most of an earlier merge
// say "about" only of what the sample estimated, before the number: the
// records the study does not hold, unless every line was looked up; the
// file's records only when the sample found lines that are no records, as
// the read counted the lines themselves.
void tst_MergeLog::overlapAnswersSayAboutOnlyOfEstimates_data()
{
    QTest::addColumn<bool>("exact");    // the sample held every line
    QTest::addColumn<int>("lines");     // the lines the read counted that may be records
    QTest::addColumn<int>("corrected"); // of the records not held, corrections of the merge's
    QTest::addColumn<int>("withdrawn"); // of the merge's 400 records, held and corrected by none
    QTest::addColumn<QString>("told");  // what the statement ends with
    QTest::addColumn<QString>("answers");
    QTest::newRow("every line looked up")
        << true << 1000 << 0 << 0 << "1,000 records of the file /data/nov.csv."
        << "Replace removes the 400 records of that merge and merges the whole file in their "
           "place (1,000 records): a report withdrawn since goes, a corrected count takes its "
           "new value.\r\nNew Records merges only the 100 records the study does not hold "
           "yet.\r\nWhole File merges all 1,000 records, adding those it holds a second time: "
           "the same records twice are counted twice in every analysis.\r\nCancel merges "
           "nothing.";
    QTest::newRow("a sample of lines that were all records")
        << false << 1000 << 0 << 0 << "(Counted in a sample of 500 of its lines.)"
        << "Replace removes the 400 records of that merge and merges the whole file in their "
           "place (1,000 records): a report withdrawn since goes, a corrected count takes its "
           "new value.\r\nNew Records merges only the records the study does not hold yet, "
           "about 100.\r\nWhole File merges all 1,000 records, adding those it holds a second "
           "time: the same records twice are counted twice in every analysis.\r\nCancel merges "
           "nothing.";
    QTest::newRow("a sample with lines that are no records")
        << false << 1100 << 0 << 0 << "(Counted in a sample of 500 of its lines.)"
        << "Replace removes the 400 records of that merge and merges the whole file in their "
           "place (about 1,000 records): a report withdrawn since goes, a corrected count takes "
           "its new value.\r\nNew Records merges only the records the study does not hold yet, "
           "about 100.\r\nWhole File merges the whole file, about 1,000 records, adding those "
           "it holds a second time: the same records twice are counted twice in every "
           "analysis.\r\nCancel merges nothing.";
    // Corrections are counted (as estimates in a sample), reports withdrawn
    // since only where every line was looked up: New Records keeps both.
    QTest::newRow("corrections and withdrawn reports, every line looked up")
        << true << 1000 << 5 << 3
        << "1,000 records of the file /data/nov.csv.\r\nOf the records the study does not "
           "hold, 5 share their adverse event, drug and day with records the study holds, but "
           "not their counts: corrections.\r\nOf the records of that merge, 3 are no longer in "
           "the file: withdrawn since."
        << "Replace removes the 400 records of that merge and merges the whole file in their "
           "place (1,000 records): a report withdrawn since goes, a corrected count takes its "
           "new value.\r\nNew Records merges only the 100 records the study does not hold "
           "yet: it keeps both counts of the 5 corrected reports, which every analysis adds, "
           "and the 3 withdrawn reports stay.\r\nWhole File merges all 1,000 records, adding "
           "those it holds a second time: the same records twice are counted twice in every "
           "analysis.\r\nCancel merges nothing.";
    QTest::newRow("a correction in a sample")
        << false << 1000 << 1 << 3
        << "(Counted in a sample of 500 of its lines.)\r\nOf the records the study does not "
           "hold, about 1 shares its adverse event, drug and day with a record the study "
           "holds, but not its counts: a correction."
        << "Replace removes the 400 records of that merge and merges the whole file in their "
           "place (1,000 records): a report withdrawn since goes, a corrected count takes its "
           "new value.\r\nNew Records merges only the records the study does not hold yet, "
           "about 100: it keeps both counts of about 1 corrected report, which every analysis "
           "adds.\r\nWhole File merges all 1,000 records, adding those it holds a second time: "
           "the same records twice are counted twice in every analysis.\r\nCancel merges "
           "nothing.";
    QTest::newRow("a report withdrawn, every line looked up")
        << true << 1000 << 0 << 1
        << "1,000 records of the file /data/nov.csv.\r\nOf the records of that merge, 1 is no "
           "longer in the file: withdrawn since."
        << "Replace removes the 400 records of that merge and merges the whole file in their "
           "place (1,000 records): a report withdrawn since goes, a corrected count takes its "
           "new value.\r\nNew Records merges only the 100 records the study does not hold "
           "yet: the withdrawn report stays.\r\nWhole File merges all 1,000 records, adding "
           "those it holds a second time: the same records twice are counted twice in every "
           "analysis.\r\nCancel merges nothing.";
}

void tst_MergeLog::overlapAnswersSayAboutOnlyOfEstimates()
{
    QFETCH(bool, exact);
    QFETCH(int, lines);
    QFETCH(int, corrected);
    QFETCH(int, withdrawn);
    QFETCH(QString, told);
    QFETCH(QString, answers);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto cLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    RecordsHeld::Look look;
    look.records = 1000;
    look.held = 900;
    look.exact = exact;
    look.sampled = 500;
    look.corrected = corrected;
    // The merge's records: of a day the file has a record of, or withdrawn.
    look.heldByMerge.insert(1, 400 - corrected - withdrawn);
    look.inFileByMerge.insert(1, 400 - withdrawn);
    const QList<MergeOverlap::Merge> held {
        {1, QStringLiteral("/data/oct.csv"), QDate(2026, 12, 15), 400}};
    const QString question
        = MergeOverlap::Question(QStringLiteral("/data/nov.csv"), look, held, lines);
    QVERIFY2(
        question.section(QStringLiteral("\r\n\r\n"), 0, 0).endsWith(told), qPrintable(question));
    QCOMPARE(question.section(QStringLiteral("\r\n\r\n"), 1), answers);
}

// What was answered for a file (its dates' order, how its counts are read)
// is kept in its merge log and found again for the continuation file that
// merge made, and for no other file.
void tst_MergeLog::answersHoldForTheContinuationFile_data()
{
    QTest::addColumn<int>("dateFormat");
    QTest::addColumn<QString>("numberLanguage");
    QTest::addColumn<QString>("asReadOn");
    QTest::addColumn<QStringList>("logLines"); // what the merge log holds of them
    QTest::newRow("day first, German counts")
        << 1 << "de_DE" << QString()
        << QStringList {"FileDateFormat=dd/mm/yyyy", "FileNumberLanguage=de_DE"};
    QTest::newRow("counts as an English desktop reads them")
        << -1 << QString() << "en_US" << QStringList {"FileCountsAsRead=en_US"};
    QTest::newRow("month first, two-digit years")
        << 4 << QString() << QString() << QStringList {"FileDateFormat=mm/dd/yy"};
    QTest::newRow("nothing answered") << -1 << QString() << QString() << QStringList();
}

void tst_MergeLog::answersHoldForTheContinuationFile()
{
    QFETCH(int, dateFormat);
    QFETCH(QString, numberLanguage);
    QFETCH(QString, asReadOn);
    QFETCH(QStringList, logLines);
    const QString file = writeImport(QStringLiteral("reports.csv"), ThreeRecords);
    MergeStart start;
    start.answers.dateFormat = dateFormat;
    start.answers.numberLanguage = numberLanguage;
    start.answers.countsAsReadOn = asReadOn;
    // Kept when cancelled before line 2: its other lines go to REPORTS.DAT.
    merge(*db, file, 2, 1, StudyFixture::csvFormat(), start);
    const QString continuation = work.file(QStringLiteral("REPORTS.DAT"));
    QVERIFY(QFileInfo::exists(continuation));
    const QStringList log = mergeLogOf(*db).split(QStringLiteral("\r\n"));
    for (const QString& line : logLines)
        QVERIFY2(log.contains(line), qPrintable(log.join(u'|')));
    QCOMPARE(log.filter(QRegularExpression(QStringLiteral("^File"))).size(), logLines.size());

    const FileAnswers found = db->MergeAnswersFor(continuation);
    QCOMPARE(found.dateFormat, dateFormat);
    QCOMPARE(found.numberLanguage, numberLanguage);
    QCOMPARE(found.countsAsReadOn, asReadOn);
    QCOMPARE(found.isEmpty(), logLines.isEmpty());
    QCOMPARE(found.continues, file);
    // The file itself, and another file, are no continuation files.
    QVERIFY(db->MergeAnswersFor(file).isEmpty());
    QVERIFY(db->MergeAnswersFor(writeImport(QStringLiteral("other.csv"), ThreeRecords)).isEmpty());
}

QTEST_GUILESS_MAIN(tst_MergeLog)
#include "tst_MergeLog.moc"
