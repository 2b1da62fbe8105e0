// Tests of the program's wiring: with a study open, every command of the
// command table is enabled in the menus and its item opens its window for the
// program's wrapper; the window commands without a row stay disabled; a study
// that opens on damaged results says why their View items stay disabled; a
// run refused from a graph window leaves that window nothing of the results it
// removed; graphs cut short inside their first line are told when asked for.
#include "GraphFixture.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "analysis/forms/AnalysisCommands.h"
#include "analysis/forms/frmWells.h"
#include "app/File.h"
#include "app/HelpTopic.h"
#include "app/ProgramState.h"
#include "app/ResultOwner.h"
#include "app/forms/HelpService.h"
#include "app/forms/frmMain.h"
#include "platform/ScriptedPrompts.h"
#include "results/graphs/GotoGraphModel.h"
#include "results/graphs/forms/frmGotoGraph.h"
#include "results/graphs/forms/frmPlotChild.h"
#include "studydb/StudyOpener.h"
#include "studydb/clsDBWrapper.h"
#include "studydb/forms/StudyWiring.h"
#include "wiring/ProgramWiring.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class tst_ProgramWiring : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void cleanup();
    void itemOpensItsWindow_data();
    void itemOpensItsWindow();
    void windowCommandsWithoutAWindowStayDisabled();
    void carriedOverWindowsOpenButStayDisabled_data();
    void carriedOverWindowsOpenButStayDisabled();
    void damagedResultsAreToldAtOpening_data();
    void damagedResultsAreToldAtOpening();
    void refusedRunLeavesTheGraphWindowNothingStale();
    void graphsCutInsideTheirFirstLineAreToldWhenAsked_data();
    void graphsCutInsideTheirFirstLineAreToldWhenAsked();

private:
    QAction* item(const char* name) const
    {
        return main->findChild<QAction*>(QString::fromLatin1(name));
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<frmMain> main;
};

void tst_ProgramWiring::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    ProgramState::Current().userDataFolder = dir->path() + QLatin1Char('/');
    const QString study = dir->filePath(QStringLiteral("study.vxs"));
    StudyFixture::makeStudy(study);
    main = std::make_unique<frmMain>();
    ProgramWiring::Install(*main);
    main->OpenTravenorSite(study, -1);
    QVERIFY(DBWrapper().clsMyDB());
}

void tst_ProgramWiring::cleanup()
{
    main.reset();
    DBWrapper().setClsDB32(nullptr);
    dir.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_ProgramWiring::itemOpensItsWindow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title"); // "" when the window keeps its own
    QTest::addColumn<int>("help");      // 0 when the window keeps its own
    QTest::addColumn<QString>("role");  // the drug role chosen, "" for none
    QTest::newRow("mnuMergeSampleData") << "frmMergeWizard"
                                        << "" << 0 << "";
    QTest::newRow("mnuEditDatabase") << "frmEditData"
                                     << "Edit Database" << 13100 << "";
    QTest::newRow("mnuDeleteDBRecords") << "frmBlockDelete"
                                        << "Delete Database Records" << 13750 << "";
    QTest::newRow("mnuExportDatabase") << "frmDataPrint"
                                       << "Export Database Records" << 13800 << "";
    QTest::newRow("mnuStatOps") << "frmStatOps"
                                << "" << 0 << "";
    QTest::newRow("mnuSelectAE") << "frmCons"
                                 << "" << 0 << "";
    QTest::newRow("mnuSelectBackgroundDrug") << "frmWells"
                                             << "Select Background Drugs" << 12500 << "Background";
    QTest::newRow("mnuSelectComparatorDrug") << "frmWells"
                                             << "Select Comparator Drugs" << 12600 << "Comparator";
    QTest::newRow("mnuSelectIntraDrug") << "frmWells"
                                        << "Select Intra-Drugs" << 12700 << "Intra";
    QTest::newRow("mnuSetTime") << "frmSetBackground"
                                << "Set Time Windows" << 5100 << "";
}

void tst_ProgramWiring::itemOpensItsWindow()
{
    QFETCH(QString, window);
    QFETCH(QString, title);
    QFETCH(int, help);
    QFETCH(QString, role);
    QAction* a = main->findChild<QAction*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(a);
    main->SetDatabaseMenu(main.get());
    QVERIFY(a->isEnabled());

    // The window is looked at and closed as soon as it shows.
    QString shownTitle, shownRole;
    int shownHelp = -1;
    bool shown = false;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != window || !w->isVisible())
                continue;
            shown = true;
            shownTitle = w->windowTitle();
            shownHelp = w->property(HelpService::ContextProperty).toInt();
            if (auto* wells = qobject_cast<frmWells*>(w))
                shownRole = wells->role() ? wells->role()->field() : QString();
            watch.stop();
            w->close();
        }
    });
    watch.start();
    a->trigger();
    QVERIFY(shown);
    if (!title.isEmpty())
        QCOMPARE(shownTitle, title);
    if (help != 0)
        QCOMPARE(shownHelp, help);
    if (!role.isEmpty()) {
        QCOMPARE(shownRole, role);
        // The time-series window's drug picker takes the role opened last.
        QVERIFY(AnalysisCommands::LastDrugRole());
        QCOMPARE(AnalysisCommands::LastDrugRole()->field(), role);
    }
}

