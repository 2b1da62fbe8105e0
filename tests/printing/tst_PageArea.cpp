// Tests of the page geometry: the page area of margins and the system of a
// page of graphs.
#include "TestEnvironment.h"
#include "platform/DrawingSurface.h"
#include "platform/RecordingPrintDevice.h"
#include "printing/PageArea.h"

#include <QTest>

class tst_PageArea : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void wholePrintableArea();
    void upwardAxisAndSystemKept();
    void marginLessOffsetAsPaperFraction();
    void graphGrid_data();
    void graphGrid();
};

// A sheet printable to its edges, one twip a dot.
static RecordingPrintDevice fullPage()
{
    return RecordingPrintDevice(QSizeF(12240, 15840), QSizeF(12240, 15840), 1440);
}

void tst_PageArea::wholePrintableArea()
{
    RecordingPrintDevice printer = fullPage();
    const PageArea area = Print::PageAreaFromMargins(printer, {});
    QCOMPARE(area.top, 0.0);
    QCOMPARE(area.bottom, 15840.0);
    QCOMPARE(area.left, 0.0);
    QCOMPARE(area.right, 12240.0);
}

void tst_PageArea::upwardAxisAndSystemKept()
{
    RecordingPrintDevice printer = fullPage();
    DrawingSurface& s = printer.surface();
    s.scale(-5, 10, 5, 0);
    const PageArea area = Print::PageAreaFromMargins(printer, {});
    QCOMPARE(area.top, 10.0);
    QCOMPARE(area.bottom, 0.0);
    QCOMPARE(area.left, -5.0);
    QCOMPARE(area.right, 5.0);
    QCOMPARE(s.scaleMode(), Surface::ScaleMode::User);
    QCOMPARE(s.scaleLeft(), -5.0);
    QCOMPARE(s.scaleTop(), 10.0);
    QCOMPARE(s.scaleHeight(), -10.0);
    double ox = 0, oy = 0;
    const PageArea twips = Print::PageAreaInTwips(printer, {1, 1, 1, 1}, ox, oy);
    QCOMPARE(twips.left, 1440.0);
    QCOMPARE(s.scaleTop(), 10.0);
}

// 8.5 inches of paper, 8 printable (a quarter inch unprintable each side), a
// left margin of 1 inch: 8 × 1440 × 0.75 ÷ 8.5 twips, less than 1080.
void tst_PageArea::marginLessOffsetAsPaperFraction()
{
    RecordingPrintDevice printer(QSizeF(12240, 15840), QSizeF(11520, 15120), 1440);
    double ox = 0, oy = 0;
    const PageArea area = Print::PageAreaInTwips(printer, {0, 0, 1, 0}, ox, oy);
    QCOMPARE(ox, 360.0);
    QCOMPARE(oy, 360.0);
    QVERIFY(qAbs(area.left - 8 * 1440 * 0.75 / 8.5) < 1e-9);
    QVERIFY(area.left < 1080);
}

// On a sheet printable to its edges the grid of cells lies exactly between
// the margins, one 10-point line (250 twips on the recorder) below the top
// margin or at the title block, and one line above the bottom margin.
void tst_PageArea::graphGrid_data()
{
    QTest::addColumn<int>("across");
    QTest::addColumn<int>("down");
    QTest::addColumn<double>("yBottom");
    QTest::addColumn<double>("titleBottom");
    QTest::addColumn<double>("gridTop"); // twips from the top
    QTest::newRow("2 × 3, no title") << 2 << 3 << -0.4 << 0.0 << 1440.0 + 250;
    QTest::newRow("1 × 1 with titles, title block") << 1 << 1 << -0.55 << 3000.0 << 3000.0;
    QTest::newRow("3 × 3") << 3 << 3 << -0.4 << 0.0 << 1440.0 + 250;
}

void tst_PageArea::graphGrid()
{
    QFETCH(int, across);
    QFETCH(int, down);
    QFETCH(double, yBottom);
    QFETCH(double, titleBottom);
    QFETCH(double, gridTop);
    RecordingPrintDevice printer = fullPage();
    DrawingSurface& s = printer.surface();
    s.setFontSize(8);
    const PageMargins margins {1, 0.75, 1, 0.5}; // top, bottom, left, right
    Print::SetGraphGridScale(
        printer, 1.45, -0.568, 1.05, yBottom, across, down, 0.15, -0.15, margins, titleBottom);
    // Gaps: across counts one fewer gap than cells, down likewise.
    const double totalWidth = 0.15 * (across - 1) + 1.618 * across;
    const double totalHeight = -0.15 * (down - 1) + (yBottom - 1.45) * down;
    const QPointF topLeft = s.toDevice(-0.568, 1.45);
    const QPointF bottomRight = s.toDevice(-0.568 + totalWidth, 1.45 + totalHeight);
    QVERIFY(qAbs(topLeft.x() - 1440) < 1e-6);
    QVERIFY(qAbs(bottomRight.x() - (12240 - 720)) < 1e-6);
    QVERIFY2(qAbs(topLeft.y() - gridTop) < 1e-6, qPrintable(QString::number(topLeft.y())));
    QVERIFY(qAbs(bottomRight.y() - (15840 - 1080 - 250)) < 1e-6);
    QCOMPARE(s.scaleMode(), Surface::ScaleMode::User);
    QVERIFY(s.scaleHeight() < 0); // graph units point up
    QCOMPARE(s.fontSize(), 8.0);
}

QTEST_MAIN(tst_PageArea)
#include "tst_PageArea.moc"
