// Tests of turned text, scalable faces, the stand-in for "Small Fonts" and the
// twips per unit of each scale mode.
#include "TestEnvironment.h"
#include "app/GraphicsUtils.h"
#include "platform/ImageSurface.h"
#include "platform/RecordingSurface.h"

#include <QFont>
#include <QFontInfo>
#include <QTest>

class tst_GraphicsUtils : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    // Clears the printer function after each test so the 600 by 300 dpi printer set in
    // twipsPerUnit cannot reach the test that expects no printer.
    void cleanup() { GraphicsUtils::SetPrinterTwipsPerPixel({}); }

    void twipsPerUnit_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("across");
        QTest::addColumn<double>("down");
        // Points are 1440 / 72 = 20 twips and millimetres 567 / 10 = 56.7 twips; the unknown mode
        // 9 gives 1, the same as user and twips.
        QTest::newRow("user") << 0 << 1.0 << 1.0;
        QTest::newRow("twips") << 1 << 1.0 << 1.0;
        QTest::newRow("points") << 2 << 20.0 << 20.0;
        // The printer function returns twips per pixel directly: 1440 / 600 = 2.4 across and 1440
        // / 300 = 4.8 down, and mode 3 returns those values unchanged.
        QTest::newRow("pixels: the printer's") << 3 << 2.4 << 4.8;
        QTest::newRow("characters") << 4 << 120.0 << 240.0;
        QTest::newRow("inches") << 5 << 1440.0 << 1440.0;
        QTest::newRow("millimetres") << 6 << 56.7 << 56.7;
        QTest::newRow("centimetres") << 7 << 567.0 << 567.0;
        QTest::newRow("unknown") << 9 << 1.0 << 1.0;
    }
    void twipsPerUnit()
    {
        QFETCH(int, mode);
        QFETCH(double, across);
        QFETCH(double, down);
        // A printer of 600 by 300 dots per inch.
        GraphicsUtils::SetPrinterTwipsPerPixel([] { return QSizeF(2.4, 4.8); });
        QCOMPARE(GraphicsUtils::TwipsPerUnitX(mode), across);
        QCOMPARE(GraphicsUtils::TwipsPerUnitY(mode), down);
    }

    // With the printer function cleared, mode 3 gives 1.2 twips per pixel both ways, which is 1440
    // / 1.2 = 1200 dots per inch.
    void pixelsWithoutAPrinterLayerAreThePdfPrinters()
    {
        QCOMPARE(GraphicsUtils::TwipsPerUnitX(3), 1.2);
        QCOMPARE(GraphicsUtils::TwipsPerUnitY(3), 1.2);
    }

    void rotatedTextAtAnyAngle_data()
    {
        QTest::addColumn<double>("angle");
        QTest::newRow("upright") << 0.0;
        QTest::newRow("vertical axis title") << 90.0;
        QTest::newRow("clockwise") << -45.0;
        // An angle past a full turn is recorded as given and is not reduced to 90, because the
        // check compares the op's angle with the input.
        QTest::newRow("more than a turn") << 450.0;
    }
    void rotatedTextAtAnyAngle()
    {
        QFETCH(double, angle);
        RecordingSurface surface;
        surface.setFontName(QStringLiteral("Arial"));
        surface.setFontSize(12);
        surface.setForeColor(255);
        // The current position is set away from the draw point (40, 200), so the checks below show
        // that the text is placed by the given point and leaves the position unchanged.
        surface.setCurrentX(300);
        surface.setCurrentY(400);
        GraphicsUtils::DrawRotatedText(surface, QStringLiteral("Rate per 1000"), angle, 40, 200);
        const QList<Surface::DrawOp> ops = surface.ops(Surface::DrawOp::Kind::RotatedText);
        QCOMPARE(ops.size(), 1);
        QCOMPARE(ops.first().text, QStringLiteral("Rate per 1000"));
        QCOMPARE(ops.first().angle, angle);
        QCOMPARE(ops.first().devicePoints.value(0), QPoint(40, 200));
        QCOMPARE(ops.first().font.size, 12.0);
        QCOMPARE(ops.first().colour, 255);
        QCOMPARE(surface.currentX(), 300.0); // the position stays
        QCOMPARE(surface.currentY(), 400.0);
    }

    // The fonts the program draws with are outline faces, "Small Fonts" too
    // through its stand-in.
    void scalableFaces()
    {
        QVERIFY(GraphicsUtils::IsTrueTypeFont(QStringLiteral("DejaVu Sans")));
        ImageSurface surface(QSize(200, 100));
        surface.setFontName(QStringLiteral("Small Fonts"));
        // Measuring the text makes the surface resolve the named font before the face is checked.
        QVERIFY(surface.textWidth(QStringLiteral("abc")) > 0);
        QVERIFY(GraphicsUtils::IsTrueTypeFont(surface));
    }

    // Once a surface has drawn, "Small Fonts" names the first installed of its
    // narrow stand-ins.
    void smallFontsHasAStandIn()
    {
        ImageSurface surface(QSize(200, 100));
        surface.setFontName(QStringLiteral("Small Fonts"));
        surface.setFontSize(6);
        QVERIFY(surface.textWidth(QStringLiteral("abc")) > 0);
        const QStringList standIns = QFont::substitutes(QStringLiteral("Small Fonts"));
        QCOMPARE(
            standIns.value(0), QStringLiteral("dejavu sans condensed")); // Qt keeps them lower case
        const QString family = QFontInfo(QFont(QStringLiteral("Small Fonts"))).family();
        bool known = false;
        for (const QString& standIn : standIns)
            known = known || standIn.startsWith(family, Qt::CaseInsensitive);
        QVERIFY2(known, qPrintable(family));
    }
};

QTEST_MAIN(tst_GraphicsUtils)
#include "tst_GraphicsUtils.moc"
