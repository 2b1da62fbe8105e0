// Tests of a whole result graph and its legend on the recording surface: the
// frame (background by status, time axis and caption, band, the labels of a
// logarithmic axis), the three layers and their order, the limit line
// and overall-rate band, and the legend rows.
#include "app/StringUtils.h"
#include "platform/RecordingSurface.h"
#include "results/graphs/AxisScaling.h"
#include "results/graphs/GraphColours.h"
#include "results/graphs/GraphDrawing.h"
#include "results/graphs/GraphLayers.h"
#include "results/graphs/GraphRecord.h"
#include "results/graphs/LegendPanel.h"

#include <QScopeGuard>
#include <QTest>

using namespace RenderGraph;
using namespace Surface;
using Kind = DrawOp::Kind;

namespace {

// Colour of slot i in these tests: distinct, never black or white.
qint32 slotColour(int i)
{
    // opsOf and firstIndexOf pick out a slot's drawing by this value alone.
    return rgb(10 + i, 20 + i, 30 + i);
}

// The table drawn with; unlike the live table's defaults, so a colour read
// from anywhere but the given table shows.
const GraphColourTable& colours()
{
    // Built once, on first use; all 11 slots, 0 to 10, take slotColour.
    static const GraphColourTable table = [] {
        GraphColourTable t;
        for (int i = 0; i < 11; ++i)
            t[i] = slotColour(i);
        return t;
    }();
    return table;
}

// An intra-drug graph: value labels 50 .. 0, two ticks with one row, three
// points of series 1 (plain circles), a limit at 0.5, a background band.
GraphRecord intraGraph()
{
    // Positions are in graph units, 0 to 1 across the plot. Every second-series value is 0, which
    // dataLayers relies on for an empty slot-4 layer. The background band spans x 0.1 to 0.6, the
    // right end timeAxis expects when there is more than one slot.
    GraphRecord g;
    g.PlotFile = QStringLiteral("intra.plt");
    g.Caption1 = QStringLiteral("HEADACHE");
    g.Caption2 = QStringLiteral("for drug ASPIRIN");
    g.ValueAxisTitle = QStringLiteral("AE Rate/1000");
    g.ValueLabels = {"50.", "40.", "30.", "20.", "10.", "0."};
    g.ValueLabelCount = 6;
    g.TickLabels = {"2019", "2020"};
    g.TickSubLabels = {"", ""};
    g.TickCount = 2;
    g.SeriesLabels = {"", "Detect"};
    g.SymbolTable[1] = {-1, 0};
    g.PointCount = 3;
    g.MainPoints = {{0, 0.2f, 1}, {0.5f, 0.4f, 1}, {1, 0.3f, 1}};
    g.SecondPoints = {{0, 0, 1}, {0.5f, 0, 1}, {1, 0, 1}};
    g.FirstPositiveIndex = 3;
    g.LimitLines[1] = {QString(), 0, 0.5f, 1, 0.5f};
    g.BackgroundLine = {QStringLiteral("Background"), 0.1f, 1, 0.6f, 1};
    g.DataLegendName = QStringLiteral("Rates");
    g.DisplayMax = 50;
    return g;
}

GraphRecord interGraph()
{
    // The same graph as an inter-drug file, plus an overall-rate line at y 0.1 across the plot,
    // which the limit layer turns into a band in slot 9.
    GraphRecord g = intraGraph();
    g.PlotFile = QStringLiteral("inter.plt");
    g.LimitLines[2] = {QString(), 0, 0.1f, 1, 0.1f}; // the overall rate
    return g;
}

// Keeps recording order, so the first element is the first matching op drawn.
QList<DrawOp> opsOf(const RecordingSurface& s, Kind kind, qint32 colour)
{
    QList<DrawOp> out;
    for (const DrawOp& op : s.ops(kind))
        if (op.colour == colour)
            out.append(op);
    return out;
}

// Text is skipped so that a caption drawn in a slot colour does not count as that layer's first
// drawing; -1 means the colour was never used.
int firstIndexOf(const RecordingSurface& s, qint32 colour)
{
    for (qsizetype i = 0; i < s.ops().size(); ++i)
        if (s.ops()[i].kind != Kind::Text && s.ops()[i].colour == colour)
            return int(i);
    return -1;
}

// Returns the first text op with exactly this text, or null; the tests read the pointer before the
// surface records anything more.
const DrawOp* textOp(const RecordingSurface& s, const QString& text)
{
    for (const DrawOp& op : s.ops())
        if (op.kind == Kind::Text && op.text == text)
            return &op;
    return nullptr;
}

// Draws at layer order 0 unless told otherwise, with the same trailing arguments in every test;
// the filled-in area is dropped.
RecordingSurface* draw(RecordingSurface& s, const GraphRecord& g, int layerOrder = 0)
{
    GraphArea area;
    DrawGraph(s, g, colours(), layerOrder, false, area, 1, 5, 1);
    return &s;
}

} // namespace

