// Tests of aliasing adverse events and drugs on the study's tables, and of
// the wrapper's questions about new names at the end of a batch.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/clsDB32API.h"
#include "studydb/clsDBWrapper.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QTest>

namespace {

QStringList column(clsDB32API* db, const QString& sql)
{
    // One string per row of the query's first column, run on the test database's connection.
    return StudyFixture::column(db->connection(), sql);
}

// "id:AEID/OrgAEID" of every report.
QStringList reportAEs(clsDB32API* db)
{
    // For example, "4:1/3" is report 4, now under adverse event 1 and recorded as 3.
    return column(
        db, QStringLiteral("SELECT ID || ':' || AEID || '/' || OrgAEID FROM Report ORDER BY ID"));
}

QStringList aliasedTo(clsDB32API* db, const QString& table = QStringLiteral("AE"))
{
    // "2>1" is row 2 standing for row 1; a row that stands for itself reads "n>n".
    return column(
        db, QStringLiteral("SELECT ID || '>' || AliasedTo FROM %1 ORDER BY ID").arg(table));
}

} // namespace

class tst_Aliasing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void cleanup();

    void aliasMovesReportsAndRepointsStandIns();
    void clearAliasBringsBackTheReportsRecordedWithIt();
    void laterMergesAndRunsLandOnTheTarget();
    void destructiveAliasDeletesTheSource();
    void listEntriesFollowTheAdverseEvent();
    void unknownRowsAreRefusedUnchanged();
    void rollbackUndoesAliasing();

    void mergeAsksNothing();
    void endOfBatchAsksPerNewNameWithNoToAllPerKind();
    void yesWithoutTargetsSaysSo();
    void yesWithATargetAliases();
    void handPickShowsThePickerOnTheRows();

private:
    std::unique_ptr<StudyFixture> study;
    // Points into the fixture's database and is cleared in cleanup before the fixture is released.
    clsDB32API* db = nullptr;
    qint32 rash = 0, itch = 0, hives = 0, aspirin = 0, zinc = 0;
};

// Rash 1, Itch 2, Hives 3 (stands for Itch); Aspirin 1, Zinc 2. Reports: 1
// Rash/Aspirin, 2 Itch/Aspirin, 3 Itch/Zinc, 4 Hives/Zinc (recorded as Hives,
// now under Itch).
void tst_Aliasing::init()
{
    // Each test starts on a fresh fixture, so no test sees another's aliasing.
    study = std::make_unique<StudyFixture>();
    rash = study->addAE(QStringLiteral("Rash"), true);
    itch = study->addAE(QStringLiteral("Itch"), true);
    hives = study->addAE(QStringLiteral("Hives"), true);
    aspirin = study->addDrug(QStringLiteral("Aspirin"), true, true, true);
    zinc = study->addDrug(QStringLiteral("Zinc"), true, true, true);
    study->addReport(rash, aspirin, QDate(2001, 1, 1), 1, 10);
    study->addReport(itch, aspirin, QDate(2001, 1, 2), 2, 20);
    study->addReport(itch, zinc, QDate(2001, 1, 3), 3, 30);
    study->addReport(hives, zinc, QDate(2001, 1, 4), 4, 40);
    // Zinc gets two time windows, which differ only in the flag; the destructive alias test
    // expects both gone with Zinc.
    study->addWindow(zinc, false, QDate(2001, 1, 1), QDate(2001, 1, 1), QDate(2001, 12, 31));
    study->addWindow(zinc, true, QDate(2001, 1, 1), QDate(2001, 1, 1), QDate(2001, 12, 31));
    db = study->db();
    QSqlQuery raw(db->connection());
    // Raw SQL makes Hives stand for Itch and moves report 4 to Itch while its OrgAEID stays 3, so
    // the tests begin with an alias already in place.
    QVERIFY(raw.exec(QStringLiteral("UPDATE AE SET AliasedTo = 2 WHERE ID = 3")));
    QVERIFY(raw.exec(QStringLiteral("UPDATE Report SET AEID = 2 WHERE ID = 4")));
}

void tst_Aliasing::cleanup()
{
    // The alias windows are held statically and may capture an object local to the test just
    // finished; clearing them keeps later tests from calling them.
    clsDBWrapper::setAliasWindows({});
    db = nullptr;
    study.reset();
}

