// Tests of the members the earlier product's windows and the time-series code
// call, answered from the study's own tables: the time-series query and the
// name, unit, alias and time-window lists.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/clsDB32API.h"
#include "studydb/clsDBWrapper.h"

#include <QBuffer>
#include <QFile>
#include <QSqlField>

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// Collects a record's column names in column order, so a result's shape can be compared as one
// list. A record with no fields gives an empty list.
QStringList fieldNames(const QSqlRecord& record)
{
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

// Advances the query to its end, so the query is spent afterwards. Each row's values are joined as
// text with '|'. A null value turns into an empty string, which is why expected rows such as
// "Itch|" end in a bar.
QStringList rowsOf(QSqlQuery& query)
{
    QStringList rows;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << query.value(i).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// Renders an in-memory set the same way as the query overload, without changing the set, so both
// kinds of result compare against the same expected strings.
QStringList rowsOf(const MemoryRecordset& set)
{
    QStringList rows;
    for (const QSqlRecord& row : set.rows) {
        QStringList values;
        for (int i = 0; i < row.count(); ++i)
            values << row.value(i).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// Each test here reads the one study built in initTestCase. The tests that delete reports or save
// groups build their own StudyFixture, so the shared rows stay as initTestCase left them.
class tst_LegacyMembers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { study.reset(); }

    void timeSeriesColumns();
    void timeSeriesRows_data();
    void timeSeriesRows();
    void timeSeriesWithoutStudy();

    void nameAndAliasLists();
    void unitsAndTimeWindows();

    void unitReadersAnswerNone();
    void scales_data();
    void scales();
    void unitWritersRefuseBeforeWriting();
    void ionsAreEmptyWithTheirColumns();
    void ionFileSteps();
    void rejectionCopiesLinesAndDeletes();
    void aggregateGroupsRoundTrip();
    void fixupFillsRequiredNulls();

private:
    // Created in initTestCase and dropped in cleanupTestCase; every other test dereferences it
    // without a check.
    std::unique_ptr<StudyFixture> study;
};

// Rash 1, Itch 2, O'Brien's rash 3 (stands for Rash), Ménière 4; drugs Aspirin
// 1, Zinc 2.
void tst_LegacyMembers::initTestCase()
{
    TestEnvironment::init();
    study = std::make_unique<StudyFixture>();
    const qint32 rash = study->addAE(QStringLiteral("Rash"), true);
    const qint32 itch = study->addAE(QStringLiteral("Itch"), false);
    const qint32 obrien = study->addAE(QStringLiteral("O'Brien's rash"), false);
    const qint32 meniere = study->addAE(QStringLiteral("Ménière"), false);
    const qint32 aspirin = study->addDrug(QStringLiteral("Aspirin"), true, false, false);
    const qint32 zinc = study->addDrug(QStringLiteral("Zinc"), false, true, false);
    // The reports are added out of date order (2001-03-01 before 2000-12-31), so the time-series
    // rows prove the query sorts by date and not by insertion.
    study->addReport(rash, aspirin, QDate(2001, 3, 1), 2, 100);
    study->addReport(itch, aspirin, QDate(2001, 1, 15), 1, 50);
    study->addReport(rash, aspirin, QDate(2000, 12, 31), 3, 70);
    // The Rash/Zinc report with count 9 must never show up when the well is Aspirin; it checks
    // that both names filter.
    study->addReport(rash, zinc, QDate(2001, 1, 1), 9, 90);
    study->addReport(meniere, zinc, QDate(2001, 2, 2), 4, 40);
    study->addReport(obrien, aspirin, QDate(2001, 2, 1), 5, 55);
    // The TimeWindows list later returns the two 2002 and 2003 aspirin windows before this 2001
    // zinc window, so that list is neither in insertion order nor in start-date order.
    study->addWindow(zinc, true, QDate(2001, 1, 1), QDate(2001, 2, 1), QDate(2001, 3, 1));
    study->addWindow(aspirin, false, QDate(2002, 1, 1), QDate(2002, 2, 1), QDate(2002, 3, 1));
    study->addWindow(aspirin, true, QDate(2003, 1, 1), QDate(2003, 2, 1), QDate(2003, 3, 1));
    // Row 3 (O'Brien's rash) is pointed at row 1 (Rash). The alias list then shows this link, and
    // the constituent name list leaves O'Brien's rash out.
    QSqlQuery alias(study->db()->connection());
    QVERIFY(alias.exec(QStringLiteral("UPDATE AE SET AliasedTo = 1 WHERE ID = 3")));
}

void tst_LegacyMembers::timeSeriesColumns()
{
    const auto rows
        = study->db()->GetTSRecordset(QStringLiteral("Nobody"), QStringLiteral("Rash"), true, true);
    QVERIFY(rows);
    // Even for an unknown well the set carries all nine columns in this order, so a caller can lay
    // out its grid from structure alone.
    QCOMPARE(fieldNames(rows->structure),
        (QStringList {"chkIncludeSample", "Constituent", "Well", "Date", "boolOutlier", "Result",
            "Limit", "boolDetected", "Unit"}));
    QVERIFY(rows->rows.isEmpty());
}

void tst_LegacyMembers::timeSeriesRows_data()
{
    QTest::addColumn<QString>("well");
    QTest::addColumn<QString>("constituent");
    QTest::addColumn<QStringList>("rows");
    // Each expected row reads: include flag, constituent, well, date as yyyyMMdd, outlier flag,
    // count, at-risk count, detected flag, then an empty unit. The Rash/Aspirin report of
    // 2000-12-31 with 3 events and 70 at risk becomes
    // "true|Rash|Aspirin|20001231|false|3|70|true|".
    QTest::newRow("one pair by date") << "Aspirin"
                                      << "Rash"
                                      << QStringList {"true|Rash|Aspirin|20001231|false|3|70|true|",
                                             "true|Rash|Aspirin|20010301|false|2|100|true|"};
    // The names match after surrounding blanks are trimmed and letter case is ignored, accented
    // letters included. The row carries the stored spelling "Ménière", not the typed one.
    QTest::newRow("names letter case aside, Unicode too")
        << " ZINC "
        << "MÉNIÈRE" << QStringList {"true|Ménière|Zinc|20010202|false|4|40|true|"};
    QTest::newRow("a quote is a value")
        << "Aspirin"
        << "O'Brien's rash"
        << QStringList {"true|O'Brien's rash|Aspirin|20010201|false|5|55|true|"};
    // A tab splits a group name from its quoted member list, and a doubled quote inside a member
    // stands for one quote. Rows of all members are merged under the name Skin and sorted by date.
    // The lowercase 'itch' still matches Itch.
    QTest::newRow("group carries its name")
        << "Aspirin"
        << "Skin\t'itch', 'Rash','O''Brien''s rash'"
        << QStringList {"true|Skin|Aspirin|20001231|false|3|70|true|",
               "true|Skin|Aspirin|20010115|false|1|50|true|",
               "true|Skin|Aspirin|20010201|false|5|55|true|",
               "true|Skin|Aspirin|20010301|false|2|100|true|"};
    // A member list shaped like SQL matches no constituent and yields an empty set, not every row.
    QTest::newRow("injection is just a name") << "Aspirin"
                                              << "Skin\t'x') OR 1=1 --" << QStringList {};
}

void tst_LegacyMembers::timeSeriesRows()
{
    QFETCH(QString, well);
    QFETCH(QString, constituent);
    QFETCH(QStringList, rows);
    // The same data must give the same rows whichever way the two flags are set, so each case is
    // run with both false and both true.
    for (const bool scatter : {false, true}) {
        const auto set = study->db()->GetTSRecordset(well, constituent, scatter, scatter);
        QVERIFY(set);
        QCOMPARE(rowsOf(*set), rows);
    }
}

void tst_LegacyMembers::timeSeriesWithoutStudy()
{
    clsDB32API none;
    // A clsDB32API with no study open answers with a null result, not an empty set.
    QVERIFY(!none.GetTSRecordset(QStringLiteral("Aspirin"), QStringLiteral("Rash"), false, false));
}

void tst_LegacyMembers::nameAndAliasLists()
{
    clsDB32API* db = study->db();
    auto names = db->DataMember(NamedRecordset::ConstituentAndUnitNames);
    QVERIFY(names);
    QCOMPARE(fieldNames(names->record()), (QStringList {"Name", "Unit"}));
    // The names come sorted by name with an empty Unit. The aliased O'Brien's rash is absent.
    QCOMPARE(rowsOf(*names), (QStringList {"Itch|", "Ménière|", "Rash|"}));
    auto drugs = db->DataMember(NamedRecordset::SamplePointNames);
    QCOMPARE(rowsOf(*drugs), (QStringList {"Aspirin", "Zinc"}));
    auto aliases = db->DataMember(NamedRecordset::ConstituentAliases);
    // Two display titles come first, the first kept with its two trailing spaces, followed by the
    // raw id and aliasedto. An unaliased name has an empty Aliased To and its own id as aliasedto,
    // e.g. "Itch||2|2". The aliased row reads "O'Brien's rash|Rash|3|1".
    QCOMPARE(fieldNames(aliases->record()),
        (QStringList {"Original Name  ", "Aliased To", "id", "aliasedto"}));
    QCOMPARE(rowsOf(*aliases),
        (QStringList {"Itch||2|2", "Ménière||4|4", "O'Brien's rash|Rash|3|1", "Rash||1|1"}));
    // No drug is aliased, so each one points at its own id.
    auto drugAliases = db->DataMember(NamedRecordset::SamplePointAliases);
    QCOMPARE(rowsOf(*drugAliases), (QStringList {"Aspirin||1|1", "Zinc||2|2"}));
}

void tst_LegacyMembers::unitsAndTimeWindows()
{
    clsDB32API* db = study->db();
    auto units = db->DataMember(NamedRecordset::UnitNames);
    QVERIFY(units);
    QCOMPARE(fieldNames(units->record()), QStringList {"Unit"});
    // The Unit column is present, but the list has no rows at all.
    QVERIFY(!units->next());
    auto windows = db->DataMember(NamedRecordset::TimeWindows);
    QCOMPARE(fieldNames(windows->record()),
        (QStringList {"StartDisplay", "StartWindow", "EndWindow", "Inter"}));
    // Dates show as yyyy-MM-dd here, unlike the yyyyMMdd of the time series. Inter is the window's
    // flag as 0 or 1: the aspirin window added with false shows 0.
    QCOMPARE(rowsOf(*windows),
        (QStringList {"2002-01-01|2002-02-01|2002-03-01|0", "2003-01-01|2003-02-01|2003-03-01|1",
            "2001-01-01|2001-02-01|2001-03-01|1"}));
}

void tst_LegacyMembers::unitReadersAnswerNone()
{
    clsDB32API* db = study->db();
    QCOMPARE(db->GetUnitID(1), 0);
    QCOMPARE(db->GetUnit(QStringLiteral("Rash")), QString());
    // Every report's ID, AEID and Count are joined into one text before ConvertUnits, so an equal
    // text afterwards shows no report changed.
    const QString before = StudyFixture::column(
        db->connection(), QStringLiteral("SELECT group_concat(ID || AEID || Count) FROM Report"))
                               .join(QString());
    // With these arguments ConvertUnits succeeds and leaves the reports as they were. With 3 as
    // its second argument it throws DatabaseError instead.
    QVERIFY(db->ConvertUnits(1, 0));
    QCOMPARE(StudyFixture::column(db->connection(),
                 QStringLiteral("SELECT group_concat(ID || AEID || Count) FROM Report"))
                 .join(QString()),
        before);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, (void)db->ConvertUnits(1, 3));
}

void tst_LegacyMembers::scales_data()
{
    QTest::addColumn<QVariant>("source");
    QTest::addColumn<QVariant>("target");
    QTest::addColumn<bool>("refused");
    // GetScale is accepted only for meq/l on both sides, in any letter case, or for equal unit
    // numbers. Even mg/l on both sides is refused with DatabaseError.
    QTest::newRow("meq/l both, any case") << QVariant("MEQ/L") << QVariant("meq/l") << false;
    QTest::newRow("same unit number") << QVariant(4) << QVariant(4) << false;
    QTest::newRow("two unit numbers") << QVariant(4) << QVariant(5) << true;
    QTest::newRow("a unit name") << QVariant("mg/l") << QVariant("mg/l") << true;
    QTest::newRow("meq/l to a number") << QVariant("meq/l") << QVariant(0) << true;
}

void tst_LegacyMembers::scales()
{
    QFETCH(QVariant, source);
    QFETCH(QVariant, target);
    QFETCH(bool, refused);
    // Both values start at 7, so an accepted call is seen to overwrite them with a factor of 1 and
    // an offset of 0.
    double factor = 7, offset = 7;
    if (refused) {
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
            (void)study->db()->GetScale(
                QStringLiteral("Rash"), source, target, true, factor, offset));
        return;
    }
    QVERIFY(study->db()->GetScale(QStringLiteral("Rash"), source, target, true, factor, offset));
    QCOMPARE(factor, 1.0);
    QCOMPARE(offset, 0.0);
}

void tst_LegacyMembers::unitWritersRefuseBeforeWriting()
{
    clsDB32API* db = study->db();
    const QStringList edits
        = StudyFixture::column(db->connection(), QStringLiteral("SELECT count(*) FROM Edits"));
    qint32 index = 0;
    // A try/catch is used here instead of QVERIFY_THROWS_EXCEPTION so the error's description can
    // be checked to name Units.
    try {
        (void)db->SetUnits(QStringLiteral("Rash"), QStringLiteral("mg/l")); // refused: throws
        QFAIL("SetUnits was not refused");
    } catch (const DatabaseError& failure) {
        QVERIFY(failure.description().contains(QLatin1String("Units")));
    }
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError, (void)db->FindAddUnit(QStringLiteral("mg/l"), index, 0));
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError, (void)db->SetUnitName(QStringLiteral("mg/l"), QStringLiteral("MG/L")));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, db->DeleteUnitConversion(QVariant(3)));
    // A null QVariant is accepted without a throw, unlike the unit number 3 above.
    db->DeleteUnitConversion(QVariant());
    QBuffer rec, dat;
    QVERIFY_THROWS_EXCEPTION(DatabaseError, db->CleanupInconsistentUnits(rec, dat));
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
        db->SaveSignaturesRecordset(QStringLiteral("S"), QStringLiteral("Piper"), {"", "Ca"}));
    // The Edits count must equal the one taken before the calls, and SelectionList must still be
    // empty: none of the refused calls wrote anything.
    QCOMPARE(StudyFixture::column(db->connection(), QStringLiteral("SELECT count(*) FROM Edits")),
        edits);
    QCOMPARE(StudyFixture::column(
                 db->connection(), QStringLiteral("SELECT count(*) FROM SelectionList")),
        QStringList {"0"});
}

