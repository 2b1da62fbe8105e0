// Tests of selection lists (find-or-add, replacing, deleting trees of lists)
// and of date selections stored in them.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "studydb/LegacyRecordsets.h"
#include "studydb/clsDB32API.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QTest>

namespace {

// Builds a one-column recordset of strings, named "Name" unless `field` says otherwise, with one
// row per value in the given order; an empty list gives the structure and no rows, which is how
// deletingByNameTakesTheLowestType passes an empty list.
MemoryRecordset names(const QStringList& values, const QString& field = QStringLiteral("Name"))
{
    MemoryRecordset set;
    set.structure.append(QSqlField(field, QMetaType(QMetaType::QString)));
    for (const QString& value : values) {
        // Copying the structure gives a record that already has the one field, so its value can be
        // set by position 0.
        QSqlRecord row = set.structure;
        row.setValue(0, value);
        set.rows << row;
    }
    return set;
}

// Date-selection rows from "code selected yyyymmdd" triples.
MemoryRecordset dateRows(const QList<std::tuple<int, int, QString>>& rows)
{
    // The values are set by field name, so the tests do not depend on the order of the columns
    // that DateSelectionFields gives; each tuple is read as code, selected flag, then the date as
    // yyyymmdd text.
    MemoryRecordset set;
    set.structure = LegacyRecordsets::DateSelectionFields();
    for (const auto& [code, selected, date] : rows) {
        QSqlRecord row = set.structure;
        row.setValue(QStringLiteral("Selected"), selected);
        row.setValue(QStringLiteral("DateGroupCode"), code);
        row.setValue(QStringLiteral("Date"), date);
        set.rows << row;
    }
    return set;
}

// "date:code[*]" per row, * for a selected date.
QStringList codesOf(const MemoryRecordset& set)
{
    // Each row becomes text the tests can compare as a list: for example date 20010303, code 3,
    // selected, reads "20010303:3*", and the unselected row beside it reads "20010304:3".
    QStringList out;
    for (const QSqlRecord& row : set.rows)
        out << row.value(QStringLiteral("Date")).toString() + QLatin1Char(':')
                + row.value(QStringLiteral("DateGroupCode")).toString()
                + (row.value(QStringLiteral("Selected")).toInt() ? QStringLiteral("*") : QString());
    return out;
}

} // namespace

// Each test builds its own StudyFixture, so the lists and dates one test saves never reach
// another.
class tst_SelectionLists : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    void membersAreFoundByNameWithBoundValues();
    void replacingAListKeepsOneAndNamesTheStudysTables();
    void unknownMemberTablesAreRefusedBeforeWriting();
    void deletingByNameTakesTheLowestType();
    void treesAreDeletedOnceEvenInCycles();

    void savedGroupsReadBackAsCodes();
    void codesDependOnTheGroupListOnly();
    void missingListsLeaveTheRowsAlone();
    void openGroupsAndLoneClosingsAreClosed();
    void savingAddsMissingDatesAndIsIdempotent();
};

// The list is saved as " Group A " and found as "group a", and its members are matched without
// regard to case, "MÉNIÈRE" included; "Nobody" and the string holding a quote and SQL words match
// no AE, so only two Selection rows are written.
void tst_SelectionLists::membersAreFoundByNameWithBoundValues()
{
    StudyFixture study;
    const qint32 obrien = study.addAE(QStringLiteral("O'Brien"), false);
    const qint32 meniere = study.addAE(QStringLiteral("Ménière"), false);
    study.addAE(QStringLiteral("Rash"), false);
    clsDB32API* db = study.db();
    db->SaveSelectionList(QStringLiteral(" Group A "), 0, false,
        names({QStringLiteral("o'brien"), QStringLiteral("MÉNIÈRE"), QStringLiteral("Nobody"),
            QStringLiteral("x' OR 1=1 --")}),
        QStringLiteral("Name"), QStringLiteral("Constituents"));
    const qint32 list = db->FindSelectionList(QStringLiteral("group a"), 0);
    QVERIFY(list != 0);
    // A list of one table stores 0 as Table2ID; the rows are ordered by ID to keep the order of
    // the names given.
    QCOMPARE(StudyFixture::column(db->connection(),
                 QStringLiteral("SELECT \"Table1ID\" || ':' || \"Table2ID\" FROM \"Selection\""
                                " WHERE \"SelectionListID\" = %1 ORDER BY \"ID\"")
                     .arg(list)),
        (QStringList {QStringLiteral("%1:0").arg(obrien), QStringLiteral("%1:0").arg(meniere)}));
    // The stored list has the trimmed name, a single space as OldFileName and as Table2Name,
    // MenuEntry 0, and "AE" as Table1Name though the table was given as "Constituents".
    QCOMPARE(StudyFixture::column(db->connection(),
                 QStringLiteral("SELECT \"Name\" || '|' || \"OldFileName\" || '|' || \"MenuEntry\""
                                " || '|' || \"Table1Name\" || '|' || \"Table2Name\" || '|'"
                                " FROM \"SelectionList\"")),
        QStringList {QStringLiteral("Group A| |0|AE| |")});
}