void tst_ProgramWiring::windowCommandsWithoutAWindowStayDisabled()
{
    main->SetDatabaseMenu(main.get());
    QList<Command> withWindow;
    for (const ProgramWiring::CommandWindow& row : ProgramWiring::CommandWindows()) {
        QVERIFY(clsDBWrapper::available(row.command));
        withWindow << row.command;
    }
    const std::pair<const char*, Command> recordWindows[] = {
        {"mnuEditDatabase", Command::EditDatabase},
        {"mnuExportDatabase", Command::ExportDatabase},
        {"mnuDeleteDBRecords", Command::DeleteDBRecords},
    };
    for (const auto& [name, command] : recordWindows) {
        QVERIFY(DBWrapper().clsMyDB()->Supports(command));
        QCOMPARE(item(name)->isEnabled(), withWindow.contains(command));
        QCOMPARE(clsDBWrapper::available(command), withWindow.contains(command));
    }
}

void tst_ProgramWiring::carriedOverWindowsOpenButStayDisabled_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("checked"); // the option chosen when it shows
    QTest::newRow("mnuAliasConstituents") << int(Command::AliasConstituents) << "frmAlias"
                                          << "optNameList0";
    QTest::newRow("mnuAliasSamplePoints") << int(Command::AliasSamplePoints) << "frmAlias"
                                          << "optNameList1";
    QTest::newRow("mnuCapitalize") << int(Command::Capitalize) << "frmCapitalizeAny"
                                   << "optNameList0";
}

void tst_ProgramWiring::carriedOverWindowsOpenButStayDisabled()
{
    QFETCH(int, command);
    QFETCH(QString, window);
    QFETCH(QString, checked);
    main->SetDatabaseMenu(main.get());
    QVERIFY(!item(QTest::currentDataTag())->isEnabled());
    QVERIFY(clsDBWrapper::available(Command(command)));
    bool shown = false;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != window || !w->isVisible())
                continue;
            auto* option = w->findChild<QAbstractButton*>(checked);
            shown = option && option->isChecked();
            watch.stop();
            w->close();
        }
    });
    watch.start();
    DBWrapper().openWindow(Command(command));
    QVERIFY(shown);
    QCOMPARE(DBWrapper().clsMyDB()->TransactionDepth(), 0);
}

void tst_ProgramWiring::damagedResultsAreToldAtOpening_data()
{
    // Files of the study's folder, "name=content": "zeros" (a database's size of zero
    // bytes), "" (empty), else text.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("told");    // "title|file|reason|View item", in order
    QTest::addColumn<QStringList>("enabled"); // the View items available
    const QString graph = QStringLiteral("1.0.0AS00\r\n 1\r\nRASH\r\n");
    QTest::newRow("zeroed inter.mdb")
        << QStringList {"inter.mdb=zeros"}
        << QStringList {"Tables Not Available|inter.mdb|file is not a database|View "
                        "Inter-Drug Tables"}
        << QStringList {};
    QTest::newRow("empty inter.plt beside a whole intra.plt")
        << QStringList {"inter.plt=", "intra.plt=" + graph}
        << QStringList {"Graphs Not Available|inter.plt|the file is empty|View Inter-Drug Graphs"}
        << QStringList {"mnuViewIntraGraphs"};
    QTest::newRow("both, in menu order")
        << QStringList {"inter.plt=", "inter.mdb=zeros"}
        << QStringList {"Tables Not Available|inter.mdb|file is not a database|View "
                        "Inter-Drug Tables",
               "Graphs Not Available|inter.plt|the file is empty|View Inter-Drug Graphs"}
        << QStringList {};
    QTest::newRow("whole results: nothing to tell") << QStringList {
        "inter.plt=" + graph} << QStringList {} << QStringList {"mnuViewInterGraphs"};
}

