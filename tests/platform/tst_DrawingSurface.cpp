// Tests of the drawing surface: coordinate systems, current position, text
// measures, primitives as recorded, and the image and paged-device back ends.
#include "platform/DrawingSurface.h"
#include "platform/ImageSurface.h"
#include "platform/PrinterSurface.h"
#include "platform/RecordingSurface.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

using namespace Surface;
using Kind = DrawOp::Kind;

// Each slot builds its own surface, so no state passes from one test to the next. RecordingSurface
// checks the numbers a surface computes, ImageSurface checks pixels, and PrinterSurface checks a
// two-page PDF.
class tst_DrawingSurface : public QObject {
    Q_OBJECT

private slots:
    void colours_data();
    void colours();
    void mapping_data();
    void mapping();
    void fixedModesFollowTheDevice();
    void zeroExtentMapsWithoutDividing();
    void printMovesThePosition_data();
    void printMovesThePosition();
    void primitivesCarryStateAndMovePosition();
    void imagePaintsPrimitivesWhereTheScalePutsThem();
    void imageDrawsTextAndRotatedText();
    void imageMeasuresEachFontAsAFreshMetricsWould();
    void pagedDevicePrints();
};

void tst_DrawingSurface::colours_data()
{
    // value is the packed integer colour and colour is the QColor it must convert to. Rows with a
    // negative value are converted one way only.
    QTest::addColumn<qint32>("value");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("red in the low byte") << qint32(255) << QColor(255, 0, 0);
    // 16711680 is 0xFF0000. 255 in the third byte lands in blue, just as 255 in the low byte lands
    // in red in the row above.
    QTest::newRow("blue in the third byte") << qint32(16711680) << QColor(0, 0, 255);
    // 12632256 is 0xC0C0C0, the same 192 in each of the three low bytes.
    QTest::newRow("light grey") << qint32(12632256) << QColor(192, 192, 192);
    // 0x80000012 has its top bit set, so as a qint32 it is negative. Its expected colour comes
    // from the running application's palette, not from its bytes.
    QTest::newRow("system button text")
        << qint32(0x80000012) << QGuiApplication::palette().color(QPalette::ButtonText);
}

void tst_DrawingSurface::colours()
{
    QFETCH(qint32, value);
    QFETCH(QColor, colour);
    QCOMPARE(toQColor(value), colour);
    // Negative values name palette entries, and a QColor cannot be turned back into one, so the
    // round trip is checked only for values of zero or more.
    if (value >= 0)
        QCOMPARE(fromQColor(colour), value);
}

void tst_DrawingSurface::mapping_data()
{
    // A 200 x 100 pixel device at 96 DPI (3000 x 1500 twips).
    QTest::addColumn<QList<double>>("scale"); // x1, y1, x2, y2; empty: twips
    QTest::addColumn<QPointF>("user");
    QTest::addColumn<QPointF>("device");
    QTest::addColumn<double>("unitsPerPixelY");
    // With no scale set, the surface works in twips: 1440 / 96 = 15 twips a pixel, so (1500, 750)
    // maps to (100, 50) and each pixel down adds 15.
    QTest::newRow("twips") << QList<double>() << QPointF(1500, 750) << QPointF(100, 50) << 15.0;
    // scale(0, 1, 1, 0) puts y = 1 at the top. x is 0.25 * 200 = 50, y is (1 - 0.75) * 100 = 25,
    // and one pixel down is (0 - 1) / 100 = -0.01.
    QTest::newRow("unit square, upward y")
        << QList<double> {0, 1, 1, 0} << QPointF(0.25, 0.75) << QPointF(50, 25) << -0.01;
    // The user point is the corner (x1, y2), the bottom-left, so it lands at device (0, 100). Each
    // pixel of y is (-0.32 - 1.4) / 100 = -0.0172.
    QTest::newRow("graph scale with margins")
        << QList<double> {-0.22, 1.4, 1.1, -0.32} << QPointF(-0.22, -0.32) << QPointF(0, 100)
        << -0.0172;
}

