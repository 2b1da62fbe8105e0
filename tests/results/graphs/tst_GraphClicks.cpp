// Tests of what a press on a graph window's pictures means: the regions of
// the graph, the value-axis cycle, the layer orders a legend entry selects and
// the legend's hit rows.
#include "results/graphs/GraphClicks.h"
#include "results/graphs/GraphColours.h"

#include <QTest>

using namespace GraphClicks;

// Both enums travel through QTest data columns and QFETCH, which hold values as QVariant, so each
// needs a metatype declaration.
Q_DECLARE_METATYPE(GraphClicks::PressRegion)
Q_DECLARE_METATYPE(GraphClicks::LayerColumn)

class tst_GraphClicks : public QObject {
    Q_OBJECT

private slots:
    void regions_data();
    void regions();
    void valueAxisCycle_data();
    void valueAxisCycle();
    void layerOrders_data();
    void layerOrders();
    void legendHits_data();
    void legendHits();
};

// Coordinates are in graph units, with the plot spanning 0 to 1 on both axes. The rows pin the
// borders: y below 0 is BelowTimeAxis at x 0.5 and at -0.1 alike. The time axis itself (y = 0) and
// x at or left of 0 with y at or above 0 count as the value-axis strip, even high up among the
// titles. The right margin and the space above the plot stay in the graph area.
void tst_GraphClicks::regions_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<PressRegion>("region");
    // Streams the values in addColumn order; a value of the wrong type or in the wrong place fails
    // at QFETCH when the test runs.
    const auto row = [](const char* name, double x, double y, PressRegion r) {
        QTest::newRow(name) << x << y << r;
    };
    row("inside the plot", 0.5, 0.5, PressRegion::GraphArea);
    row("titles above the plot", 0.5, 1.3, PressRegion::GraphArea);
    row("right margin", 1.04, 0.5, PressRegion::GraphArea);
    row("on the time axis right of the value axis", 0.5, 0, PressRegion::ValueAxisStrip);
    row("on the value axis above the time axis", 0, 0.5, PressRegion::ValueAxisStrip);
    row("the corner", 0, 0, PressRegion::ValueAxisStrip);
    row("value labels", -0.1, 0.5, PressRegion::ValueAxisStrip);
    row("left part of the titles", -0.2, 1.4, PressRegion::ValueAxisStrip);
    row("time labels", 0.5, -0.1, PressRegion::BelowTimeAxis);
    row("below, left of the value axis", -0.1, -0.1, PressRegion::BelowTimeAxis);
}

void tst_GraphClicks::regions()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(PressRegion, region);
    QCOMPARE(RegionOf(x, y), region);
}

// Stage 1 is log, stage 2 floating and stage 3 fixed, and each press moves one stage on, from 3
// back to 1.
void tst_GraphClicks::valueAxisCycle_data()
{
    QTest::addColumn<bool>("log");
    QTest::addColumn<bool>("floating");
    QTest::addColumn<int>("stage");
    QTest::addColumn<bool>("nextLog");
    QTest::addColumn<bool>("nextFloating");
    QTest::addColumn<int>("nextStage");
    // Stage 0 means no press yet, so the next state comes from the flags, log before floating: a
    // log axis moves to floating, a floating one to fixed and a plain one to log.
    QTest::newRow("fresh linear fixed -> log") << false << false << 0 << true << false << 1;
    QTest::newRow("fresh log -> floating") << true << false << 0 << false << true << 2;
    QTest::newRow("fresh floating -> fixed") << false << true << 0 << false << false << 3;
    QTest::newRow("log -> floating") << true << false << 1 << false << true << 2;
    // Once past 0, the stage decides alone: stage 1 moves to floating even with the log flag
    // already cleared.
    QTest::newRow("log stage, flag gone -> floating") << false << false << 1 << false << true << 2;
    QTest::newRow("floating -> fixed") << false << true << 2 << false << false << 3;
    QTest::newRow("fixed -> log") << false << false << 3 << true << false << 1;
    // Going from fixed to log sets log but leaves an existing floating flag as it is, so both
    // flags end up true.
    QTest::newRow("fixed with floating flag -> log, flag kept")
        << false << true << 3 << true << true << 1;
    // A stage outside 0 to 3 comes back unchanged, flags included.
    QTest::newRow("unknown stage stays") << false << false << 7 << false << false << 7;
}

void tst_GraphClicks::valueAxisCycle()
{
    QFETCH(bool, log);
    QFETCH(bool, floating);
    QFETCH(int, stage);
    QFETCH(bool, nextLog);
    QFETCH(bool, nextFloating);
    QFETCH(int, nextStage);
    // The braced values fill ValueAxis in the order log, floating, stage.
    const ValueAxis next = NextValueAxis({log, floating, stage});
    QCOMPARE(next.log, nextLog);
    QCOMPARE(next.floating, nextFloating);
    QCOMPARE(next.stage, nextStage);
}

// Read with the slot orders in tst_GraphDrawing's layerOrder rows, each result puts the pressed
// layer on top. For example, order 0 draws slots 2, 3, 4; a Rates press gives 1 (2, 4, 3), so the
// rates layer in slot 3 is drawn last, and a Limit press gives 4 (3, 4, 2).
void tst_GraphClicks::layerOrders_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("rates");
    QTest::addColumn<int>("limit");
    // Current order: after a click on the data series, after one on a limit.
    QTest::newRow("0 (the opening order)") << 0 << 1 << 4;
    QTest::newRow("1") << 1 << 1 << 3;
    QTest::newRow("2") << 2 << 2 << 3;
    QTest::newRow("3") << 3 << 2 << 3;
    QTest::newRow("4") << 4 << 2 << 4;
    QTest::newRow("5") << 5 << 1 << 4;
    QTest::newRow("6") << 6 << 1 << 4;
    // -1, 5 and 6 lie outside the six orders and give the same results as 0.
    QTest::newRow("-1") << -1 << 1 << 4;
}