class tst_GraphDrawing : public QObject {
    Q_OBJECT

private slots:
    void background_data();
    void background();
    void timeAxis_data();
    void timeAxis();
    void logAxisLabels_data();
    void logAxisLabels();
    void valueLabelsInTheUsersLocale_data();
    void valueLabelsInTheUsersLocale();
    void wideValueLabelsShowWhole_data();
    void wideValueLabelsShowWhole();
    void layerOrder_data();
    void layerOrder();
    void limitLayer_data();
    void limitLayer();
    void dataLayers();
    void degenerateAxes_data();
    void degenerateAxes();
    void legendRows_data();
    void legendRows();
};

// Status 0 clears with slot 0; every other status tried, 1, 2 and -1, clears with slot 1.
void tst_GraphDrawing::background_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("slot");
    QTest::newRow("0 plain") << 0 << 0;
    QTest::newRow("1 significant") << 1 << 1;
    QTest::newRow("2") << 2 << 1;
    QTest::newRow("-1") << -1 << 1;
}

void tst_GraphDrawing::background()
{
    QFETCH(int, status);
    QFETCH(int, slot);
    GraphRecord g = intraGraph();
    g.Status = status;
    RecordingSurface s;
    draw(s, g);
    const QList<DrawOp> clears = s.ops(Kind::Clear);
    QCOMPARE(clears.size(), 1);
    QCOMPARE(clears[0].backColour, slotColour(slot));
    // DrawGraph gives the 0-to-1 plot room on the left and above: left edge -0.25, top 1.45. This
    // is the same scale that limitLayer and dataLayers set by hand.
    QVERIFY(qAbs(s.scaleLeft() + 0.25) < 1e-6 && qAbs(s.scaleTop() - 1.45) < 1e-6);
}

// A single slot puts its tick at x 0.5 and runs the band to 1.0. Two or three slots spread the
// ticks evenly from 0 to 1, and the band keeps its own right end of 0.6. A row of sub-labels turns
// the caption into Month / Year and moves it from -0.21 down to -0.255.
void tst_GraphDrawing::timeAxis_data()
{
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QStringList>("subTicks");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<double>("captionTop");
    QTest::addColumn<QList<double>>("tickX");
    QTest::addColumn<double>("bandRight");

    QTest::newRow("one slot: centred, band to the end")
        << QStringList {"2019"} << QStringList {""} << "Year" << -0.21 << QList<double> {0.5}
        << 1.0;
    QTest::newRow("one row of years")
        << QStringList {"2019", "2020", "2021"} << QStringList {"", "", ""} << "Year" << -0.21
        << QList<double> {0, 0.5, 1} << 0.6;
    QTest::newRow("months over years") << QStringList {"jan", "jul"} << QStringList {"19", ""}
                                       << "Month / Year" << -0.255 << QList<double> {0, 1} << 0.6;
}

