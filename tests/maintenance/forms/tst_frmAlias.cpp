// tst_frmAlias: the aliasing window on a real study: Set Alias through the
// chooser, Clear Alias with its question, the search, and the window's one
// transaction (OK commits, Cancel asks, the close box is Cancel).
#include "GridText.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "maintenance/forms/frmAlias.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/clsDBWrapper.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

// Each test gets a new study from init(), with three adverse events, two drugs and two reports,
// plus a scripted prompt queue and a chooser hook; cleanup() undoes all of them, then requires
// that no window is left open.
class tst_frmAlias : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void cleanup();

    void listsNamesWithTheirTargets();
    void setAliasThenOKCommits();
    void clearAliasAsksAndBringsBackReports();
    void cancelAsksNamingTheChangedLists_data();
    void cancelAsksNamingTheChangedLists();
    void closeBoxIsCancel();
    void searchMatchesBeginnings();
    void refusedChangeShowsDatabaseError();
    void noStudyNoWindow();

private:
    // Each visible row comes back as name and target joined by '|', with an empty target when the
    // name has no alias, e.g. "Itch|Rash" or "Rash|".
    QStringList grid(frmAlias& w);
    void click(frmAlias& w, const char* name)
    {
        QTest::mouseClick(w.findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    }
    // Returns the first column of the query as strings, e.g. {"1", "2"} for the AE of each report
    // in ID order.
    QStringList column(const QString& sql)
    {
        return StudyFixture::column(study->db()->connection(), sql);
    }

    // Recreated for every test, so no alias or transaction carries over from one test to the next.
    std::unique_ptr<StudyFixture> study;
    std::unique_ptr<ScriptedPrompts> prompts;
    QString choose; // the chooser takes the candidate of this name
};

QStringList tst_frmAlias::grid(frmAlias& w)
{
    return GridText::visibleRows(*w.findChild<QTableView*>(QStringLiteral("tdbAliases")));
}

// Rash and Itch are AEs 1 and 2 and Aspirin and Zinc are drugs 1 and 2, as the ID checks in the
// tests show; report 1 joins Rash with Aspirin and report 2 joins Itch with Zinc. Sorted by name,
// the AE grid reads [Hives], Itch, Rash.
void tst_frmAlias::init()
{
    study = std::make_unique<StudyFixture>();
    const qint32 rash = study->addAE(QStringLiteral("Rash"), true);
    const qint32 itch = study->addAE(QStringLiteral("Itch"), true);
    study->addAE(QStringLiteral("[Hives]"), true);
    const qint32 aspirin = study->addDrug(QStringLiteral("Aspirin"), true, false, false);
    const qint32 zinc = study->addDrug(QStringLiteral("Zinc"), true, false, false);
    study->addReport(rash, aspirin, QDate(2001, 1, 1), 1, 10);
    study->addReport(itch, zinc, QDate(2001, 1, 2), 2, 20);
    prompts = std::make_unique<ScriptedPrompts>();
    choose.clear();
    clsDBWrapper::AliasWindows windows;
    // In place of the chooser window, the hook returns the ID of the candidate whose name equals
    // choose. When none matches, it returns no ID, as a chooser closed without a choice would;
    // choose is cleared above, so a test that never sets it aliases nothing.
    windows.chooseTarget
        = [this](const QString&,
              const QList<QPair<QString, qint32>>& targets) -> std::optional<qint32> {
        for (const auto& [name, id] : targets)
            if (name == choose)
                return id;
        return std::nullopt;
    };
    clsDBWrapper::setAliasWindows(windows);
}

