// Tests of the fixed-column record notation: field formatting and parsing, layouts,
// whole records and free-format lines.
#include "TestEnvironment.h"
#include "engines/common/FixedColumns.h"

#include <QRandomGenerator>
#include <QTest>

#include <charconv>

#include <cmath>
#include <limits>

using namespace FixedColumns;

namespace {

// |value| written out exactly (every double has a finite decimal expansion, below 1100
// digits after the point) and rounded half away from zero by hand.
QString exactlyRounded(double value, int decimals)
{
    // The buffer is large enough for any double in fixed notation: up to 309 integer digits, the
    // point and 1100 decimals make 1410 characters, under 1500.
    std::string exact(1500, '\0');
    // The magnitude is printed so that the digits can be rounded without regard to sign; the minus
    // sign is added back at the end, and only if something nonzero remains.
    const auto r = std::to_chars(exact.data(), exact.data() + exact.size(), std::fabs(value),
        std::chars_format::fixed, 1100);
    exact.resize(std::size_t(r.ptr - exact.data()));
    // The point is always present because fixed notation with 1100 decimals prints one.
    const std::size_t point = exact.find('.');
    // The first `decimals` digits are kept and the digit after them decides the rounding; because
    // the expansion is exact, a 5 there means half or more. Example: 0.125 at 2 decimals keeps
    // "0.12" and sees '5', so it becomes "0.13".
    std::string kept = exact.substr(0, point + 1 + std::size_t(decimals));
    const char next = exact[point + 1 + std::size_t(decimals)];
    if (next >= '5') { // half or more: away from zero
        int i = int(kept.size()) - 1;
        // The carry runs from the last digit leftwards: the point is skipped and each 9 becomes 0.
        // If the carry passes the first digit, a 1 is put in front. Example: 99.5 at 0 decimals
        // keeps "99.", both 9s turn to 0 and the 1 is inserted, giving "100.".
        for (;; --i) {
            if (i < 0) {
                kept.insert(kept.begin(), '1');
                break;
            }
            if (kept[std::size_t(i)] == '.')
                continue;
            if (kept[std::size_t(i)] == '9') {
                kept[std::size_t(i)] = '0';
                continue;
            }
            ++kept[std::size_t(i)];
            break;
        }
    }
    // With no decimals the text still ends at the point, as in the "50." rows.
    if (decimals == 0)
        kept = kept.substr(0, kept.find('.') + 1);
    // Text made only of zeros and the point, such as "0.0000" from -1e-17 or -0.0, gets no minus
    // sign.
    const bool zero = kept.find_first_not_of("0.") == std::string::npos;
    return QString::fromStdString((value < 0 && !zero ? "-" : "") + kept);
}

} // namespace

