// F1 in the result windows of the running program: with the focus in a table's
// grid or on a graph, in the Print Setup dialog those windows open, and on the
// highlighted print items of their File menus, F1 opens the page of the
// program's own help that belongs there.
#include "GraphFixture.h"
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
#include "wiring/ProgramWiring.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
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

} // namespace

class tst_HelpKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void f1OpensThePageOfWhereItIsPressed_data();
    void f1OpensThePageOfWhereItIsPressed();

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
    folder.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

QWidget* tst_HelpKeys::open(const QString& window)
{
    const QString caption = window == QLatin1String("table") ? QStringLiteral("Intra-Drug Table")
                                                             : QStringLiteral("Intra-Drug Graphs");
    main->ShowResultWindow(caption, false);
    QApplication::processEvents();
    return main->resultWindow(caption);
}

void tst_HelpKeys::f1OpensThePageOfWhereItIsPressed_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("place"); // "inside", "Print Setup" or a File menu item
    QTest::addColumn<QString>("page");
    QTest::newRow("table grid") << "table"
                                << "inside"
                                << "tables.html";
    QTest::newRow("graph") << "graph"
                           << "inside"
                           << "graphs.html";
    QTest::newRow("Print Setup of a table") << "table"
                                            << "Print Setup"
                                            << "printing.html#setup";
    QTest::newRow("Print Setup of a graph") << "graph"
                                            << "Print Setup"
                                            << "printing.html#setup";
    QTest::newRow("Print Current Table") << "table"
                                         << "mnuPrintCurrent"
                                         << "printing.html#current";
    QTest::newRow("Print Current Graph") << "graph"
                                         << "mnuPrintCurrent"
                                         << "printing.html#current";
    QTest::newRow("Print of a table") << "table"
                                      << "mnuPrint"
                                      << "printing.html";
}

void tst_HelpKeys::f1OpensThePageOfWhereItIsPressed()
{
    QFETCH(QString, window);
    QFETCH(QString, place);
    QFETCH(QString, page);
    QWidget* w = open(window);
    QVERIFY(w);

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
        QTest::keyClick(main->windowHandle(), Qt::Key_F1);
        QCOMPARE(shownPage(), helpPage(page));
    } else if (place == QLatin1String("Print Setup")) {
        QUrl shown;
        QTimer::singleShot(0, this, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QApplication::setActiveWindow(dialog);
            QTest::keyClick(dialog->windowHandle(), Qt::Key_F1);
            shown = shownPage();
            QMetaObject::invokeMethod(dialog, "reject");
        });
        QAction* item = w->findChild<QAction*>(QStringLiteral("mnuPrintSetup"));
        QVERIFY(item && item->isEnabled());
        item->trigger();
        QCOMPARE(shown, helpPage(page));
    } else {
        // The item highlighted in the open File menu.
        auto* file = w->findChild<QMenu*>(QStringLiteral("mnuFile"));
        QAction* item = w->findChild<QAction*>(place);
        QVERIFY(file && item);
        file->popup(main->mapToGlobal(QPoint(10, 10)));
        QTRY_VERIFY(file->isVisible());
        file->setActiveAction(item);
        QTest::keyClick(file, Qt::Key_F1);
        file->close();
        QCOMPARE(shownPage(), helpPage(page));
    }
}

QTEST_MAIN(tst_HelpKeys)
#include "tst_HelpKeys.moc"
