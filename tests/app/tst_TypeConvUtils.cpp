// Tests of the date, YYYYMMDD and 365-day decimal-year conversions.
#include "TestEnvironment.h"
#include "app/TypeConvUtils.h"

#include <QTest>

using namespace TypeConvUtils;

class tst_TypeConvUtils : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once, before the first test function, so the shared test setup is
    // in place for every case below.
    void initTestCase() { TestEnvironment::init(); }

    void dateToYYYYMMDD()
    {
        // Only the date part of a QDateTime counts: the 14:30 time leaves 20010315 unchanged.
        QCOMPARE(DateToYYYYMMDD(QDateTime(QDate(2001, 3, 15), QTime(14, 30))), 20010315);
        QCOMPARE(DateToYYYYMMDD(QDate(1999, 12, 31)), 19991231);
        // An invalid QDate gives 0, not a number built from its parts.
        QCOMPARE(DateToYYYYMMDD(QDate()), 0);
    }

    void yyyymmddToDate_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("number") << QVariant(20010315) << QDate(2001, 3, 15);
        QTest::newRow("text") << QVariant(QString("20010304")) << QDate(2001, 3, 4);
        // 20010304 is read only as year, month, day, giving 4 March and never 3 April.
        QTest::newRow("day that could be a month keeps month-day reading")
            << QVariant(20010304) << QDate(2001, 3, 4);
        QTest::newRow("leap day") << QVariant(20000229) << QDate(2000, 2, 29);
        // 29 February is accepted only in a leap year; in 2001 the result is a null QDate rather
        // than 1 March.
        QTest::newRow("no leap day in 2001") << QVariant(20010229) << QDate();
        QTest::newRow("not a date") << QVariant(QString("2001xx01")) << QDate();
    }
    void yyyymmddToDate()
    {
        QFETCH(QVariant, value);
        QFETCH(QDate, expected);
        QCOMPARE(YYYYMMDDToDate(value), expected);
    }

    void nullToString_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << QVariant() << "";
        // A QVariant holding a null QString is treated like an empty QVariant and gives "".
        QTest::newRow("typed null") << QVariant(QMetaType::fromType<QString>()) << "";
        QTest::newRow("number") << QVariant(12) << "12";
        QTest::newRow("decimal") << QVariant(2.5) << "2.5";
        QTest::newRow("text") << QVariant(QString("abc")) << "abc";
    }
    void nullToString()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(NullToString(value), expected);
    }

    void toDecimalYear_data()
    {
        QTest::addColumn<int>("yyyymmdd");
        QTest::addColumn<double>("expected");
        // The day of the year counts from 1 and is divided by 365, so 1 January is already 1/365
        // past the whole year.
        QTest::newRow("1 January") << 20010101 << 2001 + 1 / 365.0;
        // 31 December is day 365, and 2001 + 365/365 equals 2002.0 exactly.
        QTest::newRow("31 December is the next whole year") << 20011231 << 2002.0;
        // The leap day is day 31 + 29 = 60, the same value 1 March gets in the next row, so the
        // two can't be told apart afterwards.
        QTest::newRow("29 February") << 20000229 << 2000 + 60 / 365.0;
        QTest::newRow("1 March leap year") << 20000301 << 2000 + 60 / 365.0;
        // A month number of 13 adds no month offset, leaving only the day, 15/365.
        QTest::newRow("month 13 adds no days") << 20011315 << 2001 + 15 / 365.0;
    }
    void toDecimalYear()
    {
        QFETCH(int, yyyymmdd);
        QFETCH(double, expected);
        // ok starts false so that QVERIFY(ok) shows the call set it to true.
        bool ok = false;
        QCOMPARE(YYYYMMDDToDecimalYear(yyyymmdd, &ok), expected);
        QVERIFY(ok);
    }

    void toDecimalYearNeedsSevenDigits()
    {
        // ok starts true, so the check shows that a six-digit value such as 200101 clears it.
        bool ok = true;
        (void)YYYYMMDDToDecimalYear(200101, &ok); // only ok counts here
        QVERIFY(!ok);
    }

    void fromDecimalYear_data()
    {
        QTest::addColumn<double>("decimalYear");
        QTest::addColumn<int>("expected");
        // 59 days pass before March in a common year, so 15 March is day 74 and must come back as
        // 20010315.
        QTest::newRow("round trip 15 March") << 2001 + (59 + 15) / 365.0 << 20010315;
        QTest::newRow("whole year is 1 January") << 2002.0 << 20020101;
        // 0.25 * 365 = 91.25, which becomes day 91; 31 + 28 + 31 = 90 days precede April, so day
        // 91 is 1 April.
        QTest::newRow("quarter year") << 2001.25 << 20010401;
        // 0.5 * 365 = 182.5 is rounded to the even day 182; 181 days precede July, so the result
        // is 1 July, not 2 July.
        QTest::newRow("half rounds to even day") << 2001.5 << 20010701;
        QTest::newRow("31 December comes back as 1 January") << 2001 + 365 / 365.0 << 20020101;
        // Day 60 maps back to 1 March, so a leap day doesn't come back as 29 February.
        QTest::newRow("leap day shares 1 March") << 2000 + 60 / 365.0 << 20000301;
    }
    void fromDecimalYear()
    {
        QFETCH(double, decimalYear);
        QFETCH(int, expected);
        bool ok = false;
        QCOMPARE(DecimalYearToYYYYMMDD(decimalYear, &ok), expected);
        QVERIFY(ok);
    }

    void fromDecimalYearRoundTripsEveryDayButMonthEnds()
    {
        // Every day of a year that is not the last of its month comes back.
        for (QDate d(2001, 1, 1); d.year() == 2001; d = d.addDays(1)) {
            // Month ends are skipped; the 31 December case is covered in fromDecimalYear_data,
            // where it returns as 1 January.
            if (d.day() == d.daysInMonth())
                continue;
            const int n = DateToYYYYMMDD(d);
            QCOMPARE(DecimalYearToYYYYMMDD(YYYYMMDDToDecimalYear(n)), n);
        }
    }

    void fromDecimalYearOverflow()
    {
        bool ok = true;
        // A year of 1e9 doesn't fit the YYYYMMDD form, so the result is 0 and ok is cleared.
        QCOMPARE(DecimalYearToYYYYMMDD(1e9, &ok), 0);
        QVERIFY(!ok);
        (void)DecimalYearToYYYYMMDD(qQNaN(), &ok); // only ok counts here
        QVERIFY(!ok);
    }

    void decimalYearMonth_data()
    {
        QTest::addColumn<double>("decimalYear");
        QTest::addColumn<int>("expected");
        // A day value t of exactly 31 still counts as January; anything past it counts as
        // February.
        QTest::newRow("t exactly 31") << 2001 + 31 / 365.0 << 1;
        QTest::newRow("t just above 31") << 2001 + 31.01 / 365.0 << 2;
        QTest::newRow("whole year") << 2001.0 << 1;
        // 0.99995 * 365 is about 364.98, close enough to the next whole year to be read as a
        // year's start, giving month 1.
        QTest::newRow("a hair below next year counts as its start") << 2001.99995 << 1;
        QTest::newRow("December") << 2001 + 350 / 365.0 << 12;
        QTest::newRow("t 59 is February") << 2001 + 59 / 365.0 << 2;
    }
    void decimalYearMonth()
    {
        QFETCH(double, decimalYear);
        QFETCH(int, expected);
        QCOMPARE(DecimalYearMonth(decimalYear), expected);
    }

    void monthStartInYear_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<double>("expected");
        // Month 0 and month 14, in the row after next, fall back to the start of January, 1/365.
        QTest::newRow("0") << 0 << 1 / 365.0;
        QTest::newRow("1") << 1 << 1 / 365.0;
        QTest::newRow("14") << 14 << 1 / 365.0;
        // Month 13 starts one day after day 365, at 366/365.
        QTest::newRow("13") << 13 << 366 / 365.0;
        // 334 days precede December in a common year, so December begins at day 335.
        QTest::newRow("12") << 12 << 335 / 365.0;
        QTest::newRow("3") << 3 << 60 / 365.0;
    }
    void monthStartInYear()
    {
        QFETCH(int, month);
        QFETCH(double, expected);
        QCOMPARE(MonthStartInYear(month), expected);
    }
};

// QTEST_GUILESS_MAIN provides main() with a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(tst_TypeConvUtils)
#include "tst_TypeConvUtils.moc"
