// Tests of the time-window editor's drawings on the recording surface: the
// timeline, the readout under the pointer, the year scale, a time bar and a
// colour swatch, placed where their scales put them.
#include "TestEnvironment.h"
#include "analysis/TimeWindowDrawing.h"
#include "platform/RecordingSurface.h"

#include <QTest>

using Kind = Surface::DrawOp::Kind;
using namespace TimeWindowDrawing;

namespace {

// Coordinates are computed in doubles, so positions are compared within 1e-6 twips rather than
// exactly.
bool Near(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

// On failure, prints both values so a misplaced coordinate shows by how much it missed.
#define QCOMPARE_NEAR(a, b)                                                                        \
    QVERIFY2(Near((a), (b)), qPrintable(QStringLiteral("%1 != %2").arg(a).arg(b)))

TimeWindowLists::DateCells Cells(int year, int month, int day)
{
    return TimeWindowLists::CellsOf(QDate(year, month, day));
}

} // namespace

class tst_TimeWindowDrawing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    void timelinePlacesBandSpansTicksAndMarks()
    {
        // 501 by 53 pixels at 96 DPI: 7515 by 795 twips, the design size.
        RecordingSurface s(QSize(501, 53));
        TimelinePicture p;
        p.Scale = TimeScale::BuildTimelineScale(2001.3, 2003.2);
        p.DatesValid = true;
        p.Dates = {2001.5, 2002.0, 2003.0};
        p.Marks = {2001.3, 2002.5, 2003.2};
        p.DisplayPeriodColour = 111;
        p.TimeWindowColour = 222;
        DrawTimeline(s, p);

        const double W = 7515, H = 795;
        const double h = 1.5 * s.textHeight(QStringLiteral("X"));
        // The usable width is W less 1050 twips. The band starts 2.5% in and runs 95% of that
        // width. The scale for 2001.3 to 2003.2 spans 2001 to 2004, so x(2002.5) is m + L / 2.
        const double m = (W - 1050) * 0.025, L = (W - 1050) * 0.95;
        auto x = [&](double t) { return m + L * (t - 2001.0) / 3.0; };
        const QList<Surface::DrawOp> filled = s.ops(Kind::FilledBox);
        QCOMPARE(filled.size(), 3);
        // The three filled boxes come in order: the grey band, the 2001.5 to 2002.0 span in colour
        // 111, and the 2002.0 to 2003.0 span in colour 222. Each runs from 1.5 text heights down
        // to 100 twips above the bottom.
        const double expected[3][3] = {{m, m + L, double(LightGrey)}, {x(2001.5), x(2002.0), 111},
            {x(2002.0), x(2003.0), 222}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE_NEAR(filled[i].p1.x(), expected[i][0]);
            QCOMPARE_NEAR(filled[i].p2.x(), expected[i][1]);
            QCOMPARE_NEAR(filled[i].p1.y(), h);
            QCOMPARE_NEAR(filled[i].p2.y(), H - 100);
            QCOMPARE(filled[i].colour, qint32(expected[i][2]));
        }
        const QList<Surface::DrawOp> outline = s.ops(Kind::Box);
        QCOMPARE(outline.size(), 1);
        QCOMPARE(outline[0].colour, Black);
        QCOMPARE(outline[0].fillStyle, Surface::FillStyle::Transparent);

        // 13 ticks, 45 twips high above the band, then one mark per report.
        const QList<Surface::DrawOp> lines = s.ops(Kind::Line);
        // The three-year scale has 13 labels and so 13 evenly spaced ticks, followed by one mark
        // per entry in Marks, each a third of the band high.
        QCOMPARE(lines.size(), 13 + 3);
        for (int i = 0; i < 13; ++i) {
            QCOMPARE_NEAR(lines[i].p1.x(), m + L * i / 12.0);
            QCOMPARE_NEAR(lines[i].p1.y() - lines[i].p2.y(), 45.0);
        }
        for (int i = 0; i < 3; ++i) {
            const Surface::DrawOp& mark = lines[13 + i];
            QCOMPARE_NEAR(mark.p1.x(), x(p.Marks[i]));
            QCOMPARE_NEAR(mark.p1.y(), h);
            QCOMPARE_NEAR(mark.p2.y() - mark.p1.y(), (H - 100 - h) / 3);
            QCOMPARE(mark.colour, Black);
        }
        const QList<Surface::DrawOp> texts = s.ops(Kind::Text);
        QStringList labels;
        for (const Surface::DrawOp& t : texts)
            labels << t.text;
        QCOMPARE(labels, p.Scale.Labels);
        // Labels centred on their ticks, the last kept clear of the button.
        const double first = s.textWidth(labels.first());
        QCOMPARE_NEAR(texts.first().p1.x(), m - first / 2);
        QCOMPARE_NEAR(texts.last().p1.x() + s.textWidth(labels.last()), W - 1110);
    }