void tst_Aliasing::aliasMovesReportsAndRepointsStandIns()
{
    QStringList progress;
    connect(db, &clsDB32API::ProgressMessage, this,
        [&](const QString& text, qint16&) { progress << text; });
    // With the third argument false, Itch is kept and only redirected. The count of 3 is reports 2
    // and 3 recorded as Itch plus report 4, which Hives had already moved there.
    db->AliasConstituent(itch, rash, false, false);
    QCOMPARE(progress, QStringList {"Aliasing constituent altered 3 sample records."});
    // Reports 2 and 3 keep OrgAEID 2 and report 4 keeps 3; only AEID changes.
    QCOMPARE(reportAEs(db), (QStringList {"1:1/1", "2:1/2", "3:1/2", "4:1/3"}));
    // Hives, which stood for Itch, is repointed straight to Rash instead of being left on an
    // alias.
    QCOMPARE(aliasedTo(db), (QStringList {"1>1", "2>1", "3>1"}));
    // Only rows standing for themselves are targets now.
    QCOMPARE(db->GetAliasTargets(QStringLiteral("AE"), 0),
        (QList<QPair<QString, qint32>> {{QStringLiteral("Rash"), rash}}));
}

void tst_Aliasing::clearAliasBringsBackTheReportsRecordedWithIt()
{
    db->AliasConstituent(itch, rash, false, false);
    // Only reports whose OrgAEID is Itch (2 and 3) go back to 2; report 4, recorded as Hives,
    // stays on Rash, and Hives still stands for 1.
    db->UnaliasConstituent(itch);
    // Itch's own reports come back; Hives still stands for Rash, where its
    // alias went with Itch's.
    QCOMPARE(reportAEs(db), (QStringList {"1:1/1", "2:2/2", "3:2/2", "4:1/3"}));
    QCOMPARE(aliasedTo(db), (QStringList {"1>1", "2>2", "3>1"}));
    // Zinc was never aliased, so every report keeps its drug.
    db->UnaliasSamplePoint(zinc);
    QCOMPARE(column(db, QStringLiteral("SELECT DrugID FROM Report ORDER BY ID")),
        (QStringList {"1", "1", "2", "2"}));
}

void tst_Aliasing::laterMergesAndRunsLandOnTheTarget()
{
    db->AliasConstituent(itch, rash, false, false);
    qint32 batch = 0;
    QVERIFY(db->StartBatchAdd(batch));
    // "ITCH" is matched to Itch regardless of case, and the new report 5 goes to Rash, the row
    // Itch stands for, while its OrgAEID records Itch (2).
    db->AddBatchSample(QDate(2002, 1, 1), QStringLiteral("ITCH"), QStringLiteral("Aspirin"), 5, 50,
        "50", "5", 1, 9);
    db->EndBatchAdd(true);
    QCOMPARE(column(db, QStringLiteral("SELECT AEID || '/' || OrgAEID FROM Report WHERE ID = 5")),
        QStringList {"1/2"});
    WriteDataSelection selection;
    // The Inter run yields all five reports, and each comes out under Rash.
    selection.run = WriteDataSelection::Run::Inter;
    QList<qint32> aes;
    QCOMPARE(db->WriteDataByQuery(selection, [&](const WriteDataRow& row) { aes << row.AEID; }),
        qint64(5));
    QCOMPARE(aes, (QList<qint32> {1, 1, 1, 1, 1}));
}

void tst_Aliasing::destructiveAliasDeletesTheSource()
{
    // With the third argument true, Zinc's row and both its time windows are deleted. Its reports
    // move to Aspirin with OrgDrugID rewritten to 1 as well, unlike the non-destructive case,
    // which keeps the recorded id.
    db->AliasSamplePoint(zinc, aspirin, true, false);
    QCOMPARE(column(db, QStringLiteral("SELECT Name FROM Drug")), QStringList {"Aspirin"});
    QCOMPARE(column(db, QStringLiteral("SELECT count(*) FROM TimeWindow WHERE DrugID = 2")),
        QStringList {"0"});
    QCOMPARE(column(db, QStringLiteral("SELECT DrugID || '/' || OrgDrugID FROM Report")),
        (QStringList {"1/1", "1/1", "1/1", "1/1"}));
    db->AliasConstituent(itch, rash, true, false);
    // Itch's row is deleted and Hives is repointed to Rash. Reports 2 and 3 get OrgAEID 1, while
    // report 4 keeps 3, since it was recorded as Hives.
    QCOMPARE(aliasedTo(db), (QStringList {"1>1", "3>1"}));
    QCOMPARE(reportAEs(db), (QStringList {"1:1/1", "2:1/1", "3:1/1", "4:1/3"}));
}

