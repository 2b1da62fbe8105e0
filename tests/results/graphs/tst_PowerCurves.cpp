// Tests of the power-chart drawing on the recording surface: the curve's
// pieces and its shape, the reference lines, the ticks and the message of a
// chart without power values.
#include "TestEnvironment.h"
#include "platform/RecordingSurface.h"
#include "results/graphs/PowerBase.h"
#include "results/graphs/PowerCurves.h"

#include <QTest>

#include <cmath>

using namespace PowerBase;
using Kind = Surface::DrawOp::Kind;

namespace {

// The colour value the curve's pieces are drawn in. CurvePieces picks lines out by this value, so
// lines of any other colour are left out of its count.
constexpr qint32 CurveColour = 16711680;

// The surface as the graph window prepares it.
void Prepare(RecordingSurface& s)
{
    s.setBackColor(12632256);
    s.clear();
    // These user coordinates put the plot box at 0..1 on both axes, as the tests expect. The axis
    // runs from y 0 and its ticks from 0 down to -0.02. Room is left below and to the left for
    // labels and captions.
    s.scale(-0.22, 1.4, 1.1, -0.32);
    s.forget();
}

// A record of six power values (percent / 100) at shifts 0..5, as the reader
// makes it.
PowerChartRecord Record(const QList<float>& powers, int kind = 1)
{
    PowerChartRecord r;
    r.Kind = kind;
    r.Title = QStringLiteral("False Positive and False Negative Rates for Current");
    r.Subtitle = QStringLiteral("Detection Monitoring Program");
    r.YCaption = QStringLiteral("Power %");
    r.XCaption = kind == 2 ? QStringLiteral("True Concentration as fraction of Standard")
                           : QStringLiteral("S. D. Units");
    // Eleven labels per axis. For k = 3, the y label is "70." and the x label is "1.5", so the y
    // labels run from "100." down to "0." and the x labels from "0.0" to "5.0".
    for (int k = 0; k <= 10; ++k) {
        r.YLabels[size_t(k)] = QString::number(100 - 10 * k) + QLatin1Char('.');
        r.XLabels[size_t(k)] = QString::number(k * 0.5, 'f', 1);
    }
    // Points 1..6 hold the six powers at x = shift / 5, which is 0, 0.2, ..., 1.0, so that the
    // shift 5 of MaxX lands on the box's right edge.
    for (int k = 1; k <= 6; ++k)
        r.Curve[size_t(k)] = {float(k - 1) / 5, powers.at(k - 1)};
    // Point 0 extends the first step backwards in a straight line. For example, powers 0.05 and
    // 0.15 give (-0.2, -0.05). This way the first of the five drawn segments, like the inner ones,
    // has a neighbour on each side.
    r.Curve[0] = {2 * r.Curve[1].X - r.Curve[2].X, 2 * r.Curve[1].Y - r.Curve[2].Y};
    // Point 7 lies past the right edge, level with the last power, as the neighbour of the fifth
    // segment.
    r.Curve[7] = {1.2f, r.Curve[6].Y};
    r.MaxX = 5;
    r.StandardX = 2;
    return r;
}

// Keeps the drawing order, so that each piece can be checked to start where the one before it
// ended.
QList<Surface::DrawOp> CurvePieces(const RecordingSurface& s)
{
    QList<Surface::DrawOp> pieces;
    for (const Surface::DrawOp& op : s.ops(Kind::Line))
        if (op.colour == CurveColour)
            pieces << op;
    return pieces;
}

// Counts the x-axis ticks: vertical lines from exactly y 0 down to y -0.02. The lower end is
// compared fuzzily because it is computed.
int Ticks(const RecordingSurface& s)
{
    int n = 0;
    for (const Surface::DrawOp& op : s.ops(Kind::Line))
        if (op.p1.y() == 0 && qFuzzyCompare(op.p2.y(), -0.02) && op.p1.x() == op.p2.x())
            ++n;
    return n;
}

} // namespace

