// Tests of text fitting on the recording surface, whose fixed metrics make a
// 10-character text at 10 points 1000 twips wide and 250 twips high.
#include "app/Textsize.h"
#include "platform/RecordingSurface.h"

#include <QTest>

// Every row of fitTextToBox_data runs twice: once here directly, and once in
// aSecondFitMeasuresNothing, which reuses the same rows through the fit cache.
class tst_Textsize : public QObject {
    Q_OBJECT

private slots:
    void fitTextToBox_data();
    void fitTextToBox();
    void aSecondFitMeasuresNothing_data();
    void aSecondFitMeasuresNothing();
    void aDifferentSurfaceIsFittedAfresh();
};

namespace {

// A recording surface that counts its measurements.
class CountingSurface : public RecordingSurface {
public:
    using RecordingSurface::RecordingSurface;
    // This is mutable because measureText is const. It counts every measurement, so a test can
    // tell a measured fit from one answered from memory.
    mutable int measured = 0;

protected:
    QSizeF measureText(const QString& line, const Surface::Font& font) const override
    {
        ++measured;
        return RecordingSurface::measureText(line, font);
    }
};

} // namespace

void tst_Textsize::fitTextToBox_data()
{
    QTest::addColumn<bool>("printer");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<double>("size");  // returned
    QTest::addColumn<QString>("face"); // the surface's face afterwards
    QTest::addColumn<double>("kept");  // the surface's size afterwards
    QTest::addColumn<bool>("bold");    // the surface's bold afterwards

    const QString arial = QStringLiteral("Arial"), small = QStringLiteral("Small Fonts");
    // A 2000 by 500 box is larger than the text's 1000 by 250 twips, so 10 points is returned
    // unchanged.
    QTest::newRow("fits: nothing changes")
        << false << 2000.0 << 500.0 << true << 10.0 << arial << 10.0 << true;
    // The negative box gives the same result as the row above, so only the magnitudes count.
    QTest::newRow("negative box taken as its size")
        << false << -2000.0 << -500.0 << true << 10.0 << arial << 10.0 << true;
    // 10, 9.5, 9.025, ... 5.1334, 4.8768: the first size that is 500 twips wide.
    QTest::newRow("twice too wide, kept")
        << false << 500.0 << 1000.0 << true << 4.876750 << small << 4.876750 << false;
    // The result is the same as in the row above, but with keep false the surface gets back Arial
    // at 10 points, bold.
    QTest::newRow("twice too wide, put back")
        << false << 500.0 << 1000.0 << false << 4.876750 << arial << 10.0 << true;
    // Half the 250-twip height is the same factor of two as the width case, so it stops at the
    // same step.
    QTest::newRow("twice too high")
        << false << 5000.0 << 125.0 << true << 4.876750 << small << 4.876750 << false;
    // 10 times 0.95 to the 7th is 6.983 points, or 698 twips, which is wider than 690. The next
    // step, 6.634, fits and is under 7 points, so the face becomes Small Fonts, not bold.
    QTest::newRow("just under 7 points switches the face")
        << false << 690.0 << 1000.0 << true << 6.634204 << small << 6.634204 << false;
    // 10 times 0.95 to the 6th is 7.351 points, or 735 twips, which fits in 740. Being over 7
    // points, it keeps Arial bold.
    QTest::newRow("just over 7 points keeps the face")
        << false << 740.0 << 1000.0 << true << 7.350919 << arial << 7.350919 << true;
    // 1.937 is 10 times 0.95 to the 32nd, the first step under 2 points. The 1-twip box is never
    // reached.
    QTest::newRow("screen stops at the first step under 2 points")
        << false << 1.0 << 1.0 << true << 1.937115 << small << 1.937115 << false;
    // A printer keeps shrinking to 0.1926, 10 times 0.95 to the 77th, the first step under 0.2
    // points.
    QTest::newRow("printer keeps its face down to 0.2 points")
        << true << 1.0 << 1.0 << true << 0.192627 << arial << 0.192627 << true;
    QTest::newRow("printer, put back")
        << true << 1.0 << 1.0 << false << 0.192627 << arial << 10.0 << true;
}

