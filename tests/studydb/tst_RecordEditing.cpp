// Tests of single-record editing with its edit-log rows, block counting and
// deletion by structured filters, renames, stored list choices and the list
// of alias targets.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "studydb/LegacyRecordsets.h"
#include "studydb/SortedReports.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudySql.h"
#include "studydb/clsDB32API.h"

#include <QFile>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>

#include <memory>
#include <sqlite3.h>

namespace {

// One record as initTestCase adds it, its fields passed to UpdateSample in this order; the list's
// order gives the report IDs 1 to 5.
struct Record {
    QDate date;
    QString ae;
    QString drug;
    float count;
    float atRisk;
};

// Report IDs 1..5; adverse events Rash 1, Crohn's disease 2, "Ménière, severe"
// 3, headache 4; drugs Aspirin 1, Ibuprofen 2, O'Brien's 3.
const QList<Record> Records = {
    {QDate(2001, 1, 15), QStringLiteral("Rash"), QStringLiteral("Aspirin"), 2, 100},
    {QDate(2001, 1, 20), QStringLiteral("Crohn's disease"), QStringLiteral("Aspirin"), 1, 50},
    {QDate(2001, 2, 1), QStringLiteral("Rash"), QStringLiteral("Ibuprofen"), 3, 70},
    {QDate(2001, 3, 1), QStringLiteral("Ménière, severe"), QStringLiteral("O'Brien's"), 4, 80},
    {QDate(2000, 12, 31), QStringLiteral("headache"), QStringLiteral("Ibuprofen"), 5, 90},
};

// Reads column 0 of each row the query has left, in the query's order, and leaves the query past
// its last row; the grid test then relies on first() to go back.
QList<int> idsOf(QSqlQuery& query)
{
    QList<int> ids;
    while (query.next())
        ids << query.value(0).toInt();
    return ids;
}

} // namespace

// QTest::addColumn and QFETCH need these two types registered as metatypes for the data-driven
// cases below.
Q_DECLARE_METATYPE(RecordFilter)
Q_DECLARE_METATYPE(WriteDataSelection)

class tst_RecordEditing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void addingLogsAndStampsEveryNewRow();
    void changingKeepsTheOriginalTextsAndBatch();
    void changingAMissingRecordLeavesNoTrace();
    void deletingLogsOnlyWhatIsDeleted();
    void deletionIsToldAndCancelDeletesNothing_data();
    void deletionIsToldAndCancelDeletesNothing();
    void savingADeletionLetsTheWindowsEventsRun();
    void reportDatesFollowTheReports_data();
    void reportDatesFollowTheReports();
    void logRowsWithoutASettingsColumn();
    void editsNeedAnOpenStudy();
    void overlongNamesAreRefusedWhole_data();
    void overlongNamesAreRefusedWhole();

    void filteredRecords_data();
    void filteredRecords();
    void editGridOrders_data();
    void editGridOrders();
    void dataMembers();
    void writeData_data();
    void writeData();
    void writeDataRankedMatchesQuery_data();
    void writeDataRankedMatchesQuery();

    void renamesFindTheFoldedName();
    void selectionsAreStored();
    void foreignSelectionColumnsAreRefused_data();
    void foreignSelectionColumnsAreRefused();
    void aliasTargets();

private:
    QTemporaryDir made; // the study with Records, closed
    QDate madeFrom;     // the day the records began to be added
    // Each case's own directory holding its copy of the study; init replaces it, which deletes the
    // previous case's copy.
    std::unique_ptr<QTemporaryDir> dir;
    // The study open on that copy; init resets it before the directory is replaced, so the file is
    // closed before it is removed.
    std::unique_ptr<clsDB32API> db;
    // Runs sql on the open study and returns its first column as text, one entry per row.
    QStringList column(const QString& sql) { return StudyFixture::column(db->connection(), sql); }
};

// The records are added once, through the editing under test, to a study that
// every case then copies: each case has a file of its own.
void tst_RecordEditing::initTestCase()
{
    TestEnvironment::init();
    QVERIFY(made.isValid());
    // Taken before the first record is added, so the log-date check can accept this day, or the
    // next one if adding runs past midnight.
    madeFrom = QDate::currentDate();
    StudyFixture::makeStudy(made.filePath(QStringLiteral("study.vxs")));
    // maker is destroyed when this function returns, which closes the made study before any case
    // copies it.
    clsDB32API maker;
    QVERIFY(maker.LoadSite(made.filePath(QStringLiteral("study.vxs"))));
    // An ID of 0 adds a new record; the five adds make report IDs 1 to 5 and edit-log rows 1 to 5,
    // in the order of Records.
    for (const Record& r : Records)
        QVERIFY(maker.UpdateSample(0, r.date, r.ae, r.drug, r.count, r.atRisk));
}

void tst_RecordEditing::init()
{
    // The old study is closed first; replacing dir then deletes the old directory with its file.
    db.reset();
    dir = std::make_unique<QTemporaryDir>();
    const QString path = dir->filePath(QStringLiteral("study.vxs"));
    // A fresh copy per case means no edit made by one case reaches the next.
    QVERIFY(QFile::copy(made.filePath(QStringLiteral("study.vxs")), path));
    db = std::make_unique<clsDB32API>();
    QVERIFY(db->LoadSite(path));
}

