// Tests of the document side of the series commands: the look of new series,
// appending, removing, inserting and moving lines with their counts, table
// sizes, axis numbers and units kept in step.
#include "SeriesFixture.h"
#include "timeseries/operations/SeriesOperations.h"

#include <QTest>

namespace {

// A document with lines named by their constituent, e.g. {"A", "B"} left.
PlotDocument documentWith(const QStringList& left, const QStringList& right, bool scatter = false)
{
    // Lines go in through AppendLine, as the program adds them, so counts, table size and axis
    // numbers start out as AppendLine keeps them.
    PlotDocument d;
    d.PlotInfo.ScatterGraph = scatter;
    for (int side : {0, 1})
        for (const QString& name : side == 0 ? left : right) {
            PlotLine line;
            line.Constituent = name;
            line.Units = QStringLiteral("cases");
            SeriesOperations::AppendLine(d, side, line);
            // Each scatter companion is named after its line plus "x". A test can then tell, after
            // a move or removal, whether every companion still sits in its own line's row.
            if (scatter)
                d.ScatterLines(side, d.TimeSeriesCount[side]).Constituent = name + "x";
        }
    return d;
}

QStringList names(const PlotDocument& d, int side)
{
    QStringList out;
    // Rows are 1-based and run up to the side's count; table rows past that count on the shorter
    // side are not read.
    for (int i = 1; i <= d.TimeSeriesCount[side]; ++i)
        out << d.TimeSeriesLines(side, i).Constituent;
    return out;
}

// Counts, table size and axis numbers agree.
void checkInvariants(const PlotDocument& d)
{
    // Both sides share one table sized to the larger count. For example, 1 line on the left and 3
    // on the right give a table of 3 rows.
    QCOMPARE(d.TimeSeriesLines.upperBound(), std::max(d.TimeSeriesCount[0], d.TimeSeriesCount[1]));
    // Each axis's AxisNumber mirrors its side's line count.
    QCOMPARE(int(d.PlotInfo.LeftAxis.AxisNumber), int(d.TimeSeriesCount[0]));
    QCOMPARE(int(d.PlotInfo.RightAxis.AxisNumber), int(d.TimeSeriesCount[1]));
    // In a scatter plot the companion table is sized with the time-series table, one companion per
    // line.
    if (d.PlotInfo.ScatterGraph)
        QCOMPARE(d.ScatterLines.upperBound(), d.TimeSeriesLines.upperBound());
}

} // namespace

