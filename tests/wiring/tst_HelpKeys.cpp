// F1 in the running program, pressed as the window system delivers it: to the
// window that has the focus, which is the main window also while one of its
// menus is open. With the focus in a table's grid or on a graph, in the main
// window itself, in the dialogs the commands open (Print Setup, the New Study
// and Open Study file dialogs), in a message box with a Help button and on the
// highlighted item of an open menu, F1 opens the page of the program's own
// help that belongs there. And the page of a window says what the window shows.
#include "GraphFixture.h"
#include "SeriesFixture.h"
#include "StudyFixture.h"
#include "TableFixture.h"
#include "TestEnvironment.h"
#include "app/ProgramState.h"
#include "app/forms/HelpService.h"
#include "app/forms/TimeSeriesViews.h"
#include "app/forms/frmHelp.h"
#include "app/forms/frmMain.h"
#include "platform/DrawingSurface.h"
#include "platform/Prompt.h"
#include "platform/forms/QtPromptBackend.h"
#include "results/graphs/forms/GraphPicture.h"
#include "results/tables/ResultTableModel.h"
#include "results/tables/forms/TableGridView.h"
#include "results/tables/forms/frmTableChild.h"
#include "studydb/backup/StudyBackup.h"
#include "studydb/clsDBWrapper.h"
#include "studydb/forms/StudyMergeRunner.h"
#include "timeseries/forms/TimeSeriesService.h"
#include "timeseries/forms/frmTimeChild.h"
#include "wiring/ProgramWiring.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>

namespace {

const QString HelpFolder = QStringLiteral(VIGITRAX_PROGRAM_DIR "/help");

QUrl helpPage(const QString& page)
{
    QUrl url
        = QUrl::fromLocalFile(HelpFolder + QLatin1Char('/') + page.section(QLatin1Char('#'), 0, 0));
    if (page.contains(QLatin1Char('#')))
        url.setFragment(page.section(QLatin1Char('#'), 1));
    return url;
}

// The page the help window shows, or an empty URL when none opened.
QUrl shownPage()
{
    return frmHelp::Current() ? frmHelp::Current()->source() : QUrl();
}

// A key as the window system delivers it: to a top-level window (the one with
// the focus), from where the application hands it on, to an open menu first.
void press(QWidget* window, const QKeySequence& keys)
{
    const QKeyCombination key = keys[0];
    QTest::keyClick(window->windowHandle(), key.key(), key.keyboardModifiers());
}

// The item highlighted in the open menu, or nullptr.
QAction* highlighted()
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu ? menu->activeAction() : nullptr;
}

} // namespace

class tst_HelpKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void f1OpensThePageOfWhereItIsPressed_data();
    void f1OpensThePageOfWhereItIsPressed();
    void theGraphPageSaysWhatTheStatusBarShows();
    void keysGoBackToTheWindowAfterHelpFromAMenu_data();
    void keysGoBackToTheWindowAfterHelpFromAMenu();
    void altEOpensTheShownEditMenuOnEveryPress();

private:
    void openStudy();
    QWidget* open(const QString& window);
    void clickInside(QWidget* window);
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<frmMain> main;
    QtPromptBackend dialogs;
    SeriesFixture::FakeSource series;
};

void tst_HelpKeys::initTestCase()
{
    TestEnvironment::init();
    HelpService::installF1Handler();
    ProgramState::Current().helpFile = HelpFolder + QStringLiteral("/Vigitrax.html");
    Prompt::setBackend(&dialogs);
    RegisterTimeSeriesWindow();
    TimeSeriesService::SetReader(SeriesFixture::readRows);
    TimeSeriesService::SetSource(&series);
}

void tst_HelpKeys::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(!TableFixture::Convert(folder->path(), "window.tbl", "intra.tbl").isEmpty());
    GraphFixture::Record graph = GraphFixture::twoPointRecord();
    graph.status = QStringLiteral("1");
    QVERIFY(GraphFixture::write(QDir(folder->path()).filePath("intra.plt"), graph.lines()));
    main = std::make_unique<frmMain>();
    ProgramWiring::Install(*main);
    main->setResultTest([](const QString&) { return true; });
    main->resize(1000, 800);
    main->show();
    QApplication::setActiveWindow(main.get());
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
}

