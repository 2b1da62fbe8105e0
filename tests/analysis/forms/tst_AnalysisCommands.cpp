// tst_AnalysisCommands: the analysis run from the main window, with its result
// windows.
#include "EngineFolder.h"
#include "ReportRuns.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "analysis/forms/AnalysisCommands.h"
#include "app/ProgramState.h"
#include "app/forms/frmMain.h"
#include "import/clsMergeFormat.h"
#include "platform/ScriptedPrompts.h"
#include "results/graphs/forms/GraphWindowOpeners.h"
#include "results/graphs/forms/frmPlotChild.h"
#include "results/tables/ResultTableModel.h"
#include "results/tables/forms/TableWindowOpeners.h"
#include "results/tables/forms/frmTableChild.h"
#include "studydb/clsDBWrapper.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QTest>

class tst_AnalysisCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void cleanup();

    void closesThePreviousResultWindows_data();
    void closesThePreviousResultWindows();
    void runsFromTheAnalysisMenu_data();
    void runsFromTheAnalysisMenu();
    void intraRunFromTheMenuShowsItsTable();

private:
    // A fresh study for each test function, made in init and dropped in cleanup.
    std::unique_ptr<StudyFixture> study;
    // Records the prompts shown, so each test can check their titles.
    std::unique_ptr<ScriptedPrompts> prompts;
};

void tst_AnalysisCommands::init()
{
    study = std::make_unique<StudyFixture>();
    ProgramState::Current().userDataFolder = study->folder();
    prompts = std::make_unique<ScriptedPrompts>();
}

void tst_AnalysisCommands::cleanup()
{
    // The prompts are reset before the study, the reverse of the order init made them in.
    prompts.reset();
    study.reset();
}

void tst_AnalysisCommands::closesThePreviousResultWindows_data()
{
    // Result windows by caption, "*" marking the window that issued the run; a
    // caption in other letter case is a window of another kind that bears it.
    QTest::addColumn<QStringList>("windows");
    // Picks the kind of run: inter-drug when true, intra-drug when false.
    QTest::addColumn<bool>("inter");
    QTest::addColumn<bool>("selected");    // the run has what it needs, and succeeds
    QTest::addColumn<QStringList>("open"); // windows still open afterwards

    QTest::newRow("the run's windows close")
        << QStringList {"Inter-Drug Tables", "Inter-Drug Graphs", "Intra-Drug Table"} << true
        << true << QStringList {"Intra-Drug Table"};
    QTest::newRow("the window that issued the run stays") << QStringList {"Inter-Drug Tables",
        "Inter-Drug Graphs*"} << true << true << QStringList {"Inter-Drug Graphs*"};
    QTest::newRow("the other kind's windows stay")
        << QStringList {"Inter-Drug Tables", "Inter-Drug Graphs"} << false << true
        << QStringList {"Inter-Drug Tables", "Inter-Drug Graphs"};
    QTest::newRow("another window of the same caption is no result window")
        << QStringList {"INTER-DRUG TABLES", "Inter-Drug Tables"} << true << true
        << QStringList {"INTER-DRUG TABLES"};
    // The earlier results stay, and so do the windows that show them.
    QTest::newRow("a run that fails closes none")
        << QStringList {"Inter-Drug Tables", "Inter-Drug Graphs", "Intra-Drug Table"} << true
        << false << QStringList {"Inter-Drug Tables", "Inter-Drug Graphs", "Intra-Drug Table"};
}

