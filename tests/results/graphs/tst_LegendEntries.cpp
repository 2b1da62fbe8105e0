// Tests of legend rows, slot centres, the widest caption, series markers and
// data-value markers, on the recording surface (fixed text metrics: a 12-point
// character is 120 twips wide and a line 300 twips high).
#include "platform/RecordingSurface.h"
#include "results/graphs/GraphRecord.h"
#include "results/graphs/LegendEntries.h"

#include <QTest>

using namespace RenderGraph;
using namespace Surface;
using Kind = DrawOp::Kind;

// Qt Test case for the legend drawing helpers; data-driven slots pair with their _data functions.
class tst_LegendEntries : public QObject {
    Q_OBJECT

private slots:
    void slotCenter_data();
    void slotCenter();
    void entries_data();
    void entries();
    void secondCaptionUnderTheFirst();
    void longestCaption();
    void symbolForLabel();
    void valueMarker_data();
    void valueMarker();
};

void tst_LegendEntries::slotCenter_data()
{
    // The four floats are passed in order as SlotCenter's arguments.
    QTest::addColumn<QList<float>>("args");
    QTest::addColumn<float>("centre");
    // Every expected centre fits start + (slot - 0.5) x width / count: for "third of four", 100 +
    // 2.5 x 250 = 725, and slot 0.9 of 6.6 gives 0.4.
    QTest::newRow("first of six") << QList<float> {0, 6, 1, 6} << 0.5f;
    QTest::newRow("third of four") << QList<float> {100, 1000, 3, 4} << 725.0f;
    QTest::newRow("colour editor") << QList<float> {0, 6.6f, 0.9f, 6.6f} << 0.4f;
}

void tst_LegendEntries::slotCenter()
{
    QFETCH(QList<float>, args);
    QFETCH(float, centre);
    // Compared with a tolerance because the result is computed in float.
    QVERIFY(qAbs(SlotCenter(args[0], args[1], args[2], args[3]) - centre) < 1e-5f);
}

void tst_LegendEntries::entries_data()
{
    QTest::addColumn<bool>("alignRight");
    QTest::addColumn<bool>("captionFirst");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("swatch");
    QTest::addColumn<QStringList>("kinds");   // primitives after the caption text
    QTest::addColumn<QList<double>>("check"); // x values to find, see below

    // Row: left 100, top 300, width 2400, height 300 (twips; ratio 1, u = 100).
    QTest::newRow("swatch forces one box marker")
        << true << true << "Rates" << 4 << true << QStringList {"filledbox", "box"}
        << QList<double> {2500 - 150}; // marker centre: right edge less half the height
    // The marker sits at left plus half the height (100 + 150); "Limit" has 5 characters of 120
    // twips, so the caption starts at 2500 - 600 = 1900.
    QTest::newRow("marker first, caption at the right edge")
        << true << false << "Limit" << 2 << false << QStringList {"circle"}
        << QList<double> {100 + 150, 2500 - 5 * 120};
    // With no caption the line begins at the row's left edge plus u / 2: 100 + 50 = 150.
    QTest::newRow("empty caption, line from u / 2")
        << true << true << "" << 2 << false << QStringList {"line"} << QList<double> {150};
    // "ab" takes 2 x 120 = 240 twips, so the dotted line starts after the caption plus u / 2: 100
    // + 240 + 50.
    QTest::newRow("dotted line") << true << true << "ab" << 3 << false << QStringList {"dotline"}
                                 << QList<double> {100 + 240 + 50};
    // The first circle is centred half a row height (150) past the end of the caption.
    QTest::newRow("marker, line, marker")
        << true << true << "ab" << 1 << false << QStringList {"circle", "circle", "line"}
        << QList<double> {100 + 240 + 150};
    QTest::newRow("band") << true << true << "ab" << 5 << false << QStringList {"box"}
                          << QList<double> {100 + 240 + 50};
    QTest::newRow("style 7: the caption alone")
        << true << true << "ab" << 7 << false << QStringList() << QList<double>();
}