void tst_RecordEditing::addingLogsAndStampsEveryNewRow()
{
    // Stamped with the day the record was added: that day or, across midnight,
    // the next.
    const QString added5 = column(
        QStringLiteral(
            "SELECT \"ID\" || '|' || \"BatchID\" || '|' || \"EditType\" || '|' || \"Comment\""
            " || '|' || \"Settings\" || '|' || \"Date\" FROM \"Edits\" ORDER BY \"ID\""))
                               .value(4);
    const QStringList days {
        madeFrom.toString(Qt::ISODate), QDate::currentDate().toString(Qt::ISODate)};
    QVERIFY2(days.contains(added5.section(QLatin1Char('|'), 5)), qPrintable(added5));
    // Sections 0 to 4 are ID, BatchID, EditType, Comment and Settings: the fifth add logged ID 5
    // with BatchID 5, type 0, "Add Record" and a single space for Settings.
    QCOMPARE(added5.section(QLatin1Char('|'), 0, 4), QStringLiteral("5|5|0|Add Record| "));
    qint32 added = 0;
    // A negative ID adds a record just as 0 does; the spaces around " Fever " are stripped before
    // the name is stored, as the AE check below shows.
    QVERIFY(db->UpdateSample(-3, QDate(2002, 2, 2), QStringLiteral(" Fever "),
        QStringLiteral("New drug"), 2.5, 0.1, &added));
    QCOMPARE(added, 6); // the new record's ID
    // The new log row's BatchID equals its own ID, 6.
    QCOMPARE(column(QStringLiteral(
                 "SELECT \"Comment\" || '|' || \"BatchID\" FROM \"Edits\" WHERE \"ID\" = 6")),
        QStringList {"Add Record|6"});
    // The record and every row it needed carry the edit's identity, final.
    QCOMPARE(
        column(QStringLiteral(
            "SELECT \"DrugID\" || ' ' || \"OrgDrugID\" || ' ' || \"AEID\" || ' ' || \"OrgAEID\""
            " || ' ' || \"Count\" || ' ' || \"OrgCount\" || ' ' || \"AtRisk\" || ' ' ||"
            " \"OrgAtRisk\" || ' ' || \"FilePosition\" || ' ' || \"BatchID\" FROM \"Report\""
            " WHERE \"ID\" = 6")),
        QStringList {"4 4 5 5 2.5 2.5 0.1 0.1 0 6"});
    // Fever becomes AE 5, aliased to itself, in batch 6; the new drug becomes drug 4, also in
    // batch 6.
    QCOMPARE(column(QStringLiteral("SELECT \"Name\" || '|' || \"BatchID\" || '|' || \"AliasedTo\" "
                                   "FROM \"AE\" WHERE \"ID\" = 5")),
        QStringList {"Fever|6|5"});
    QCOMPARE(column(QStringLiteral("SELECT \"BatchID\" FROM \"Drug\" WHERE \"ID\" = 4")),
        QStringList {"6"});
    // The new date is the last SampleDate row, stored as ISO text with batch 6.
    QCOMPARE(column(QStringLiteral("SELECT \"Date\" || '|' || \"BatchID\" FROM \"SampleDate\" "
                                   "ORDER BY \"ID\" DESC LIMIT 1")),
        QStringList {"2002-02-02|6"});
    // Adding drug 4 created two TimeWindow rows for it.
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"TimeWindow\" WHERE \"DrugID\" = 4")),
        QStringList {"2"});
}

void tst_RecordEditing::changingKeepsTheOriginalTextsAndBatch()
{
    qint32 added = -1;
    // Record 1 gets names that differ from existing ones only in letter case, so AE 2 and drug 2
    // are reused; added keeps its -1 because no record was added.
    QVERIFY(db->UpdateSample(1, QDate(2001, 1, 20), QStringLiteral("CROHN'S DISEASE"),
        QStringLiteral("ibuprofen"), 7, 9.5, &added));
    QCOMPARE(added, -1); // nothing was added
    // The change is logged as edit 6 with EditType 2.
    QCOMPARE(column(QStringLiteral(
                 "SELECT \"Comment\" || '|' || \"EditType\" FROM \"Edits\" WHERE \"ID\" = 6")),
        QStringList {"Modify Record|2"});
    // Worked: DrugID 2, AEID 2 and SampleDateID 2 (2001-01-20, record 2's date) are new, as are
    // Count 7.0 and AtRisk 9.5, while OrgCount 2, OrgAtRisk 100 and BatchID 1 keep the values from
    // when record 1 was added.
    QCOMPARE(
        column(QStringLiteral(
            "SELECT \"DrugID\" || ' ' || \"AEID\" || ' ' || \"SampleDateID\" || ' ' || \"Count\""
            " || ' ' || \"AtRisk\" || ' ' || \"OrgCount\" || ' ' || \"OrgAtRisk\" || ' ' ||"
            " \"BatchID\" FROM \"Report\" WHERE \"ID\" = 1")),
        QStringList {"2 2 2 7.0 9.5 2 100 1"});
    // Nothing new was needed; the date the record left had no other report.
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"AE\"")), QStringList {"4"});
    // SampleDate falls from 5 rows to 4 because 2001-01-15 belonged to record 1 alone.
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"SampleDate\"")), QStringList {"4"});
}

void tst_RecordEditing::changingAMissingRecordLeavesNoTrace()
{
    // Collects the text of each AlertMessage the study emits during this case.
    QStringList alerts;
    connect(db.get(), &clsDB32API::AlertMessage, this,
        [&](const QString& text, qint16&) { alerts << text; });
    // There is no record 99, so UpdateSample alerts and returns false, and the names and date it
    // was given are not created.
    QVERIFY(!db->UpdateSample(
        99, QDate(2009, 9, 9), QStringLiteral("Brand new"), QStringLiteral("Other new"), 1, 1));
    QCOMPARE(alerts, QStringList {"Asked to updated missing drug, 99 ignoring"});
    // No edit took place, so the log holds none.
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Edits\" WHERE \"ID\" > 5")),
        QStringList {"0"});
    // The made counts stand: 4 AEs, 3 drugs and 5 dates, none of them from "Brand new", "Other
    // new" or 2009-09-09.
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"AE\"")), QStringList {"4"});
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Drug\"")), QStringList {"3"});
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"SampleDate\"")), QStringList {"5"});
}

void tst_RecordEditing::deletingLogsOnlyWhatIsDeleted()
{
    // The first call removes record 2; the second finds nothing left to delete.
    db->DeleteSample(2);
    db->DeleteSample(2);
    db->DeleteSample(0); // not a record identity: nothing at all
    QCOMPARE(column(QStringLiteral("SELECT \"ID\" FROM \"Report\" ORDER BY \"ID\"")),
        QStringList({"1", "3", "4", "5"}));
    // Exactly one "Delete Record" row, EditType 1, follows the five adds: the repeat and the call
    // with 0 logged nothing.
    QCOMPARE(column(QStringLiteral(
                 "SELECT \"Comment\" || '|' || \"EditType\" || '|' || \"Settings\" FROM \"Edits\""
                 " WHERE \"ID\" > 5")),
        QStringList({"Delete Record|1| "}));
    // Its adverse event stays, unused.
    QCOMPARE(column(QStringLiteral("SELECT \"Name\" FROM \"AE\" WHERE \"ID\" = 2")),
        QStringList {"Crohn's disease"});
}