void tst_LegacyMembers::ionsAreEmptyWithTheirColumns()
{
    clsDB32API* db = study->db();
    // A study with no ion map reports NoIonMap as true. GetIonMap still carries its two columns.
    QVERIFY(db->NoIonMap());
    QCOMPARE(fieldNames(db->GetIonMap().structure), (QStringList {"IonName", "Constituent"}));
    QCOMPARE(db->GetIonConstituent(QStringLiteral("Calcium")), QString());
    // The call returns without a throw; its effect is not read back here.
    db->SetIonConstituent(QStringLiteral("Calcium"), QStringLiteral("Rash"));
    QCOMPARE(fieldNames(db->GetSignaturesRecordset(QStringLiteral("All")).structure),
        (QStringList {"ID", "Name", "Analysis"}));
    // Without an open study the answers flip: NoIonMap is false and GetIonsRecordset gives a null
    // result.
    clsDB32API none;
    QVERIFY(!none.NoIonMap());
    QVERIFY(!none.GetIonsRecordset(QStringLiteral("Cations")));
}

void tst_LegacyMembers::ionFileSteps()
{
    // Collects the messages the code shows, so the test can count them and read their text.
    ScriptedPrompts prompts;
    const QString marker = study->file(QStringLiteral("ResetIon.txt"));
    // An empty ResetIon.txt marker is created. The first GetIonsRecordset removes it and shows
    // exactly one missing-file message, while still returning an empty set with five columns.
    QFile(marker).open(QIODevice::WriteOnly);
    auto ions = study->db()->GetIonsRecordset(QStringLiteral("Cations"));
    QVERIFY(ions);
    QCOMPARE(fieldNames(ions->structure),
        (QStringList {"Name", "EqWeight", "Valence", "MolecularWeight", "Abbreviation"}));
    QVERIFY(ions->rows.isEmpty());
    QVERIFY(!QFile::exists(marker));
    QCOMPARE(prompts.shown.size(), 1);
    QVERIFY(prompts.shown.first().text.startsWith(QStringLiteral("A needed system file ")));
    QVERIFY(prompts.shown.first().text.contains(
        QStringLiteral("Ions.CSV is missing from your computer.  \r\nPlease contact")));
    // The marker is consumed: no second message.
    QVERIFY(study->db()->GetIonsRecordset(QStringLiteral("Anions")));
    QCOMPARE(prompts.shown.size(), 1);
}