void tst_DrawingSurface::mapping()
{
    QFETCH(QList<double>, scale);
    QFETCH(QPointF, user);
    QFETCH(QPointF, device);
    QFETCH(double, unitsPerPixelY);
    RecordingSurface s(QSize(200, 100));
    // An empty list leaves the default twips scale in force.
    if (!scale.isEmpty())
        s.scale(scale[0], scale[1], scale[2], scale[3]);
    // width() and height() report the device in twips, 200 * 15 and 100 * 15, whatever user scale
    // is set.
    QCOMPARE(s.width(), 3000.0);
    QCOMPARE(s.height(), 1500.0);
    const QPointF d = s.toDevice(user.x(), user.y());
    // A tolerance is used instead of QCOMPARE because the graph row's factors are not exact in
    // binary.
    QVERIFY(qAbs(d.x() - device.x()) < 1e-9 && qAbs(d.y() - device.y()) < 1e-9);
    // Mapping back must give the user point again, so fromDevice has to undo toDevice on every
    // row.
    const QPointF back = s.fromDevice(d.x(), d.y());
    QVERIFY(qAbs(back.x() - user.x()) < 1e-9 && qAbs(back.y() - user.y()) < 1e-9);
    QVERIFY(qAbs(s.unitsPerPixelY() - unitsPerPixelY) < 1e-12);
}

void tst_DrawingSurface::fixedModesFollowTheDevice()
{
    RecordingSurface s(QSize(200, 100));
    // In Pixels mode the scale width is the device width in pixels.
    s.setScaleMode(ScaleMode::Pixels);
    QCOMPARE(s.scaleWidth(), 200.0);
    s.setScaleMode(ScaleMode::Inches);
    // In Inches mode the width is 3000 twips over 1440 twips an inch.
    QCOMPARE(s.scaleWidth(), 3000.0 / 1440.0);
    s.setScaleMode(ScaleMode::Twips);
    // In a fixed mode the scale follows the device: 400 pixels at 15 twips each is 6000.
    s.resize(QSize(400, 100));
    QCOMPARE(s.scaleWidth(), 6000.0);
    // A user scale keeps its numbers when the device grows; setting one of
    // them turns a fixed mode into a user scale from the numbers in force.
    s.setScaleTop(100);
    QCOMPARE(s.scaleMode(), ScaleMode::User);
    QCOMPARE(s.scaleWidth(), 6000.0);
    QCOMPARE(s.scaleTop(), 100.0);
    s.resize(QSize(800, 100));
    QCOMPARE(s.scaleWidth(), 6000.0);
}

void tst_DrawingSurface::zeroExtentMapsWithoutDividing()
{
    // This surface has no pixels and a scale of zero extent. Positions, units per pixel, text
    // widths and radii must all come out as zero rather than infinity or NaN.
    RecordingSurface s(QSize(0, 0));
    s.scale(0, 0, 0, 0);
    const QPointF d = s.toDevice(5, 5);
    QCOMPARE(d, QPointF(0, 0));
    QCOMPARE(s.unitsPerPixelX(), 0.0);
    QCOMPARE(s.textWidth(QStringLiteral("abc")), 0.0);
    s.circle(1, 1, 1);
    QCOMPARE(s.ops(Kind::Circle).first().deviceRadius, 0.0);
}

void tst_DrawingSurface::printMovesThePosition_data()
{
    QTest::addColumn<bool>("upward");
    QTest::addColumn<bool>("stayOnLine");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPointF>("after"); // current position afterwards
    // 12-point text at 96 DPI: 120 twips a character, 300 twips a line. On
    // the upward scale (0, 1)-(1, 0) over 200 x 100 pixels: 0.04 and -0.2.
    QTest::newRow("twips, next line") << false << false << "ab" << QPointF(0, 400);
    // Staying on the line moves x on by two 120-twip characters, 100 + 240 = 340, and leaves y at
    // 100.
    QTest::newRow("twips, stay") << false << true << "ab" << QPointF(340, 100);
    // Two lines move y down by 600, to 700, and x ends at 0.
    QTest::newRow("twips, two lines") << false << false << "ab\ncd" << QPointF(0, 700);
    // On the upward scale starting from (0.1, 0.5), the next line is 0.5 - 0.2 = 0.3 and x returns
    // to the scale's left edge, 0.
    QTest::newRow("upward, next line") << true << false << "ab" << QPointF(0, 0.3);
    // Two characters at 0.04 each move x from 0.1 to 0.18, and y stays at 0.5.
    QTest::newRow("upward, stay") << true << true << "ab" << QPointF(0.18, 0.5);
}