// A second save under the same name in another case and the same type replaces the first, so one
// list remains, with the second call's name and table.
void tst_SelectionLists::replacingAListKeepsOneAndNamesTheStudysTables()
{
    StudyFixture study;
    study.addDrug(QStringLiteral("Aspirin"), false, false, false);
    study.addDrug(QStringLiteral("Zinc"), false, false, false);
    clsDB32API* db = study.db();
    db->SaveSelectionList(QStringLiteral("Mine"), 1, true,
        names({QStringLiteral("Aspirin"), QStringLiteral("Zinc")}), QStringLiteral("Name"),
        QStringLiteral("SamplePoints"));
    // From the second row on only.
    db->SaveSelectionList(QStringLiteral("MINE"), 1, true,
        names({QStringLiteral("Aspirin"), QStringLiteral("Zinc")}), QStringLiteral("Name"),
        QStringLiteral("Drug"), 1);
    QCOMPARE(StudyFixture::column(db->connection(),
                 QStringLiteral("SELECT \"Name\" || '|' || \"Table1Name\" FROM \"SelectionList\"")),
        QStringList {QStringLiteral("MINE|Drug")});
    QCOMPARE(StudyFixture::column(
                 db->connection(), QStringLiteral("SELECT \"Table1ID\" FROM \"Selection\"")),
        QStringList {QStringLiteral("2")});
}

// Three saves are refused with DatabaseError: a table name with SQL after it, "ID" as the name
// field, and a row with a Null name; the one Selection row of the first save must still be there
// afterwards.
void tst_SelectionLists::unknownMemberTablesAreRefusedBeforeWriting()
{
    StudyFixture study;
    study.addAE(QStringLiteral("Rash"), false);
    clsDB32API* db = study.db();
    db->SaveSelectionList(QStringLiteral("Keep"), 0, false, names({QStringLiteral("Rash")}),
        QStringLiteral("Name"), QStringLiteral("AE"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
        db->SaveSelectionList(QStringLiteral("Keep"), 0, false, names({QStringLiteral("Rash")}),
            QStringLiteral("Name"), QStringLiteral("AE; DROP TABLE AE")));
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
        db->SaveSelectionList(QStringLiteral("Keep"), 0, false, names({QStringLiteral("Rash")}),
            QStringLiteral("ID"), QStringLiteral("AE")));
    MemoryRecordset withNull = names({QStringLiteral("Rash")});
    // The bare structure is appended as a row whose value was never set, so its name is Null.
    withNull.rows << withNull.structure; // a Null name
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
        db->SaveSelectionList(QStringLiteral("Keep"), 0, false, withNull, QStringLiteral("Name"),
            QStringLiteral("AE")));
    QCOMPARE(StudyFixture::column(db->connection(),
                 QStringLiteral("SELECT count(*) FROM \"Selection\" JOIN \"SelectionList\" ON"
                                " \"SelectionList\".\"ID\" = \"SelectionListID\"")),
        QStringList {QStringLiteral("1")});
}