void tst_HelpKeys::cleanup()
{
    // A plot closes without asking whether to save it.
    for (frmTimeChild* plot : main->findChildren<frmTimeChild*>()) {
        plot->Document.FileName.clear();
        plot->Document.TimeSeriesCount = {0, 0};
    }
    if (frmHelp* help = frmHelp::Current())
        help->close();
    main.reset();
    DBWrapper().setClsDB32(nullptr);
    folder.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_HelpKeys::openStudy()
{
    const QString path = QDir(folder->path()).filePath(QStringLiteral("study.vxs"));
    StudyFixture::makeStudy(path);
    main->OpenTravenorSite(path, -1);
    QVERIFY(DBWrapper().clsMyDB());
}

QWidget* tst_HelpKeys::open(const QString& window)
{
    if (window.isEmpty())
        return nullptr;
    if (window == QLatin1String("time series")) {
        // A plot of one adverse event with one series: the Edit menu of a
        // plot with series is the one shown.
        const QString view = QStringLiteral("Time Series for Con").leftJustified(30)
            + QStringLiteral("Aspirin~Drug A");
        if (!MainTravenor::ShowPlotWindow(*main, view, {}))
            return nullptr;
        QApplication::processEvents();
        QMdiSubWindow* frame = main->mdiArea()->activeSubWindow();
        return frame ? qobject_cast<frmTimeChild*>(frame->widget()) : nullptr;
    }
    const ResultWindowKind kind = window == QLatin1String("table")
        ? ResultWindowKind::Tables(RunKind::Intra)
        : ResultWindowKind::Graphs(RunKind::Intra);
    main->ShowResultWindow(kind, false);
    QApplication::processEvents();
    return main->resultWindow(kind);
}

// A click puts the focus where the user works: a cell of the grid, or the
// graph (whose window hands the keys to its scroll bar).
void tst_HelpKeys::clickInside(QWidget* w)
{
    if (auto* table = qobject_cast<frmTableChild*>(w)) {
        TableGridView* grid = table->grid();
        const QRect cell = grid->visualRect(table->tableModel()->index(0, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_VERIFY(grid->hasFocus());
    } else {
        QWidget* graph = w->findChild<QWidget*>(QStringLiteral("picGraph"));
        QVERIFY(graph);
        QTest::mouseClick(graph, Qt::LeftButton, {}, graph->rect().center());
        QTRY_VERIFY(w->isAncestorOf(QApplication::focusWidget()));
    }
}

void tst_HelpKeys::f1OpensThePageOfWhereItIsPressed_data()
{
    QTest::addColumn<bool>("study"); // a study open
    // "table", "graph", "time series" or "" (the main window alone)
    QTest::addColumn<QString>("window");
    // "inside"; "window" (nothing in it has a topic); "help window"; "dialog <item>": in the
    // dialog the menu item opens; "message": a message box with a Help button;
    // "legend swatch": the colour dialog of a click on a graph's legend; "backup": the
    // box of a study left with its backup; "already open": the box of opening the open
    // study; "merge progress": the merge's progress window waiting for the user;
    // "<keys> <item>": the keys that open a menu, then Down to the item; "popup <item>":
    // a right click on a series of the time-series legend, then Down to the item.
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("page");
    QTest::newRow("table grid") << false << "table"
                                << "inside"
                                << "tables.html";
    QTest::newRow("graph") << false << "graph"
                           << "inside"
                           << "graphs.html";
    QTest::newRow("Print Setup of a table") << false << "table"
                                            << "dialog mnuPrintSetup"
                                            << "printing.html#setup";
    QTest::newRow("Print Setup of a graph") << false << "graph"
                                            << "dialog mnuPrintSetup"
                                            << "printing.html#setup";
    // The window's own topic must not win over the highlighted item's.
    QTest::newRow("Print Current Table") << false << "table"
                                         << "Alt+F mnuPrintCurrent"
                                         << "printing.html#current";
    QTest::newRow("Print Current Graph") << false << "graph"
                                         << "Alt+F mnuPrintCurrent"
                                         << "printing.html#current";
    QTest::newRow("Print of a table") << false << "table"
                                      << "Alt+F mnuPrint"
                                      << "printing.html";
    QTest::newRow("Edit Records in a graph window") << true << "graph"
                                                    << "Alt+D mnuEditDatabase"
                                                    << "records.html#edit";
    QTest::newRow("Open Existing Study in the main window") << false << ""
                                                            << "Alt+F mnuOpenTravenorSite"
                                                            << "studies.html#open";
    QTest::newRow("Set Time Windows in the main window") << true << ""
                                                         << "Alt+S mnuSetTime"
                                                         << "timewindows.html";
    QTest::newRow("main window") << false << ""
                                 << "window"
                                 << "mainwindow.html";
    QTest::newRow("main window with a study") << true << ""
                                              << "window"
                                              << "mainwindow.html";
    QTest::newRow("help window") << false << ""
                                 << "help window"
                                 << "help.html";
    QTest::newRow("New Study file dialog") << false << ""
                                           << "dialog mnuNewTravenorSite"
                                           << "studies.html#new";
    QTest::newRow("Open Existing Study file dialog") << false << ""
                                                     << "dialog mnuOpenTravenorSite"
                                                     << "studies.html#open";
    QTest::newRow("message box with Help") << false << ""
                                           << "message"
                                           << "studies.html#attach";
    // Dialogs a result window opens belong to it, not to the main window.
    QTest::newRow("Print to File of Print Current Table") << false << "table"
                                                          << "dialog mnuPrintCurrent"
                                                          << "printing.html#current";
    QTest::newRow("Print to File of Print Current Graph") << false << "graph"
                                                          << "dialog mnuPrintCurrent"
                                                          << "printing.html#current";
    QTest::newRow("Print Review of a table") << false << "table"
                                             << "dialog mnuPrint"
                                             << "printing.html#tables";
    QTest::newRow("Print Review of graphs") << false << "graph"
                                            << "dialog mnuPrint"
                                            << "printing.html#graphs";
    QTest::newRow("Set Font of a table") << false << "table"
                                         << "dialog mnuFont"
                                         << "tables.html#font";
    QTest::newRow("colour of a legend swatch") << false << "graph"
                                               << "legend swatch"
                                               << "graphs.html#setcolours";
    // Boxes and windows that have no page of their own.
    QTest::newRow("Study Backup Detected") << false << ""
                                           << "backup"
                                           << "studies.html#open";
    QTest::newRow("study already open") << true << ""
                                        << "already open"
                                        << "studies.html#open";
    QTest::newRow("merge progress awaiting the user") << true << ""
                                                      << "merge progress"
                                                      << "merge.html#during";
    // The time-series window's own menus and its legend's popup menu, on a
    // plot of the open study.
    const auto plotRow = [](const char* name, const char* place, const char* page) {
        QTest::newRow(name) << true << "time series" << place << page;
    };
    plotRow("plot Insert Series", "Alt+E mnuPopInserti", "timeseries.html#add");
    plotRow("plot Set Color", "Alt+E mnuPopColori", "timeseries.html#color");
    plotRow(
        "plot Show Regression Line", "Alt+E mnuPopShowRegressioni", "timeseries.html#regression");
    plotRow("plot Delete Series", "Alt+E mnuPopDeletei", "timeseries.html#delete");
    plotRow("plot Select None", "Alt+E mnuPopSelectNonei", "timeseries.html#selectall");
    plotRow("plot Show Left Regression Line", "Alt+V mnuShowLeftRegression",
        "timeseries.html#axisregression");
    plotRow("plot View Samples", "Alt+V mnuPopPickSamplesi", "timeseries.html#samples");
    plotRow("plot View Summary", "Alt+V mnuSummary", "timeseries.html#summary");
    plotRow("plot Refresh", "Alt+V mnuRefresh", "timeseries.html#refresh");
    plotRow("legend popup Set Color", "popup mnuPopColor", "timeseries.html#color");
    plotRow("legend popup View Samples", "popup mnuPopPickSamples", "timeseries.html#samples");
    plotRow("legend popup Select All", "popup mnuPopSelectAll", "timeseries.html#selectall");
    plotRow("plot Open Site", "Alt+F mnuSite", "studies.html#open");
    plotRow("plot Cascade", "Alt+W mnuCascade", "timeseries.html#windowmenu");
    plotRow("plot Arrange Icons", "Alt+W mnuArrange", "timeseries.html#windowmenu");
}

void tst_HelpKeys::f1OpensThePageOfWhereItIsPressed()
{
    QFETCH(bool, study);
    QFETCH(QString, window);
    QFETCH(QString, place);
    QFETCH(QString, page);
    if (study)
        openStudy();
    QWidget* w = open(window);
    QVERIFY(window.isEmpty() || w);
    QObject* items = w ? static_cast<QObject*>(w) : main.get();

    if (place == QLatin1String("inside")) {
        clickInside(w);
        press(main.get(), Qt::Key_F1);
        QCOMPARE(shownPage(), helpPage(page));
    } else if (place == QLatin1String("window")) {
        press(main.get(), Qt::Key_F1);
        QCOMPARE(shownPage(), helpPage(page));
    } else if (place == QLatin1String("help window")) {
        QVERIFY(HelpService::showTopic(HelpTopic::Contents));
        QApplication::setActiveWindow(frmHelp::Current());
        QVERIFY(QTest::qWaitForWindowActive(frmHelp::Current()));
        press(frmHelp::Current(), Qt::Key_F1);
        QCOMPARE(shownPage(), helpPage(page));
    } else if (place.startsWith(QLatin1String("popup "))) {
        // A right click on a series of the legend opens its menu, which runs
        // until it closes; there, Down moves to the item and F1 is pressed.
        auto* legend = w->findChild<QListWidget*>(QStringLiteral("lstLegend0"));
        QVERIFY(legend && legend->count() > 0);
        QAction* item = w->findChild<QAction*>(place.section(QLatin1Char(' '), 1));
        QVERIFY(item);
        QAction* reached = nullptr;
        QUrl shown;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (reached || !QApplication::activePopupWidget())
                return;
            for (int down = 0; down < 40 && highlighted() != item; ++down)
                press(main.get(), Qt::Key_Down);
            reached = highlighted();
            press(main.get(), Qt::Key_F1);
            shown = shownPage();
        });
        watch.start();
        const QPoint at = legend->visualItemRect(legend->item(0)).center();
        QTest::mouseClick(legend->viewport(), Qt::RightButton, {}, at);
        QCOMPARE(reached, item);
        QCOMPARE(shown, helpPage(page));
        QTRY_VERIFY(!QApplication::activePopupWidget());
    } else if (!place.contains(QLatin1Char('+'))) {
        // A dialog or box: F1 in it, then it is closed. Boxes and file dialogs
        // met on the way to it are answered.
        const QString studyPath = QDir(folder->path()).filePath(QStringLiteral("study.vxs"));
        QUrl shown;
        bool seen = false;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || seen)
                return;
            if (auto* files = qobject_cast<QFileDialog*>(dialog);
                files && place == QLatin1String("already open")) {
                // The whole path typed, as the dialog's own folder may not be
                // read yet.
                if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(studyPath);
                QMetaObject::invokeMethod(files, "accept");
                return;
            }
            if (place == QLatin1String("merge progress")
                && dialog->objectName() != QLatin1String("frmStatus")) {
                QMetaObject::invokeMethod(dialog, "reject");
                return;
            }
            seen = true;
            QApplication::setActiveWindow(dialog);
            press(dialog, Qt::Key_F1);
            shown = shownPage();
            // The progress window closes only with its Close button.
            if (auto* close = dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
                close && dialog->objectName() == QLatin1String("frmStatus"))
                close->click();
            else
                QMetaObject::invokeMethod(dialog, "reject");
        });
        watch.start();
        if (place == QLatin1String("message")) {
            Prompt::show({QStringLiteral("Site Mismatch"), QStringLiteral("Continue?"),
                Prompt::Icon::Question, Prompt::Buttons::YesNo, 2,
                HelpTopics::number(HelpTopic::StudyIdentity)});
        } else if (place == QLatin1String("legend swatch")) {
            // The swatch of the legend's rates line (row 11 of 13).
            auto* legend = w->findChild<GraphPicture*>(QStringLiteral("picLegend"));
            QVERIFY(legend);
            DrawingSurface& s = legend->surface();
            const double centre = s.scaleTop() + s.scaleHeight() * (11 - 0.5) / 13;
            const QPoint at = s.toDevice(s.scaleLeft() + 0.5 * s.scaleWidth(),
                                   centre + 0.5 * s.textHeight(QStringLiteral("B")))
                                  .toPoint();
            QTest::mousePress(legend, Qt::LeftButton, {}, at);
        } else if (place == QLatin1String("backup")) {
            // A study left with its backup, opened as from the command line.
            StudyFixture::makeStudy(studyPath);
            QVERIFY(StudyBackup::Make(studyPath));
            main->OpenTravenorSite(studyPath, -1);
        } else if (place == QLatin1String("merge progress")) {
            // A line that cannot be read is told of; the window then waits.
            const QString data = QDir(folder->path()).filePath(QStringLiteral("reports.csv"));
            QFile file(data);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Nausea,Aspirin,1,100,01/15/2020\r\nNausea,Aspirin,x,y,z\r\n");
            file.close();
            StudyMergeRunner merge(DBWrapper());
            merge.ShowStatus(QStringLiteral("Merging ") + data);
            merge.MergeSampleData(data, StudyFixture::csvFormat(), QString());
            merge.HideStatus();
        } else {
            const QString name = place == QLatin1String("already open")
                ? QStringLiteral("mnuOpenTravenorSite")
                : place.section(QLatin1Char(' '), 1);
            QAction* item = items->findChild<QAction*>(name);
            QVERIFY(item && item->isEnabled());
            item->trigger();
        }
        QVERIFY(seen);
        QCOMPARE(shown, helpPage(page));
    } else {
        // The keys open the menu; Down moves to the item, the keys all going
        // to the main window, as the window system sends them.
        const QString name = place.section(QLatin1Char(' '), 1);
        QAction* item = items->findChild<QAction*>(name);
        QVERIFY(item && item->isEnabled());
        press(main.get(), QKeySequence(place.section(QLatin1Char(' '), 0, 0)));
        QTRY_VERIFY(highlighted());
        for (int down = 0; down < 40 && highlighted() != item; ++down)
            press(main.get(), Qt::Key_Down);
        QCOMPARE(highlighted(), item);
        press(main.get(), Qt::Key_F1);
        QCOMPARE(shownPage(), helpPage(page));
        // The menu closes for the help, as it does for a command.
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }
}