void tst_LegacyMembers::rejectionCopiesLinesAndDeletes()
{
    StudyFixture own;
    const qint32 rash = own.addAE(QStringLiteral("Rash"), false);
    const qint32 itch = own.addAE(QStringLiteral("Itch"), false);
    const qint32 drug = own.addDrug(QStringLiteral("Aspirin"), false, false, false);
    own.addReport(rash, drug, QDate(2001, 1, 1), 1, 1);
    own.addReport(itch, drug, QDate(2001, 1, 2), 2, 2);
    own.addReport(rash, drug, QDate(2001, 1, 3), 3, 3);
    clsDB32API* db = own.db();
    QSqlQuery raw(db->connection());
    // Lines start at bytes 1, 10 and 19 of the merged file.
    QVERIFY(raw.exec(QStringLiteral("UPDATE Report SET FilePosition = 1 WHERE ID = 1")));
    QVERIFY(raw.exec(QStringLiteral("UPDATE Report SET FilePosition = 10 WHERE ID = 2")));
    QVERIFY(raw.exec(QStringLiteral("UPDATE Report SET FilePosition = 19 WHERE ID = 3")));
    QBuffer dat, rec;
    dat.setData("line one\nline two\rline 3\r\n");
    QVERIFY(dat.open(QIODevice::ReadOnly));
    QVERIFY(rec.open(QIODevice::WriteOnly));
    // The lines of Rash's reports (1 and 3) are copied to rec, each ended with CRLF whatever its
    // original ending. Then those reports and the Rash row are deleted.
    db->RejectConstituent(rash, dat, rec);
    QCOMPARE(rec.data(), QByteArray("line one\r\nline 3\r\n"));
    QCOMPARE(StudyFixture::column(db->connection(), QStringLiteral("SELECT ID FROM Report")),
        QStringList {"2"});
    QCOMPARE(StudyFixture::column(db->connection(), QStringLiteral("SELECT Name FROM AE")),
        QStringList {"Itch"});
}

