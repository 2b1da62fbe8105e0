// tst_frmCapitalizeAny: the capitalisation window on a real study: typing
// changes only the letter case, a re-cased name is stored when the row is
// left, and the window's one transaction ends as OK or Cancel says.
#include "GridText.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "maintenance/forms/frmCapitalizeAny.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/clsDBWrapper.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

// Drives frmCapitalizeAny on a fresh study that holds two adverse events and two drugs, using its
// named child widgets and its public methods. Each test hands the window the study's wrapper
// through setMyDB, acts on it, and ends it by reject, a button click or close. The test then
// checks the grid, the edit box, the names stored in the database, the prompts that
// ScriptedPrompts recorded, and that TransactionDepth is back to zero. init and cleanup rebuild
// the study and the prompts for each test.
class tst_frmCapitalizeAny : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void cleanup();

    void listsNamesOfEachList();
    void typingChangesOnlyTheCase();
    void leavingTheRowStoresTheRecasing();
    void cancelAsksNamingTheChangedLists();
    void closeBoxWithoutChangeRollsBack();

private:
    // The edit box holds the name of the current row; the tests read and set names through it.
    QLineEdit* box(frmCapitalizeAny& w)
    {
        return w.findChild<QLineEdit*>(QStringLiteral("txtCapName"));
    }
    // Only the columns the grid shows are read, so the adverse events' hidden Unit column is not
    // in these rows.
    QStringList visibleRows(frmCapitalizeAny& w)
    {
        return GridText::visibleRows(*w.findChild<QTableView*>(QStringLiteral("tdbNames")));
    }
    // Reads straight from the study's connection, not through the window, so tests see what was
    // really stored.
    QStringList column(const QString& sql)
    {
        return StudyFixture::column(study->db()->connection(), sql);
    }

    std::unique_ptr<StudyFixture> study;
    std::unique_ptr<ScriptedPrompts> prompts;
};

void tst_frmCapitalizeAny::init()
{
    study = std::make_unique<StudyFixture>();
    // The order of adding sets the ID order: "aspirin rash" before "itch", and "aspirin" before
    // "zinc". The ORDER BY ID checks rely on this.
    study->addAE(QStringLiteral("aspirin rash"), false);
    study->addAE(QStringLiteral("itch"), false);
    study->addDrug(QStringLiteral("aspirin"), false, false, false);
    study->addDrug(QStringLiteral("zinc"), false, false, false);
    prompts = std::make_unique<ScriptedPrompts>();
}

void tst_frmCapitalizeAny::cleanup()
{
    prompts.reset();
    study.reset();
    // A window still open at this point fails the test that left it.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_frmCapitalizeAny::listsNamesOfEachList()
{
    frmCapitalizeAny window;
    // The window opens on the adverse events with the first row current, so the box shows its
    // name.
    QVERIFY(window.setMyDB(study->wrapper()));
    // The Unit column of the adverse events is hidden.
    QCOMPARE(visibleRows(window), (QStringList {"aspirin rash", "itch"}));
    QCOMPARE(box(window)->text(), QStringLiteral("aspirin rash"));
    window.findChild<QRadioButton*>(QStringLiteral("optNameList1"))->click();
    QCOMPARE(visibleRows(window), (QStringList {"aspirin", "zinc"}));
    window.findChild<QRadioButton*>(QStringLiteral("optNameList2"))->click();
    QVERIFY(visibleRows(window).isEmpty());
    window.reject();
}

void tst_frmCapitalizeAny::typingChangesOnlyTheCase()
{
    frmCapitalizeAny window;
    QVERIFY(window.setMyDB(study->wrapper()));
    // Does what a click on optNameList1 does: the drugs become the list.
    window.optNameList_Click(1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QLineEdit* name = box(window);
    name->setFocus();
    // Selecting the first letter lets the next key replace it.
    name->setSelection(0, 1);
    QTest::keyClicks(name, QStringLiteral("A"));
    QCOMPARE(name->text(), QStringLiteral("Aspirin"));
    QCOMPARE(name->selectedText(), QStringLiteral("s"));
    // "x" is no case of the selected "s", so the text stays "Aspirin", yet the selection still
    // moves on to "p".
    QTest::keyClicks(name, QStringLiteral("x"));
    QCOMPARE(name->text(), QStringLiteral("Aspirin"));
    QCOMPARE(name->selectedText(), QStringLiteral("p"));
    QTest::keyClicks(name, QStringLiteral("PIRINXYZ"));
    QCOMPARE(name->text(), QStringLiteral("AsPIRIN"));
    window.reject();
}

void tst_frmCapitalizeAny::leavingTheRowStoresTheRecasing()
{
    {
        frmCapitalizeAny window;
        QVERIFY(window.setMyDB(study->wrapper()));
        box(window)->setText(QStringLiteral("Aspirin Rash"));
        // Leaving row 0 is what stores its new case.
        window.setCurrentRow(1);
        QCOMPARE(visibleRows(window).first(), QStringLiteral("Aspirin Rash"));
        // The same name, case included: nothing is written.
        box(window)->setText(QStringLiteral("itch"));
        window.setCurrentRow(0);
        // OK ends the transaction with a commit. The table is read only after the window is
        // destroyed.
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    }
    QCOMPARE(column(QStringLiteral("SELECT Name FROM AE ORDER BY ID")),
        (QStringList {"Aspirin Rash", "itch"}));
    QCOMPARE(study->db()->TransactionDepth(), 0);
}

void tst_frmCapitalizeAny::cancelAsksNamingTheChangedLists()
{
    {
        frmCapitalizeAny window;
        QVERIFY(window.setMyDB(study->wrapper()));
        box(window)->setText(QStringLiteral("ASPIRIN RASH"));
        window.optNameList_Click(1);
        box(window)->setText(QStringLiteral("Aspirin"));
        window.setCurrentRow(1);
        // Answering No to the save question discards every change.
        prompts->answer(Prompt::No);
        QTest::mouseClick(
            window.findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    }
    QCOMPARE(prompts->titles(), QStringList {"Save Captialization Changes"});
    QCOMPARE(prompts->shown.first().text,
        QStringLiteral("Constituents and Sample Points capitalizations have changed.  Do you wish "
                       "to save your changes?"));
    // Both lists counted as changed, since the message names two, yet both tables keep their
    // seeded case.
    QCOMPARE(column(QStringLiteral("SELECT Name FROM AE ORDER BY ID")),
        (QStringList {"aspirin rash", "itch"}));
    QCOMPARE(column(QStringLiteral("SELECT Name FROM Drug ORDER BY ID")),
        (QStringList {"aspirin", "zinc"}));
}

void tst_frmCapitalizeAny::closeBoxWithoutChangeRollsBack()
{
    {
        frmCapitalizeAny window;
        QVERIFY(window.setMyDB(study->wrapper()));
        window.show();
        // With no change there is no save question. The transaction is still ended, so the depth
        // returns to 0.
        window.close();
    }
    QVERIFY(prompts->shown.isEmpty());
    QCOMPARE(study->db()->TransactionDepth(), 0);
}

QTEST_MAIN(tst_frmCapitalizeAny)
#include "tst_frmCapitalizeAny.moc"
