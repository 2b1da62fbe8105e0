// Tests of the graph page count and the miniature page.
#include "TestEnvironment.h"
#include "platform/RecordingSurface.h"
#include "printing/Plotpage.h"
#include "printing/Viewers.h"

#include <QTest>

using plotbase::GraphGroupCounts;
using Kind = Surface::DrawOp::Kind;

// Checks the page count of a print selection, and the miniature drawing of a page's cell layout on
// a recording surface.
class tst_PageCount : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void pages_data();
    void pages();
    void miniature_data();
    void miniature();
    void pageMarks_data();
    void pageMarks();
};

void tst_PageCount::pages_data()
{
    // Each pair is the number of graphs in a group and how many of them are significant.
    QTest::addColumn<QList<GraphGroupCounts>>("groups"); // graphs, significant
    QTest::addColumn<QList<bool>>("selected");
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("significant");
    QTest::addColumn<bool>("isolate");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("pages");
    const QList<bool> none;
    // Ten graphs at four a page need ceil(10 / 4) = 3 pages.
    QTest::newRow("10 graphs, 4 a page")
        << QList<GraphGroupCounts> {{10, 2}} << none << true << false << false << 4 << 1 << "3";
    QTest::newRow("8 graphs") << QList<GraphGroupCounts> {{8, 0}} << none << true << false << false
                              << 4 << 1 << "2";
    // No graphs count no pages, given as "0" and not as an empty string.
    QTest::newRow("0 graphs") << QList<GraphGroupCounts> {{0, 0}} << none << true << false << false
                              << 4 << 1 << "0";
    // Isolating starts each group on a new page: 2 + 1 + 0 = 3 pages, against ceil(8 / 4) = 2 when
    // the groups run on.
    QTest::newRow("isolate 5, 3, 0") << QList<GraphGroupCounts> {{5, 0}, {3, 0}, {0, 0}} << none
                                     << true << false << true << 4 << 1 << "3";
    QTest::newRow("the same without isolate") << QList<GraphGroupCounts> {{5, 0}, {3, 0}, {0, 0}}
                                              << none << true << false << false << 4 << 1 << "2";
    // perPage 0 takes the custom grid of the last two arguments, 2 × 3 = 6 a page, so 7 graphs
    // need 2 pages.
    QTest::newRow("custom 2 × 3, 7 graphs")
        << QList<GraphGroupCounts> {{7, 0}} << none << true << false << false << 0 << 1 << "2";
    // Only significant graphs count, 1 and 3, at two a page and isolated: 1 + 2 = 3 pages.
    QTest::newRow("significant only, isolate") << QList<GraphGroupCounts> {{5, 1}, {3, 3}} << none
                                               << true << true << true << 2 << 1 << "3";
    // With all off, only the selected group counts: its 3 graphs at two a page need 2 pages.
    QTest::newRow("selected only")
        << QList<GraphGroupCounts> {{5, 1}, {3, 3}, {9, 0}} << QList<bool> {false, true, false}
        << false << false << false << 2 << 1 << "2";
    QTest::newRow("all ignores the selection")
        << QList<GraphGroupCounts> {{5, 1}, {3, 3}} << QList<bool> {false, false} << true << false
        << false << 4 << 1 << "2";
    // Copies multiply the pages: 2 × 3 = 6.
    QTest::newRow("3 copies of 2 pages")
        << QList<GraphGroupCounts> {{8, 0}} << none << true << false << false << 4 << 3 << "6";
}

void tst_PageCount::pages()
{
    QFETCH(QList<GraphGroupCounts>, groups);
    QFETCH(QList<bool>, selected);
    QFETCH(bool, all);
    QFETCH(bool, significant);
    QFETCH(bool, isolate);
    QFETCH(int, perPage);
    QFETCH(int, copies);
    QFETCH(QString, pages);
    // The count comes back as text and is compared as a string.
    QCOMPARE(Plotpage::CountSelectionPages(
                 all, significant, copies, selected, groups, isolate, perPage, 2, 3),
        pages);
}

// The cells in twips on a picture of 1435 by 990 (landscape) or 970 by 1435.
void tst_PageCount::miniature_data()
{
    QTest::addColumn<int>("down");
    QTest::addColumn<int>("across");
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<QList<QRectF>>("cells");
    QTest::newRow("landscape 1 × 1")
        << 1 << 1 << false << QList<QRectF> {QRectF(57, 129, 1292, 713)};
    QTest::newRow("portrait 1 across, 2 down")
        << 2 << 1 << true
        << QList<QRectF> {QRectF(48, 144, 902, 517), QRectF(48, 144 + 517 + 115, 902, 517)};
}

void tst_PageCount::miniature()
{
    QFETCH(int, down);
    QFETCH(int, across);
    QFETCH(bool, portrait);
    QFETCH(QList<QRectF>, cells);
    // One twip a dot.
    RecordingSurface picture(portrait ? QSize(970, 1435) : QSize(1435, 990), 1440);
    // Page numbers are off here, so no "#" mark is drawn.
    Viewers::DrawPagePreview(picture, down, across, portrait, false, 1);
    QList<QRectF> drawn;
    // normalized makes the comparison independent of the corner order in which each box was drawn.
    for (const Surface::DrawOp& op : picture.ops(Kind::FilledBox))
        drawn << QRectF(op.p1, op.p2).normalized();
    QCOMPARE(drawn, cells);
    // Numbers off: no mark, "Study" at the top left.
    QList<Surface::DrawOp> texts = picture.ops(Kind::Text);
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts[0].text, QStringLiteral("Study"));
    // "Study" lines up with the left edge of the first cell, at the top of the picture.
    QCOMPARE(texts[0].p1, QPointF(cells[0].left(), 0));
}

void tst_PageCount::pageMarks_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("hashAtTop");
    QTest::addColumn<bool>("studyRight");
    // A mark at the top left pushes "Study" to the right; with the mark elsewhere it stays left.
    // On a 1435-wide picture, x > 700 tells the two halves apart.
    QTest::newRow("top left: Study right-aligned") << 3 << true << true;
    QTest::newRow("bottom right") << 1 << false << false;
    QTest::newRow("top center") << 5 << true << false;
}

void tst_PageCount::pageMarks()
{
    QFETCH(int, position);
    QFETCH(bool, hashAtTop);
    QFETCH(bool, studyRight);
    RecordingSurface picture(QSize(1435, 990), 1440);
    Viewers::DrawPagePreview(picture, 3, 3, false, true, position);
    const QList<Surface::DrawOp> texts = picture.ops(Kind::Text);
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts[0].text, QStringLiteral("#"));
    QCOMPARE(texts[0].p1.y() == 0, hashAtTop);
    QCOMPARE(texts[1].text, QStringLiteral("Study"));
    QCOMPARE(texts[1].p1.x() > 700, studyRight);
    // 3 × 3 landscape: gaps of 0.04 W, cells of 0.273 W.
    const QList<Surface::DrawOp> cells = picture.ops(Kind::FilledBox);
    QCOMPARE(cells.size(), 9);
    // Neighbouring cells in a row are one gap plus one cell width apart.
    QCOMPARE(cells[1].p1.x() - cells[0].p1.x(), 57.0 + 392);
}

QTEST_MAIN(tst_PageCount)
#include "tst_PageCount.moc"
