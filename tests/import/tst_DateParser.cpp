// Tests of the twelve date formats, the two-digit-year rule and the refusal of
// impossible dates.
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "import/DateParser.h"

#include <QTest>

// Checks ParseLabData's date parsing. ParseDateByFormat takes the text by reference and returns an
// empty string on success or a reason on refusal; on success it rewrites the text as yyyymmdd. The
// century limit for two-digit years is read from the Main/CenturyLimit setting once and kept until
// ResetCenturyLimit, which is why setCenturyLimit always resets after saving. The slots depend on
// their order: the parse rows and expandTwoDigitYear expect the default limit 30, which
// centuryLimitFromSettings leaves behind through its last row ("soon" falls back to 30) and
// centuryLimitIsReadOnce sets again at its end.
class tst_DateParser : public QObject {
    Q_OBJECT
private:
    // Saving alone does not change the kept limit; the reset makes the next parse read the saved
    // value.
    static void setCenturyLimit(const QString& value)
    {
        INISettings::SaveINISetting(QStringLiteral("Main"), QStringLiteral("CenturyLimit"), value,
            QString(), INISettings::UseStore);
        ParseLabData::ResetCenturyLimit();
    }

private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        // Drops any limit already kept, so the first parse reads it from the settings the test
        // environment prepared.
        ParseLabData::ResetCenturyLimit();
    }

    void formatNames()
    {
        // The list index is the format number that every other call takes, so index 5 must be
        // mm/dd/yyyy.
        const QStringList names = ParseLabData::DateFormatNames();
        QCOMPARE(names.size(), ParseLabData::DateFormatCount);
        QCOMPARE(names.at(0), QStringLiteral("dd/mm/yy"));
        QCOMPARE(names.at(5), QStringLiteral("mm/dd/yyyy"));
        QCOMPARE(names.at(11), QStringLiteral("yyyymmdd"));
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("format");
        // Texts refused before the parts are taken apart stay as given. Texts refused later are
        // left with their parts joined year, month, day, as in "2001/13/01" becoming "20011301".
        QTest::addColumn<QString>("result"); // the date text afterwards
        QTest::addColumn<QString>("error");
        const QString ok;
        // Christmas 2001 in every format.
        QTest::newRow("0 dd/mm/yy") << "25/12/01" << 0 << "20011225" << ok;
        QTest::newRow("1 dd/mm/yyyy") << "25/12/2001" << 1 << "20011225" << ok;
        QTest::newRow("2 ddmmyy") << "251201" << 2 << "20011225" << ok;
        QTest::newRow("3 ddmmyyyy") << "25122001" << 3 << "20011225" << ok;
        QTest::newRow("4 mm/dd/yy") << "12/25/01" << 4 << "20011225" << ok;
        QTest::newRow("5 mm/dd/yyyy") << "12/25/2001" << 5 << "20011225" << ok;
        QTest::newRow("6 mmddyy") << "122501" << 6 << "20011225" << ok;
        QTest::newRow("7 mmddyyyy") << "12252001" << 7 << "20011225" << ok;
        QTest::newRow("8 yy/mm/dd") << "01/12/25" << 8 << "20011225" << ok;
        QTest::newRow("9 yyyy/mm/dd") << "2001/12/25" << 9 << "20011225" << ok;
        QTest::newRow("10 yymmdd") << "011225" << 10 << "20011225" << ok;
        QTest::newRow("11 yyyymmdd") << "20011225" << 11 << "20011225" << ok;

        // Padding, blanks and short years.
        QTest::newRow("one-digit parts padded") << "5/6/2001" << 1 << "20010605" << ok;
        // Under format 1 the year 01 is still below the limit 30, so it becomes 2001.
        QTest::newRow("short year in four-digit format pivots")
            << "5/6/01" << 1 << "20010605" << ok;
        QTest::newRow("one-digit year pivots") << "5/6/1" << 5 << "20010506" << ok;
        QTest::newRow("blanks around slashed parts") << " 12 / 25 / 2001 " << 5 << "20011225" << ok;
        QTest::newRow("leading zeros beyond two digits dropped")
            << "012/025/2001" << 5 << "20011225" << ok;
        // A three-digit year is padded with a leading zero, so 999 becomes 0999.
        QTest::newRow("three-digit year made four") << "1/1/999" << 1 << "09990101" << ok;
        // Everything after the second slash, "20/01", is taken as the year, and it is refused for
        // its slash.
        QTest::newRow("more than two slashes: rest is the year")
            << "12/25/20/01" << 5 << "20/011225"
            << "Non-numeric entry in year portion of date";
        // Day and month come from the first four characters and the year from the last two.
        // "0102031" gives day 01, month 02 and year 31, and 31 is at or above the limit 30, giving
        // 1931.
        QTest::newRow("positions ignore length") << "0102031" << 2 << "19310201" << ok;

        // "." and "-" stand between the parts as "/" does, as spreadsheets of
        // day-first languages and ISO dates write them; the same mark twice.
        QTest::newRow("dots, day first") << "28.03.2010" << 1 << "20100328" << ok;
        QTest::newRow("dots, two-digit year") << "28.03.10" << 0 << "20100328" << ok;
        QTest::newRow("dashes, day first") << "28-03-2010" << 1 << "20100328" << ok;
        QTest::newRow("dots, month first") << "3.28.2010" << 5 << "20100328" << ok;
        QTest::newRow("dashes, year first") << "2010-03-28" << 9 << "20100328" << ok;
        // A date must use the same mark twice; mixing a dot and a slash is refused and the text
        // kept.
        QTest::newRow("two marks mixed")
            << "28.03/2010" << 1 << "28.03/2010"
            << "Missing slashes, dots or dashes between day, month and year";
        QTest::newRow("semicolons are no mark")
            << "28;03;2010" << 1 << "28;03;2010"
            << "Missing slashes, dots or dashes between day, month and year";
        // A heading where a date belongs: the reason names every mark the
        // format takes, and its parts in its order.
        QTest::newRow("a heading, day first")
            << "Datum" << 1 << "Datum"
            << "Missing slashes, dots or dashes between day, month and year";
        QTest::newRow("a heading, year first")
            << "Date" << 9 << "Date"
            << "Missing slashes, dots or dashes between year, month and day";
        // Dots count like slashes for a format written without marks.
        QTest::newRow("dots in a format without marks")
            << "28.03.2010" << 3 << "28.03.2010"
            << "Date contains illegal slashes - check format specifier";

        // Two-digit-year pivot at the default limit 30.
        QTest::newRow("pivot 29 is 2029") << "12/25/29" << 4 << "20291225" << ok;
        QTest::newRow("pivot 30 is 1930") << "12/25/30" << 4 << "19301225" << ok;
        QTest::newRow("pivot 99 is 1999") << "991225" << 10 << "19991225" << ok;
        QTest::newRow("pivot 00 is 2000") << "00/12/25" << 8 << "20001225" << ok;

        // The messages of the parser.
        QTest::newRow("index 12 unsupported") << "12/25/2001" << 12 << "12/25/2001"
                                              << "Unsupported Date Format Selected.";
        QTest::newRow("index -1 unsupported") << "x" << -1 << "x"
                                              << "Unsupported Date Format Selected.";
        QTest::newRow("missing slashes")
            << "12252001" << 5 << "12252001"
            << "Missing slashes, dots or dashes between month, day and year";
        QTest::newRow("one slash is missing slashes")
            << "12/252001" << 5 << "12/252001"
            << "Missing slashes, dots or dashes between month, day and year";
        QTest::newRow("illegal slashes")
            << "12/25/2001" << 7 << "12/25/2001"
            << "Date contains illegal slashes - check format specifier";
        QTest::newRow("month 13") << "2001/13/01" << 9 << "20011301"
                                  << "Illegal entry in month portion of date";
        QTest::newRow("month 0") << "00/10/2001" << 5 << "20010010"
                                 << "Illegal entry in month portion of date";
        // Both the month and the day are bad here; the day's reason is the one returned.
        QTest::newRow("day message wins over month") << "2001/xx/45" << 9 << "2001xx45"
                                                     << "Illegal entry in day portion of date";
        QTest::newRow("day 32") << "12/32/2001" << 5 << "20011232"
                                << "Illegal entry in day portion of date";
        QTest::newRow("day 0") << "10/00/2001" << 5 << "20011000"
                               << "Illegal entry in day portion of date";
        QTest::newRow("non-numeric month") << "1a/25/2001" << 5 << "20011a25"
                                           << "Non-numeric entry in month portion of date";
        QTest::newRow("non-numeric day") << "12/x/2001" << 5 << "200112x"
                                         << "Non-numeric entry in day portion of date";
        // The minus sign is not a digit, so the year is refused and the text is left empty.
        QTest::newRow("signed year is not a number") << "12/25/-1" << 5 << ""
                                                     << "Non-numeric entry in year portion of date";
        QTest::newRow("empty date, no slashes") << "" << 11 << ""
                                                << "Non-numeric entry in day portion of date";
        QTest::newRow("nine characters") << "200101015" << 11 << "200101015"
                                         << "Date entry too long or too short";
        // The year 2001 is given the 19 prefix as a two-digit year would be, and the resulting ten
        // characters are refused as too long.
        QTest::newRow("four-digit year in two-digit format") << "12/25/2001" << 4 << "1920011225"
                                                             << "Date entry too long or too short";
        QTest::newRow("blank inside the digits") << "2001 225" << 11 << "2001 225"
                                                 << "Non-numeric value in Date";

        // Impossible dates are refused, never rolled over into the next month.
        QTest::newRow("31 April") << "04/31/2001" << 5 << "20010431"
                                  << "Illegal entry in day portion of date";
        QTest::newRow("29 February 2001") << "29/02/01" << 0 << "20010229"
                                          << "Illegal entry in day portion of date";
        // 1900 is a century year not divisible by 400, so it has no 29 February, while 2000 does.
        QTest::newRow("29 February 1900") << "19000229" << 11 << "19000229"
                                          << "Illegal entry in day portion of date";
        QTest::newRow("29 February 2000") << "2000/02/29" << 9 << "20000229" << ok;
        QTest::newRow("31 December") << "311201" << 2 << "20011231" << ok;
        QTest::newRow("31 June") << "063101" << 6 << "20010631"
                                 << "Illegal entry in day portion of date";
        // Year 0000 passes the digit check but is refused as a year.
        QTest::newRow("year 0") << "1/1/0000" << 1 << "00000101"
                                << "Illegal entry in year portion of date";
    }
    // A refused date's reason goes on with the text found and the format
    // expected, but for a format that does not exist.
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(int, format);
        QFETCH(QString, result);
        QFETCH(QString, error);
        // The call rewrites text, so the original is saved first for the reason's suffix.
        const QString found = text;
        // Only refusals for an existing format get the suffix naming the text found and the
        // format's name.
        if (!error.isEmpty() && format >= 0 && format < ParseLabData::DateFormatCount)
            error += QStringLiteral(" (found \"%1\", expected %2)")
                         .arg(found, ParseLabData::DateFormatNames().at(format));
        QCOMPARE(ParseLabData::ParseDateByFormat(text, format), error);
        QCOMPARE(text, result);
        if (error.isEmpty())
            QVERIFY(ParseLabData::DateFromParsedText(text).isValid());
    }

    // Checks the whole reason, suffix included, as one exact string.
    void refusalNamesFoundAndExpected()
    {
        QString text = QStringLiteral("28;03;2010");
        QCOMPARE(ParseLabData::ParseDateByFormat(text, 1),
            QStringLiteral("Missing slashes, dots or dashes between day, month and year (found "
                           "\"28;03;2010\", expected dd/mm/yyyy)"));
    }

    // A limit of 0 puts every two-digit year into the 1900s and 100 puts every one into the 2000s.
    // A value that is not a number falls back to 30.
    void centuryLimitFromSettings_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("limit 50: 30 is 2030") << "50"
                                              << "12/25/30"
                                              << "20301225";
        QTest::newRow("limit 50: 49 is 2049") << "50"
                                              << "12/25/49"
                                              << "20491225";
        QTest::newRow("limit 50: 50 is 1950") << "50"
                                              << "12/25/50"
                                              << "19501225";
        QTest::newRow("limit 0: all in the 1900s") << "0"
                                                   << "12/25/00"
                                                   << "19001225";
        QTest::newRow("limit 100: all in the 2000s") << "100"
                                                     << "12/25/99"
                                                     << "20991225";
        QTest::newRow("not a number: default 30") << "soon"
                                                  << "12/25/30"
                                                  << "19301225";
    }
    void centuryLimitFromSettings()
    {
        QFETCH(QString, limit);
        QFETCH(QString, text);
        QFETCH(QString, result);
        setCenturyLimit(limit);
        // Format 4 is mm/dd/yy, so only the year depends on the limit.
        QCOMPARE(ParseLabData::ParseDateByFormat(text, 4), QString());
        QCOMPARE(text, result);
    }

    // Read once, then kept: a changed setting counts only after a reset.
    void centuryLimitIsReadOnce()
    {
        setCenturyLimit(QStringLiteral("50"));
        QCOMPARE(ParseLabData::CenturyLimit(), 50);
        // The new value is saved without a reset, so the kept 50 must still be returned.
        INISettings::SaveINISetting(QStringLiteral("Main"), QStringLiteral("CenturyLimit"),
            QStringLiteral("10"), QString(), INISettings::UseStore);
        QCOMPARE(ParseLabData::CenturyLimit(), 50);
        ParseLabData::ResetCenturyLimit();
        QCOMPARE(ParseLabData::CenturyLimit(), 10);
        // Puts the limit back to 30, which expandTwoDigitYear, running after this slot, expects.
        setCenturyLimit(QStringLiteral("30"));
    }

    void expandTwoDigitYear_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("below the limit") << "29"
                                         << "20291225";
        QTest::newRow("at the limit") << "30"
                                      << "19301225";
        QTest::newRow("not a number") << "x1"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void expandTwoDigitYear()
    {
        QFETCH(QString, year);
        QFETCH(QString, expanded);
        // The year is joined with month 12 and day 25 into yyyymmdd; an empty or non-numeric year
        // gives an empty string.
        QCOMPARE(ParseLabData::ExpandTwoDigitYear(year, QStringLiteral("12"), QStringLiteral("25")),
            expanded);
    }

    void hasTwoSlashes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("two");
        QTest::newRow("none") << "20011225" << false;
        QTest::newRow("one") << "12/25" << false;
        QTest::newRow("two") << "12/25/01" << true;
        // Three slashes also count as two, and the parts between them need not be digits.
        QTest::newRow("three") << "//x/" << true;
    }
    void hasTwoSlashes()
    {
        QFETCH(QString, text);
        QFETCH(bool, two);
        QCOMPARE(ParseLabData::HasTwoSlashes(text), two);
    }
};

// Runs the slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_DateParser)
#include "tst_DateParser.moc"
