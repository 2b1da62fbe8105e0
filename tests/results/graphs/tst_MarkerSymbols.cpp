// Tests of marker symbols: the code table, the frame's ratio and device
// points, state kept across a call, and every shape drawn into one sheet that
// is compared with a reference image.
#include "platform/DrawingSurface.h"
#include "platform/ImageSurface.h"
#include "platform/RecordingSurface.h"
#include "results/graphs/MarkerSymbols.h"

#include <QTest>

using namespace Surface;
using Kind = DrawOp::Kind;
using RenderGraph::DrawSymbol;

// Qt Test case for DrawSymbol and ScalePoint on recording and image surfaces.
class tst_MarkerSymbols : public QObject {
    Q_OBJECT

private slots:
    void codes_data();
    void codes();
    void scalePointRoundsHalfToEven();
    void triangleStaysUpright_data();
    void triangleStaysUpright();
    void partsAndFillStyles();
    void stateKept();
    void zeroExtentDrawsNothing();
    void sheetMatchesReference();
};

void tst_MarkerSymbols::codes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("first"); // kind of the first primitive, "" none
    QTest::addColumn<double>("extent"); // circle radius or box half-width

    QTest::newRow("-1 draws nothing") << -1 << "" << 0.0;
    // Codes without a class (below 256) and all of 0-255 here draw a circle of radius equal to the
    // size, 100.
    for (int code : {0, 80, 99, 101, 255})
        QTest::addRow("%d plain circle", code) << code << "circle" << 100.0;
    // A code is class x 256 + shape: class 5 keeps the size 100, while class 7 scales it to 150.
    QTest::newRow("class 5 of 80") << 5 * 256 + 80 << "circle" << 100.0;
    QTest::newRow("class 7 of 0") << 7 * 256 << "circle" << 150.0;
    QTest::newRow("-2") << -2 << "circle" << 100.0;
    QTest::newRow("-32768") << -32768 << "circle" << 100.0;
    // Class 1 multiplies by 0.333f, so the half-width is 33.3; a true third (33.333) would miss
    // the 1e-3 tolerance.
    QTest::newRow("class 1 is 0.333, not a third") << 1 * 256 + 1 << "box" << double(100 * 0.333f);
    QTest::newRow("class 10 leaves the size") << 10 * 256 + 1 << "box" << 100.0;
    QTest::newRow("class 127 leaves the size") << 127 * 256 + 1 << "box" << 100.0;
}

void tst_MarkerSymbols::codes()
{
    QFETCH(int, code);
    QFETCH(QString, first);
    QFETCH(double, extent);
    RecordingSurface s(QSize(200, 200)); // twips: 3000 x 3000, ratio 1
    // Centre (1000, 1000), colour 255, size 100, all in twips.
    DrawSymbol(s, 1000, 1000, code, 255, 100);
    if (first.isEmpty()) {
        QVERIFY(s.ops().isEmpty());
        return;
    }
    QVERIFY(!s.ops().isEmpty());
    const DrawOp& op = s.ops().first();
    if (first == QLatin1String("circle")) {
        QCOMPARE(op.kind, Kind::Circle);
        QVERIFY(qAbs(op.radius - extent) < 1e-3);
        QCOMPARE(op.p1, QPointF(1000, 1000));
    } else {
        QCOMPARE(op.kind, Kind::Box);
        // The right edge p2.x lies one extent right of the centre, and the top edge p1.y one
        // extent above it since twips grow downward.
        QVERIFY(qAbs(op.p2.x() - 1000 - extent) < 1e-3);
        QVERIFY(qAbs(op.p1.y() - 1000 + extent) < 1e-3); // (-1, +1) is above
    }
    QCOMPARE(op.colour, 255);
}

