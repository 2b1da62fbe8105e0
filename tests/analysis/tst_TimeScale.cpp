// Tests of the 365-day decimal years, the timeline's readout and the two year
// scales of the time-window editor.
#include "TestEnvironment.h"
#include "analysis/TimeScale.h"

#include <QTest>

using namespace TimeWindowLists;

namespace {

// A drug table of listed rows with the given (display start, window end)
// dates, each as yyyymmdd.
DrugTable Rows(const QList<QPair<qint32, qint32>>& spans)
{
    // The table begins with a default row ahead of the listed ones. Each span then adds a listed
    // row whose three date cells are the start, the start again, and the end.
    DrugTable list {TimeWindowRow {}};
    for (const auto& [start, end] : spans) {
        TimeWindowRow row;
        row.Listed = 1;
        // Splits a yyyymmdd number; 20111231 gives year 2011, month 12, day 31.
        auto cells = [](qint32 n) { return CellsOf(QDate(n / 10000, n / 100 % 100, n % 100)); };
        row.Dates = {cells(start), cells(start), cells(end)};
        list << row;
    }
    return list;
}

} // namespace

class tst_TimeScale : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    // Years have 365 days: the day of the year less one, over 365. 31 December is 364/365. 29
    // February and 1 March both follow 31 + 28 days, so both are 59/365. Month 13 maps to
    // December's 334, and day 45 of December runs on to 334 + 44 = 378.
    void decimalYears_data()
    {
        QTest::addColumn<int>("dateNumber");
        QTest::addColumn<double>("expected");
        QTest::newRow("1 January") << 20030101 << 2003.0;
        QTest::newRow("31 December") << 20031231 << 2003 + 364 / 365.0;
        QTest::newRow("29 February falls on 1 March") << 20040229 << 2004 + 59 / 365.0;
        QTest::newRow("1 March") << 20040301 << 2004 + 59 / 365.0;
        QTest::newRow("month 00 counts as January") << 20030010 << 2003 + 9 / 365.0;
        QTest::newRow("month 13 counts as December") << 20031301 << 2003 + 334 / 365.0;
        QTest::newRow("a day past the month runs on") << 20031245 << 2003 + 378 / 365.0;
    }
    void decimalYears()
    {
        QFETCH(int, dateNumber);
        QFETCH(double, expected);
        QCOMPARE(TimeScale::DateNumberToDecimalYear(dateNumber), expected);
    }

    // Turns a decimal year back into a date. 2003.5 is 182.5 days in, which reads as 2 July. 30.5
    // days reads as 1 February, not 31 January.
    void readout_data()
    {
        QTest::addColumn<double>("decimalYear");
        QTest::addColumn<QString>("text");
        QTest::newRow("new year") << 2003.0 << "January 1, 2003";
        QTest::newRow("2 January is not read as the 1st") << 2003 + 1 / 365.0 << "January 2, 2003";
        QTest::newRow("31 January") << 2003 + 30 / 365.0 << "January 31, 2003";
        QTest::newRow("1 February") << 2003 + 31 / 365.0 << "February 1, 2003";
        QTest::newRow("half a year") << 2003.5 << "July 2, 2003";
        QTest::newRow("a fraction before a month's first day reads as the 1st")
            << 2003 + 30.5 / 365.0 << "February 1, 2003";
        QTest::newRow("last fraction of the year") << 2003.999 << "December 31, 2003";
    }
    void readout()
    {
        QFETCH(double, decimalYear);
        QFETCH(QString, text);
        QCOMPARE(TimeScale::DecimalYearToText(decimalYear), text);
    }

    // The scale widens to whole years, and the span sets the step. One year gives monthly ticks,
    // two years every second month, three quarterly, four years three per year, five half-yearly,
    // and seven yearly. Fifteen years step by two from the start year. 34 years step by five from
    // a multiple of five, and 150 years by twenty from 1840. Labels use a two-digit year after an
    // apostrophe. A start after the end gives an empty 0 to 0 scale.
    void timeline_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("scaleStart");
        QTest::addColumn<double>("scaleEnd");
        QTest::addColumn<QStringList>("labels");

        QTest::newRow("inside one year")
            << 2003.2 << 2003.6 << 2003.0 << 2004.0
            << QStringList {"'03", "Feb.", "Mar.", "Apr.", "May", "June", "July", "Aug.", "Sep.",
                   "Oct.", "Nov.", "Dec.", "'04"};
        QTest::newRow("one whole year, span 0 widened")
            << 2003.0 << 2003.0 << 2003.0 << 2004.0
            << QStringList {"'03", "Feb.", "Mar.", "Apr.", "May", "June", "July", "Aug.", "Sep.",
                   "Oct.", "Nov.", "Dec.", "'04"};
        QTest::newRow("two years") << 2001.0 << 2002.5 << 2001.0 << 2003.0
                                   << QStringList {"'01", "Mar.", "May", "July", "Sep.", "Nov.",
                                          "'02", "Mar.", "May", "July", "Sep.", "Nov.", "'03"};
        QTest::newRow("three years") << 2001.3 << 2003.2 << 2001.0 << 2004.0
                                     << QStringList {"'01", "Apr.", "July", "Oct.", "'02", "Apr.",
                                            "July", "Oct.", "'03", "Apr.", "July", "Oct.", "'04"};
        QTest::newRow("four years") << 2000.0 << 2004.0 << 2000.0 << 2004.0
                                    << QStringList {"'00", "May", "Sep.", "'01", "May", "Sep.",
                                           "'02", "May", "Sep.", "'03", "May", "Sep.", "'04"};
        QTest::newRow("five years") << 2000.0 << 2005.0 << 2000.0 << 2005.0
                                    << QStringList {"'00", "July", "'01", "July", "'02", "July",
                                           "'03", "July", "'04", "July", "'05"};
        QTest::newRow("seven years, yearly")
            << 1995.5 << 2001.5 << 1995.0 << 2002.0
            << QStringList {"'95", "'96", "'97", "'98", "'99", "'00", "'01", "'02"};
        QTest::newRow("fifteen years, every second, start kept")
            << 1991.0 << 2006.0 << 1991.0 << 2007.0
            << QStringList {"'91", "'93", "'95", "'97", "'99", "'01", "'03", "'05", "'07"};
        QTest::newRow("34 years back to a multiple of 5")
            << 1991.5 << 2024.5 << 1990.0 << 2025.0
            << QStringList {"'90", "'95", "'00", "'05", "'10", "'15", "'20", "'25"};
        QTest::newRow("150 years keep four digits")
            << 1850.0 << 2000.0 << 1840.0 << 2000.0
            << QStringList {"1840", "1860", "1880", "1900", "1920", "1940", "1960", "1980", "2000"};
        QTest::newRow("a 61-year span moved past 130 gets every tick it needs")
            << 5.0 << 135.0 << 0.0 << 140.0
            << QStringList {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "110",
                   "120", "130", "140"};
        QTest::newRow("no dates: nothing to scale")
            << 999.0 << -100.0 << 0.0 << 0.0 << QStringList {};
    }
    void timeline()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, scaleStart);
        QFETCH(double, scaleEnd);
        QFETCH(QStringList, labels);
        const TimeScaleTicks scale = TimeScale::BuildTimelineScale(start, end);
        QCOMPARE(scale.Labels, labels);
        QCOMPARE(scale.Start, scaleStart);
        QCOMPARE(scale.End, scaleEnd);
    }

    // The bar scale spans the earliest start and the latest end over the listed rows. An end of 31
    // December pushes the scale to 2013, and a table with no listed row gives an empty scale.
    void barScale_data()
    {
        QTest::addColumn<DrugTable>("list");
        QTest::addColumn<double>("scaleStart");
        QTest::addColumn<double>("scaleEnd");
        QTest::addColumn<QStringList>("labels");

        QTest::newRow("one year") << Rows({{20110101, 20111201}}) << 2011.0 << 2012.0
                                  << QStringList {"'11", "Apr.", "July", "Oct.", "'12"};
        QTest::newRow("an end late in December runs into the next year")
            << Rows({{20110101, 20111231}}) << 2011.0 << 2013.0
            << QStringList {"'11", "July", "'12", "July", "'13"};
        QTest::newRow("earliest start and latest end of all rows")
            << Rows({{20190101, 20190601}, {20170315, 20200101}}) << 2017.0 << 2021.0
            << QStringList {"'17", "'18", "'19", "'20", "'21"};
        QTest::newRow("seven years, every second")
            << Rows({{20000101, 20061101}}) << 2000.0 << 2008.0
            << QStringList {"'00", "'02", "'04", "'06", "'08"};
        QTest::newRow("eighteen years, steps of 5 from a multiple")
            << Rows({{19910101, 20080601}}) << 1990.0 << 2010.0
            << QStringList {"'90", "'95", "'00", "'05", "'10"};
        QTest::newRow("no listed row") << Rows({}) << 0.0 << 0.0 << QStringList {};
    }
    void barScale()
    {
        QFETCH(DrugTable, list);
        QFETCH(double, scaleStart);
        QFETCH(double, scaleEnd);
        QFETCH(QStringList, labels);
        // The adverse-event table holds only a default row, so only the drug rows set the span.
        const TimeScaleTicks scale = TimeScale::BuildTimeBarScale(list, AETable {AEWindowRow {}});
        QCOMPARE(scale.Labels, labels);
        QCOMPARE(scale.Start, scaleStart);
        QCOMPARE(scale.End, scaleEnd);
    }
};

QTEST_GUILESS_MAIN(tst_TimeScale)
#include "tst_TimeScale.moc"