void tst_RecordEditing::deletionIsToldAndCancelDeletesNothing_data()
{
    QTest::addColumn<int>(
        "cancelAt"); // the progress call answered with Cancel; 0 none, -1 the last
    // 0 never cancels.
    QTest::newRow("deleted") << 0;
    // 1 cancels on the very first report, at progress 0, before anything is deleted.
    QTest::newRow("cancelled at the start") << 1;
    // -1 cancels on the report of 1.0, after all three records are gone.
    QTest::newRow("cancelled with every record deleted") << -1;
}

// Delete Records tells its progress from before the first deletion to the
// end; a cancel, even with every record deleted, leaves the study as it was.
void tst_RecordEditing::deletionIsToldAndCancelDeletesNothing()
{
    QFETCH(int, cancelAt);
    // Report IDs and SampleDate IDs as two comma-joined rows, so one comparison checks both tables
    // after a cancel.
    const QString everything = QStringLiteral(
        "SELECT group_concat(\"ID\") FROM \"Report\" UNION ALL SELECT group_concat(\"ID\") FROM "
        "\"SampleDate\"");
    const QStringList before = StudyFixture::column(db->connection(), everything);
    QList<double> told;
    bool busy = true;
    RecordFilter filter;
    // From 2001-01-20 on, the filter takes records 2, 3 and 4 (Jan 20, Feb 1, Mar 1) and leaves 1
    // and 5.
    filter.startDate = QDate(2001, 1, 20);
    qint32 deleted = 0;
    // The argument true makes it delete rather than only count; the callback returns true to go on
    // and false to cancel, and DeleteRecords returns whether it was cancelled.
    const bool stopped = db->DeleteRecords(filter, deleted, true, [&](double done) {
        told << done;
        // The study is busy while the progress window lets events run.
        busy = busy && db->isBusy();
        // Worked: cancelAt 1 returns false on the first call, when told.size() is 1; cancelAt -1
        // returns true until done reaches 1; cancelAt 0 always returns true.
        return cancelAt > 0 ? told.size() != cancelAt : cancelAt == 0 || done < 1;
    });
    // The first report, 0, comes before anything is deleted, and later reports never go down.
    QCOMPARE(told.first(), 0.0);
    QVERIFY(std::is_sorted(told.begin(), told.end()));
    QVERIFY(busy);
    QCOMPARE(stopped, cancelAt != 0);
    // Cancelled or not, no transaction is left open.
    QCOMPARE(db->TransactionDepth(), 0);
    if (stopped) {
        // A cancel rolls everything back: both ID lists equal those read before the call.
        QCOMPARE(StudyFixture::column(db->connection(), everything), before);
        return;
    }
    // A run to the end reports 1.0 last and deletes the three records from Jan 20 on.
    QCOMPARE(told.last(), 1.0);
    QCOMPARE(deleted, 3);
    qint32 left = 0;
    QVERIFY(!db->DeleteRecords(filter, left, false)); // counted to the end
    // Counting again with the same filter finds none of the three.
    QCOMPARE(left, 0);
}

void tst_RecordEditing::logRowsWithoutASettingsColumn()
{
    QSqlQuery alter(db->connection());
    QVERIFY(alter.exec(QStringLiteral("DROP VIEW \"Lab\"")));
    // After this Edits has no Settings column, so NextEditLogRecord must write its row without
    // one.
    QVERIFY2(alter.exec(QStringLiteral("ALTER TABLE \"Edits\" DROP COLUMN \"Settings\"")),
        qPrintable(alter.lastError().text()));
    // The settings text "ignored" has no column to go into; the call still returns the new row's
    // ID, 6.
    QCOMPARE(db->NextEditLogRecord(QStringLiteral("Comment"), QStringLiteral("ignored"), 2), 6);
    // The row keeps its comment and gets a BatchID equal to its own ID.
    QCOMPARE(column(QStringLiteral(
                 "SELECT \"Comment\" || '|' || \"BatchID\" FROM \"Edits\" WHERE \"ID\" = 6")),
        QStringList {"Comment|6"});
}

void tst_RecordEditing::editsNeedAnOpenStudy()
{
    // LoadSite is never called on it, so no study is open.
    clsDB32API closed;
    // Each edit fails without effect: UpdateSample returns false, DeleteSample does nothing, and
    // DeleteRecords returns false and leaves count at -7.
    QVERIFY(
        !closed.UpdateSample(0, QDate(2001, 1, 1), QStringLiteral("A"), QStringLiteral("B"), 1, 1));
    closed.DeleteSample(1);
    qint32 count = -7;
    QVERIFY(!closed.DeleteRecords(RecordFilter(), count, false));
    QCOMPARE(count, -7);
    // The queries come back empty rather than throwing, and WriteData returns 0 without calling
    // its row callback.
    QVERIFY(!closed.EditGrid({RecordSortKey::Date}).has_value());
    QVERIFY(!closed.PrintExport(RecordFilter()).has_value());
    QCOMPARE(closed.WriteData(
                 WriteDataSelection(), [](const WriteDataRow&) { QFAIL("no row expected"); }),
        0);
}

void tst_RecordEditing::overlongNamesAreRefusedWhole_data()
{
    QTest::addColumn<QString>("ae");
    QTest::addColumn<QString>("drug");
    QTest::addColumn<QString>("message");
    // 65 copies of é, one past the 64-character limit the message names for adverse events.
    QTest::newRow("adverse event of 65") << QString(65, QChar(0xE9)) << "New drug"
                                         << "The text for Name is longer than 64 characters.";
    // 33 letters, one past the 32-character limit for drugs.
    QTest::newRow("drug of 33") << "New AE" << QString(33, QChar('d'))
                                << "The text for Name is longer than 32 characters.";
}

