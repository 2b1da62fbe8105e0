// StringUtils: free text functions and the formatting of numbers and dates.
#include "app/StringUtils.h"

#include "app/TypedDate.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

namespace {

// Words that CaseSmallWord keeps in lower case, so TitleCase leaves them small wherever they
// stand, even as the first word.
const char* const kSmallWords[]
    = {"or", "and", "to", "of", "as", "in", "for", "but", "with", "by", "a", "the"};

// A number held as decimal digits: value = 0.d1d2d3... x 10^pointPos, i.e.
// pointPos digits stand before the decimal point. digits has no sign.
struct DecimalDigits {
    QString digits;   // significant digits, first one non-zero unless the value is 0
    int pointPos = 0; // how many of the digits lie before the decimal point
};

// The decimal digits of |value| taken to 15 significant digits, so 2.675 is 2.675 and
// not 2.67499999999999982236431605997495353221893310546875.
[[nodiscard]] DecimalDigits decimalDigitsOf(double value)
{
    // The digits carry no sign; the callers deal with the sign themselves.
    DecimalDigits d;
    value = std::fabs(value);
    // Zero reads as digits "0" with pointPos 1, i.e. 0.0, so the rounding below lays it out like
    // any other value.
    if (value == 0.0) {
        d.digits = QStringLiteral("0");
        d.pointPos = 1;
        return d;
    }
    // The 'e' form with 14 decimals gives exactly 15 significant digits, one before the point. For
    // 2.675 it is "2.67500000000000e+00": the mantissa becomes "267500000000000". The trailing
    // zeros are kept.
    const QString e = QString::number(value, 'e', 14); // d.dddddddddddddde+XX
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    QString mantissa = e.left(ePos);
    mantissa.remove(QLatin1Char('.'));
    d.digits = mantissa;
    // Add 1 because one mantissa digit stands before the point. For 2.675 the exponent 0 gives
    // pointPos 1; for 0.00123 (1.23e-03) it gives pointPos -2.
    d.pointPos = e.mid(ePos + 1).toInt() + 1;
    return d;
}

// Rounds the digits to `decimals` places after the point, a half away from
// zero, as every formatting pattern rounds. Returns integer and fraction texts;
// the integer text is "" when the whole part is 0.
void roundDigits(const DecimalDigits& d, int decimals, QString& intPart, QString& fracPart)
{
    // Lay the digits out on a fixed grid: pad on the left so the point sits
    // after position `lead`.
    QString all = d.digits;
    // A negative pointPos means zeros lie between the point and the first digit. For 0.00123,
    // pointPos -2 puts "00" in front, so the point sits at 0.
    int point = d.pointPos;
    if (point < 0) {
        all = QString(-point, QLatin1Char('0')) + all;
        point = 0;
    }
    const int keep = point + decimals; // digits kept
    // Pad on the right so the digit at index keep, the first one dropped, always exists. That one
    // digit alone decides the rounding.
    if (all.size() < keep + 1)
        all += QString(keep + 1 - all.size(), QLatin1Char('0'));
    // Trace for 2.675 to 2 decimals: all is "267500000000000", point 1, keep 3. all.at(3) is '5',
    // so "267" is raised to "268". That gives intPart "2" and fracPart "68".
    const bool up = all.at(keep) >= QLatin1Char('5');
    QString kept = all.left(keep);
    if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (kept.at(i) == QLatin1Char('9')) {
                kept[i] = QLatin1Char('0');
            } else {
                kept[i] = QChar(kept.at(i).unicode() + 1);
                break;
            }
        }
        // The carry ran past the first digit, as for 9.996 to 2 decimals: "999" becomes "000",
        // then "1000" with point 2. That gives "10" and "00". With keep 0 (0.7 to 0 decimals),
        // kept is empty and rounding up gives "1".
        if (i < 0) {
            kept.prepend(QLatin1Char('1'));
            ++point;
        }
    }
    intPart = kept.left(point);
    fracPart = kept.mid(point);
    // Leading zeros go, so a zero whole part leaves intPart empty. layoutInteger then shows a
    // digit only where the pattern has a "0" placeholder.
    while (intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
}

// One token of a number pattern.
struct Token {
    // A Literal token carries its text; Zero and Hash tokens are digit places and leave text
    // empty.
    enum Kind { Zero, Hash, Literal } kind;
    QString text; // for literals
};

struct NumberSection {
    QList<Token> integer;  // tokens before the decimal point (or the whole pattern)
    QList<Token> fraction; // tokens after the decimal point
    QList<Token> exponent; // tokens after E+ / E-
    bool hasPoint = false;
    bool grouping = false; // "," between digit placeholders
    bool percent = false;
    bool scientific = false;
    QString expLetter;    // "E" or "e"
    bool expPlus = false; // E+ shows the sign of positive exponents too
};

