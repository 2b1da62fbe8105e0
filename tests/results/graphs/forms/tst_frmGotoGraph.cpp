// Tests of the go-to dialog of the graph windows: the selection it opens on,
// with and without the significant-only filter, typing into the search boxes,
// the major-item buttons, the check box, whole captions, sizing, Home and End,
// and its answers; and the graph window's Go To command.
#include "GraphFixture.h"
#include "ScreenShows.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "platform/ScriptedPrompts.h"
#include "results/graphs/GotoGraphModel.h"
#include "results/graphs/forms/PlotWindows.h"
#include "results/graphs/forms/frmGotoGraph.h"
#include "results/graphs/forms/frmPlotChild.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Graphs "major/minor/status", numbered from 1; "AE HEAD" (graph 6) begins
// like the longer "AE HEADACHE" before it.
const QStringList graphs = {
    "AE HEADACHE/D1/0", // 1
    "AE HEADACHE/D2/1", // 2
    "AE HEADACHE/D3/0", // 3
    "AE NAUSEA/D1/0",   // 4
    "AE NAUSEA/D2/1",   // 5
    "AE HEAD/D1/1",     // 6
    "AE RASH/D9/0",     // 7
};

// The same graphs as a graph file: title 1 the adverse event, title 2 the drug.
QStringList fileLines()
{
    QStringList lines;
    for (const QString& g : graphs) {
        const QStringList parts = g.split(QLatin1Char('/'));
        GraphFixture::Record r = GraphFixture::twoPointRecord();
        r.title1 = parts[0];
        r.title2 = QStringLiteral("FOR DRUG ") + parts[1];
        r.status = parts[2];
        lines += r.lines();
    }
    return lines;
}

} // namespace

class tst_frmGotoGraph : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void opening_data();
    void opening();
    void typing_data();
    void typing();
    void majorButtons();
    void checkBoxKeepsTheGraph();
    void emptyList();
    void columnsHoldTheWidestCaptions_data();
    void columnsHoldTheWidestCaptions();
    void bothColumnsShowAtTheStartingSize_data();
    void bothColumnsShowAtTheStartingSize();
    void searchBoxesShowWhatIsTyped();
    void listGrowsWithTheDialog();
    void homeAndEndGoToTheFirstAndLastEntry();
    void keysRedrawEveryEntry();
    void answers_data();
    void answers();
    void gotoCommand_data();
    void gotoCommand();
};

void tst_frmGotoGraph::initTestCase()
{
    TestEnvironment::init();
}

void tst_frmGotoGraph::opening_data()
{
    QTest::addColumn<bool>("failuresOnly");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("selected"); // graph
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("sortOrder");
    QTest::addColumn<QString>("major"); // the items the boxes and buttons name
    QTest::addColumn<QString>("minor");
    const QString ae = QStringLiteral("Adverse Event"), drug = QStringLiteral("Drug");
    QTest::newRow("all, on graph 3") << false << 3 << 3 << 7 << 0 << ae << drug;
    QTest::newRow("all, on graph 7") << false << 7 << 7 << 7 << 0 << ae << drug;
    QTest::newRow("significant only, on graph 3: the nearest")
        << true << 3 << 2 << 3 << 0 << ae << drug;
    QTest::newRow("significant only, on graph 4: the nearest")
        << true << 4 << 5 << 3 << 0 << ae << drug;
    // Located by number, not by the caption "AE HEAD", which begins graph 2's.
    QTest::newRow("significant only, on graph 6") << true << 6 << 6 << 3 << 0 << ae << drug;
    QTest::newRow("drug major") << false << 3 << 3 << 7 << 1 << drug << ae;
}

