// Tests of the typed-date reader, the text a box shows a date in and the
// order's name.
#include "TestEnvironment.h"
#include "app/TypedDate.h"

#include <QTest>

using TypedDate::MissingDay;

class tst_TypedDate : public QObject {
    Q_OBJECT
private slots:
    // Runs once before any read or display case, so the shared test setup is in place first.
    void initTestCase() { TestEnvironment::init(); }

    void read_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        // Two-digit years below this limit fall in the 2000s; years at or above it fall in the
        // 1900s.
        QTest::addColumn<int>("centuryLimit");
        // Tells Read what to do when the text gives only a month and a year: refuse it, or use the
        // first or last day of that month.
        QTest::addColumn<MissingDay>("missingDay");
        QTest::addColumn<QDate>("expected");

        // Short local names keep each row on few lines; refuse is the choice whenever the text
        // holds a full date.
        const auto refuse = MissingDay::Refuse;
        const auto first = MissingDay::FirstOfMonth;
        const auto last = MissingDay::LastOfMonth;
        // Month first in the United States.
        QTest::newRow("us m/d/yyyy") << "en_US"
                                     << "3/15/2004" << 51 << refuse << QDate(2004, 3, 15);
        // With limit 51, the two-digit year 04 falls below it and becomes 2004.
        QTest::newRow("us two-digit year 04") << "en_US"
                                              << "3/15/04" << 51 << refuse << QDate(2004, 3, 15);
        // 51 is not below the limit of 51, so it is placed in the 1900s.
        QTest::newRow("us 51 is in the 1900s") << "en_US"
                                               << "3/15/51" << 51 << refuse << QDate(1951, 3, 15);
        QTest::newRow("us 50 is in the 2000s") << "en_US"
                                               << "3/15/50" << 51 << refuse << QDate(2050, 3, 15);
        // Lowering the limit to 30 moves 30 itself into the 1900s, as the year is compared against
        // the limit and not against a fixed pivot.
        QTest::newRow("us limit 30 puts 30 in the 1900s")
            << "en_US"
            << "3/15/30" << 30 << refuse << QDate(1930, 3, 15);
        // Leading and trailing blanks are ignored, and dashes may stand where slashes do.
        QTest::newRow("us dashes and blanks")
            << "en_US"
            << " 3-15-2004 " << 51 << refuse << QDate(2004, 3, 15);
        // A month above 12 makes the whole text invalid instead of carrying the extra months into
        // the next year.
        QTest::newRow("us month 15 refused, not carried into 2005")
            << "en_US"
            << "15/3/2004" << 51 << refuse << QDate();
        // April has 30 days; the date is refused instead of rolling over into May.
        QTest::newRow("us 31 April refused") << "en_US"
                                             << "4/31/2004" << 51 << refuse << QDate();
        QTest::newRow("us 29 February of a common year refused")
            << "en_US"
            << "2/29/2001" << 51 << refuse << QDate();
        // Every mark between the parts must be the same; a slash followed by a dash is refused.
        QTest::newRow("us mixed marks refused") << "en_US"
                                                << "3/15-2004" << 51 << refuse << QDate();
        // A year must have two or four digits; three is neither.
        QTest::newRow("us three-digit year refused") << "en_US"
                                                     << "3/15/204" << 51 << refuse << QDate();
        // A written month name is accepted in place of the month number.
        QTest::newRow("us month name") << "en_US"
                                       << "March 15, 2004" << 51 << refuse << QDate(2004, 3, 15);
        QTest::newRow("us long form")
            << "en_US"
            << "Monday, March 15, 2004" << 51 << refuse << QDate(2004, 3, 15);
        // With first-of-month set, text that isn't a date still gives a null QDate; the day choice
        // only applies to a month and year.
        QTest::newRow("us not a date") << "en_US"
                                       << "soon" << 51 << first << QDate();
        // An empty string yields a null QDate, never today's date.
        QTest::newRow("empty") << "en_US"
                               << "" << 51 << first << QDate();
        // Year first wherever it has four digits.
        QTest::newRow("us ISO") << "en_US"
                                << "2001-12-25" << 51 << refuse << QDate(2001, 12, 25);
        // A four-digit leading year is read year-month-day even in a day-first locale.
        QTest::newRow("gb ISO") << "en_GB"
                                << "2001-12-25" << 51 << refuse << QDate(2001, 12, 25);
        // Day first in Britain and Germany, year first in Japan.
        QTest::newRow("gb d/m/yyyy") << "en_GB"
                                     << "15/3/2004" << 51 << refuse << QDate(2004, 3, 15);
        // In a day-first locale, 3/15 makes 15 the month, which is refused.
        QTest::newRow("gb month 15 refused") << "en_GB"
                                             << "3/15/2004" << 51 << refuse << QDate();
        QTest::newRow("de d.m.yy") << "de_DE"
                                   << "15.03.04" << 51 << refuse << QDate(2004, 3, 15);
        QTest::newRow("de as shown") << "de_DE"
                                     << "28.03.2010" << 51 << refuse << QDate(2010, 3, 28);
        QTest::newRow("fr as shown") << "fr_FR"
                                     << "28/03/2010" << 51 << refuse << QDate(2010, 3, 28);
        // In a day-first locale, month-first text is refused when its second part is over 12.
        QTest::newRow("fr month first refused") << "fr_FR"
                                                << "03/28/2010" << 51 << refuse << QDate();
        // A mark after the year, as German dates may end with, is allowed.
        QTest::newRow("de trailing mark") << "de_DE"
                                          << "15.3.2004." << 51 << refuse << QDate(2004, 3, 15);
        // The C locale (C.UTF-8, POSIX) reads month first, as the labels say.
        QTest::newRow("C 12/31/2021") << "C"
                                      << "12/31/2021" << 51 << refuse << QDate(2021, 12, 31);
        // A case where both readings are valid dates; the C locale takes the month first, giving 4
        // March, not 3 April.
        QTest::newRow("C 03/04/2018 is 4 March")
            << "C"
            << "03/04/2018" << 51 << refuse << QDate(2018, 3, 4);
        // Month first means 31 is taken as the month and refused.
        QTest::newRow("C day first refused") << "C"
                                             << "31/12/2021" << 51 << refuse << QDate();
        // A day, an abbreviated month word and a year are also read in the C locale.
        QTest::newRow("C month word") << "C"
                                      << "5 Jan 2003" << 51 << refuse << QDate(2003, 1, 5);
        QTest::newRow("POSIX 03/28/2022") << "POSIX"
                                          << "03/28/2022" << 51 << refuse << QDate(2022, 3, 28);
        // A year-first locale names no day-first order: month first too.
        QTest::newRow("ja m/d/yy") << "ja_JP"
                                   << "3/15/04" << 51 << refuse << QDate(2004, 3, 15);
        // A four-digit leading year is read year first, whatever marks are used.
        QTest::newRow("ja ISO") << "ja_JP"
                                << "2004/3/15" << 51 << refuse << QDate(2004, 3, 15);
        // A month and a year.
        QTest::newRow("month and year refused by default") << "en_US"
                                                           << "12/2010" << 51 << refuse << QDate();
        // A month and year given with first-of-month become the 1st of that month.
        QTest::newRow("month and year, first day") << "en_US"
                                                   << "2/2004" << 51 << first << QDate(2004, 2, 1);
        // The last day follows the year: 2004 is a leap year, so February ends on the 29th.
        QTest::newRow("month and year, last day of a leap February")
            << "en_US"
            << "2/2004" << 51 << last << QDate(2004, 2, 29);
        QTest::newRow("month and year, last day of a common February")
            << "en_US"
            << "2/2003" << 51 << last << QDate(2003, 2, 28);
        QTest::newRow("12/2010, last day") << "en_US"
                                           << "12/2010" << 51 << last << QDate(2010, 12, 31);
        // Two numbers after a month are read as a two-digit year, 31 falling below the limit of
        // 51, so this is December 2031 and not 31 December.
        QTest::newRow("12/31 is December 2031") << "en_US"
                                                << "12/31" << 51 << first << QDate(2031, 12, 1);
        // The year may stand before the month only when it has four digits.
        QTest::newRow("year before month where the year has four digits")
            << "en_US"
            << "2010-12" << 51 << last << QDate(2010, 12, 31);
        // Only months 1 to 12 are accepted in a month-and-year text too.
        QTest::newRow("month 13 refused") << "en_US"
                                          << "13/2010" << 51 << last << QDate();
        QTest::newRow("C month and year") << "C"
                                          << "12/2010" << 51 << last << QDate(2010, 12, 31);
        // With two two-digit parts in ja_JP, the first is the month and 12 becomes the year 2012;
        // last-of-month gives 31 October.
        QTest::newRow("ja month before a two-digit year")
            << "ja_JP"
            << "10/12" << 51 << last << QDate(2012, 10, 31);
    }
    void read()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(int, centuryLimit);
        QFETCH(MissingDay, missingDay);
        QFETCH(QDate, expected);
        // The locale comes from the row's name string, so a single data table covers every locale.
        QCOMPARE(TypedDate::Read(text, centuryLimit, missingDay, QLocale(locale)), expected);
    }

    // What a box shows, what its label names and how a typed date is read
    // agree in every locale.
    void shownAndNamedOrderAgree_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // The label text that names the field order, such as "mm/dd/yyyy".
        QTest::addColumn<QString>("name");
        QTest::newRow("en_US") << "en_US"
                               << "03/15/1940"
                               << "mm/dd/yyyy";
        QTest::newRow("C") << "C"
                           << "03/15/1940"
                           << "mm/dd/yyyy";
        QTest::newRow("POSIX") << "POSIX"
                               << "03/15/1940"
                               << "mm/dd/yyyy";
        QTest::newRow("ja_JP") << "ja_JP"
                               << "03/15/1940"
                               << "mm/dd/yyyy";
        QTest::newRow("en_GB") << "en_GB"
                               << "15/03/1940"
                               << "dd/mm/yyyy";
        // Day first with the desktop's own marks between the parts.
        QTest::newRow("de_DE") << "de_DE"
                               << "15.03.1940"
                               << "dd.mm.yyyy";
        QTest::newRow("fr_FR") << "fr_FR"
                               << "15/03/1940"
                               << "dd/mm/yyyy";
        QTest::newRow("nl_NL") << "nl_NL"
                               << "15-03-1940"
                               << "dd-mm-yyyy";
    }
    void shownAndNamedOrderAgree()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QFETCH(QString, name);
        // A day of 15 can't be a month, so the order of the shown parts is clear; and "03" appears
        // only once in the shown text, so indexOf below finds the month.
        const QDate date(1940, 3, 15);
        // The expected forms are padded to two-digit day and month and a four-digit year, with the
        // locale's own mark between parts.
        const QString shown = TypedDate::ShortText(date, QLocale(locale));
        QCOMPARE(shown, expected);
        // In the C, POSIX and ja_JP rows the label gives month first, matching how Read takes
        // those locales.
        QCOMPARE(TypedDate::OrderName(QLocale(locale)), name);
        // The name's order is the shown order: "mm" stands where the month does.
        QCOMPARE(name.indexOf(QLatin1String("mm")), shown.indexOf(QLatin1String("03")));
        // What a box shows reads back as the same date under any century limit.
        QCOMPARE(TypedDate::Read(shown, 51, MissingDay::Refuse, QLocale(locale)), date);
        // A null date shows as an empty string, not as placeholder text.
        QCOMPARE(TypedDate::ShortText(QDate(), QLocale(locale)), QString());
        // The sentence of a refused date shows the same form.
        QVERIFY(TypedDate::HowToType(QLocale(locale)).contains(name));
        // The sentence must also show a sample date, 15 March 2010, in the same short form a box
        // displays.
        QVERIFY(TypedDate::HowToType(QLocale(locale))
                    .contains(TypedDate::ShortText(QDate(2010, 3, 15), QLocale(locale))));
    }
};

// QTEST_GUILESS_MAIN provides main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(tst_TypedDate)
#include "tst_TypedDate.moc"
