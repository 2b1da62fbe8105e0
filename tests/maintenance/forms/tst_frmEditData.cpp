// tst_frmEditData: the record browser through its named controls: sort lists
// and columns, Find, and Add, Edit and Delete with the record that is current
// afterwards; the settings it keeps.
#include "DesktopLanguage.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "app/forms/Twips.h"
#include "maintenance/RecordListModel.h"
#include "maintenance/forms/frmEditData.h"
#include "maintenance/forms/frmEditItem.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/clsDBWrapper.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <cstdio>
#include <optional>

// Tests of the record browser, driven through its child widgets found by object name against a
// study that init() builds afresh for each test, with four reports. Editor windows are run by a
// function installed with frmEditData::setEditorRunner, which fills the frmEditItem's boxes and
// clicks its buttons. Message boxes are recorded and answered by ScriptedPrompts. Results are read
// back from the grid's model, the current row, the prompts shown, the INI settings and direct SQL
// on the study's connection. cleanup() clears the runner, drops prompts and study, then waits
// until no top-level window is left, so no test inherits another's windows.
class tst_frmEditData : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sortListsAndColumns_data();
    void sortListsAndColumns();
    void choosingAKeyRebindsOnce();
    void countsWithTheUsersDecimalSeparator();
    void largeCountsAreWrittenInFull_data();
    void largeCountsAreWrittenInFull();
    void findRunsTheKeysInOrder();
    void findThatFindsNothingNamesWhatWasTyped_data();
    void findThatFindsNothingNamesWhatWasTyped();
    void addEditAndDeleteKeepTheRightRecordCurrent();
    void aRecordNotStoredStaysInItsWindow_data();
    void aRecordNotStoredStaysInItsWindow();
    void anEditOfARecordGoneMeanwhileStaysInItsWindow();
    void aStudyNoLongerAtItsPathIsRefusedAtOpening_data();
    void aStudyNoLongerAtItsPathIsRefusedAtOpening();
    void rightClickDeletesTheClickedRow();
    void aWiderNameScrolledIntoViewWidensItsColumn();
    void closingSavesTheSettings();
    void theSearchTextsAreNotKept_data();
    void theSearchTextsAreNotKept();
    void layoutFollowsTheWindowSize_data();
    void layoutFollowsTheWindowSize();
    void positionIsSavedOnlyInTheNormalState();
    void positionBelowTheScreenComesBack();

private:
    // Returns nullptr when no child has that name, so a renamed grid makes the tests crash rather
    // than fail.
    QTableView* grid(frmEditData& w) { return w.findChild<QTableView*>(QStringLiteral("tgdData")); }
    // The three sort lists are named cboSort0 to cboSort2, with i as the suffix.
    QComboBox* sort(frmEditData& w, int i)
    {
        return w.findChild<QComboBox*>(QStringLiteral("cboSort%1").arg(i));
    }
    // The captions of the visible columns, left to right.
    QStringList visibleColumns(frmEditData& w)
    {
        QTableView* view = grid(w);
        QHeaderView* header = view->horizontalHeader();
        QStringList names;
        for (int visual = 0; visual < header->count(); ++visual) {
            // logicalIndex maps each on-screen position to its model column, so the list follows
            // the order the user sees even if header sections were moved.
            const int logical = header->logicalIndex(visual);
            // Hidden model columns are skipped; the tests expect only the three keys and the two
            // counts to remain, so column 0, which holds the record ID, does not appear.
            if (!view->isColumnHidden(logical))
                names << view->model()->headerData(logical, Qt::Horizontal).toString();
        }
        return names;
    }
    QString cell(frmEditData& w, int row, int column)
    {
        // Reads the display text the grid would show, not the stored value; row and column are
        // model indices, not on-screen positions.
        return grid(w)->model()->index(row, column).data().toString();
    }
    QStringList column(const QString& sql)
    {
        // Runs on the study's own connection, so it sees exactly what the form stored; only the
        // first column of each result row is kept, and a failed or non-SELECT statement yields an
        // empty list.
        QSqlQuery q(study->db()->connection());
        q.exec(sql);
        QStringList values;
        while (q.next())
            values << q.value(0).toString();
        return values;
    }

    // Rebuilt in init() and destroyed in cleanup(), so the report IDs 1 to 4 are the same in every
    // test.
    std::unique_ptr<StudyFixture> study;
    // Made fresh in init(), so shown starts empty in each test and holds only the prompts that
    // test triggers.
    std::unique_ptr<ScriptedPrompts> prompts;
};

