// Tests of the graph-block pieces: value-axis labels, date-axis labels, axis top rounding
// and coordinate records, and the series and axes written from kept texts.
#include "TestEnvironment.h"
#include "engines/common/FixedColumns.h"
#include "engines/common/GraphFileWriter.h"

#include <QTest>

#include <cmath>

using namespace GraphFileWriter;

namespace {

// Converts written cells to a QStringList so that QCOMPARE can print both whole lists when they
// differ. Each std::string goes through fromStdString; the ASCII labels come through unchanged.
QStringList toList(const std::vector<std::string>& cells)
{
    QStringList list;
    for (const std::string& c : cells)
        list << QString::fromStdString(c);
    return list;
}

using CellTexts = QMap<int, QString>; // cell number (from 1) -> text

} // namespace

// Each private slot is run by QTest. A slot that has a matching _data slot runs once for each row
// added there.
class tst_GraphFileWriter : public QObject {
    Q_OBJECT
private slots:
    // Runs once before any test slot, so every row sees the set-up done by TestEnvironment::init.
    void initTestCase() { TestEnvironment::init(); }

    // Each row pairs an axis top with eleven labels that step down from the top to 0 by top/10.
    // The F8 rows end with two blanks after the eight-column field, so every label still fills 10
    // columns.
    void valueLabels_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("top 50, F10.0")
            << 50.0
            << QStringList {"       50.", "       45.", "       40.", "       35.", "       30.",
                   "       25.", "       20.", "       15.", "       10.", "        5.",
                   "        0."};
        QTest::newRow("top 20, F8.1")
            << 20.0
            << QStringList {"    20.0  ", "    18.0  ", "    16.0  ", "    14.0  ", "    12.0  ",
                   "    10.0  ", "     8.0  ", "     6.0  ", "     4.0  ", "     2.0  ",
                   "     0.0  "};
        QTest::newRow("top 5, F8.2") << 5.0
                                     << QStringList {"    5.00  ", "    4.50  ", "    4.00  ",
                                            "    3.50  ", "    3.00  ", "    2.50  ", "    2.00  ",
                                            "    1.50  ", "    1.00  ", "    0.50  ", "    0.00  "};
        QTest::newRow("top 0.002, F8.4")
            << 0.002
            << QStringList {"  0.0020  ", "  0.0018  ", "  0.0016  ", "  0.0014  ", "  0.0012  ",
                   "  0.0010  ", "  0.0008  ", "  0.0006  ", "  0.0004  ", "  0.0002  ",
                   "  0.0000  "};
        // A rate of a billion per 1000 and more: labels wider than their cells, whole.
        QTest::newRow("top 2e9, F10.0 written whole")
            << 2e9
            << QStringList {"2000000000.", "1800000000.", "1600000000.", "1400000000.",
                   "1200000000.", "1000000000.", "800000000.", "600000000.", "400000000.",
                   "200000000.", "        0."};
        // A count of 1e22 in 200 at risk: each label the round number it stands for, the
        // bottom one 0, though every step of 5e21 taken from the top rounds by 2^23.
        QStringList huge;
        // Builds each expected label as digits: k*5 followed by 21 zeros. For example, k = 10
        // gives "50" and then 21 zeros, which is 5e22.
        for (int k = 10; k >= 1; --k)
            huge << QString::number(k * 5) + QString(21, QLatin1Char('0'));
        // The bottom label fits F10.0, so it is expected padded to 10 columns like the narrow
        // rows.
        huge << QStringLiteral("        0.");
        QTest::newRow("top 5e22, F10.0 written whole") << 5e22 << huge;
    }
    // Compares the whole list, so a label that is extra, missing or out of order fails as well as
    // a wrong one.
    void valueLabels()
    {
        QFETCH(double, top);
        QFETCH(QStringList, expected);
        std::vector<std::string> cells;
        WriteValueAxisLabels(cells, top, 0.0, 11);
        QCOMPARE(toList(cells), expected);
    }

    // The bottom label is 0 itself, never a remainder printed as a negative zero.
    void bottomLabelHasNoMinusSign_data()
    {
        QTest::addColumn<double>("top");
        // The tops cover 1, 2, 3, 5 and 7 in several decades, where top/10 has no exact binary
        // value, plus 5e10, which is too wide for F10.0. Each row is named by %g, for example
        // "0.001".
        for (double top : {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.3, 0.5, 0.7, 1.0, 2.0,
                 3.0, 7.0, 20.0, 30.0, 70.0, 200.0, 5e10})
            QTest::addRow("%g", top) << top;
    }
    void bottomLabelHasNoMinusSign()
    {
        QFETCH(double, top);
        std::vector<std::string> cells;
        WriteValueAxisLabels(cells, top, 0.0, 11);
        // The size is checked before back() is read, so an empty result fails here instead of
        // reading past the vector.
        QCOMPARE(int(cells.size()), 11);
        QVERIFY2(!QString::fromStdString(cells.back()).contains('-'), cells.back().c_str());
        // A label too wide for its cell (5e10 in F10.0) is written whole, never as asterisks.
        for (const std::string& cell : cells) {
            // A cell passes if it is exactly 10 columns wide. Otherwise it must hold no blank and
            // no asterisk, i.e. be the number written whole with no padding.
            QVERIFY2(
                cell.size() == 10 || cell.find_first_of(" *") == std::string::npos, cell.c_str());
        }
    }

    // The rows expect a value to rise to the next entry of a 1, 2, 5 sequence per decade, starting
    // at 0.001: 0.0011 gives 0.002, 0.0201 gives 0.05, 37 gives 50 and 101 gives 200. A value
    // already in the sequence stays. Zero and negatives give 0.001. Above 5e10 the value comes
    // back unchanged.
    void axisTop_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("zero") << 0.0 << 0.001;
        QTest::newRow("negative") << -4.0 << 0.001;
        QTest::newRow("0.001") << 0.001 << 0.001;
        QTest::newRow("just above 0.001") << 0.0011 << 0.002;
        QTest::newRow("0.02 stays") << 0.02 << 0.02;
        QTest::newRow("0.0201") << 0.0201 << 0.05;
        QTest::newRow("37") << 37.0 << 50.0;
        QTest::newRow("100 stays") << 100.0 << 100.0;
        QTest::newRow("101") << 101.0 << 200.0;
        QTest::newRow("5e10 stays") << 5e10 << 5e10;
        QTest::newRow("above the sequence") << 6e10 << 6e10;
    }
    void axisTop()
    {
        QFETCH(double, value);
        QFETCH(double, expected);
        // For doubles, QCOMPARE uses Qt's fuzzy comparison, so decimal tops such as 0.001 match
        // within a relative tolerance.
        QCOMPARE(ValueAxisTop(value), expected);
    }

    // Each row gives a year range and the count WriteDateAxisLabels returns. It also gives the
    // first, second and last labelled upper cells, and the lower cells (numbered from 1) that hold
    // a year. Up to six years the upper row holds month names. From seven years on it holds years
    // and the lower row stays blank.
    void dateLabels_data()
    {
        QTest::addColumn<int>("firstYear");
        QTest::addColumn<int>("lastYear");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("upperStart");
        QTest::addColumn<CellTexts>("lowerFilled");
        // A year label is its four digits followed by six blanks: 10 columns, like the month
        // names.
        const QString y = "%1      ";
        QTest::newRow("one year") << 2010 << 2010 << 12
                                  << QStringList {"jan       ", "feb       ", "dec       "}
                                  << CellTexts {{1, y.arg(2010)}};
        // Two years in 12 cells puts a label every second month: jan, mar, may, jul, sep, nov. So
        // 2011 begins at cell 7.
        QTest::newRow("two years")
            << 2010 << 2011 << 12 << QStringList {"jan       ", "mar       ", "nov       "}
            << CellTexts {{1, y.arg(2010)}, {7, y.arg(2011)}};
        QTest::newRow("three years")
            << 2010 << 2012 << 12 << QStringList {"jan       ", "apr       ", "oct       "}
            << CellTexts {{1, y.arg(2010)}, {5, y.arg(2011)}, {9, y.arg(2012)}};
        QTest::newRow("four years")
            << 2001 << 2004 << 12 << QStringList {"jan       ", "may       ", "sep       "}
            << CellTexts {{1, y.arg(2001)}, {4, y.arg(2002)}, {7, y.arg(2003)}, {10, y.arg(2004)}};
        QTest::newRow("five years")
            << 2001 << 2005 << 10 << QStringList {"jan       ", "jun       ", "jun       "}
            << CellTexts {{1, y.arg(2001)}, {3, y.arg(2002)}, {5, y.arg(2003)}, {7, y.arg(2004)},
                   {9, y.arg(2005)}};
        QTest::newRow("six years")
            << 2001 << 2006 << 12 << QStringList {"jan       ", "jun       ", "jun       "}
            << CellTexts {{1, y.arg(2001)}, {3, y.arg(2002)}, {5, y.arg(2003)}, {7, y.arg(2004)},
                   {9, y.arg(2005)}, {11, y.arg(2006)}};
        QTest::newRow("seven years: every year")
            << 2001 << 2007 << 7 << QStringList {y.arg(2001), y.arg(2002), y.arg(2007)}
            << CellTexts {};
        // Eleven years at every second year is 2001, 2003, …, 2011: 6 cells.
        QTest::newRow("eleven years: every second")
            << 2001 << 2011 << 6 << QStringList {y.arg(2001), y.arg(2003), y.arg(2011)}
            << CellTexts {};
        // Twenty years at every second year ends at 2019, so 2020 gets no label.
        QTest::newRow("twenty years")
            << 2001 << 2020 << 10 << QStringList {y.arg(2001), y.arg(2003), y.arg(2019)}
            << CellTexts {};
        // Every third year from 2000 gives 2000 … 2018, which is 7 cells; 2020 falls between
        // steps.
        QTest::newRow("21 years: every third")
            << 2000 << 2020 << 7 << QStringList {y.arg(2000), y.arg(2003), y.arg(2018)}
            << CellTexts {};
        // Twenty-two years in steps of 3 need 8 cells, and the eighth lands on 2021.
        QTest::newRow("22 years rounds up")
            << 2000 << 2021 << 8 << QStringList {y.arg(2000), y.arg(2003), y.arg(2021)}
            << CellTexts {};
        // No cap on the cells: 61 years need 21 labels.
        QTest::newRow("61 years") << 1950 << 2010 << 21
                                  << QStringList {y.arg(1950), y.arg(1953), y.arg(2010)}
                                  << CellTexts {};
    }
    void dateLabels()
    {
        QFETCH(int, firstYear);
        QFETCH(int, lastYear);
        QFETCH(int, count);
        QFETCH(QStringList, upperStart);
        QFETCH(CellTexts, lowerFilled);
        std::vector<std::string> lower;
        std::vector<std::string> upper;
        // Note the argument order: the last year comes before the first. Both rows are filled, and
        // the count of labelled cells is returned.
        QCOMPARE(WriteDateAxisLabels(lastYear, firstYear, lower, upper), count);
        // Both rows hold one cell more than the count. The extra upper cell is blank, as checked
        // below.
        QCOMPARE(int(upper.size()), count + 1);
        QCOMPARE(int(lower.size()), count + 1);
        const QString blank(10, ' ');
        QCOMPARE(QString::fromStdString(upper[0]), upperStart[0]);
        QCOMPARE(QString::fromStdString(upper[1]), upperStart[1]);
        // upper[count - 1] is the last labelled cell, the third expected text of the row.
        QCOMPARE(QString::fromStdString(upper[std::size_t(count - 1)]), upperStart[2]);
        QCOMPARE(QString::fromStdString(upper.back()), blank);
        // Every lower cell is checked. QMap::value gives ten blanks for cells the row does not
        // list.
        for (int i = 1; i <= count + 1; ++i)
            QCOMPARE(
                QString::fromStdString(lower[std::size_t(i - 1)]), lowerFilled.value(i, blank));
    }

    void coordinateRecords()
    {
        // A point dated 31 December: year + 11/12 + 31/384.
        const double x = 2010 + 11 * (1.0 / 12) + 0.03125 * 31 * (1.0 / 12);
        // The expected point line is x and y, each right-aligned in 15 columns with six decimals,
        // then the series number in 4 columns.
        QCOMPARE(QString::fromStdString(pointLine(x, 0.75, 1)),
            QString("    2010.997396       0.750000   1"));
        // A negative zero is expected as 0.000000 with no sign.
        QCOMPARE(QString::fromStdString(pointLine(x, -0.0, 5)),
            QString("    2010.997396       0.000000   5"));
        // A limit line has the same two 15-column fields and no series number.
        QCOMPARE(QString::fromStdString(limitLine(2010.0, 1.0)),
            QString("    2010.000000       1.000000"));
    }

    // A series written at once is the lines of its points written one by one: the points,
    // then the base lines; overflowing and negative coordinates included, and times met
    // again after many others (the texts of times met before are kept, a few hundred).
    void seriesLinesAsPointLines()
    {
        // The 4000 times repeat every 1500 monthly steps, more than the few hundred kept texts.
        // Every seventh time is nudged by 0.001. Since 1500 is not a multiple of 7, a repeated
        // time can be nudged when its first copy was not.
        std::vector<double> manyTimes;
        for (int i = 0; i < 4000; ++i)
            manyTimes.push_back(1900 + (i % 1500) * (1.0 / 12) + (i % 7 == 0 ? 0.001 : 0.0));
        // Adds zeros of both signs (each met twice), a NaN, and 1900.0, which is already among the
        // monthly times.
        manyTimes.insert(manyTimes.end(), {0.0, -0.0, std::nan(""), 0.0, -0.0, 1900.0});
        // The sets are: empty, one point, a negative x, an x of 1e20 wider than its field, a tiny
        // negative x, four near-monthly times, and manyTimes twice. The second manyTimes run
        // starts with texts kept from the first.
        const std::vector<std::vector<double>> coordinates {{}, {2010.5}, {2010.0, 2011.25, -3.5},
            {1e20, 0.0, -0.0000001}, {2001.001, 2001.084, 2001.167, 2001.25}, manyTimes, manyTimes};
        for (const std::vector<double>& xs : coordinates) {
            std::vector<double> ys;
            for (std::size_t i = 0; i < xs.size(); ++i)
                ys.push_back(i % 2 ? -0.25 * double(i) : 1e9 * double(i) + 0.5);
            EngineTextWriter expected;
            // The expected text is each point with series 1, then each x again with y 0 and series
            // 5 as the base line.
            for (std::size_t i = 0; i < xs.size(); ++i)
                writePointLine(expected, xs[i], ys[i], 1);
            for (const double x : xs)
                writePointLine(expected, x, 0.0, 5);
            EngineTextWriter written;
            writeSeriesLines(written, xs, ys);
            QCOMPARE(written.take(), expected.take());
        }
    }

    // The axes kept from block to block are those made afresh, whether a block's axis was
    // met just before, long before, or was pushed out by many others since.
    void keptAxesAsMadeAfresh()
    {
        QList<double> tops;
        QList<QPair<int, int>> years;
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < 80; ++i) {
                // The inputs span from below 0.001 past 10^7 and repeat every 40. After
                // ValueAxisTop, many blocks share a top, and each round shifts the values by 1.
                tops << ValueAxisTop(0.0007 * std::pow(1.9, i % 40) + round);
                // The last year cycles through 70 values and the first year through 25 values in
                // steps of 7. The first year can exceed the last: i = 1 gives last 2001 and first
                // 2007.
                years << qMakePair(2000 + i % 70, 2000 + (i * 7) % 25);
            }
        for (int i = 0; i < tops.size(); ++i) {
            std::vector<std::string> cells;
            WriteValueAxisLabels(cells, tops[i], 0.0, 11);
            EngineTextWriter expected;
            writeCells(expected, cells);
            std::vector<std::string> lower;
            std::vector<std::string> upper;
            const auto [last, first] = years[i];
            const int count = WriteDateAxisLabels(last, first, lower, upper);
            // The header line holds count + 1, widened to long long, followed by the upper and
            // lower rows of count + 1 cells each.
            expected.writeLine(FixedColumns::freeFormatLine(static_cast<long long>(count) + 1));
            writeCellLines(expected, upper, count + 1);
            writeCellLines(expected, lower, count + 1);

            EngineTextWriter written;
            // The same block goes through the writers that keep texts. writeDateAxis must return
            // the same count.
            writeValueAxis(written, tops[i], 0.0, 11);
            QCOMPARE(writeDateAxis(written, last, first), count);
            QCOMPARE(written.take(), expected.take());
        }
    }
};

// QTEST_GUILESS_MAIN supplies main with a QCoreApplication. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(tst_GraphFileWriter)
#include "tst_GraphFileWriter.moc"