void tst_GraphClicks::layerOrders()
{
    QFETCH(int, current);
    QFETCH(int, rates);
    QFETCH(int, limit);
    QCOMPARE(LayerOrderAfter(current, LayerColumn::Rates), rates);
    QCOMPARE(LayerOrderAfter(current, LayerColumn::Limit), limit);
    // A press on no entry returns the order unchanged, even the out-of-range -1.
    QCOMPARE(LayerOrderAfter(current, LayerColumn::None), current);
}

// A hit needs y strictly inside an entry row's text line, from its centre to centre + 20. Thus 951
// falls in row 10 (950 to 970), while 1000 lies between rows and misses.
void tst_GraphClicks::legendHits_data()
{
    // Rows of 100 units from 0: the centre of row i is 100 i - 50; text 20 high.
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("percentile");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("slot"); // -1: no hit
    QTest::addColumn<LayerColumn>("column");
    // Marks the rows that expect no hit; legendHits then checks only that LegendEntryAt returns
    // nothing.
    const int none = -1;
    using S = GraphColourTable;
    const auto row = [](const char* name, const char* file, int rows, bool percentile, double y,
                         int slot, LayerColumn column) {
        QTest::newRow(name) << QString::fromLatin1(file) << rows << percentile << y << slot
                            << column;
    };
    // Intra, 13 rows: entries in rows 10, 11, 12 (centres 950, 1050, 1150).
    row("intra background time", "intra.plt", 13, false, 951, S::BackgroundTime, LayerColumn::None);
    // Both ends of the text line miss: 1050.5 and 1069.5 hit row 11, while 1050 and 1070 give
    // nothing.
    row("intra rates just below the centre", "intra.plt", 13, false, 1050.5, S::Rates,
        LayerColumn::Rates);
    row("intra rates on the centre", "intra.plt", 13, false, 1050, none, LayerColumn::None);
    row("intra rates at centre + t", "intra.plt", 13, false, 1070, none, LayerColumn::None);
    row("intra rates just above centre + t", "intra.plt", 13, false, 1069.5, S::Rates,
        LayerColumn::Rates);
    // The upper-case file name still reads as the intra kind, so its limit row is found.
    row("intra limit", "INTRA.PLT", 13, false, 1160, S::Limit, LayerColumn::Limit);
    row("intra between entries", "intra.plt", 13, false, 1000, none, LayerColumn::None);
    row("intra last row is empty", "intra.plt", 13, false, 1260, none, LayerColumn::None);
    // Inter, 15 rows: base row 10, entries in rows 11, 12, 13 and 14.
    row("inter background time", "inter.plt", 15, false, 1060, S::BackgroundTime,
        LayerColumn::None);
    row("inter rates", "inter.plt", 15, false, 1160, S::Rates, LayerColumn::Rates);
    // The overall rate reports the Limit column, and the background time reports None in both
    // kinds.
    row("inter overall rate", "inter.plt", 15, false, 1260, S::OverallRate, LayerColumn::Limit);
    // Without a percentile line the overall rate is one text line high, 1250 to 1270, so 1275
    // misses.
    row("inter overall rate, one line only", "inter.plt", 15, false, 1275, none, LayerColumn::None);
    row("inter limit", "inter.plt", 15, false, 1360, S::Limit, LayerColumn::Limit);
    // With a percentile line the base row rises by the overflow (0.5 here) and
    // the overall rate is two lines high.
    row("inter overall rate, second line", "inter.plt", 15, true, 1225, S::OverallRate,
        LayerColumn::Limit);
    row("inter rates risen", "inter.plt", 15, true, 1110, S::Rates, LayerColumn::Rates);
    row("inter limit stays", "inter.plt", 15, true, 1360, S::Limit, LayerColumn::Limit);
    // plot3.plt is neither kind, so nothing in it is a legend entry; the empty file name with no
    // rows gives no hit either.
    row("another kind has no entries", "plot3.plt", 13, false, 1060, none, LayerColumn::None);
    row("no graph read yet", "", 0, false, 1060, none, LayerColumn::None);
}

void tst_GraphClicks::legendHits()
{
    QFETCH(QString, file);
    QFETCH(int, rows);
    QFETCH(bool, percentile);
    QFETCH(double, y);
    QFETCH(int, slot);
    QFETCH(LayerColumn, column);
    // Text height and overflow are the same in every row; only the kind, row count and percentile
    // flag vary.
    LegendLayout legend;
    legend.kind = GraphKindOf(file);
    legend.rows = rows;
    legend.textHeight = 20;
    legend.rowOverflow = 0.5;
    legend.percentile = percentile;
    // The row index is a double so rows shifted by the overflow still have a centre: row 11.5 maps
    // to 1100.
    legend.centreOf = [](double i) { return 100 * i - 50; };
    const std::optional<LegendHit> hit = LegendEntryAt(legend, y);
    // Where no hit is expected, the slot and column are not compared.
    QCOMPARE(hit.has_value(), slot != -1);
    if (hit) {
        QCOMPARE(hit->slot, slot);
        QCOMPARE(hit->column, column);
    }
}

QTEST_GUILESS_MAIN(tst_GraphClicks)
#include "tst_GraphClicks.moc"