// Checks formatting and reading of single fields, layout parsing, whole records in both directions
// and the free-format helpers, using fixed rows and seeded random values.
class tst_FixedColumns : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    void realOutput_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        // Half away from zero on the exact binary value, where printf rounds a tie to even.
        QTest::newRow("3 Jan 2010 as decimal year") << 2010.0078125 << 11 << 6 << "2010.007813";
        QTest::newRow("exact tie up") << 0.125 << 6 << 2 << "  0.13";
        QTest::newRow("exact tie negative") << -0.125 << 6 << 2 << " -0.13";
        QTest::newRow("just below a decimal half") << 9.9995 << 8 << 3 << "   9.999";
        QTest::newRow("exact tie, four decimals") << 0.96875 << 7 << 4 << " 0.9688";
        // The carry makes a new digit, and "100." (4 characters) is padded to the width of 5.
        QTest::newRow("tie carry into new digit") << 99.5 << 5 << 0 << " 100.";
        QTest::newRow("F.0 keeps point") << 50.0 << 10 << 0 << "       50.";
        QTest::newRow("F.0 zero") << 0.0 << 10 << 0 << "        0.";
        QTest::newRow("F.0 tie 2.5") << 2.5 << 5 << 0 << "   3.";
        QTest::newRow("F.0 tie -2.5") << -2.5 << 5 << 0 << "  -3.";
        // 0.0005 as a double lies above the half, 1.0005 below it.
        QTest::newRow("binary above half") << 0.0005 << 6 << 3 << " 0.001";
        QTest::newRow("binary below half") << 1.0005 << 6 << 3 << " 1.000";
        QTest::newRow("worked limit") << 10.232036 << 10 << 3 << "    10.232";
        QTest::newRow("limits file value") << 20.464072 << 20 << 4 << "             20.4641";
        // A value that prints as zero has no minus sign.
        QTest::newRow("tiny negative") << -1e-17 << 8 << 4 << "  0.0000";
        QTest::newRow("negative zero") << -0.0 << 8 << 4 << "  0.0000";
        QTest::newRow("rounds to negative") << -0.00005 << 8 << 4 << " -0.0001";
        // Overflow and the optional leading zero.
        QTest::newRow("leading zero dropped to fit") << 0.5 << 4 << 3 << ".500";
        QTest::newRow("negative leading zero dropped") << -0.5 << 5 << 3 << "-.500";
        // "999999.999" fills all 10 columns exactly; one more integer digit turns the whole field
        // into asterisks.
        QTest::newRow("just fits") << 999999.999 << 10 << 3 << "999999.999";
        QTest::newRow("too wide") << 1000000.0 << 10 << 3 << "**********";
        QTest::newRow("too wide negative") << -100000.0 << 10 << 3 << "**********";
        QTest::newRow("huge") << 1e300 << 15 << 6 << "***************";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 10 << 3
                                  << "**********";
        // Values that are not numbers fill the field with asterisks, as overflow does.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 7 << 4 << "*******";
    }
    void realOutput()
    {
        QFETCH(double, value);
        QFETCH(int, width);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(formatReal(value, width, decimals)), expected);
    }

    // Every value is rounded half away from zero on its exact binary value: checked against
    // the exact decimal expansion (which to_chars gives with enough digits) for values of
    // all sizes, exact ties among them.
    void realOutputMatchesExactDecimal_data()
    {
        QTest::addColumn<int>("decimals");
        for (int d : {0, 1, 3, 4, 6, 9, 12})
            QTest::addRow("%d decimals", d) << d;
    }
    void realOutputMatchesExactDecimal()
    {
        QFETCH(int, decimals);
        // The seed depends on the row, so each row is reproducible and draws different values.
        QRandomGenerator random(quint32(decimals + 17));
        for (int i = 0; i < 20000; ++i) {
            double value = 0;
            // The four cases take turns. Case 0 is mixed magnitudes from about 1e-4 to 1e7, either
            // sign. Case 1 is an integer under 2^20 over a power of two up to 2^23, a short binary
            // fraction that often ends on an exact 5. Case 2 is a 44-bit integer scaled down by up
            // to 2^59. Case 3 covers exponents from -100 to 99.
            switch (i % 4) {
            case 0:
                value = (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(12) - 4);
                break;
            case 1:
                value = double(random.bounded(1 << 20)) / double(1 << random.bounded(24));
                break; // ties
            case 2:
                value = double(qint64(random.generate64() >> 20))
                    * std::pow(2.0, -random.bounded(60));
                break;
            default:
                value = std::ldexp(random.generateDouble(), random.bounded(200) - 100);
                break;
            }
            // Width 60 keeps every value from overflowing: the largest, below 2^99 (about 6.3e29),
            // needs 30 digits, a point and 12 decimals, which is 43 columns.
            const QString got = QString::fromStdString(formatReal(value, 60, decimals));
            QCOMPARE(got, exactlyRounded(value, decimals).rightJustified(60));
        }
    }

    // A narrow field holds the text of the wide one right-aligned, less the optional leading
    // zero when that is what makes it fit, or asterisks when it still does not fit.
    void narrowRealFieldsFromTheWideOne()
    {
        QRandomGenerator random(26);
        for (int i = 0; i < 20000; ++i) {
            // Decimals 0 to 9, widths 1 to 20 and magnitudes from 1e-7 to 1e6 give fields that
            // fit, that fit only without the leading zero, and that do not fit.
            const int decimals = random.bounded(10);
            const int width = 1 + random.bounded(20);
            const double magnitude = std::pow(10.0, random.bounded(14) - 7);
            const double value = (random.generateDouble() - 0.5) * magnitude;
            QString text = QString::fromStdString(formatReal(value, 60, decimals)).trimmed();
            const bool negative = text.startsWith(QLatin1Char('-'));
            // The zero is removed only when the text is too wide. The index skips a minus sign, so
            // "-0.500" becomes "-.500".
            if (text.size() > width && text.mid(negative ? 1 : 0).startsWith(QLatin1String("0.")))
                text.remove(negative ? 1 : 0, 1);
            const QString expected = text.size() > width ? QString(width, QLatin1Char('*'))
                                                         : text.rightJustified(width);
            QCOMPARE(QString::fromStdString(formatReal(value, width, decimals)), expected);
        }
    }

    void integerOutput_data()
    {
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("digits"); // m of Iw.m, 0 for Iw
        QTest::addColumn<QString>("expected");
        // Without m, a value is right-aligned and the sign counts toward the width; 100 in I2 and
        // -10 in I2 both need 3 columns.
        QTest::newRow("right aligned") << 42LL << 4 << 0 << "  42";
        QTest::newRow("negative fits") << -5LL << 2 << 0 << "-5";
        QTest::newRow("I2 of 100") << 100LL << 2 << 0 << "**";
        QTest::newRow("sign does not fit") << -10LL << 2 << 0 << "**";
        QTest::newRow("I8 limit") << 99999999LL << 8 << 0 << "99999999";
        QTest::newRow("I8 overflow") << 100000000LL << 8 << 0 << "********";
        QTest::newRow("I4 index overflow") << 10000LL << 4 << 0 << "****";
        // With Iw.m the digits are zero-padded to m, and the sign still counts toward w: -5 in
        // I4.3 is "-005", while I3.3 has no room for it.
        QTest::newRow("I8.8 code") << 7LL << 8 << 8 << "00000007";
        QTest::newRow("I2.2 month") << 1LL << 2 << 2 << "01";
        QTest::newRow("I4.4 zero") << 0LL << 4 << 4 << "0000";
        QTest::newRow("I4.2 right aligned") << 5LL << 4 << 2 << "  05";
        QTest::newRow("I4.2 more digits than m") << 123LL << 4 << 2 << " 123";
        QTest::newRow("I4.3 negative") << -5LL << 4 << 3 << "-005";
        QTest::newRow("I3.3 negative does not fit") << -5LL << 3 << 3 << "***";
        QTest::newRow("I8.8 overflow") << 100000000LL << 8 << 8 << "********";
    }
    void integerOutput()
    {
        QFETCH(qlonglong, value);
        QFETCH(int, width);
        QFETCH(int, digits);
        QFETCH(QString, expected);
        // Builds the notation from the row, "(I4)" for m = 0 or "(I4.2)" otherwise.
        std::string notation = "(I";
        notation += std::to_string(width);
        if (digits) {
            notation += '.';
            notation += std::to_string(digits);
        }
        notation += ')';
        QCOMPARE(QString::fromStdString(formatRecord(RecordLayout(notation), {value})), expected);
        // Iw.m reads as Iw.
        if (!expected.contains('*')) {
            std::vector<FieldValue> values;
            readRecord(expected.toStdString(), RecordLayout(notation), values);
            QCOMPARE(values[0].integer, value);
        }
    }

    // A table row's cells are divided by their marks: a number too wide for its field is
    // written whole there, never as asterisks, unless it is no number at all.
    void tooWideNumbersOfTableCellsWrittenWhole_data()
    {
        QTest::addColumn<qlonglong>("integer");
        QTest::addColumn<double>("real");
        QTest::addColumn<QString>("expected");
        // The layout is I8, the literal " & " and F10.3. With Widen, a 9-digit sum such as
        // 123459513 is written in full and pushes the later columns right.
        QTest::newRow("both fit") << 20002725LL << 10.232036 << "20002725 &     10.232";
        QTest::newRow("a sum of nine digits")
            << 123459513LL << 10.232036 << "123459513 &     10.232";
        QTest::newRow("negative, ten characters")
            << -100000000LL << 0.5 << "-100000000 &      0.500";
        QTest::newRow("a limit of seven digits") << 5LL << 1234567.5 << "       5 & 1234567.500";
        QTest::newRow("huge") << 5LL << 1e20 << "       5 & 100000000000000000000.000";
        // A double holds 15 significant digits: the rest are zeros, never the digits of
        // its binary value (1e22 in 200 at risk is 49999999999999995805696 as a double).
        QTest::newRow("1e22 in 200 at risk, per 1000")
            << 5LL << 1e22 / 200 * 1000 << "       5 & 50000000000000000000000.000";
        // The sixteenth significant digit is rounded into the fifteenth: 1234567890123456.7
        // becomes 123456789012346 followed by a zero.
        QTest::newRow("sixteen digits rounded to fifteen")
            << 5LL << 1234567890123456.7 << "       5 & 1234567890123460.000";
        // Twelve integer digits leave room for three decimals within fifteen significant digits,
        // so .3456 is kept as .346.
        QTest::newRow("fifteen digits with their decimals")
            << 5LL << 123456789012.3456 << "       5 & 123456789012.346";
        // -2/3 × 1e18 keeps 15 significant digits, 666666666666667, and the remaining integer
        // digits are zeros.
        QTest::newRow("negative") << 5LL << -2.0 / 3 * 1e18 << "       5 & -666666666666667000.000";
        // Infinity is no number, so even with Widen its 10-column field is asterisks.
        QTest::newRow("infinity") << 5LL << std::numeric_limits<double>::infinity()
                                  << "       5 & **********";
    }
    void tooWideNumbersOfTableCellsWrittenWhole()
    {
        QFETCH(qlonglong, integer);
        QFETCH(double, real);
        QFETCH(QString, expected);
        const RecordLayout layout("(I8,' & ',F10.3)");
        std::string line;
        appendRecord(line, layout, {integer, real}, Overflow::Widen);
        QCOMPARE(QString::fromStdString(line), expected);
    }

    void textOutputCountsCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        // Widths count characters, not UTF-8 bytes. "Ménière" is 7 characters in 8 bytes, so width
        // 10 adds three blanks, and the Japanese text keeps 4 characters, which is 12 bytes.
        QTest::newRow("padded") << "Rash" << 8 << "Rash    ";
        QTest::newRow("cut") << "Headache" << 4 << "Head";
        QTest::newRow("accented padded by characters") << "Ménière" << 10 << "Ménière   ";
        QTest::newRow("accented cut whole") << "Ménière" << 3 << "Mén";
        QTest::newRow("wide script") << "日本語テキスト" << 4 << "日本語テ";
        QTest::newRow("empty") << "" << 3 << "   ";
    }
    void textOutputCountsCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, expected);
        // The QString is passed as UTF-8 bytes, so the accented and wide-script rows exercise
        // multibyte characters.
        const std::string out = formatText(text.toStdString(), width);
        QCOMPARE(QString::fromStdString(out), expected);
        // Every row, padded or cut, must come out exactly as many characters wide as its field.
        QCOMPARE(int(characterCount(out)), width);
    }

    void integerInput_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<qlonglong>("expected");
        QTest::addColumn<bool>("valid");
        // Blanks are ignored wherever they are, so " 1 2" reads as 12, and a field with no digits,
        // blank or empty, reads as 0.
        QTest::newRow("blanks around") << "  42 " << 42LL << true;
        QTest::newRow("all blank is 0") << "    " << 0LL << true;
        QTest::newRow("empty is 0") << "" << 0LL << true;
        QTest::newRow("sign") << " -7" << -7LL << true;
        QTest::newRow("plus") << "+3" << 3LL << true;
        QTest::newRow("embedded blank ignored") << " 1 2" << 12LL << true;
        QTest::newRow("letter") << "4a" << 0LL << false;
        QTest::newRow("sign alone") << " - " << 0LL << false;
        QTest::newRow("decimal point") << "3.0" << 0LL << false;
        // Twenty digits exceed the largest long long, which has 19, so the field is refused rather
        // than wrapped.
        QTest::newRow("too large") << "99999999999999999999" << 0LL << false;
    }
    void integerInput()
    {
        QFETCH(QString, field);
        QFETCH(qlonglong, expected);
        QFETCH(bool, valid);
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(RecordError, (void)parseInteger(field.toStdString()));
            return;
        }
        QCOMPARE(parseInteger(field.toStdString()), expected);
    }

    void realInput_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("valid");
        // A point written in the field overrides the decimals. Without one, the last d digits are
        // decimals: "12345" with 4 gives 1.2345, and "   5" gives 0.0005.
        QTest::newRow("written point wins") << "              7.0" << 4 << 7.0 << true;
        QTest::newRow("implied decimals") << "12345" << 4 << 1.2345 << true;
        QTest::newRow("implied, fewer digits") << "   5" << 4 << 0.0005 << true;
        QTest::newRow("implied, zero decimals") << "12" << 0 << 12.0 << true;
        QTest::newRow("blank is 0") << "        " << 4 << 0.0 << true;
        QTest::newRow("negative") << " -3.25" << 4 << -3.25 << true;
        QTest::newRow("exponent") << "1.5E2" << 4 << 150.0 << true;
        // D marks an exponent like E: 25 × 10^-1 = 2.5.
        QTest::newRow("D exponent") << "25D-1" << 0 << 2.5 << true;
        QTest::newRow("leading point") << ".5" << 4 << 0.5 << true;
        QTest::newRow("letters") << "abc" << 4 << 0.0 << false;
        QTest::newRow("point alone") << "  .  " << 4 << 0.0 << false;
        QTest::newRow("two points") << "1.2.3" << 4 << 0.0 << false;
        QTest::newRow("exponent without digits") << "1.0E" << 4 << 0.0 << false;
    }
    void realInput()
    {
        QFETCH(QString, field);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        QFETCH(bool, valid);
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(RecordError, (void)parseReal(field.toStdString(), decimals));
            return;
        }
        // QCOMPARE on doubles is fuzzy, so a value built from implied decimals only has to match
        // closely.
        QCOMPARE(parseReal(field.toStdString(), decimals), expected);
    }

    void layoutNotation_data()
    {
        QTest::addColumn<QString>("notation");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("values");
        // A skip such as 1X is an item but takes no value: A8, 1X and A64 make 3 items and 2
        // values.
        QTest::newRow("selection") << "(A8,1X,A64)" << 3 << 2;
        // Repeats are expanded: 1 + 3×4 + 3×2 = 19 items; the values are A8, three I2/I4 pairs and
        // three I2s, 1 + 6 + 3 = 10.
        QTest::newRow("window, nested repeats") << "(A8,3(1X,I2,1X,I4),3(1X,I2))" << 19 << 10;
        QTest::newRow("repeated fields") << "(46F7.4)" << 46 << 46;
        // A doubled apostrophe stands for one quote inside the literal, which stays a single item
        // with no value.
        QTest::newRow("quoted text with apostrophe") << "('it''s ',A3)" << 2 << 1;
        QTest::newRow("repeated literal group") << "(2(' & ',I8))" << 4 << 2;
        QTest::newRow("blanks inside") << "( A8 , 2X , I4 )" << 3 << 2;
        QTest::newRow("missing parenthesis") << "(A8" << -1 << -1;
        QTest::newRow("unknown item") << "(Q5)" << -1 << -1;
        QTest::newRow("no parentheses") << "A8" << -1 << -1;
        // An F item must give its decimals, so a bare F7 is refused like the malformed notations
        // below it.
        QTest::newRow("F without decimals") << "(F7)" << -1 << -1;
        QTest::newRow("unterminated quote") << "('abc)" << -1 << -1;
    }
    void layoutNotation()
    {
        QFETCH(QString, notation);
        QFETCH(int, items);
        QFETCH(int, values);
        if (items < 0) {
            // A bad notation throws std::invalid_argument when the layout is built, not
            // RecordError as for bad data.
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, RecordLayout(notation.toStdString()));
            return;
        }
        const RecordLayout layout(notation.toStdString());
        QCOMPARE(int(layout.items().size()), items);
        QCOMPARE(layout.valueCount(), values);
    }

    void readDataRecord_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("ae");
        QTest::addColumn<QString>("drug");
        QTest::addColumn<double>("aes");
        QTest::addColumn<double>("atRisk");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        // The record as the analysis run writes it: 7 AEs among 250 at risk on 2009-03-05.
        QTest::newRow("written by the program")
            << " 00000003 00000041                 7.0               250.0 20090305"
            << "00000003"
            << "00000041" << 7.0 << 250.0 << 2009 << 3 << 5;
        // Each number is right-aligned in 19 columns without a point, so F19.4 supplies four
        // implied decimals: 70000 reads as 7.0 and 2500000 as 250.0.
        QTest::newRow("implied decimals")
            << QString(" 00000003 00000041 %1 %2 20090305").arg("70000", 19).arg("2500000", 19)
            << "00000003"
            << "00000041" << 7.0 << 250.0 << 2009 << 3 << 5;
        // Columns beyond the end of a short line read as blanks, so the later numbers come back as
        // 0.
        QTest::newRow("short line reads blanks") << " 00000001 00000002                 1.5"
                                                 << "00000001"
                                                 << "00000002" << 1.5 << 0.0 << 0 << 0 << 0;
        // A text field keeps its blanks: the first A8 gets "0001" padded to 8, and the second is
        // all blanks.
        QTest::newRow("short code padded") << " 0001"
                                           << "0001    "
                                           << "        " << 0.0 << 0.0 << 0 << 0 << 0;
    }
    void readDataRecord()
    {
        QFETCH(QString, line);
        // Parsed once and shared by all rows; the seven values are two codes, two reals, year,
        // month and day.
        static const RecordLayout layout("(1X,A8,1X,A8,1X,F19.4,1X,F19.4,1X,I4,2I2)");
        std::vector<FieldValue> v;
        readRecord(line.toStdString(), layout, v);
        QCOMPARE(int(v.size()), 7);
        // QTEST compares against the column of the current row with that name.
        QTEST(QString::fromStdString(v[0].text), "ae");
        QTEST(QString::fromStdString(v[1].text), "drug");
        QTEST(v[2].real, "aes");
        QTEST(v[3].real, "atRisk");
        QTEST(int(v[4].integer), "year");
        QTEST(int(v[5].integer), "month");
        QTEST(int(v[6].integer), "day");
    }

    void readTextCountsCharacters()
    {
        // An accented name followed by more fields: the columns after it are counted in
        // characters, so the code after a 64-character name is found whole.
        const std::string name = formatText("Ménière's disease", 64);
        // The A64 name takes more than 64 bytes because of "é". Reading by bytes would cut into
        // the code that follows; reading by characters gives A8 "00000007", a skip, I2 "01", a
        // skip and I4 "2010".
        const std::string line = name + "00000007 01 2010";
        const RecordLayout layout("(A64,A8,1X,I2,1X,I4)");
        std::vector<FieldValue> v;
        readRecord(line, layout, v);
        QCOMPARE(v[0].text, name);
        QCOMPARE(v[1].text, std::string("00000007"));
        QCOMPARE(v[2].integer, 1LL);
        QCOMPARE(v[3].integer, 2010LL);
    }

    void readRecordRejectsBadNumbers()
    {
        const RecordLayout layout("(A8,1X,I4)");
        std::vector<FieldValue> v;
        // An I4 field holding "20x0" makes readRecord throw the same RecordError as parseInteger.
        QVERIFY_THROWS_EXCEPTION(RecordError, readRecord("00000001 20x0", layout, v));
    }

    void writeRecords_data()
    {
        QTest::addColumn<QString>("produced");
        QTest::addColumn<QString>("expected");
        const RecordLayout limits("(2I4,2F20.4,1X,A13,I4)");
        // 1000 × 10.232036 / 500 = 20.464072 prints as 20.4641 in F20.4, and "POISSON" is padded
        // to 13 columns by A13.
        QTest::newRow("limits full record")
            << QString::fromStdString(
                   formatRecord(limits, {1, 2, 1000 * 10.232036 / 500, 22.0, "POISSON", 1}))
            << "   1   2             20.4641             22.0000 POISSON         1";
        const RecordLayout title("('FOR DRUG ',A32)");
        // The 9-character literal is followed by "Aspirin" padded to 32 columns, 41 characters in
        // all.
        QTest::newRow("literal then text")
            << QString::fromStdString(formatRecord(title, {"Aspirin"}))
            << "FOR DRUG Aspirin                         ";
        const RecordLayout point("(2F15.6,2X,I2)");
        // 2010.0390625 is 2010 + 5/128 exactly, a tie at the seventh decimal, so it rounds up to
        // .039063. 2X then adds two blanks before the I2 field.
        QTest::newRow("graph point")
            << QString::fromStdString(formatRecord(point, {2010.0390625, 0.2, 1}))
            << "    2010.039063       0.200000   1";
        // Without Widen, 123456789 does not fit I8 and becomes asterisks. 10X writes ten blanks,
        // A3 pads "**" to "** ", and the literal holds two backslashes.
        const RecordLayout row("(A3,2(' & ',I8),' & ',10X,' & ',A3,'\\\\')");
        QTest::newRow("row with skips and backslashes")
            << QString::fromStdString(formatRecord(row, {"AB", 5, 123456789LL, "**"}))
            << "AB  &        5 & ******** &            & ** \\\\";
    }
    void writeRecords()
    {
        QFETCH(QString, produced);
        QFETCH(QString, expected);
        QCOMPARE(produced, expected);
    }

    void writeRecordRejectsWrongValues()
    {
        const RecordLayout layout("(A3,I4)");
        // Values must match the layout's value fields in number and kind: too few, a real where I4
        // expects an integer, and too many are each refused.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, (void)formatRecord(layout, {"x"}));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, (void)formatRecord(layout, {"x", 1.5}));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, (void)formatRecord(layout, {"x", 1, 2}));
    }

    void freeFormat_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qlonglong>("expected");
        QTest::addColumn<bool>("valid");
        // Only the first integer is read; it may be followed by blanks or a comma, and the rest of
        // the line is ignored.
        QTest::newRow("alone") << "3" << 3LL << true;
        QTest::newRow("blanks, rest ignored") << "   12   99 x" << 12LL << true;
        QTest::newRow("comma separated") << "7,8" << 7LL << true;
        QTest::newRow("negative") << " -1" << -1LL << true;
        QTest::newRow("blank line") << "   " << 0LL << false;
        QTest::newRow("not a number") << "three" << 0LL << false;
        // A real is refused rather than read up to its point.
        QTest::newRow("real") << "3.5" << 0LL << false;
    }
    void freeFormat()
    {
        QFETCH(QString, line);
        QFETCH(qlonglong, expected);
        QFETCH(bool, valid);
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(RecordError, (void)readFreeInteger(line.toStdString()));
            return;
        }
        QCOMPARE(readFreeInteger(line.toStdString()), expected);
    }

    void freeFormatWrite()
    {
        // Each item is written after one leading blank, text included, as in " DETECT ".
        QCOMPARE(freeFormatLine(11LL), std::string(" 11"));
        QCOMPARE(freeFormatLine(-2LL), std::string(" -2"));
        QCOMPARE(freeFormatLine(std::string_view("DETECT ")), std::string(" DETECT "));
        QCOMPARE(readFreeIntegers(" 3 11  2", 3), (std::vector<long long> {3, 11, 2}));
        QCOMPARE(readFreeIntegers("3, 11,2", 3), (std::vector<long long> {3, 11, 2}));
        // Asking for three integers from a line that holds two throws RecordError.
        QVERIFY_THROWS_EXCEPTION(RecordError, (void)readFreeIntegers(" 3 11", 3));
    }
};

QTEST_GUILESS_MAIN(tst_FixedColumns)
#include "tst_FixedColumns.moc"