void tst_frmAlias::cleanup()
{
    // The hooks are reset before the study is released, so no later test can reach a chooser bound
    // to this fixture.
    clsDBWrapper::setAliasWindows({});
    prompts.reset();
    study.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_frmAlias::listsNamesWithTheirTargets()
{
    frmAlias window;
    QVERIFY(window.setMyDB(study->wrapper()));
    QCOMPARE(grid(window), (QStringList {"[Hives]|", "Itch|", "Rash|"}));
    window.findChild<QRadioButton*>(QStringLiteral("optNameList1"))->click();
    QCOMPARE(grid(window), (QStringList {"Aspirin|", "Zinc|"}));
    QCOMPARE(window.property("HelpContextID").toInt(), 13250);
    window.reject();
}

void tst_frmAlias::setAliasThenOKCommits()
{
    {
        frmAlias window;
        QVERIFY(window.setMyDB(study->wrapper()));
        window.setCurrentRow(1); // Itch
        choose = QStringLiteral("Rash");
        click(window, "cmdSetAlias");
        // The new target shows in the grid at once, and the selection stays on Itch.
        QCOMPARE(grid(window), (QStringList {"[Hives]|", "Itch|Rash", "Rash|"}));
        QCOMPARE(window.currentRow(), 1);
        click(window, "cmdOK");
    }
    // After OK, report 2, which was Itch (AE 2), counts under Rash (AE 1).
    QCOMPARE(
        column(QStringLiteral("SELECT AEID FROM Report ORDER BY ID")), (QStringList {"1", "1"}));
    // A depth of 0 means the window's transaction was committed rather than left open.
    QCOMPARE(study->db()->TransactionDepth(), 0);
    QVERIFY(prompts->shown.isEmpty());
}

void tst_frmAlias::clearAliasAsksAndBringsBackReports()
{
    // Itch (2) is aliased to Rash (1) before the window opens, so the window starts with an alias
    // it can clear.
    study->db()->AliasConstituent(2, 1, false, false);
    frmAlias window;
    QVERIFY(window.setMyDB(study->wrapper()));
    window.setCurrentRow(2); // Rash: not aliased, nothing to clear
    click(window, "cmdClearAlias");
    QVERIFY(prompts->shown.isEmpty());
    window.setCurrentRow(1);
    // Answering Cancel keeps the alias, as the grid check after the question shows.
    prompts->answer(Prompt::Cancel);
    click(window, "cmdClearAlias");
    QCOMPARE(prompts->shown.last().title, QStringLiteral("Clear Alias Confirmation"));
    QCOMPARE(prompts->shown.last().text,
        QStringLiteral("All samples originally merged for Itch but currently showing as Rash will "
                       "now revert to Itch."));
    QCOMPARE(grid(window).at(1), QStringLiteral("Itch|Rash"));
    prompts->answer(Prompt::Ok);
    click(window, "cmdClearAlias");
    QCOMPARE(grid(window).at(1), QStringLiteral("Itch|"));
    // With the alias cleared, report 2 is back under Itch, AE 2.
    QCOMPARE(
        column(QStringLiteral("SELECT AEID FROM Report ORDER BY ID")), (QStringList {"1", "2"}));
    click(window, "cmdOK");
}

void tst_frmAlias::cancelAsksNamingTheChangedLists_data()
{
    // answer 0 means that no answer is queued, because no question is expected. The question names
    // Constituents for the AE list and Sample Points for the drug list. drugOfReport2 is the drug
    // that report 2 shows at the end: 1 when Zinc stays merged into Aspirin, else 2.
    QTest::addColumn<bool>("adverseEvents");
    QTest::addColumn<bool>("drugs");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question"); // "" for none
    QTest::addColumn<QString>("drugOfReport2");
    QTest::newRow("no change, no question") << false << false << 0 << ""
                                            << "2";
    QTest::newRow("both, Yes keeps")
        << true << true << int(Prompt::Yes)
        << "Constituents and Sample Points aliases have changed.  Do you wish to save your "
           "changes?"
        << "1";
    QTest::newRow("drugs, No rolls back")
        << false << true << int(Prompt::No)
        << "Sample Points aliases have changed.  Do you wish to save your changes?"
        << "2";
}

void tst_frmAlias::cancelAsksNamingTheChangedLists()
{
    QFETCH(bool, adverseEvents);
    QFETCH(bool, drugs);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QString, drugOfReport2);
    {
        frmAlias window;
        QVERIFY(window.setMyDB(study->wrapper()));
        if (adverseEvents) {
            choose = QStringLiteral("Rash");
            window.setCurrentRow(1);
            click(window, "cmdSetAlias");
        }
        if (drugs) {
            // Switches the grid to the drug list, where row 1 is Zinc.
            window.optNameList_Click(1);
            choose = QStringLiteral("Aspirin");
            window.setCurrentRow(1);
            click(window, "cmdSetAlias");
        }
        if (answer != 0)
            prompts->answer(Prompt::Answer(answer));
        click(window, "cmdCancel");
    }
    // An empty string stands for no question at all, so the first row checks that nothing was
    // asked.
    QCOMPARE(prompts->shown.isEmpty() ? QString() : prompts->shown.first().text, question);
    if (!question.isEmpty())
        QCOMPARE(prompts->shown.first().title, QStringLiteral("Save Aliasing Changes"));
    QCOMPARE(column(QStringLiteral("SELECT DrugID FROM Report WHERE ID = 2")),
        QStringList {drugOfReport2});
    QCOMPARE(study->db()->TransactionDepth(), 0);
}