class tst_SeriesOperations : public QObject {
    Q_OBJECT
private slots:
    // Series numbers run through markers 1 to 79 with 7 left out, 78 markers in all, and through
    // 13 palette colours. Number 7 gets marker 8, number 79 starts again at marker 1, and 85 gets
    // marker 8 again; number 14 returns to colour 1.
    void newSeriesLook_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("marker");
        QTest::addColumn<int>("colourNumber");
        QTest::newRow("1") << 1 << 1 << 1;
        QTest::newRow("6") << 6 << 6 << 6;
        QTest::newRow("7 skips the outlier marker") << 7 << 8 << 7;
        QTest::newRow("8") << 8 << 9 << 8;
        QTest::newRow("13: last colour") << 13 << 14 << 13;
        QTest::newRow("14: colours again") << 14 << 15 << 1;
        QTest::newRow("78: last marker") << 78 << 79 << 0;
        QTest::newRow("79: markers again") << 79 << 1 << 0;
        QTest::newRow("85 is 7 again: still skipped") << 85 << 8 << 0;
        // A 0 in the marker or colour column skips that comparison, but the range check below
        // still applies.
        QTest::newRow("far on") << 32767 << 0 << 0;
    }
    void newSeriesLook()
    {
        QFETCH(int, number);
        QFETCH(int, marker);
        QFETCH(int, colourNumber);
        const int k = SeriesOperations::SeriesMarker(number);
        if (marker > 0)
            QCOMPARE(k, marker);
        QVERIFY(k >= 1 && k <= 79 && k != 7);
        // A symbol packs the size in the high byte and the marker in the low byte. For example,
        // size 9 with marker 8 is 9 * 256 + 8.
        const qint16 symbol = SeriesOperations::SeriesSymbol(9, number);
        QCOMPARE(symbol / 256, 9); // the size byte never changes
        QCOMPARE(symbol % 256, k);
        if (colourNumber > 0)
            QCOMPARE(SeriesOperations::SeriesColour(number),
                SeriesOperations::PaletteColour(colourNumber));
    }

    // A plot read from a file goes on after the series its legend shows, so
    // that a series added looks like none of them.
    void nextSeriesNumber_data()
    {
        QTest::addColumn<QList<int>>("left"); // the lines' series numbers; 0: no marker
        QTest::addColumn<QList<int>>("right");
        QTest::addColumn<int>("next");
        // The rows show the next number taken from the markers the lines carry. Lines {6, 7} carry
        // markers 6 and 8, so 8 comes next. Lines {79, 80} carry markers 1 and 2, the markers of
        // series 1 and 2, so 3 comes next.
        QTest::newRow("no lines") << QList<int> {} << QList<int> {} << 1;
        QTest::newRow("series 1 to 3") << QList<int> {1, 2} << QList<int> {3} << 4;
        QTest::newRow("a series deleted between") << QList<int> {1, 3} << QList<int> {} << 4;
        QTest::newRow("past the outlier marker") << QList<int> {6, 7} << QList<int> {} << 8;
        QTest::newRow("markers begun again") << QList<int> {79, 80} << QList<int> {} << 3;
        QTest::newRow("drawn without markers") << QList<int> {0, 0} << QList<int> {} << 1;
    }
    void nextSeriesNumber()
    {
        QFETCH(QList<int>, left);
        QFETCH(QList<int>, right);
        QFETCH(int, next);
        PlotDocument d;
        for (int side : {0, 1})
            for (int number : side == 0 ? left : right) {
                // Each line is built with marker size 5 and no regression line shown.
                PlotLine line = SeriesOperations::NewLine("AE", "Drug", number, 5, false);
                if (number == 0)
                    line.Symbol = -1;
                SeriesOperations::AppendLine(d, side, line);
            }
        QCOMPARE(SeriesOperations::NextSeriesNumber(d), next);
    }

    void palette()
    {
        // Colours are held as 0x00BBGGRR, so 128 << 16 is blue 128 and 255 on its own is full red.
        QCOMPARE(SeriesOperations::PaletteColour(1), 128 << 16);        // dark blue
        QCOMPARE(SeriesOperations::PaletteColour(7), 0xC0C0C0);         // light grey
        QCOMPARE(SeriesOperations::PaletteColour(12), 255);             // red
        QCOMPARE(SeriesOperations::PaletteColour(13), 255 | 255 << 16); // magenta
    }

    void newLine()
    {
        const PlotLine time = SeriesOperations::NewLine("AE", "Drug", 7, 5, false);
        QCOMPARE(time.Constituent, QStringLiteral("AE"));
        QCOMPARE(time.Well, QStringLiteral("Drug"));
        // Series 7 takes marker 8, and the size 5 goes into the high byte.
        QCOMPARE(int(time.Symbol), 5 * 256 + 8);
        // A new line starts with the coefficient -2, the value that marks a line without
        // regression.
        QCOMPARE(time.CorrelationCoefficient, -2.0);
        QVERIFY(!time.ShowRegressionLine);
        QVERIFY(SeriesOperations::NewLine("AE", "Drug", 1, 5, true).ShowRegressionLine);
    }

    // Appending to one side sizes the tables to the larger count.
    void appendSizesTables()
    {
        PlotDocument d = documentWith({"A"}, {"X", "Y", "Z"});
        checkInvariants(d);
        // With 1 line on the left and 3 on the right, the shared table holds 3 rows.
        QCOMPARE(d.TimeSeriesLines.upperBound(), 3);
        SeriesOperations::AppendLine(d, 0, PlotLine());
        // A second left line still fits in the 3 rows; only the fourth grows the table to 4.
        QCOMPARE(d.TimeSeriesLines.upperBound(), 3);
        SeriesOperations::AppendLine(d, 0, PlotLine());
        SeriesOperations::AppendLine(d, 0, PlotLine());
        QCOMPARE(d.TimeSeriesLines.upperBound(), 4);
        checkInvariants(d);
    }

    void appendInScatterMakesCompanion()
    {
        PlotDocument d = documentWith({}, {}, true);
        PlotLine line;
        line.Constituent = "A";
        // AppendLine returns the row of the new line, which is 1 for the first line on a side.
        const int n = SeriesOperations::AppendLine(d, 1, line);
        QCOMPARE(n, 1);
        // In a scatter plot the new companion starts blank: coefficient -2 and no constituent,
        // whatever the line itself holds.
        QCOMPARE(d.ScatterLines(1, 1).CorrelationCoefficient, -2.0);
        QVERIFY(d.ScatterLines(1, 1).Constituent.isEmpty());
        checkInvariants(d);
    }

    void move_data()
    {
        QTest::addColumn<int>("fromRow");
        QTest::addColumn<int>("fromSide");
        QTest::addColumn<int>("toRow");
        QTest::addColumn<int>("toSide");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("right");
        // Rows are 1-based. The moved line lands before the line that held the target row before
        // the move, so A dropped on row 3 goes before C, giving B, A, C.
        QTest::newRow("1 to 3") << 1 << 0 << 3 << 0 << QStringList {"B", "A", "C"}
                                << QStringList {"X"};
        // Any target past the last row, 4 or 99, appends the line at the end.
        QTest::newRow("1 below the last")
            << 1 << 0 << 4 << 0 << QStringList {"B", "C", "A"} << QStringList {"X"};
        QTest::newRow("far below the last")
            << 1 << 0 << 99 << 0 << QStringList {"B", "C", "A"} << QStringList {"X"};
        QTest::newRow("3 to 1") << 3 << 0 << 1 << 0 << QStringList {"C", "A", "B"}
                                << QStringList {"X"};
        QTest::newRow("onto itself")
            << 2 << 0 << 2 << 0 << QStringList {"A", "B", "C"} << QStringList {"X"};
        // Moving to the other side inserts the line at the target row there, here before X.
        QTest::newRow("to the other side, first")
            << 2 << 0 << 1 << 1 << QStringList {"A", "C"} << QStringList {"B", "X"};
        QTest::newRow("from the right, last on the left")
            << 1 << 1 << 4 << 0 << QStringList {"A", "B", "C", "X"} << QStringList {};
        // A target row below 1 or a side above 1 leaves the document unchanged, and MoveLine
        // returns false.
        QTest::newRow("row 0: nothing")
            << 1 << 0 << 0 << 0 << QStringList {"A", "B", "C"} << QStringList {"X"};
        QTest::newRow("side 2: nothing")
            << 1 << 0 << 1 << 2 << QStringList {"A", "B", "C"} << QStringList {"X"};
    }
    void move()
    {
        QFETCH(int, fromRow);
        QFETCH(int, fromSide);
        QFETCH(int, toRow);
        QFETCH(int, toSide);
        QFETCH(QStringList, left);
        QFETCH(QStringList, right);
        // Each case runs once on a time-series plot and once on a scatter plot, where the
        // companions must move as well.
        for (bool scatter : {false, true}) {
            PlotDocument d = documentWith({"A", "B", "C"}, {"X"}, scatter);
            // MoveLine returns true whenever the target row and side are valid, even when a line
            // is dropped onto itself.
            QCOMPARE(SeriesOperations::MoveLine(d, fromRow, fromSide, toRow, toSide),
                toRow >= 1 && toSide <= 1);
            QCOMPARE(names(d, 0), left);
            QCOMPARE(names(d, 1), right);
            checkInvariants(d);
            if (scatter) // companions travel with their lines
                for (int side : {0, 1})
                    for (int i = 1; i <= d.TimeSeriesCount[side]; ++i)
                        QCOMPARE(d.ScatterLines(side, i).Constituent,
                            d.TimeSeriesLines(side, i).Constituent + "x");
        }
    }

    // A side left without lines forgets its units; the other keeps them.
    void emptiedSideLosesUnits()
    {
        PlotDocument d = documentWith({"A"}, {"X"});
        d.PlotInfo.LeftAxis.Units = "cases";
        d.PlotInfo.RightAxis.Units = "cases";
        // Moving the left side's only line to the right empties the left, so the left units are
        // cleared. The right side, now holding two lines, keeps its units.
        QVERIFY(SeriesOperations::MoveLine(d, 1, 0, 1, 1));
        QVERIFY(d.PlotInfo.LeftAxis.Units.isEmpty());
        QCOMPARE(d.PlotInfo.RightAxis.Units, QStringLiteral("cases"));
        SeriesOperations::RemoveLine(d, 1, 1);
        QCOMPARE(d.PlotInfo.RightAxis.Units, QStringLiteral("cases"));
        // Only removing the last right line clears the right units.
        SeriesOperations::RemoveLine(d, 1, 1);
        QVERIFY(d.PlotInfo.RightAxis.Units.isEmpty());
        checkInvariants(d);
    }

    void removeRows_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QStringList>("left");
        // These rows are 0-based, unlike MoveLine's, and need not be sorted: {3, 0} removes D and
        // A.
        QTest::newRow("two apart") << QList<int> {3, 0} << QStringList {"B", "C", "E"};
        QTest::newRow("none") << QList<int> {} << QStringList {"A", "B", "C", "D", "E"};
        QTest::newRow("all") << QList<int> {0, 1, 2, 3, 4} << QStringList {};
        // Indices past the last line are skipped, so {4, 9} removes only E.
        QTest::newRow("past the end ignored")
            << QList<int> {4, 9} << QStringList {"A", "B", "C", "D"};
    }
    void removeRows()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QStringList, left);
        PlotDocument d = documentWith({"A", "B", "C", "D", "E"}, {"X"}, true);
        // Only side 0 is touched; the right side's X and its companion stay.
        SeriesOperations::RemoveRows(d, 0, rows);
        QCOMPARE(names(d, 0), left);
        QCOMPARE(names(d, 1), QStringList {"X"});
        checkInvariants(d);
    }

    // Room for new lines before line p: the lines from p move down.
    void insertLines()
    {
        PlotDocument d = documentWith({"A", "B", "C", "D", "E"}, {});
        // Two rows are made before row 3. A and B keep rows 1 and 2, C, D and E move to rows 5 to
        // 7, and the count grows from 5 to 7.
        SeriesOperations::InsertLines(d, 0, 3, 2);
        QCOMPARE(d.TimeSeriesCount[0], qint16(7));
        QStringList after = names(d, 0);
        QCOMPARE(after.mid(0, 2), (QStringList {"A", "B"}));
        QCOMPARE(after.mid(4), (QStringList {"C", "D", "E"}));
        checkInvariants(d);
        PlotDocument e = documentWith({"A"}, {});
        // An insert position past the last line appends: one line plus two makes three, with A
        // still first.
        SeriesOperations::InsertLines(e, 0, 2, 2); // appended
        QCOMPARE(names(e, 0).first(), QStringLiteral("A"));
        QCOMPARE(e.TimeSeriesCount[0], qint16(3));
    }
};

// QTEST_GUILESS_MAIN runs these tests without a GUI application.
QTEST_GUILESS_MAIN(tst_SeriesOperations)
#include "tst_SeriesOperations.moc"