void tst_Aliasing::listEntriesFollowTheAdverseEvent()
{
    // Builds a one-column "Name" recordset in memory, one row per value.
    auto names = [](const QStringList& values) {
        MemoryRecordset set;
        set.structure.append(QSqlField(QStringLiteral("Name"), QMetaType(QMetaType::QString)));
        for (const QString& value : values) {
            QSqlRecord row = set.structure;
            row.setValue(0, value);
            set.rows << row;
        }
        return set;
    };
    db->SaveSelectionList(QStringLiteral("Both"), 0, false, names({"Itch", "Rash"}),
        QStringLiteral("Name"), QStringLiteral("AE"));
    db->SaveSelectionList(QStringLiteral("Source"), 0, false, names({"Itch"}),
        QStringLiteral("Name"), QStringLiteral("Constituents"));
    db->SaveSelectionList(QStringLiteral("Drugs"), 1, false, names({"Aspirin", "Zinc"}),
        QStringLiteral("Name"), QStringLiteral("Drug"));
    db->AliasConstituent(itch, rash, false, false);
    // The entry for Itch now holds Rash's id. "Both", which listed Itch and Rash, keeps a single
    // entry for 1 rather than a duplicate; the drug list is untouched.
    QCOMPARE(column(db,
                 QStringLiteral("SELECT SelectionList.Name || ':' || Table1ID FROM Selection JOIN"
                                " SelectionList ON SelectionList.ID = SelectionListID ORDER BY"
                                " Selection.ID")),
        (QStringList {"Both:1", "Source:1", "Drugs:1", "Drugs:2"}));
}

void tst_Aliasing::unknownRowsAreRefusedUnchanged()
{
    const QStringList before = reportAEs(db);
    // An unknown target or source throws DatabaseError, and the checks below show that neither the
    // reports nor the alias links from init were changed.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, db->AliasConstituent(itch, 99, false, false));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, db->AliasSamplePoint(99, zinc, true, false));
    QCOMPARE(reportAEs(db), before);
    QCOMPARE(aliasedTo(db), (QStringList {"1>1", "2>2", "3>2"}));
}

void tst_Aliasing::rollbackUndoesAliasing()
{
    const QStringList before = reportAEs(db);
    // Both aliasings, the destructive deletion of Zinc included, happen inside one transaction, so
    // the rollback must undo them together.
    QVERIFY(db->BeginTrans());
    db->AliasConstituent(itch, rash, false, false);
    db->AliasSamplePoint(zinc, aspirin, true, false);
    db->RollbackTrans();
    QCOMPARE(reportAEs(db), before);
    QCOMPARE(column(db, QStringLiteral("SELECT count(*) FROM Drug")), QStringList {"2"});
}

namespace {

// Registers a question that answers from a queue and a chooser that takes the
// target named, recording what they were asked.
struct ScriptedAliasWindows {
    QList<int> answers;
    QStringList asked;    // "title|text|offered"
    QStringList choosers; // titles
    QString choose;       // the target to take; "" for none
    ScriptedAliasWindows()
    {
        clsDBWrapper::AliasWindows windows;
        windows.askYesNoAll = [this](const QString& title, const QString& text, bool offered) {
            asked << title + QLatin1Char('|') + text + QLatin1Char('|')
                    + (offered ? QStringLiteral("1") : QStringLiteral("0"));
            // Once the queue runs out, every further question is answered 7, which the tests use
            // as No.
            return answers.isEmpty() ? 7 : answers.takeFirst();
        };
        windows.chooseTarget
            = [this](const QString& title,
                  const QList<QPair<QString, qint32>>& targets) -> std::optional<qint32> {
            choosers << title;
            // Returns the first target whose name equals choose; with choose empty, no named
            // target matches and nothing is chosen.
            for (const auto& [name, id] : targets)
                if (name == choose)
                    return id;
            return std::nullopt;
        };
        // The windows stay registered after this object is destroyed; the fixture's cleanup clears
        // them.
        clsDBWrapper::setAliasWindows(windows);
    }
};

void addBatch(clsDB32API* db, const QStringList& aes, const QStringList& drugs, bool dontAlias)
{
    qint32 batch = 0;
    QVERIFY(db->StartBatchAdd(batch));
    const qint32 log = db->NextEditLogRecord(QStringLiteral("Merge"), QStringLiteral(" "), 4);
    // One sample per index up to the longer list; a missing entry falls back to Rash or Aspirin,
    // which already exist, so only the listed names are new.
    for (int i = 0; i < qMax(aes.size(), drugs.size()); ++i)
        db->AddBatchSample(QDate(2003, 1, 1), aes.value(i, QStringLiteral("Rash")),
            drugs.value(i, QStringLiteral("Aspirin")), 1, 1, "1", "1", i + 1, log);
    // When dontAlias is true, the end of the batch asks no questions.
    db->EndBatchAdd(dontAlias);
}

} // namespace

void tst_Aliasing::mergeAsksNothing()
{
    ScriptedAliasWindows windows;
    clsDBWrapper* wrapper = study->wrapper();
    addBatch(wrapper->clsMyDB(), {"New1", "New2"}, {"NewDrug"}, true);
    QVERIFY(windows.asked.isEmpty());
}