void tst_frmGotoGraph::opening()
{
    QFETCH(bool, failuresOnly);
    QFETCH(int, current);
    QFETCH(int, selected);
    QFETCH(int, rows);
    QFETCH(int, sortOrder);
    QFETCH(QString, major);
    QFETCH(QString, minor);
    frmGotoGraph dialog(GraphFixture::indexOf(graphs), sortOrder, failuresOnly, current);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Go To"));
    QCOMPARE(dialog.chkFailuresOnly->isChecked(), failuresOnly);
    QCOMPARE(dialog.model()->rowCount(), rows);
    QCOMPARE(dialog.SelectedGraph(), selected);
    QCOMPARE(dialog.lblMajorTitle->text(), "&" + major + ":");
    QCOMPARE(dialog.cmdNextMajor->text(), "&Next " + major);
    QCOMPARE(dialog.lblMinorTitle->text(), "&" + minor + ":");
    QVERIFY(dialog.cmdGoto->isEnabled());
}

void tst_frmGotoGraph::typing_data()
{
    QTest::addColumn<QString>("major");
    QTest::addColumn<QString>("minor");
    QTest::addColumn<int>("selected");
    QTest::newRow("major, any case") << "ae nau"
                                     << "" << 4;
    QTest::newRow("major then minor") << "ae headache"
                                      << "d3" << 3;
    QTest::newRow("minor across later majors") << "ae nausea"
                                               << "d9" << 7;
    QTest::newRow("minor alone from the top") << ""
                                              << "d2" << 2;
}

void tst_frmGotoGraph::typing()
{
    QFETCH(QString, major);
    QFETCH(QString, minor);
    QFETCH(int, selected);
    frmGotoGraph dialog(GraphFixture::indexOf(graphs), 0, false, 1);
    dialog.show();
    QTest::keyClicks(dialog.txtMajorSearch, major);
    QTest::keyClicks(dialog.txtMinorSearch, minor);
    QCOMPARE(dialog.SelectedGraph(), selected);
    // Emptied boxes select the entry at the top of the visible list.
    dialog.txtMajorSearch->clear();
    dialog.txtMinorSearch->clear();
    QCOMPARE(dialog.selectedRow(), dialog.lstGotoGraph->indexAt(QPoint(1, 1)).row());
}

void tst_frmGotoGraph::majorButtons()
{
    frmGotoGraph dialog(GraphFixture::indexOf(graphs), 0, false, 1);
    dialog.show();
    QVERIFY(!dialog.cmdPreviousMajor->isEnabled()); // the first entry
    QVERIFY(dialog.cmdNextMajor->isEnabled());
    QTest::mouseClick(dialog.cmdNextMajor, Qt::LeftButton);
    QCOMPARE(dialog.SelectedGraph(), 4);
    QVERIFY(dialog.cmdPreviousMajor->isEnabled());
    QTest::mouseClick(dialog.cmdNextMajor, Qt::LeftButton);
    QCOMPARE(dialog.SelectedGraph(), 6);
    QTest::mouseClick(dialog.cmdNextMajor, Qt::LeftButton);
    QCOMPARE(dialog.SelectedGraph(), 7);
    QVERIFY(!dialog.cmdNextMajor->isEnabled()); // the last group
    QTest::mouseClick(dialog.cmdPreviousMajor, Qt::LeftButton);
    QCOMPARE(dialog.SelectedGraph(), 6);
}

void tst_frmGotoGraph::checkBoxKeepsTheGraph()
{
    frmGotoGraph dialog(GraphFixture::indexOf(graphs), 0, true, 6);
    QCOMPARE(dialog.SelectedGraph(), 6);
    dialog.chkFailuresOnly->setChecked(false);
    QCOMPARE(dialog.model()->rowCount(), 7);
    QCOMPARE(dialog.SelectedGraph(), 6);
    dialog.chkFailuresOnly->setChecked(true);
    QCOMPARE(dialog.SelectedGraph(), 6);
}