// Tokens go to the integer part until the first "."; after that they go to the fraction part, and
// after "E+"/"E-" to the exponent part. A second ".", a "," outside the integer part, or an "E"
// without a sign after it all become literals. "%" sets percent and also stays in place as a
// literal.
[[nodiscard]] NumberSection parseNumberSection(const QString& pattern)
{
    NumberSection s;
    enum { Int, Frac, Exp } part = Int;
    bool seenDigit = false;
    auto add = [&](Token t) {
        if (part == Int)
            s.integer.append(t);
        else if (part == Frac)
            s.fraction.append(t);
        else
            s.exponent.append(t);
    };
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            add({c == QLatin1Char('0') ? Token::Zero : Token::Hash, QString()});
            // seenDigit makes only a comma after a placeholder group: "#,##0" groups, while a
            // leading ",##0" does not.
            seenDigit = true;
        } else if (c == QLatin1Char('.') && part == Int) {
            s.hasPoint = true;
            part = Frac;
        } else if (c == QLatin1Char(',') && part == Int) {
            // A comma between digit placeholders groups thousands; elsewhere it
            // is ignored (scaling by thousands is not used by the program).
            if (seenDigit)
                s.grouping = true;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && part != Exp
            && i + 1 < pattern.size()
            && (pattern.at(i + 1) == QLatin1Char('-') || pattern.at(i + 1) == QLatin1Char('+'))) {
            s.scientific = true;
            s.expLetter = c;
            s.expPlus = pattern.at(i + 1) == QLatin1Char('+');
            part = Exp;
            // Skip the sign character too; expPlus already records it.
            ++i;
        } else if (c == QLatin1Char('%')) {
            s.percent = true;
            add({Token::Literal, QStringLiteral("%")});
        } else if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            // A backslash makes the next character a literal, including "0", "#" or ".".
            add({Token::Literal, QString(pattern.at(++i))});
        } else if (c == QLatin1Char('"')) {
            const qsizetype end = pattern.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end;
            add({Token::Literal, pattern.mid(i + 1, stop - i - 1)});
            // Quoted text runs to the closing quote, or to the end of the pattern if there is
            // none. The loop's ++i then steps over the closing quote.
            i = stop;
        } else {
            add({Token::Literal, QString(c)});
        }
    }
    return s;
}

// With zerosOnly, only "0" places count: the least number of digits that must show.
[[nodiscard]] int countPlaceholders(const QList<Token>& tokens, bool zerosOnly = false)
{
    int n = 0;
    for (const Token& t : tokens)
        if (t.kind == Token::Zero || (!zerosOnly && t.kind == Token::Hash))
            ++n;
    return n;
}