void tst_frmEditData::initTestCase()
{
    TestEnvironment::init();
    // Tests that switch the default locale put this one back with a scope guard, because the
    // expected dates such as 01/01/1999 and the point as decimal separator depend on it.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_frmEditData::init()
{
    study = std::make_unique<StudyFixture>();
    // INI-format user settings are read and written inside this test's fixture, so an Editor/Order
    // or Position one test stores is not seen by the next.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, study->file("settings"));
    const qint32 asthma = study->addAE(QStringLiteral("Asthma"), false);
    const qint32 rash = study->addAE(QStringLiteral("Rash"), false);
    const qint32 aspirin = study->addDrug(QStringLiteral("Aspirin"), false, false, false);
    const qint32 beta = study->addDrug(QStringLiteral("Beta"), false, false, false);
    // By drug, adverse event, date: 1 Aspirin/Asthma 2000, 2 Aspirin/Rash 2001,
    // 3 Beta/Asthma 1999, 4 Beta/Rash 2002.
    study->addReport(asthma, aspirin, QDate(2000, 1, 1), 1, 10);
    // IDs follow insertion order, 1 to 4; later tests depend on ID 1 being Aspirin/Asthma of 2000.
    study->addReport(rash, aspirin, QDate(2001, 1, 1), 2, 20);
    study->addReport(asthma, beta, QDate(1999, 1, 1), 3, 30);
    // The only fractional count; the decimal-separator test looks for it as "4,5".
    study->addReport(rash, beta, QDate(2002, 1, 1), 4.5, 40);
    prompts = std::make_unique<ScriptedPrompts>();
}

void tst_frmEditData::cleanup()
{
    // The runner is static and some runners capture a test's locals by reference, so it must not
    // outlive the test.
    frmEditData::setEditorRunner({});
    prompts.reset();
    study.reset();
    // Polls until deferred deletions have run; a window left open would otherwise show up in the
    // next test's checks.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_frmEditData::sortListsAndColumns_data()
{
    // The stored numbers stand for 0 Adverse Event, 1 Drug and 2 Date, as the rows below show.
    QTest::addColumn<QString>("stored"); // Editor/Order, "" for none
    QTest::addColumn<QStringList>("lists");
    QTest::addColumn<QString>("firstDrug"); // drug of the first row
    QTest::newRow("no stored order")
        << "" << QStringList {"Drug", "Adverse Event", "Date"} << "Aspirin";
    // Date, then Adverse Event, then Drug: the earliest report, Beta/Asthma of 1999, comes first.
    QTest::newRow("2,0,1") << "2,0,1" << QStringList {"Date", "Adverse Event", "Drug"} << "Beta";
    // A key repeated three times is not a permutation, so the stored text is ignored and the
    // default order Drug, Adverse Event, Date stands.
    QTest::newRow("not a permutation")
        << "1,1,1" << QStringList {"Drug", "Adverse Event", "Date"} << "Aspirin";
}

void tst_frmEditData::sortListsAndColumns()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, lists);
    QFETCH(QString, firstDrug);
    // Only written when given, so the first row really opens with no Editor/Order key in the fresh
    // settings file.
    if (!stored.isEmpty())
        INISettings::SaveINISetting(QStringLiteral("Editor"), QStringLiteral("Order"), stored);
    frmEditData w;
    // Loads the study's reports into the grid; returns false when the study is refused.
    w.setMyDB(study->wrapper());
    QStringList shown;
    for (int i = 0; i < 3; ++i)
        shown << sort(w, i)->currentText();
    QCOMPARE(shown, lists);
    // The two count columns always follow the three sort keys.
    const QStringList all = lists + QStringList {"# of AEs", "# at Risk"};
    QCOMPARE(visibleColumns(w), all);
    QCOMPARE(w.currentRow(), 0);
    // Model column 3 is the drug; under the default order row 0 is Aspirin/Asthma of 2000, under
    // 2,0,1 it is Beta of 1999.
    QCOMPARE(cell(w, 0, 3), firstDrug);
    // Never smaller than the design's minimum; larger when the font needs it.
    QVERIFY(w.minimumWidth() >= Twips::toPixelsX(7935));
    QVERIFY(w.minimumHeight() >= Twips::toPixelsY(5100));
}

void tst_frmEditData::choosingAKeyRebindsOnce()
{
    INISettings::SaveINISetting(QStringLiteral("Editor"), QStringLiteral("Order"), "0,1,2");
    frmEditData w;
    w.setMyDB(study->wrapper());
    // Counts model reloads caused by one choice; rearranging the other two lists must not trigger
    // reloads of its own.
    QSignalSpy resets(grid(w)->model(), &QAbstractItemModel::modelReset);
    // Stored 0,1,2 gives Adverse Event, Drug, Date; Date chosen first takes Adverse Event's place,
    // which moves to where Date was, giving Date, Drug, Adverse Event.
    sort(w, 0)->setCurrentIndex(2); // the user picks "Date" first
    QCOMPARE(resets.size(), 1);
    QCOMPARE(sort(w, 1)->currentText(), QStringLiteral("Drug"));
    QCOMPARE(sort(w, 2)->currentText(), QStringLiteral("Adverse Event"));
    QCOMPARE(visibleColumns(w).mid(0, 3), QStringList({"Date", "Drug", "Adverse Event"}));
    // Model column 4 is the date; the first row is report 3 of 1999, written month first under the
    // en_US default.
    QCOMPARE(cell(w, 0, 4), QStringLiteral("01/01/1999"));
}

// The counts show as the editor reads them typed: with the user's separator.
void tst_frmEditData::countsWithTheUsersDecimalSeparator()
{
    // German uses a comma as decimal separator.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    // The guard restores en_US even when a QVERIFY below fails and returns early.
    const auto back = qScopeGuard(
        [] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
    frmEditData w;
    w.setMyDB(study->wrapper());
    QStringList counts;
    for (int r = 0; r < grid(w)->model()->rowCount(); ++r)
        counts << cell(w, r, RecordListModel::NumAEs);
    QVERIFY2(counts.contains(QStringLiteral("4,5")), qPrintable(counts.join(u'|')));
    // A whole count shows without decimals: "2", not "2,0".
    QVERIFY(counts.contains(QStringLiteral("2")));
}

void tst_frmEditData::largeCountsAreWrittenInFull_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::newRow("English") << "en_US";
    QTest::newRow("German") << "de_DE";
}

