// Tests of the graph window's menu bar in a main window: every item with its
// caption, keys and help topic, the items that hand their command to the main
// window, the Analysis menu's own View item, the recent-studies items, the Help
// caption, Close, and runs started from a graph window, which stop the window's
// unfinished index of the file they replace.
#include "GraphFixture.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "app/ProgramState.h"
#include "app/clsMRU.h"
#include "app/forms/HelpService.h"
#include "app/forms/frmMain.h"
#include "platform/ScriptedPrompts.h"
#include "results/graphs/GraphIndexFile.h"
#include "results/graphs/forms/GraphWindowOpeners.h"
#include "results/graphs/forms/PlotWindows.h"
#include "results/graphs/forms/frmPlotChild.h"

#include <QAction>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

const RunKind Inter = RunKind::Inter;
const RunKind Intra = RunKind::Intra;

// Builds the text lines of one two-point graph record with fixed titles and status. init writes it
// to both inter.plt and intra.plt, so either graph window opens on exactly one graph.
QStringList oneGraph()
{
    GraphFixture::Record r = GraphFixture::twoPointRecord();
    r.title1 = QStringLiteral("AE A");
    r.title2 = QStringLiteral("FOR DRUG D1");
    r.status = QStringLiteral("1");
    return r.lines();
}

// Emits the named menu's aboutToShow signal through the meta-object system. The window's code that
// refreshes captions and enabled states then runs without a real mouse opening the menu. The check
// fails if no QMenu has that object name or the invocation does not succeed.
void OpenMenu(QWidget* window, const char* menu)
{
    QVERIFY(QMetaObject::invokeMethod(
        window->findChild<QMenu*>(QString::fromLatin1(menu)), "aboutToShow"));
}

} // namespace

// init gives each test a reset work folder, a fresh scripted prompts object and a shown main
// window with recording commands. cleanup destroys them and checks that no graph window is left
// open.
class tst_frmPlotChildMenus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void items_data();
    void items();
    void forwarding_data();
    void forwarding();
    void analysisMenuOffersEveryViewWhoseGraphsExist_data();
    void analysisMenuOffersEveryViewWhoseGraphsExist();
    void recentStudies();
    void helpCaptionAndClose();
    void runFromGraphWindow_data();
    void runFromGraphWindow();
    void runStopsUnfinishedIndex_data();
    void runStopsUnfinishedIndex();

private:
    // Asks the main window for the Graphs window of this run, then looks it up; the qobject_cast
    // gives null if there is none or it is not a frmPlotChild.
    frmPlotChild* open(RunKind run);
    // Reset by init for each test; its folder becomes the user data folder the graph windows read
    // inter.plt and intra.plt from.
    WorkFolder work;
    std::unique_ptr<ScriptedPrompts> prompts;
    // Destroyed in cleanup before the prompts object, so no window outlives the scripted answers.
    std::unique_ptr<frmMain> main;
    QStringList calls; // what the main window was asked to do, in order
};

void tst_frmPlotChildMenus::initTestCase()
{
    TestEnvironment::init();
}

void tst_frmPlotChildMenus::init()
{
    // The folder must be emptied before the graph files are written into it.
    QVERIFY(work.reset());
    // The graph windows look for their .plt files in the user data folder, so it must point here
    // before any window opens.
    ProgramState::Current().userDataFolder = work.folder();
    QVERIFY(GraphFixture::write(work.file("inter.plt"), oneGraph()));
    QVERIFY(GraphFixture::write(work.file("intra.plt"), oneGraph()));
    prompts = std::make_unique<ScriptedPrompts>();
    // Cleared so each test's comparison sees only the calls its own trigger made.
    calls.clear();
    main = std::make_unique<frmMain>();
    // With WA_DeleteOnClose set, closing the window would delete an object the unique_ptr also
    // owns; turned off, deletion is left to cleanup.
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    // Stub callbacks answer true, the name "Study", a fixed study path, and true for every
    // Command.
    main->setStudyAccess({[] { return true; }, [] { return QStringLiteral("Study"); },
        [] { return QStringLiteral("/tmp/study.vgx"); }, [](Command) { return true; }, {}});
    // Every Command from 0 up to and including Closing records "command N", with N the enum's
    // integer, so forwarding can compare exact text.
    for (int c = 0; c <= int(Command::Closing); ++c)
        main->setCommand(Command(c), [this, c] { calls << QStringLiteral("command %1").arg(c); });
    // Every result name counts as present, so the Analysis menu sees results for each View item.
    main->setResultTest([](const QString&) { return true; });
    // Registers the real graph-window openers, so the Graphs kinds open frmPlotChild windows
    // inside the main window.
    GraphWindowOpeners::Register(*main);
    // Table windows are only spied on: their opening is recorded.
    for (const RunKind run : {Inter, Intra})
        main->registerResultWindow({ResultWindowKind::Tables(run),
            [this, view = QStringLiteral("view ") + ResultWindowKind::Tables(run).caption()](
                frmMain&) -> QWidget* {
                // Records "view " plus the kind's caption, for example "view Inter-Drug Tables",
                // which forwarding_data expects.
                calls << view;
                // No window is made, so the spy only leaves its record.
                return nullptr;
            },
            {}});
    main->resize(1200, 900);
    main->show();
}