// Puts a "," before every group of three digits counted from the right, e.g. "1234567" becomes
// "1,234,567". The "," is always written as is, whatever the locale.
[[nodiscard]] QString groupThousands(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

// Integer digits into the integer tokens, right to left: "0" places always show
// a digit, "#" places only a significant one; digits beyond the placeholders go
// in front of the leftmost one.
[[nodiscard]] QString layoutInteger(
    const QList<Token>& tokens, const QString& digits, bool grouping)
{
    const int places = countPlaceholders(tokens);
    // A pattern with no digit places shows only its literals; the number's digits are dropped.
    if (places == 0) {
        QString out;
        for (const Token& t : tokens)
            out += t.text;
        return out;
    }
    // Digits with zero padding up to the leftmost "0" placeholder.
    int leftmostZero = -1; // index among placeholders from the right
    {
        int k = 0;
        for (qsizetype i = tokens.size() - 1; i >= 0; --i) {
            if (tokens.at(i).kind == Token::Literal)
                continue;
            if (tokens.at(i).kind == Token::Zero)
                leftmostZero = k;
            ++k;
        }
    }
    QString padded = digits;
    if (padded.size() < leftmostZero + 1)
        padded = QString(leftmostZero + 1 - padded.size(), QLatin1Char('0')) + padded;
    if (grouping) {
        // Grouping ignores the placeholder layout: literals keep their places
        // at the ends, the digits go in one block.
        QString prefix, suffix;
        bool seen = false;
        for (const Token& t : tokens) {
            if (t.kind == Token::Literal)
                (seen ? suffix : prefix) += t.text;
            else
                seen = true;
        }
        return prefix + groupThousands(padded) + suffix;
    }
    QString out;
    qsizetype di = padded.size() - 1;
    int k = 0;
    // Right to left: each place takes one digit, and the leftmost place takes all digits left
    // over. For "#0" and "12345", "0" takes "5" and "#" takes "1234". A place with no digit left
    // shows nothing.
    for (qsizetype i = tokens.size() - 1; i >= 0; --i) {
        const Token& t = tokens.at(i);
        if (t.kind == Token::Literal) {
            out.prepend(t.text);
            continue;
        }
        ++k;
        if (k == places) { // leftmost placeholder takes every remaining digit
            out.prepend(di >= 0 ? padded.left(di + 1) : QString());
            di = -1;
        } else if (di >= 0) {
            out.prepend(padded.at(di--));
        }
    }
    return out;
}

// Fraction digits into the fraction tokens, left to right; trailing zeros are
// dropped down to the number of "0" placeholders.
[[nodiscard]] QString layoutFraction(const QList<Token>& tokens, QString digits)
{
    // fracPart always has as many digits as there are fraction places. Its trailing zeros are cut
    // down to the number of "0" places: ".0#" with "50" shows ".5".
    const int minDigits = countPlaceholders(tokens, true);
    while (digits.size() > minDigits && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    QString out;
    qsizetype di = 0;
    for (const Token& t : tokens) {
        if (t.kind == Token::Literal)
            out += t.text;
        else if (di < digits.size())
            out += digits.at(di++);
    }
    return out;
}

// Both paths round the magnitude with roundDigits and lay it out with layoutInteger and
// layoutFraction; the scientific path also writes the exponent. The value must not be negative,
// since Format adds any minus itself.
[[nodiscard]] QString formatSection(double value, const NumberSection& s)
{
    const int decimals = countPlaceholders(s.fraction);
    QString out;
    if (s.scientific) {
        // The mantissa gets as many whole digits as the integer part has places, at least one.
        // 12345 with "0.00E+00" has pointPos 5, so exponent becomes 4 and pointPos 1. Rounding
        // gives "1" and "23", and the result is "1.23E+04".
        const int intPlaces = std::max(1, countPlaceholders(s.integer));
        DecimalDigits d = decimalDigitsOf(value);
        int exponent = 0;
        if (value != 0.0) {
            exponent = d.pointPos - intPlaces;
            d.pointPos = intPlaces;
        }
        QString intPart, fracPart;
        roundDigits(d, decimals, intPart, fracPart);
        // 9.996 with "0.00E+00" rounds to "10" and "00". The last whole digit moves into the
        // fraction and one fraction digit is dropped, giving "1" and "00" with exponent 1:
        // "1.00E+01".
        if (intPart.size() > intPlaces) { // rounding carried into a new digit
            fracPart = intPart.right(1) + fracPart;
            fracPart.chop(1);
            intPart.chop(1);
            ++exponent;
        }
        out = layoutInteger(s.integer, intPart, s.grouping);
        if (s.hasPoint)
            out += QLatin1Char('.');
        out += layoutFraction(s.fraction, fracPart);
        out += s.expLetter;
        if (exponent < 0)
            out += QLatin1Char('-');
        else if (s.expPlus)
            out += QLatin1Char('+');
        // The exponent's digits are padded to the number of "0" places in the exponent part. A
        // zero exponent with no "0" place shows no digits at all.
        QString expDigits = QString::number(std::abs(exponent));
        const int minExp = countPlaceholders(s.exponent, true);
        if (expDigits.size() < minExp)
            expDigits = QString(minExp - expDigits.size(), QLatin1Char('0')) + expDigits;
        if (expDigits == QLatin1String("0") && minExp == 0)
            expDigits.clear();
        QString expOut;
        bool placed = false;
        // All exponent digits go at the first exponent place; later places add nothing, and
        // literals keep their order.
        for (const Token& t : s.exponent) {
            if (t.kind == Token::Literal) {
                expOut += t.text;
            } else if (!placed) {
                expOut += expDigits;
                placed = true;
            }
        }
        return out + expOut;
    }
    QString intPart, fracPart;
    roundDigits(decimalDigitsOf(value), decimals, intPart, fracPart);
    out = layoutInteger(s.integer, intPart, s.grouping);
    if (s.hasPoint)
        out += QLatin1Char('.');
    out += layoutFraction(s.fraction, fracPart);
    return out;
}

// Splits at ";" outside double quotes into sections (positive;negative;zero). A backslash pair is
// copied whole, so "\;" and "\"" neither split nor toggle quoting.
[[nodiscard]] QStringList splitSections(const QString& pattern)
{
    QStringList sections;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            current += c;
            current += pattern.at(++i);
            continue;
        }
        if (c == QLatin1Char(';') && !quoted) {
            sections.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    sections.append(current);
    return sections;
}

// Only digits count: separators, literals and the decimal point are ignored, so "0.00" and
// "0,000.0" are both all zero.
[[nodiscard]] bool isAllZeroDigits(const QString& text)
{
    for (const QChar c : text)
        if (c.isDigit() && c != QLatin1Char('0'))
            return false;
    return true;
}

// The shortest text of a double with up to 15 significant digits.
[[nodiscard]] QString numberText(double value)
{
    // NaN and the infinities get fixed words, because decimalDigitsOf has no digits for them.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    if (value == 0.0)
        return QStringLiteral("0");
    DecimalDigits d = decimalDigitsOf(value);
    // Drop the zeros that pad the 15 digits, e.g. "150000000000000" becomes "15".
    while (d.digits.size() > 1 && d.digits.endsWith(QLatin1Char('0')))
        d.digits.chop(1);
    const int exponent = d.pointPos - 1;
    QString out;
    // The E form is used from 10^15 up and below 10^-5: 1.5e-6 gives "1.5E-06", while 0.00001
    // stays "0.00001". The exponent always has at least two digits.
    if (exponent >= 15 || exponent < -5) {
        out = d.digits.left(1);
        if (d.digits.size() > 1)
            out += QLatin1Char('.') + d.digits.mid(1);
        out += QLatin1Char('E');
        out += exponent < 0 ? QLatin1Char('-') : QLatin1Char('+');
        QString e = QString::number(std::abs(exponent));
        if (e.size() < 2)
            e.prepend(QLatin1Char('0'));
        out += e;
    } else if (d.pointPos <= 0) {
        // A value below 1: pointPos zeros after "0.", so digits "1" with pointPos -4 give
        // "0.00001".
        out = QStringLiteral("0.") + QString(-d.pointPos, QLatin1Char('0')) + d.digits;
    } else if (d.pointPos >= d.digits.size()) {
        // A whole number: zeros fill up to the point, e.g. digits "12" with pointPos 4 give
        // "1200".
        out = d.digits + QString(d.pointPos - d.digits.size(), QLatin1Char('0'));
    } else {
        out = d.digits.left(d.pointPos) + QLatin1Char('.') + d.digits.mid(d.pointPos);
    }
    return value < 0 ? QLatin1Char('-') + out : out;
}

// Fixed English names that Format uses for "mmm"/"mmmm" and "ddd"/"dddd", whatever the locale.
// kDayNames starts at Monday, which matches QDate::dayOfWeek 1.
const char* const kMonthNames[] = {"January", "February", "March", "April", "May", "June", "July",
    "August", "September", "October", "November", "December"};
const char* const kDayNames[]
    = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

[[nodiscard]] QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

} // namespace

namespace StringUtils {

QString ReplaceAll(
    const QString& text, const QString& find, const QString& replacement, int compareMode)
{
    // An empty find would match at every position; the text comes back unchanged instead.
    if (find.isEmpty())
        return text;
    const Qt::CaseSensitivity cs
        = compareMode == TextCompare ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString result = text;
    qsizetype p = result.indexOf(find, 0, cs);
    while (p >= 0) {
        result.replace(p, find.size(), replacement);
        // The search restarts after the inserted replacement, so a replacement that holds find is
        // not matched again: "a" to "aa" on "aa" gives "aaaa".
        p = result.indexOf(find, p + replacement.size(), cs);
    }
    return result;
}

QString CaseSmallWord(const QString& word)
{
    // The word is lower-cased first, so any capitals it had are lost except those set below.
    QString w = Trim(word.toLower());
    bool small = false;
    for (const char* s : kSmallWords)
        if (w == QLatin1String(s))
            small = true;
    if (!small) {
        if (w == QLatin1String("ucl") || w == QLatin1String("lcl"))
            w = w.toUpper();
        else if (!w.isEmpty())
            w[0] = w.at(0).toUpper();
    }
    // A blank always follows, so TitleCase can join the words directly and trim the last one.
    return w + QLatin1Char(' ');
}

// "THE rate OF ucl" becomes "the Rate of UCL". Each Trim after a word drops extra blanks, so runs
// of blanks collapse to one.
QString TitleCase(const QString& text)
{
    QString rest = Trim(text);
    QString result;
    qsizetype blank = rest.indexOf(QLatin1Char(' '));
    while (blank >= 0) {
        result += CaseSmallWord(rest.left(blank + 1));
        rest = Trim(rest.mid(blank + 1));
        blank = rest.indexOf(QLatin1Char(' '));
    }
    if (!rest.isEmpty())
        result += CaseSmallWord(rest);
    return Trim(result);
}

bool HasUpperCase(const QString& text)
{
    // A character counts only if upper-casing leaves it unchanged and lower-casing changes it.
    // Digits and punctuation are the same both ways, so they never count.
    for (const QChar c : text)
        if (c == c.toUpper() && c != c.toLower())
            return true;
    return false;
}

// In Qt label texts a single "&" marks a mnemonic; doubling it shows the "&" itself.
QString EscapeAmpersands(const QString& text)
{
    QString out = text;
    return out.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString RemoveAmpersands(const QString& text)
{
    QString out = text;
    return out.remove(QLatin1Char('&'));
}

// Only ' ' runs are collapsed; tabs and other whitespace stay.
QString CollapseSpaces(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') && out.endsWith(QLatin1Char(' ')))
            continue;
        out += c;
    }
    return out;
}

QString StripNulls(const QString& text)
{
    // Everything from the first NUL on is dropped.
    const qsizetype p = text.indexOf(QChar(0));
    return p < 0 ? text : text.left(p);
}

// Unlike QString::trimmed, only ' ' is removed; tabs and line ends at the ends stay.
QString Trim(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

QString StripQuotes(const QString& text)
{
    QString out = text;
    return out.remove(QLatin1Char('"'));
}

// Each "|" becomes the text `" & Chr(124) & "`. Inside a double-quoted literal this closes the
// quote, joins Chr(124) with "&", and opens the quote again.
QString EscapePipe(const QString& text)
{
    QString out = text;
    return out.replace(QLatin1Char('|'), QLatin1String("\" & Chr(124) & \""));
}

// "[", "#", "*" and "?" are each wrapped in brackets, so a Like-style pattern matches them
// literally. Other characters, "]" included, pass as they are.
QString EscapeLikePattern(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('[') || c == QLatin1Char('#') || c == QLatin1Char('*')
            || c == QLatin1Char('?')) {
            out += QLatin1Char('[');
            out += c;
            out += QLatin1Char(']');
        } else {
            out += c;
        }
    }
    return out;
}

QString MonthAbbrev(int month)
{
    // Any whole number wraps into 1..12: 13 gives 1, 0 gives 12, -1 gives 11. The locale's short
    // name is then lower-cased.
    const int m = ((month - 1) % 12 + 12) % 12 + 1;
    return QLocale().monthName(m, QLocale::ShortFormat).toLower();
}

// "a and b" plus "c": the last " and " (any case) becomes ", ", and " and c" is added, giving "a,
// b and c". A list without " and " gives "a and c".
QString JoinWithAnd(const QString& list, const QString& item)
{
    if (Trim(list).isEmpty())
        return item;
    const QString andWord = QStringLiteral(" and ");
    const qsizetype p = list.lastIndexOf(andWord, -1, Qt::CaseInsensitive);
    if (p < 0)
        return Trim(list) + andWord + item;
    return list.left(p) + QStringLiteral(", ") + list.mid(p + andWord.size()) + andWord
        + Trim(item);
}

namespace {
// A part that must be numeric, converted to a 16-bit whole number.
[[nodiscard]] bool versionPart(const QString& text, int& out)
{
    if (!IsNumeric(text))
        return false;
    bool ok = false;
    const int v = CInt(ToDouble(text), &ok);
    if (!ok)
        return false;
    out = v;
    return true;
}
} // namespace

bool ParseVersionString(const QString& text, int& major, int& minor, int& revision)
{
    const QString t = Trim(text);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        if (!versionPart(t.left(dot), major))
            return false;
        const QString rest = t.mid(dot + 1);
        if (rest.isEmpty()) {
            minor = 0;
            revision = 0;
            return true;
        }
        const qsizetype dot2 = rest.indexOf(QLatin1Char('.'));
        if (dot2 < 0) {
            if (!versionPart(rest, minor))
                return false;
            revision = 0;
            return true;
        }
        if (!versionPart(rest.left(dot2), minor))
            return false;
        const QString last = rest.mid(dot2 + 1);
        if (last.isEmpty()) {
            revision = 0;
            return true;
        }
        return versionPart(last, revision);
    }
    // The whole text must read as a number. "&H1" and "12e3" pass this check but fail below, since
    // digitPart takes only ASCII digits.
    if (!IsNumeric(t))
        return false;
    // The dot-free form reads one digit each for major and minor; a sign or an
    // exponent letter is no number on its own and refuses the text.
    auto digitPart = [](const QString& part, int& out) {
        if (part.isEmpty()) {
            out = 0;
            return true;
        }
        for (const QChar c : part)
            if (!c.isDigit() || c.unicode() > 127)
                return false;
        return versionPart(part, out);
    };
    // "123" gives 1, 2, 3; "1234" gives 1, 2, 34; "7" gives 7, 0, 0, because empty parts read as
    // 0.
    return digitPart(t.left(1), major) && digitPart(t.mid(1, 1), minor)
        && digitPart(t.mid(2), revision);
}