void tst_AnalysisCommands::closesThePreviousResultWindows()
{
    QFETCH(QStringList, windows);
    QFETCH(bool, inter);
    QFETCH(bool, selected);
    QFETCH(QStringList, open);

    // Inter-drug runs need libOstrel12.so, intra-drug runs libOstrel8.so.
    const EngineFolder engines(
        inter ? QStringLiteral("libOstrel12.so") : QStringLiteral("libOstrel8.so"));
    // Only rows that expect success need the engines and merged, selected data. The other rows run
    // on the empty study, so the run stops at its first check.
    if (selected) {
        if (!engines.built())
            QSKIP("The engines are not built in the program folder yet.");
        study->db()->MergeSampleData(QStringLiteral(VIGITRAX_ANALYSIS_DATA "/reports.csv"),
            StudyFixture::csvFormat(), QStringLiteral("Merged File"));
        QVERIFY(ReportRuns::selectForRuns(*study->db(), inter));
    }
    frmMain main;
    // The result test answers true for any string it is given.
    main.setResultTest([](const QString&) { return true; });
    QList<ResultWindowKind> kinds;
    // Four kinds are registered: tables and graphs, each for inter-drug and intra-drug runs.
    for (const RunKind run : {RunKind::Inter, RunKind::Intra})
        kinds << ResultWindowKind::Tables(run) << ResultWindowKind::Graphs(run);
    for (const ResultWindowKind kind : kinds) {
        // A window is the issuer when its caption, followed by '*', appears in the data, for
        // example "Inter-Drug Graphs*".
        const bool issuer = windows.contains(kind.caption() + QLatin1Char('*'));
        main.registerResultWindow({kind,
            [issuer](frmMain&) -> QWidget* {
                auto* content = new QLabel;
                // Only the issuer's content carries boolRunning true. The row "the window that
                // issued the run stays" expects that window to survive the run.
                content->setProperty("boolRunning", issuer);
                return content;
            },
            {}});
    }
    for (const QString& name : windows) {
        // The '*' is dropped, so the caption can be matched against the kinds.
        const QString caption = QString(name).remove(QLatin1Char('*'));
        QMdiSubWindow* child = nullptr;
        // The match with == is case-sensitive. "INTER-DRUG TABLES" therefore matches no kind and
        // falls through to a plain window bearing that title.
        for (const ResultWindowKind kind : kinds)
            if (kind.caption() == caption) {
                main.ShowResultWindow(kind, false);
                child = qobject_cast<QMdiSubWindow*>(main.resultWindow(kind)->parentWidget());
            }
        if (!child) {
            child = main.mdiArea()->addSubWindow(new QLabel);
            // Delete-on-close makes a closed window leave subWindowList once its deferred delete
            // is handled.
            child->setAttribute(Qt::WA_DeleteOnClose);
            child->setWindowTitle(caption);
            child->show();
        }
        QVERIFY(child);
        // The object name keeps the data's own spelling, '*' included, so the names left can be
        // compared directly with "open".
        child->setObjectName(name);
    }
    // Without anything selected the run stops, saying so.
    QCOMPARE(
        AnalysisCommands::RunAnalysis(main, study->db(), inter ? RunKind::Inter : RunKind::Intra),
        selected);
    // A run that succeeds shows no prompt. One that fails shows exactly one, with this title.
    QCOMPARE(prompts->titles(), selected ? QStringList() : QStringList {"Unable to Run Analysis"});
    // Closed subwindows go away through deferred delete events. Handling those events here keeps
    // closed windows out of the list below.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList left;
    for (QMdiSubWindow* child : main.mdiArea()->subWindowList())
        left << child->objectName();
    QCOMPARE(left, open);
}

void tst_AnalysisCommands::runsFromTheAnalysisMenu_data()
{
    QTest::addColumn<int>("length"); // of the working folder, with its closing "/"
    QTest::addColumn<QString>("title");

    // Nothing is selected, so a run that starts stops at its first check.
    QTest::newRow("252 characters run") << 252 << "Unable to Run Analysis";
    // The allowed length ends at 252 characters, counting the closing "/".
    QTest::newRow("253 characters are refused") << 253 << "Maximum Folder Length Exceeded";
}

void tst_AnalysisCommands::runsFromTheAnalysisMenu()
{
    QFETCH(int, length);
    QFETCH(QString, title);

    const QString base = study->folder() + QLatin1Char('/');
    // The folder is padded with 'w' so that, with its closing "/", it is exactly length characters
    // long. Example: with a 20-character base and length 252, 231 letters are added, making 251
    // characters plus "/".
    const QString working = base + QString(length - base.size() - 1, QLatin1Char('w'));
    QVERIFY(QDir().mkpath(working));
    // Confirms the arithmetic above, so a row never tests a length other than the one it names.
    QCOMPARE(working.size() + 1, length);
    ProgramState::Current().userDataFolder = working;

    frmMain main;
    clsDBWrapper wrapper;
    wrapper.setClsDB32(study->shared());
    // Wire connects the analysis commands to the main window through the wrapper, which holds the
    // same study as the fixture.
    AnalysisCommands::Wire(main, wrapper);
    main.runCommand(Command::RunIntra);
    QCOMPARE(prompts->titles(), QStringList {title});
    // Whether the run was refused or stopped, no running.tmp is left in the working folder.
    QVERIFY(!QFileInfo::exists(working + QStringLiteral("/running.tmp")));
}