void tst_RecordEditing::overlongNamesAreRefusedWhole()
{
    QFETCH(QString, ae);
    QFETCH(QString, drug);
    QFETCH(QString, message);
    // The refusal comes as a DatabaseError thrown from UpdateSample, not as a false return; QFAIL
    // runs only if nothing was thrown.
    try {
        (void)db->UpdateSample(0, QDate(2003, 3, 3), ae, drug, 1, 1); // refused: throws
        QFAIL("the name was taken");
    } catch (const DatabaseError& failure) {
        QCOMPARE(failure.description(), message);
    }
    // Nothing of the record stays, nor its log row: the two are one change.
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"AE\"")), QStringList {"4"});
    // These are the made study's counts, so the pair's valid name was not kept either, nor its
    // date or time windows.
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Drug\"")), QStringList {"3"});
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"SampleDate\"")), QStringList {"5"});
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"TimeWindow\"")), QStringList {"6"});
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Edits\" WHERE \"ID\" > 5")),
        QStringList {"0"});
    // The throw left no transaction open.
    QCOMPARE(db->TransactionDepth(), 0);
}

void tst_RecordEditing::filteredRecords_data()
{
    QTest::addColumn<RecordFilter>("filter");
    QTest::addColumn<QList<int>>("records"); // by adverse event, drug and date

    // Builds a filter from adverse events, drugs and a date range, the two last fields left at
    // their defaults; an empty optional puts no limit on that key, while an empty list chooses
    // nothing and so matches no record.
    auto f = [](std::optional<QStringList> aes, std::optional<QStringList> drugs, QDate start = {},
                 QDate end = {}) {
        return RecordFilter {std::move(aes), std::move(drugs), start, end, {}, {}};
    };
    // Ordered by adverse event without regard to case: Crohn's 2, headache 5, Ménière 4, then Rash
    // with Aspirin 1 before Ibuprofen 3.
    QTest::newRow("no filter: every record") << f({}, {}) << QList<int> {2, 5, 4, 1, 3};
    QTest::newRow("one adverse event") << f(QStringList {"Rash"}, {}) << QList<int> {1, 3};
    QTest::newRow("names in other letter case")
        << f(QStringList {"RASH", "Headache"}, {}) << QList<int> {5, 1, 3};
    QTest::newRow("none chosen") << f(QStringList {}, {}) << QList<int> {};
    QTest::newRow("no drug chosen") << f({}, QStringList {}) << QList<int> {};
    QTest::newRow("quote in a drug") << f({}, QStringList {"O'Brien's"}) << QList<int> {4};
    QTest::newRow("comma in an adverse event")
        << f(QStringList {"Ménière, severe"}, {}) << QList<int> {4};
    // Names are matched as values, so SQL text in them matches no record.
    QTest::newRow("pasted SQL is just a name")
        << f(QStringList {"x') OR 1=1 --", "Rash' OR '1'='1"}, {}) << QList<int> {};
    // From 2001-01-20 on: Crohn's 2, Ménière 4, Rash 3.
    QTest::newRow("start date included") << f({}, {}, QDate(2001, 1, 20)) << QList<int> {2, 4, 3};
    // Up to 2001-01-20: Crohn's 2, headache 5 and Rash 1, so both ends of a range are inclusive.
    QTest::newRow("end date included") << f({}, {}, {}, QDate(2001, 1, 20)) << QList<int> {2, 5, 1};
    // Worked: of the rash and Crohn's records with Aspirin or Ibuprofen (1, 2, 3), record 1 of Jan
    // 15 falls before Jan 16, leaving 2 (Jan 20) and 3 (Feb 1, the end day).
    QTest::newRow("all four") << f(QStringList {"rash", "crohn's disease"},
        QStringList {"Aspirin", "Ibuprofen"}, QDate(2001, 1, 16), QDate(2001, 2, 1))
                              << QList<int> {2, 3};
}

void tst_RecordEditing::filteredRecords()
{
    QFETCH(RecordFilter, filter);
    QFETCH(QList<int>, records);
    // PrintExport lists the filtered IDs in the order the table expects.
    std::optional<QSqlQuery> listed = db->PrintExport(filter);
    QVERIFY(listed.has_value());
    QCOMPARE(idsOf(*listed), records);
    // The export query is released before the study is changed below.
    listed.reset();

    // The log size before deleting, to show that block deletes add no log row.
    const QString edits = column(QStringLiteral("SELECT COUNT(*) FROM \"Edits\"")).value(0);
    qint32 counted = -1;
    // With false, DeleteRecords only counts; it returns false since nothing cancelled it.
    QVERIFY(!db->DeleteRecords(filter, counted, false));
    QCOMPARE(counted, qint32(records.size()));
    qint32 deleted = -1;
    // With true it deletes the same records the count found.
    QVERIFY(!db->DeleteRecords(filter, deleted, true));
    QCOMPARE(deleted, qint32(records.size()));
    // The IDs 1 to 5 the filter did not take, in ID order.
    QStringList remaining;
    for (int id = 1; id <= Records.size(); ++id)
        if (!records.contains(id))
            remaining << QString::number(id);
    QCOMPARE(column(QStringLiteral("SELECT \"ID\" FROM \"Report\" ORDER BY \"ID\"")), remaining);
    // Block deletes are not logged and leave the names alone; a date goes
    // with its last report (each record has a date of its own).
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Edits\"")).value(0), edits);
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"AE\"")), QStringList {"4"});
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"SampleDate\"")),
        QStringList {QString::number(remaining.size())});
}

void tst_RecordEditing::editGridOrders_data()
{
    QTest::addColumn<QList<RecordSortKey>>("order");
    QTest::addColumn<QList<int>>("records");
    using K = RecordSortKey;
    // Worked: Aspirin's Crohn's 2 and Rash 1, Ibuprofen's headache 5 and Rash 3, then O'Brien's 4.
    QTest::newRow("drug, adverse event, date")
        << QList<K> {K::Drug, K::AdverseEvent, K::Date} << QList<int> {2, 1, 5, 3, 4};
    // Dates run 2000-12-31 (5), Jan 15 (1), Jan 20 (2), Feb 1 (3), Mar 1 (4).
    QTest::newRow("date") << QList<K> {K::Date} << QList<int> {5, 1, 2, 3, 4};
    QTest::newRow("adverse event, date")
        << QList<K> {K::AdverseEvent, K::Date} << QList<int> {2, 5, 4, 1, 3};
}