void tst_Aliasing::endOfBatchAsksPerNewNameWithNoToAllPerKind()
{
    ScriptedAliasWindows windows;
    // Fever gets No and Cough gets No to All, so Chill is never asked. Drugs are asked separately:
    // Iron gets the queued No and Lead the fallback 7, which makes four questions.
    windows.answers = {7, 3, 7}; // No, No to All (adverse events); No (first drug)
    clsDBWrapper* wrapper = study->wrapper();
    addBatch(wrapper->clsMyDB(), {"Fever", "Cough", "Chill"}, {"Iron", "Lead"}, false);
    QCOMPARE(windows.asked,
        (QStringList {"New Adverse Event|'Fever' is a new adverse event.  Would you like to alias "
                      "this now to an existing adverse event?|1",
            "New Adverse Event|'Cough' is a new adverse event.  Would you like to alias this now "
            "to an existing adverse event?|1",
            "New Drug|'Iron' is a new drug.  Would you like to alias this now to an existing "
            "drug?|1",
            "New Drug|'Lead' is a new drug.  Would you like to alias this now to an existing "
            "drug?|1"}));
    // Every new name is final whatever was answered.
    QCOMPARE(
        column(db, QStringLiteral("SELECT count(*) FROM AE WHERE BatchID < 0")), QStringList {"0"});
}

void tst_Aliasing::yesWithoutTargetsSaysSo()
{
    ScriptedPrompts prompts;
    ScriptedAliasWindows windows;
    windows.answers = {6};
    clsDBWrapper* wrapper = study->wrapper();
    // Every drug but the new one stands for another: no target is left.
    QSqlQuery raw(db->connection());
    // Every existing drug now stands for another row, and only rows standing for themselves are
    // offered as targets.
    QVERIFY(raw.exec(QStringLiteral("UPDATE Drug SET AliasedTo = 99")));
    // The name is given with blanks around it; the message names it trimmed, and the Yes answer
    // leads to the notice instead of the chooser.
    addBatch(wrapper->clsMyDB(), {}, {" Iron "}, false);
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown.first().text, QStringLiteral("There are no entries to alias Iron to! "));
    QCOMPARE(prompts.shown.first().icon, Prompt::Icon::Information);
    QVERIFY(windows.choosers.isEmpty());
}

void tst_Aliasing::yesWithATargetAliases()
{
    ScriptedAliasWindows windows;
    // The first 6 answers the question for Pruritus; the second is left for Sneeze in the next
    // batch.
    windows.answers = {6, 6};
    windows.choose = QStringLiteral("Itch");
    clsDBWrapper* wrapper = study->wrapper();
    addBatch(wrapper->clsMyDB(), {"Pruritus"}, {}, false);
    QCOMPARE(windows.choosers, QStringList {"Select Alias for Pruritus"});
    // Pruritus now stands for Itch, and its report (5) is moved onto Itch.
    QCOMPARE(column(db, QStringLiteral("SELECT AliasedTo FROM AE WHERE Name = 'Pruritus'")),
        QStringList {QString::number(itch)});
    QCOMPARE(column(db, QStringLiteral("SELECT AEID FROM Report WHERE ID = 5")),
        QStringList {QString::number(itch)});
    // The chooser found no target named so: nothing is aliased.
    windows.choose.clear();
    addBatch(wrapper->clsMyDB(), {"Sneeze"}, {}, false);
    // In SQLite, "ID = AliasedTo" yields 1 when true, so Sneeze still stands for itself.
    QCOMPARE(column(db, QStringLiteral("SELECT ID = AliasedTo FROM AE WHERE Name = 'Sneeze'")),
        QStringList {"1"});
}

void tst_Aliasing::handPickShowsThePickerOnTheRows()
{
    MemoryRecordset rows;
    rows.structure.append(QSqlField(QStringLiteral("Well"), QMetaType(QMetaType::QString)));
    MemoryRecordset* shown = nullptr;
    int help = 0;
    clsDBWrapper::AliasWindows windows;
    // Records which recordset was handed to the picker and the number of its help topic.
    windows.pickRecords = [&](MemoryRecordset& picked, HelpTopic helpContext) {
        shown = &picked;
        help = HelpTopics::number(helpContext);
    };
    clsDBWrapper::setAliasWindows(windows);
    study->wrapper()->clsDB32_HandPickSamples(rows);
    // The picker receives the caller's own recordset object, compared by address.
    QCOMPARE(shown, &rows);
    QCOMPARE(help, 300000);
}

QTEST_GUILESS_MAIN(tst_Aliasing)
#include "tst_Aliasing.moc"