void tst_ProgramWiring::damagedResultsAreToldAtOpening()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, told);
    QFETCH(QStringList, enabled);
    const QString study = dir->filePath(QStringLiteral("study.vxs"));
    StudyWiring::Opener()->CloseStudy();
    for (const QString& entry : files) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        const QString content = entry.section(QLatin1Char('='), 1);
        QVERIFY(TestEnvironment::writeFile(dir->filePath(name),
            content == QLatin1String("zeros") ? QByteArray(8192, '\0') : content.toUtf8()));
    }

    ScriptedPrompts prompts;
    main->OpenTravenorSite(study, -1);
    QVERIFY(DBWrapper().clsMyDB());
    QCOMPARE(prompts.shown.size(), told.size());
    for (int i = 0; i < told.size(); ++i) {
        const QStringList parts = told[i].split(QLatin1Char('|'));
        const Prompt::Message& message = prompts.shown[i];
        QCOMPARE(message.title, parts[0]);
        QCOMPARE(message.icon, Prompt::Icon::Exclamation);
        const QString path = QDir::toNativeSeparators(dir->filePath(parts[1]));
        QVERIFY2(message.text.contains(path + QStringLiteral(" cannot be shown: ") + parts[2]),
            qPrintable(message.text));
        QVERIFY2(message.text.contains(parts[3] + QStringLiteral(" stays unavailable")),
            qPrintable(message.text));
        // F1 opens the page that says why a result file cannot be shown, not
        // the page of opening a study.
        QCOMPARE(prompts.helpTopics.at(i), HelpTopics::number(HelpTopic::ResultsNotAvailable));
    }

    // The View items stay as the files allow, and looking at the menu tells nothing again.
    main->SetAnalysisMenu(main.get());
    for (const char* name :
        {"mnuViewInterGraphs", "mnuViewInterTables", "mnuViewIntraGraphs", "mnuViewIntraTables"})
        QCOMPARE(item(name)->isEnabled(), enabled.contains(QString::fromLatin1(name)));
    QCOMPARE(prompts.shown.size(), told.size());
}

// Run Inter-Drug from the graph window of a study with no adverse event
// selected: the run refuses, and the earlier results stay. The window goes on
// showing all of their graphs, in its scroll bar and its Go To list, and the one
// message is the run's.
void tst_ProgramWiring::refusedRunLeavesTheGraphWindowNothingStale()
{
    const QString graphs = dir->filePath(QStringLiteral("inter.plt"));
    QVERIFY(GraphFixture::write(
        graphs, GraphFixture::letteredGraphs({"A1", "A0", "B1", "B0"}, QStringLiteral("D"))));
    ScriptedPrompts prompts;
    main->SetAnalysisMenu(main.get());
    QVERIFY(item("mnuViewInterGraphs")->isEnabled());
    item("mnuViewInterGraphs")->trigger();
    QMdiSubWindow* frame = main->mdiArea()->activeSubWindow();
    QVERIFY(frame);
    auto* w = qobject_cast<frmPlotChild*>(frame->widget());
    QVERIFY(w);
    QCOMPARE(w->graphCount(), 4);

    const QByteArray before = TestEnvironment::readFile(graphs);
    w->menuItem(QStringLiteral("mnuInter"))->trigger();
    QCOMPARE(TestEnvironment::readFile(graphs), before);
    QCOMPARE(prompts.titles(), QStringList({"Unable to Run Analysis"}));
    QCOMPARE(w->graphCount(), 4);
    QVERIFY(w->currentGraph() > 0);
    QCOMPARE(w->scrollBar()->maximum(), 4);

    int listed = -1;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<frmGotoGraph*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        watch.stop();
        listed = dialog->model()->rowCount();
        dialog->reject();
    });
    watch.start();
    w->menuItem(QStringLiteral("mnuGoto"))->trigger();
    QVERIFY(listed > 0);
    QCOMPARE(prompts.shown.size(), 1);
}

void tst_ProgramWiring::graphsCutInsideTheirFirstLineAreToldWhenAsked_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("viewItem");
    QTest::addColumn<int>("left"); // the bytes the cut leaves
    QTest::newRow("inter.plt, 30 bytes") << "inter.plt"
                                         << "mnuViewInterGraphs" << 30;
    QTest::newRow("intra.plt, 40 bytes") << "intra.plt"
                                         << "mnuViewIntraGraphs" << 40;
    QTest::newRow("intra.plt, inside the stamp's first characters") << "intra.plt"
                                                                    << "mnuViewIntraGraphs" << 5;
}

// A graph file of the open study cut short inside its first line, the line
// that names the study: the View item stays available, as for a file cut
// anywhere else, and asking for the graphs tells that the file was cut short.
void tst_ProgramWiring::graphsCutInsideTheirFirstLineAreToldWhenAsked()
{
    QFETCH(QString, file);
    QFETCH(QString, viewItem);
    QFETCH(int, left);
    const QString path = dir->filePath(file);
    const clsSite& site = DBWrapper().clsMyDB()->Site();
    const QByteArray stamp
        = File::ResultFileStamp(0, ResultOwner::Of(site.StudyID, site.filename)).toUtf8();
    QVERIFY(stamp.size() > left);
    QVERIFY(TestEnvironment::writeFile(path, stamp.left(left)));
    ScriptedPrompts prompts;

    main->SetAnalysisMenu(main.get());
    QAction* view = main->findChild<QAction*>(viewItem);
    QVERIFY(view->isEnabled());
    view->trigger();

    QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Graphs Not Available")});
    QCOMPARE(prompts.shown.first().text,
        QDir::toNativeSeparators(path)
            + QStringLiteral(": the file ends inside its first line: it has been cut short."));
}

QTEST_MAIN(tst_ProgramWiring)
#include "tst_ProgramWiring.moc"