void tst_RecordEditing::editGridOrders()
{
    QFETCH(QList<RecordSortKey>, order);
    QFETCH(QList<int>, records);
    std::optional<QSqlQuery> grid = db->EditGrid(order);
    QVERIFY(grid.has_value());
    QStringList fields;
    // The grid's column names, spaced and symbol names included; pkid comes first and is the
    // column idsOf reads.
    for (int i = 0; i < grid->record().count(); ++i)
        fields << grid->record().fieldName(i);
    QCOMPARE(fields,
        QStringList({"pkid", "DrugID", "Adverse Event", "Drug", "Date", "# of AEs", "# at Risk"}));
    QCOMPARE(idsOf(*grid), records);
    // The grid may go back to its first row.
    QVERIFY(grid->first());
    // After idsOf has read every row, first() succeeds only on a query that is not forward-only,
    // and it lands on the first ID of the order.
    QCOMPARE(grid->value(0).toInt(), records.first());
}

// Saving a deletion (its commit, which writes every page it changed: seconds
// in a large study) runs beside the window's thread, which is told the
// progress meanwhile and so lets the window's events run.
void tst_RecordEditing::savingADeletionLetsTheWindowsEventsRun()
{
    // Shared between the commit hook, which runs on whichever thread commits, and this thread,
    // hence the atomic flags.
    struct Commit {
        std::atomic<bool> running {false};
        std::atomic<bool> onTheWindowsThread {false};
        // This test's thread, against which the hook checks where the commit runs.
        QThread* windows = nullptr;
        void* study = nullptr; // the study's own hook's
    } commit;
    commit.windows = QThread::currentThread();
    // The raw SQLite handle under the study's Qt connection, on which the commit hook is
    // installed.
    sqlite3* handle = SqliteStatement::handleOf(db->connection());
    // The commit is held a while, as a large one takes long; the study's own
    // hook still notes it as the study's.
    commit.study = sqlite3_commit_hook(
        handle,
        [](void* context) {
            // sqlite3_commit_hook returned the previous hook's argument, kept as commit.study, so
            // this hook can hand the study's own hook its context.
            auto* c = static_cast<Commit*>(context);
            c->running = true;
            c->onTheWindowsThread = QThread::currentThread() == c->windows;
            // Holds the commit for 400 ms so that progress calls can land while it runs.
            QThread::msleep(400);
            c->running = false;
            // SQLite turns a commit into a rollback when the hook returns nonzero, so the study's
            // own hook's answer is passed back unchanged.
            return clsDB32API::NoteOwnCommit(c->study);
        },
        &commit);
    // On leaving, by any path, the study's own hook is put back with its own context.
    const auto unhook = qScopeGuard([handle, &commit] {
        sqlite3_commit_hook(handle, clsDB32API::NoteOwnCommit, commit.study);
    });
    int toldWhileSaving = 0;
    RecordFilter filter;
    filter.startDate = QDate(2001, 1, 20);
    qint32 deleted = 0;
    // Each progress call made while the hook is running counts as told while saving; returning
    // true never cancels.
    QVERIFY(!db->DeleteRecords(filter, deleted, true, [&](double) {
        if (commit.running)
            ++toldWhileSaving;
        return true;
    }));
    // The three records from 2001-01-20 on were deleted.
    QCOMPARE(deleted, 3);
    // The commit ran on a thread other than this one.
    QVERIFY(!commit.onTheWindowsThread);
    // At least two progress calls came during the 400 ms commit, so this thread kept running while
    // it saved.
    QVERIFY2(toldWhileSaving >= 2, qPrintable(QString::number(toldWhileSaving)));
    QCOMPARE(db->TransactionDepth(), 0);
    qint32 left = 0;
    QVERIFY(!db->DeleteRecords(filter, left, false)); // counted to the end
    QCOMPARE(left, 0);
}

// A report date lives as long as a report has it: a deleted or moved record
// takes its date along when it was the date's last, so the study's latest
// date is its latest report's.
void tst_RecordEditing::reportDatesFollowTheReports_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("dates"); // the SampleDate data member afterwards
    // The five dates of Records as ISO text.
    const QString dec31 = QStringLiteral("2000-12-31"), jan15 = QStringLiteral("2001-01-15"),
                  jan20 = QStringLiteral("2001-01-20"), feb1 = QStringLiteral("2001-02-01"),
                  mar1 = QStringLiteral("2001-03-01");
    // Record 4 alone has Mar 1, so deleting it drops that date.
    QTest::newRow("deleting the latest date's only record")
        << "delete 4" << QStringList {dec31, jan15, jan20, feb1};
    // Moving record 4 to Jan 15 leaves Mar 1 with no report.
    QTest::newRow("moving the latest date's only record back")
        << "move 4" << QStringList {dec31, jan15, jan20, feb1};
    // Records 2, 3 and 4 go, and with them Jan 20, Feb 1 and Mar 1.
    QTest::newRow("deleting by date range")
        << "delete from 2001-01-20" << QStringList {dec31, jan15};
    // A second report on Mar 1 keeps the date after record 4 goes.
    QTest::newRow("a date another record still has")
        << "add on 2001-03-01, delete 4" << QStringList {dec31, jan15, jan20, feb1, mar1};
    // A saved date selection naming Mar 1 keeps it as well.
    QTest::newRow("a date a date list names")
        << "list 2001-03-01, delete 4" << QStringList {dec31, jan15, jan20, feb1, mar1};
}

void tst_RecordEditing::reportDatesFollowTheReports()
{
    QFETCH(QString, change);
    QFETCH(QStringList, dates);
    const QDate mar1(2001, 3, 1);
    // The change text is read by prefix, suffix or whole, so one row can add or list a date and
    // then delete record 4.
    if (change.startsWith(QLatin1String("add")))
        QVERIFY(db->UpdateSample(0, mar1, QStringLiteral("Rash"), QStringLiteral("Aspirin"), 1, 9));
    if (change.startsWith(QLatin1String("list"))) {
        // A one-row list in the layout of date selections, its date given as yyyyMMdd text.
        MemoryRecordset list;
        list.structure = LegacyRecordsets::DateSelectionFields();
        QSqlRecord row = list.structure;
        row.setValue(QStringLiteral("Selected"), 1);
        row.setValue(QStringLiteral("DateGroupCode"), 0);
        row.setValue(QStringLiteral("Date"), QStringLiteral("20010301"));
        list.rows << row;
        db->SaveDateSelections(QStringLiteral("Chosen"), list, 30, false);
    }
    if (change.endsWith(QLatin1String("delete 4")))
        db->DeleteSample(4);
    // Same names and counts as before; only the date moves.
    if (change == QLatin1String("move 4"))
        QVERIFY(db->UpdateSample(4, QDate(2001, 1, 15), QStringLiteral("Ménière, severe"),
            QStringLiteral("O'Brien's"), 4, 80));
    if (change == QLatin1String("delete from 2001-01-20")) {
        qint32 deleted = 0;
        QVERIFY(!db->DeleteRecords(
            RecordFilter {{}, {}, QDate(2001, 1, 20), {}, {}, {}}, deleted, true));
        QCOMPARE(deleted, 3);
    }
    // Dates come earliest first, and value(0) holds the stored date that StudySql::DateOf
    // converts.
    std::optional<QSqlQuery> member = db->DataMember(NamedRecordset::SampleDate);
    QStringList shown;
    while (member->next())
        shown << StudySql::DateOf(member->value(0)).toString(Qt::ISODate);
    QCOMPARE(shown, dates);
}