class tst_PowerCurves : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    // Six points make five segments; at fifty pieces each, that is 250 lines. The width goes in by
    // reference and must come back unchanged when it is already in range.
    void fiveSegmentsOfFiftyPieces()
    {
        RecordingSurface s(QSize(500, 500));
        Prepare(s);
        PowerChartRecord r = Record({0.05f, 0.15f, 0.4f, 0.7f, 0.85f, 0.88f});
        qint16 width = 2;
        PowerColourTable colours;
        DrawPowerCurves(s, r, colours, width, false);
        const QList<Surface::DrawOp> pieces = CurvePieces(s);
        QCOMPARE(pieces.size(), 250);
        QCOMPARE(width, 2);
        QCOMPARE(pieces.first().drawWidth, 2);
        QCOMPARE(pieces.first().p1, QPointF(0, 0.05f));
        // One unbroken line.
        for (qsizetype i = 1; i < pieces.size(); ++i)
            QCOMPARE(pieces.at(i).p1, pieces.at(i - 1).p2);
        // The axes in black and no reference line without the grid.
        QCOMPARE(s.ops(Kind::Line).first().p1, QPointF(0, 1));
        for (const Surface::DrawOp& op : s.ops(Kind::Line))
            QVERIFY(op.drawStyle == Surface::DrawStyle::Solid);
    }

    // The width index is clamped into 1..9 and written back through the reference; the drawn width
    // is the one for the clamped index. For example, 0 becomes 1 and draws 1, while 12 becomes 9
    // and draws 100, like 9 itself.
    void lineWidths_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("width");
        QTest::newRow("2") << 2 << 2;
        QTest::newRow("9") << 9 << 100;
        QTest::newRow("0 is taken as 1") << 0 << 1;
        QTest::newRow("12 is taken as 9") << 12 << 100;
    }
    void lineWidths()
    {
        QFETCH(int, index);
        QFETCH(int, width);
        RecordingSurface s;
        Prepare(s);
        PowerChartRecord r = Record({0.05f, 0.15f, 0.4f, 0.7f, 0.85f, 0.88f});
        // DrawPowerCurves takes the index as a qint16 reference and may change it.
        qint16 lineWidth = qint16(index);
        DrawPowerCurves(s, r, PowerColourTable {}, lineWidth, false);
        QCOMPARE(int(lineWidth), width);
        QCOMPARE(CurvePieces(s).first().drawWidth, width);
    }

    // flatAt is the extreme of the powers in the curve's direction: the minimum for a rising curve
    // and the maximum for a falling one. For example, rising 0.3, 0.1, ... starts at 0.1 rather
    // than 0.3, and falling 0.5, 0.9, ... starts at 0.9.
    void shapes_data()
    {
        QTest::addColumn<QList<float>>("powers");
        QTest::addColumn<bool>("rising");
        QTest::addColumn<float>("flatAt"); // the height the curve starts at
        QTest::newRow("rising that first falls")
            << QList<float> {0.3f, 0.1f, 0.4f, 0.6f, 0.8f, 0.95f} << true << 0.1f;
        QTest::newRow("rising with a dip")
            << QList<float> {0.05f, 0.5f, 0.45f, 0.7f, 0.9f, 0.92f} << true << 0.05f;
        QTest::newRow("rising to 0.95")
            << QList<float> {0.05f, 0.2f, 0.5f, 0.85f, 0.93f, 0.95f} << true << 0.05f;
        QTest::newRow("falling that first rises")
            << QList<float> {0.5f, 0.9f, 0.6f, 0.4f, 0.2f, 0.05f} << false << 0.9f;
        QTest::newRow("falling with a rise")
            << QList<float> {0.95f, 0.6f, 0.65f, 0.3f, 0.08f, 0.02f} << false << 0.95f;
        // No room above 0.9 to approach the top, and no room below 0.1.
        QTest::newRow("rising whose top is 0.9")
            << QList<float> {0.0f, 0.1f, 0.85f, 0.9f, 0.9f, 0.9f} << true << 0.0f;
        QTest::newRow("falling whose bottom is 0.1")
            << QList<float> {1.0f, 0.9f, 0.15f, 0.1f, 0.1f, 0.1f} << false << 1.0f;
    }
    // Every piece must move only in the curve's direction and stay within the powers' range
    // clipped to 0..1, with a 1e-6 tolerance for float rounding.
    void shapes()
    {
        QFETCH(QList<float>, powers);
        QFETCH(bool, rising);
        QFETCH(float, flatAt);
        RecordingSurface s;
        Prepare(s);
        PowerChartRecord r = Record(powers);
        qint16 width = 2;
        DrawPowerCurves(s, r, PowerColourTable {}, width, false);
        const QList<Surface::DrawOp> pieces = CurvePieces(s);
        QCOMPARE(pieces.size(), 250);
        QCOMPARE(pieces.first().p1.y(), double(flatAt));
        const double top = *std::max_element(powers.begin(), powers.end());
        const double bottom = *std::min_element(powers.begin(), powers.end());
        for (const Surface::DrawOp& op : pieces) {
            QVERIFY(std::isfinite(op.p2.x()) && std::isfinite(op.p2.y()));
            if (rising)
                QVERIFY2(op.p2.y() >= op.p1.y(), "a rising curve never falls");
            else
                QVERIFY2(op.p2.y() <= op.p1.y(), "a falling curve never rises");
            QVERIFY(op.p2.y() <= std::min(top, 1.0) + 1e-6);
            QVERIFY(op.p2.y() >= std::max(bottom, 0.0) - 1e-6);
        }
        // The direction is also judged from the two ends of the whole curve.
        QCOMPARE(pieces.last().p2.y() > pieces.first().p1.y(), rising);
    }

    // With all eight points at the same x, any slope taken over an x difference would divide by
    // zero. The drawn heights must still be finite and no higher than the last power, 0.99.
    void equalAbscissasDrawLevel()
    {
        RecordingSurface s;
        Prepare(s);
        PowerChartRecord r = Record({0.05f, 0.5f, 0.95f, 0.97f, 0.98f, 0.99f});
        for (PowerPoint& p : r.Curve)
            p.X = 0.5f;
        qint16 width = 2;
        DrawPowerCurves(s, r, PowerColourTable {}, width, false);
        for (const Surface::DrawOp& op : CurvePieces(s))
            QVERIFY(std::isfinite(op.p2.y()) && op.p2.y() <= 0.99 + 1e-6);
    }

    // With the grid on, five dotted reference lines are drawn. Without it, the first test finds
    // none.
    void referenceLinesWithTheGrid()
    {
        RecordingSurface s;
        Prepare(s);
        PowerChartRecord r = Record({0.05f, 0.15f, 0.4f, 0.7f, 0.85f, 0.88f});
        qint16 width = 2;
        DrawPowerCurves(s, r, PowerColourTable {}, width, true);
        int dotted = 0;
        for (const Surface::DrawOp& op : s.ops(Kind::Line))
            if (op.drawStyle == Surface::DrawStyle::Dot)
                ++dotted;
        QCOMPARE(dotted, 5);
    }

    // For concentrations (kind 2), the number of ticks depends on the curve's direction: 13
    // rising, 11 falling. Shifts keep the 11 of their labels.
    void ticks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("rising");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QStringList>("labels"); // the first labels under the axis
        QTest::newRow("concentrations, rising")
            << 2 << true << 13 << QStringList {"0.00X", "0.00", "0.42X", "0.83"};
        QTest::newRow("concentrations, falling")
            << 2 << false << 11 << QStringList {"0.00X", "0.00", "0.50X", "1.00"};
        QTest::newRow("shifts") << 1 << true << 11 << QStringList {"0.0", "0.5", "1.0", "1.5"};
    }
    void ticks()
    {
        QFETCH(int, kind);
        QFETCH(bool, rising);
        QFETCH(int, ticks);
        QFETCH(QStringList, labels);
        RecordingSurface s;
        Prepare(s);
        PowerChartRecord r = rising ? Record({0.05f, 0.15f, 0.4f, 0.7f, 0.85f, 0.88f}, kind)
                                    : Record({0.9f, 0.7f, 0.5f, 0.3f, 0.2f, 0.1f}, kind);
        qint16 width = 2;
        DrawPowerCurves(s, r, PowerColourTable {}, width, false);
        QCOMPARE(Ticks(s), ticks);
        QStringList under;
        // Texts under the axis are the ones whose y lies between -0.1 and -0.02, allowing a little
        // rounding. They are taken in drawing order, and only as many as expected are compared.
        for (const Surface::DrawOp& op : s.ops(Kind::Text))
            if (op.p1.y() <= -0.02 + 1e-9 && op.p1.y() > -0.1)
                under << op.text;
        QCOMPARE(under.mid(0, labels.size()), labels);
    }

    // All-zero powers draw no curve and no dotted lines even with the grid asked for. The titles,
    // the captions, the labels and the eleven ticks are still drawn, and a message takes the
    // curve's place.
    void withoutPowerValuesTheMessage()
    {
        RecordingSurface s(QSize(500, 500));
        Prepare(s);
        PowerChartRecord r = Record({0, 0, 0, 0, 0, 0});
        r.Header3 = QStringLiteral("   ");
        const QString font = s.fontName();
        qint16 width = 2;
        DrawPowerCurves(s, r, PowerColourTable {}, width, true);
        QVERIFY(CurvePieces(s).isEmpty());
        for (const Surface::DrawOp& op : s.ops(Kind::Line))
            QVERIFY(op.drawStyle == Surface::DrawStyle::Solid);
        QStringList texts;
        Surface::DrawOp message;
        for (const Surface::DrawOp& op : s.ops(Kind::Text)) {
            texts << op.text;
            if (op.text == QLatin1String("Statistical power could not be computed"))
                message = op;
        }
        QVERIFY(texts.contains(r.Title));
        QVERIFY(texts.contains(r.Subtitle));
        // The y caption is drawn one letter per line, so "P" stands for the start of "Power %".
        QVERIFY(texts.contains(QStringLiteral("P"))); // the caption, a letter a line
        QVERIFY(texts.contains(QStringLiteral("100.")));
        QVERIFY(texts.contains(r.XCaption));
        QVERIFY(!message.text.isEmpty());
        // Centred over the plot box, just above its middle.
        s.setFont(message.font);
        QCOMPARE(message.p1.x() + s.textWidth(message.text) / 2, 0.5);
        QVERIFY(message.p1.y() > 0.5 && message.p1.y() < 1);
        // A third header of blanks prints nothing.
        for (const Surface::DrawOp& op : s.ops(Kind::Text))
            QVERIFY(op.p1.y() != -0.23);
        QCOMPARE(s.fontName(), font);
        QCOMPARE(Ticks(s), 11);
    }
};

// The recording surface needs no screen, so a GUI-less application object is enough.
QTEST_GUILESS_MAIN(tst_PowerCurves)
#include "tst_PowerCurves.moc"