// Counts of 16 and 18 digits show as every count is shown, written out in
// full, never in the short form of a file ("125e13"); the editor still gets
// a text it stores unchanged.
void tst_frmEditData::largeCountsAreWrittenInFull()
{
    QFETCH(QString, desktop);
    // Both an English and a German desktop must give the same full digits, with no group
    // separators.
    QLocale::setDefault(QLocale(desktop));
    const auto back = qScopeGuard(
        [] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
    const qint32 cough = study->addAE(QStringLiteral("Cough"), false);
    const qint32 zeta = study->addDrug(QStringLiteral("Zeta"), false, false, false);
    // Count 1.25e15 and at-risk 4.5e17 are stored as reals.
    study->addReport(cough, zeta, QDate(2003, 1, 1), 1.25e15, 4.5e17);
    frmEditData w;
    w.setMyDB(study->wrapper());
    // The new record's row depends on the sort order, so it is found by its drug.
    int row = -1;
    for (int r = 0; r < grid(w)->model()->rowCount(); ++r)
        if (cell(w, r, RecordListModel::Drug) == QLatin1String("Zeta"))
            row = r;
    QVERIFY(row >= 0);
    // 1.25e15 written out is 1250000000000000, 16 digits; 4.5e17 is 450000000000000000, 18 digits.
    QCOMPARE(cell(w, row, RecordListModel::NumAEs), QStringLiteral("1250000000000000"));
    QCOMPARE(cell(w, row, RecordListModel::NumAtRisk), QStringLiteral("450000000000000000"));

    // Selects a cell of that row so Edit acts on it.
    grid(w)->setCurrentIndex(grid(w)->model()->index(row, 2));
    // Another adverse event, the counts as the editor was given them.
    frmEditData::setEditorRunner([](frmEditItem& editor) {
        editor.findChild<QLineEdit*>(QStringLiteral("txtCurCon"))->setText("Asthma");
        editor.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    w.findChild<QPushButton*>(QStringLiteral("cmdEdit"))->click();
    // Any prompt here means the edit did not go through; their titles are printed on failure.
    QVERIFY2(prompts->shown.isEmpty(), qPrintable(prompts->titles().join(u'|')));
    // Only this report has a count above 1e9, and after the edit it still holds the two reals it
    // started with, in the database's own text form.
    QCOMPARE(column(QStringLiteral("SELECT \"Count\" || ',' || \"AtRisk\" FROM \"Report\" "
                                   "WHERE \"Count\" > 1e9")),
        QStringList {QStringLiteral("1.25e+15,4.5e+17")});
}

void tst_frmEditData::findRunsTheKeysInOrder()
{
    // Adverse Event, Drug, Date, so rows run as listed below.
    INISettings::SaveINISetting(QStringLiteral("Editor"), QStringLiteral("Order"), "0,1,2");
    frmEditData w;
    w.setMyDB(study->wrapper());
    // Asthma/Aspirin 2000, Asthma/Beta 1999, Rash/Aspirin 2001, Rash/Beta 2002.
    w.findChild<QLineEdit*>(QStringLiteral("txtCon"))->setText(QStringLiteral("ra"));
    w.findChild<QPushButton*>(QStringLiteral("cmdSearch"))->click();
    QCOMPARE(w.currentRow(), 2);
    // A quote is a character, matching nothing: the user is told, and the
    // record highlighted stays.
    w.findChild<QLineEdit*>(QStringLiteral("txtCon"))->setText(QStringLiteral("AST'"));
    w.findChild<QPushButton*>(QStringLiteral("cmdSearch"))->click();
    QCOMPARE(w.currentRow(), 2);
    QCOMPARE(prompts->shown.size(), 1);
    QVERIFY(prompts->shown.last().text.startsWith(
        QStringLiteral("No record has an adverse event beginning with \"AST'\".")));
    // Asthma has no record of 2001 or later: its last, never Rash's.
    w.findChild<QLineEdit*>(QStringLiteral("txtCon"))->setText(QStringLiteral("ast"));
    // With a date, Find stops on row 1, the last Asthma row in sort order, although its date is
    // 1999; no second message is shown.
    w.findChild<QLineEdit*>(QStringLiteral("txtDate"))->setText(QStringLiteral("1/1/2001"));
    w.findChild<QPushButton*>(QStringLiteral("cmdSearch"))->click();
    QCOMPARE(w.currentRow(), 1);
    QCOMPARE(prompts->shown.size(), 1);
}

void tst_frmEditData::findThatFindsNothingNamesWhatWasTyped_data()
{
    QTest::addColumn<QString>("adverseEvent");
    QTest::addColumn<QString>("drug");
    QTest::addColumn<QString>("told");
    // txtCon is the adverse event box, txtWell the drug box; a message names only the boxes that
    // were filled.
    QTest::newRow("adverse event") << "Ecz"
                                   << ""
                                   << "No record has an adverse event beginning with \"Ecz\". "
                                      "Check the name, or type fewer of its first letters.";
    QTest::newRow("drug") << ""
                          << "Warf"
                          << "No record has a drug beginning with \"Warf\". Check the name, or "
                             "type fewer of its first letters.";
    // Rash exists but Warf does not; because both boxes were filled, the message names both and
    // suggests clearing one.
    QTest::newRow("both") << "Rash"
                          << "Warf"
                          << "No record has an adverse event beginning with \"Rash\" and a drug "
                             "beginning with \"Warf\". Check both names, or clear one box to "
                             "find by the other alone.";
}

void tst_frmEditData::findThatFindsNothingNamesWhatWasTyped()
{
    QFETCH(QString, adverseEvent);
    QFETCH(QString, drug);
    QFETCH(QString, told);
    frmEditData w;
    w.setMyDB(study->wrapper());
    w.findChild<QLineEdit*>(QStringLiteral("txtCon"))->setText(adverseEvent);
    w.findChild<QLineEdit*>(QStringLiteral("txtWell"))->setText(drug);
    w.findChild<QPushButton*>(QStringLiteral("cmdSearch"))->click();
    // Exactly one message per failed Find.
    QCOMPARE(prompts->shown.size(), 1);
    QCOMPARE(prompts->shown.last().title, QStringLiteral("Find"));
    QCOMPARE(prompts->shown.last().text, told);
}

void tst_frmEditData::addEditAndDeleteKeepTheRightRecordCurrent()
{
    // Rows open as IDs 1, 2, 3, 4: Aspirin/Asthma 2000, Aspirin/Rash 2001, Beta/Asthma 1999,
    // Beta/Rash 2002.
    frmEditData w; // Drug, Adverse Event, Date
    w.setMyDB(study->wrapper());

    // Add: the new record is current where the order puts it, and a column
    // the user widened keeps its width.
    QTableView* view = grid(w);
    // Widens the adverse event column by 40 pixels and then records every column's width, hidden
    // ones too, to compare after the reload that follows Add.
    view->setColumnWidth(2, view->columnWidth(2) + 40);
    QList<int> widths;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        widths << view->columnWidth(c);
    // txtCurResult becomes the report's Count and txtCurLimit its AtRisk, as the queries below
    // check.
    frmEditData::setEditorRunner([](frmEditItem& editor) {
        editor.findChild<QLineEdit*>(QStringLiteral("txtCurCon"))->setText("Zoster");
        editor.findChild<QLineEdit*>(QStringLiteral("txtCurWell"))->setText("Beta");
        editor.findChild<QLineEdit*>(QStringLiteral("txtCurDate"))->setText("2/3/2004");
        editor.findChild<QLineEdit*>(QStringLiteral("txtCurResult"))->setText("1.5");
        editor.findChild<QLineEdit*>(QStringLiteral("txtCurLimit"))->setText("10");
        editor.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    w.findChild<QPushButton*>(QStringLiteral("cmdAdd"))->click();
    // Four reports from init() plus the new one.
    QCOMPARE(column("SELECT COUNT(*) FROM Report"), QStringList {"5"});
    QCOMPARE(column("SELECT Count FROM Report WHERE ID = 5"), QStringList {"1.5"});
    // Beta/Zoster sorts after Beta/Rash, so the new record is row 4 of five.
    QCOMPARE(w.currentRow(), 4);
    QCOMPARE(cell(w, 4, 0).toInt(), 5); // Beta/Zoster, last
    QCOMPARE(cell(w, 4, 2), QStringLiteral("Zoster"));
    for (int c = 0; c < view->model()->columnCount(); ++c)
        QCOMPARE(view->columnWidth(c), widths.at(c));

    // Edit row 0 (Aspirin/Asthma): its drug becomes "Zeta", so it moves last
    // and is current there.
    view->setCurrentIndex(view->model()->index(0, 2));
    frmEditData::setEditorRunner([](frmEditItem& editor) {
        // A failed comparison inside the runner returns only from the lambda, but QTest still
        // records the test as failed.
        QCOMPARE(editor.findChild<QLineEdit*>(QStringLiteral("txtOrgWell"))->text(),
            QStringLiteral("Aspirin"));
        editor.findChild<QLineEdit*>(QStringLiteral("txtCurWell"))->setText("Zeta");
        // Beyond single precision: stored and shown as typed.
        editor.findChild<QLineEdit*>(QStringLiteral("txtCurLimit"))->setText("20000001");
        editor.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    w.findChild<QPushButton*>(QStringLiteral("cmdEdit"))->click();
    // Zeta sorts after Beta, so the edited record moves from row 0 to row 4.
    QCOMPARE(w.currentRow(), 4);
    QCOMPARE(cell(w, 4, 0).toInt(), 1);
    QCOMPARE(cell(w, 4, 3), QStringLiteral("Zeta"));
    QCOMPARE(column("SELECT AtRisk FROM Report WHERE ID = 1"), QStringList {"20000001"});
    QCOMPARE(cell(w, 4, RecordListModel::NumAtRisk), QStringLiteral("20000001"));
    // Every change is logged in Edits; the last two are this edit and the earlier add.
    QCOMPARE(column("SELECT Comment FROM Edits ORDER BY ID DESC LIMIT 2"),
        QStringList({"Modify Record", "Add Record"}));

    // Delete the last record: the one before it becomes current.
    prompts->answer(Prompt::Yes);
    w.findChild<QPushButton*>(QStringLiteral("cmdDelete"))->click();
    QCOMPARE(prompts->shown.last().title, QStringLiteral("Delete Entry"));
    // The record named is the current one, ID 1 now Asthma for Zeta, with its date in en_US form.
    QCOMPARE(prompts->shown.last().text,
        QStringLiteral("You are about to delete the entry for Asthma for Zeta reported on "
                       "01/01/2000.  Are you sure you want to delete this entry?"));
    QCOMPARE(prompts->shown.last().defaultButton, 2);
    QCOMPARE(column("SELECT COUNT(*) FROM Report WHERE ID = 1"), QStringList {"0"});
    // Five rows became four and the deleted one was last, so row 3 is current.
    QCOMPARE(w.currentRow(), 3);

    // No keeps the record.
    prompts->answer(Prompt::No);
    w.findChild<QPushButton*>(QStringLiteral("cmdDelete"))->click();
    QCOMPARE(column("SELECT COUNT(*) FROM Report"), QStringList {"4"});
}

// A record that cannot be stored (here: the study's file was replaced while it
// was open) is refused with its window still open and what was typed still in
// it, so the user may try again or cancel; nothing is stored.
void tst_frmEditData::aRecordNotStoredStaysInItsWindow_data()
{
    // %1 is the study's path and %2 the cause.
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("Add Record") << true
                                << "Couldn't add the record to the study %1: %2. The record "
                                   "was not added.";
    QTest::newRow("Edit Record") << false
                                 << "Couldn't save the changes to the study %1: %2. The record "
                                    "was not changed.";
}

void tst_frmEditData::aRecordNotStoredStaysInItsWindow()
{
    QFETCH(bool, adding);
    QFETCH(QString, refusal);
    frmEditData w;
    w.setMyDB(study->wrapper());
    // Row 0, report ID 1, so Edit has a record to change.
    grid(w)->setCurrentIndex(grid(w)->model()->index(0, 2));
    const QString path = study->db()->SiteAsRead().filename;
    const QString other = study->file(QStringLiteral("other.vxs"));
    // A second study named Other is built and then renamed over the open study's file; rename
    // returns 0 on success.
    StudyFixture::makeStudy(other, QStringLiteral("Other"));
    QCOMPARE(
        ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);

    bool stayed = false;
    QStringList typed;
    frmEditData::setEditorRunner([&](frmEditItem& editor) {
        // Shown so that isVisible tells whether OK closed the window.
        editor.show();
        editor.findChild<QLineEdit*>(QStringLiteral("txtCurCon"))->setText("Zoster");
        editor.findChild<QLineEdit*>(QStringLiteral("txtCurWell"))->setText("Beta");
        editor.findChild<QLineEdit*>(QStringLiteral("txtCurDate"))->setText("02/03/2004");
        editor.findChild<QLineEdit*>(QStringLiteral("txtCurResult"))->setText("1.5");
        editor.findChild<QLineEdit*>(QStringLiteral("txtCurLimit"))->setText("10");
        editor.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        stayed = editor.isVisible();
        for (const char* name :
            {"txtCurCon", "txtCurWell", "txtCurDate", "txtCurResult", "txtCurLimit"})
            typed << editor.findChild<QLineEdit*>(QLatin1String(name))->text();
        // Cancel, and No to saving: the user gives up.
        prompts->answer(Prompt::No);
        editor.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    // The same filled window drives either Add or Edit, by row.
    w.findChild<QPushButton*>(adding ? QStringLiteral("cmdAdd") : QStringLiteral("cmdEdit"))
        ->click();

    QVERIFY(stayed);
    QCOMPARE(typed, (QStringList {"Zoster", "Beta", "02/03/2004", "1.5", "10"}));
    // First the refusal, then the question about saving, titled after the action, raised by Cancel
    // and answered No.
    QCOMPARE(prompts->titles(),
        (QStringList {QStringLiteral("Database Error"),
            adding ? QStringLiteral("Add Record") : QStringLiteral("Edit Record")}));
    // The expected text is the refusal with the path and the cause filled in, followed by the
    // advice clsDB32API gives.
    QCOMPARE(prompts->shown[0].text,
        refusal.arg(path,
            QStringLiteral("the study's file was replaced or moved while the study was open; the "
                           "file now at that name is another one"))
            + clsDB32API::NoNameLeftAdvice());
    // Neither the report nor the new adverse event Zoster was stored.
    QCOMPARE(column("SELECT COUNT(*) FROM Report"), QStringList {"4"});
    QCOMPARE(column("SELECT COUNT(*) FROM AE WHERE Name = 'Zoster'"), QStringList {"0"});
}

// A record deleted behind the window's back (here: straight from the study) is
// told when its edit is saved, and the edit stays in its window as typed rather
// than being dropped as if it had been stored.
void tst_frmEditData::anEditOfARecordGoneMeanwhileStaysInItsWindow()
{
    frmEditData w;
    w.setMyDB(study->wrapper());
    // Selected before the deletion, so the window still holds a row for ID 1.
    grid(w)->setCurrentIndex(grid(w)->model()->index(0, 2));         // Aspirin/Asthma, ID 1
    (void)column(QStringLiteral("DELETE FROM Report WHERE ID = 1")); // run for its change

    // The program shows the study's alerts in its status window.
    QStringList alerts;
    // The second parameter is part of the signal's signature and is not used here.
    QObject::connect(study->wrapper(), &clsDBWrapper::AlertMessage,
        [&](const QString& text, qint16&) { alerts << text; });
    bool stayed = false;
    QString typed;
    frmEditData::setEditorRunner([&](frmEditItem& editor) {
        editor.show();
        // Only the at-risk count changes; the record behind it no longer exists.
        editor.findChild<QLineEdit*>(QStringLiteral("txtCurLimit"))->setText("11");
        editor.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        stayed = editor.isVisible();
        typed = editor.findChild<QLineEdit*>(QStringLiteral("txtCurLimit"))->text();
        prompts->answer(Prompt::No); // Cancel, and No to saving
        editor.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    w.findChild<QPushButton*>(QStringLiteral("cmdEdit"))->click();

    QVERIFY(stayed);
    QCOMPARE(typed, QStringLiteral("11"));
    // The alert text must match exactly as the study emits it.
    QCOMPARE(alerts, QStringList {QStringLiteral("Asked to updated missing drug, 1 ignoring")});
    // The deletion stands and saving the edit did not bring ID 1 back.
    QCOMPARE(column("SELECT COUNT(*) FROM Report"), QStringList {"3"});
}

// A study whose file was replaced or moved away while it was open is refused as
// Edit Records opens, naming the cause: no record of the study as it was is
// listed as if it were the file at its name.
void tst_frmEditData::aStudyNoLongerAtItsPathIsRefusedAtOpening_data()
{
    // When true, a new study is moved over the open one's file; otherwise the open one's file is
    // moved away to moved.vxs.
    QTest::addColumn<bool>("replaced"); // another study moved over it; else moved away
    QTest::addColumn<QString>("why");
    QTest::newRow("replaced") << true
                              << "the study's file was replaced or moved while the study was "
                                 "open; the file now at that name is another one";
    // Where it went is told.
    QTest::newRow("moved away") << false
                                << "the study's file was moved to {moved} while the study was "
                                   "open";
}

void tst_frmEditData::aStudyNoLongerAtItsPathIsRefusedAtOpening()
{
    QFETCH(bool, replaced);
    QFETCH(QString, why);
    const QString path = study->db()->SiteAsRead().filename;
    // Only the replaced case builds a second study; the moved case just names where the file goes.
    const QString other
        = study->file(replaced ? QStringLiteral("other.vxs") : QStringLiteral("moved.vxs"));
    if (replaced)
        StudyFixture::makeStudy(other, QStringLiteral("Other"));
    // Replaced moves other onto path; moved away moves path onto other.
    const QString from = replaced ? other : path;
    const QString to = replaced ? path : other;
    QCOMPARE(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
    // The message names the new place as the file system resolves it, so the expected text uses
    // the canonical path.
    why.replace(QStringLiteral("{moved}"), QFileInfo(other).canonicalFilePath());

    frmEditData w;
    // Opening is refused and setMyDB returns false.
    QVERIFY(!w.setMyDB(study->wrapper()));
    QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Database Error")});
    QCOMPARE(prompts->shown[0].text,
        QStringLiteral("Couldn't edit the records of the study ") + path + QStringLiteral(": ")
            + why + QStringLiteral(". Edit Records did not open.")
            + (replaced ? clsDB32API::NoNameLeftAdvice()
                        : QStringLiteral(" Close the study, then open it from where its file is "
                                         "now.")));
    // Nothing from the study as it was is listed.
    QCOMPARE(grid(w)->model()->rowCount(), 0);
}

void tst_frmEditData::rightClickDeletesTheClickedRow()
{
    // Shown so that the cells have real geometry for the click point.
    frmEditData w; // rows: 1, 2, 3, 4
    w.setMyDB(study->wrapper());
    w.show();
    QTableView* view = grid(w);
    // visualRect is in viewport coordinates, the same ones customContextMenuRequested carries.
    const QRect second = view->visualRect(view->model()->index(1, 2));
    // Emitted directly, as the view does on a right-click, without opening a real menu.
    emit view->customContextMenuRequested(second.center());
    QCOMPARE(w.currentRow(), 1);
    prompts->answer(Prompt::Yes);
    // Triggers the menu's delete action directly rather than picking it from a shown menu.
    w.findChild<QAction*>(QStringLiteral("mnuDelete"))->trigger();
    QCOMPARE(column("SELECT ID FROM Report ORDER BY ID"), QStringList({"1", "3", "4"}));
    // IDs 1, 3, 4 are left, so ID 3 now sits at row 1.
    QCOMPARE(w.currentRow(), 1); // the next record took its place
    QCOMPARE(cell(w, 1, 0).toInt(), 3);
    w.close();
}

// Columns are sized from the rows first shown; a wider name further down
// widens its column when it scrolls into view, measured in the grid's font.
void tst_frmEditData::aWiderNameScrolledIntoViewWidensItsColumn()
{
    const qint32 asthma = 1, aspirin = 1; // the first made by init()
    const QString wide = QStringLiteral("Zygomatic arch fracture with extensive haematoma");
    const qint32 last = study->addAE(wide, false);
    // 300 more Aspirin/Asthma reports: under the default order rows 0 to 300 are Aspirin/Asthma,
    // row 301 Aspirin/Rash and row 302 the wide name.
    for (int day = 0; day < 300; ++day)
        study->addReport(asthma, aspirin, QDate(1990, 1, 1).addDays(day), 1, 10);
    study->addReport(last, aspirin, QDate(2000, 1, 1), 1, 10);
    frmEditData w;
    w.setMyDB(study->wrapper());
    w.show();
    QTableView* view = grid(w);
    const int column = 2; // Adverse Event
    QCOMPARE(view->model()->headerData(column, Qt::Horizontal).toString(), "Adverse Event");
    // Measured in the grid's own font, as the column must be.
    const int needed = view->fontMetrics().horizontalAdvance(wide);
    QVERIFY(view->columnWidth(column) < needed);
    int row = 0;
    while (row < view->model()->rowCount() && cell(w, row, column) != wide)
        ++row;
    QVERIFY(row > 100);
    // At opening the row at the viewport's bottom edge comes before the wide one, so the wide row
    // is not in view; rowAt gives -1 past the last row, which still passes.
    QVERIFY(view->rowAt(view->viewport()->height()) < row);
    // Scrolling to the end brings the wide row into view.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QVERIFY(view->rowAt(0) <= row);
    QVERIFY2(view->columnWidth(column) >= needed,
        qPrintable(QStringLiteral("%1 < %2").arg(view->columnWidth(column)).arg(needed)));
    w.close();
}

void tst_frmEditData::closingSavesTheSettings()
{
    {
        frmEditData w;
        w.setMyDB(study->wrapper());
        w.show();
        // Default Drug, Adverse Event, Date; choosing Date first gives Date, Adverse Event, Drug,
        // stored as 2,0,1.
        sort(w, 0)->setCurrentIndex(2);
        w.close();
    }
    QCOMPARE(
        INISettings::ReadINIValue("Editor", "Order", "", INISettings::TypeWholeText).toString(),
        QStringLiteral("2,0,1"));
    // Only that a modification time was written under Main is checked, not its value.
    QVERIFY(!INISettings::ReadINIValue("Main", "DBModTime", "", INISettings::TypeWholeText)
                 .toString()
                 .isEmpty());
}

void tst_frmEditData::theSearchTextsAreNotKept_data()
{
    QTest::addColumn<QString>("box");     // the search box typed into
    QTest::addColumn<QString>("key");     // the key of the "Editor" section it would take
    QTest::addColumn<QString>("desktop"); // the desktop language the text is typed on
    QTest::addColumn<QString>("typed");
    // A date typed on a German desktop, day first.
    QTest::newRow("date, German, day first") << "txtDate"
                                             << "SearchDate"
                                             << "de_DE"
                                             << "02/01/2011";
    QTest::newRow("date, English, month first") << "txtDate"
                                                << "SearchDate"
                                                << "en_US"
                                                << "1/2/11";
    QTest::newRow("no date") << "txtDate"
                             << "SearchDate"
                             << "en_US"
                             << "soon";
    QTest::newRow("adverse event") << "txtCon"
                                   << "AE"
                                   << "en_US"
                                   << "ra";
    QTest::newRow("drug") << "txtWell"
                          << "Drug"
                          << "en_US"
                          << "Asp";
}

// The search boxes start empty at every opening, so what was typed into them
// is not written where nothing would read it back.
void tst_frmEditData::theSearchTextsAreNotKept()
{
    QFETCH(QString, box);
    QFETCH(QString, key);
    QFETCH(QString, desktop);
    QFETCH(QString, typed);
    // A desktop language is set only for rows that are not en_US; its ok() is checked before the
    // window is used.
    std::optional<DesktopLanguage> language;
    if (desktop != QLatin1String("en_US"))
        language.emplace(desktop);
    if (language)
        QVERIFY2(language->ok(), qPrintable(language->problem()));
    {
        frmEditData w;
        w.setMyDB(study->wrapper());
        w.show();
        w.findChild<QLineEdit*>(box)->setText(typed);
        w.close();
    }
    // "(none)" comes back only when the key is absent.
    QCOMPARE(
        INISettings::ReadINIValue("Editor", key, "(none)", INISettings::TypeWholeText).toString(),
        QStringLiteral("(none)"));
    // A window opened afterwards starts with the box empty.
    frmEditData again;
    again.setMyDB(study->wrapper());
    QCOMPARE(again.findChild<QLineEdit*>(box)->text(), QString());
}

void tst_frmEditData::layoutFollowsTheWindowSize_data()
{
    QTest::addColumn<QSize>("extra"); // pixels beyond the minimum size
    QTest::newRow("minimum size") << QSize(0, 0);
    QTest::newRow("wider and higher") << QSize(400, 300);
}

void tst_frmEditData::layoutFollowsTheWindowSize()
{
    QFETCH(QSize, extra);
    frmEditData w;
    w.setMyDB(study->wrapper());
    w.show();
    // QTRY waits because the window system may apply the resize later; the events processed
    // afterwards let layouts settle.
    w.resize(w.minimumSize() + extra);
    QTRY_COMPARE(w.size(), w.minimumSize() + extra);
    QApplication::processEvents();

    // Every caption and control is whole: as wide and high as it needs and
    // inside its frame.
    for (QWidget* control : w.findChildren<QWidget*>()) {
        // Only visible captions, lists, buttons and text boxes are checked; frames and the grid
        // are not.
        if (!control->isVisible()
            || !(qobject_cast<QLabel*>(control) || qobject_cast<QComboBox*>(control)
                || qobject_cast<QPushButton*>(control) || qobject_cast<QLineEdit*>(control)))
            continue;
        const QString name = control->objectName();
        QVERIFY2(control->width() >= control->minimumSizeHint().width(), qPrintable(name));
        QVERIFY2(control->height() >= control->minimumSizeHint().height(), qPrintable(name));
        // geometry() is in the parent's coordinates, so it must lie inside the parent's rect.
        QVERIFY2(control->parentWidget()->rect().contains(control->geometry()), qPrintable(name));
    }
    for (const char* label : {"lblMajor", "lblCon", "lblWell"}) {
        auto* l = w.findChild<QLabel*>(QLatin1String(label));
        // These labels need their full size hint, not just the minimum, so their text is not cut.
        QVERIFY2(l->width() >= l->sizeHint().width(), label);
    }

    // Grid, ordering frame, search frame and buttons from top to bottom; the
    // grid takes what the window gains, the buttons keep to the right edge.
    auto* order = w.findChild<QWidget*>(QStringLiteral("frmOrder"));
    auto* search = w.findChild<QWidget*>(QStringLiteral("frmSearch"));
    auto* help = w.findChild<QWidget*>(QStringLiteral("cmdHelp"));
    auto* close = w.findChild<QWidget*>(QStringLiteral("cmdClose"));
    QVERIFY(grid(w)->geometry().bottom() < order->geometry().top());
    QVERIFY(order->geometry().bottom() < search->geometry().top());
    QVERIFY(search->geometry().bottom() < help->geometry().top());
    QCOMPARE(close->geometry().top(), help->geometry().top());
    QVERIFY(close->geometry().right() < help->geometry().left());
    // Margins are fixed in twips: at most 240 right of the buttons and below them, and at most 360
    // of width outside the grid.
    QVERIFY(w.width() - help->geometry().right() <= Twips::toPixelsX(240));
    QVERIFY(w.width() - grid(w)->width() <= Twips::toPixelsX(360));
    QVERIFY(w.height() - help->geometry().bottom() <= Twips::toPixelsY(240));
    w.close();
}

void tst_frmEditData::positionIsSavedOnlyInTheNormalState()
{
    auto stored = [] {
        return INISettings::ReadINIValue("Editor", "Position", "", INISettings::TypeWholeText)
            .toString();
    };
    frmEditData w;
    w.setMyDB(study->wrapper());
    w.show();
    // Slightly above the minimum, so the resize is a real change in the normal state.
    const QSize normal = w.minimumSize() + QSize(30, 20);
    w.resize(normal);
    QTRY_COMPARE(w.size(), normal);
    // Read without closing, so the position is stored as the window is resized; the four numbers
    // are left, top, width, height, the last two in twips.
    const QStringList saved = stored().split(QLatin1Char(','));
    QCOMPARE(saved.size(), 4);
    QCOMPARE(saved[2].toDouble(), Twips::fromPixelsX(normal.width()));
    QCOMPARE(saved[3].toDouble(), Twips::fromPixelsY(normal.height()));

    const QString before = stored();
    w.showMaximized();
    // Waits for the maximize to take effect before checking that nothing was stored.
    QTRY_VERIFY(w.size() != normal); // resized by being maximised
    QCOMPARE(stored(), before);
    w.showMinimized();
    // Lets the minimize be handled before checking.
    QApplication::processEvents();
    QCOMPARE(stored(), before);
    w.close(); // closed while not in the normal state
    QCOMPARE(stored(), before);
}

void tst_frmEditData::positionBelowTheScreenComesBack()
{
    // The screen is set to 15360 by 11520 twips before the window is made, because the stored
    // position is placed against it when the window is built.
    INISettings::SetScreenSizeFunction([] { return QSizeF(15360, 11520); });
    // Left -900 is off to the left, top 40000 far below the screen, size 8000 by 5500.
    INISettings::SaveINISetting(QStringLiteral("Editor"), QStringLiteral("Position"),
        QStringLiteral("-900,40000,8000,5500"));
    frmEditData w;
    // Cleared right after construction, so no other code sees the stub.
    INISettings::SetScreenSizeFunction({});
    // Left -900 is brought to 0; the top is pulled back to 11520 - 400 = 11120 twips, leaving 400
    // of the window on screen.
    QCOMPARE(w.pos(), QPoint(0, Twips::toPixelsY(11520 - 400)));
    // The stored size is kept, but never smaller than the window's minimum.
    QCOMPARE(w.size(), Twips::toPixels(8000, 5500).expandedTo(w.minimumSize()));
}

// Creates the QApplication and runs each private slot, with init and cleanup around every test.
QTEST_MAIN(tst_frmEditData)
#include "tst_frmEditData.moc"