// The status bar of a graph window shows which graphs are stepped through, all
// or the significant ones only; the page quotes each text it can show.
void tst_HelpKeys::theGraphPageSaysWhatTheStatusBarShows()
{
    QWidget* w = open(QStringLiteral("graph"));
    QVERIFY(w);
    w->parentWidget()->showMaximized(); // room for the texts in full
    auto* pane = w->findChild<QLabel*>(QStringLiteral("pane1"));
    QVERIFY(pane);
    QFile file(HelpFolder + QStringLiteral("/graphs.html"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString page = QTextDocumentFragment::fromHtml(QString::fromUtf8(file.readAll()))
                             .toPlainText()
                             .simplified();
    QStringList shown;
    for (int click = 0; click < 2; ++click) {
        shown << pane->text();
        QTest::mouseClick(pane, Qt::LeftButton);
    }
    QCOMPARE(pane->text(), shown.first()); // back where it started
    for (const QString& text : shown)
        QVERIFY2(page.contains(QLatin1Char('"') + text + QLatin1Char('"')), qPrintable(text));
}

// Help opened from a highlighted menu item leaves the keys where they went
// before the menu opened: once the user is back from the help window, F1 in a
// graph window opens the graph page, and Down in a table moves the current
// row.
void tst_HelpKeys::keysGoBackToTheWindowAfterHelpFromAMenu_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("graph window, F1") << "graph";
    QTest::newRow("table window, Down") << "table";
}

void tst_HelpKeys::keysGoBackToTheWindowAfterHelpFromAMenu()
{
    QFETCH(QString, window);
    openStudy();
    QWidget* w = open(window);
    QVERIFY(w);
    clickInside(w);
    press(main.get(), QKeySequence(QStringLiteral("Alt+D")));
    QTRY_VERIFY(highlighted());
    press(main.get(), Qt::Key_Down);
    QAction* item = highlighted();
    QVERIFY(item);
    press(main.get(), Qt::Key_F1);
    QCOMPARE(shownPage(), HelpService::topicUrl(HelpService::contextOf(item)));

    // The user closes the help; the window system hands the activation back.
    frmHelp::Current()->close();
    QApplication::setActiveWindow(main.get());
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    QTRY_VERIFY(!frmHelp::Current() || !frmHelp::Current()->isVisible());

    if (auto* table = qobject_cast<frmTableChild*>(w)) {
        const int row = table->grid()->currentIndex().row();
        press(main.get(), Qt::Key_Down);
        QCOMPARE(table->grid()->currentIndex().row(), row + 1);
    } else {
        press(main.get(), Qt::Key_F1);
        QCOMPARE(shownPage(), helpPage(QStringLiteral("graphs.html")));
    }
}

// The plot window has two Edit menus, one shown at a time (that of an empty
// plot and that of a plot with series); Alt+E opens the shown one at every
// press.
void tst_HelpKeys::altEOpensTheShownEditMenuOnEveryPress()
{
    openStudy();
    QWidget* plot = open(QStringLiteral("time series"));
    QVERIFY(plot);
    auto* edit = plot->findChild<QMenu*>(QStringLiteral("mnuEdit"));
    QVERIFY(edit && edit->menuAction()->isVisible());
    for (int time = 1; time <= 3; ++time) {
        press(main.get(), QKeySequence(QStringLiteral("Alt+E")));
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(edit));
        press(main.get(), Qt::Key_Escape); // closes the menu
        press(main.get(), Qt::Key_Escape); // leaves the menu bar
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }
}

QTEST_MAIN(tst_HelpKeys)
#include "tst_HelpKeys.moc"
