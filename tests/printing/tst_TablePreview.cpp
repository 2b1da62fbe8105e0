// Tests of the table print preview: which sheets show, and the page schematic
// drawn on the recording surface.
#include "TestEnvironment.h"
#include "platform/RecordingSurface.h"
#include "printing/TablePreview.h"

#include <QtTest>

using Kind = Surface::DrawOp::Kind;

class tst_TablePreview : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void sheets_data();
    void sheets();
    void tableArea_data();
    void tableArea();
    void notPrinting();
    void marks_data();
    void marks();
};

void tst_TablePreview::sheets_data()
{
    QTest::addColumn<double>("across");
    QTest::addColumn<QList<bool>>("visible");
    // Only the first of the three sheets shows for one page across; 1.5 adds the middle sheet, 3
    // shows all three, and above 3 the middle hides while the first and last show.
    QTest::newRow("1") << 1.0 << QList<bool> {true, false, false};
    QTest::newRow("1.5") << 1.5 << QList<bool> {true, true, false};
    QTest::newRow("3") << 3.0 << QList<bool> {true, true, true};
    QTest::newRow("3.4") << 3.4 << QList<bool> {true, false, true};
    QTest::newRow("4") << 4.0 << QList<bool> {true, false, true};
    // An across of 0 still shows the first sheet.
    QTest::newRow("0 (not counted)") << 0.0 << QList<bool> {true, false, false};
}

void tst_TablePreview::sheets()
{
    QFETCH(double, across);
    QFETCH(QList<bool>, visible);
    // Both orientations place the third sheet 3720 to the right of the first.
    for (int orientation : {0, 1}) {
        const auto sheets = TablePreview::LayoutPages(orientation, across);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(sheets[i].visible, visible[i]);
        QCOMPARE(sheets[2].page.left() - sheets[0].page.left(), 3720);
    }
    QCOMPARE(TablePreview::LayoutPages(0, across)[0].page, QRect(710, 402, 970, 1435));
    QCOMPARE(TablePreview::LayoutPages(1, across)[0].image, QRect(370, 512, 1692, 1272));
}

void tst_TablePreview::tableArea_data()
{
    QTest::addColumn<double>("across");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("share"); // of the full table width
    // The share is the filled width over the full table width: a last sheet shows the fractional
    // part of across, or a full width when across is whole (4 gives 1.0), and a table under one
    // page fills only its share (0.72).
    QTest::newRow("1 across") << 1.0 << 0 << 1.0;
    QTest::newRow("1.5: the second sheet half") << 1.5 << 1 << 0.5;
    QTest::newRow("1.5: the first full") << 1.5 << 0 << 1.0;
    QTest::newRow("3.4: the last sheet 0.4") << 3.4 << 2 << 0.4;
    QTest::newRow("6.25: the last sheet a quarter") << 6.25 << 2 << 0.25;
    QTest::newRow("4 exactly: full") << 4.0 << 2 << 1.0;
    QTest::newRow("0.72: its share") << 0.72 << 0 << 0.72;
}

void tst_TablePreview::tableArea()
{
    QFETCH(double, across);
    QFETCH(int, index);
    QFETCH(double, share);
    // A portrait page surface of 970 x 1435 twips at 15 twips a pixel.
    RecordingSurface surface(QSize(970 / 15 + 1, 1435 / 15 + 1));
    // Index and across come first; false with a share of 0 draws no first-column band, position 1
    // places the page number, and the true draws as for printing, with filled areas.
    TablePreview::DrawTablePage(surface, index, across, false, 1, 0, true, 0);
    const auto fills = surface.ops(Kind::FilledBox);
    QCOMPARE(fills.size(), 1);
    const double pw = surface.width();
    // The full table width is 93 % of the surface width, rounded: with 970 / 15 + 1 = 65 pixels,
    // 0.93 × 65 = 60.45 rounds to 60, so the second sheet at 1.5 must fill 30 within half a pixel.
    const double w0 = qRound(0.93 * pw);
    QVERIFY(qAbs((fills[0].p2.x() - fills[0].p1.x()) - share * w0) <= 0.5);
    // The table area is filled light grey.
    QCOMPARE(fills[0].colour, Surface::rgb(0xC0, 0xC0, 0xC0));
}

void tst_TablePreview::notPrinting()
{
    RecordingSurface surface(QSize(65, 96));
    // With the band on at a quarter share and printing off, the areas are outlined, not filled.
    TablePreview::DrawTablePage(surface, 0, 1, true, 1, 0.25, false, 0);
    QVERIFY(surface.ops(Kind::FilledBox).isEmpty());
    QCOMPARE(surface.ops(Kind::Box).size(), 2); // table area and first-column band, outlined
    RecordingSurface printing(QSize(65, 96));
    TablePreview::DrawTablePage(printing, 0, 1, true, 1, 0.25, true, 0);
    // The same page drawn for printing fills both areas instead.
    QCOMPARE(printing.ops(Kind::FilledBox).size(), 2);
}

void tst_TablePreview::marks_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("numberAtLeft");
    QTest::addColumn<bool>("numberAtTop");
    QTest::addColumn<bool>("studyAtLeft");
    // Position codes: 0 bottom left, 1 bottom right, 3 top left, 4 top right; the study name keeps
    // to the left except when the page number takes the top left.
    QTest::newRow("bottom left") << 0 << true << false << true;
    QTest::newRow("bottom right") << 1 << false << false << true;
    QTest::newRow("top left") << 3 << true << true << false;
    QTest::newRow("top right") << 4 << false << true << true;
}

void tst_TablePreview::marks()
{
    QFETCH(int, position);
    QFETCH(bool, numberAtLeft);
    QFETCH(bool, numberAtTop);
    QFETCH(bool, studyAtLeft);
    RecordingSurface surface(QSize(65, 96));
    TablePreview::DrawTablePage(surface, 0, 1, false, position, 0, true, 0);
    const auto texts = surface.ops(Kind::Text);
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts[0].text, QStringLiteral("#"));
    // The left edge is 5 % of the width, rounded: 0.05 × 65 = 3.25, so x is 3.
    const double L = qRound(0.05 * surface.width());
    QCOMPARE(texts[0].p1.x() == L, numberAtLeft);
    // Marks at the top sit at y 0.
    QCOMPARE(texts[0].p1.y() == 0, numberAtTop);
    QCOMPARE(texts[1].text, QStringLiteral("Study"));
    QCOMPARE(texts[1].p1.x() == L, studyAtLeft);
    QCOMPARE(texts[1].font.name, QStringLiteral("Small Fonts"));
    // Page numbers off: no "#".
    RecordingSurface none(QSize(65, 96));
    // Position −1 turns page numbers off, leaving only the study mark.
    TablePreview::DrawTablePage(none, 0, 1, false, -1, 0, true, 0);
    QCOMPARE(none.ops(Kind::Text).size(), 1);
}

QTEST_GUILESS_MAIN(tst_TablePreview)
#include "tst_TablePreview.moc"