    void timelineWithoutDatesDrawsTheBandOnly()
    {
        RecordingSurface s(QSize(501, 53));
        // A default picture has no valid dates.
        DrawTimeline(s, TimelinePicture {});
        QCOMPARE(s.ops(Kind::FilledBox).size(), 1);
        QCOMPARE(s.ops(Kind::Box).size(), 1);
        QVERIFY(s.ops(Kind::Line).isEmpty());
        QVERIFY(s.ops(Kind::Text).isEmpty());
    }

    void readoutOnlyOnTheBand_data()
    {
        QTest::addColumn<double>("x");    // twips on a timeline 7515 twips wide
        QTest::addColumn<double>("year"); // 0 for no readout

        // The same band limits as the timeline test, on a 2001 to 2004 scale. The centre of the
        // usable width reads 2002.5, and x outside the band reads nothing.
        const double usable = 7515 - 1050;
        QTest::newRow("left of the band") << usable * 0.025 - 1 << 0.0;
        QTest::newRow("the band's left end") << usable * 0.025 << 2001.0;
        QTest::newRow("the middle") << usable * 0.5 << 2002.5;
        QTest::newRow("the band's right end") << usable * 0.975 << 2004.0;
        QTest::newRow("the strip kept for the button") << usable + 100 << 0.0;
    }
    void readoutOnlyOnTheBand()
    {
        QFETCH(double, x);
        QFETCH(double, year);
        const TimeScaleTicks scale = TimeScale::BuildTimelineScale(2001.3, 2003.2);
        const std::optional<double> at = TimelineYearAt(x, 7515, scale);
        QCOMPARE(at.has_value(), year != 0);
        if (at)
            QCOMPARE_NEAR(*at, year);
        // An empty scale gives no readout at any x.
        QVERIFY(!TimelineYearAt(x, 7515, TimeScaleTicks {}));
    }

    void yearScaleTicksAcrossTheBarColumn()
    {
        RecordingSurface s(QSize(400, 20));
        TimeScaleTicks scale {2011, 2012, {"'11", "Apr.", "July", "Oct.", "'12"}};
        // Ticks start 15 twips in and cover 2790 twips. The first two lines drawn are the frame,
        // and the five ticks follow from y 45 to 105.
        DrawYearScale(s, scale, 15, 15, 2790);
        const QList<Surface::DrawOp> lines = s.ops(Kind::Line);
        QCOMPARE(lines.size(), 2 + 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE_NEAR(lines[2 + i].p1.x(), 15 + i / 4.0 * 2790);
            QCOMPARE_NEAR(lines[2 + i].p1.y(), 45.0);
            QCOMPARE_NEAR(lines[2 + i].p2.y(), 105.0);
        }
        const QList<Surface::DrawOp> texts = s.ops(Kind::Text);
        QCOMPARE(texts.size(), 5);
        // The first label would be centred left of 0, so it is pinned at 0. The last label is
        // centred on the final tick.
        QCOMPARE(texts.first().p1.x(), 0.0); // kept inside on the left
        QCOMPARE(texts.last().text, QStringLiteral("'12"));
        QCOMPARE_NEAR(texts.last().p1.x(), 15 + 2790 - s.textWidth(QStringLiteral("'12")) / 2);
        // An empty scale: the frame line only.
        s.forget();
        DrawYearScale(s, TimeScaleTicks {}, 15, 15, 2790);
        QCOMPARE(s.ops(Kind::Line).size(), 2);
        QVERIFY(s.ops(Kind::Text).isEmpty());
    }

