// Tests of the main window: menu bar, enabling rules, caption, position,
// child windows and the help commands.
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/forms/Balloon.h"
#include "app/forms/HelpService.h"
#include "app/forms/MdiChildMenus.h"
#include "app/forms/ProductPictures.h"
#include "app/forms/Twips.h"
#include "app/forms/frmHelp.h"
#include "app/forms/frmMain.h"
#include "platform/ScriptedPrompts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

// A stand-in study: open or not, with the features it supports.
struct FakeStudy {
    bool open = true;
    QString name = QStringLiteral("Cardiac Events 2011");
    QString file = QStringLiteral("/data/studies/cardiac.vxs");
    QStringList unsupported;
    // The lambdas capture this and read the fields on each call, so the study must outlive the
    // window that uses it, and later changes such as open = false are seen without calling
    // setStudyAccess again. A command is supported unless its menu text is listed in unsupported.
    frmMain::StudyAccess access()
    {
        return {[this] { return open; }, [this] { return name; }, [this] { return file; },
            [this](Command command) { return !unsupported.contains(Commands::text(command)); }, {}};
    }
};

// findChildren searches all descendants, menus included; the first action with the exact name is
// returned, or nullptr, which callers that dereference at once assume never happens.
QAction* action(const frmMain& w, const QString& name)
{
    for (QAction* a : w.findChildren<QAction*>(name)) {
        if (a->objectName() == name)
            return a;
    }
    return nullptr;
}

// "none" is the default returned when no Position value is stored.
QString positionSetting()
{
    return INISettings::ReadINIValue(QStringLiteral("Vigitrax"), QStringLiteral("Position"),
        QStringLiteral("none"), INISettings::TypeWholeText)
        .toString();
}

// A child window with menus of its own.
class ChildWithMenus : public QWidget, public MdiChildMenus {
public:
    // The menu is parented to the widget, so it lives exactly as long as the child window.
    ChildWithMenus()
    {
        auto* m = new QMenu(QStringLiteral("&Table"), this);
        m->setObjectName(QStringLiteral("mnuTable"));
        menus << m;
    }
    QList<QMenu*> childMenus() const override { return menus; }
    QList<QMenu*> menus;
};

// A window that asks before closing and refuses while told to.
class RefusingChild : public QWidget {
public:
    // Both members are references, so the bool and the log must outlive the window; a test can
    // flip refuse between two close attempts.
    RefusingChild(const bool& refuse, QStringList& log) : refuse(refuse), log(log) { }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        log << "asked";
        // Every close request is logged, and it is accepted only while refuse is false.
        event->setAccepted(!refuse);
    }

private:
    const bool& refuse;
    QStringList& log;
};

// A command's text, or its name when it has no menu item.
QString commandName(Command command)
{
    // These two commands have no menu item and so no menu text; fixed names keep the log lines of
    // commandHandlers readable.
    if (command == Command::OtherSite)
        return QStringLiteral("OtherSite");
    if (command == Command::ScrollTimer)
        return QStringLiteral("ScrollTimer");
    return Commands::text(command);
}

// Installs a handler for every command from 0 up to and including Closing. Wiring a command is
// what lets its item be enabled. When a log is given, each handler appends its command's number.
void wireEverything(frmMain& w, QStringList* log = nullptr)
{
    for (int c = 0; c <= int(frmMain::Command::Closing); ++c) {
        w.setCommand(frmMain::Command(c), [log, c] {
            if (log)
                *log << QString::number(c);
        });
    }
}

} // namespace