void tst_MarkerSymbols::scalePointRoundsHalfToEven()
{
    using RenderGraph::ScalePoint;
    // Halves round to even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2, and 0.25 on a 0-10 range is
    // 2.5, giving 2.
    QCOMPARE(ScalePoint(2.5, 3.5, 0, 1, 0, 1, 0, 1, 0, 1), QPoint(2, 4));
    QCOMPARE(ScalePoint(-2.5, 0.25, 0, 1, 0, 1, 0, 1, 0, 10), QPoint(-2, 2));
    // The centre of a unit range lands on pixel 100 of 200 across and 50 of 100 down.
    QCOMPARE(ScalePoint(0.5, 0.5, 0, 1, 1, -1, 0, 200, 0, 100), QPoint(100, 50));
}

void tst_MarkerSymbols::triangleStaysUpright_data()
{
    QTest::addColumn<bool>("upward");
    QTest::newRow("twips, y down") << false;
    QTest::newRow("user scale, y up") << true;
}

void tst_MarkerSymbols::triangleStaysUpright()
{
    QFETCH(bool, upward);
    RecordingSurface s(QSize(200, 100));
    // 200 x 100 pixels is 3000 x 1500 twips, so the centre 1500, 750 is pixel 100, 50 and a size
    // of 150 twips is 10 pixels.
    double x = 1500, y = 750, size = 150;
    if (upward) {
        s.scale(0, 1, 1, 0);
        // On the user scale 0.05 is 10 pixels across but only 5 down, yet the checks below expect
        // 20 both ways, so the frame's ratio must be applied.
        x = 0.5, y = 0.5, size = 0.05;
    }
    DrawSymbol(s, x, y, 2, 0, float(size));
    const QList<DrawOp> polygons = s.ops(Kind::Polygon);
    QCOMPARE(polygons.size(), 1);
    const QPolygon p = polygons.first().devicePoints;
    QCOMPARE(p.size(), 3);
    QVERIFY(p[0].y() < p[1].y()); // apex above the base on the device
    QCOMPARE(p[1].y(), p[2].y());
    QCOMPARE(p[0].x(), 100);
    // A side of 2s: 20 pixels wide, and as tall on the device.
    QCOMPARE(p[2].x() - p[1].x(), 20);
    QCOMPARE(p[1].y() - p[0].y(), 20);
}

void tst_MarkerSymbols::partsAndFillStyles()
{
    RecordingSurface s(QSize(200, 200));
    // Code 13 draws an inner circle at half the size, painted, then the outer circle at the full
    // size, left open.
    DrawSymbol(s, 1000, 1000, 13, 255, 100);
    QList<DrawOp> ops = s.ops();
    QCOMPARE(ops.size(), 2);
    QCOMPARE(ops[0].fillStyle, FillStyle::Solid); // inner circle painted
    QCOMPARE(ops[0].radius, 50.0);
    QCOMPARE(ops[1].fillStyle, FillStyle::Transparent); // outer circle open
    QCOMPARE(ops[1].radius, 100.0);

    s.forget();
    DrawSymbol(s, 1000, 1000, 16, 255, 100);
    ops = s.ops();
    QCOMPARE(ops[0].kind, Kind::FilledBox); // solid though the fill style is transparent
    QCOMPARE(ops[0].fillStyle, FillStyle::Solid);
    QCOMPARE(ops[1].kind, Kind::Box);
    QCOMPARE(ops[1].fillStyle, FillStyle::Transparent);

    s.forget();
    // The width set here must not reach the symbol, which draws at width 2, and must be restored
    // afterwards.
    s.setDrawWidth(3);
    DrawSymbol(s, 1000, 1000, 100, 255, 100);
    ops = s.ops();
    QCOMPARE(ops.size(), 2);
    QCOMPARE(ops[0].kind, Kind::FilledBox);
    QCOMPARE(ops[0].colour, 255);
    QCOMPARE(ops[0].drawWidth, 2);
    QCOMPARE(ops[1].kind, Kind::Box);
    QCOMPARE(ops[1].colour, 0); // black border whatever the colour
    QCOMPARE(ops[1].drawWidth, 2);
    QCOMPARE(s.drawWidth(), 3);
}

