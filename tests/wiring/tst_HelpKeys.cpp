// F1 in the running program, pressed as the window system delivers it: to the
// window that has the focus, which is the main window also while one of its
// menus is open. With the focus in a table's grid or on a graph, in the main
// window itself, in the dialogs the commands open (Print Setup, the New Study
// and Open Study file dialogs), in a message box with a Help button and on the
// highlighted item of an open menu, F1 opens the page of the program's own
// help that belongs there. And the page of a window says what the window shows.
#include "GraphFixture.h"
#include "StudyFixture.h"
#include "TableFixture.h"
#include "TestEnvironment.h"
#include "app/ProgramState.h"
#include "app/forms/HelpService.h"
#include "app/forms/frmHelp.h"
#include "app/forms/frmMain.h"
#include "platform/Prompt.h"
#include "platform/forms/QtPromptBackend.h"
#include "results/tables/ResultTableModel.h"
#include "results/tables/forms/TableGridView.h"
#include "results/tables/forms/frmTableChild.h"
#include "studydb/clsDBWrapper.h"
#include "wiring/ProgramWiring.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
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

private:
    QWidget* open(const QString& window);
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<frmMain> main;
    QtPromptBackend dialogs;
};

void tst_HelpKeys::initTestCase()
{
    TestEnvironment::init();
    HelpService::installF1Handler();
    ProgramState::Current().helpFile = HelpFolder + QStringLiteral("/Vigitrax.html");
    Prompt::setBackend(&dialogs);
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
    if (frmHelp* help = frmHelp::Current())
        help->close();
    main.reset();
    DBWrapper().setClsDB32(nullptr);
    folder.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

QWidget* tst_HelpKeys::open(const QString& window)
{
    if (window.isEmpty())
        return nullptr;
    const ResultWindowKind kind = window == QLatin1String("table")
        ? ResultWindowKind::Tables(RunKind::Intra)
        : ResultWindowKind::Graphs(RunKind::Intra);
    main->ShowResultWindow(kind, false);
    QApplication::processEvents();
    return main->resultWindow(kind);
}

void tst_HelpKeys::f1OpensThePageOfWhereItIsPressed_data()
{
    QTest::addColumn<bool>("study");     // a study open
    QTest::addColumn<QString>("window"); // "table", "graph" or "" (the main window alone)
    // "inside"; "window" (nothing in it has a topic); "help window"; "dialog <item>": in the
    // dialog the menu item opens; "message": a message box with a Help button;
    // "<keys> <item>": the keys that open a menu, then Down to the item.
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
}

void tst_HelpKeys::f1OpensThePageOfWhereItIsPressed()
{
    QFETCH(bool, study);
    QFETCH(QString, window);
    QFETCH(QString, place);
    QFETCH(QString, page);
    if (study) {
        const QString path = QDir(folder->path()).filePath(QStringLiteral("study.vxs"));
        StudyFixture::makeStudy(path);
        main->OpenTravenorSite(path, -1);
        QVERIFY(DBWrapper().clsMyDB());
    }
    QWidget* w = open(window);
    QVERIFY(window.isEmpty() || w);
    QObject* items = w ? static_cast<QObject*>(w) : main.get();

    if (place == QLatin1String("inside")) {
        // A click puts the focus where the user works: a cell of the grid, or
        // the graph (whose window hands the keys to its scroll bar).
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
    } else if (place.startsWith(QLatin1String("dialog ")) || place == QLatin1String("message")) {
        QUrl shown;
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            seen = true;
            QApplication::setActiveWindow(dialog);
            press(dialog, Qt::Key_F1);
            shown = shownPage();
            QMetaObject::invokeMethod(dialog, "reject");
        });
        if (place == QLatin1String("message")) {
            Prompt::show({QStringLiteral("Site Mismatch"), QStringLiteral("Continue?"),
                Prompt::Icon::Question, Prompt::Buttons::YesNo, 2,
                HelpTopics::number(HelpTopic::StudyIdentity)});
        } else {
            QAction* item = items->findChild<QAction*>(place.section(QLatin1Char(' '), 1));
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

QTEST_MAIN(tst_HelpKeys)
#include "tst_HelpKeys.moc"