void tst_Textsize::fitTextToBox()
{
    QFETCH(bool, printer);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, keep);
    QFETCH(double, size);
    QFETCH(QString, face);
    QFETCH(double, kept);
    QFETCH(bool, bold);

    // The last argument marks the surface as a printer, which sets the lower size limit and
    // whether the face is switched.
    RecordingSurface surface(QSize(640, 480), 96, printer);
    surface.setFontName(QStringLiteral("Arial"));
    surface.setFontSize(10);
    surface.setFontBold(true);
    const double reached
        = Textsize::FitTextToBox(surface, QStringLiteral("ABCDEFGHIJ"), width, height, keep);
    // A tolerance is used because the sizes come from repeated multiplication by 0.95.
    QVERIFY2(std::abs(reached - size) < 1e-5, qPrintable(QString::number(reached)));
    QCOMPARE(surface.font().name, face);
    QVERIFY2(std::abs(surface.fontSize() - kept) < 1e-5,
        qPrintable(QString::number(surface.fontSize())));
    QCOMPARE(surface.font().bold, bold);
    QVERIFY(surface.ops().isEmpty()); // fitting measures, it never draws
}

// The same fit again is answered from memory and leaves the surface exactly
// as a measured fit would.
void tst_Textsize::aSecondFitMeasuresNothing_data()
{
    fitTextToBox_data();
}

void tst_Textsize::aSecondFitMeasuresNothing()
{
    QFETCH(bool, printer);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, keep);
    QFETCH(double, size);
    QFETCH(QString, face);
    QFETCH(double, kept);
    QFETCH(bool, bold);
    // The cache is emptied first, so round 0 must measure whatever earlier tests fitted.
    Textsize::ClearFitCache();
    for (int round = 0; round < 2; ++round) {
        // A new surface in each round makes the cache the only thing carried over, and resets the
        // count.
        CountingSurface surface(QSize(640, 480), 96, printer);
        surface.setFontName(QStringLiteral("Arial"));
        surface.setFontSize(10);
        surface.setFontBold(true);
        const double reached
            = Textsize::FitTextToBox(surface, QStringLiteral("ABCDEFGHIJ"), width, height, keep);
        QCOMPARE(surface.measured > 0, round == 0);
        QVERIFY(std::abs(reached - size) < 1e-5);
        QCOMPARE(surface.font().name, face);
        QVERIFY(std::abs(surface.fontSize() - kept) < 1e-5);
        QCOMPARE(surface.font().bold, bold);
    }
}

// Another resolution, other units, another font or box: measured again.
void tst_Textsize::aDifferentSurfaceIsFittedAfresh()
{
    Textsize::ClearFitCache();
    const QString text = QStringLiteral("ABCDEFGHIJ");
    // This surface is built without the printer argument.
    CountingSurface screen(QSize(640, 480), 96);
    screen.setFontSize(10);
    const double first = Textsize::FitTextToBox(screen, text, 500, 1000, false);
    CountingSurface sharper(QSize(640, 480), 192);
    sharper.setFontSize(10);
    // Doubling the resolution gives the same size in twips, yet the count shows resolution forms
    // part of what is remembered.
    QCOMPARE(Textsize::FitTextToBox(sharper, text, 500, 1000, false), first);
    QVERIFY(sharper.measured > 0); // same size in twips, but measured anew
    CountingSurface inches(QSize(640, 480), 96);
    inches.setScaleMode(Surface::ScaleMode::Inches);
    inches.setFontSize(10);
    // 500/1440 and 1000/1440 inches are the same box as 500 by 1000 twips, so only the change of
    // units forces the measurement.
    Textsize::FitTextToBox(inches, text, 500.0 / 1440, 1000.0 / 1440, false);
    QVERIFY(inches.measured > 0);
    CountingSurface bolder(QSize(640, 480), 96);
    bolder.setFontSize(10);
    bolder.setFontBold(true);
    Textsize::FitTextToBox(bolder, text, 500, 1000, false);
    QVERIFY(bolder.measured > 0);
    // This surface matches the first one in resolution, units and font, and its box has the same
    // magnitudes.
    CountingSurface again(QSize(640, 480), 96);
    again.setFontSize(10);
    Textsize::FitTextToBox(again, text, -500, -1000, false); // signs ignored: remembered
    QCOMPARE(again.measured, 0);
}

QTEST_GUILESS_MAIN(tst_Textsize)
#include "tst_Textsize.moc"
