// Tests of the count cells: one report's count and sums of counts as the tables show them.
#include "TestEnvironment.h"
#include "engines/common/CountCells.h"

#include <QFile>
#include <QTest>

#include <limits>

using CountCells::CountSum;

// Checks CountCells against fixed cells of width 8. countCell is checked for one count and for a
// CountSum, and appendCount must add that same cell to the end of a row already begun.
class tst_CountCells : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    void reportCount_data()
    {
        QTest::addColumn<double>("count");
        QTest::addColumn<QString>("cell");
        // The rows require: whole counts without a point, no more decimals than the double needs,
        // -0 shown as 0, a wider value written whole rather than cut, no exponent, and infinity as
        // asterisks filling the width.
        QTest::newRow("whole, as an I8 field") << 388.0 << "     388";
        QTest::newRow("zero") << 0.0 << "       0";
        QTest::newRow("negative zero") << -0.0 << "       0";
        QTest::newRow("quarter") << 0.25 << "    0.25";
        QTest::newRow("half") << 999.5 << "   999.5";
        QTest::newRow("three decimals") << 1164.113 << "1164.113";
        QTest::newRow("negative") << -0.04 << "   -0.04";
        QTest::newRow("wider than the column, whole") << 123456789.0 << "123456789";
        QTest::newRow("wider than the column, decimal") << 12345678.9 << "12345678.9";
        // 0.1 + 0.2 is the double just above 0.3, so its shortest exact text needs 17 significant
        // digits.
        QTest::newRow("seventeen digits of a binary sum") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("beyond the integers, every digit") << 1e20 << "100000000000000000000";
        QTest::newRow("tiny, no exponent") << 1.2345e-20 << "0.000000000000000000012345";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "********";
    }
    void reportCount()
    {
        QFETCH(double, count);
        QFETCH(QString, cell);
        QCOMPARE(QString::fromStdString(CountCells::countCell(count, 8)), cell);
        // The engines append one report's cell to the row they build.
        std::string row = "Rash|";
        CountCells::appendCount(row, count, 8);
        QCOMPARE(QString::fromStdString(row), "Rash|" + cell);
    }

    // A sum is the exact sum of the counts' decimals: no unit of a count of 21 digits is
    // lost, the binary noise of the addition never shows, and whole counts give a whole sum
    // as before. A sum beyond 38 digits cannot be kept exactly, and its cell says so. The
    // double the rates work with is the one nearest the exact sum.
    void sums_data()
    {
        QTest::addColumn<QList<double>>("counts");
        QTest::addColumn<QString>("cell");
        // decimals is the most decimals of any count added, kept even when the cell drops a zero
        // fraction: 999.5 and 0.5 show "1000" with decimals 1.
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("value");
        const double max = std::numeric_limits<double>::max();
        QTest::newRow("whole") << QList<double> {388, 1000, 4} << "1392" << 0 << 1392.0;
        QTest::newRow("tenths") << QList<double> {0.1, 0.2} << "0.3" << 1 << 0.3;
        QTest::newRow("ten tenths make one") << QList<double>(10, 0.1) << "1" << 1 << 1.0;
        QTest::newRow("decimals of the widest count")
            << QList<double> {0.25, 0.35, 381.621} << "382.221" << 3 << 382.221;
        QTest::newRow("halves to a whole number")
            << QList<double> {999.5, 0.5} << "1000" << 1 << 1000.0;
        QTest::newRow("a negative sum") << QList<double> {0.1, -0.35} << "-0.25" << 2 << -0.25;
        QTest::newRow("to zero") << QList<double> {0.1, -0.1} << "0" << 1 << 0.0;
        QTest::newRow("a count below the sum's last double digit")
            << QList<double> {0.1, 1e-20} << "0.10000000000000000001" << 20 << 0.1;
        QTest::newRow("21 digits and one")
            << QList<double> {1e20, 1} << "100000000000000000001" << 0 << 1e20;
        QTest::newRow("22 digits and one")
            << QList<double> {1e21, 1} << "1000000000000000000001" << 0 << 1e21;
        QTest::newRow("one and 21 digits")
            << QList<double> {1, 1e20} << "100000000000000000001" << 0 << 1e20;
        // 2^53 + 1 + 1 + 1 is exactly 9007199254740995. That lies halfway between two doubles and
        // rounds to the even 9007199254740996. Adding in doubles would round each 2^53 + 1 back to
        // 2^53 and give 9007199254740992.
        QTest::newRow("beyond 2^53, one by one") << QList<double> {9007199254740992.0, 1, 1, 1}
                                                 << "9007199254740995" << 0 << 9007199254740996.0;
        QTest::newRow("21 digits and a quarter")
            << QList<double> {1e20, 0.25} << "100000000000000000000.25" << 2 << 1e20;
        // Scaled to 18 decimals, 10^20 becomes 10^38, which is below 2^127 (about 1.7e38), while
        // 10^21 becomes 10^39, which is above it: 39 digits are kept, 40 are not.
        QTest::newRow("39 digits below 2^127")
            << QList<double> {1e20, 1.5e-17} << "100000000000000000000.000000000000000015" << 18
            << 1e20;
        QTest::newRow("40 digits cannot be kept")
            << QList<double> {1e21, 1.5e-17} << "********" << 18 << 1e21;
        // Once a sum is not exact it stays so, even though -1e21 brings it back to a value that
        // would fit; value() gives 0.0, not 1.5e-17.
        QTest::newRow("no exact sum stays lost")
            << QList<double> {1e21, 1.5e-17, -1e21} << "********" << 18 << 0.0;
        QTest::newRow("beyond 10^38") << QList<double> {1e39, 1} << "********" << 0 << 1e39;
        QTest::newRow("more decimals than the units hold")
            << QList<double> {1, 1e-40} << "********" << 40 << 1.0;
        // Two largest doubles overflow: the value is infinity and the cell is asterisks.
        QTest::newRow("beyond the doubles") << QList<double> {max, max} << "********" << 0
                                            << std::numeric_limits<double>::infinity();
    }
    void sums()
    {
        QFETCH(QList<double>, counts);
        QFETCH(QString, cell);
        QFETCH(int, decimals);
        QFETCH(double, value);
        CountSum sum;
        for (const double count : counts)
            sum.add(count);
        QCOMPARE(sum.decimals, decimals);
        // countCell pads to the width, so the cell is compared trimmed; exact() must hold just
        // when the cell is not asterisks.
        QCOMPARE(QString::fromStdString(CountCells::countCell(sum, 8)).trimmed(), cell);
        QCOMPARE(sum.exact(), !cell.startsWith('*'));
        QCOMPARE(sum.value(), value);
        // The cell is right-aligned in its width, and whole when wider.
        std::string row = "Rash|";
        CountCells::appendCount(row, sum, 8);
        // rightJustified never cuts, so a cell wider than 8, such as the 21 digits, is expected
        // whole.
        QCOMPARE(QString::fromStdString(row), "Rash|" + cell.rightJustified(8));
    }

    // The help's examples of sums of counts with decimals are what a cell shows.
    void theHelpShowsWhatTheCellsShow_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QList<double>>("counts");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("example"); // the help's words, whitespace simplified
        QTest::newRow("tables: twenty tenths") << "tables.html" << QList<double>(20, 0.1) << "2"
                                               << "twenty counts of 0.1 show 2";
        QTest::newRow("tables: the decimals of the widest count")
            << "tables.html" << QList<double> {0.25, 1.5} << "1.75"
            << "0.25 and 1.5 show 1.75";
        QTest::newRow("statistics: twenty tenths")
            << "statistics.html" << QList<double>(20, 0.1) << "2"
            << "twenty counts of 0.1 show 2";
        QTest::newRow("statistics: the decimals of the widest count")
            << "statistics.html" << QList<double> {0.25, 1.5} << "1.75"
            << "0.25 and 1.5 add up to 1.75";
        QTest::newRow("tables: every digit")
            << "tables.html" << QList<double> {1e20, 1} << "100000000000000000001"
            << "100000000000000000000 and 1 show 100000000000000000001";
        QTest::newRow("statistics: every digit")
            << "statistics.html" << QList<double> {1e20, 1} << "100000000000000000001"
            << "100000000000000000000 and 1 add up to 100000000000000000001";
        QTest::newRow("tables: beyond 38 digits")
            << "tables.html" << QList<double> {1e21, 1.5e-17} << "********"
            << "its cell shows asterisks (********)";
        // The same two examples must appear on both pages.
        for (const char* page : {"tables.html", "statistics.html"}) {
            QTest::addRow("%s: 21 digits and 18 decimals, whole", page)
                << page << QList<double> {1e20, 1.5e-17}
                << "100000000000000000000.000000000000000015"
                << "a count of 21 digits added to one of 18 decimals still shows whole, in 39 "
                   "digits";
            QTest::addRow("%s: 22 digits and 18 decimals, asterisks", page)
                << page << QList<double> {1e21, 1.5e-17} << "********"
                << "A sum of 40 digits or more (a count of 22 digits added to one of 18 decimals) "
                   "cannot be kept exactly";
        }
    }
    // Reads the page from the source folder at run time, so a help edit that changes the wording
    // fails here. Whitespace is simplified, but any markup inside the phrase breaks the plain
    // substring match.
    void theHelpShowsWhatTheCellsShow()
    {
        QFETCH(QString, page);
        QFETCH(QList<double>, counts);
        QFETCH(QString, cell);
        QFETCH(QString, example);
        CountSum sum;
        for (const double count : counts)
            sum.add(count);
        QCOMPARE(QString::fromStdString(CountCells::countCell(sum, 8)).trimmed(), cell);
        QFile html(QStringLiteral(VIGITRAX_SOURCE_DIR "/help/pages/") + page);
        QVERIFY2(html.open(QIODevice::ReadOnly), qPrintable(html.fileName()));
        const QString text = QString::fromUtf8(html.readAll()).simplified();
        QVERIFY2(text.contains(example), qPrintable(page + QStringLiteral(": ") + example));
    }
};

// Runs with a console application only; the checks need no windows.
QTEST_GUILESS_MAIN(tst_CountCells)
#include "tst_CountCells.moc"