void tst_GraphDrawing::timeAxis()
{
    QFETCH(QStringList, ticks);
    QFETCH(QStringList, subTicks);
    QFETCH(QString, caption);
    QFETCH(double, captionTop);
    QFETCH(QList<double>, tickX);
    QFETCH(double, bandRight);
    GraphRecord g = intraGraph();
    g.TickLabels = ticks;
    g.TickSubLabels = subTicks;
    g.TickCount = int(ticks.size());
    RecordingSurface s;
    draw(s, g);

    const DrawOp* c = textOp(s, caption);
    QVERIFY(c);
    QCOMPARE(c->p1.y(), captionTop);
    QList<double> xs;
    // Tick marks are the vertical lines that start on the time axis and point down.
    for (const DrawOp& op : s.ops(Kind::Line))
        if (op.p1.y() == 0 && op.p2.y() < 0 && op.p1.x() == op.p2.x())
            xs.append(op.p1.x());
    QCOMPARE(xs, tickX);
    const QList<DrawOp> band = opsOf(s, Kind::FilledBox, slotColour(5));
    QCOMPARE(band.size(), 1);
    // Band ends are compared as floats widened to double, so exact equality matches coordinates
    // stored from float values.
    QCOMPARE(band[0].p1.x(), double(0.1f));
    QCOMPARE(band[0].p2.x(), double(float(bandRight)));
    // The band ends one text line (two with a second row) below the axis.
    QVERIFY(band[0].p2.y() < (subTicks.join("").isEmpty() ? -0.02 : -0.035));
}

// A non-lifted axis draws no origin label; under the German locale the origin label takes a comma.
void tst_GraphDrawing::logAxisLabels_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("lifted"); // zeros present: the axis stands above the time axis
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<QString>("zero"); // the origin's label; "" none
    QTest::newRow("lifted, 1 to 10") << "C" << true << 0 << 1 << "0.00";
    QTest::newRow("lifted, 0.1 to 100") << "C" << true << -1 << 2 << "0.000";
    QTest::newRow("lifted, German") << "de_DE" << true << 0 << 1 << "0,00";
    QTest::newRow("not lifted, 1 to 10") << "C" << false << 0 << 1 << "";
}

// The labels left of a logarithmic axis are its tick labels, each at its
// tick; a lifted axis marks its origin, where the zero counts are drawn, "0"
// with the decimals of its bottom label, just above the time axis.
void tst_GraphDrawing::logAxisLabels()
{
    QFETCH(QString, locale);
    QFETCH(bool, lifted);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(QString, zero);
    // The default locale is set per row and restored by the guard even when a failed check returns
    // early, so later tests keep the old locale.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });
    GraphRecord g = intraGraph();
    g.LogScale = true;
    g.FloatingAxis = false;
    g.ZeroPresent = lifted;
    g.LowDecade = low;
    g.HighDecade = high;
    // Fills ValueLabels in place for decades low to high, so the expectations below use the same
    // labels as the drawing.
    plotbase::MakeLogAxisLabels(true, g.ValueLabelCount, g.ValueLabels, low, high);
    RecordingSurface s;
    draw(s, g);

    QStringList ticks;
    // Only non-blank labels are expected, in the form ShownNumber gives them.
    for (const QString& label : std::as_const(g.ValueLabels))
        if (!label.trimmed().isEmpty())
            ticks << StringUtils::ShownNumber(label);
    // Value labels end at x = -0.02, above the time axis; the vertical title
    // stands further left, the time labels below.
    QStringList shown;
    for (const DrawOp& op : s.ops(Kind::Text)) {
        // This window, x from -0.15 up to but not including -0.02 and y above 0, holds only the
        // value labels, leaving out the axis title further left and the time labels below 0.
        if (op.p1.x() >= -0.02 || op.p1.x() < -0.15 || op.p1.y() <= 0)
            continue;
        if (op.text == zero) {
            QVERIFY(op.p1.y() < 0.04); // below the lifted bottom tick
            continue;
        }
        shown << op.text;
        // k is the drawn label's index in the list, which LogTickPosition needs; a drawn text that
        // matches no label fails here.
        qsizetype k = -1;
        for (qsizetype i = 0; i < g.ValueLabels.size() && k < 0; ++i)
            if (StringUtils::ShownNumber(g.ValueLabels[i]) == op.text)
                k = i;
        QVERIFY2(k >= 0, qPrintable(op.text));
        const float tick = plotbase::LogTickPosition(true, int(k), low, high, lifted);
        // Each label must stand less than 0.1 above its tick.
        QVERIFY2(op.p1.y() > tick && op.p1.y() < tick + 0.1, qPrintable(op.text));
    }
    QCOMPARE(bool(textOp(s, zero)), !zero.isEmpty());
    shown.sort();
    ticks.sort();
    // Sorting removes drawing order from the check; each expected label must still appear as often
    // as listed, and no other text in the window may appear.
    QCOMPARE(shown, ticks);
}

