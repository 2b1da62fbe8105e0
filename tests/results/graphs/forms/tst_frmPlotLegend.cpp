// Tests of the legend window that nothing opens: its place from the setting,
// the smallest size it keeps with the list and buttons following, the setting
// it writes, and the numbered lines of a graph's time-axis labels.
#include "GraphFixture.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/forms/Twips.h"
#include "results/graphs/GraphIndex.h"
#include "results/graphs/forms/frmPlotLegend.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

QString storedPosition()
{
    // Reads the Plots/LegendPos setting as text, empty when it was never stored.
    return INISettings::ReadINIValue(
        QStringLiteral("Plots"), QStringLiteral("LegendPos"), QString(), 11)
        .toString();
}

} // namespace

// init resets the work folder and points the user data folder at it before each test.
class tst_frmPlotLegend : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void placement_data();
    void placement();
    void smallestSize();
    void labelLines();

private:
    WorkFolder work;
};

void tst_frmPlotLegend::initTestCase()
{
    TestEnvironment::init();
}

void tst_frmPlotLegend::init()
{
    QVERIFY(work.reset());
    ProgramState::Current().userDataFolder = work.folder();
}

void tst_frmPlotLegend::placement_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QRect>("place"); // twips; width 0: the default size, placed over the owner
    QTest::newRow("never stored") << QString() << QRect(0, 0, 0, 0);
    QTest::newRow("all zero") << QStringLiteral("0,0,0,0") << QRect(0, 0, 0, 0);
    // A single zero among the four values counts as not stored, even when the others are set.
    QTest::newRow("one zero") << QStringLiteral("100,0,3000,2500") << QRect(0, 0, 0, 0);
    QTest::newRow("as stored") << QStringLiteral("100,200,3000,2500")
                               << QRect(100, 200, 3000, 2500);
}

void tst_frmPlotLegend::placement()
{
    QFETCH(QString, stored);
    QFETCH(QRect, place);
    INISettings::SaveINISetting(QStringLiteral("Plots"), QStringLiteral("LegendPos"), stored);
    frmPlotLegend legend;
    // The default size is 3500 by 4000 twips.
    if (place.width() == 0) {
        QCOMPARE(legend.size(), Twips::toPixels(3500, 4000));
    } else {
        // The four-argument toPixels gives a rectangle; only its top-left is compared with the
        // position.
        QCOMPARE(legend.pos(), Twips::toPixels(place.x(), place.y(), 0, 0).topLeft());
        QCOMPARE(legend.size(), Twips::toPixels(place.width(), place.height()));
    }
}

void tst_frmPlotLegend::smallestSize()
{
    INISettings::SaveINISetting(
        QStringLiteral("Plots"), QStringLiteral("LegendPos"), QStringLiteral("150,300,3000,2550"));
    frmPlotLegend legend;
    legend.show();
    // 1000 by 1000 twips is below the minimum, so the legend stays at 2295 by 1860 twips.
    legend.resize(Twips::toPixels(1000, 1000));
    QCOMPARE(legend.size(), Twips::toPixels(2295, 1860));
    const int h = legend.height();
    // The list fills the width less 240 twips and the height less 1000 twips. Both buttons sit 850
    // twips above the bottom, and Help sits 1155 twips from the right edge.
    QCOMPARE(legend.lstLegend->size(),
        QSize(legend.width() - Twips::toPixelsX(240), h - Twips::toPixelsY(1000)));
    QCOMPARE(legend.cmdClose->y(), h - Twips::toPixelsY(850));
    QCOMPARE(legend.cmdHelp->y(), h - Twips::toPixelsY(850));
    QCOMPARE(legend.cmdHelp->x(), legend.width() - Twips::toPixelsX(1155));
    // The place and the size it now has, in twips.
    const QStringList numbers = storedPosition().split(QLatin1Char(','));
    QCOMPARE(numbers.size(), 4);
    // Resizing must have written the setting. Each stored value equals the pixel value times twips
    // per pixel, compared exactly as a double.
    QCOMPARE(numbers[0].toDouble(), legend.x() * Twips::perPixelX());
    QCOMPARE(numbers[1].toDouble(), legend.y() * Twips::perPixelY());
    QCOMPARE(numbers[2].toDouble(), legend.width() * Twips::perPixelX());
    QCOMPARE(numbers[3].toDouble(), legend.height() * Twips::perPixelY());
}

void tst_frmPlotLegend::labelLines()
{
    // Points within 2019: a time axis of the months jan 2019 to jan 2020.
    GraphFixture::Record first, second;
    // The first record keeps its default points. The second's two points give 13 labels, because
    // both Januaries are listed: twelve months of 2019 plus January 2020.
    second.mainPoints = {GraphFixture::point(2019.2, 0.3, 1), GraphFixture::point(2019.6, 0.4, 1)};
    second.secondPoints = {GraphFixture::point(2019.2, 0, 1), GraphFixture::point(2019.6, 0, 1)};
    QVERIFY(GraphFixture::write(work.file("intra.plt"), first.lines() + second.lines()));
    GraphIndex index;
    int count = 0;
    // Rows are numbered from 1, so row 2 is the second record.
    QVERIFY(!BuildGraphIndex(work.file("intra.plt"), index, count));
    QCOMPARE(count, 2);

    frmPlotLegend legend;
    // The graph is named by file name alone; the user data folder supplies the directory.
    legend.setGraph(QStringLiteral("intra.plt"), index.row(2).Position);
    legend.Load_data();
    QStringList lines;
    for (int i = 0; i < legend.lstLegend->count(); ++i)
        lines << legend.lstLegend->item(i)->text();
    // Each line is the label's number, a dot and a tab, then the month.
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines.mid(0, 3),
        (QStringList {
            QStringLiteral("1.\tjan"), QStringLiteral("2.\tfeb"), QStringLiteral("3.\tmar")}));
    QCOMPARE(lines.last(), QStringLiteral("13.\tjan"));

    // A graph that cannot be read lists nothing.
    frmPlotLegend unread;
    // inter.plt is never written in this test, so nothing can be read at position 0.
    unread.setGraph(QStringLiteral("inter.plt"), 0);
    unread.Load_data();
    QCOMPARE(unread.lstLegend->count(), 0);
}

QTEST_MAIN(tst_frmPlotLegend)
#include "tst_frmPlotLegend.moc"