void tst_LegacyMembers::aggregateGroupsRoundTrip()
{
    StudyFixture own;
    own.addAE(QStringLiteral("Rash"), false);
    own.addAE(QStringLiteral("Itch"), false);
    own.addAE(QStringLiteral("O'Brien"), false);
    clsDB32API* db = own.db();
    // Three groups are saved: Skin with Rash and ITCH, Odd with O'Brien and the unknown Nobody,
    // and Empty with no member list. When read back, unknown names are dropped, members take their
    // stored spelling (Itch), and Empty disappears.
    db->SaveAggregateConstituents({{0, QStringLiteral("Skin"), QStringList {"Rash", "ITCH"}},
        {0, QStringLiteral("Odd"), QStringList {"O'Brien", "Nobody"}},
        {0, QStringLiteral("Empty"), std::nullopt}});
    // Saved again: the old groups go, so each is there once.
    db->SaveAggregateConstituents(db->GetAggregateConstituents());
    const auto groups = db->GetAggregateConstituents();
    QStringList seen;
    for (const auto& group : groups)
        seen << group.Name + QLatin1Char('=')
                + group.GroupMembers.value_or(QStringList()).join(',');
    // The groups come back in the order they were saved, Skin before Odd, not sorted by name.
    QCOMPARE(seen, (QStringList {"Skin=Rash,Itch", "Odd=O'Brien"}));
    // Besides one row per group (type 0, menu entry 0), SelectionList holds a heading row named
    // Aggregate Constituents with type 5 and menu entry 1.
    QCOMPARE(StudyFixture::column(db->connection(),
                 QStringLiteral("SELECT Name || ':' || Type || ':' || MenuEntry FROM SelectionList"
                                " ORDER BY Name")),
        (QStringList {"Aggregate Constituents:5:1", "Odd:0:0", "Skin:0:0"}));
    // Saving an empty list removes every row, the heading row included.
    db->SaveAggregateConstituents({});
    QCOMPARE(StudyFixture::column(
                 db->connection(), QStringLiteral("SELECT count(*) FROM SelectionList")),
        QStringList {"0"});
}