void tst_RecordEditing::dataMembers()
{
    // An edit grid with no sort key is refused with a DatabaseError.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, (void)db->EditGrid({}));
    // Column 1 is the name; rows are sorted by name without regard to case, so "headache" falls
    // between Crohn's and Ménière.
    std::optional<QSqlQuery> ae = db->DataMember(NamedRecordset::AE);
    QStringList names;
    while (ae->next())
        names << ae->value(1).toString();
    QCOMPARE(names, QStringList({"Crohn's disease", "headache", "Ménière, severe", "Rash"}));
    std::optional<QSqlQuery> drug = db->DataMember(NamedRecordset::Drug);
    // The drug member has five columns.
    QCOMPARE(drug->record().count(), 5);
    std::optional<QSqlQuery> dates = db->DataMember(NamedRecordset::SampleDate);
    // The first date row is the earliest, 2000-12-31.
    QVERIFY(dates->next());
    QCOMPARE(StudySql::DateOf(dates->value(0)), QDate(2000, 12, 31));
}

void tst_RecordEditing::writeData_data()
{
    QTest::addColumn<WriteDataSelection>("selection");
    QTest::addColumn<QStringList>("rows"); // AEID DrugID date count atRisk
    using S = WriteDataSelection;
    // With the selections below, inter yields record 4 (Ménière, O'Brien's) and record 1 (Rash,
    // Aspirin): Ibuprofen's records and record 2, whose Crohn's is unselected, are left out, and
    // Ménière sorts before Rash.
    QTest::newRow("inter, by adverse event")
        << S {S::Run::Inter, {}, S::Order::AdverseEventDrugDate}
        << QStringList {"3 3 2001-03-01 4 80", "1 1 2001-01-15 2 100"};
    // By drug, Aspirin's record 1 comes before O'Brien's record 4.
    QTest::newRow("inter, by drug") << S {S::Run::Inter, {}, S::Order::DrugAdverseEventDate}
                                    << QStringList {"1 1 2001-01-15 2 100", "3 3 2001-03-01 4 80"};
    // Intra yields the Ibuprofen records, headache 5 then Rash 3.
    QTest::newRow("intra") << S {S::Run::Intra, {}, S::Order::AdverseEventDrugDate}
                           << QStringList {"4 2 2000-12-31 5 90", "1 2 2001-02-01 3 70"};
    // The cut day itself is kept: Jan 15 stays, Mar 1 goes.
    QTest::newRow("inter, the last day kept") << S {S::Run::Inter, QDate(2001, 1, 15),
        S::Order::AdverseEventDrugDate} << QStringList {"1 1 2001-01-15 2 100"};
    // Both intra records fall after Dec 30, so none remain.
    QTest::newRow("intra, nothing before")
        << S {S::Run::Intra, QDate(2000, 12, 30), S::Order::AdverseEventDrugDate} << QStringList {};
}

void tst_RecordEditing::writeData()
{
    QFETCH(WriteDataSelection, selection);
    QFETCH(QStringList, rows);
    // Crohn's disease is not selected; Aspirin is background, O'Brien's
    // comparator, Ibuprofen intra.
    db->SaveSelectionsFromListbox({{1, true}, {2, false}, {3, true}, {4, true}},
        QStringLiteral("Selected"), QStringLiteral("AE"));
    db->SaveSelectionsFromListbox(
        {{1, true}}, QStringLiteral("Background"), QStringLiteral("Drug"));
    db->SaveSelectionsFromListbox(
        {{3, true}}, QStringLiteral("Comparator"), QStringLiteral("Drug"));
    db->SaveSelectionsFromListbox({{2, true}}, QStringLiteral("Intra"), QStringLiteral("Drug"));
    QStringList written;
    const qint64 count = db->WriteData(selection, [&](const WriteDataRow& row) {
        written << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(row.AEID)
                       .arg(row.DrugID)
                       .arg(row.Date.toString(Qt::ISODate))
                       .arg(row.NumAEs)
                       .arg(row.NumRisk);
    });
    QCOMPARE(written, rows);
    // The returned count equals the number of rows handed to the callback.
    QCOMPARE(count, qint64(rows.size()));
}

void tst_RecordEditing::writeDataRankedMatchesQuery_data()
{
    QTest::addColumn<WriteDataSelection>("selection");
    // A report with a far-off ID, alike in all three keys with an early one:
    // the parts of the ID span read at once are then most uneven.
    QTest::addColumn<bool>("farID");
    using S = WriteDataSelection;
    QTest::newRow("inter, by adverse event")
        << S {S::Run::Inter, {}, S::Order::AdverseEventDrugDate} << false;
    QTest::newRow("inter, by drug")
        << S {S::Run::Inter, {}, S::Order::DrugAdverseEventDate} << false;
    QTest::newRow("intra, by adverse event")
        << S {S::Run::Intra, {}, S::Order::AdverseEventDrugDate} << false;
    QTest::newRow("intra, by drug, cut")
        << S {S::Run::Intra, QDate(2003, 6, 30), S::Order::DrugAdverseEventDate} << false;
    QTest::newRow("inter, cut before every date")
        << S {S::Run::Inter, QDate(1999, 1, 1), S::Order::AdverseEventDrugDate} << false;
    QTest::newRow("inter, by adverse event, a far-off ID")
        << S {S::Run::Inter, {}, S::Order::AdverseEventDrugDate} << true;
    QTest::newRow("intra, by drug, a far-off ID")
        << S {S::Run::Intra, {}, S::Order::DrugAdverseEventDate} << true;
}