class tst_frmMain : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        // A help file that does not exist, so help lookups find nothing unless a test installs
        // real pages.
        ProgramState::Current().helpFile = QStringLiteral("/nonexistent/help/Vigitrax.html");
        // A screen of 19200 x 14400 twips, which at 15 twips a pixel is 1280 x 960 pixels; the
        // position tests rely on this size.
        INISettings::SetScreenSizeFunction([] { return QSizeF(19200, 14400); });
    }
    void cleanup()
    {
        // Clears the URL opener, closes any help window a test opened, and waits for all top-level
        // windows to go, so no test sees another's windows.
        HelpService::setUrlOpener({});
        if (frmHelp* help = frmHelp::Current())
            help->close();
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // The menu bar as the user reads it, left to right.
    void menuBarInOrder()
    {
        frmMain w;
        QStringList menus;
        for (const QAction* a : w.menuBar()->actions())
            menus << a->text();
        QCOMPARE(menus,
            QStringList(
                {"&File", "&Database", "&Settings", "&Analysis", "Dis&play", "&Window", "&Help"}));
    }

    // What reaches the live menus for a sample of the commands: the caption
    // with its access key, the shortcut key, and whether the item shows and
    // is offered when its menu opens, without and with a study. Every command
    // is wired, as the program wires them, and the study refuses the aliasing
    // and capitalisation commands, as every study does. The texts are the
    // program's own, written out here rather than read from the menu table.
    void liveMenus_data()
    {
        QTest::addColumn<QString>("menu"); // where the item sits; "" the menu bar
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("withoutStudy"); // enabled
        QTest::addColumn<bool>("withStudy");
        // Adds one data row; the row's tag is the action's object name, which liveMenus reads back
        // with currentDataTag.
        const auto row = [](const char* name, const char* menu, const char* caption,
                             const char* shortcut, bool shown, bool withoutStudy, bool withStudy) {
            QTest::newRow(name) << menu << caption << shortcut << shown << withoutStudy
                                << withStudy;
        };
        row("mnuFile", "", "&File", "", true, true, true);
        row("mnuNewTravenorSite", "mnuFile", "&New Study...", "Ctrl+N", true, true, true);
        row("mnuOpenTravenorSite", "mnuFile", "&Open Existing Study...", "Ctrl+O", true, true,
            true);
        row("mnuPageLayout", "mnuFile", "Page &Layout...", "", true, false, false);
        // The recent-files item exists but is neither shown nor enabled, with or without a study.
        row("mnuMRU", "mnuFile", "MRU", "", false, false, false);
        row("mnuExit", "mnuFile", "E&xit", "", true, true, true);
        row("mnuMergeSampleData", "mnuDatabase", "&Merge Data...", "Ctrl+M", true, false, true);
        row("mnuEditDatabase", "mnuDatabase", "&Edit Records...", "Ctrl+E", true, false, true);
        row("mnuEditLog", "mnuDatabase", "&View Edit Log...", "", false, false, false);
        row("mnuAliasSamplePoints", "mnuDatabase", "Alias D&rugs...", "", false, false, false);
        row("mnuDatabaseProperties", "mnuDatabase", "Study &Information", "", true, false, true);
        row("mnuStatOps", "mnuSettings", "Set Statistical &Options...", "", true, false, true);
        row("mnuSelectBackgroundDrug", "mnuSettings", "Select &Background Drugs...", "", true,
            false, true);
        row("mnuSetTime", "mnuSettings", "Set &Time Windows...", "", true, false, true);
        row("mnuExportDatabaseSettings", "mnuSettings", "E&xport Database Records...", "", false,
            false, false);
        row("mnuInter", "mnuAnalysis", "&Run Inter-Drug Analysis", "Ctrl+R", true, false, true);
        // No result file: nothing to view.
        row("mnuViewInterGraphs", "mnuAnalysis", "     &View Inter-Drug Graphs", "", true, false,
            false);
        row("mnuIntra", "mnuAnalysis", "Run Intra-Drug &Analysis", "Ctrl+A", true, false, true);
        row("mnuDisplay", "", "Dis&play", "", true, false, false);
        row("mnuCascade", "mnuWindow", "&Cascade", "", true, false, false);
        row("mnuArrange", "mnuWindow", "&Arrange Icons", "", false, false, false);
        row("mnuContents", "mnuHelp", "&Contents", "", true, true, true);
        row("mnuHelpSearch", "mnuHelp", "Search for &Help On...", "Ctrl+H", false, false, false);
        row("mnuOverview", "mnuHelp", "Vigitrax &Overview", "", true, true, true);
        row("mnuWebMaker", "mnuHelp", "&Arbelon Systems", "", false, false, false);
        row("mnuSupport", "mnuHelp", "&About Vigitrax", "", true, true, true);
    }
    void liveMenus()
    {
        QFETCH(QString, menu);
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        QFETCH(bool, shown);
        QFETCH(bool, withoutStudy);
        QFETCH(bool, withStudy);
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        // Every row is checked twice, once without and once with a study, each time on a fresh
        // window.
        for (const bool open : {false, true}) {
            frmMain w;
            FakeStudy study;
            study.open = open;
            study.unsupported
                = QStringList {"Set Capitalization", "Alias Adverse Events", "Alias Drugs"};
            w.setStudyAccess(study.access());
            wireEverything(w);
            QAction* a = action(w, name);
            QVERIFY2(a, qPrintable(name));
            if (menu.isEmpty()) {
                QVERIFY(w.menuBar()->actions().contains(a));
            } else {
                auto* parent = w.findChild<QMenu*>(menu);
                QVERIFY(parent->actions().contains(a));
                // Emitting aboutToShow runs the menu's refresh as if the user opened it; items on
                // the menu bar itself have no parent menu, so they are checked as they stand.
                emit parent->aboutToShow();
            }
            QCOMPARE(a->text(), caption);
            // PortableText gives "Ctrl+N" on every platform, so the expected shortcuts hold
            // everywhere.
            QCOMPARE(a->shortcut().toString(QKeySequence::PortableText), shortcut);
            QCOMPARE(a->isVisible(), shown);
            // The item's enabled state is checked against the column that matches the current
            // pass.
            QCOMPARE(a->isEnabled(), open ? withStudy : withoutStudy);
        }
    }

    void captionNamesTheOpenStudy()
    {
        frmMain w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Vigitrax"));
        FakeStudy study;
        w.setStudyAccess(study.access());
        // Handing over an open study updates the caption at once, joining the program name and the
        // study name with " - ".
        QCOMPARE(w.windowTitle(), QStringLiteral("Vigitrax - Cardiac Events 2011"));
        study.open = false;
        // The caption is not updated on its own when the study closes; refreshCaption reads the
        // study's state again.
        w.refreshCaption();
        QCOMPARE(w.windowTitle(), QStringLiteral("Vigitrax"));
        QCOMPARE(w.property("Tag").toString(), QStringLiteral("MDIParent"));
    }

    // SetDatabaseMenu: database commands follow the study and its features;
    // hidden ones stay disabled; other items keep their state.
    void databaseMenu_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("wired");
        QTest::addColumn<QStringList>("unsupported");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        // Items shown on the Database and Settings menus, which follow whether a study is open and
        // what it supports.
        const QStringList visibleCommands = {"mnuMergeSampleData", "mnuEditDatabase",
            "mnuExportDatabase", "mnuDeleteDBRecords", "mnuDatabaseProperties", "mnuStatOps",
            "mnuSelectAE", "mnuSelectBackgroundDrug", "mnuSelectComparatorDrug",
            "mnuSelectIntraDrug", "mnuSetTime", "mnuInter", "mnuIntra"};
        // Items never enabled, whatever the study and the wiring.
        const QStringList neverAvailable = {"mnuEditLog", "mnuSetUnits", "mnuIonInfo",
            "mnuUnitConv", "mnuDefineAggregates", "mnuDefineAggregatesSettings"};
        const QStringList unsupportedByStudies
            = {"Set Capitalization", "Alias Adverse Events", "Alias Drugs"};
        // With no study every database command is disabled, the shown ones as well as the
        // capitalise and alias ones.
        QTest::newRow("no study") << false << true << unsupportedByStudies << QStringList {}
                                  << visibleCommands + neverAvailable
                + QStringList {"mnuCapitalize", "mnuAliasConstituents"};
        // With a study the shown commands are enabled; the refused capitalise and alias commands
        // and the hidden export item stay disabled.
        QTest::newRow("study open") << true << true << unsupportedByStudies << visibleCommands
                                    << neverAvailable
                + QStringList {"mnuCapitalize", "mnuAliasConstituents", "mnuAliasSamplePoints",
                    "mnuExportDatabaseSettings"};
        // Without wiring, even an open study that refuses nothing cannot enable the shown
        // commands.
        QTest::newRow("study open, commands not wired")
            << true << false << QStringList {} << QStringList {} << visibleCommands;
        // A study refusing two more features disables just their items, while its neighbours stay
        // enabled.
        QTest::newRow("feature refused by the study")
            << true << true
            << (unsupportedByStudies + QStringList {"Merge Data", "Run Intra-Drug Analysis"})
            << QStringList {"mnuEditDatabase", "mnuInter"}
            << QStringList {"mnuMergeSampleData", "mnuIntra"};
    }
    void databaseMenu()
    {
        QFETCH(bool, open);
        QFETCH(bool, wired);
        QFETCH(QStringList, unsupported);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        frmMain w;
        FakeStudy study;
        study.open = open;
        study.unsupported = unsupported;
        w.setStudyAccess(study.access());
        if (wired)
            wireEverything(w);
        // Calls the menu's refresh handler directly, as opening the Database menu would.
        w.mnuDatabase_Click();
        for (const QString& name : enabled)
            QVERIFY2(action(w, name)->isEnabled(), qPrintable(name));
        for (const QString& name : disabled)
            QVERIFY2(!action(w, name)->isEnabled(), qPrintable(name));
        // Not database commands: untouched.
        QVERIFY(action(w, QStringLiteral("mnuExit"))->isEnabled());
        // Page Layout is disabled from the start and must stay so, since the refresh touches only
        // database commands.
        QVERIFY(!action(w, QStringLiteral("mnuPageLayout"))->isEnabled());
    }

    void wiringEnablesFileCommands()
    {
        frmMain w;
        QStringList log;
        // Without a handler the item is disabled, even though opening a study is possible without
        // one.
        QVERIFY(!action(w, QStringLiteral("mnuOpenTravenorSite"))->isEnabled());
        w.setCommand(frmMain::Command::OpenStudy, [&] { log << "open"; });
        w.setCommand(frmMain::Command::NewStudy, [&] { log << "new"; });
        QVERIFY(action(w, QStringLiteral("mnuOpenTravenorSite"))->isEnabled());
        action(w, QStringLiteral("mnuOpenTravenorSite"))->trigger();
        action(w, QStringLiteral("mnuNewTravenorSite"))->trigger();
        QCOMPARE(log, QStringList({"open", "new"}));
        // An empty handler unwires the command, and its item is disabled again.
        w.setCommand(frmMain::Command::OpenStudy, {});
        QVERIFY(!action(w, QStringLiteral("mnuOpenTravenorSite"))->isEnabled());
    }

    // Merge, export and block delete keep the main window disabled while
    // their tool window is open.
    void toolWindowsDisableTheMainWindow_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("guarded");
        // The guarded column says whether the main window must be disabled while the command runs;
        // Edit Records runs with the window enabled.
        QTest::newRow("merge") << int(frmMain::Command::MergeSampleData) << "mnuMergeSampleData"
                               << true;
        QTest::newRow("export") << int(frmMain::Command::ExportDatabase) << "mnuExportDatabase"
                                << true;
        QTest::newRow("export from Settings")
            << int(frmMain::Command::ExportDatabase) << "mnuExportDatabaseSettings" << true;
        QTest::newRow("delete") << int(frmMain::Command::DeleteDBRecords) << "mnuDeleteDBRecords"
                                << true;
        QTest::newRow("edit") << int(frmMain::Command::EditDatabase) << "mnuEditDatabase" << false;
    }
    void toolWindowsDisableTheMainWindow()
    {
        QFETCH(int, command);
        QFETCH(QString, item);
        QFETCH(bool, guarded);
        frmMain w;
        bool enabledDuring = true;
        // The handler records whether the main window takes input while it runs.
        w.setCommand(frmMain::Command(command), [&] { enabledDuring = w.isEnabled(); });
        // The item's own signal: without a study its item is disabled.
        emit action(w, item)->triggered();
        QCOMPARE(enabledDuring, !guarded);
        // However the command ends, the main window must be enabled again afterwards.
        QVERIFY(w.isEnabled());
    }

    // The Analysis menu enables each viewing item exactly when its window kind
    // is registered and the file that window opens is in the working folder,
    // and only while a run is possible.
    void analysisViewItems_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("enabled");
        const QStringList all = {
            "mnuViewInterGraphs", "mnuViewInterTables", "mnuViewIntraGraphs", "mnuViewIntraTables"};
        // Graphs need a .plt file and tables an .mdb file of their run, so all four items are
        // enabled only when all four files are present.
        QTest::newRow("all files")
            << true << QStringList {"inter.plt", "inter.mdb", "intra.plt", "intra.mdb"} << all;
        QTest::newRow("inter only") << true << QStringList {"inter.plt", "inter.mdb"}
                                    << QStringList {"mnuViewInterGraphs", "mnuViewInterTables"};
        QTest::newRow("intra database only")
            << true << QStringList {"intra.mdb"} << QStringList {"mnuViewIntraTables"};
        // .tbl files are not what the table windows open, so they enable nothing.
        QTest::newRow("table file without its database")
            << true << QStringList {"inter.tbl", "intra.tbl"} << QStringList {};
        QTest::newRow("no files") << true << QStringList {} << QStringList {};
        // The files are present, but without a study no viewing item is offered.
        QTest::newRow("files but no study")
            << false << QStringList {"inter.plt", "intra.mdb"} << QStringList {};
    }
    void analysisViewItems()
    {
        QFETCH(bool, open);
        QFETCH(QStringList, files);
        QFETCH(QStringList, enabled);
        QTemporaryDir dir;
        for (const QString& f : files)
            QVERIFY(TestEnvironment::writeFile(dir.filePath(f), "x"));
        // The working folder ends in "/", so file names can be appended to it.
        ProgramState::Current().userDataFolder = dir.path() + "/";
        frmMain w;
        FakeStudy study;
        study.open = open;
        w.setStudyAccess(study.access());
        wireEverything(w);
        // Registers every result window kind with a maker that returns an empty widget and no
        // refresher, so only the files and the study decide the items.
        for (const ResultWindowKind kind : ResultWindowKinds)
            w.registerResultWindow({kind, [](frmMain&) { return new QWidget; }, {}});
        w.mnuAnalysis_Click();
        for (const QString& name : QStringList {"mnuViewInterGraphs", "mnuViewInterTables",
                 "mnuViewIntraGraphs", "mnuViewIntraTables"})
            QCOMPARE(action(w, name)->isEnabled(), enabled.contains(name));

        // A result the installed test refuses (a run's unfinished file) is
        // neither offered nor opened.
        w.setResultTest([](const QString& file) { return file != QLatin1String("inter.mdb"); });
        w.mnuAnalysis_Click();
        QVERIFY(!action(w, "mnuViewInterTables")->isEnabled());
        // Running the command directly must not open the refused file either, so no sub-window
        // appears.
        w.runCommand(Command::ViewInterTables);
        QVERIFY(w.mdiArea()->subWindowList().isEmpty());
    }

    // Opening a result window by its kind: made once on its file, then brought
    // forward; restored only from the minimised state; refreshed and
    // cascaded only when asked. Another window of the same caption is not it.
    void resultWindowOpeners_data()
    {
        // The row data names the kind asked for, the state of any window already open, a
        // stranger's caption, whether the file exists, whether to refresh, and the expected counts
        // and final state.
        QTest::addColumn<ResultWindowKind>("kind"); // asked for
        QTest::addColumn<int>("openState");         // of the result window open before (-1 none)
        QTest::addColumn<QString>("stranger");      // caption of another window open beside it
        QTest::addColumn<bool>("file");             // inter.mdb present
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<int>("made"); // windows made by the call
        QTest::addColumn<int>("refreshed");
        QTest::addColumn<int>("state"); // of the window asked for afterwards (-1 none)

        const ResultWindowKind tables = ResultWindowKind::Tables(RunKind::Inter);
        // -1 means no window, and the other values are the matching Qt window-state flags.
        const int none = -1;
        const int normal = Qt::WindowNoState;
        const int minimised = Qt::WindowMinimized;
        const int maximised = Qt::WindowMaximized;
        QTest::newRow("made on its file")
            << tables << none << "" << true << false << 1 << 0 << normal;
        QTest::newRow("no file: nothing")
            << tables << none << "" << false << false << 0 << 0 << none;
        QTest::newRow("open: brought forward, not re-read")
            << tables << normal << "" << true << false << 0 << 0 << normal;
        QTest::newRow("minimised: restored")
            << tables << minimised << "" << true << false << 0 << 0 << normal;
        QTest::newRow("maximised: stays")
            << tables << maximised << "" << true << false << 0 << 0 << maximised;
        QTest::newRow("refresh re-reads")
            << tables << normal << "" << true << true << 0 << 1 << normal;
        // The stranger's caption differs from the result window's only in letter case, and it must
        // not be taken for the result window: one window is made.
        QTest::newRow("another window of its caption is not it")
            << tables << none << "INTER-DRUG TABLES" << true << false << 1 << 0 << normal;
        // Only the Tables kind has an opener registered below, so asking for Graphs makes and
        // opens nothing.
        QTest::newRow("a kind without an opener: nothing")
            << ResultWindowKind::Graphs(RunKind::Inter) << none << "" << true << false << 0 << 0
            << none;
    }
    void resultWindowOpeners()
    {
        QFETCH(ResultWindowKind, kind);
        QFETCH(int, openState);
        QFETCH(QString, stranger);
        QFETCH(bool, file);
        QFETCH(bool, refresh);
        QFETCH(int, made);
        QFETCH(int, refreshed);
        QFETCH(int, state);

        QTemporaryDir dir;
        if (file)
            QVERIFY(TestEnvironment::writeFile(dir.filePath("inter.mdb"), "x"));
        ProgramState::Current().userDataFolder = dir.path();
        frmMain w;
        int makes = 0;
        int refreshes = 0;
        // Only the inter-drug Tables kind is registered; the maker and the refresher count their
        // calls.
        w.registerResultWindow({ResultWindowKind::Tables(RunKind::Inter),
            [&](frmMain&) {
                ++makes;
                return new QWidget;
            },
            [&](QWidget*) { ++refreshes; }});
        w.show();
        QMdiSubWindow* open = nullptr;
        // A result window is opened first and put into the row's state; makes is then reset, so
        // only the call under test is counted.
        if (openState >= 0) {
            w.ShowResultWindow(kind, false);
            open = w.mdiArea()->activeSubWindow();
            QVERIFY(open);
            open->setWindowState(Qt::WindowStates(openState));
            makes = 0;
        }
        // Another window is made active, so the call under test must bring the result window
        // forward rather than find it already in front.
        if (open || !stranger.isEmpty()) {
            QMdiSubWindow* other = w.mdiArea()->addSubWindow(new QWidget);
            other->setWindowTitle(
                stranger.isEmpty() ? QStringLiteral("Intra-Drug Table") : stranger);
            other->show();
            w.mdiArea()->setActiveSubWindow(other);
        }
        w.ShowResultWindow(kind, refresh);
        QCOMPARE(makes, made);
        QCOMPARE(refreshes, refreshed);
        QMdiSubWindow* active = w.mdiArea()->activeSubWindow();
        if (state < 0) {
            // With no window expected, the kind must have no result window at all.
            QVERIFY(!w.resultWindow(kind));
        } else {
            QVERIFY(active);
            QCOMPARE(active->widget(), w.resultWindow(kind));
            QCOMPARE(active->windowTitle(), QStringLiteral("Inter-Drug Tables"));
            if (open)
                QCOMPARE(active, open);
            // Only the minimised and maximised bits are compared, so a normal window gives 0,
            // which equals Qt::WindowNoState.
            QCOMPARE(
                int(active->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)), state);
        }
        // Asking again makes no second window.
        w.ShowResultWindow(kind, false);
        QCOMPARE(makes, made);
        w.close();
    }

    void arrangeTilesInStrips_data()
    {
        // 1 stacks the windows in full-width strips and 2 sets them side by side in full-height
        // columns.
        QTest::addColumn<int>("how");
        QTest::newRow("strips") << 1;
        QTest::newRow("columns") << 2;
    }
    void arrangeTilesInStrips()
    {
        QFETCH(int, how);
        frmMain w;
        w.resize(800, 600);
        w.show();
        QList<QMdiSubWindow*> windows;
        for (int i = 0; i < 3; ++i) {
            windows << w.mdiArea()->addSubWindow(new QWidget);
            windows.last()->show();
        }
        // Three windows in an 800 x 600 main window are tiled in the chosen way.
        w.Arrange(how);
        const QRect room = w.mdiArea()->viewport()->rect();
        int covered = 0;
        for (QMdiSubWindow* sw : windows) {
            const QRect g = sw->geometry();
            if (how == 1) {
                QCOMPARE(g.width(), room.width());
                covered += g.height();
            } else {
                QCOMPARE(g.height(), room.height());
                covered += g.width();
            }
        }
        // The strips' heights, or the columns' widths, must add up to the whole viewport.
        QCOMPARE(covered, how == 1 ? room.height() : room.width());
        w.close();
    }

    void analysisRefusesALongWorkingFolder_data()
    {
        QTest::addColumn<int>("length"); // of the folder, its trailing "/" included
        QTest::addColumn<bool>("runs");
        // The limit lies between these two lengths: 252 characters still run and 253 are refused.
        QTest::newRow("252") << 252 << true;
        QTest::newRow("253") << 253 << false;
        QTest::newRow("300") << 300 << false;
    }
    void analysisRefusesALongWorkingFolder()
    {
        QFETCH(int, length);
        QFETCH(bool, runs);
        // A slash, length - 2 letters and a slash make exactly length characters; for 252 that is
        // 1 + 250 + 1.
        const QString folder = "/" + QString(length - 2, QLatin1Char('f')) + "/";
        QCOMPARE(folder.size(), length);
        ProgramState::Current().userDataFolder = folder;
        frmMain w;
        FakeStudy study;
        w.setStudyAccess(study.access());
        QStringList log;
        w.setCommand(frmMain::Command::RunInter, [&] { log << "inter"; });
        w.setCommand(frmMain::Command::RunIntra, [&] { log << "intra"; });
        // ScriptedPrompts records the messages that would be shown, together with their titles,
        // icons and help topics.
        ScriptedPrompts prompts;
        w.runCommand(Command::RunInter);
        w.runCommand(Command::RunIntra);
        if (runs) {
            QCOMPARE(log, QStringList({"inter", "intra"}));
            QVERIFY(prompts.shown.isEmpty());
        } else {
            QVERIFY(log.isEmpty());
            // Each refused run shows its own message, so two commands give two prompts and neither
            // handler runs.
            QCOMPARE(prompts.titles(),
                QStringList({"Maximum Folder Length Exceeded", "Maximum Folder Length Exceeded"}));
            // The message names the study file path from FakeStudy, not the folder itself.
            QCOMPARE(prompts.shown.at(0).text,
                QStringLiteral("The study file: /data/studies/cardiac.vxs is stored in a folder "
                               "that contains too "
                               "many characters for processing. \r\n\r\nPlease close the program, "
                               "move the study "
                               "file to a folder with a simpler name and reload it from there "
                               "before running an "
                               "analysis."));
            QCOMPARE(prompts.shown.at(0).icon, Prompt::Icon::Exclamation);
            // F1 opens the place that explains the limit.
            QCOMPARE(
                prompts.helpTopics, QList<int>(2, HelpTopics::number(HelpTopic::FolderTooLong)));
        }
    }

    // Position: stored in twips as "left,top,width,height" (15 twips a pixel
    // at 96 DPI), read back kept on the screen and above the minimum size.
    void position_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QRect>("pixels");
        // With nothing stored the window opens at its default place, its width raised to the
        // 432-pixel minimum.
        QTest::newRow("nothing stored: default, widened to the minimum")
            << QString() << QRect(2, 2, 432, 439);
        // Twips divided by 15 give pixels: 1500,1200,9000,7500 becomes 100,80 with a size of 600 x
        // 500.
        QTest::newRow("stored") << "1500,1200,9000,7500" << QRect(100, 80, 600, 500);
        // 3000 twips is 200 pixels, which is raised to the minimum of 432 wide and 320 high.
        QTest::newRow("too small") << "1500,1200,3000,3000" << QRect(100, 80, 432, 320);
        // 30000 twips is 2000 pixels, beyond the 1280-pixel screen, so the window is moved back to
        // 1247,933 while keeping its size.
        QTest::newRow("beyond the right and bottom edges")
            << "30000,20000,9000,7500" << QRect(1247, 933, 600, 500);
    }
    void position()
    {
        QFETCH(QString, stored);
        QFETCH(QRect, pixels);
        // All the expected pixel values assume 15 twips a pixel.
        QCOMPARE(Twips::perPixelX(), 15.0);
        // Both branches overwrite the value left by the previous row.
        if (!stored.isEmpty())
            INISettings::SaveINISetting(
                QStringLiteral("Vigitrax"), QStringLiteral("Position"), stored);
        else
            INISettings::SaveINISetting(
                QStringLiteral("Vigitrax"), QStringLiteral("Position"), QString());
        frmMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.pos(), pixels.topLeft());
        QCOMPARE(w.size(), pixels.size());
        w.close();
        // Closing writes the final geometry back in twips, for example 100,80,600,500 becomes
        // "1500,1200,9000,7500".
        QCOMPARE(positionSetting(),
            QStringLiteral("%1,%2,%3,%4")
                .arg(pixels.x() * 15)
                .arg(pixels.y() * 15)
                .arg(pixels.width() * 15)
                .arg(pixels.height() * 15));
    }

    void movingSavesThePositionButAMaximisedWindowDoesNot()
    {
        // 1500,1500 twips opens the window at 100,100 pixels.
        INISettings::SaveINISetting(QStringLiteral("Vigitrax"), QStringLiteral("Position"),
            QStringLiteral("1500,1500,9000,7500"));
        frmMain w;
        // Moves settle for 400 ms before the position is saved; the test
        // shortens the wait instead of sitting it out.
        auto* saver = w.findChild<QTimer*>(QStringLiteral("positionSaver"));
        QVERIFY(saver && saver->isSingleShot());
        QCOMPARE(saver->interval(), 400);
        // The timer is single-shot, so a 1 ms interval still saves only once for each burst of
        // moves.
        saver->setInterval(1);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // 200,160 pixels is 3000,2400 twips, and the size stays 9000 x 7500.
        w.move(200, 160);
        QTRY_COMPARE(positionSetting(), QStringLiteral("3000,2400,9000,7500"));
        const QSize normal = w.size();
        w.showMaximized();
        QTRY_VERIFY(w.size() != normal); // the maximised size has arrived
        // Waiting until the save timer goes idle makes sure any save that maximising started has
        // already run.
        QTRY_VERIFY(!saver->isActive()); // and the save it started has run
        w.close();
        // The setting still holds the last normal position, so neither the save started by
        // maximising nor the close stored the maximised geometry.
        QCOMPARE(positionSetting(), QStringLiteral("3000,2400,9000,7500"));
    }

    // The commands that disable the main window while their tool window is
    // open enable it again however they end.
    void guardedCommandThatThrows_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("merge") << int(frmMain::Command::MergeSampleData);
        QTest::newRow("export") << int(frmMain::Command::ExportDatabase);
        QTest::newRow("block delete") << int(frmMain::Command::DeleteDBRecords);
    }
    void guardedCommandThatThrows()
    {
        QFETCH(int, command);
        frmMain w;
        bool disabledMeanwhile = false;
        // The handler records that the window was disabled and then throws.
        w.setCommand(frmMain::Command(command), [&] {
            disabledMeanwhile = !w.isEnabled();
            throw std::runtime_error("failed");
        });
        const auto click = [&] { w.runCommand(frmMain::Command(command)); };
        // The exception must come out of runCommand to the caller, and the window must be enabled
        // again anyway.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, click());
        QVERIFY(disabledMeanwhile);
        QVERIFY(w.isEnabled());
    }

    void closingClosesEveryOtherWindow()
    {
        frmMain w;
        QStringList log;
        w.setCommand(frmMain::Command::Closing, [&] { log << "closing"; });
        w.show();
        QPointer<QMdiSubWindow> child = w.mdiArea()->addSubWindow(new QWidget);
        child->show();
        // The tool window deletes itself on closing, so the QPointer turns null once it is closed.
        QPointer<QWidget> tool = new QWidget;
        tool->setAttribute(Qt::WA_DeleteOnClose);
        tool->show();
        // Exit does not close at once but leaves the close for the event loop.
        w.mnuExit_Click();
        // The close waits for the menu that asked to be done.
        QVERIFY(w.isVisible());
        QTRY_VERIFY(!w.isVisible());
        // The Closing handler runs exactly once.
        QCOMPARE(log, QStringList {"closing"});
        QTRY_VERIFY(child.isNull());
        // Both the sub-window and the separate top-level window are destroyed by the close.
        QTRY_VERIFY(tool.isNull());
    }

    // A close request that arrives while a command runs (its window pumps
    // events) is refused: the study and the windows stay for the command,
    // and the program closes once it has returned.
    void closeRefusedWhileACommandRuns_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("merge") << int(Command::MergeSampleData);
        QTest::newRow("export") << int(Command::ExportDatabase);
        QTest::newRow("block delete") << int(Command::DeleteDBRecords);
        QTest::newRow("set time windows") << int(Command::SetTime);
        QTest::newRow("edit records") << int(Command::EditDatabase);
        QTest::newRow("analysis run") << int(Command::RunIntra);
    }
    void closeRefusedWhileACommandRuns()
    {
        QFETCH(int, command);
        frmMain w;
        QStringList log;
        w.setCommand(frmMain::Command::Closing, [&] { log << "closing"; });
        FakeStudy study;
        w.setStudyAccess(study.access());
        auto* child = w.mdiArea()->addSubWindow(new QWidget);
        bool refused = false;
        // The handler sends a close request synchronously while the command is still running, and
        // records whether it was refused.
        w.setCommand(frmMain::Command(command), [&] {
            QCloseEvent request;
            QApplication::sendEvent(&w, &request);
            refused = !request.isAccepted();
            log << "command ends";
        });
        w.show();
        child->show();
        const QString folder = ProgramState::Current().userDataFolder;
        // A short temporary folder ending in "/" lets the analysis run get past the folder length
        // check; the previous folder is put back afterwards.
        ProgramState::Current().userDataFolder = QDir::tempPath() + QLatin1Char('/');
        w.runCommand(Command(command));
        ProgramState::Current().userDataFolder = folder;
        QVERIFY(refused);
        // The Closing handler has not run, because the request was refused.
        QCOMPARE(log, QStringList {"command ends"});
        // The sub-window is still there for the command.
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        // Once the command has returned, a close succeeds and only now runs the Closing handler.
        QVERIFY(w.close());
        QCOMPARE(log, (QStringList {"command ends", "closing"}));
    }

    // As in any multiple-document window: the child windows close first, while
    // the study is still open, and one that refuses keeps everything open.
    void childThatRefusesKeepsTheProgramOpen()
    {
        frmMain w;
        QStringList log;
        w.setCommand(frmMain::Command::Closing, [&] { log << "closing"; });
        w.show();
        bool refuse = true;
        auto* keeper = new RefusingChild(refuse, log);
        w.mdiArea()->addSubWindow(keeper)->show();
        QPointer<QWidget> tool = new QWidget;
        tool->setAttribute(Qt::WA_DeleteOnClose);
        tool->show();
        // The refusing child stops the close, so the Closing handler does not run and the other
        // windows stay.
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(log, QStringList {"asked"});
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        QVERIFY(tool && tool->isVisible());

        // The second attempt asks the child again, which now accepts; only after that does the
        // Closing handler run.
        refuse = false;
        QVERIFY(w.close());
        QCOMPARE(log, (QStringList {"asked", "asked", "closing"}));
        QVERIFY(w.mdiArea()->subWindowList().isEmpty());
        // The tool window, which deletes itself on closing, is closed along with the main window.
        QTRY_VERIFY(tool.isNull());
    }

    // A window that saves into the study on closing (Set Time Windows with
    // unsaved edits) closes before the study does.
    void otherWindowsCloseBeforeTheStudy()
    {
        frmMain w;
        QStringList log;
        w.setCommand(frmMain::Command::Closing, [&] { log << "closing"; });
        w.show();
        bool refuse = false;
        auto* editor = new RefusingChild(refuse, log);
        // A top-level window outside the MDI area, so this checks other windows, not just the
        // child windows.
        editor->setWindowFlag(Qt::Window);
        editor->show();
        QVERIFY(w.close());
        // The editor is asked before the Closing handler runs.
        QCOMPARE(log, (QStringList {"asked", "closing"}));
        // The editor does not delete itself on closing, so the test deletes it.
        delete editor;
    }

    // The menu bar shows the active child window's menus, the main window's
    // own menus when the child has none or no child is active; the Window
    // menu lists the child windows.
    void childWindowMenus()
    {
        frmMain w;
        w.show();
        auto* withMenus = new ChildWithMenus;
        QMdiSubWindow* a = w.mdiArea()->addSubWindow(withMenus);
        a->setWindowTitle(QStringLiteral("Inter-Drug Tables"));
        QMdiSubWindow* b = w.mdiArea()->addSubWindow(new QWidget);
        b->setWindowTitle(QStringLiteral("Inter-Drug Graphs"));
        a->show();
        b->show();
        w.mdiArea()->setActiveSubWindow(a);
        // An active child with menus replaces the whole menu bar with its own menus.
        QCOMPARE(w.menuBar()->actions(), QList<QAction*> {withMenus->menus.first()->menuAction()});
        w.mdiArea()->setActiveSubWindow(b);
        // A child without menus brings back the main window's seven menus.
        QCOMPARE(w.menuBar()->actions().size(), 7);
        QCOMPARE(w.menuBar()->actions().first()->objectName(), QStringLiteral("mnuFile"));

        emit w.windowMenu()->aboutToShow();
        QStringList entries;
        for (QAction* act : w.windowMenu()->actions()) {
            // Fixed items have object names starting with "mnu", so what remains, apart from
            // separators, are the window entries; "*" marks the checked one.
            if (!act->objectName().startsWith("mnu") && !act->isSeparator())
                entries << act->text() + (act->isChecked() ? "*" : "");
        }
        // Entries are numbered with access keys in the order the windows were added, and the
        // active window is checked.
        QCOMPARE(entries, QStringList({"&1 Inter-Drug Tables", "&2 Inter-Drug Graphs*"}));
        w.close();
    }

    void helpItemsOpenTheirPages_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("page");
        QTest::newRow("contents") << "mnuContents"
                                  << "17100.html";
        QTest::newRow("overview") << "mnuOverview"
                                  << "17500.html";
    }
    void helpItemsOpenTheirPages()
    {
        QFETCH(QString, item);
        QFETCH(QString, page);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("help");
        // The help folder holds the main help file and the page the item opens.
        QVERIFY(TestEnvironment::writeFile(dir.filePath("help/Vigitrax.html"), "<html/>"));
        QVERIFY(TestEnvironment::writeFile(dir.filePath("help/" + page), "<html/>"));
        ProgramState::Current().helpFile = dir.filePath("help/Vigitrax.html");
        QList<QUrl> opened;
        // The opener records any URL handed to it, so an empty list shows that no outside browser
        // was used.
        HelpService::setUrlOpener([&](const QUrl& u) {
            opened << u;
            return true;
        });
        frmMain w;
        action(w, item)->trigger();
        QVERIFY(opened.isEmpty()); // the program's own help window, no browser
        QVERIFY(frmHelp::Current());
        // The help window shows the page in the same folder as the main help file.
        QCOMPARE(frmHelp::Current()->source(), QUrl::fromLocalFile(dir.filePath("help/" + page)));
    }

    // Every handler of the main window and what it does, with every command
    // wired (the log says "run <command>", or "guarded <command>" when the main
    // window takes no input meanwhile), no study open, the help pages installed
    // and no guide. A command's item is fired by its own signal (its item is
    // disabled without a study); a command without an item runs by runCommand.
    void commandHandlers_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QStringList>("effects");
        // Log lines: "run" when the main window is enabled while the handler runs, "guarded" when
        // it is disabled.
        const auto run = [](Command c) { return "run " + commandName(c); };
        const auto guarded = [](Command c) { return "guarded " + commandName(c); };
        const auto row = [](const char* handler, const QStringList& effects) {
            QTest::newRow(handler) << QString::fromLatin1(handler) << effects;
        };
        // Opening the File menu has no visible effect here.
        row("mnuFile_Click", {});
        row("mnuPageLayout", {run(Command::PageLayout)});
        row("mnuPrintSetup", {run(Command::PrintSetup)});
        row("mnuExit_Click", {"closed"});
        // With no study, opening these menus disables the study commands again, which the test
        // sees through the merge item it enabled by hand.
        row("mnuDatabase_Click", {"study commands greyed"});
        row("mnuSettings_Click", {"study commands greyed"});
        row("mnuMergeSampleData", {guarded(Command::MergeSampleData)});
        row("mnuEditDatabase", {run(Command::EditDatabase)});
        row("mnuExportDatabase", {guarded(Command::ExportDatabase)});
        row("mnuExportDatabaseSettings", {guarded(Command::ExportDatabase)});
        row("mnuDeleteDBRecords", {guarded(Command::DeleteDBRecords)});
        row("mnuCapitalize", {run(Command::Capitalize)});
        row("mnuAliasConstituents", {run(Command::AliasConstituents)});
        row("mnuAliasSamplePoints", {run(Command::AliasSamplePoints)});
        // Study Information also refreshes the caption, which with no study is the program name
        // alone.
        row("mnuDatabaseProperties", {run(Command::DatabaseProperties), "caption Vigitrax"});
        row("mnuStatOps", {run(Command::StatOps)});
        row("mnuSelectAE", {run(Command::SelectAE)});
        row("mnuSelectBackgroundDrug", {run(Command::SelectBackgroundDrug)});
        row("mnuSelectComparatorDrug", {run(Command::SelectComparatorDrug)});
        row("mnuSelectIntraDrug", {run(Command::SelectIntraDrug)});
        row("mnuSetTime", {run(Command::SetTime)});
        row("mnuContents_Click", {"help 17100.html"});
        row("mnuOverview_Click", {"help 17500.html"});
        // These help items leave nothing to see: no help window, message, URL or other change.
        row("mnuHelpSearch_Click", {});
        row("mnuHowToUseHelp_Click", {});
        row("mnuShortcuts_Click", {});
        // appFolder holds no guide file, so a message with this title is shown.
        row("mnuStartGuidePDF_Click", {"message Getting Started Guide Missing"});
        // The About dialog shows the product named in Label1 together with that product's own
        // picture.
        row("mnuSupport_Click", {"about Vigitrax, its picture"});
        row("mnuInformation_Click", {"about Corvessa Travenor, its picture"});
        // These items hand their address to the URL opener, and the log shows the whole address.
        row("mnuWebMaker_Click", {"open https://www.arbelon.example/"});
        row("mnuWebFAQs_Click", {"open https://www.arbelon.example/travenor/faq/"});
        row("mnuWebHome_Click", {"open https://www.arbelon.example/travenor/"});
        row("mnuWebNews_Click", {"open https://www.arbelon.example/news/"});
        row("runCommand OtherSite", {run(Command::OtherSite)});
        // The scroll timer runs its command and also hides the balloon.
        row("timScroll_Timer", {run(Command::ScrollTimer), "balloon hidden"});
    }
    void commandHandlers()
    {
        QFETCH(QString, handler);
        QFETCH(QStringList, effects);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("help");
        for (const char* page : {"Vigitrax.html", "17100.html", "17500.html"})
            QVERIFY(TestEnvironment::writeFile(dir.filePath("help/") + page, "<html/>"));
        ProgramState::Current().helpFile = dir.filePath("help/Vigitrax.html");
        ProgramState::Current().appFolder = dir.path(); // no Vigitrax.pdf
        QStringList log;
        HelpService::setUrlOpener([&](const QUrl& u) {
            // Local files are logged by file name and other URLs in full.
            log << "open "
                    + (u.isLocalFile() ? QFileInfo(u.toLocalFile()).fileName() : u.toString());
            return true;
        });
        ScriptedPrompts prompts;
        frmMain w;
        FakeStudy study;
        study.open = false;
        w.setStudyAccess(study.access());
        // Wires every command below Closing; each handler records whether the main window took
        // input while it ran.
        for (int c = 0; c < int(Command::Closing); ++c)
            w.setCommand(Command(c), [&w, &log, c] {
                log << (w.isEnabled() ? "run " : "guarded ") + commandName(Command(c));
            });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A stale title shows whether the handler refreshed the caption.
        w.setWindowTitle("stale");
        QAction* merge = action(w, "mnuMergeSampleData");
        // Enabled by hand so that a handler that disables the study commands shows up as the merge
        // item turning disabled.
        merge->setEnabled(true);
        // A balloon up for a whole tick already: the timer's next tick hides it.
        Balloon::SetBalloonShowing(true);
        Balloon::ScrollTimerTick();
        // A zero-interval timer keeps firing inside a modal dialog's own event loop. When the
        // active modal widget is the About dialog, it logs the product and whether the picture
        // matches, then rejects the dialog so the handler can return.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!about || about->objectName() != QLatin1String("frmAbout"))
                return;
            auto* picture = about->findChild<QLabel*>("imgTrashCan");
            const QString product = about->findChild<QLabel*>("Label1")->text();
            const auto which = product == QLatin1String("Vigitrax")
                ? ProductPictures::Product::Vigitrax
                : ProductPictures::Product::Travenor;
            const bool itsPicture
                = picture->pixmap().toImage() == ProductPictures::picture(which).toImage();
            log << "about " + product + (itsPicture ? ", its picture" : ", another picture");
            about->reject();
        });
        watch.start(0);

        // Runs the handler in one of three ways: runCommand for a command without an item,
        // invokeMethod by name for the _Click and _Timer slots, and otherwise the item's own
        // triggered signal.
        if (handler == QLatin1String("runCommand OtherSite"))
            w.runCommand(Command::OtherSite);
        else if (handler.endsWith(QLatin1String("_Click"))
            || handler.endsWith(QLatin1String("_Timer")))
            QVERIFY(QMetaObject::invokeMethod(&w, handler.toLatin1().constData()));
        else
            emit action(w, handler)->triggered();
        // What the handler leaves for the event loop (Exit's close) is done too.
        QCoreApplication::sendPostedEvents();
        // Stopped before the checks below, so it logs nothing further.
        watch.stop();
        // A help window the handler opened is logged by the page it shows, then closed.
        if (frmHelp* help = frmHelp::Current()) {
            log << "help " + QFileInfo(help->source().toLocalFile()).fileName();
            help->close();
        }
        // Each effect that can be observed is turned into a log line, in a fixed order, to compare
        // with the row.
        for (const Prompt::Message& m : prompts.shown)
            log << "message " + m.title;
        if (!w.isVisible())
            log << "closed";
        if (!merge->isEnabled())
            log << "study commands greyed";
        if (w.windowTitle() != QLatin1String("stale"))
            log << "caption " + w.windowTitle();
        if (!Balloon::BalloonShowing())
            log << "balloon hidden";
        // Clears the balloon state, so the next row starts with no balloon.
        Balloon::SetBalloonShowing(false);
        Balloon::Unload();
        QCOMPARE(log, effects);
        w.close();
    }

    // Print Setup waits for the printer dialog: disabled until it is wired.
    void printSetupWaitsForItsWiring()
    {
        frmMain w;
        QAction* item = action(w, "mnuPrintSetup");
        QVERIFY(!item->isEnabled());
        int shown = 0;
        // Installing a handler enables the item, and an empty handler disables it again.
        w.setCommand(Command::PrintSetup, [&] { ++shown; });
        QVERIFY(item->isEnabled());
        item->trigger();
        QCOMPARE(shown, 1);
        w.setCommand(Command::PrintSetup, {});
        QVERIFY(!item->isEnabled());
    }

    void aboutShowsTheInformationFrame()
    {
        frmMain w;
        bool seen = false;
        // The single-shot timer fires inside the About dialog's modal loop; it checks the dialog,
        // then clicks OK so that trigger can return.
        QTimer::singleShot(0, [&] {
            QWidget* about = QApplication::activeModalWidget();
            QVERIFY(about && about->objectName() == QLatin1String("frmAbout"));
            QVERIFY(about->findChild<QWidget*>("fraInfo")->isVisibleTo(about));
            QCOMPARE(about->findChild<QLabel*>("Label1")->text(), QStringLiteral("Vigitrax"));
            seen = true;
            QTest::mouseClick(about->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        });
        action(w, QStringLiteral("mnuSupport"))->trigger();
        // seen shows that the check ran while the dialog was open, before trigger returned.
        QVERIFY(seen);
    }
};

QTEST_MAIN(tst_frmMain)
#include "tst_frmMain.moc"