void tst_LegacyMembers::fixupFillsRequiredNulls()
{
    QSqlRecord row;
    // There is one field of each kind. All are required except Optional, which shows that only
    // required fields get filled.
    const QList<QPair<QString, QMetaType::Type>> fields = {{"Valence", QMetaType::Int},
        {"Count", QMetaType::LongLong}, {"EqWeight", QMetaType::Double},
        {"Made", QMetaType::QDateTime}, {"Name", QMetaType::QString},
        {"Optional", QMetaType::QString}, {"Blob", QMetaType::QByteArray}};
    for (const auto& [name, type] : fields) {
        QSqlField field(name, QMetaType(type));
        field.setRequiredStatus(
            name == QLatin1String("Optional") ? QSqlField::Optional : QSqlField::Required);
        row.append(field);
    }
    row.setNull(0);
    MemoryRecordset set;
    set.structure = row;
    // The bare row gets filled, while the second row, with Name set to Calcium, shows that an
    // existing value is kept.
    set.rows << row;
    QSqlRecord kept = row;
    kept.setValue(QStringLiteral("Name"), QStringLiteral("Calcium"));
    set.rows << kept;
    const QDateTime now(QDate(2020, 5, 6), QTime(7, 8, 9));
    // In the first row the integer field takes the valence passed (-2), the other numbers take 0,
    // and the date-time takes the given moment. The required string is no longer null. The
    // Optional string and the byte-array field stay null.
    clsDBWrapper::FixupIonsFields(set, -2, now);
    const QSqlRecord& first = set.rows.at(0);
    QCOMPARE(first.value(QStringLiteral("Valence")).toInt(), -2);
    QCOMPARE(first.value(QStringLiteral("Count")).toInt(), 0);
    QCOMPARE(first.value(QStringLiteral("EqWeight")).toDouble(), 0.0);
    QCOMPARE(first.value(QStringLiteral("Made")).toDateTime(), now);
    QVERIFY(!first.isNull(QStringLiteral("Name")));
    QVERIFY(first.isNull(QStringLiteral("Optional")));
    QVERIFY(first.isNull(QStringLiteral("Blob")));
    QCOMPARE(set.rows.at(1).value(QStringLiteral("Name")).toString(), QStringLiteral("Calcium"));
}

QTEST_GUILESS_MAIN(tst_LegacyMembers)
#include "tst_LegacyMembers.moc"