void tst_MarkerSymbols::stateKept()
{
    RecordingSurface s(QSize(200, 100));
    // Values that differ from the colour 255 passed to DrawSymbol, so any change left behind would
    // show.
    s.setFillColor(123);
    s.setForeColor(456);
    s.setFillStyle(FillStyle::DiagonalCross);
    // -1 is included so that even a call that draws nothing is checked for leftover state.
    for (int shape : {1, 13, 21, 53, 100, -1}) {
        DrawSymbol(s, 1500, 750, shape, 255, 100);
        QCOMPARE(s.fillColor(), 123);
        QCOMPARE(s.foreColor(), 456);
        QCOMPARE(s.fillStyle(), FillStyle::DiagonalCross);
    }
    // A twips surface comes back as a user scale with the same numbers.
    QCOMPARE(s.scaleMode(), ScaleMode::User);
    QCOMPARE(s.scaleWidth(), 3000.0);
    QCOMPARE(s.scaleHeight(), 1500.0);
}

void tst_MarkerSymbols::zeroExtentDrawsNothing()
{
    // A surface with no pixels draws nothing and keeps its fill style.
    RecordingSurface s(QSize(0, 0));
    s.setFillStyle(FillStyle::Solid);
    DrawSymbol(s, 0, 0, 53, 255, 1);
    QVERIFY(s.ops().isEmpty());
    QCOMPARE(s.fillStyle(), FillStyle::Solid);
    // Width but no height: nothing is drawn there either.
    RecordingSurface flat(QSize(100, 100));
    flat.scale(0, 0, 1, 0); // no height
    DrawSymbol(flat, 0.5, 0, 21, 255, 0.1f);
    QVERIFY(flat.ops().isEmpty());
}

void tst_MarkerSymbols::sheetMatchesReference()
{
    // Shapes 0 to 79 and 100, ten to a row, on an upward unit-cell scale.
    constexpr int cell = 40, columns = 10, rows = 9;
    ImageSurface sheet(QSize(columns * cell, rows * cell), 96);
    sheet.scale(0, rows, columns, 0);
    const qint32 colours[] = {rgb(200, 0, 0), rgb(0, 120, 0), rgb(0, 0, 200)};
    // 81 cells: shapes 0-79, then code 100 in cell 80, the first of the ninth row.
    for (int shape = 0; shape <= 80; ++shape) {
        const int code = shape == 80 ? 100 : shape;
        // Cells are one unit each on the upward scale, so a row counted from the top becomes rows
        // - row - 0.5 as a centre.
        const double x = shape % columns + 0.5, y = rows - shape / columns - 0.5;
        DrawSymbol(sheet, x, y, code, colours[shape % 3], 0.35f);
    }
    const QImage image = sheet.image().convertToFormat(QImage::Format_RGB32);
    const QString reference = QStringLiteral(VIGITRAX_TEST_DATA "/markers.png");
    // Setting the variable saves the current image as the reference before it is compared, so that
    // run matches itself.
    if (qEnvironmentVariableIsSet("VIGITRAX_WRITE_REFERENCE"))
        QVERIFY(image.save(reference));
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(expected.size(), image.size());
    // Anti-aliased circle edges may differ a little between Qt builds.
    int differing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor a = image.pixelColor(x, y), b = expected.pixelColor(x, y);
            // A pixel counts as different when its summed channel difference exceeds 96.
            if (qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue())
                > 96)
                ++differing;
        }
    // The sheet has 400 x 360 = 144000 pixels, so fewer than 720 may differ.
    QVERIFY2(differing < image.width() * image.height() / 200,
        qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
}

QTEST_MAIN(tst_MarkerSymbols)
#include "tst_MarkerSymbols.moc"
