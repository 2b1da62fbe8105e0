// Tests of the text functions and the formatting of numbers and dates.
#include "TestEnvironment.h"
#include "app/StringUtils.h"

#include <QTest>

using namespace StringUtils;

// Data-driven tests of the StringUtils text, number and date functions. Each *_data slot fills a
// table whose columns the matching slot fetches by name, and QtTest runs that slot once per row.
class tst_StringUtils : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test function. The locale-dependent slots further down choose
    // their locale per row.
    void initTestCase() { TestEnvironment::init(); }

    void replaceAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        // The mode goes straight to ReplaceAll as an int. The rows use 1 for a match that ignores
        // case and 0 for an exact one.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text mode ignores case") << "TAB tab Tab"
                                                << "tab"
                                                << "<t>" << 1 << "<t> <t> <t>";
        QTest::newRow("binary mode exact case") << "TAB tab Tab"
                                                << "tab"
                                                << "<t>" << 0 << "TAB <t> Tab";
        // Replacing ' with '' in a'b''c gives a''b''''c. The search resumes after each inserted
        // replacement, so the quote inside it is never matched again.
        QTest::newRow("replacement holding find is not searched again") << "a'b''c"
                                                                        << "'"
                                                                        << "''" << 0 << "a''b''''c";
        // With x replaced by axa, "xx" gives "axaaxa". If the search restarted at the insertion
        // point, the x inside "axa" would be found again without end.
        QTest::newRow("replacement grows around find") << "xx"
                                                       << "x"
                                                       << "axa" << 0 << "axaaxa";
        QTest::newRow("no occurrence") << "abc"
                                       << "z"
                                       << "y" << 1 << "abc";
        // In mode 1 the lower-case search string finds the upper-case marker in the text, and the
        // marker becomes a real tab.
        QTest::newRow("tab marker back to tab") << "a<~~TAB~~>b"
                                                << "<~~tab~~>"
                                                << "\t" << 1 << "a\tb";
    }
    void replaceAll()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(int, mode);
        QFETCH(QString, expected);
        QCOMPARE(ReplaceAll(text, find, replacement, mode), expected);
    }

    void titleCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Runs of blanks collapse to one and both ends are trimmed. "a" stays lower case as a
        // small word, and "b" is capitalised.
        QTest::newRow("runs of blanks") << "  a   b  "
                                        << "a B";
        QTest::newRow("ucl in capitals") << "ucl"
                                         << "UCL";
        QTest::newRow("empty") << ""
                               << "";
        // Small words such as "the", "of" and "for" stay lower case wherever they stand, even
        // first. ucl and lcl come out in capitals, and other words get one capital and lower case
        // after it, so "DRUG" becomes "Drug".
        QTest::newRow("small word stays lower at start") << "the mean OF ucl values"
                                                         << "the Mean of UCL Values";
        QTest::newRow("lcl and mixed case") << "95% LCL for DRUG"
                                            << "95% LCL for Drug";
    }
    void titleCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TitleCase(text), expected);
    }

    void caseSmallWord_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("expected");
        // The word is trimmed and exactly one blank is appended, so the results can be
        // concatenated. An empty word gives the blank alone.
        QTest::newRow("small word trimmed, one trailing blank") << " THE "
                                                                << "the ";
        QTest::newRow("other word capitalised") << "mEAN"
                                                << "Mean ";
        QTest::newRow("empty gives one blank") << ""
                                               << " ";
        QTest::newRow("with") << "WITH"
                              << "with ";
    }
    void caseSmallWord()
    {
        QFETCH(QString, word);
        QFETCH(QString, expected);
        QCOMPARE(CaseSmallWord(word), expected);
    }

    void characterFunctions_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The function column names the StringUtils function the slot calls, so one table covers
        // several one-argument functions.
        QTest::newRow("escape ampersands") << "EscapeAmpersands"
                                           << "a&b"
                                           << "a&&b";
        // Single and doubled ampersands are both removed: "a&&b&c" gives "abc".
        QTest::newRow("remove ampersands, doubled too") << "RemoveAmpersands"
                                                        << "a&&b&c"
                                                        << "abc";
        // Only runs of spaces shrink to one space. The two tabs stay, and one space remains at
        // each end rather than being trimmed.
        QTest::newRow("collapse spaces keeps one at ends") << "CollapseSpaces"
                                                           << "  a    b\t\tc  "
                                                           << " a b\t\tc ";
        // The text is cut at its first NUL, so a NUL at the start leaves an empty string and one
        // in the middle keeps only what comes before it.
        QTest::newRow("strip nulls at start") << "StripNulls" << QString(QChar(0)) + "abc"
                                              << "";
        QTest::newRow("strip nulls in middle") << "StripNulls" << QString("ab") + QChar(0) + "cd"
                                               << "ab";
        QTest::newRow("strip nulls none") << "StripNulls"
                                          << "abc"
                                          << "abc";
        QTest::newRow("strip quotes") << "StripQuotes"
                                      << "\"a\"b\""
                                      << "ab";
        // Each pipe becomes a closing quote, " & Chr(124) & ", and an opening quote, which splices
        // a character code into a quoted string expression.
        QTest::newRow("escape pipe") << "EscapePipe"
                                     << "a|b"
                                     << "a\" & Chr(124) & \"b";
        // Each of *, ?, [ and # is wrapped in brackets so that it matches literally, with [
        // becoming [[]. The closing ] is left as it is, and so is % in the next row.
        QTest::newRow("like pattern specials") << "EscapeLikePattern"
                                               << "a*b?[c]#"
                                               << "a[*]b[?][[]c][#]";
        QTest::newRow("like pattern leaves percent") << "EscapeLikePattern"
                                                     << "50%"
                                                     << "50%";
    }
    void characterFunctions()
    {
        QFETCH(QString, function);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QString actual;
        // The function is chosen by name. An unknown name fails the row at once through QFAIL
        // instead of comparing an empty result.
        if (function == "EscapeAmpersands")
            actual = EscapeAmpersands(text);
        else if (function == "RemoveAmpersands")
            actual = RemoveAmpersands(text);
        else if (function == "CollapseSpaces")
            actual = CollapseSpaces(text);
        else if (function == "StripNulls")
            actual = StripNulls(text);
        else if (function == "StripQuotes")
            actual = StripQuotes(text);
        else if (function == "EscapePipe")
            actual = EscapePipe(text);
        else if (function == "EscapeLikePattern")
            actual = EscapeLikePattern(text);
        else
            QFAIL("unknown function");
        QCOMPARE(actual, expected);
    }

    // Checks the pipe replacement's length on its own: the quote, blanks, ampersands and Chr(124)
    // add up to sixteen characters.
    void escapePipeIsSixteenCharacters() { QCOMPARE(EscapePipe("|").size(), 16); }

    void hasUpperCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("mixed") << "chkAlpha" << true;
        QTest::newRow("upper") << "ABC" << true;
        QTest::newRow("lower") << "abc" << false;
        // Digits and punctuation have no case, so a text of them alone has no upper case.
        QTest::newRow("digits") << "123 !?" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("accented capital") << QString::fromUtf8("\xc3\x89t\xc3\xa9") << true;
    }
    void hasUpperCase()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(HasUpperCase(text), expected);
    }

    void monthAbbrev_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1") << 1 << "jan";
        // Months wrap modulo twelve in both directions: 13 and 25 give jan, 0 gives dec and -1
        // gives nov. Any integer therefore yields a name.
        QTest::newRow("13 wraps") << 13 << "jan";
        QTest::newRow("0 wraps back") << 0 << "dec";
        QTest::newRow("-1") << -1 << "nov";
        QTest::newRow("25") << 25 << "jan";
    }
    void monthAbbrev()
    {
        QFETCH(int, month);
        QFETCH(QString, expected);
        QCOMPARE(MonthAbbrev(month), expected);
    }

    void joinWithAnd_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two") << "Alpha"
                             << "Beta"
                             << "Alpha and Beta";
        // Adding to a list that already has "and" turns that "and" into a comma and puts " and "
        // before the new item: "Alpha and Beta" plus "Gamma" gives "Alpha, Beta and Gamma".
        QTest::newRow("three") << "Alpha and Beta"
                               << "Gamma"
                               << "Alpha, Beta and Gamma";
        QTest::newRow("four") << "Alpha, Beta and Gamma"
                              << "Delta"
                              << "Alpha, Beta, Gamma and Delta";
        // The old "AND" is found whatever its case and is rewritten in lower case. The new item is
        // trimmed.
        QTest::newRow("upper-case AND found") << "Alpha AND Beta"
                                              << " Gamma "
                                              << "Alpha, Beta and Gamma";
        // A blank list returns the item exactly as passed, blanks included, whereas an item joined
        // to a list is trimmed.
        QTest::newRow("empty list keeps item untrimmed") << "   "
                                                         << " Beta "
                                                         << " Beta ";
    }
    void joinWithAnd()
    {
        QFETCH(QString, list);
        QFETCH(QString, item);
        QFETCH(QString, expected);
        QCOMPARE(JoinWithAnd(list, item), expected);
    }

    void parseVersionString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("revision");
        // Parts the parser never reaches keep the -1 the slot starts them with. For example "2.x"
        // stores major 2, fails, and leaves minor and revision at -1.
        QTest::newRow("2.60") << "2.60" << true << 2 << 60 << 0;
        QTest::newRow("2.x") << "2.x" << false << 2 << -1 << -1;
        // Missing parts after a trailing dot count as zero: "3." gives 3.0.0, and "4.5." gives
        // 4.5.0.
        QTest::newRow("3.") << "3." << true << 3 << 0 << 0;
        QTest::newRow("empty") << "" << false << -1 << -1 << -1;
        QTest::newRow("three parts") << " 2.8.1022 " << true << 2 << 8 << 1022;
        QTest::newRow("four parts, last is a fraction")
            << "6.1.7601.17514" << true << 6 << 1 << 7601;
        QTest::newRow("four parts rounding half to even") << "6.1.2.5" << true << 6 << 1 << 2;
        // Five parts are refused, but major 1 and minor 2 are already stored when the parse fails.
        QTest::newRow("five parts refused") << "1.2.3.4.5" << false << 1 << 2 << -1;
        QTest::newRow("two trailing dots") << "4.5." << true << 4 << 5 << 0;
        // Without a dot, the first digit is the major, the second the minor and the rest the
        // revision: "260" gives 2.6.0 and "28123" gives 2.8.123.
        QTest::newRow("no dot three digits") << "260" << true << 2 << 6 << 0;
        QTest::newRow("no dot one digit") << "2" << true << 2 << 0 << 0;
        QTest::newRow("no dot long") << "28123" << true << 2 << 8 << 123;
        QTest::newRow("no dot with sign refused") << "-26" << false << -1 << -1 << -1;
        QTest::newRow("no dot exponent refused") << "1e3" << false << 1 << -1 << -1;
        // 40000 exceeds 32767, the largest signed 16-bit value, so the minor is refused after the
        // major has been stored.
        QTest::newRow("component beyond 16 bits") << "2.40000" << false << 2 << -1 << -1;
        // A leading dot leaves no major, so none of the outputs is written.
        QTest::newRow("leading dot") << ".5" << false << -1 << -1 << -1;
    }
    void parseVersionString()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, revision);
        int a = -1, b = -1, c = -1;
        QCOMPARE(ParseVersionString(text, a, b, c), ok);
        QCOMPARE(a, major);
        QCOMPARE(b, minor);
        QCOMPARE(c, revision);
    }

    void joinLines_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("separate");
        QTest::addColumn<QString>("expected");
        // Each part is trimmed. An empty part drops out together with the separator, so only the
        // other part comes back.
        QTest::newRow("empty first") << "  "
                                     << " b = 1 " << false << "b = 1";
        QTest::newRow("empty second") << " a = 1 "
                                      << "" << false << "a = 1";
        QTest::newRow("joined") << " a = 1 "
                                << " b = 2" << false << "a = 1 AND b = 2";
        // With separate set, the separator is trimmed and put on a line of its own between CR LF
        // pairs: " AND " becomes CR LF, AND, CR LF.
        QTest::newRow("separate lines") << "a"
                                        << "b" << true << "a\r\nAND\r\nb";
    }
    void joinLines()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, separate);
        QFETCH(QString, expected);
        QCOMPARE(JoinLines(first, second, " AND ", separate), expected);
    }

    void isNumeric_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << "42" << true << 42.0;
        QTest::newRow("blanks and sign") << " -2.5 " << true << -2.5;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("trailing point") << "5." << true << 5.0;
        QTest::newRow("exponent") << "1.5E3" << true << 1500.0;
        // A D marks an exponent just as E does, so "2d2" is 200. "&H" starts a hexadecimal number,
        // so "&H1F" is 31.
        QTest::newRow("D exponent") << "2d2" << true << 200.0;
        QTest::newRow("hex") << "&H1F" << true << 31.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("letters") << "x" << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        QTest::newRow("bare exponent") << "1e" << false << 0.0;
        // Only the point separates decimals here, so a comma makes the text non-numeric.
        QTest::newRow("comma") << "2,5" << false << 0.0;
    }
    void isNumeric()
    {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QFETCH(double, value);
        bool ok = false;
        QCOMPARE(IsNumeric(text), numeric);
        QCOMPARE(ToDouble(text, &ok), value);
        QCOMPARE(ok, numeric);
    }

    void cint_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("expected");
        // Halves round to the even integer in both signs: 0.5 gives 0, 1.5 and 2.5 give 2, -2.5
        // gives -2 and -3.5 gives -4. 2.51 goes up to 3.
        QTest::newRow("0.5 to even 0") << 0.5 << true << 0;
        QTest::newRow("1.5 to even 2") << 1.5 << true << 2;
        QTest::newRow("2.5 to even 2") << 2.5 << true << 2;
        QTest::newRow("-2.5 to even -2") << -2.5 << true << -2;
        QTest::newRow("-3.5 to even -4") << -3.5 << true << -4;
        QTest::newRow("2.51 up") << 2.51 << true << 3;
        // The rounded result must fit a signed 16-bit integer. 32767.4 gives 32767, but 32767.5
        // rounds to 32768 and fails, returning 0 with ok false; -32768.6 likewise rounds to -32769
        // and fails.
        QTest::newRow("upper bound") << 32767.4 << true << 32767;
        QTest::newRow("rounds past upper bound") << 32767.5 << false << 0;
        QTest::newRow("lower bound") << -32768.0 << true << -32768;
        QTest::newRow("below lower bound") << -32768.6 << false << 0;
    }
    void cint()
    {
        QFETCH(double, value);
        QFETCH(bool, ok);
        QFETCH(int, expected);
        // good starts as the opposite of the expected flag, so the row passes only if CInt writes
        // the flag in both outcomes.
        bool good = !ok;
        QCOMPARE(CInt(value, &good), expected);
        QCOMPARE(good, ok);
    }

    void clngBounds()
    {
        bool ok = false;
        // CLng keeps the same rule at 32 bits: 2147483647.0 fits, 2147483647.5 rounds to
        // 2147483648 and clears ok, and -2.5 rounds to the even -2.
        QCOMPARE(CLng(2147483647.0, &ok), 2147483647);
        QVERIFY(ok);
        (void)CLng(2147483647.5, &ok); // only ok counts here
        QVERIFY(!ok);
        QCOMPARE(CLng(-2.5, &ok), -2);
    }

    void strAndCStr_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("str");
        QTest::addColumn<QString>("cstr");
        // Str puts a blank where a positive number's sign would stand and drops the zero before
        // the point, as in " .5". CStr does neither.
        QTest::newRow("whole") << 5.0 << " 5"
                               << "5";
        QTest::newRow("negative") << -5.0 << "-5"
                                  << "-5";
        QTest::newRow("fraction") << 0.5 << " .5"
                                  << "0.5";
        QTest::newRow("negative fraction") << -0.25 << "-.25"
                                           << "-0.25";
        QTest::newRow("zero") << 0.0 << " 0"
                              << "0";
        // 0.1 + 0.2 is not exactly 0.3 as a double, yet both show .3, because the binary error
        // beyond the fifteenth digit does not appear.
        QTest::newRow("binary fraction shown short") << 0.1 + 0.2 << " .3"
                                                     << "0.3";
        QTest::newRow("fifteen digits") << 123456789012345.0 << " 123456789012345"
                                        << "123456789012345";
        // From 1e16, and at 1.5e-7, the text turns scientific with a signed exponent of at least
        // two digits: 1E+16 and 1.5E-07.
        QTest::newRow("large goes scientific") << 1e16 << " 1E+16"
                                               << "1E+16";
        QTest::newRow("small goes scientific") << 1.5e-7 << " 1.5E-07"
                                               << "1.5E-07";
    }
    void strAndCStr()
    {
        QFETCH(double, value);
        QFETCH(QString, str);
        QFETCH(QString, cstr);
        QCOMPARE(Str(value), str);
        QCOMPARE(CStr(value), cstr);
    }

    void cstrOfValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        // A null QVariant gives the empty string, and true gives "True".
        QTest::newRow("null") << QVariant() << "";
        QTest::newRow("true") << QVariant(true) << "True";
        QTest::newRow("int") << QVariant(12) << "12";
        // A float is written with its own shortest digits, 2.1, not with the longer digits of the
        // double it widens to.
        QTest::newRow("single keeps its digits") << QVariant(2.1f) << "2.1";
        QTest::newRow("text") << QVariant(QString("a,b")) << "a,b";
        // Dates come out as month/day/year without leading zeros, and times on a 12-hour clock
        // with seconds and AM or PM.
        QTest::newRow("date") << QVariant(QDate(2001, 3, 5)) << "3/5/2001";
        QTest::newRow("date and time")
            << QVariant(QDateTime(QDate(2001, 3, 5), QTime(14, 30, 5))) << "3/5/2001 2:30:05 PM";
    }
    void cstrOfValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(CStr(value), expected);
    }

    void formatNumber_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        // Zeros in the pattern are minimum digits: 1 with "00" gives "01". A wider value is never
        // cut, so 123 stays "123".
        QTest::newRow("two digits") << 1.0 << "00"
                                    << "01";
        QTest::newRow("two digits, wider value") << 123.0 << "00"
                                                 << "123";
        QTest::newRow("eight digits") << 20010315.0 << "00000000"
                                      << "20010315";
        // Whole numbers round half away from zero here, so 2.5 gives 3 and -2.5 gives -3, unlike
        // the half-to-even rounding of CInt.
        QTest::newRow("half away from zero") << 2.5 << "0"
                                             << "3";
        QTest::newRow("negative half away from zero") << -2.5 << "0"
                                                      << "-3";
        // As a double, 2.675 lies just below 2.675, yet it rounds up to 2.68. As the row name
        // says, it is first taken to fifteen digits, where it reads exactly 2.675, and then the
        // half rounds up.
        QTest::newRow("decimal half up after 15 digits") << 2.675 << "0.00"
                                                         << "2.68";
        QTest::newRow("pads decimals") << 3.0 << "0.000"
                                       << "3.000";
        // A # is an optional digit, so 0.1 with "#.#" has no leading zero. The point stays even
        // with no digit after it, so 5 gives "5.".
        QTest::newRow("hash drops zero") << 0.1 << "#.#"
                                         << ".1";
        QTest::newRow("hash keeps point") << 5.0 << "#.#"
                                          << "5.";
        QTest::newRow("zero point") << 7.4 << "0."
                                    << "7.";
        QTest::newRow("hash integer") << 0.0 << "###0"
                                      << "0";
        QTest::newRow("hash integer wide") << 1234567.0 << "#######0"
                                           << "1234567";
        // A comma in the integer part groups the digits in threes, and .891 rounds to .89.
        QTest::newRow("grouping") << 1234567.891 << "#,##0.00"
                                  << "1,234,567.89";
        // The % multiplies the value by 100 and stays in the text: 0.256 gives 25.6%.
        QTest::newRow("percent") << 0.256 << "0.0%"
                                 << "25.6%";
        // A negative value that rounds to zero loses its sign, so -0.004 shows 0.00, not -0.00.
        QTest::newRow("negative rounds to zero shows no sign") << -0.004 << "0.00"
                                                               << "0.00";
        QTest::newRow("literal prefix") << 5.0 << " 0.0"
                                        << " 5.0";
        // Sections split by ; serve positive, negative and zero values in turn. The negative
        // section gets the value without its sign, so -5 in "(0)" shows as (5).
        QTest::newRow("second section for negatives") << -5.0 << "0;(0)"
                                                      << "(5)";
        QTest::newRow("third section for zero") << 0.0 << "0;(0);zero"
                                                << "zero";
        // E- writes a minus only for a negative exponent, while E+ always writes a sign. The
        // digits after E set the exponent's minimum width, two here.
        QTest::newRow("scientific") << 12345.0 << "0.0000000000E-00"
                                    << "1.2345000000E04";
        QTest::newRow("scientific negative exponent") << 0.00123 << "0.0000000000E-00"
                                                      << "1.2300000000E-03";
        QTest::newRow("scientific zero") << 0.0 << "0.0000000000E-00"
                                         << "0.0000000000E00";
        // Ten decimals of mantissa make 9.99999999999 into 10.0000000000, which carries into the
        // exponent and gives 1.0000000000E01.
        QTest::newRow("scientific carries into exponent") << 9.99999999999 << "0.0000000000E-00"
                                                          << "1.0000000000E01";
        QTest::newRow("scientific negative value") << -0.05 << "0.0000000000E-00"
                                                   << "-5.0000000000E-02";
        QTest::newRow("scientific plus sign") << 1500.0 << "0.00E+00"
                                              << "1.50E+03";
        // An empty pattern gives the plain number text, 2.5.
        QTest::newRow("empty pattern") << 2.5 << ""
                                       << "2.5";
        // Text in double quotes is copied as it stands, after the formatted digits.
        QTest::newRow("quoted literal") << 3.0 << "0\" kg\""
                                        << "3 kg";
    }
    void formatNumber()
    {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(Format(value, pattern), expected);
    }

    void formatDate_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        const QDateTime dt(QDate(2001, 3, 5), QTime(14, 7, 9));
        const QDateTime morning(QDate(2001, 12, 25), QTime(0, 30, 0));
        // Date tokens are read whatever their case, so YYYYMMDD and yyyymmdd give the same text.
        // After a year, mm means the month.
        QTest::newRow("YYYYMMDD upper case") << dt << "YYYYMMDD"
                                             << "20010305";
        QTest::newRow("yyyymmdd") << dt << "yyyymmdd"
                                  << "20010305";
        QTest::newRow("mm/dd/yyyy") << dt << "mm/dd/yyyy"
                                    << "03/05/2001";
        QTest::newRow("m/d/yy") << dt << "m/d/yy"
                                << "3/5/01";
        // mmm and mmmm give the short and full month names, Mar and March, and ddd gives the short
        // weekday. These rows expect English names.
        QTest::newRow("mmm") << dt << "mmm"
                             << "Mar";
        QTest::newRow("mmmm d, yyyy") << dt << "mmmm d, yyyy"
                                      << "March 5, 2001";
        // With am/pm the hour is on a 12-hour clock without padding, and the marker keeps the case
        // written in the pattern: pm for am/pm, AM for AM/PM.
        QTest::newRow("time with am/pm") << dt << "h:mm:ss am/pm"
                                         << "2:07:09 pm";
        // Half past midnight shows hour 12, not 0.
        QTest::newRow("midnight half past with AM/PM") << morning << "h:mm:ss AM/PM"
                                                       << "12:30:00 AM";
        // mm right after hh: is minutes, while the mm after yyyy in the same pattern is still the
        // month.
        QTest::newRow("24 hour") << dt << "yyyymmdd hh:mm:ss"
                                 << "20010305 14:07:09";
        // nn is always minutes, so it needs no neighbouring token to tell it from the month.
        QTest::newRow("nn minutes") << dt << "hh:nn"
                                    << "14:07";
        QTest::newRow("ddd") << dt << "ddd dd"
                             << "Mon 05";
    }
    void formatDate()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(Format(value, pattern), expected);
    }

    // A time of day reads as the user's desktop shows it, with seconds and
    // without the time zone.
    void clockTime_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QTime>("value");
        QTest::addColumn<QString>("expected");
        // German, French and C write a padded hour on a 24-hour clock, while US English uses a
        // 12-hour clock without padding.
        QTest::newRow("German, early") << "de_DE" << QTime(3, 36, 5) << "03:36:05";
        QTest::newRow("French, afternoon") << "fr_FR" << QTime(15, 4, 59) << "15:04:59";
        QTest::newRow("US English, afternoon") << "en_US" << QTime(15, 4, 59) << "3:04:59 PM";
        QTest::newRow("C, early") << "C" << QTime(3, 36, 5) << "03:36:05";
    }
    void clockTime()
    {
        QFETCH(QString, locale);
        QFETCH(QTime, value);
        QFETCH(QString, expected);
        // The default locale is saved and restored before QCOMPARE, because a failing QCOMPARE
        // returns from the slot and would skip the restore, leaving later rows with this row's
        // locale.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const QString shown = ClockTime(value);
        QLocale::setDefault(before);
        // Newer locale data puts a narrow no-break space before AM and PM.
        QCOMPARE(QString(shown).replace(QChar(0x202f), QLatin1Char(' ')), expected);
    }

    // Number texts of the program's own C form as the user's locale writes
    // them; any other text as it stands.
    void shownNumber_data()
    {
        // The locale is passed to ShownNumber directly, so the default locale stays as it is.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("German decimal") << "de_DE"
                                        << "7.706"
                                        << "7,706";
        QTest::newRow("French decimal") << "fr_FR"
                                        << "10.0"
                                        << "10,0";
        QTest::newRow("C keeps the point") << "C"
                                           << "7.706"
                                           << "7.706";
        QTest::newRow("United States keeps the point") << "en_US"
                                                       << "-1,234.5"
                                                       << "-1,234.5";
        // A text with grouping commas is rewritten in full: -1,234.5 becomes -1.234,5 in German,
        // with both separators swapped.
        QTest::newRow("German grouping and sign") << "de_DE"
                                                  << "-1,234.5"
                                                  << "-1.234,5";
        QTest::newRow("blanks around kept") << "de_DE"
                                            << "   7.706 "
                                            << "   7,706 ";
        // A leading point becomes the locale's decimal comma, and an exponent keeps its E and
        // sign.
        QTest::newRow("leading point") << "de_DE"
                                       << ".5"
                                       << ",5";
        QTest::newRow("exponent") << "de_DE"
                                  << "1.5E-05"
                                  << "1,5E-05";
        QTest::newRow("whole number") << "de_DE"
                                      << "48"
                                      << "48";
        // Whole axis labels as the engines write them: no separator left bare.
        QTest::newRow("German whole number with a point") << "de_DE"
                                                          << "50."
                                                          << "50";
        // A point with no digits after it is dropped rather than shown as a bare comma. The blanks
        // around the number are kept: " 0. " becomes " 0 ".
        QTest::newRow("French zero with a point") << "fr_FR"
                                                  << " 0. "
                                                  << " 0 ";
        QTest::newRow("C whole number with a point") << "C"
                                                     << "-200."
                                                     << "-200";
        // Trailing decimal zeros stay. Only a bare point is dropped.
        QTest::newRow("German decimals kept") << "de_DE"
                                              << "0.00"
                                              << "0,00";
        // Text that is not wholly a number, such as a name, a date, a flag or a lone point, comes
        // back unchanged.
        QTest::newRow("a name") << "de_DE"
                                << "ASPIRIN 2.5"
                                << "ASPIRIN 2.5";
        QTest::newRow("a date") << "de_DE"
                                << "03/28/2010"
                                << "03/28/2010";
        QTest::newRow("a flag") << "de_DE"
                                << "**"
                                << "**";
        QTest::newRow("a point alone") << "de_DE"
                                       << "."
                                       << ".";
        // A comma not followed by groups of three digits is not read as grouping, so 500,0 is not
        // taken as a number and stays as it is.
        QTest::newRow("a comma not in threes stays") << "de_DE"
                                                     << "500,0"
                                                     << "500,0";
        QTest::newRow("empty") << "de_DE"
                               << ""
                               << "";
    }
    void shownNumber()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(ShownNumber(text, QLocale(locale)), shown);
    }

    // A value shows as its shortest text in the locale's form; one of 16 to 21
    // digits is written out in full: from 2^53 on its shortest digits that
    // read back and zeros, the count it was read from wherever those digits
    // are its own, never the binary digits the double holds beyond them.
    void shownNumberOfAValue_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        // This overload takes a double and writes it in the given locale.
        QTest::newRow("decimals, German") << "de_DE" << 2044.426 << "2044,426";
        QTest::newRow("decimals, C") << "C" << 2044.426 << "2044.426";
        QTest::newRow("negative, French") << "fr_FR" << -0.5 << "-0,5";
        QTest::newRow("15 digits") << "C" << 999999999999999.0 << "999999999999999";
        QTest::newRow("16 digits") << "C" << 1e15 << "1000000000000000";
        // Up to 2^53 every integer is a double, so the digits shown are exact.
        QTest::newRow("2^53") << "C" << 9007199254740992.0 << "9007199254740992";
        // Above 2^53 doubles lie 2 apart. This even value is held exactly, and its shortest form
        // needs all seventeen digits.
        QTest::newRow("17 digits, every one") << "C" << 12345678901234568.0 << "12345678901234568";
        // Just above 10^15 doubles lie 0.125 apart, so the half is held exactly and shown with the
        // German comma.
        QTest::newRow("16 digits with a half")
            << "de_DE" << 1000000000000000.5 << "1000000000000000,5";
        QTest::newRow("21 digits") << "C" << 1e20 << "100000000000000000000";
        QTest::newRow("21 digits, negative") << "C" << -1e20 << "-100000000000000000000";
        // No double holds 12345678901234567000. The shortest digits that read back are the
        // literal's own, 12345678901234567, so zeros follow them rather than the nearest double's
        // binary digits.
        QTest::newRow("20 digits no double holds: the count read")
            << "C" << 12345678901234567000.0 << "12345678901234567000";
        QTest::newRow("20 digits no double holds, German")
            << "de_DE" << 12345678901234567000.0 << "12345678901234567000";
        // Here the shortest digits that read back are 12345678901234568, so the text ends in
        // …680000, not in the literal's …678901.
        QTest::newRow("21 digits no double holds: its shortest digits")
            << "C" << 123456789012345678901.0 << "123456789012345680000";
        // From 10^21 on, and for small values such as 0.000001, the short scientific form is kept.
        QTest::newRow("22 digits stay short") << "C" << 1e21 << "1E+21";
        QTest::newRow("small ones stay short") << "C" << 0.000001 << "1E-06";
    }
    void shownNumberOfAValue()
    {
        QFETCH(QString, locale);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QCOMPARE(ShownNumber(value, QLocale(locale)), shown);
    }

    // A number rounded to its significant digits shows those digits, then
    // zeros up to the point from 10^15 to 10^21: never the digits a double
    // near the rounded number holds beyond them.
    void shownSignificant_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("shown");
        // The value is rounded to the given count of significant digits first: 1.234567 to five
        // digits is 1.2346, and 0.000123456789 is 0.00012346, written without an exponent.
        QTest::newRow("decimals") << "C" << 1.234567 << 5 << "1.2346";
        QTest::newRow("decimals, German") << "de_DE" << -0.98765432 << 5 << "-0,98765";
        QTest::newRow("small ones") << "C" << 0.000123456789 << 5 << "0.00012346";
        QTest::newRow("15 digits") << "C" << 123456789012345.6 << 5 << "123460000000000";
        QTest::newRow("10^15") << "C" << 1.2345678e15 << 5 << "1234600000000000";
        // 1e16 × 8.0469 need not be the double nearest 80469000000000000. Either way the five
        // digits 80469 show, followed by zeros, as the next row also checks from just below.
        QTest::newRow("10^16, a scaled double") << "C" << 1e16 * 8.0469 << 5 << "80469000000000000";
        QTest::newRow("10^16, below it") << "C" << 80468999999999990.0 << 5 << "80469000000000000";
        QTest::newRow("10^17") << "C" << 1.2345678e17 << 5 << "123460000000000000";
        QTest::newRow("10^18, negative") << "C" << -9.8765432e18 << 5 << "-9876500000000000000";
        QTest::newRow("10^19, French") << "fr_FR" << 5.55555e19 << 3 << "55600000000000000000";
        // No double holds 999990000000000000000 exactly, so the text is built from the five
        // rounded digits and zeros, not from the double.
        QTest::newRow("10^20, no double holds it")
            << "C" << 9.99989999e20 << 5 << "999990000000000000000";
        // Fifteen digits turn 123456789012345678 into 123456789012346, and six zeros fill up to
        // the point.
        QTest::newRow("10^20, fifteen digits")
            << "C" << 1.23456789012345678e20 << 15 << "123456789012346000000";
        // Rounding 9.99996e20 to five digits gives 10^21, past the range written out in full, so
        // the short form 1E+21 is used.
        QTest::newRow("rounds up to 10^21 stays short") << "C" << 9.99996e20 << 5 << "1E+21";
        QTest::newRow("10^21 stays short") << "C" << 1.2345678e21 << 5 << "1.2346E+21";
    }
    void shownSignificant()
    {
        QFETCH(QString, locale);
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(QString, shown);
        QCOMPARE(ShownSignificant(value, digits, QLocale(locale)), shown);
    }

    // Typed numbers are read in the user's locale only: a German "300.5" is
    // no number (its "." groups thousands), as a "300,5" is none in the C locale.
    void readTypedNumber_data()
    {
        // Unlike IsNumeric, which always reads a point, ReadTypedNumber uses only the separators
        // of the locale it is given.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("German comma") << "de_DE"
                                      << "300,5" << true << 300.5;
        QTest::newRow("German point refused") << "de_DE"
                                              << "300.5" << false << 0.0;
        QTest::newRow("German grouping") << "de_DE"
                                         << "2.044,5" << true << 2044.5;
        // A leading comma is accepted in German, with or without a minus: ",5" gives 0.5 and "-,5"
        // gives -0.5.
        QTest::newRow("German leading comma") << "de_DE"
                                              << ",5" << true << 0.5;
        QTest::newRow("German negative leading comma") << "de_DE"
                                                       << "-,5" << true << -0.5;
        // Blanks around the typed text are ignored.
        QTest::newRow("French comma, blanks around") << "fr_FR"
                                                     << " 9,5 " << true << 9.5;
        QTest::newRow("French point refused") << "fr_FR"
                                              << "9.5" << false << 0.0;
        QTest::newRow("C point") << "C"
                                 << "9.5" << true << 9.5;
        QTest::newRow("C leading point") << "C"
                                         << ".5" << true << 0.5;
        QTest::newRow("C comma refused") << "C"
                                         << "9,5" << false << 0.0;
        QTest::newRow("whole number") << "de_DE"
                                      << "12" << true << 12.0;
        QTest::newRow("a word") << "de_DE"
                                << "zwölf" << false << 0.0;
        QTest::newRow("empty") << "de_DE"
                               << "" << false << 0.0;
        // 1e999 is out of range and is refused, so ok is false and the result is 0.
        QTest::newRow("not finite") << "C"
                                    << "1e999" << false << 0.0;
    }
    void readTypedNumber()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // read starts as the opposite of the expected flag, so the row fails unless
        // ReadTypedNumber writes the flag.
        bool read = !ok;
        QCOMPARE(ReadTypedNumber(typed, &read, QLocale(locale)), value);
        QCOMPARE(read, ok);
    }
};

// Runs the test object with a QCoreApplication, since no widget is needed.
QTEST_GUILESS_MAIN(tst_StringUtils)
#include "tst_StringUtils.moc"