// The whole road: a study merged from a report file, an intra-drug run from
// the Analysis menu with the real engine, and the table window it opens.
void tst_AnalysisCommands::intraRunFromTheMenuShowsItsTable()
{
    // With no name given, the skip message refers to libOstrel8.so.
    const EngineFolder engines;
    if (!engines.built())
        QSKIP("libOstrel8.so is not built in the program folder yet");

    const clsMergeFormat format = StudyFixture::csvFormat();
    clsDB32API* db = study->db();
    db->MergeSampleData(QStringLiteral(VIGITRAX_ANALYSIS_DATA "/reports.csv"), format,
        QStringLiteral("Merged File"));
    QList<QPair<qint32, bool>> aes, drugs;
    // The first column of each row is the ID. Every AE and every drug is marked as chosen.
    for (auto rows = db->DataMember(NamedRecordset::AE); rows && rows->next();)
        aes.append({rows->value(0).toInt(), true});
    for (auto rows = db->DataMember(NamedRecordset::Drug); rows && rows->next();)
        drugs.append({rows->value(0).toInt(), true});
    db->SaveSelectionsFromListbox(aes, QStringLiteral("Selected"), QStringLiteral("AE"));
    // AEs are saved through their Selected column and drugs through their Intra column, as an
    // intra-drug run reads them.
    db->SaveSelectionsFromListbox(drugs, QStringLiteral("Intra"), QStringLiteral("Drug"));
    db->SaveStatisticalOptions(0, 100, 0, 99);
    // With no time windows stored, value_or gives an empty list and nothing is saved. Otherwise
    // each window gets the same dates, covering 2010.
    for (const TimeWindowRow& w : db->GetTimeWindows(false).value_or(QList<TimeWindowRow>()))
        db->SaveTimeWindows(w.ID, QDate(2010, 1, 1), QDate(2010, 1, 1), QDate(2010, 12, 31));

    frmMain main;
    clsDBWrapper wrapper;
    wrapper.setClsDB32(study->shared());
    AnalysisCommands::Wire(main, wrapper);
    TableWindowOpeners::Register(main);
    GraphWindowOpeners::Register(main);
    // Fixed answers for the study access. The lambda that takes a Command returns true for any
    // command.
    main.setStudyAccess({[] { return true; }, [] { return QStringLiteral("Study"); },
        [] { return QStringLiteral("study.vxs"); }, [](Command) { return true; }, {}});
    main.show();
    // The run is started by triggering the menu action, as a click would.
    main.findChild<QAction*>(QStringLiteral("mnuIntra"))->trigger();

    // On failure, the first prompt's text is printed, to show why the run stopped.
    QVERIFY2(prompts->shown.isEmpty(),
        qPrintable(prompts->shown.isEmpty() ? QString() : prompts->shown.first().text));
    auto* window
        = qobject_cast<frmTableChild*>(main.resultWindow(ResultWindowKind::Tables(RunKind::Intra)));
    QVERIFY(window);
    // The tables open first, then the graphs, on their first graph.
    auto* graphs
        = qobject_cast<frmPlotChild*>(main.resultWindow(ResultWindowKind::Graphs(RunKind::Intra)));
    QVERIFY(graphs);
    // subWindowList lists windows in the order they were created by default, so index 0 is the
    // window opened first.
    const QList<QMdiSubWindow*> order = main.mdiArea()->subWindowList();
    QCOMPARE(order.size(), 2);
    QCOMPARE(order[0]->widget(), window);
    QCOMPARE(order[1]->widget(), graphs);
    QCOMPARE(order[0]->windowTitle(), QStringLiteral("Intra-Drug Table"));
    QCOMPARE(order[1]->windowTitle(), QStringLiteral("Intra-Drug Graphs"));
    // The graph window was opened last, so it is the active one.
    QCOMPARE(main.mdiArea()->activeSubWindow()->widget(), graphs);
    QVERIFY(graphs->graphCount() > 0);
    QCOMPARE(graphs->currentGraph(), 1);
    QVERIFY(window->tableModel()->rowCount() > 0);
    QStringList drugNames;
    for (int r = 0; r < window->tableModel()->rowCount(); ++r)
        drugNames << window->tableModel()->index(r, 2).data().toString().trimmed();
    QVERIFY2(drugNames.contains(QStringLiteral("Aspirin")), qPrintable(drugNames.join(",")));

    // A run that fails, issued from the graph window itself or from the main menu, leaves
    // the earlier results and both windows on them; one message tells why.
    const int graphCount = graphs->graphCount();
    const int rowCount = window->tableModel()->rowCount();
    // With no AE selected, the next run fails at its first check.
    QSqlQuery(db->connection()).exec(QStringLiteral("UPDATE AE SET Selected = 0"));
    QAction* fromGraphs = graphs->findChild<QAction*>(QStringLiteral("mnuIntra"));
    QVERIFY(fromGraphs);
    // The same failing run is issued twice: first from the graph window's own action, then from
    // the main menu.
    for (QAction* run : {fromGraphs, main.findChild<QAction*>(QStringLiteral("mnuIntra"))}) {
        prompts->shown.clear();
        run->trigger();
        // Lets any queued work from the trigger finish before the checks.
        QCoreApplication::processEvents();
        QCOMPARE(prompts->titles(), QStringList {"Unable to Run Analysis"});
        // The windows must be the very same objects, with unchanged counts, not reopened ones.
        QCOMPARE(main.resultWindow(ResultWindowKind::Graphs(RunKind::Intra)), graphs);
        QCOMPARE(main.resultWindow(ResultWindowKind::Tables(RunKind::Intra)), window);
        QCOMPARE(graphs->graphCount(), graphCount);
        QCOMPARE(window->tableModel()->rowCount(), rowCount);
    }
    main.close();
}

QTEST_MAIN(tst_AnalysisCommands)
#include "tst_AnalysisCommands.moc"