void tst_frmGotoGraph::emptyList()
{
    const QStringList none = {"AE A/D1/0", "AE B/D2/0"};
    frmGotoGraph dialog(GraphFixture::indexOf(none), 0, true, 1);
    dialog.show();
    QCOMPARE(dialog.model()->rowCount(), 0);
    QCOMPARE(dialog.SelectedGraph(), 0);
    QVERIFY(!dialog.cmdGoto->isEnabled());
    QVERIFY(!dialog.cmdNextMajor->isEnabled());
    QVERIFY(!dialog.cmdPreviousMajor->isEnabled());
}

// Every entry shows its whole captions, however long (the list scrolls
// sideways to the end of the widest).
void tst_frmGotoGraph::columnsHoldTheWidestCaptions_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<int>("sortOrder");
    // Captions of equal length but unequal width: the wider one comes second.
    QTest::newRow("equal length, unequal width")
        << QStringList {"AE iiiiiiii/Drug iiii/0", "AE MMMMMMMM/Drug MMMM/0"} << 0;
    QTest::newRow("long adverse events") << QStringList {"Érythème polymorphe 0018/Zentravir/1",
        "Érythème polymorphe 0098/Zentravir/0", "Stevens-Johnson syndrome 0036/Ölmedin/1"}
                                         << 0;
    QTest::newRow("long names in both columns, drug major")
        << QStringList {"Zentravir hydrochloride extended release/Stevens-Johnson syndrome 0036/1",
               "Zentravir hydrochloride extended release/Érythème polymorphe 0018/0"}
        << 1;
}

void tst_frmGotoGraph::columnsHoldTheWidestCaptions()
{
    QFETCH(QStringList, list);
    QFETCH(int, sortOrder);
    frmGotoGraph dialog(GraphFixture::indexOf(list), sortOrder, false, 1);
    dialog.show();
    QTableView* view = dialog.lstGotoGraph;
    const QFontMetrics metrics(view->font());
    // The margins the view's style keeps either side of a cell's text.
    const int margins
        = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column : {GotoGraphModel::MajorColumn, GotoGraphModel::MinorColumn}) {
            const QString text = model->index(row, column).data().toString();
            QVERIFY2(view->columnWidth(column) - margins >= metrics.horizontalAdvance(text),
                qPrintable(text));
        }
    // Scrolled to its end, the list shows the end of the widest entry.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    const QRect last = view->visualRect(model->index(0, GotoGraphModel::MinorColumn));
    QVERIFY(last.right() < view->viewport()->width());
}

// At the size the dialog opens with, the list shows both captions of the
// widest entry without scrolling sideways, long names or short.
void tst_frmGotoGraph::bothColumnsShowAtTheStartingSize_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::newRow("short names") << graphs;
    QTest::newRow("long adverse events") << QStringList {
        "Stevens-Johnson syndrome with toxic epidermal necrolysis overlap/Zentravir/1",
        "Érythème polymorphe majeur avec atteinte muqueuse/Ölmedin hydrochloride/0"};
}

