// Tests of MergePreviewGrid over a long file: its splits hold only the rows on
// screen while their scroll bars span every line, show the right lines at the
// start, in the middle and at the end, and scroll as one by wheel, bar and keys.
#include "TestEnvironment.h"
#include "app/RowWindowModel.h"
#include "import/MergePreviewModel.h"
#include "import/forms/MergePreviewGrid.h"
#include "import/forms/PreviewLinesView.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

namespace {

// Large enough that a split holding one row per line would show: the tests check that only the
// rows on screen are held, while the scroll bars still span every line.
constexpr int Lines = 200000;

// Line n (from 1) of the file.
QString lineText(int n)
{
    return QStringLiteral("line %1").arg(n, 6, 10, QLatin1Char('0'));
}

// The text of the cell at a point of a split's viewport.
QString textAt(QTableView* view, int column, int y)
{
    // Two pixels inside the column's left edge, so indexAt lands in that column and not on its
    // border.
    const int x = view->columnViewportPosition(column) + 2;
    return view->indexAt(QPoint(x, y)).data().toString();
}

} // namespace

// init builds a fresh model and grid over the one file initTestCase writes. cleanup deletes the
// grid before the model it shows.
class tst_MergePreviewGrid : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void splitsHoldOnlyTheRowsOnScreen();
    void linesAtTheirPlaces_data();
    void linesAtTheirPlaces();
    void wheelAndBarScrollBothSplits();
    void keysMoveThroughEveryLine();
    void formatChangeRedrawsShownRows();
    void windowPassesModelTester();

private:
    // Rows that fit a split's viewport.
    int fit() const;
    QTemporaryDir dir;
    QString path;
    MergePreviewModel* preview = nullptr;
    MergePreviewGrid* grid = nullptr;
};

void tst_MergePreviewGrid::initTestCase()
{
    TestEnvironment::init();
    QVERIFY(dir.isValid());
    // Written once for all cases: 200000 lines of 12 bytes each, about 2.4 MB.
    QByteArray bytes;
    for (int n = 1; n <= Lines; ++n)
        bytes += lineText(n).toLatin1() + '\n';
    path = dir.filePath(QStringLiteral("long.txt"));
    QVERIFY(TestEnvironment::writeFile(path, bytes));
}

void tst_MergePreviewGrid::init()
{
    preview = new MergePreviewModel;
    QVERIFY(preview->setFile(path));
    QCOMPARE(preview->lineCount(), Lines);
    preview->setColumns(
        {{0, 1, 11, QStringLiteral("Line\n")}, {0, 0, -1, QStringLiteral("Check\n")}});
    // The check column shows what this function returns, so every check cell reads "OK " followed
    // by its line, which the tests compare against.
    preview->setCutting(
        false, {}, [](const QString& line) { return QStringLiteral("OK ") + line; });
    grid = new MergePreviewGrid;
    grid->setPreviewModel(preview);
    grid->applyColumns({12.0});
    grid->resize(600, 300);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid));
}

void tst_MergePreviewGrid::cleanup()
{
    delete grid;
    delete preview;
}

int tst_MergePreviewGrid::fit() const
{
    // Whole rows only, by integer division, with row 0's height taken for every row. A 280-pixel
    // viewport with 30-pixel rows gives 9.
    return grid->checkView()->viewport()->height() / grid->checkView()->rowHeight(0);
}

void tst_MergePreviewGrid::splitsHoldOnlyTheRowsOnScreen()
{
    QVERIFY(fit() > 3);
    for (QTableView* view : {static_cast<QTableView*>(grid->fieldView()),
             static_cast<QTableView*>(grid->checkView())}) {
        // Two rows of slack allow the part-rows at the top and bottom edges.
        QVERIFY2(view->model()->rowCount() <= fit() + 2,
            qPrintable(QString::number(view->model()->rowCount())));
        QVERIFY(view->verticalHeader()->count() <= fit() + 2);
        // The bar's value is the top line from 0, so at its maximum the last fit() lines show.
        // With fit() = 9 the maximum is 199991.
        QCOMPARE(view->verticalScrollBar()->maximum(), Lines - fit());
        QCOMPARE(view->verticalScrollBar()->pageStep(), fit());
    }
    QVERIFY(grid->checkView()->verticalScrollBar()->isVisible());
    // Only the check split shows a bar; the field split follows it.
    QVERIFY(!grid->fieldView()->verticalScrollBar()->isVisible());
    // A taller grid shows more rows, still only those.
    const int before = fit();
    grid->resize(600, 500);
    QTRY_VERIFY(fit() > before);
    QVERIFY(grid->checkView()->model()->rowCount() <= fit() + 2);
    QVERIFY(grid->checkView()->model()->rowCount() >= fit());
    QCOMPARE(grid->checkView()->verticalScrollBar()->maximum(), Lines - fit());
}