    void timeBarSpansAtTheirDates_data()
    {
        QTest::addColumn<bool>("hatched");
        QTest::newRow("solid") << false;
        QTest::newRow("cross-hatched: adverse-event sub-rows") << true;
    }
    void timeBarSpansAtTheirDates()
    {
        QFETCH(bool, hatched);
        RecordingSurface s(QSize(186, 19)); // 2790 by 285 twips
        // A two-year scale over 2790 twips. 1 January 2012 lies one year in, at SW / 2.
        const TimeScaleTicks scale {2011, 2013, {"'11", "July", "'12", "July", "'13"}};
        DrawTimeBar(
            s, {Cells(2011, 1, 1), Cells(2011, 7, 2), Cells(2012, 1, 1)}, scale, 111, 222, hatched);
        // The bar is cleared to light grey before any box is drawn.
        QCOMPARE(s.ops(Kind::Clear).size(), 1);
        QCOMPARE(s.ops(Kind::Clear).first().backColour, LightGrey);
        const QList<Surface::DrawOp> boxes = s.ops(Kind::Box);
        QCOMPARE(boxes.size(), 3);
        const double SW = 2790, SH = 285;
        // 2 July is 182 days after 1 January, so on a two-year scale it lies at 182/365 / 2 of the
        // width.
        const double mid = (182.0 / 365.0) / 2 * SW; // 2 July is day 183
        const auto fill = hatched ? Surface::FillStyle::DiagonalCross : Surface::FillStyle::Solid;
        QCOMPARE_NEAR(boxes[0].p1.x(), 0.0);
        QCOMPARE_NEAR(boxes[0].p2.x(), mid);
        QCOMPARE_NEAR(boxes[0].p2.y(), SH);
        QCOMPARE(boxes[0].colour, 111);
        QCOMPARE(boxes[0].fillColour, 111);
        QCOMPARE(boxes[0].fillStyle, fill);
        QCOMPARE_NEAR(boxes[1].p1.x(), mid);
        QCOMPARE_NEAR(boxes[1].p2.x(), SW / 2);
        QCOMPARE(boxes[1].fillColour, 222);
        QCOMPARE(boxes[1].fillStyle, fill);
        QCOMPARE(boxes[2].colour, Black);
        QCOMPARE(boxes[2].fillStyle, Surface::FillStyle::Transparent);
        // The outline ends 45 twips short of the right edge and 15 twips short of the bottom.
        QCOMPARE_NEAR(boxes[2].p2.x(), SW - 45);
        QCOMPARE_NEAR(boxes[2].p2.y(), SH - 15);
        // No scale: the outline alone.
        s.forget();
        // Without a scale the date cells cannot be placed, so only the outline is drawn.
        DrawTimeBar(s, {Cells(2011, 1, 1), Cells(2011, 7, 2), Cells(2012, 1, 1)}, TimeScaleTicks {},
            111, 222, hatched);
        QCOMPARE(s.ops(Kind::Box).size(), 1);
    }

    void swatchIsASquareInItsColour()
    {
        RecordingSurface s(QSize(147, 17)); // 2205 by 255 twips, the design size
        DrawSwatch(s, 65535);
        const QList<Surface::DrawOp> filled = s.ops(Kind::FilledBox);
        QCOMPARE(filled.size(), 1);
        // The square's side is 2h, with h = 0.33 × 255 = 84.15, so 168.3 twips placed at (15, 60).
        // It is drawn with width 2, after which the surface's draw width is back at 1.
        const double h = 0.33 * 255;
        QCOMPARE_NEAR(filled[0].p1.x(), 15.0);
        QCOMPARE_NEAR(filled[0].p1.y(), 60.0);
        QCOMPARE_NEAR(filled[0].p2.x(), 2 * h + 15);
        QCOMPARE_NEAR(filled[0].p2.y(), 2 * h + 60);
        QCOMPARE(filled[0].colour, 65535);
        QCOMPARE(filled[0].drawWidth, 2);
        const QList<Surface::DrawOp> outline = s.ops(Kind::Box);
        QCOMPARE(outline.size(), 1);
        QCOMPARE(outline[0].colour, Black);
        QCOMPARE(s.drawWidth(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_TimeWindowDrawing)
#include "tst_TimeWindowDrawing.moc"
