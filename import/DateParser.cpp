// DateParser: date formats, the two-digit-year rule and the date parser.
#include "import/DateParser.h"

#include "app/INISettings.h"

#include <iterator>
#include <limits>
#include <optional>

namespace ParseLabData {

namespace {

std::optional<int> g_centuryLimit; // read once per run, see CenturyLimit()

// A part is a number when, trimmed, it is a non-empty run of ASCII digits.
[[nodiscard]] bool isNumber(QStringView part)
{
    part = part.trimmed();
    if (part.isEmpty())
        return false;
    for (QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The value of a number part, saturated so that long digit runs stay large.
[[nodiscard]] int valueOf(QStringView part)
{
    int value = 0;
    for (QChar c : part.trimmed()) {
        value = value * 10 + (c.unicode() - '0');
        if (value > 99999999)
            return std::numeric_limits<int>::max();
    }
    return value;
}

// Appends a number part as a whole number of at least `width` digits
// ("5" -> "05", "012" -> "12"); any other part unchanged.
void appendPadded(QString& out, QStringView part, int width)
{
    if (width == 0 || !isNumber(part)) {
        out += part;
        return;
    }
    part = part.trimmed();
    while (part.size() > 1 && part.front() == QLatin1Char('0'))
        part = part.mid(1);
    if (part == QLatin1String("0"))
        part = {};
    for (qsizetype k = part.size(); k < width; ++k)
        out += QLatin1Char('0');
    out += part;
}

// Characters of text from 1-based position `start`, at most `length` of them
// (fewer or none when the text is shorter).
[[nodiscard]] QStringView mid(QStringView text, int start, int length)
{
    if (start - 1 >= text.size())
        return {};
    return text.mid(start - 1, std::min<qsizetype>(length, text.size() - (start - 1)));
}
[[nodiscard]] QStringView right(QStringView text, int n)
{
    return text.size() <= n ? text : text.right(n);
}

enum class YearDigits { Two, Four };

// Where a part of a date text without slashes lies: `length` characters from
// 1-based position `from`, or with `from` 0 the last `length` characters.
struct Cut {
    int from;
    int length;
};

// One date format of an import file. Slashed formats name which of the three
// "/"-separated parts (1-3) is the day, month and year; the others cut the
// parts at fixed character positions.
struct DateFormatRow {
    const char* name; // as the merge wizard lists it
    bool slashes;
    YearDigits year; // two-digit years go through the century limit
    int dayPart, monthPart, yearPart;
    Cut dayCut, monthCut, yearCut;
};

constexpr Cut none {0, 0};

// The position of a row is the format's index, which saved merge formats
// store: a new format goes at the end, never between rows.
constexpr DateFormatRow Formats[] = {
    {"dd/mm/yy", true, YearDigits::Two, 1, 2, 3, none, none, none},
    {"dd/mm/yyyy", true, YearDigits::Four, 1, 2, 3, none, none, none},
    {"ddmmyy", false, YearDigits::Two, 0, 0, 0, {1, 2}, {3, 2}, {0, 2}},
    {"ddmmyyyy", false, YearDigits::Four, 0, 0, 0, {1, 2}, {3, 2}, {0, 4}},
    {"mm/dd/yy", true, YearDigits::Two, 2, 1, 3, none, none, none},
    {"mm/dd/yyyy", true, YearDigits::Four, 2, 1, 3, none, none, none},
    {"mmddyy", false, YearDigits::Two, 0, 0, 0, {3, 2}, {1, 2}, {0, 2}},
    {"mmddyyyy", false, YearDigits::Four, 0, 0, 0, {3, 2}, {1, 2}, {0, 4}},
    {"yy/mm/dd", true, YearDigits::Two, 3, 2, 1, none, none, none},
    {"yyyy/mm/dd", true, YearDigits::Four, 3, 2, 1, none, none, none},
    {"yymmdd", false, YearDigits::Two, 0, 0, 0, {0, 2}, {3, 2}, {1, 2}},
    {"yyyymmdd", false, YearDigits::Four, 0, 0, 0, {0, 2}, {5, 2}, {1, 4}},
};
static_assert(std::size(Formats) == DateFormatCount);

// The eight-digit form itself: a text of this format is its own result.
constexpr int EightDigitFormat = DateFormatCount - 1;

// The three parts of a date text, as views into it. Slashed formats write day
// and month (and a two-digit year) in two-digit form: `pad` is then 2.
struct DateParts {
    QStringView day;
    QStringView month;
    QStringView year;
    int pad = 0;
};

// The mark between the parts of a date: the first "/", "." or "-" in the
// text, when the text holds it at least twice ("28.03.2010", "2010-03-28");
// nothing otherwise.
[[nodiscard]] std::optional<QChar> partSeparator(QStringView text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('-'))
            return text.count(c) >= 2 ? std::optional<QChar>(c) : std::nullopt;
    return std::nullopt;
}

[[nodiscard]] DateParts cutWithSlashes(
    QStringView text, QChar separator, const DateFormatRow& format)
{
    const qsizetype first = text.indexOf(separator);
    const qsizetype second = text.indexOf(separator, first + 1);
    const QStringView parts[3] = {text.left(first).trimmed(),
        text.mid(first + 1, second - first - 1).trimmed(), text.mid(second + 1).trimmed()};
    return {parts[format.dayPart - 1], parts[format.monthPart - 1], parts[format.yearPart - 1], 2};
}

[[nodiscard]] QStringView cut(QStringView text, Cut c)
{
    return c.from == 0 ? right(text, c.length) : mid(text, c.from, c.length);
}

[[nodiscard]] DateParts cutWithoutSlashes(QStringView text, const DateFormatRow& format)
{
    DateParts p {cut(text, format.dayCut), cut(text, format.monthCut), cut(text, format.yearCut)};
    // Only a four-character year loses its surrounding blanks.
    if (format.year == YearDigits::Four)
        p.year = p.year.trimmed();
    return p;
}

// "19" or "20" + year + month + day (year, month and day padded to `pad`
// digits), or empty when the year is not a number.
[[nodiscard]] QString expand(QStringView year, QStringView month, QStringView day, int pad)
{
    if (!isNumber(year))
        return {};
    QString out;
    out.reserve(8);
    out += valueOf(year) >= CenturyLimit() ? QLatin1String("19") : QLatin1String("20");
    appendPadded(out, year, pad);
    appendPadded(out, month, pad);
    appendPadded(out, day, pad);
    return out;
}

} // namespace

QStringList DateFormatNames()
{
    QStringList names;
    for (const DateFormatRow& format : Formats)
        names << QLatin1String(format.name);
    return names;
}

int CenturyLimit()
{
    if (!g_centuryLimit) {
        // The store's default location, whatever store the caller works with.
        g_centuryLimit
            = INISettings::ReadINIValue(QStringLiteral("Main"), QStringLiteral("CenturyLimit"),
                QStringLiteral("30"), INISettings::TypeInteger, QString(), INISettings::UseStore)
                  .toInt();
    }
    return *g_centuryLimit;
}

void ResetCenturyLimit()
{
    g_centuryLimit.reset();
}

QString ExpandTwoDigitYear(const QString& year, const QString& month, const QString& day)
{
    return expand(year, month, day, 0);
}

bool HasTwoSlashes(const QString& text)
{
    return text.count(QLatin1Char('/')) >= 2;
}

namespace {

// The parts of a slashed format in its order: "day, month and year".
[[nodiscard]] QString partsInOrder(const DateFormatRow& format)
{
    QString names[3];
    names[format.dayPart - 1] = QStringLiteral("day");
    names[format.monthPart - 1] = QStringLiteral("month");
    names[format.yearPart - 1] = QStringLiteral("year");
    return names[0] + QStringLiteral(", ") + names[1] + QStringLiteral(" and ") + names[2];
}

// ParseDateByFormat's work, its reason told without the text found.
[[nodiscard]] QString ParseDate(QString& dateText, const DateFormatRow& format)
{
    const std::optional<QChar> separator = partSeparator(dateText);
    DateParts p;
    if (format.slashes) {
        if (!separator)
            // Any of the three marks would do: the reason names them all,
            // and the parts in the order the format reads them.
            return QStringLiteral("Missing slashes, dots or dashes between ")
                + partsInOrder(format);
        p = cutWithSlashes(dateText, *separator, format);
    } else {
        if (separator)
            return QStringLiteral("Date contains illegal slashes - check format specifier");
        p = cutWithoutSlashes(dateText, format);
    }

    QString result;
    if (format.year == YearDigits::Two) {
        result = expand(p.year, p.month, p.day, p.pad);
    } else if (p.year.size() >= 3) {
        if (&format == &Formats[EightDigitFormat]) {
            result = dateText;
        } else {
            result.reserve(8);
            appendPadded(result, p.year, 4);
            appendPadded(result, p.month, p.pad);
            appendPadded(result, p.day, p.pad);
        }
    } else {
        // A one- or two-character year in a four-digit format: two-digit
        // form, then the century rule.
        QString year;
        appendPadded(year, p.year, 2);
        result = expand(year, p.month, p.day, p.pad);
    }

    // Each failing check replaces the message before it: the last one is reported.
    QString error;
    if (!isNumber(p.year))
        error = QStringLiteral("Non-numeric entry in year portion of date");
    if (!isNumber(p.month))
        error = QStringLiteral("Non-numeric entry in month portion of date");
    else if (const int m = valueOf(p.month); m < 1 || m > 12)
        error = QStringLiteral("Illegal entry in month portion of date");
    if (!isNumber(p.day))
        error = QStringLiteral("Non-numeric entry in day portion of date");
    else if (const int d = valueOf(p.day); d < 1 || d > 31)
        error = QStringLiteral("Illegal entry in day portion of date");
    dateText = result; // the parts are views into the old text: replace it only now
    if (!error.isEmpty())
        return error;

    if (result.size() != 8)
        return QStringLiteral("Date entry too long or too short");
    if (!isNumber(result) || result.trimmed().size() != 8)
        return QStringLiteral("Non-numeric value in Date");

    // A day past the end of its month is refused rather than carried into the
    // next month; the year 0 does not exist.
    if (!DateFromParsedText(result).isValid()) {
        if (valueOf(QStringView(result).left(4)) == 0)
            return QStringLiteral("Illegal entry in year portion of date");
        const int month = valueOf(QStringView(result).mid(4, 2));
        if (month < 1 || month > 12)
            return QStringLiteral("Illegal entry in month portion of date");
        return QStringLiteral("Illegal entry in day portion of date");
    }
    return {};
}

} // namespace

QString ParseDateByFormat(QString& dateText, int dateFormat)
{
    if (dateFormat < 0 || dateFormat >= DateFormatCount)
        return QStringLiteral("Unsupported Date Format Selected.");
    const QString found = dateText;
    const QString reason = ParseDate(dateText, Formats[dateFormat]);
    if (reason.isEmpty())
        return {};
    return QStringLiteral("%1 (found \"%2\", expected %3)")
        .arg(reason, found, QLatin1String(Formats[dateFormat].name));
}

QDate DateFromParsedText(const QString& yyyymmdd)
{
    if (yyyymmdd.size() != 8 || !isNumber(yyyymmdd) || yyyymmdd.trimmed().size() != 8)
        return {};
    const QStringView v(yyyymmdd);
    return QDate(valueOf(v.left(4)), valueOf(v.mid(4, 2)), valueOf(v.mid(6, 2)));
}

} // namespace ParseLabData