void tst_frmPlotChildMenus::cleanup()
{
    // The main window goes first; the check below then proves that no graph window outlived it.
    main.reset();
    prompts.reset();
    QVERIFY(MainPlot::OpenPlotWindows().isEmpty());
}

frmPlotChild* tst_frmPlotChildMenus::open(RunKind run)
{
    // The second argument is false here; runStopsUnfinishedIndex passes true when the window is
    // refreshed.
    main->ShowResultWindow(ResultWindowKind::Graphs(run), false);
    return qobject_cast<frmPlotChild*>(main->resultWindow(ResultWindowKind::Graphs(run)));
}

void tst_frmPlotChildMenus::items_data()
{
    // Each row holds an action's object name, its full caption, its shortcut as text and its help
    // context id.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("help");
    const auto row = [](const char* name, const char* caption, const char* keys, int help) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(caption)
                            << QString::fromLatin1(keys) << help;
    };
    // Top-level menus have no shortcut; the empty keys text becomes an empty QKeySequence.
    row("mnuFile", "&File", "", 11000);
    row("mnuNewTravenorSite", "&New Study...", "Ctrl+N", 11700);
    row("mnuOpenTravenorSite", "&Open Existing Study...", "Ctrl+O", 11750);
    row("mnuClose", "&Close", "", 11600);
    row("mnuPageLayout", "Page &Layout...", "", 21600);
    row("mnuPrintSetup", "Print Set&up...", "", 21700);
    // The print items carry their keys inside the caption after a tab and have no QKeySequence
    // shortcut, so keys is empty.
    row("mnuPrint", "&Print...\tCtrl+P", "", 11160);
    row("mnuPrintCurrent", "Print Cu&rrent Graph\tShift+Ctrl+P", "", 11170);
    row("mnuExit", "E&xit", "", 11900);
    row("mnuDatabase", "&Database", "", 13000);
    row("mnuMergeSampleData", "&Merge Data...", "Ctrl+M", 13500);
    row("mnuEditDatabase", "&Edit Records...", "Ctrl+E", 13100);
    row("mnuExportDatabase", "E&xport Records...", "", 13800);
    row("mnuDeleteDBRecords", "&Delete Records...", "", 13750);
    row("mnuDatabaseProperties", "Study &Information", "", 11800);
    row("mnuSettings", "&Settings", "", 12000);
    row("mnuStatOps", "Set Statistical &Options...", "", 12300);
    row("mnuSelectAE", "Select &Adverse Events...", "", 12400);
    row("mnuSelectBackgroundDrug", "Select &Background Drugs...", "", 12500);
    row("mnuSelectComparatorDrug", "Select &Comparator Drugs...", "", 12600);
    row("mnuSelectIntraDrug", "Select Intra-&Drugs...", "", 12700);
    row("mnuSetTime", "Set &Time Windows...", "", 5100);
    row("mnuAnalysis", "&Analysis", "", 18000);
    row("mnuInter", "&Run Inter-Drug Analysis", "Ctrl+R", 18100);
    // The View items' captions begin with five spaces, which the comparison includes.
    row("mnuViewInterGraphs", "     &View Inter-Drug Graphs", "", 18300);
    row("mnuViewInterTables", "     Vie&w Inter-Drug Tables", "", 18400);
    row("mnuIntra", "Run Intra-Drug &Analysis", "Ctrl+A", 18200);
    row("mnuViewIntraGraphs", "     View Intra-Drug &Graphs", "", 18500);
    row("mnuViewIntraTables", "     View Intra-Drug &Table", "", 18600);
    row("mnuDisplay", "Dis&play", "", 15000);
    row("mnuColours", "Set &Colors...", "", 15110);
    row("mnuCheckFailures", "&Display Significant Only", "", 15120);
    row("mnuScaling", "&Scaling", "", 15130);
    // The Scaling menu and its three choices share context 15130; the Offset menu and its choices
    // share 15180.
    row("mnuLinear", "Li&near", "", 15130);
    row("mnuLogarithmic", "&Logarithmic", "", 15130);
    row("mnuAutoScale", "&Auto", "", 15130);
    row("mnuOffset", "&Offset", "", 15180);
    row("mnuOffFixed", "Fixed at &0", "", 15180);
    row("mnuOffFloat", "&Floating", "", 15180);
    row("mnuOffAuto", "&Auto", "", 15180);
    row("mnuForward", "&Forward", "Ctrl+F", 15500);
    row("mnuBack", "&Back", "Ctrl+B", 15510);
    row("mnuNextMajor", "&Next Adverse Event", "Ctrl+X", 15520);
    row("mnuPreviousMajor", "&Previous Adverse Event", "Ctrl+V", 15530);
    row("mnuGoto", "&Go To...", "Ctrl+G", 15600);
    row("mnuWindow", "&Window", "", 16000);
    row("mnuCascade", "&Cascade", "", 16100);
    row("mnuTile", "&Tile", "", 16200);
    row("mnuHelp", "&Help", "", 17000);
    row("mnuContents", "&Contents", "", 17100);
    row("mnuOverview", "Vigitrax &Overview", "", 17500);
    row("mnuStartGuidePDF", "&Getting Started Guide", "", 17800);
    row("mnuSupport", "&About Vigitrax", "", 17600);
}