QString JoinLines(
    const QString& first, const QString& second, const QString& separator, bool separateLines)
{
    const QString a = Trim(first);
    const QString b = Trim(second);
    // If either text is empty after trimming, the other comes back alone, with no separator.
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    // In line mode the trimmed separator stands on a line of its own between CRLF line ends.
    if (separateLines)
        return a + QStringLiteral("\r\n") + Trim(separator) + QStringLiteral("\r\n") + b;
    return a + separator + b;
}

// ---- Conversions ----

bool IsNumeric(const QString& text)
{
    bool ok = false;
    (void)ToDouble(text, &ok); // only whether it reads as a number counts here
    return ok;
}

bool IsNumberType(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    // A bool counts as a number type here.
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool IsNumeric(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return IsNumeric(value.toString());
    return IsNumberType(value);
}

double ToDouble(const QString& text, bool* ok)
{
    // Every failing path returns 0 with *ok false.
    if (ok)
        *ok = false;
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    // &H / &O whole numbers
    if (t.size() > 2 && t.at(0) == QLatin1Char('&')) {
        const QChar base = t.at(1).toUpper();
        bool good = false;
        qlonglong v = 0;
        if (base == QLatin1Char('H'))
            v = t.mid(2).toLongLong(&good, 16);
        else if (base == QLatin1Char('O'))
            v = t.mid(2).toLongLong(&good, 8);
        if (!good)
            return 0.0;
        if (ok)
            *ok = true;
        return double(v);
    }
    // sign, digits with at most one ".", optional exponent E or D with sign
    qsizetype i = 0;
    QString normal;
    // t is not empty here, so at(0) exists. A sign may be followed by blanks: "- 1.5D3" becomes
    // "-1.5e3", which is -1500.
    if (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))
        normal += t.at(i++);
    while (i < t.size() && t.at(i) == QLatin1Char(' '))
        ++i;
    int mantissaDigits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++mantissaDigits;
            normal += c;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
            normal += c;
        } else {
            break;
        }
    }
    // A lone "." or a bare sign has no digits and fails.
    if (mantissaDigits == 0)
        return 0.0;
    if (i < t.size()
        && (t.at(i).toUpper() == QLatin1Char('E') || t.at(i).toUpper() == QLatin1Char('D'))) {
        normal += QLatin1Char('e');
        ++i;
        if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
            normal += t.at(i++);
        int expDigits = 0;
        for (; i < t.size() && t.at(i) >= QLatin1Char('0') && t.at(i) <= QLatin1Char('9');
             ++i, ++expDigits)
            normal += t.at(i);
        // An exponent letter with no digits after it, as in "1e", fails.
        if (expDigits == 0)
            return 0.0;
    }
    // Anything left after the number, such as a second point or a letter, fails the whole text.
    if (i != t.size())
        return 0.0;
    bool good = false;
    const double v = QLocale::c().toDouble(normal, &good);
    // Values out of double range, like "1e400", read as infinite and fail.
    if (!good || !std::isfinite(v))
        return 0.0;
    if (ok)
        *ok = true;
    return v;
}

double RoundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    // Only an exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3,
    // odd) gives -2. NaN and the infinities come back as they are.
    const double lower = std::floor(value);
    const double diff = value - lower;
    if (diff < 0.5)
        return lower;
    if (diff > 0.5)
        return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

double RoundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value) || decimals < 0)
        return value;
    // The value is scaled by 10^decimals before rounding: 0.125 with 2 decimals is 12.5, which
    // rounds to 12 and gives 0.12. If the scaled value overflows, the value comes back unrounded.
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    if (!std::isfinite(scaled))
        return value;
    return RoundHalfEven(scaled) / scale;
}

int CInt(double value, bool* ok)
{
    // The range is checked after rounding, so 32767.4 gives 32767, while 32767.5 rounds to 32768
    // and fails: 0 with *ok false.
    const double r = RoundHalfEven(value);
    const bool good = std::isfinite(r) && r >= -32768.0 && r <= 32767.0;
    if (ok)
        *ok = good;
    return good ? int(r) : 0;
}

qint32 CLng(double value, bool* ok)
{
    // The same as CInt, with the 32-bit range.
    const double r = RoundHalfEven(value);
    const bool good = std::isfinite(r) && r >= -2147483648.0 && r <= 2147483647.0;
    if (ok)
        *ok = good;
    return good ? qint32(r) : 0;
}