void tst_DrawingSurface::printMovesThePosition()
{
    QFETCH(bool, upward);
    QFETCH(bool, stayOnLine);
    QFETCH(QString, text);
    QFETCH(QPointF, after);
    RecordingSurface s(QSize(200, 100));
    // 12 points gives the fixed character and line sizes the rows are built on.
    s.setFontSize(12);
    if (upward) {
        s.scale(0, 1, 1, 0);
        s.setCurrentX(0.1);
        s.setCurrentY(0.5);
        // 0.08 is two characters at 0.04 each. The height is negative because y grows upward on
        // this scale.
        QVERIFY(qAbs(s.textWidth(QStringLiteral("ab")) - 0.08) < 1e-12);
        QVERIFY(qAbs(s.textHeight(QStringLiteral("ab")) + 0.2) < 1e-12);
    } else {
        s.setCurrentX(100);
        s.setCurrentY(100);
        QCOMPARE(s.textWidth(QStringLiteral("ab")), 240.0);
        // The height counts both lines of "ab\ncd": 2 * 300.
        QCOMPARE(s.textHeight(QStringLiteral("ab\ncd")), 600.0);
    }
    s.print(text, stayOnLine);
    QVERIFY2(qAbs(s.currentX() - after.x()) < 1e-9, qPrintable(QString::number(s.currentX())));
    QVERIFY2(qAbs(s.currentY() - after.y()) < 1e-9, qPrintable(QString::number(s.currentY())));
    const QList<DrawOp> texts = s.ops(Kind::Text);
    // print records one Text op per line, so the count is the number of newlines plus one.
    QCOMPARE(texts.size(), int(text.count(QLatin1Char('\n')) + 1));
    // The first op is placed where the position stood before print, not where it ends.
    QCOMPARE(texts.first().p1, upward ? QPointF(0.1, 0.5) : QPointF(100, 100));
}

void tst_DrawingSurface::primitivesCarryStateAndMovePosition()
{
    // 100 x 100 pixels with y upward, so user 0.5 is device 50 on both axes.
    RecordingSurface s(QSize(100, 100));
    s.scale(0, 1, 1, 0);
    s.setForeColor(rgb(0, 0, 255));
    s.setDrawWidth(3);
    s.setDrawStyle(DrawStyle::Dot);
    s.setFillStyle(FillStyle::DiagonalCross);
    // The ops below record these settings as they stand when each one is drawn, except where a
    // call passes its own colour.
    s.setFillColor(255);

    s.line(0, 0, 0.5, 0.5);
    QCOMPARE(QPointF(s.currentX(), s.currentY()), QPointF(0.5, 0.5));
    // The colour argument overrides the fore colour for this op, as ops[1] checks, while ops[0]
    // shows the fore colour used when none is passed.
    s.lineTo(1, 1, 65280);
    s.box(0.1, 0.9, 0.2, 0.8);
    s.filledBox(0.3, 0.9, 0.4, 0.8, 65535);
    s.circle(0.5, 0.5, 0.1);
    // The polygon takes integer points.
    s.polygon(QPolygon({QPoint(1, 1), QPoint(5, 1), QPoint(3, 4)}));
    // After all six calls the position equals the circle's centre, not the (1, 1) that lineTo
    // reached.
    QCOMPARE(QPointF(s.currentX(), s.currentY()), QPointF(0.5, 0.5));

    const QList<DrawOp>& ops = s.ops();
    // There is one op per call, in order: line, lineTo, box, filledBox, circle, polygon.
    QCOMPARE(ops.size(), 6);
    QCOMPARE(ops[0].colour, rgb(0, 0, 255));
    QCOMPARE(ops[0].drawWidth, 3);
    QCOMPARE(ops[0].drawStyle, DrawStyle::Dot);
    // The line's end, (0.5, 0.5), maps to (50, 50).
    QCOMPARE(ops[0].device2, QPointF(50, 50));
    QCOMPARE(ops[1].p1, QPointF(0.5, 0.5)); // from the current position
    QCOMPARE(ops[1].colour, 65280);
    QCOMPARE(ops[2].fillStyle, FillStyle::DiagonalCross); // outline fills by the style
    QCOMPARE(ops[2].fillColour, 255);
    QCOMPARE(ops[3].fillStyle, FillStyle::Solid); // filled box ignores it
    QCOMPARE(ops[3].fillColour, 65535);
    // A radius of 0.1 times 100 pixels a unit is 10.
    QCOMPARE(ops[4].deviceRadius, 10.0);
    QCOMPARE(ops[5].kind, Kind::Polygon);
    QCOMPARE(ops[5].devicePoints.size(), 3);
    // clear is recorded as an op of its own and sets the position back to the origin.
    s.clear();
    QCOMPARE(s.ops().last().kind, Kind::Clear);
    QCOMPARE(QPointF(s.currentX(), s.currentY()), QPointF(0, 0));
}