// The raw INSERT adds a list named "same" of Type 1 beside the saved "Same" of Type 3; the delete
// by "SAME" matches both names, and only the Type 3 list may remain.
void tst_SelectionLists::deletingByNameTakesTheLowestType()
{
    StudyFixture study;
    study.addAE(QStringLiteral("Rash"), false);
    clsDB32API* db = study.db();
    MemoryRecordset empty = names({});
    db->SaveSelectionList(
        QStringLiteral("Same"), 3, false, empty, QStringLiteral("Name"), QStringLiteral("AE"));
    QSqlQuery raw(db->connection());
    QVERIFY(raw.exec(QStringLiteral(
        "INSERT INTO \"SelectionList\" (\"OldFileName\", \"Name\", \"Type\", \"MenuEntry\","
        " \"Table1Name\", \"Table1FieldName\", \"Table2Name\", \"Table2FieldName\")"
        " VALUES ('', 'same', 1, 0, 'Drug', 'Name', '', '')")));
    db->DeleteSelectionListByName(QStringLiteral("SAME"));
    QCOMPARE(StudyFixture::column(
                 db->connection(), QStringLiteral("SELECT \"Type\" FROM \"SelectionList\"")),
        QStringList {QStringLiteral("3")});
}

// Type 5 lists hold other lists, whose IDs their Selection rows keep in Table1ID: Top holds Middle
// and Leaf, Middle holds Leaf, and Leaf is reached by two paths.
void tst_SelectionLists::treesAreDeletedOnceEvenInCycles()
{
    StudyFixture study;
    const qint32 rash = study.addAE(QStringLiteral("Rash"), false);
    Q_UNUSED(rash);
    clsDB32API* db = study.db();
    db->SaveSelectionList(QStringLiteral("Leaf"), 0, false, names({QStringLiteral("Rash")}),
        QStringLiteral("Name"), QStringLiteral("AE"));
    db->SaveSelectionList(QStringLiteral("Middle"), 5, false, names({QStringLiteral("Leaf")}),
        QStringLiteral("Name"), QStringLiteral("SelectionLists"));
    db->SaveSelectionList(QStringLiteral("Top"), 5, false,
        names({QStringLiteral("Middle"), QStringLiteral("Leaf")}), QStringLiteral("Name"),
        QStringLiteral("SelectionList"));
    db->SaveSelectionList(QStringLiteral("Other"), 0, false, names({QStringLiteral("Rash")}),
        QStringLiteral("Name"), QStringLiteral("AE"));
    // Middle also holds Top: a cycle.
    const qint32 top = db->FindSelectionList(QStringLiteral("Top"), 5);
    const qint32 middle = db->FindSelectionList(QStringLiteral("Middle"), 5);
    QSqlQuery raw(db->connection());
    // This row makes Middle hold Top, so following members from Top comes back to Top; the delete
    // has to stop there rather than go round again.
    QVERIFY(raw.exec(QStringLiteral("INSERT INTO \"Selection\" (\"SelectionListID\", \"Table1ID\","
                                    " \"Table2ID\") VALUES (%1, %2, 0)")
                         .arg(middle)
                         .arg(top)));
    // Deleting Top removes Top, Middle and Leaf; Other, which no list in the tree holds, keeps its
    // list and its one Selection row.
    db->DeleteSelectionList(top);
    QCOMPARE(StudyFixture::column(
                 db->connection(), QStringLiteral("SELECT \"Name\" FROM \"SelectionList\"")),
        QStringList {QStringLiteral("Other")});
    QCOMPARE(StudyFixture::column(
                 db->connection(), QStringLiteral("SELECT count(*) FROM \"Selection\"")),
        QStringList {QStringLiteral("1")});
}