void tst_frmPlotChildMenus::items()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, keys);
    QFETCH(int, help);
    frmPlotChild* w = open(Intra);
    QVERIFY(w);
    QAction* a = w->menuItem(name);
    QVERIFY(a);
    QCOMPARE(a->text(), caption);
    // An empty keys string gives an empty QKeySequence, so those rows require that the action has
    // no shortcut at all.
    QCOMPARE(a->shortcut(), QKeySequence(keys));
    QCOMPARE(a->property(HelpService::ContextProperty).toInt(), help);
    // The item must be visible, not only present among the window's actions.
    QVERIFY(a->isVisible());
    // The menu bar the main window shows is the graph window's own.
    QCOMPARE(w->childMenus().size(), 7);
    QCOMPARE(w->childMenus().at(4)->objectName(), QStringLiteral("mnuDisplay"));
}

void tst_frmPlotChildMenus::forwarding_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("call");
    // The expected call is "command N" with N the enum's integer, matching the recorder that init
    // installs for every Command.
    const auto command = [](const char* name, Command c) {
        QTest::newRow(name) << QString::fromLatin1(name)
                            << QStringLiteral("command %1").arg(int(c));
    };
    command("mnuNewTravenorSite", Command::NewStudy);
    command("mnuOpenTravenorSite", Command::OpenStudy);
    command("mnuPrintSetup", Command::PrintSetup);
    command("mnuMergeSampleData", Command::MergeSampleData);
    command("mnuEditDatabase", Command::EditDatabase);
    command("mnuExportDatabase", Command::ExportDatabase);
    command("mnuDeleteDBRecords", Command::DeleteDBRecords);
    command("mnuDatabaseProperties", Command::DatabaseProperties);
    command("mnuStatOps", Command::StatOps);
    command("mnuSelectAE", Command::SelectAE);
    command("mnuSelectBackgroundDrug", Command::SelectBackgroundDrug);
    command("mnuSelectComparatorDrug", Command::SelectComparatorDrug);
    command("mnuSelectIntraDrug", Command::SelectIntraDrug);
    command("mnuSetTime", Command::SetTime);
    command("mnuInter", Command::RunInter);
    command("mnuIntra", Command::RunIntra);
    // The table items are not commands; they open the spied Tables window kind. Its caption is
    // singular for Intra ("Table").
    QTest::newRow("mnuViewInterTables")
        << QStringLiteral("mnuViewInterTables") << QStringLiteral("view Inter-Drug Tables");
    QTest::newRow("mnuViewIntraTables")
        << QStringLiteral("mnuViewIntraTables") << QStringLiteral("view Intra-Drug Table");
}