void tst_DrawingSurface::imagePaintsPrimitivesWhereTheScalePutsThem()
{
    // 96 DPI makes 15 twips a pixel, and a new image starts as white paper.
    ImageSurface s(QSize(100, 100), 96);
    QCOMPARE(s.twipsPerPixelX(), 15.0);
    QCOMPARE(s.image().pixelColor(50, 50), QColor(Qt::white));
    s.scale(0, 1, 1, 0); // upward y: the top-left quarter is x 0..0.5, y 0.5..1
    // Corners (0, 1) and (0.5, 0.5) cover pixels 0 to 50 on both axes. So (10, 10) is red, and
    // (90, 90), in the opposite quarter, stays white.
    s.filledBox(0, 1, 0.5, 0.5, rgb(255, 0, 0));
    QCOMPARE(s.image().pixelColor(10, 10), QColor(Qt::red));
    QCOMPARE(s.image().pixelColor(90, 90), QColor(Qt::white));

    // A hatched box: its inside holds both the hatch colour and the paper.
    s.setFillStyle(FillStyle::DiagonalCross);
    s.setFillColor(rgb(0, 0, 255));
    // The box spans x 0.5 to 1 and y 0 to 0.5, which is device pixels 50 to 100 both across and
    // down. Its outline is drawn black and its inside uses the fill style and fill colour.
    s.box(0.5, 0.5, 1, 0, rgb(0, 0, 0));
    int blue = 0, white = 0;
    // Sampling 60 to 89 stays inside the outline, so only hatch and paper pixels are counted.
    for (int y = 60; y < 90; ++y)
        for (int x = 60; x < 90; ++x) {
            const QColor c = s.image().pixelColor(x, y);
            blue += c == QColor(Qt::blue);
            white += c == QColor(Qt::white);
        }
    QVERIFY(blue > 0 && white > 0);
    // x 0.5 is pixel column 50, the box's left edge.
    QCOMPARE(s.image().pixelColor(50, 75), QColor(Qt::black)); // the outline

    // Resizing keeps the user scale and repaints the paper.
    s.resize(QSize(50, 50));
    QCOMPARE(s.image().size(), QSize(50, 50));
    // The scale (0, 1)-(1, 0) keeps its height of 0 - 1 after the resize.
    QCOMPARE(s.scaleHeight(), -1.0);
    QCOMPARE(s.image().pixelColor(5, 5), QColor(Qt::white));
}

void tst_DrawingSurface::imageDrawsTextAndRotatedText()
{
    // The default twips scale is in force, so print starts at the top-left origin.
    ImageSurface s(QSize(200, 200), 96);
    s.setFontSize(12);
    // The measures must grow with the text and be positive, so they come from real font metrics.
    QVERIFY(s.textWidth(QStringLiteral("WWW")) > s.textWidth(QStringLiteral("W")));
    QVERIFY(s.textHeight(QStringLiteral("W")) > 0);
    // Returns true if any pixel of the rectangle, edges included, is not paper white.
    auto inked = [&](QRect area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (s.image().pixelColor(x, y) != QColor(Qt::white))
                    return true;
        return false;
    };
    s.print(QStringLiteral("WWWW"));
    // Four 12-point characters printed from the origin ink the top-left strip, and the lower half
    // stays blank.
    QVERIFY(inked(QRect(0, 0, 60, 20)));
    QVERIFY(!inked(QRect(0, 100, 200, 100)));
    // Text turned a quarter anticlockwise runs upwards from its start.
    s.printRotated(QStringLiteral("WWWW"), 90, 100, 190);
    // Ink must lie in a narrow column beside x 100 above y 190, with none right of x 130, so the
    // text went up rather than across.
    QVERIFY(inked(QRect(100, 130, 25, 60)));
    QVERIFY(!inked(QRect(130, 100, 70, 100)));
}