void tst_LegendEntries::entries()
{
    QFETCH(bool, alignRight);
    QFETCH(bool, captionFirst);
    QFETCH(QString, caption);
    QFETCH(int, style);
    QFETCH(bool, swatch);
    QFETCH(QStringList, kinds);
    QFETCH(QList<double>, check);
    // 400 pixels square, with a 12-point font so the fixed text metrics in the header comment
    // apply.
    RecordingSurface s(QSize(400, 400));
    s.setFontSize(12);
    // The rectangle is left, top, width, height; the second caption is empty, so at most one text
    // op is expected.
    DrawLegendEntry(s, {100, 300, 2400, 300}, alignRight, captionFirst, caption, QString(), 255, 0,
        style, swatch);
    QStringList got;
    QList<DrawOp> shapes;
    // Text ops are skipped, so got lists only the shapes in drawing order; shapes keeps the
    // matching ops for the position checks below.
    for (const DrawOp& op : s.ops()) {
        switch (op.kind) {
        case Kind::Text:
            continue;
        case Kind::Line:
            got << (op.drawStyle == DrawStyle::Dot ? "dotline" : "line");
            break;
        case Kind::Box:
            got << "box";
            break;
        case Kind::FilledBox:
            got << "filledbox";
            break;
        case Kind::Circle:
            got << "circle";
            break;
        default:
            got << "other";
        }
        shapes << op;
    }
    QCOMPARE(got, kinds);
    // The draw style must be back to solid afterwards, even after the dotted-line row.
    QCOMPARE(s.drawStyle(), DrawStyle::Solid);
    const QList<DrawOp> texts = s.ops(Kind::Text);
    QCOMPARE(texts.size(), caption.isEmpty() ? 0 : 1);
    // The check column means something different in each row, so the data tag picks which
    // comparison applies.
    const QString tag = QTest::currentDataTag();
    if (tag.startsWith(QLatin1String("swatch")))
        QCOMPARE((shapes[0].p1.x() + shapes[0].p2.x()) / 2, check[0]);
    else if (tag.startsWith(QLatin1String("marker first"))) {
        QCOMPARE(shapes[0].p1.x(), check[0]);
        QCOMPARE(texts[0].p1.x(), check[1]);
    } else if (tag.startsWith(QLatin1String("marker, line")))
        QCOMPARE(shapes[0].p1.x(), check[0]);
    else if (!check.isEmpty())
        QCOMPARE(shapes[0].p1.x(), check[0]);
    if (!texts.isEmpty() && captionFirst)
        QCOMPARE(texts[0].p1, QPointF(100, 300)); // the text line fills the row
}

// A second caption is drawn one line (300 twips) below the first, at y 600, and its text gains two
// trailing spaces.
void tst_LegendEntries::secondCaptionUnderTheFirst()
{
    RecordingSurface s(QSize(400, 400));
    s.setFontSize(12);
    DrawLegendEntry(s, {100, 300, 2400, 300}, true, true, QStringLiteral("Background"),
        QStringLiteral("period"), 255, 100, 6, false);
    const QList<DrawOp> texts = s.ops(Kind::Text);
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts[1].text, QStringLiteral("period  "));
    QCOMPARE(texts[1].p1, QPointF(100, 600));
    // forget clears the recorded ops, so the second call is counted on its own; with no second
    // caption only one text op is recorded.
    s.forget();
    DrawLegendEntry(s, {100, 300, 2400, 300}, true, true, QStringLiteral("Background"), QString(),
        255, 100, 6, false);
    QCOMPARE(s.ops(Kind::Text).size(), 1);
}