void tst_MergePreviewGrid::linesAtTheirPlaces_data()
{
    QTest::addColumn<int>("top"); // -1: the end of the bar
    QTest::newRow("start") << 0;
    QTest::newRow("middle") << 123456;
    QTest::newRow("one above the end") << -2;
    QTest::newRow("end") << -1;
}

void tst_MergePreviewGrid::linesAtTheirPlaces()
{
    QFETCH(int, top);
    QScrollBar* bar = grid->checkView()->verticalScrollBar();
    // A negative top counts back from the bar's end: -1 gives the maximum, -2 the line above it.
    if (top < 0)
        top = bar->maximum() + 1 + top;
    bar->setValue(top);
    QCOMPARE(grid->fieldView()->topLine(), top);
    const int rowHeight = grid->checkView()->rowHeight(0);
    const int height = grid->checkView()->viewport()->height();
    for (QTableView* view : {static_cast<QTableView*>(grid->fieldView()),
             static_cast<QTableView*>(grid->checkView())}) {
        const int column = view == grid->fieldView() ? 0 : 1;
        const QString prefix = column == 1 ? QStringLiteral("OK ") : QString();
        // At the maximum, the last line sits against the bottom edge, since the viewport need not
        // be a whole number of rows high. The cells are therefore read from the bottom up.
        if (top == bar->maximum()) {
            // The file's last line on the bottom edge, the one above it over it.
            QCOMPARE(textAt(view, column, height - 2), prefix + lineText(Lines));
            QCOMPARE(textAt(view, column, height - 2 - rowHeight), prefix + lineText(Lines - 1));
        } else {
            // top counts from 0 and lineText from 1, so the first row on screen is line top + 1.
            QCOMPARE(textAt(view, column, 2), prefix + lineText(top + 1));
            QCOMPARE(textAt(view, column, 2 + rowHeight), prefix + lineText(top + 2));
            // fit() * rowHeight - 2 falls just inside the last whole row, which shows line top +
            // fit().
            QCOMPARE(textAt(view, column, fit() * rowHeight - 2), prefix + lineText(top + fit()));
        }
    }
}