// A floating axis makes its labels from DisplayMin 0 to DisplayMax 10 in DivisionCount 5 steps,
// with one decimal. A fixed axis shows the file's labels, which end in a bare point.
void tst_GraphDrawing::valueLabelsInTheUsersLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("floating"); // labels made here; else the file's "50." .. "0."
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("bottom");
    QTest::newRow("C") << "C" << true << "10.0"
                       << "0.0";
    QTest::newRow("German") << "de_DE" << true << "10,0"
                            << "0,0";
    QTest::newRow("French") << "fr_FR" << true << "10,0"
                            << "0,0";
    // Whole numbers show without a separator left bare ("50,").
    QTest::newRow("C, whole labels of the file") << "C" << false << "50"
                                                 << "0";
    QTest::newRow("German, whole labels of the file") << "de_DE" << false << "50"
                                                      << "0";
    QTest::newRow("French, whole labels of the file") << "fr_FR" << false << "50"
                                                      << "0";
}

// The value axis' labels are drawn with the user's decimal separator, in the
// window and on paper alike (one drawing), though made with a point.
void tst_GraphDrawing::valueLabelsInTheUsersLocale()
{
    QFETCH(QString, locale);
    QFETCH(bool, floating);
    QFETCH(QString, top);
    QFETCH(QString, bottom);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });
    GraphRecord g = intraGraph();
    g.FloatingAxis = floating;
    g.DivisionCount = 5;
    g.DisplayMin = 0;
    g.DisplayMax = 10;
    RecordingSurface s;
    draw(s, g);
    QVERIFY(textOp(s, top));
    QVERIFY(textOp(s, bottom));
    // A middle label of the file, "30.", shows too, without its point.
    if (!floating)
        QVERIFY(textOp(s, QStringLiteral("30")));
}

void tst_GraphDrawing::wideValueLabelsShowWhole_data()
{
    QTest::addColumn<QStringList>("labels"); // as the graph file holds them
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("top of 2 * 10^7 per 1000") << QStringList {"20000000.", "10000000.", "0."}
                                              << QStringList {"20000000", "10000000", "0"};
    QTest::newRow("top of 2 * 10^9 per 1000") << QStringList {"2000000000.", "1000000000.", "0."}
                                              << QStringList {"2000000000", "1000000000", "0"};
}

// A value axis of a rate of millions or billions per 1000 (most likely a count entered
// wrong) shows its labels whole, wider than the file's ten-character cells.
void tst_GraphDrawing::wideValueLabelsShowWhole()
{
    QFETCH(QStringList, labels);
    QFETCH(QStringList, shown);
    GraphRecord g = intraGraph();
    g.ValueLabels = labels;
    g.ValueLabelCount = int(labels.size());
    // DisplayMax follows the top label so the axis range matches the labels.
    g.DisplayMax = float(labels.first().toDouble());
    RecordingSurface s;
    draw(s, g);
    // Each shown text is the label without its trailing point, every digit kept.
    for (const QString& text : shown)
        QVERIFY2(textOp(s, text), qPrintable(text));
}