QString Str(double value)
{
    // The leading zero before the point goes: "0.5" becomes ".5" and "-0.5" becomes "-.5". A value
    // that is not negative gets a leading blank where the sign would be: 3 gives " 3".
    QString t = numberText(value);
    if (t.startsWith(QLatin1String("0.")))
        t.remove(0, 1);
    else if (t.startsWith(QLatin1String("-0.")))
        t.remove(1, 1);
    return value < 0 ? t : QLatin1Char(' ') + t;
}

QString CStr(double value)
{
    return numberText(value);
}

QString CStr(const QVariant& value)
{
    // An invalid or null variant gives an empty text.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString();
    case QMetaType::Float:
        // A single shows the digits a single holds, not its double widening.
        return numberText(QString::number(value.toFloat(), 'g', 7).toDouble());
    case QMetaType::Double:
        return numberText(value.toDouble());
    case QMetaType::QDate:
        return Format(value.toDate(), QStringLiteral("m/d/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date-time at midnight shows its date alone.
        if (dt.time() == QTime(0, 0))
            return Format(dt, QStringLiteral("m/d/yyyy"));
        return Format(dt, QStringLiteral("m/d/yyyy h:nn:ss AM/PM"));
    }
    default:
        return value.toString();
    }
}

QString Format(double value, const QString& pattern)
{
    // An empty pattern and non-finite values use CStr's form ("NaN", "Infinity").
    if (pattern.isEmpty())
        return CStr(value);
    if (!std::isfinite(value))
        return CStr(value);
    const QStringList sections = splitSections(pattern);
    QString section = sections.at(0);
    bool useMinus = value < 0;
    // A non-empty negative section replaces the minus sign; an empty one falls back to the first
    // section with a minus. The zero section is used only for an exact zero.
    if (value < 0 && sections.size() >= 2 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
        useMinus = false;
    } else if (value == 0.0 && sections.size() >= 3 && !sections.at(2).isEmpty()) {
        section = sections.at(2);
    }
    const NumberSection s = parseNumberSection(section);
    // Format(-1234.5, "#,##0.00"): the magnitude 1234.5 rounds to "1234" and "50". Grouping gives
    // "1,234.50", and the minus makes "-1,234.50". "%" multiplies by 100 first.
    const double magnitude = std::fabs(value) * (s.percent ? 100.0 : 1.0);
    const QString text = formatSection(magnitude, s);
    // A value that rounds to zero shows no minus sign.
    if (useMinus && !isAllZeroDigits(s.scientific ? text.left(text.indexOf(s.expLetter)) : text))
        return QLatin1Char('-') + text;
    return text;
}

QString ClockTime(const QTime& value)
{
    // The long format is the one with seconds; its time zone ("t" to
    // "tttt", outside quoted text) is left out with the blanks around it.
    const QLocale locale;
    // A quote toggles quoted text, so a "t" inside quotes stays; only the ends are trimmed
    // afterwards.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            kept += c;
    }
    return locale.toString(value, kept.trimmed());
}

