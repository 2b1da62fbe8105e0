// Tests of text fitting on the recording surface, whose fixed metrics make a
// 10-character text at 10 points 1000 twips wide and 250 twips high.
#include "RecordingSurface.h"
#include "Textsize.h"

#include <QTest>

class tst_Textsize : public QObject {
    Q_OBJECT

private slots:
    void fitTextToBox_data();
    void fitTextToBox();
};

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
    QTest::newRow("fits: nothing changes")
        << false << 2000.0 << 500.0 << true << 10.0 << arial << 10.0 << true;
    QTest::newRow("negative box taken as its size")
        << false << -2000.0 << -500.0 << true << 10.0 << arial << 10.0 << true;
    // 10, 9.5, 9.025, ... 5.1334, 4.8768: the first size that is 500 twips wide.
    QTest::newRow("twice too wide, kept")
        << false << 500.0 << 1000.0 << true << 4.876750 << small << 4.876750 << false;
    QTest::newRow("twice too wide, put back")
        << false << 500.0 << 1000.0 << false << 4.876750 << arial << 10.0 << true;
    QTest::newRow("twice too high")
        << false << 5000.0 << 125.0 << true << 4.876750 << small << 4.876750 << false;
    QTest::newRow("just under 7 points switches the face")
        << false << 690.0 << 1000.0 << true << 6.634204 << small << 6.634204 << false;
    QTest::newRow("just over 7 points keeps the face")
        << false << 740.0 << 1000.0 << true << 7.350919 << arial << 7.350919 << true;
    QTest::newRow("screen stops at the first step under 2 points")
        << false << 1.0 << 1.0 << true << 1.937115 << small << 1.937115 << false;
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

    RecordingSurface surface(QSize(640, 480), 96, printer);
    surface.setFontName(QStringLiteral("Arial"));
    surface.setFontSize(10);
    surface.setFontBold(true);
    const double reached
        = Textsize::FitTextToBox(surface, QStringLiteral("ABCDEFGHIJ"), width, height, keep);
    QVERIFY2(std::abs(reached - size) < 1e-5, qPrintable(QString::number(reached)));
    QCOMPARE(surface.font().name, face);
    QVERIFY2(std::abs(surface.fontSize() - kept) < 1e-5,
        qPrintable(QString::number(surface.fontSize())));
    QCOMPARE(surface.font().bold, bold);
    QVERIFY(surface.ops().isEmpty()); // fitting measures, it never draws
}

QTEST_GUILESS_MAIN(tst_Textsize)
#include "tst_Textsize.moc"