void tst_DrawingSurface::imageMeasuresEachFontAsAFreshMetricsWould()
{
    // Metrics are kept per face, size and style: every change of any of them,
    // in any order and coming back to earlier fonts, must measure as new.
    ImageSurface s(QSize(200, 200), 96);
    // Mixed letters, spaces and digits, so that changes of face, size and weight show in the
    // width.
    const QString text = QStringLiteral("Wide Text 123");
    struct Step {
        const char* face;
        double size;
        bool bold, italic, underline;
    };
    // The steps change one attribute at a time from Arial 10 plain, then return to it and to Arial
    // 9.5 bold. A cache keyed on fewer than all five attributes would then give a stale measure.
    const Step steps[] = {{"Arial", 10, false, false, false}, {"Arial", 10, true, false, false},
        {"Arial", 9.5, true, false, false}, {"Courier", 10, false, false, false},
        {"Arial", 10, false, true, false}, {"Arial", 10, false, false, true},
        {"Arial", 10, false, false, false}, {"Courier", 20, false, false, false},
        {"Arial", 9.5, true, false, false}};
    // The second pass repeats every step on a fresh 150 x 150 image.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Step& step : steps) {
            s.setFontName(QString::fromLatin1(step.face));
            s.setFontSize(step.size);
            s.setFontBold(step.bold);
            s.setFontItalic(step.italic);
            // All five attributes are set at each step, so the surface's font equals the QFont
            // built below.
            s.setFontUnderline(step.underline);
            QFont font(QString::fromLatin1(step.face));
            font.setPointSizeF(step.size);
            font.setBold(step.bold);
            font.setItalic(step.italic);
            font.setUnderline(step.underline);
            // The surface must match metrics taken for the image as paint device, converted to
            // user units with the surface's own units per pixel. QCOMPARE on doubles allows only a
            // fuzzy difference.
            const QFontMetricsF fresh(QFont(font, &s.image()));
            QCOMPARE(s.textWidth(text), fresh.horizontalAdvance(text) * s.unitsPerPixelX());
            QCOMPARE(s.textHeight(text), fresh.height() * s.unitsPerPixelY());
        }
        // A new image is a new device: what was kept for the old one goes.
        s.resize(QSize(150, 150));
    }
}

void tst_DrawingSurface::pagedDevicePrints()
{
    // The temporary folder, and the PDF in it, are removed when dir is destroyed at the end of the
    // test.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    {
        QPdfWriter writer(path);
        writer.setResolution(600);
        QPainter painter(&writer);
        // The surface draws through the caller's painter and takes its size from the writer.
        PrinterSurface s(painter, writer);
        QVERIFY(s.isPrinter());
        // Twips of the printable area from the device's own resolution.
        QVERIFY(qAbs(s.width() - writer.width() * 1440.0 / 600) < 1);
        // y runs downward from (0, 0) at the top to (1, 1), so the box leaves a 10% margin on
        // every side.
        s.scale(0, 0, 1, 1);
        s.box(0.1, 0.1, 0.9, 0.9);
        s.setCurrentX(0.2);
        s.setCurrentY(0.2);
        s.print(QStringLiteral("Page one"));
        // The page break is made on the writer directly, and the surface keeps drawing through the
        // same painter onto the second page.
        writer.newPage();
        s.print(QStringLiteral("Page two"));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    QVERIFY(pdf.startsWith("%PDF"));
    // Two pages in the page tree show that newPage took effect and the second print landed on a
    // page of its own.
    QVERIFY(pdf.contains("/Count 2")); // two pages
}

QTEST_MAIN(tst_DrawingSurface)
#include "tst_DrawingSurface.moc"