// Orders 0 to 5 are six different sequences of the limit (slot 2), rates (slot 3) and
// second-series (slot 4) layers; the layer drawn on top comes last.
void tst_GraphDrawing::layerOrder_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QList<int>>("layerSlots"); // colour slots of the layers, first drawn first
    const QList<int> standard {2, 3, 4};
    QTest::newRow("0") << 0 << standard;
    QTest::newRow("1") << 1 << QList<int> {2, 4, 3};
    QTest::newRow("2") << 2 << QList<int> {4, 2, 3};
    QTest::newRow("3") << 3 << QList<int> {4, 3, 2};
    QTest::newRow("4") << 4 << QList<int> {3, 4, 2};
    QTest::newRow("5") << 5 << QList<int> {3, 2, 4};
    QTest::newRow("6 as 0") << 6 << standard;
    QTest::newRow("-1 as 0") << -1 << standard;
}

void tst_GraphDrawing::layerOrder()
{
    QFETCH(int, order);
    QFETCH(QList<int>, layerSlots);
    GraphRecord g = intraGraph();
    // The second series is positive from point 1 on, so its layer draws something in slot 4 and
    // can take part in the ordering.
    g.SecondPoints = {{0, 0, 1}, {0.5f, 0.1f, 1}, {1, 0.2f, 1}};
    g.FirstPositiveIndex = 1;
    RecordingSurface s;
    draw(s, g, order);
    QList<int> firsts;
    // Each layer's first op must come after the previous layer's first op, which fixes the drawing
    // order.
    for (int slot : layerSlots)
        firsts.append(firstIndexOf(s, slotColour(slot)));
    // -1 would mean a layer drew nothing, leaving no position to order.
    QVERIFY(!firsts.contains(-1));
    QVERIFY2(firsts[0] < firsts[1] && firsts[1] < firsts[2], qPrintable(QString::number(order)));
}

// A limit of 0 draws no line. The overall-rate band in slot 9 starts 0.01 left of the line's X1,
// but at X1 0 it stops at the value axis. At that position (y 0.01) two axis lines are drawn again
// over it. With no points there is no band unless there is a single time slot, yet the two axis
// lines are still redrawn.
void tst_GraphDrawing::limitLayer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<float>("limit");
    QTest::addColumn<float>("overallX1");
    QTest::addColumn<float>("overallY1");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("limitLines");  // lines in slot 2
    QTest::addColumn<int>("bands");       // boxes in slot 9
    QTest::addColumn<double>("bandLeft"); // when drawn
    QTest::addColumn<int>("axisRepairs"); // axis lines drawn again after the band

    QTest::newRow("intra limit 0: no line")
        << "intra.plt" << 0.0f << 0.0f << 0.0f << 3 << 2 << 0 << 0 << 0.0 << 0;
    QTest::newRow("intra limit 0.5")
        << "intra.plt" << 0.5f << 0.0f << 0.0f << 3 << 2 << 1 << 0 << 0.0 << 0;
    QTest::newRow("inter band clamped at the axis, both axes repaired")
        << "inter.plt" << 0.5f << 0.0f << 0.01f << 3 << 2 << 1 << 1 << 0.0 << 2;
    QTest::newRow("inter band away from the axes")
        << "inter.plt" << 0.5f << 0.3f << 0.5f << 3 << 2 << 1 << 1 << double(0.3f - 0.01f) << 0;
    QTest::newRow("inter without points: no band, repairs kept")
        << "inter.plt" << 0.5f << 0.0f << 0.01f << 0 << 2 << 1 << 0 << 0.0 << 2;
    QTest::newRow("inter without points, one slot: band")
        << "inter.plt" << 0.5f << 0.3f << 0.5f << 0 << 1 << 1 << 1 << double(0.3f - 0.01f) << 0;
}