void tst_frmAlias::closeBoxIsCancel()
{
    {
        frmAlias window;
        QVERIFY(window.setMyDB(study->wrapper()));
        // Shown so that close() goes through the window's close handling rather than being a no-op
        // on a hidden widget.
        window.show();
        choose = QStringLiteral("Rash");
        window.setCurrentRow(1);
        click(window, "cmdSetAlias");
        prompts->answer(Prompt::No);
        window.close();
        QCOMPARE(prompts->shown.size(), 1);
    }
    // Rolled back: the study's connection is free for other work.
    QCOMPARE(study->db()->TransactionDepth(), 0);
    QCOMPARE(
        column(QStringLiteral("SELECT AEID FROM Report ORDER BY ID")), (QStringList {"1", "2"}));
}

void tst_frmAlias::searchMatchesBeginnings()
{
    // Sorted with accents and case ignored, the rows read [Hives] 0, Érythème 1, Itch 2, Rash 3.
    // "r" therefore lands on Rash and not on Érythème, which only contains an r.
    study->addAE(QStringLiteral("Érythème"), true);
    frmAlias window;
    QVERIFY(window.setMyDB(study->wrapper()));
    auto* search = window.findChild<QLineEdit*>(QStringLiteral("txtSearch"));
    search->setText(QStringLiteral("r"));
    QCOMPARE(window.currentRow(), 3);
    // Accents and letter case aside, as the names are ordered.
    search->setText(QStringLiteral("ery"));
    QCOMPARE(window.currentRow(), 1);
    search->setText(QStringLiteral("ÉRYTHÈ"));
    QCOMPARE(window.currentRow(), 1);
    search->setText(QStringLiteral("[h"));
    QCOMPARE(window.currentRow(), 0);
    search->setText(QStringLiteral("it'"));
    // No name begins with "it'", so no row is current.
    QCOMPARE(window.currentRow(), -1);
    // With no current row the commands do nothing.
    click(window, "cmdSetAlias");
    click(window, "cmdClearAlias");
    QVERIFY(prompts->shown.isEmpty());
    search->clear();
    QCOMPARE(window.currentRow(), -1);
    window.reject();
}

void tst_frmAlias::refusedChangeShowsDatabaseError()
{
    frmAlias window;
    QVERIFY(window.setMyDB(study->wrapper()));
    // The candidate vanishes between the listing and the aliasing.
    choose = QStringLiteral("Rash");
    clsDBWrapper::AliasWindows windows;
    // This hook returns ID 99, which no candidate has, so the aliasing is refused by the database;
    // the error is shown and the grid keeps Itch without a target.
    windows.chooseTarget = [](const QString&, const QList<QPair<QString, qint32>>&) {
        return std::optional<qint32>(99);
    };
    clsDBWrapper::setAliasWindows(windows);
    window.setCurrentRow(1);
    click(window, "cmdSetAlias");
    QCOMPARE(prompts->titles(), QStringList {"Database Error"});
    QCOMPARE(grid(window).at(1), QStringLiteral("Itch|"));
    window.reject();
}

void tst_frmAlias::noStudyNoWindow()
{
    // This wrapper has no study behind it, so setMyDB refuses it and returns false.
    clsDBWrapper empty;
    frmAlias window;
    QVERIFY(!window.setMyDB(&empty));
}

QTEST_MAIN(tst_frmAlias)
#include "tst_frmAlias.moc"