void tst_frmPlotChildMenus::forwarding()
{
    QFETCH(QString, name);
    QFETCH(QString, call);
    frmPlotChild* w = open(Intra);
    QVERIFY(w);
    w->menuItem(name)->trigger();
    // Exactly one recorded call: a second forwarded call, or none at all, fails the test.
    QCOMPARE(calls, QStringList {call});
}

void tst_frmPlotChildMenus::analysisMenuOffersEveryViewWhoseGraphsExist_data()
{
    QTest::addColumn<RunKind>("run");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("other");
    QTest::newRow("inter") << Inter << QStringLiteral("mnuViewInterGraphs")
                           << QStringLiteral("mnuViewIntraGraphs");
    QTest::newRow("intra") << Intra << QStringLiteral("mnuViewIntraGraphs")
                           << QStringLiteral("mnuViewInterGraphs");
}

// The View items are offered whenever their results exist, the window's own
// included.
void tst_frmPlotChildMenus::analysisMenuOffersEveryViewWhoseGraphsExist()
{
    QFETCH(RunKind, run);
    QFETCH(QString, own);
    QFETCH(QString, other);
    frmPlotChild* w = open(run);
    QVERIFY(w);
    // Emitting aboutToShow makes the window recompute the enabled states before they are read.
    OpenMenu(w, "mnuAnalysis");
    QVERIFY(w->menuItem(own)->isEnabled());
    QVERIFY(w->menuItem(other)->isEnabled());
    QVERIFY(w->menuItem(QStringLiteral("mnuViewInterTables"))->isEnabled());
    QVERIFY(w->menuItem(QStringLiteral("mnuInter"))->isEnabled());
    // The other graph window is brought up through the main window.
    w->menuItem(other)->trigger();
    // Triggering the other run's View item must leave a Graphs window of that run in the main
    // window.
    QVERIFY(main->resultWindow(ResultWindowKind::Graphs(run == Inter ? Intra : Inter)));
}

void tst_frmPlotChildMenus::recentStudies()
{
    QStringList opened;
    // Records the path followed by the position, for example "/s/three.vgx3".
    main->setStudyOpener([&opened](const QString& path, int position) {
        opened << path + QString::number(position);
    });
    clsMRU recent;
    while (recent.Count() > 0) // the list the settings kept from an earlier run
        recent.Remove(1);
    // The main window reads the recent list through this pointer. It is set back to null below,
    // before the local list goes out of scope.
    main->setRecentList(&recent);
    frmPlotChild* w = open(Intra);
    QVERIFY(w);
    // With an empty list, the separator before the recent entries is hidden.
    QVERIFY(!w->menuItem(QStringLiteral("mnuSep10"))->isVisible());

    // A study opened from this window shows in its list, with the separator.
    main->setCommand(Command::NewStudy, [&recent] {
        recent.Add(QStringLiteral("/s/one.vgx"), false);
        recent.Add(QStringLiteral("/s/two.vgx"), false);
        recent.Add(QStringLiteral("/s/three.vgx"), false);
    });
    // Triggering New Study runs the replaced command that adds three paths. The window's list must
    // follow without the menu being opened.
    w->menuItem(QStringLiteral("mnuNewTravenorSite"))->trigger();
    QVERIFY(w->menuItem(QStringLiteral("mnuSep10"))->isVisible());
    QList<QAction*> entries;
    // The recent entries share the object name mnuMRU; hidden actions with that name are not
    // counted.
    for (QAction* a : w->findChildren<QAction*>(QStringLiteral("mnuMRU")))
        if (a->isVisible())
            entries << a;
    QCOMPARE(entries.size(), 3);
    QAction* third = nullptr;
    // Index starts at 0 while the list positions start at 1, so the entry with Index 2 stands for
    // position 3.
    for (QAction* a : entries)
        if (a->property("Index").toInt() == 2)
            third = a;
    QVERIFY(third);
    // Emits the File menu's triggered signal with that action, as if it had been chosen from the
    // menu. The window must pass the path of item 3 and position 3 to the study opener.
    w->findChild<QMenu*>(QStringLiteral("mnuFile"))->triggered(third);
    QCOMPARE(opened, QStringList {recent.ITEM(3) + QStringLiteral("3")});
    // The list is emptied afterwards so that entries added here are not left in the list kept from
    // run to run.
    main->setRecentList(nullptr);
    while (recent.Count() > 0)
        recent.Remove(1);
}