void tst_GraphDrawing::limitLayer()
{
    QFETCH(QString, kind);
    QFETCH(float, limit);
    QFETCH(float, overallX1);
    QFETCH(float, overallY1);
    QFETCH(int, points);
    QFETCH(int, ticks);
    QFETCH(int, limitLines);
    QFETCH(int, bands);
    QFETCH(double, bandLeft);
    QFETCH(int, axisRepairs);
    GraphRecord g = kind == "inter.plt" ? interGraph() : intraGraph();
    g.LimitLines[1].Y1 = g.LimitLines[1].Y2 = limit;
    if (kind == "inter.plt")
        g.LimitLines[2] = {QString(), overallX1, overallY1, 0.8f, overallY1};
    g.PointCount = points;
    g.TickCount = ticks;
    RecordingSurface s;
    // DrawLimitLines is called alone here, so the scale DrawGraph would set is set by hand.
    s.scale(-0.25, 1.45, 1.05, -0.4);
    s.setDrawWidth(3);
    DrawLimitLines(g, s, colours(), false, 1, 5, 1);
    QCOMPARE(s.drawWidth(), 3);
    const QList<DrawOp> lines = opsOf(s, Kind::Line, slotColour(2));
    QCOMPARE(lines.size(), limitLines);
    for (const DrawOp& op : lines) {
        QCOMPARE(op.drawWidth, 1);
        // Every limit line ends at x 1, with one time slot or two.
        QCOMPARE(op.p2.x(), ticks == 1 ? 1.0 : 1.0);
    }
    const QList<DrawOp> band = opsOf(s, Kind::FilledBox, slotColour(9));
    QCOMPARE(band.size(), bands);
    if (bands)
        QVERIFY(qAbs(band[0].p1.x() - bandLeft) < 1e-6);
    int repairs = 0;
    // Redrawn axis lines are counted as the lines in the surface's foreground colour.
    for (const DrawOp& op : s.ops(Kind::Line))
        if (op.colour == s.foreColor())
            ++repairs;
    QCOMPARE(repairs, axisRepairs);
}

// The layer functions draw their own lines solid and 1 wide, then leave the surface's width and
// style as they found them.
void tst_GraphDrawing::dataLayers()
{
    GraphRecord g = intraGraph();
    RecordingSurface s;
    s.scale(-0.25, 1.45, 1.05, -0.4);
    s.setDrawWidth(4);
    s.setDrawStyle(DrawStyle::Dash);
    DrawDataSeries(g, s, colours(), 1, 5, 1);
    DrawSecondSeries(g, s, colours(), 1, 5, 1); // all values 0: nothing at all
    QCOMPARE(s.drawWidth(), 4);
    QCOMPARE(s.drawStyle(), DrawStyle::Dash);

    // One marker per point, then the polyline over them, solid and 1 pixel.
    QCOMPARE(opsOf(s, Kind::Circle, slotColour(3)).size(), 3);
    const QList<DrawOp> lines = opsOf(s, Kind::Line, slotColour(3));
    // Three points give two segments, from the first point to the last.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].p1, QPointF(0, double(0.2f)));
    QCOMPARE(lines[1].p2, QPointF(1, double(0.3f)));
    QCOMPARE(lines[0].drawWidth, 1);
    QCOMPARE(lines[0].drawStyle, DrawStyle::Solid);
    int firstLine = -1;
    for (qsizetype i = 0; i < s.ops().size() && firstLine < 0; ++i)
        if (s.ops()[i].kind == Kind::Line && s.ops()[i].colour == slotColour(3))
            firstLine = int(i);
    QVERIFY(firstIndexOf(s, slotColour(3)) < firstLine); // markers first
    QCOMPARE(firstIndexOf(s, slotColour(4)), -1);

    // One time slot centres the markers; the polyline keeps the points' x.
    g.TickCount = 1;
    s.forget();
    DrawDataSeries(g, s, colours(), 1, 9, 9);
    for (const DrawOp& op : opsOf(s, Kind::Circle, slotColour(3)))
        QCOMPARE(op.p1.x(), 0.5);
    QCOMPARE(opsOf(s, Kind::Line, slotColour(3)).first().p1.x(), 0.0);
    // With these trailing arguments the polyline is 100 wide, where 1, 5, 1 gave 1.
    QCOMPARE(opsOf(s, Kind::Line, slotColour(3)).first().drawWidth, 100);
}

// One value label, no value label or no time slot leaves nothing to space the ticks or labels
// between.
void tst_GraphDrawing::degenerateAxes_data()
{
    QTest::addColumn<int>("valueLabels");
    QTest::addColumn<int>("ticks");
    QTest::newRow("one value label") << 1 << 2;
    QTest::newRow("no value label") << 0 << 2;
    QTest::newRow("no time slot") << 6 << 0;
}

