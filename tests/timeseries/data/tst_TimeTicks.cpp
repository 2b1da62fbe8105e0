// Tests of time-axis snapping, tick counts, labels and manual tick counts.
#include "TestEnvironment.h"
#include "app/MathUtils.h"
#include "app/TypeConvUtils.h"
#include "timeseries/data/TimeTicks.h"

#include <QLocale>
#include <QTest>

using namespace TimeSeriesBase;

namespace {

double dec(qint32 yyyymmdd)
{
    return TypeConvUtils::YYYYMMDDToDecimalYear(yyyymmdd);
}

// A report date as its point carries it, rounded as the series reader rounds.
double pointDate(qint32 yyyymmdd)
{
    return MathUtils::RoundToSignificant(dec(yyyymmdd), 8);
}

// The first day of a month as a decimal year.
double monthStart(int year, int month)
{
    return year + TypeConvUtils::MonthStartInYear(month);
}

// QString::split keeps empty fields, so ",,," gives four empty labels, one for each tick that
// carries no text.
QStringList split(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(','));
}

} // namespace

class tst_TimeTicks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        // Month labels below are compared with English abbreviations, so the default locale is
        // fixed to US English; monthNamesFollowTheLocale switches it and restores it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // The input range, the bounds it should snap to, the number of intervals, and two label rows
    // with one entry per tick, which is one more than the interval count; row2 names the year
    // under the first tick and under each January.
    void snapping_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("snappedMin");
        QTest::addColumn<double>("snappedMax");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QStringList>("row1");
        QTest::addColumn<QStringList>("row2");

        // The December 2002 start rounds up to 2003, giving 13 yearly intervals and 14 labels.
        QTest::newRow("manual Jan 1990 to Dec 2002")
            << monthStart(1990, 1) << monthStart(2002, 12) << 1990.0 << 2003.0 << 13
            << split("1990,1991,1992,1993,1994,1995,1996,1997,1998,1999,2000,2001,2002,2003")
            << split(",,,,,,,,,,,,,");
        // 15 March to 20 July snaps out to the start of March and the start of August: five
        // monthly intervals.
        QTest::newRow("March to July, monthly")
            << dec(20000315) << dec(20000720) << monthStart(2000, 3) << monthStart(2000, 8) << 5
            << split("mar,apr,may,jun,jul,aug") << split("2000,,,,,");
        // Eight two-month steps from November 2000 span 16 months and end in March 2002; row2
        // marks 2000 at the first tick and then each January.
        QTest::newRow("November to January, two-monthly, even months")
            << dec(20001110) << dec(20020115) << monthStart(2000, 11) << monthStart(2002, 3) << 8
            << split("nov,jan,mar,may,jul,sep,nov,jan,mar") << split("2000,2001,,,,,,2002,");
        // A range inside one month still gets one whole interval, March to April.
        QTest::newRow("one month")
            << dec(20000310) << dec(20000320) << monthStart(2000, 3) << monthStart(2000, 4) << 1
            << split("mar,apr") << split("2000,");
        // The next tick after December is January of the next year, so both years appear in row2.
        QTest::newRow("single point")
            << dec(20001205) << dec(20001205) << monthStart(2000, 12) << monthStart(2001, 1) << 1
            << split("dec,jan") << split("2000,2001");
        // 31 December lies on the next year's whole number; above 2048 single
        // precision holds fewer digits of it. 29 February shares 1 March's
        // decimal year.
        QTest::newRow("31 December 2011, single point")
            << pointDate(20111231) << pointDate(20111231) << monthStart(2011, 12)
            << monthStart(2012, 1) << 1 << split("dec,jan") << split("2011,2012");
        QTest::newRow("31 December 2099, single point")
            << pointDate(20991231) << pointDate(20991231) << monthStart(2099, 12)
            << monthStart(2100, 1) << 1 << split("dec,jan") << split("2099,2100");
        QTest::newRow("29 February 2004, single point")
            << pointDate(20040229) << pointDate(20040229) << monthStart(2004, 3)
            << monthStart(2004, 4) << 1 << split("mar,apr") << split("2004,");
        // The range starts in December 2011 although its first date lies on 2012's whole number,
        // then runs four months to April.
        QTest::newRow("from 31 December 2011, monthly")
            << pointDate(20111231) << pointDate(20120315) << monthStart(2011, 12)
            << monthStart(2012, 4) << 4 << split("dec,jan,feb,mar,apr") << split("2011,2012,,,");
        QTest::newRow("to 31 December 2099, monthly")
            << pointDate(20991015) << pointDate(20991231) << monthStart(2099, 10)
            << monthStart(2100, 1) << 3 << split("oct,nov,dec,jan") << split("2099,,,2100");
        // The first and the last day of April both stay in the April interval, whichever way the
        // eight-digit rounding moves the date.
        QTest::newRow("last day of a month, rounded up")
            << pointDate(20110430) << pointDate(20110430) << monthStart(2011, 4)
            << monthStart(2011, 5) << 1 << split("apr,may") << split("2011,");
        QTest::newRow("first day of a month, rounded down")
            << pointDate(20110401) << pointDate(20110401) << monthStart(2011, 4)
            << monthStart(2011, 5) << 1 << split("apr,may") << split("2011,");
        QTest::newRow("December across the year, monthly")
            << dec(20001201) << dec(20010210) << monthStart(2000, 12) << monthStart(2001, 3) << 3
            << split("dec,jan,feb,mar") << split("2000,2001,,");
        // 1990 to 2005 would be 15 years; the span grows to 16 so that two-year steps give 8
        // intervals ending at 2006.
        QTest::newRow("15 years become 16")
            << 1990.5 << 2004.5 << 1990.0 << 2006.0 << 8
            << split("1990,1992,1994,1996,1998,2000,2002,2004,2006") << split(",,,,,,,,");
        // Quarters: 12 three-month intervals over three years, with each January naming its year.
        QTest::newRow("3 years, quarters")
            << 2000.5 << 2002.6 << 2000.0 << 2003.0 << 12
            << split("jan,apr,jul,oct,jan,apr,jul,oct,jan,apr,jul,oct,jan")
            << split("2000,,,,2001,,,,2002,,,,2003");
        // Four-month steps, three a year, give 12 intervals over four years.
        QTest::newRow("4 years") << 2000.5 << 2003.6 << 2000.0 << 2004.0 << 12
                                 << split("jan,may,sep,jan,may,sep,jan,may,sep,jan,may,sep,jan")
                                 << split("2000,,,2001,,,2002,,,2003,,,2004");
        // Half years: two intervals a year for five years.
        QTest::newRow("5 years, half years") << 2000.5 << 2004.5 << 2000.0 << 2005.0 << 10
                                             << split("jan,jul,jan,jul,jan,jul,jan,jul,jan,jul,jan")
                                             << split("2000,,2001,,2002,,2003,,2004,,2005");
        // 1950 to 1980 in steps of 3 years gives 10 intervals.
        QTest::newRow("28 years by 3") << 1950.5 << 1977.5 << 1950.0 << 1980.0 << 10
                                       << split("1950,1953,1956,1959,1962,1965,1968,1971,1974,"
                                                "1977,1980")
                                       << split(",,,,,,,,,,");
        // 1950 to 1995 in steps of 5 years gives 9 intervals.
        QTest::newRow("41 years by 5") << 1950.5 << 1990.5 << 1950.0 << 1995.0 << 9
                                       << split("1950,1955,1960,1965,1970,1975,1980,1985,1990,"
                                                "1995")
                                       << split(",,,,,,,,,");
        // 1900 to 1970 in steps of 10 years gives 7 intervals.
        QTest::newRow("66 years by 10")
            << 1900.5 << 1965.5 << 1900.0 << 1970.0 << 7
            << split("1900,1910,1920,1930,1940,1950,1960,1970") << split(",,,,,,,");
    }
    void snapping()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, snappedMin);
        QFETCH(double, snappedMax);
        QFETCH(int, ticks);
        QFETCH(QStringList, row1);
        QFETCH(QStringList, row2);
        TimeAxis axis;
        MakeTimeTicks(axis, min, max);
        // The axis holds the whole range, to the rounding of a point's date.
        QVERIFY(axis.MinVal <= min + 0.5e-4 && axis.MaxVal >= max - 0.5e-4);
        // On failure the message prints the actual bound to 12 digits.
        QVERIFY2(qAbs(axis.MinVal - snappedMin) < 1e-9,
            qPrintable(QString::number(axis.MinVal, 'g', 12)));
        QVERIFY2(qAbs(axis.MaxVal - snappedMax) < 1e-9,
            qPrintable(QString::number(axis.MaxVal, 'g', 12)));
        // TimeTicksVal counts intervals, not labels.
        QCOMPARE(int(axis.TimeTicksVal), ticks);
        QCOMPARE(axis.XLabel1, row1);
        QCOMPARE(axis.XLabel2, row2);
    }

    // A range taken over as it stands (Fixed) and snapped again stays put.
    void snappingAgainChangesNothing_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::newRow("months") << dec(20000315) << dec(20000720);
        QTest::newRow("odd two-monthly") << dec(20001110) << dec(20020115);
        QTest::newRow("two-monthly past two years") << dec(20000215) << dec(20020210);
        QTest::newRow("one month") << dec(20000310) << dec(20000310);
        QTest::newRow("whole years") << 1990.2 << 2002.9;
        QTest::newRow("rounded-up years") << 1990.5 << 2004.5;
    }
    void snappingAgainChangesNothing()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        TimeAxis first;
        MakeTimeTicks(first, min, max);
        TimeAxis again = first;
        // Five passes with Fixed set would show any drift that builds up from one pass to the
        // next.
        for (int i = 0; i < 5; ++i)
            MakeTimeTicks(again, again.MinVal, again.MaxVal, true);
        QCOMPARE(again.MinVal, first.MinVal);
        QCOMPARE(again.MaxVal, first.MaxVal);
        QCOMPARE(again.TimeTicksVal, first.TimeTicksVal);
        QCOMPARE(again.XLabel1, first.XLabel1);
        QCOMPARE(again.XLabel2, first.XLabel2);
    }

    // Labels are the locale's short month names in lower case; the check against "mar" shows the
    // German labels are not the English ones.
    void monthNamesFollowTheLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TimeAxis axis;
        MakeTimeTicks(axis, dec(20000215), dec(20000410));
        const QLocale german(QLocale::German);
        QCOMPARE(axis.XLabel1[0], german.monthName(2, QLocale::ShortFormat).toLower());
        QCOMPARE(axis.XLabel1[1], german.monthName(3, QLocale::ShortFormat).toLower());
        QVERIFY(axis.XLabel1[1] != QLatin1String("mar"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Back in English, 15 February to 10 April gives three monthly intervals and four labels.
        MakeTimeTicks(axis, dec(20000215), dec(20000410));
        QCOMPARE(axis.XLabel1, split("feb,mar,apr,may"));
    }

    // Row1 always has the 13 yearly label slots of the base axis; a slot keeps its year only where
    // a tick falls on it, so 6 ticks label every second year and 2 ticks label 1990, 1996 and
    // 2002.
    void manualTicks_data()
    {
        QTest::addColumn<double>("wanted");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QStringList>("row1");
        QTest::newRow("5 on 12 gives 6")
            << 5.0 << 6 << split("1990,,1992,,1994,,1996,,1998,,2000,,2002");
        QTest::newRow("30 on 12 gives 24")
            << 30.0 << 24
            << split("1990,1991,1992,1993,1994,1995,1996,1997,1998,1999,2000,2001,2002");
        QTest::newRow("0 gives 1") << 0.0 << 1 << split("1990,,,,,,,,,,,,2002");
        QTest::newRow("2.5 rounds to 2") << 2.5 << 2 << split("1990,,,,,,1996,,,,,,2002");
    }
    void manualTicks()
    {
        QFETCH(double, wanted);
        QFETCH(int, ticks);
        QFETCH(QStringList, row1);
        TimeAxis axis;
        // 1990.3 to 2001.5 snaps out to 1990 and 2002.
        MakeTimeTicks(axis, 1990.3, 2001.5); // 12 yearly intervals
        QCOMPARE(int(axis.TimeTicksVal), 12);
        axis.ManualTimeTicksVal = wanted;
        // The wanted count is a double here and becomes a whole tick count that fits the 12 yearly
        // intervals, as the rows show: 5 gives 6, 30 gives 24, 0 gives 1.
        ApplyManualTimeTicks(axis);
        QCOMPARE(int(axis.TimeTicksVal), ticks);
        QCOMPARE(axis.XLabel1, row1);
    }
};

QTEST_GUILESS_MAIN(tst_TimeTicks)
#include "tst_TimeTicks.moc"