QString Counted(qint64 count, const QString& singular, const QString& plural)
{
    // Only exactly 1 takes the singular, so 0 gives "0 rows". The count is grouped by the locale.
    return GroupedCount(count) + QLatin1Char(' ') + (count == 1 ? singular : plural);
}

QString GroupedCount(qint64 count)
{
    return QLocale().toString(count);
}

QString Format(const QDateTime& value, const QString& pattern)
{
    // The two named formats use the locale; any other pattern is read token by token below.
    if (pattern.compare(QLatin1String("Short Date"), Qt::CaseInsensitive) == 0)
        return TypedDate::ShortText(value.date());
    if (pattern.compare(QLatin1String("Long Date"), Qt::CaseInsensitive) == 0)
        return QLocale().toString(value.date(), QLocale::LongFormat);
    const QDate date = value.date();
    const QTime time = value.time();
    // Any "am/pm" or "a/p" anywhere in the pattern turns every hour to 12-hour form.
    const bool twelveHour = pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
        || pattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    QString out;
    bool afterHour = false; // an "m" right after an hour means minutes
    auto run = [&](qsizetype i, QChar c) {
        qsizetype n = 0;
        while (i + n < pattern.size() && pattern.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar raw = pattern.at(i);
        const QChar c = raw.toLower();
        if (pattern.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            const bool pm = time.hour() >= 12;
            // The marker is written in the case the pattern uses: "AM/PM" gives "AM" or "PM",
            // "am/pm" gives "am" or "pm".
            QString ampm = pm ? pattern.mid(i + 3, 2) : pattern.mid(i, 2);
            out += ampm;
            i += 5;
            continue;
        }
        if (pattern.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += time.hour() >= 12 ? pattern.at(i + 2) : pattern.at(i);
            i += 3;
            continue;
        }
        if (c == QLatin1Char('y')) {
            const qsizetype n = run(i, c);
            // Four or more y's give the four-digit year, two or three give two digits, and a
            // single "y" gives the day of the year.
            if (n >= 4)
                out += QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
            else if (n >= 2)
                out += twoDigits(date.year() % 100);
            else
                out += QString::number(date.dayOfYear());
            i += n;
            afterHour = false;
            continue;
        }
        if (c == QLatin1Char('m')) {
            const qsizetype n = run(i, c);
            // "m" or "mm" after an hour (with only ":" or blanks between) means minutes, as in
            // "h:mm". Otherwise it is the month: "mmm" gives the first three letters of the
            // English name, "mmmm" the full name.
            if (afterHour && n <= 2)
                out += n == 2 ? twoDigits(time.minute()) : QString::number(time.minute());
            else if (n >= 4)
                out += QLatin1String(kMonthNames[date.month() - 1]);
            else if (n == 3)
                out += QLatin1String(kMonthNames[date.month() - 1]).left(3);
            else
                out += n == 2 ? twoDigits(date.month()) : QString::number(date.month());
            i += n;
            afterHour = false;
            continue;
        }
        if (c == QLatin1Char('d')) {
            const qsizetype n = run(i, c);
            if (n >= 4)
                out += QLatin1String(kDayNames[date.dayOfWeek() - 1]);
            else if (n == 3)
                out += QLatin1String(kDayNames[date.dayOfWeek() - 1]).left(3);
            else
                out += n == 2 ? twoDigits(date.day()) : QString::number(date.day());
            i += n;
            afterHour = false;
            continue;
        }
        if (c == QLatin1Char('h')) {
            const qsizetype n = run(i, c);
            int h = time.hour();
            if (twelveHour) {
                // In 12-hour form hour 0 shows 12 and hour 13 shows 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += n >= 2 ? twoDigits(h) : QString::number(h);
            i += n;
            afterHour = true;
            continue;
        }
        if (c == QLatin1Char('n')) {
            const qsizetype n = run(i, c);
            // "n" always means minutes, wherever it stands.
            out += n >= 2 ? twoDigits(time.minute()) : QString::number(time.minute());
            i += n;
            afterHour = false;
            continue;
        }
        if (c == QLatin1Char('s')) {
            const qsizetype n = run(i, c);
            out += n >= 2 ? twoDigits(time.second()) : QString::number(time.second());
            i += n;
            afterHour = false;
            continue;
        }
        if (raw == QLatin1Char('\\') && i + 1 < pattern.size()) {
            out += pattern.at(i + 1);
            i += 2;
            continue;
        }
        if (raw == QLatin1Char('"')) {
            const qsizetype end = pattern.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end;
            out += pattern.mid(i + 1, stop - i - 1);
            // Step past the closing quote. Without one, stop is the pattern's end and the loop
            // ends.
            i = stop + 1;
            continue;
        }
        // ":" and "/" and any other character stand as they are; a separator
        // between hour and minutes keeps the minute reading of "m".
        if (raw != QLatin1Char(':') && raw != QLatin1Char(' '))
            afterHour = false;
        out += raw;
        ++i;
    }
    return out;
}

QString Format(const QDate& value, const QString& pattern)
{
    return Format(QDateTime(value, QTime(0, 0)), pattern);
}

QString ShownNumber(const QString& text, const QLocale& locale)
{
    // Only the program's own number form counts: ASCII digits, optional comma groups of three, a
    // point, and an exponent. The check for a digit makes ".", "-" and "" come back unchanged.
    static const QRegularExpression number(
        QStringLiteral("^ *[-+]?([0-9]{1,3}(,[0-9]{3})+|[0-9]*)(\\.[0-9]*)?([eE][-+]?[0-9]+)? *$"));
    const auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch() || !std::any_of(text.cbegin(), text.cend(), digit))
        return text;
    // A point with no decimals after it is dropped: "50," would read as a
    // number cut short.
    const qsizetype barePoint
        = match.captured(3) == QLatin1String(".") ? match.capturedStart(3) : -1;
    const QString point = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    QString shown;
    shown.reserve(text.size());
    // "." becomes the locale's decimal point and "," its group separator. Where those are "," and
    // ".", "1,234.5" shows as "1.234,5"; "50." shows as "50".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (i == barePoint)
            continue;
        if (c == QLatin1Char('.'))
            shown += point;
        else if (c == QLatin1Char(','))
            shown += group;
        else
            shown += c;
    }
    return shown;
}