// The ranked path against the plain ordered query on a generated study with
// the cases that decide an order: names equal but for ASCII letter case (the
// ID decides), accented names (no folding beyond ASCII), reports alike in
// adverse event, drug and date (the order of adding decides), two date rows of
// one day, reports whose adverse event, drug or date row is missing, rows left
// unselected, and counts stored as text.
void tst_RecordEditing::writeDataRankedMatchesQuery()
{
    QFETCH(WriteDataSelection, selection);
    QFETCH(bool, farID);
    // The names collide in ASCII case, accents and a trailing space; name i gets ID 100 - 7i (100
    // down to 23), and every fifth (i 4 and 9, "MÉNIÈRE" and "b") is left unselected.
    const QStringList aes = {"Rash", "rash", "RASH", "Ménière", "MÉNIÈRE", "ménière", "Abscess",
        "abscess ", "Zoster", "b", "B", "Crohn's disease"};
    const QStringList drugs
        = {"Aspirin", "aspirin", "Émile", "émile", "Zinc", "ZINC", "O'Brien's", "Abacavir"};
    QStringList statements {"DELETE FROM \"Report\"", "DELETE FROM \"AE\"", "DELETE FROM \"Drug\"",
        "DELETE FROM \"SampleDate\""};
    for (int i = 0; i < aes.size(); ++i)
        statements << QStringLiteral("INSERT INTO \"AE\" (\"ID\", \"Name\", \"Selected\", "
                                     "\"AliasedTo\", \"BatchID\") VALUES (%1, '%2', %3, %1, 0)")
                          .arg(100 - 7 * i)
                          .arg(QString(aes[i]).replace("'", "''"))
                          .arg(i % 5 == 4 ? 0 : 1);
    // Drug i gets ID 50 - 3i (50 down to 29); i mod 3 being 0 or 1 makes it background or
    // comparator, and odd i are intra.
    for (int i = 0; i < drugs.size(); ++i)
        statements << QStringLiteral(
            "INSERT INTO \"Drug\" (\"ID\", \"Name\", \"Background\", \"Comparator\", "
            "\"Intra\", \"AliasedTo\", \"BatchID\") VALUES (%1, '%2', %3, %4, %5, %1, 0)")
                          .arg(50 - 3 * i)
                          .arg(QString(drugs[i]).replace("'", "''"))
                          .arg(i % 3 == 0)
                          .arg(i % 3 == 1)
                          .arg(i % 2);
    // Dates 1 to 40 over four years; date 41 repeats the day of date 7.
    for (int d = 1; d <= 40; ++d)
        statements << QStringLiteral("INSERT INTO \"SampleDate\" (\"ID\", \"Date\", "
                                     "\"BatchID\") VALUES (%1, '%2', 0)")
                          .arg(d)
                          .arg(StudySql::DateText(QDate(2005, 1, 1).addDays(-37 * d)));
    // Worked: date d lies 37d days before 2005-01-01, so date 40, the earliest, falls on
    // 2000-12-13.
    statements << QStringLiteral(
        "INSERT INTO \"SampleDate\" (\"ID\", \"Date\", \"BatchID\") VALUES (41, '%1', 0)")
                      .arg(StudySql::DateText(QDate(2005, 1, 1).addDays(-37 * 7)));
    // A fixed-seed linear congruential generator, so every run builds the same 3000 reports.
    quint32 h = 12345;
    const auto next = [&h](int n) {
        h = h * 1103515245u + 12345u;
        // Uses the bits above the lowest eight, reduced into 0 to n - 1.
        return int((h >> 8) % quint32(n));
    };
    for (int r = 0; r < 3000; ++r) {
        // A few IDs point at rows that do not exist.
        const int ae = 100 - 7 * next(aes.size() + 1);
        const int drug = 50 - 3 * next(drugs.size() + 1);
        const int date = 1 + next(42);
        // Every 17th report stores its count as quoted text; the others get whole or half counts
        // from 0 to 8.5, and AtRisk is the row number r.
        const QString count = r % 17 == 0 ? QStringLiteral("'%1'").arg(next(9))
                                          : QString::number(next(9) + 0.5 * next(2));
        statements << QStringLiteral(
            "INSERT INTO \"Report\" (\"DrugID\", \"AEID\", \"SampleDateID\", \"OrgDrugID\", "
            "\"OrgAEID\", \"Count\", \"AtRisk\", \"OrgCount\", \"OrgAtRisk\", "
            "\"FilePosition\", \"BatchID\") VALUES (%1, %2, %3, %1, %2, %4, %5, '', '', 0, 0)")
                          .arg(drug)
                          .arg(ae)
                          .arg(date)
                          .arg(count)
                          .arg(r);
    }
    // Alike in all three keys with an early report: it still comes after it.
    if (farID)
        statements << QStringLiteral(
            "INSERT INTO \"Report\" (\"ID\", \"DrugID\", \"AEID\", \"SampleDateID\", "
            "\"OrgDrugID\", \"OrgAEID\", \"Count\", \"AtRisk\", \"OrgCount\", "
            "\"OrgAtRisk\", \"FilePosition\", \"BatchID\") SELECT 4611686018427387904, "
            "\"DrugID\", \"AEID\", \"SampleDateID\", 0, 0, 99, 999, '', '', 0, 0 FROM "
            "\"Report\" ORDER BY \"ID\" LIMIT 1 OFFSET 2");
    // All generated rows are written in one transaction.
    QSqlDatabase c = db->connection();
    StudySql::Run(c, QStringLiteral("BEGIN"));
    for (const QString& sql : std::as_const(statements))
        StudySql::Run(c, sql);
    StudySql::Run(c, QStringLiteral("COMMIT"));

    const auto text = [](qint32 ae, qint32 drug, const QDate& date, double count, double risk) {
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(ae)
            .arg(drug)
            .arg(date.toString(Qt::ISODate))
            .arg(count)
            .arg(risk);
    };
    // Runs one of the two paths, the ranked WriteData or WriteDataByQuery, and returns its count
    // with its rows as text.
    const auto rowsOf = [&](bool ranked) {
        QStringList rows;
        const auto take = [&](const WriteDataRow& row) {
            rows << text(row.AEID, row.DrugID, row.Date, row.NumAEs, row.NumRisk);
        };
        const qint64 count
            = ranked ? db->WriteData(selection, take) : db->WriteDataByQuery(selection, take);
        return std::pair(count, rows);
    };
    const auto [plainCount, plain] = rowsOf(false);
    const auto [rankedCount, ranked] = rowsOf(true);
    // Worked: every date falls on or after 2000-12-13, so a cut at 1999-01-01 leaves no report;
    // every other case must give over 300 rows, so the match below is not between two empty lists.
    if (!selection.ignoreAfter.isValid() || selection.ignoreAfter.year() > 2000)
        QVERIFY(plain.size() > 300);
    QCOMPARE(rankedCount, plainCount);
    // Same rows in the same order, rows alike in all keys and text counts included.
    QCOMPARE(ranked, plain);

    // Read through connections of the reader's own, in parts of the IDs read
    // at once and merged in pieces of a few rows.
    const QString file = dir->filePath(QStringLiteral("study.vxs"));
    // Pairs of parts and piece rows: one part, then three parts merged in pieces of 7 rows, then
    // four parts in pieces of 1.
    for (const auto& [parts, pieceRows] : {std::pair(1u, 0), {3u, 7}, {4u, 1}}) {
        // ReadFile opens the study by its path with connections of its own, stamped with the
        // file's identity.
        const SortedReports reports = SortedReports::ReadFile(
            file, FileStamp::OfName(file), selection, parts, std::size_t(pieceRows));
        QStringList rows;
        std::vector<SortedReports::Row> piece;
        for (std::size_t i = 0; i < reports.pieceCount(); ++i) {
            // piece refills one vector; each row's date is an index into reports.dates().
            reports.piece(i, piece);
            for (const SortedReports::Row& row : piece)
                rows << text(
                    row.AEID, row.DrugID, reports.dates()[row.date], row.NumAEs, row.NumRisk);
        }
        // The file reader matches the plain query in count and in every row.
        QCOMPARE(qint64(reports.size()), plainCount);
        QCOMPARE(rows, plain);
    }
}