void tst_GraphDrawing::degenerateAxes()
{
    QFETCH(int, valueLabels);
    QFETCH(int, ticks);
    GraphRecord g = intraGraph();
    g.ValueLabels = g.ValueLabels.mid(0, valueLabels);
    g.ValueLabelCount = valueLabels;
    g.TickLabels = g.TickLabels.mid(0, ticks);
    g.TickSubLabels = g.TickSubLabels.mid(0, ticks);
    g.TickCount = ticks;
    RecordingSurface s;
    draw(s, g);
    // The frame stands: both axis lines and the titles.
    QVERIFY(textOp(s, QStringLiteral("HEADACHE")));
    QVERIFY(!s.ops(Kind::Line).isEmpty());
    // Every recorded point must be finite, so no spacing derived from these counts may reach the
    // surface as NaN or infinity.
    for (const DrawOp& op : s.ops()) {
        QVERIFY(std::isfinite(op.p1.x()) && std::isfinite(op.p1.y()));
        QVERIFY(std::isfinite(op.p2.x()) && std::isfinite(op.p2.y()));
    }
}

// The captions sit in the last rows: rows 10 to 12 of 13 for intra and rows 11 to 14 of 15 for
// inter, the rows tst_GraphClicks maps presses to. Colours come from slots 5 (background), 3
// (rates), 9 (overall rate) and 2 (limit), whatever the number of series.
void tst_GraphDrawing::legendRows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("series");
    QTest::addColumn<int>("legendRows");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QList<int>>("colourSlots");

    QTest::newRow("intra, one series")
        << "intra.plt" << 1 << 13 << QStringList {"Background", "Rates", "Limit"}
        << QList<int> {10, 11, 12} << QList<int> {5, 3, 2};
    QTest::newRow("inter, nine series")
        << "inter.plt" << 9 << 15 << QStringList {"Background", "Rates", "Overall Rate", "Limit"}
        << QList<int> {11, 12, 13, 14} << QList<int> {5, 3, 9, 2};
}

void tst_GraphDrawing::legendRows()
{
    QFETCH(QString, kind);
    QFETCH(int, series);
    QFETCH(int, legendRows);
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, rows);
    QFETCH(QList<int>, colourSlots);
    GraphRecord g = kind == "inter.plt" ? interGraph() : intraGraph();
    // Slot 0 of SeriesLabels stays empty and series 1 to n follow it; the symbol table gets one
    // entry per label.
    g.SeriesLabels = {""};
    for (int i = 1; i <= series; ++i)
        g.SeriesLabels.append(QStringLiteral("Series %1").arg(i));
    g.SymbolTable[1] = QList<int>(series + 1, 0);
    RecordingSurface s(QSize(200, 600));
    GraphArea area;
    DrawLegend(s, g, colours(), legendRows, false, area, true);
    QCOMPARE(s.ops(Kind::Clear).size(), 1);
    // The legend fills the whole surface: the area's height equals the surface's scale height.
    QCOMPARE(area.Height, float(s.scaleHeight()));

    // Height of one legend row in scale units; row r's centre lies at slot times (r - 0.5).
    const double slot = s.scaleHeight() / legendRows;
    QStringList drawn;
    for (const DrawOp& op : s.ops(Kind::Text))
        drawn.append(op.text);
    // Only the entry captions are drawn as text, in this order; the series labels add no text.
    QCOMPARE(drawn, captions);
    const QList<DrawOp> texts = s.ops(Kind::Text);
    for (int i = 0; i < texts.size(); ++i) {
        // The caption's text line starts at its row's centre.
        QVERIFY2(qAbs(texts[i].p1.y() - slot * (rows[i] - 0.5)) < 1.0, qPrintable(texts[i].text));
        // Each entry has at least one filled box in its colour slot.
        QVERIFY(!opsOf(s, Kind::FilledBox, slotColour(colourSlots[i])).isEmpty());
    }
}

QTEST_GUILESS_MAIN(tst_GraphDrawing)
#include "tst_GraphDrawing.moc"