void tst_frmGotoGraph::bothColumnsShowAtTheStartingSize()
{
    QFETCH(QStringList, list);
    frmGotoGraph dialog(GraphFixture::indexOf(list), 0, false, 1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableView* view = dialog.lstGotoGraph;
    QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
    for (int row = 0; row < view->model()->rowCount(); ++row)
        QVERIFY(view->visualRect(view->model()->index(row, GotoGraphModel::MinorColumn)).right()
            < view->viewport()->width());
}

// Each search box is wide enough to show what the user types into it.
void tst_frmGotoGraph::searchBoxesShowWhatIsTyped()
{
    frmGotoGraph dialog(GraphFixture::indexOf(graphs), 0, false, 1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QString typed = QStringLiteral("Stevens-John");
    for (QLineEdit* box : {dialog.txtMajorSearch, dialog.txtMinorSearch}) {
        QTest::keyClicks(box, typed);
        box->repaint(); // a line edit scrolls its text as it paints
        // A box too narrow for the text scrolls it: its first characters go out
        // of sight, and its left edge no longer stands before the first one.
        QVERIFY2(
            box->cursorPositionAt(QPoint(box->contentsRect().left() + 1, box->height() / 2)) == 0,
            qPrintable(box->objectName()));
    }
}

// The dialog can be made larger, and the list takes what it gains.
void tst_frmGotoGraph::listGrowsWithTheDialog()
{
    frmGotoGraph dialog(GraphFixture::indexOf(graphs), 0, false, 1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QSize before = dialog.lstGotoGraph->size();
    dialog.resize(dialog.size() + QSize(200, 120));
    QTRY_COMPARE(dialog.lstGotoGraph->size(), before + QSize(200, 120));
}

// Home and End in the list go to the first and the last entry, as in a list
// box; the keys come to the dialog's window, as the window system sends them.
void tst_frmGotoGraph::homeAndEndGoToTheFirstAndLastEntry()
{
    frmGotoGraph dialog(GraphFixture::indexOf(graphs), 0, false, 4);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.lstGotoGraph->setFocus();
    QCOMPARE(dialog.SelectedGraph(), 4);
    QTest::keyClick(dialog.windowHandle(), Qt::Key_Home);
    QCOMPARE(dialog.selectedRow(), 0);
    QTest::keyClick(dialog.windowHandle(), Qt::Key_End);
    QCOMPARE(dialog.selectedRow(), dialog.model()->rowCount() - 1);
    QTest::keyClick(dialog.windowHandle(), Qt::Key_Home);
    QCOMPARE(dialog.selectedRow(), 0);
}

// After every key the list on the screen shows each entry where a fresh
// paint of it does, its selection on the entry the key went to, in a list
// of a run's many graphs (40 adverse events, 60 drugs).
void tst_frmGotoGraph::keysRedrawEveryEntry()
{
    QStringList many;
    for (int ae = 0; ae < 40; ++ae)
        for (int drug = 0; drug < 60; ++drug)
            many << QStringLiteral("AE %1/Drug %2/%3").arg(ae).arg(drug).arg((ae + drug) % 7 == 0);
    frmGotoGraph dialog(GraphFixture::indexOf(many), 0, false, 1);
    dialog.resize(dialog.width() / 2, dialog.height());
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTableView* list = dialog.lstGotoGraph;
    list->setFocus();
    QVERIFY(list->horizontalScrollBar()->maximum() > 0 || list->verticalScrollBar()->maximum() > 0);
    const QList<QPair<const char*, int>> keys {{"End", Qt::Key_End}, {"Page Up", Qt::Key_PageUp},
        {"Home", Qt::Key_Home}, {"Page Down", Qt::Key_PageDown}, {"Page Down", Qt::Key_PageDown},
        {"Down", Qt::Key_Down}, {"Up", Qt::Key_Up}, {"Right", Qt::Key_Right},
        {"Left", Qt::Key_Left}, {"End", Qt::Key_End}, {"Up", Qt::Key_Up},
        {"Page Up", Qt::Key_PageUp}, {"Home", Qt::Key_Home}};
    QStringList pressed;
    for (const auto& [name, key] : keys) {
        QTest::keyClick(dialog.windowHandle(), Qt::Key(key));
        pressed << QString::fromLatin1(name);
        const QString after = pressed.join(QStringLiteral(", "));
        const QString difference = ScreenShows::differenceFromPaint(
            list, QDir(QDir::tempPath()).filePath(QStringLiteral("keysRedrawEveryEntry")));
        QVERIFY2(difference.isEmpty(), qPrintable(after + QStringLiteral(": ") + difference));
        const QRect selected = list->visualRect(list->model()->index(dialog.selectedRow(), 1));
        QVERIFY2(list->viewport()->rect().intersects(selected), qPrintable(after));
    }
    QCOMPARE(dialog.selectedRow(), 0);
}

void tst_frmGotoGraph::answers_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");
    QTest::newRow("Go To") << "goto" << 3;
    QTest::newRow("Enter") << "enter" << 3;
    QTest::newRow("Cancel") << "cancel" << 0;
    QTest::newRow("Escape") << "escape" << 0;
    QTest::newRow("close box") << "close" << 0;
}

void tst_frmGotoGraph::answers()
{
    QFETCH(QString, how);
    QFETCH(int, answer);
    QTimer::singleShot(0, [how] {
        auto* dialog = qobject_cast<frmGotoGraph*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        if (how == QLatin1String("goto"))
            dialog->cmdGoto->click();
        else if (how == QLatin1String("enter"))
            QTest::keyClick(dialog->lstGotoGraph, Qt::Key_Return);
        else if (how == QLatin1String("cancel"))
            dialog->cmdCancel->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
    });
    QCOMPARE(frmGotoGraph::ShowGotoGraph(GraphFixture::indexOf(graphs), 0, false, 3), answer);
}

void tst_frmGotoGraph::gotoCommand_data()
{
    QTest::addColumn<bool>("filter");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("filterAfter");
    QTest::newRow("significant graph, filter on stays on") << true << 5 << true;
    QTest::newRow("other graph turns the filter off everywhere") << true << 4 << false;
    QTest::newRow("filter off, any graph") << false << 7 << false;
}

void tst_frmGotoGraph::gotoCommand()
{
    QFETCH(bool, filter);
    QFETCH(int, target);
    QFETCH(bool, filterAfter);
    WorkFolder work;
    QVERIFY(work.reset());
    ProgramState::Current().userDataFolder = work.folder();
    ScriptedPrompts prompts;
    QVERIFY(GraphFixture::write(work.file("intra.plt"), fileLines()));
    // The other window's results are drug major: the dialog follows the
    // window it was opened from.
    QVERIFY(GraphFixture::write(work.file("inter.plt"), fileLines(), 1));
    INISettings::SaveINISetting(QStringLiteral("Plots"), QStringLiteral("Show"),
        filter ? QStringLiteral("Failures") : QStringLiteral("All"));
    QWidget host;
    host.resize(1000, 700);
    host.show();
    auto* intra = new frmPlotChild(nullptr, RunKind::Intra, QStringLiteral("intra.plt"), &host);
    auto* inter = new frmPlotChild(nullptr, RunKind::Inter, QStringLiteral("inter.plt"), &host);
    for (frmPlotChild* w : {intra, inter}) {
        w->resize(800, 500);
        w->show();
    }
    QString majorTitle;
    QTimer::singleShot(0, [target, &majorTitle] {
        auto* dialog = qobject_cast<frmGotoGraph*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        majorTitle = dialog->lblMajorTitle->text();
        dialog->chkFailuresOnly->setChecked(false);
        dialog->lstGotoGraph->setCurrentIndex(dialog->model()->index(target - 1, 0));
        dialog->cmdGoto->click();
    });
    QCOMPARE(inter->resultSortOrder(), 1);
    intra->menuItem(QStringLiteral("mnuGoto"))->trigger();
    QCOMPARE(majorTitle, QStringLiteral("&Adverse Event:"));
    QCOMPARE(intra->currentGraph(), target);
    QCOMPARE(intra->failuresOnly(), filterAfter);
    QCOMPARE(inter->failuresOnly(), filterAfter);
    if (filter && !filterAfter)
        QCOMPARE(
            INISettings::ReadINIValue(QStringLiteral("Plots"), QStringLiteral("Show"), QString(), 8)
                .toString(),
            QStringLiteral("All"));
    // Cancel changes nothing.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<frmGotoGraph*>(QApplication::activeModalWidget()))
            dialog->cmdCancel->click();
    });
    intra->menuItem(QStringLiteral("mnuGoto"))->trigger();
    QCOMPARE(intra->currentGraph(), target);
    delete intra;
    delete inter;
}

QTEST_MAIN(tst_frmGotoGraph)
#include "tst_frmGotoGraph.moc"
