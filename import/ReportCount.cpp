// ReportCount: the counts of report files, read in the desktop's form or the plain one,
// or in the form of the language the merge format names.
#include "import/ReportCount.h"

#include "import/NumberLanguages.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace ReportCount {

namespace {

[[nodiscard]] bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The characters a desktop that groups with a space may find between groups:
// a blank, a no-break space and a narrow no-break space.
[[nodiscard]] bool isSpaceLike(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

// Appends the run of digits of text from `at`; returns its length.
[[nodiscard]] qsizetype takeDigits(QStringView text, qsizetype& at, QByteArray& out)
{
    const qsizetype from = at;
    while (at < text.size() && isDigit(text[at]))
        out.append(char(text[at++].unicode()));
    return at - from;
}

// The plain form of a sign-free text as ASCII for std::from_chars: digits, the
// point, an exponent; nothing when the text is not of that form.
[[nodiscard]] std::optional<QByteArray> plainForm(QStringView text)
{
    QByteArray out;
    qsizetype at = 0;
    qsizetype digits = takeDigits(text, at, out);
    if (at < text.size() && text[at] == QLatin1Char('.')) {
        out.append('.');
        ++at;
        digits += takeDigits(text, at, out);
    }
    if (digits == 0)
        return std::nullopt;
    if (at < text.size() && (text[at] == QLatin1Char('e') || text[at] == QLatin1Char('E'))) {
        out.append('e');
        ++at;
        if (at < text.size() && (text[at] == QLatin1Char('+') || text[at] == QLatin1Char('-')))
            out.append(char(text[at++].unicode()));
        if (takeDigits(text, at, out) == 0)
            return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;
    return out;
}

// The desktop's form of a sign-free text, as ASCII with the point for
// std::from_chars; nothing when the text is not of that form.
[[nodiscard]] std::optional<QByteArray> desktopForm(QStringView text, const QLocale& locale)
{
    const QString point = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    const bool spaceGroup = group.size() == 1 && group.at(0).isSpace();
    // The length of the group separator at `at`, 0 when there is none.
    const auto separatorAt = [&](qsizetype at) -> qsizetype {
        if (at >= text.size() || group.isEmpty() || group == point)
            return 0;
        if (spaceGroup)
            return isSpaceLike(text[at]) ? 1 : 0;
        return text.mid(at).startsWith(group) ? group.size() : 0;
    };

    QByteArray out;
    qsizetype at = 0;
    qsizetype digits = takeDigits(text, at, out);
    // Groups of three follow a first group of one to three digits that is not
    // a lone or leading 0.
    if (digits >= 1 && digits <= 3 && text[0] != QLatin1Char('0')) {
        while (const qsizetype separator = separatorAt(at)) {
            qsizetype next = at + separator;
            const qsizetype start = out.size();
            if (takeDigits(text, next, out) != 3) {
                out.truncate(start);
                return std::nullopt;
            }
            digits += 3;
            at = next;
        }
    }
    if (!point.isEmpty() && text.mid(at).startsWith(point)) {
        out.append('.');
        at += point.size();
        digits += takeDigits(text, at, out);
    }
    if (digits == 0 || at != text.size())
        return std::nullopt;
    return out;
}

// A text of an optional sign and 1 to 15 ASCII digits, read exactly: the
// common count, the same in both forms on every desktop.
[[nodiscard]] std::optional<double> wholeNumber(QStringView t)
{
    bool negative = false;
    if (!t.isEmpty() && (t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+'))) {
        negative = t.front() == QLatin1Char('-');
        t = t.mid(1);
    }
    if (t.isEmpty() || t.size() > 15)
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : t) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return negative ? -double(value) : double(value);
}

// Whether an ASCII number (digits, the point, an exponent) that
// std::from_chars found beyond the doubles lies above the largest of them,
// rather than so close to 0 that it has no value but 0: the power of ten of its
// first digit that is not 0, with its exponent added, tells the two apart.
[[nodiscard]] bool aboveTheLargest(const QByteArray& ascii)
{
    const qsizetype e = ascii.indexOf('e');
    const QByteArray mantissa = e < 0 ? ascii : ascii.left(e);
    const qsizetype point = mantissa.indexOf('.');
    const qsizetype integerDigits = point < 0 ? mantissa.size() : point;
    qint64 power = 0;
    bool nonzero = false;
    for (qsizetype i = 0; i < mantissa.size() && !nonzero; ++i) {
        if (mantissa[i] == '.' || mantissa[i] == '0')
            continue;
        nonzero = true;
        power = i < integerDigits ? integerDigits - 1 - i : integerDigits - i;
    }
    if (!nonzero)
        return false;
    qint64 exponent = 0;
    bool negative = false;
    for (qsizetype i = e + 1; e >= 0 && i < ascii.size(); ++i) {
        if (ascii[i] == '-' || ascii[i] == '+')
            negative = ascii[i] == '-';
        else // far beyond any double's exponent, and far from overflowing
            exponent = std::min<qint64>(exponent * 10 + (ascii[i] - '0'), qint64(1) << 40);
    }
    return power + (negative ? -exponent : exponent) > 0;
}

// The value of an ASCII number, or why it has none.
struct Value {
    std::optional<double> number; // nothing when the text is not a number or too large
    bool tooLarge = false;        // a number beyond the largest double
    bool tooSmall = false;        // a number that is not 0 but closer to it than any double
    bool inexact = false;         // a whole number beyond 2^53 that no double is
};

// Whether a finite double is exactly the value of the ASCII number it was
// read from. Below 2^53 every whole number is a double, and a decimal is kept
// as the double nearest to it, as the study has always kept decimals: such a
// reading counts as exact. Beyond, a double is a whole number, and the text's
// digits (its exponent applied) must be that number's digits, with nothing
// but zeros after the point.
[[nodiscard]] bool keptExactly(const QByteArray& ascii, double value)
{
    constexpr double exactWholeNumbers = 9007199254740992.0; // 2^53
    if (std::fabs(value) < exactWholeNumbers)
        return true;
    const qsizetype e = ascii.indexOf('e');
    const QByteArray mantissa = e < 0 ? ascii : ascii.left(e);
    const qsizetype point = mantissa.indexOf('.');
    QByteArray digits = mantissa;
    digits.replace(".", "");
    qint64 wholeDigits = point < 0 ? mantissa.size() : point;
    if (e >= 0) {
        // The value is finite, so its exponent is far from overflowing.
        wholeDigits += std::strtoll(ascii.constData() + e + 1, nullptr, 10);
    }
    if (wholeDigits < 0)
        return false;
    QByteArray whole = digits.left(qsizetype(wholeDigits));
    if (wholeDigits > digits.size())
        whole.append(QByteArray(qsizetype(wholeDigits) - digits.size(), '0'));
    for (const char c : digits.mid(qsizetype(std::min<qint64>(wholeDigits, digits.size()))))
        if (c != '0')
            return false;
    while (whole.size() > 1 && whole.front() == '0')
        whole.remove(0, 1);
    // The double's exact digits: every double beyond 2^53 is a whole number.
    char buffer[400];
    const std::to_chars_result printed = std::to_chars(
        buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed, 0);
    return printed.ec == std::errc()
        && QByteArrayView(buffer, printed.ptr - buffer) == QByteArrayView(whole);
}

[[nodiscard]] Value valueOf(const std::optional<QByteArray>& ascii, bool negative)
{
    if (!ascii)
        return {};
    double value = 0;
    const char* end = ascii->constData() + ascii->size();
    const std::from_chars_result read = std::from_chars(ascii->constData(), end, value);
    if (read.ec == std::errc::result_out_of_range && read.ptr == end) {
        const bool above = aboveTheLargest(*ascii);
        return {std::nullopt, above, !above};
    }
    if (read.ec != std::errc() || read.ptr != end)
        return {};
    if (!keptExactly(*ascii, value))
        return {std::nullopt, false, false, true};
    return {negative ? -value : value};
}

[[nodiscard]] QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

Reading Read(QStringView text, const Language& language)
{
    const QLocale& locale = language.locale;
    Reading reading;
    // Blanks (character 32) around the count go, as around every cut value.
    while (!text.isEmpty() && text.front() == QLatin1Char(' '))
        text = text.mid(1);
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    if (text.isEmpty())
        return reading;
    if (const std::optional<double> whole = wholeNumber(text)) {
        reading.ok = true;
        reading.value = *whole;
        return reading;
    }
    QStringView body = text;
    bool negative = false;
    for (const QString& sign :
        {QStringLiteral("-"), QStringLiteral("+"), locale.negativeSign(), locale.positiveSign()}) {
        if (!sign.isEmpty() && body.startsWith(sign)) {
            negative = sign == QLatin1String("-") || sign == locale.negativeSign();
            body = body.mid(sign.size());
            break;
        }
    }

    // A language the format names is read in its own form alone; the C
    // locale names the way programs write numbers, the plain form.
    const bool programs = language.named && locale.language() == QLocale::C;
    const Value plain = language.named && !programs ? Value() : valueOf(plainForm(body), negative);
    const Value desktop = programs ? Value() : valueOf(desktopForm(body, locale), negative);
    const auto quoted = [text] { return QLatin1Char('"') + text.toString() + QLatin1Char('"'); };
    if (plain.number && desktop.number && *plain.number != *desktop.number) {
        reading.kind = Reading::Problem::TwoReadings;
        reading.problem = quoted() + QStringLiteral(" could be read as ")
            + shortest(*desktop.number) + QStringLiteral(" or as ") + shortest(*plain.number)
            + QLatin1Char('.');
        return reading;
    }
    const std::optional<double> value = plain.number ? plain.number : desktop.number;
    // A number beyond the doubles is a number all the same: the user reads
    // that it is too large (or too small), not that it is none. Both are
    // refused for the count's size.
    if (!value && (plain.tooLarge || desktop.tooLarge)) {
        reading.kind = Reading::Problem::TooLarge;
        reading.problem = quoted() + QStringLiteral(" is too large for a count.");
        return reading;
    }
    if (!value && (plain.inexact || desktop.inexact)) {
        reading.kind = Reading::Problem::TooLarge;
        reading.problem = quoted() + QStringLiteral(" is too large to be kept exactly.");
        return reading;
    }
    if (!value && (plain.tooSmall || desktop.tooSmall)) {
        reading.kind = Reading::Problem::TooSmall;
        reading.problem = quoted() + QStringLiteral(" is too small for a count.");
        return reading;
    }
    if (!value) {
        reading.kind = Reading::Problem::NotANumber;
        reading.problem = quoted() + QStringLiteral(" is not a number");
        // In a named language, the form the text is not of.
        if (programs)
            reading.problem += QStringLiteral(" as programs write numbers (1234.5 or 1.2345e3)");
        else if (language.named)
            reading.problem += QStringLiteral(" as ") + NumberLanguages::Name(locale)
                + QStringLiteral(" writes numbers (") + NumberLanguages::Example(locale)
                + QLatin1Char(')');
        reading.problem += QLatin1Char('.');
        return reading;
    }
    reading.ok = true;
    reading.value = *value;
    return reading;
}

} // namespace ReportCount