void tst_SelectionLists::savedGroupsReadBackAsCodes()
{
    StudyFixture study;
    for (int day = 1; day <= 12; ++day)
        study.addDate(QDate(2001, 3, day));
    clsDB32API* db = study.db();
    // Groups 1-5 March and 5-9 March; 3 and 10 March selected.
    QList<std::tuple<int, int, QString>> rows;
    // Code 1 opens a group, 3 is inside one, 4 closes one group and opens the next on the same
    // day, 2 closes, and 0 is outside any group; so 1 to 5 March and 5 to 9 March are the two
    // groups.
    const QList<int> codes = {1, 3, 3, 3, 4, 3, 3, 3, 2, 0, 0, 0};
    for (int day = 1; day <= 12; ++day)
        rows.append({codes.at(day - 1), day == 3 || day == 10,
            QStringLiteral("200103%1").arg(day, 2, 10, QLatin1Char('0'))});
    db->SaveDateSelections(QStringLiteral("Spring"), dateRows(rows), 45, true);
    // The days setting and the manual flag are kept as text in the Settings of the list of Type 2,
    // the group list.
    QCOMPARE(StudyFixture::column(db->connection(),
                 QStringLiteral("SELECT \"Settings\" FROM \"SelectionList\" WHERE \"Type\" = 2")),
        QStringList {QStringLiteral("GroupDaysWithin=45\r\nManualGrouping=True")});

    MemoryRecordset back;
    qint16 days = 0;
    bool manual = false;
    // The name is looked up without regard to case, and the read gives back three fields with the
    // codes and selections as they were saved.
    QVERIFY(db->GetDateSelections(QStringLiteral("spring"), back, days, manual));
    QCOMPARE(days, qint16(45));
    QVERIFY(manual);
    QCOMPARE(back.structure.count(), 3);
    QCOMPARE(codesOf(back),
        (QStringList {"20010301:1", "20010302:3", "20010303:3*", "20010304:3", "20010305:4",
            "20010306:3", "20010307:3", "20010308:3", "20010309:2", "20010310:0*", "20010311:0",
            "20010312:0"}));
}

void tst_SelectionLists::codesDependOnTheGroupListOnly()
{
    StudyFixture study;
    for (int day = 1; day <= 4; ++day)
        study.addDate(QDate(2001, 3, day));
    clsDB32API* db = study.db();
    // List A has a group from 1 to 3 March, with 1 and 3 March selected.
    db->SaveDateSelections(QStringLiteral("A"),
        dateRows({{1, 1, "20010301"}, {3, 0, "20010302"}, {2, 1, "20010303"}, {0, 0, "20010304"}}),
        30, false);
    // Another list whose rows name the same dates in other roles, and a
    // second report-date row of one day.
    db->SaveDateSelections(QStringLiteral("B"),
        dateRows({{0, 1, "20010301"}, {1, 0, "20010302"}, {2, 1, "20010304"}}), 30, false);
    // Adding 2 March again gives that day a second date row, which the read of A must not turn
    // into another code.
    study.addDate(QDate(2001, 3, 2));
    db = study.db();
    MemoryRecordset back;
    qint16 days = 0;
    bool manual = true;
    // `manual` starts true so that the check after the read shows it was set from the saved false.
    QVERIFY(db->GetDateSelections(QStringLiteral("A"), back, days, manual));
    QCOMPARE(
        codesOf(back), (QStringList {"20010301:1*", "20010302:3", "20010303:2*", "20010304:0"}));
    QVERIFY(!manual);
}

void tst_SelectionLists::missingListsLeaveTheRowsAlone()
{
    StudyFixture study;
    study.addDate(QDate(2001, 3, 1));
    clsDB32API* db = study.db();
    db->SaveDateSelections(QStringLiteral("Half"), dateRows({{0, 1, "20010301"}}), 12, true);
    QSqlQuery raw(db->connection());
    // Only the list of Type 3 is deleted; the group list of Type 2, holding the settings, is left
    // in place.
    QVERIFY(raw.exec(QStringLiteral("DELETE FROM \"Selection\" WHERE \"SelectionListID\" IN"
                                    " (SELECT \"ID\" FROM \"SelectionList\" WHERE \"Type\" = 3)")));
    QVERIFY(raw.exec(QStringLiteral("DELETE FROM \"SelectionList\" WHERE \"Type\" = 3")));
    MemoryRecordset kept = dateRows({{4, 1, "19990101"}});
    qint16 days = 0;
    bool manual = false;
    // The read fails and leaves the rows passed in unchanged: 1 January 1999 keeps code 4 and its
    // selection.
    QVERIFY(!db->GetDateSelections(QStringLiteral("Half"), kept, days, manual));
    // The group list's settings were read before the other list was missed.
    QCOMPARE(days, qint16(12));
    QVERIFY(manual);
    QCOMPARE(codesOf(kept), QStringList {"19990101:4*"});
    // A name no list has and a name of spaces only both make the read fail.
    QVERIFY(!db->GetDateSelections(QStringLiteral("Nothing"), kept, days, manual));
    QVERIFY(!db->GetDateSelections(QStringLiteral("  "), kept, days, manual));
}