QString ShownNumber(double value, const QLocale& locale)
{
    // Below 10^21 the number is written out: its shortest digits that read
    // back, then zeros up to the point (the form the plot documents are saved
    // in), never the binary digits a double holds beyond them, which are no
    // digits of the count it was read from (std::to_chars' fixed form writes
    // those: 12345678901234567168 for 12345678901234567000).
    if (std::isfinite(value) && std::fabs(value) >= 1e15 && std::fabs(value) < 1e21)
        return ShownNumber(QString::number(value, 'f', QLocale::FloatingPointShortest), locale);
    // CStr switches to the E form from 10^15 on, so that range is written with fixed digits
    // instead: 2e15 gives "2000000000000000".
    return ShownNumber(CStr(value), locale);
}

QString ShownSignificant(double value, int digits, const QLocale& locale)
{
    // The rounding keeps 1 to 15 significant digits; other counts are clamped into that range.
    digits = std::clamp(digits, 1, 15);
    if (!std::isfinite(value))
        return ShownNumber(value, locale);
    // The rounding in decimal: "-8.0469e+16", its digits and exponent.
    char buffer[32];
    const auto end = std::to_chars(
        buffer, buffer + sizeof buffer, value, std::chars_format::scientific, digits - 1)
                         .ptr;
    const std::string_view text(buffer, std::size_t(end - buffer));
    const std::size_t e = text.find('e');
    // The exponent read within the text alone: the buffer has no end mark.
    int exponent = 0;
    const char* exponentAt = text.data() + e + 1;
    // std::from_chars takes a "-" but not a "+", so the "+" is skipped.
    if (*exponentAt == '+')
        ++exponentAt;
    std::from_chars(exponentAt, end, exponent);
    const bool negative = text.front() == '-';
    // Below 10^15 and from 10^21 on, the rounded number's shortest text has
    // at most 15 significant digits, those of the rounding.
    if (exponent < 15 || exponent >= 21)
        return ShownNumber(std::strtod(std::string(text).c_str(), nullptr), locale);
    // Written out in full: at most 15 digits, then zeros up to the point.
    QString whole = negative ? QStringLiteral("-") : QString();
    for (std::size_t i = negative ? 1 : 0; i < e; ++i)
        if (text[i] != '.')
            whole += QLatin1Char(text[i]);
    // A mantissa of "-8.0469" with exponent 16 gives "-80469" and then 17 - 5 = 12 zeros. The
    // count is never negative, since the exponent is at least 15 and digits at most 15.
    whole += QString(exponent + 1 - digits, QLatin1Char('0'));
    return ShownNumber(whole, locale);
}

double ReadTypedNumber(const QString& text, bool* ok, const QLocale& locale)
{
    QString t = text.trimmed();
    // ",5" and "-,5" as "0,5" and "-0,5".
    const QString point = locale.decimalPoint();
    // The sign is skipped first, so "-,5" gets its zero after the sign: "-0,5".
    const qsizetype sign = t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (QStringView(t).mid(sign).startsWith(point))
        t.insert(sign, QLatin1Char('0'));
    bool good = false;
    const double value = locale.toDouble(t, &good);
    // Overflow to infinity fails like text that does not parse: 0 with *ok false.
    good = good && std::isfinite(value);
    if (ok)
        *ok = good;
    return good ? value : 0.0;
}

QString AsSentence(const QString& text)
{
    QString sentence = text.trimmed();
    if (sentence.isEmpty())
        return sentence;
    // "file not found" becomes "File not found."; a text already ending in ".", "!" or "?" gets no
    // point. Empty text stays empty.
    sentence[0] = sentence.at(0).toUpper();
    const QChar last = sentence.back();
    if (last != QLatin1Char('.') && last != QLatin1Char('!') && last != QLatin1Char('?'))
        sentence += QLatin1Char('.');
    return sentence;
}

} // namespace StringUtils