void tst_RecordEditing::renamesFindTheFoldedName()
{
    // The old name differs in case, accented capitals included, yet AE 3 is found and renamed.
    QVERIFY(!db->SetConstituentName(
        QStringLiteral("MÉNIÈRE, SEVERE"), QStringLiteral("Ménière's disease")));
    // Spaces around the name and its letter case are ignored: O'Brien's becomes Placebo; these
    // calls return false both when a name is found and when none is.
    QVERIFY(!db->SetSamplePointName(QStringLiteral(" o'brien's "), QStringLiteral("Placebo")));
    // No drug is called Nobody, so nothing changes.
    QVERIFY(!db->SetSamplePointName(QStringLiteral("Nobody"), QStringLiteral("Ignored")));
    QCOMPARE(column(QStringLiteral("SELECT \"Name\" FROM \"AE\" WHERE \"ID\" = 3")),
        QStringList {"Ménière's disease"});
    QCOMPARE(column(QStringLiteral("SELECT \"Name\" FROM \"Drug\" ORDER BY \"ID\"")),
        QStringList({"Aspirin", "Ibuprofen", "Placebo"}));
    // A 33-character drug name throws, as it does in UpdateSample.
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError, db->SetSamplePointName(QStringLiteral("Aspirin"), QString(33, QChar('x'))));
}

void tst_RecordEditing::selectionsAreStored()
{
    // ID 77 names no AE and gets no row.
    db->SaveSelectionsFromListbox(
        {{2, true}, {4, true}, {77, true}}, QStringLiteral("Selected"), QStringLiteral("AE"));
    // Clears AE 2's flag, leaving AE 4 the only one set.
    db->SaveSelectionsFromListbox({{2, false}}, QStringLiteral("Selected"), QStringLiteral("AE"));
    QCOMPARE(column(QStringLiteral("SELECT \"Selected\" FROM \"AE\" ORDER BY \"ID\"")),
        QStringList({"0", "0", "0", "1"}));
}

void tst_RecordEditing::foreignSelectionColumnsAreRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("table");
    // Each row names a column that is not that table's selection flag, a table without one, or SQL
    // text; all of them throw.
    QTest::newRow("drug flag on AE") << "Intra"
                                     << "AE";
    QTest::newRow("name column") << "Name"
                                 << "Drug";
    QTest::newRow("other table") << "Selected"
                                 << "Report";
    QTest::newRow("SQL in the name") << "Selected\" = 1; DROP TABLE \"AE"
                                     << "AE";
}

void tst_RecordEditing::foreignSelectionColumnsAreRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, table);
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError, db->SaveSelectionsFromListbox({{1, true}}, field, table));
    // The AE table still has its four rows, so the text in the last row was not run.
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"AE\"")), QStringList {"4"});
}

void tst_RecordEditing::aliasTargets()
{
    // Adds drug 4, Zinc.
    QVERIFY(db->UpdateSample(
        0, QDate(2001, 1, 1), QStringLiteral("Rash"), QStringLiteral("Zinc"), 1, 1));
    QSqlQuery change(db->connection());
    // Drug 3 now points at drug 2.
    QVERIFY(change.exec(QStringLiteral("UPDATE \"Drug\" SET \"AliasedTo\" = 2 WHERE \"ID\" = 3")));
    // Drug 4's batch becomes negative.
    QVERIFY(change.exec(
        QStringLiteral("UPDATE \"Drug\" SET \"BatchID\" = -\"BatchID\" WHERE \"ID\" = 4")));
    // Of drugs 1 to 4 only Ibuprofen comes back: 1 is the one asked about, 3 is now aliased to 2,
    // and 4's batch is negative.
    const auto targets = db->GetAliasTargets(QStringLiteral("Drug"), 1);
    QCOMPARE(targets, (QList<QPair<QString, qint32>> {{QStringLiteral("Ibuprofen"), 2}}));
    // Asking for AE 4 returns the other three AEs.
    QCOMPARE(db->GetAliasTargets(QStringLiteral("AE"), 4).size(), qsizetype(3));
    // Table names other than AE and Drug throw, as does a name carrying SQL.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, (void)db->GetAliasTargets(QStringLiteral("Report"), 1));
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError, (void)db->GetAliasTargets(QStringLiteral("AE WHERE 1=1 --"), 1));
}

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_RecordEditing)
#include "tst_RecordEditing.moc"