void tst_SelectionLists::openGroupsAndLoneClosingsAreClosed()
{
    StudyFixture study;
    clsDB32API* db = study.db();
    // No date was added first, so the save adds these five days; the first row's 2 closes a group
    // that was never opened, and the 1 on 3 March opens a group that no row closes.
    db->SaveDateSelections(QStringLiteral("Open"),
        dateRows({{2, 0, "20010301"}, {0, 0, "20010302"}, {1, 0, "20010303"}, {3, 0, "20010304"},
            {3, 0, "20010305"}}),
        30, false);
    MemoryRecordset back;
    qint16 days = 0;
    bool manual = false;
    QVERIFY(db->GetDateSelections(QStringLiteral("Open"), back, days, manual));
    // The lone closing is a group of its own day (start and end at once reads
    // as a start: the codes cannot tell a one-day group), the open group ends
    // at the last row.
    QCOMPARE(StudyFixture::column(db->connection(),
                 QStringLiteral("SELECT d1.Date || '..' || d2.Date FROM Selection"
                                " JOIN SampleDate d1 ON d1.ID = Table1ID"
                                " JOIN SampleDate d2 ON d2.ID = Table2ID ORDER BY Selection.ID")),
        (QStringList {"2001-03-01..2001-03-01", "2001-03-03..2001-03-05"}));
    // The first two rows are skipped; 5 March, left open at 3, now reads 2 because the open group
    // was closed at the last row.
    QCOMPARE(codesOf(back).mid(2), (QStringList {"20010303:1", "20010304:3", "20010305:2"}));
}

void tst_SelectionLists::savingAddsMissingDatesAndIsIdempotent()
{
    StudyFixture study;
    study.addDate(QDate(2001, 3, 1));
    clsDB32API* db = study.db();
    // 20 April is not a date of the study, so the save has to add it.
    const MemoryRecordset rows = dateRows({{1, 1, "20010301"}, {2, 0, "20010420"}});
    db->SaveDateSelections(QStringLiteral("Twice"), rows, 30, false);
    db->SaveDateSelections(QStringLiteral("TWICE"), rows, 30, false);
    // The date added by the save gets BatchID 0, like the one added by the fixture, and saving
    // twice adds no second row for it.
    QCOMPARE(StudyFixture::column(db->connection(),
                 QStringLiteral("SELECT \"Date\" || '|' || \"BatchID\" FROM \"SampleDate\" ORDER "
                                "BY \"ID\"")),
        (QStringList {"2001-03-01|0", "2001-04-20|0"}));
    // The second save, under the same name in another case, replaces the lists of the first, so
    // the counts stay at two lists and two selections.
    QCOMPARE(StudyFixture::column(
                 db->connection(), QStringLiteral("SELECT count(*) FROM \"SelectionList\"")),
        QStringList {"2"});
    QCOMPARE(StudyFixture::column(
                 db->connection(), QStringLiteral("SELECT count(*) FROM \"Selection\"")),
        QStringList {"2"});
    // "20011340" is not a date, so the save throws DatabaseError; the count after it shows that
    // the lists saved before are still there.
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
        db->SaveDateSelections(QStringLiteral("Twice"), dateRows({{0, 1, "20011340"}}), 30, false));
    // The refused save changed nothing.
    QCOMPARE(StudyFixture::column(
                 db->connection(), QStringLiteral("SELECT count(*) FROM \"Selection\"")),
        QStringList {"2"});
}

QTEST_GUILESS_MAIN(tst_SelectionLists)
#include "tst_SelectionLists.moc"