void tst_MergePreviewGrid::wheelAndBarScrollBothSplits()
{
    PreviewLinesView* fields = grid->fieldView();
    PreviewLinesView* check = grid->checkView();
    // The wheel over the field split, which shows no bar of its own.
    const QPointF at(20, 20);
    // An angle delta of -120 is one notch of the wheel downward. It is sent to the field split,
    // which has no visible bar of its own.
    QWheelEvent down(at, fields->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(fields->viewport(), &down);
    QVERIFY(fields->topLine() > 0);
    QCOMPARE(check->topLine(), fields->topLine());
    QCOMPARE(textAt(check, 1, 2), QStringLiteral("OK ") + lineText(fields->topLine() + 1));
    QCOMPARE(textAt(fields, 0, 2), lineText(fields->topLine() + 1));

    // The bar at the right, dragged to near the end.
    check->verticalScrollBar()->setValue(Lines - 1000);
    QCOMPARE(fields->topLine(), Lines - 1000);
    QCOMPARE(textAt(fields, 0, 2), lineText(Lines - 999));
    QCOMPARE(textAt(check, 1, 2), QStringLiteral("OK ") + lineText(Lines - 999));
}

void tst_MergePreviewGrid::keysMoveThroughEveryLine()
{
    PreviewLinesView* check = grid->checkView();
    check->setFocus();
    const int rowHeight = check->rowHeight(0);
    // A click on the last whole row makes line fit() current.
    QTest::mouseClick(check->viewport(), Qt::LeftButton, {},
        QPoint(check->columnViewportPosition(1) + 2, (fit() - 1) * rowHeight + 2));
    QCOMPARE(check->currentIndex().data().toString(), QStringLiteral("OK ") + lineText(fit()));
    // Down from the last whole row scrolls by one line.
    QTest::keyClick(check, Qt::Key_Down);
    // Down from the last whole row scrolls by one line, so the top becomes 1 rather than the
    // current row leaving the view.
    QCOMPARE(check->topLine(), 1);
    QCOMPARE(check->currentIndex().data().toString(), QStringLiteral("OK ") + lineText(fit() + 1));
    // A page is the whole rows in view.
    QTest::keyClick(check, Qt::Key_PageDown);
    QCOMPARE(
        check->currentIndex().data().toString(), QStringLiteral("OK ") + lineText(2 * fit() + 1));
    QCOMPARE(check->topLine(), fit() + 1);
    QCOMPARE(grid->fieldView()->topLine(), check->topLine());
    QTest::keyClick(check, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(check->topLine(), check->verticalScrollBar()->maximum());
    QCOMPARE(check->currentIndex().data().toString(), QStringLiteral("OK ") + lineText(Lines));
    // The current cell stays on its line: gone while the line is off screen,
    // back when it shows again; rows the window loses do not move it.
    grid->resize(600, 200);
    QTRY_VERIFY(check->model()->rowCount() <= fit() + 1);
    QVERIFY(check->topLine() + fit() < Lines);
    QVERIFY2(!check->currentIndex().isValid(), qPrintable(check->currentIndex().data().toString()));
    check->verticalScrollBar()->setValue(check->verticalScrollBar()->maximum());
    QCOMPARE(check->currentIndex().data().toString(), QStringLiteral("OK ") + lineText(Lines));
    check->verticalScrollBar()->setValue(0);
    QVERIFY(!check->currentIndex().isValid());
    QTest::keyClick(check, Qt::Key_Up);
    QCOMPARE(check->currentIndex().data().toString(), QStringLiteral("OK ") + lineText(Lines - 1));
    QTest::keyClick(check, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(check->topLine(), 0);
    QCOMPARE(grid->fieldView()->topLine(), 0);
    QCOMPARE(check->currentIndex().data().toString(), QStringLiteral("OK ") + lineText(1));
}

void tst_MergePreviewGrid::formatChangeRedrawsShownRows()
{
    grid->checkView()->verticalScrollBar()->setValue(5000);
    QSignalSpy redrawn(grid->checkView()->model(), &QAbstractItemModel::dataChanged);
    // A new cutting must redraw the rows shown, seen as dataChanged on the window model, without
    // moving the top line away from 5000.
    preview->setCutting(false, {}, [](const QString&) { return QStringLiteral("Bad"); });
    QVERIFY(!redrawn.isEmpty());
    QCOMPARE(textAt(grid->checkView(), 1, 2), QStringLiteral("Bad"));
    QCOMPARE(grid->checkView()->topLine(), 5000);
}

void tst_MergePreviewGrid::windowPassesModelTester()
{
    RowWindowModel window;
    // The tester checks every signal the window emits as setWindow moves and resizes it over the
    // preview.
    QAbstractItemModelTester tester(
        &window, QAbstractItemModelTester::FailureReportingMode::QtTest);
    window.setSourceModel(preview);
    for (const auto& [first, rows] : {std::pair {0, 10}, {Lines - 3, 10}, {500, 12}, {500, 4}})
        window.setWindow(first, rows);
    QCOMPARE(window.rowCount(), 4);
    QCOMPARE(window.index(0, 0).data().toString(), lineText(501));
    // Reading the file again must leave the window where it was: at row 500 with 4 rows.
    QVERIFY(preview->setFile(path));
    QCOMPARE(window.firstRow(), 500);
    QCOMPARE(window.rowCount(), 4);
}

QTEST_MAIN(tst_MergePreviewGrid)
#include "tst_MergePreviewGrid.moc"