void tst_LegendEntries::longestCaption()
{
    RecordingSurface s;
    GraphRecord r;
    r.PlotFile = QStringLiteral("plot3.plt"); // captions all from empty fields
    QCOMPARE(LongestLegendCaption(s, r, false), QString());
    r.PlotFile = QStringLiteral("inter.plt");
    r.BackgroundLine.Label = QStringLiteral("Background");
    r.DataLegendName = QStringLiteral("Rates");
    r.BandLabel = QStringLiteral("Band label");
    r.ConfidenceText = QStringLiteral("95% ");
    // "Background" and "Band label" both have 10 characters, so with fixed metrics they are
    // equally wide.
    QCOMPARE(LongestLegendCaption(s, r, false), QStringLiteral("Background")); // first of equals
    r.BandLabel = QStringLiteral("Overall Rate");
    QCOMPARE(LongestLegendCaption(s, r, false), QStringLiteral("Overall Rate"));
    r.UserLimitLine.Label = QStringLiteral("A much longer user limit");
    QCOMPARE(LongestLegendCaption(s, r, false), QStringLiteral("Overall Rate"));
    // The third argument decides whether the user limit caption takes part.
    QCOMPARE(LongestLegendCaption(s, r, true), QStringLiteral("A much longer user limit"));
    r.PlotFile = QStringLiteral("intra.plt"); // no band caption
    QCOMPARE(LongestLegendCaption(s, r, false), QStringLiteral("Background"));
}

void tst_LegendEntries::symbolForLabel()
{
    GraphRecord r;
    // "Detect" appears at series 1 and again at 3, which has a different symbol (21); the expected
    // 17 shows the first match is used.
    r.SeriesLabels = {
        QString(), QStringLiteral("Detect"), QStringLiteral("Outlier"), QStringLiteral("Detect")};
    r.SymbolTable[1] = {0, 17, 6, 21};
    // Matching ignores case and surrounding spaces; an unknown or blank label gets the default
    // passed as the last argument.
    QCOMPARE(SymbolForLabel(r, QStringLiteral("  detect "), 99), 17);
    QCOMPARE(SymbolForLabel(r, QStringLiteral("OUTLIER"), 99), 6);
    QCOMPARE(SymbolForLabel(r, QStringLiteral("CUSUM"), 14), 14);
    QCOMPARE(SymbolForLabel(r, QStringLiteral("   "), 14), 14);
}

void tst_LegendEntries::valueMarker_data()
{
    QTest::addColumn<float>("sum");
    QTest::addColumn<int>("count");
    QTest::addColumn<float>("value");
    QTest::addColumn<double>("y");
    // With a count the marker sits at the mean, 2 / 4 = 0.5; with count 0 it sits at the value
    // itself.
    QTest::newRow("mean of four") << 2.0f << 4 << 0.9f << 0.5;
    QTest::newRow("no count: the value") << 2.0f << 0 << 0.9f << double(0.9f);
}

void tst_LegendEntries::valueMarker()
{
    QFETCH(float, sum);
    QFETCH(int, count);
    QFETCH(float, value);
    QFETCH(double, y);
    RecordingSurface s(QSize(200, 200));
    // Left 0, top 1, right 1, bottom 0: a unit scale with y growing upward.
    s.scale(0, 1, 1, 0);
    // A current point is set before the call so the last check can show it is restored.
    s.setCurrentX(0.3);
    s.setCurrentY(0.7);
    GraphRecord r; // the plain axis from 0 to the top value
    r.ValueLabels = {QStringLiteral("50.")};
    DrawValueMarker(r, 0, s, 0.25f, sum, count, value, 255, 1, 8);
    const QList<DrawOp> circles = s.ops(Kind::Circle);
    QCOMPARE(circles.size(), 1);
    // Only the y position depends on the row; x is the 0.25 passed in.
    QVERIFY(qAbs(circles[0].p1.y() - y) < 1e-6);
    QCOMPARE(circles[0].p1.x(), 0.25);
    QVERIFY(qAbs(circles[0].radius - 0.02) < 1e-6); // size index 8: 2 x 0.01
    QCOMPARE(QPointF(s.currentX(), s.currentY()), QPointF(0.3, 0.7));
}

// Text drawing needs the GUI application that QTEST_MAIN provides.
QTEST_MAIN(tst_LegendEntries)
#include "tst_LegendEntries.moc"