void tst_frmPlotChildMenus::helpCaptionAndClose()
{
    frmPlotChild* w = open(Inter);
    QVERIFY(w);
    // The caption is overwritten so the check below proves that opening the Help menu sets it
    // again.
    w->menuItem(QStringLiteral("mnuOverview"))->setText(QStringLiteral("something else"));
    OpenMenu(w, "mnuHelp");
    QCOMPARE(
        w->menuItem(QStringLiteral("mnuOverview"))->text(), QStringLiteral("Vigitrax &Overview"));
    // The QPointer becomes null once the window is deleted.
    QPointer<frmPlotChild> alive(w);
    w->menuItem(QStringLiteral("mnuClose"))->trigger();
    // QTRY_VERIFY keeps processing events until the condition holds or it times out, so a deletion
    // deferred to the event loop also passes.
    QTRY_VERIFY(!alive);
    // The window's MDI sub-window must be gone as well as the widget.
    QVERIFY(main->mdiArea()->subWindowList().isEmpty());
}

void tst_frmPlotChildMenus::runFromGraphWindow_data()
{
    QTest::addColumn<RunKind>("window");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("busy");
    // busy tells whether the window was running when the run's command executed, and so whether it
    // survives. A run of the window's own kind counts as busy.
    QTest::newRow("own kind, inter") << Inter << QStringLiteral("mnuInter") << true;
    QTest::newRow("own kind, intra") << Intra << QStringLiteral("mnuIntra") << true;
    // An intra window starting an inter run is not busy, so the run closes it.
    QTest::newRow("other kind") << Intra << QStringLiteral("mnuInter") << false;
}

void tst_frmPlotChildMenus::runFromGraphWindow()
{
    QFETCH(RunKind, window);
    QFETCH(QString, item);
    QFETCH(bool, busy);
    frmPlotChild* w = open(window);
    QVERIFY(w);
    QPointer<frmPlotChild> alive(w);
    bool sawBusy = false;
    // The run closes, at once, every graph window that is not busy.
    const auto run = [&] {
        // The window's state is taken as the command begins; the alive guard covers a window that
        // is already gone.
        sawBusy = alive && alive->boolRunning();
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList()) {
            auto* plot = qobject_cast<frmPlotChild*>(sub->widget());
            // Deleting the sub-window deletes the graph window with it, which clears alive.
            if (plot && !plot->boolRunning())
                delete sub;
        }
    };
    main->setCommand(Command::RunInter, run);
    main->setCommand(Command::RunIntra, run);
    w->menuItem(item)->trigger();
    QCOMPARE(sawBusy, busy);
    // The window survives exactly when it was busy.
    QCOMPARE(bool(alive), busy);
    if (alive)
        QVERIFY(!alive->boolRunning());
}

void tst_frmPlotChildMenus::runStopsUnfinishedIndex_data()
{
    QTest::addColumn<bool>("replaces"); // the run ends with new results, or not at all
    QTest::newRow("run replaces the graphs") << true;
    QTest::newRow("run declined") << false;
}

// A window still making the index of its large graph file runs its own kind: the run
// replaces the file while the walk of the old one would go on. The window stops the walk
// before the run starts, so no index of the old file is ever saved for the new one; a run
// that replaced nothing has the window make its index again.
void tst_frmPlotChildMenus::runStopsUnfinishedIndex()
{
    QFETCH(bool, replaces);
    const QString file = work.file("intra.plt");
    // Six records titled AE A to AE F give the walk records still to come while it is held at the
    // first one.
    QStringList six;
    for (const char* title : {"AE A", "AE B", "AE C", "AE D", "AE E", "AE F"}) {
        GraphFixture::Record r = GraphFixture::twoPointRecord();
        r.title1 = QString::fromLatin1(title);
        six += r.lines();
    }
    QVERIFY(GraphFixture::write(file, six));
    // Kept so the replacement file can be checked to be larger.
    const qint64 oldSize = QFileInfo(file).size();
    // Every file counts as large, and the walk is held at its first record.
    frmPlotChild::SetIndexBehindFrom(0);
    QSemaphore go;
    // The hook runs during the walk. It polls go every 10 ms until a permit arrives or stop is
    // set, so the walk waits for the test or for the window to stop it.
    frmPlotChild::SetIndexingHook([&go](const std::atomic<bool>& stop) {
        while (!stop && !go.tryAcquire(1, 10)) { }
    });
    // The guard restores the 32 MiB threshold (32 << 20 = 33554432 bytes) and clears the hook,
    // even when a QVERIFY returns early.
    const auto restore = qScopeGuard([] {
        frmPlotChild::SetIndexBehindFrom(qint64(32) << 20);
        frmPlotChild::SetIndexingHook({});
    });
    frmPlotChild* w = open(Intra);
    QVERIFY(w);
    // The walk is under way and held by the hook.
    QVERIFY(w->indexing());

    // Starts as true, so a command that never ran also fails the check.
    bool indexingAtRun = true;
    main->setCommand(Command::RunIntra, [&] {
        // Records whether the window was still indexing when the run began; the window must have
        // stopped the walk before this point.
        indexingAtRun = w->indexing();
        // A declined run leaves the file as it was.
        if (!replaces)
            return;
        // The new results, larger than the old (an old graph's place falls inside them),
        // with the run's index beside them.
        QStringList two;
        for (const char* drug : {"FOR DRUG D1 ", "FOR DRUG D2 "}) {
            GraphFixture::Record r = GraphFixture::twoPointRecord();
            // Each title carries 3000 extra characters, which makes every record long.
            r.title2 = QString::fromLatin1(drug) + QString(3000, QLatin1Char('X'));
            two += r.lines();
        }
        QVERIFY(QFile::remove(file));
        QVERIFY(GraphFixture::write(file, two));
        QVERIFY(QFileInfo(file).size() > oldSize);
        // Writes the run's own index beside the new file.
        QVERIFY(GraphIndexFile::Refresh(file));
        // The engines take their time: a walk still going on ends meanwhile. Then the
        // window is refreshed.
        go.release();
        // Waits for the walk to end after its release.
        QVERIFY(QTest::qWaitFor([w] { return !w->indexing(); }));
        main->ShowResultWindow(ResultWindowKind::Graphs(Intra), true);
    });
    w->menuItem(QStringLiteral("mnuIntra"))->trigger();
    QVERIFY(!indexingAtRun);
    // A declined run has the window start its index again. That new walk is also held by the hook,
    // so one permit is released for it here.
    if (!replaces)
        go.release();
    // Waits for whichever walk is still going on to finish.
    QTRY_VERIFY(!w->indexing());
    // Two graphs after the replacement, the six old records otherwise.
    const int graphs = replaces ? 2 : 6;
    QCOMPARE(w->graphCount(), graphs);

    // A later opening finds the file's own index.
    GraphIndex walked;
    int walkedCount = 0;
    // A fresh walk of the file as it now stands gives the true positions. A false result is what
    // these tests take as a successful walk.
    QVERIFY(!BuildGraphIndex(file, walked, walkedCount));
    GraphIndex read;
    int readCount = 0;
    // The stored index must hold the current count and the walked position of every graph. This
    // shows that no index of the six-record file was saved for the new one.
    QVERIFY(GraphIndexFile::Read(file, read, readCount));
    QCOMPARE(readCount, graphs);
    // Graphs are numbered from 1.
    for (int g = 1; g <= graphs; ++g)
        QCOMPARE(read.row(g).Position, walked.row(g).Position);
}

QTEST_MAIN(tst_frmPlotChildMenus)
#include "tst_frmPlotChildMenus.moc"
