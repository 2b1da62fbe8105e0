// DateParser: date formats, the two-digit-year rule and the date parser.
#include "DateParser.h"

#include "INISettings.h"

#include <limits>
#include <optional>

namespace ParseLabData {

namespace {

std::optional<int> g_centuryLimit; // read once per run, see CenturyLimit()

// A part is a number when, trimmed, it is a non-empty run of ASCII digits.
bool isNumber(QStringView part)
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

// The digits of a number part without leading zeros ("" for zero).
QString significantDigits(QStringView part)
{
    part = part.trimmed();
    qsizetype i = 0;
    while (i < part.size() && part.at(i) == QLatin1Char('0'))
        ++i;
    return part.mid(i).toString();
}

// A number as a whole number of at least `width` digits ("5" -> "05"); any
// other text unchanged.
QString padded(const QString& part, int width)
{
    if (!isNumber(part))
        return part;
    return significantDigits(part).rightJustified(width, QLatin1Char('0'));
}

// The value of a number part, saturated so that long digit runs stay large.
int valueOf(QStringView part)
{
    const QString digits = significantDigits(part);
    if (digits.size() > 9)
        return std::numeric_limits<int>::max();
    return digits.isEmpty() ? 0 : digits.toInt();
}

// Characters of text from 1-based position `start`, at most `length` of them
// (fewer or none when the text is shorter), as Visual Basic's Mid.
QString mid(const QString& text, int start, int length) { return text.mid(start - 1, length); }

enum class YearDigits { Two, Four };

struct FormatRule {
    bool slashes;        // parts separated by "/" (else fixed character positions)
    YearDigits year;     // two-digit years go through the century limit
    int dayPart;         // slashed formats: which part (1-3) is day, month, year
    int monthPart;
    int yearPart;
};

// Index -> rule; the character positions of formats without slashes are in
// cutWithoutSlashes().
constexpr FormatRule Rules[DateFormatCount] = {
    {true, YearDigits::Two, 1, 2, 3},   // 0 dd/mm/yy
    {true, YearDigits::Four, 1, 2, 3},  // 1 dd/mm/yyyy
    {false, YearDigits::Two, 0, 0, 0},  // 2 ddmmyy
    {false, YearDigits::Four, 0, 0, 0}, // 3 ddmmyyyy
    {true, YearDigits::Two, 2, 1, 3},   // 4 mm/dd/yy
    {true, YearDigits::Four, 2, 1, 3},  // 5 mm/dd/yyyy
    {false, YearDigits::Two, 0, 0, 0},  // 6 mmddyy
    {false, YearDigits::Four, 0, 0, 0}, // 7 mmddyyyy
    {true, YearDigits::Two, 3, 2, 1},   // 8 yy/mm/dd
    {true, YearDigits::Four, 3, 2, 1},  // 9 yyyy/mm/dd
    {false, YearDigits::Two, 0, 0, 0},  // 10 yymmdd
    {false, YearDigits::Four, 0, 0, 0}, // 11 yyyymmdd
};

struct DateParts {
    QString day;
    QString month;
    QString year;
};

DateParts cutWithSlashes(const QString& text, const FormatRule& rule)
{
    const qsizetype first = text.indexOf(QLatin1Char('/'));
    const qsizetype second = text.indexOf(QLatin1Char('/'), first + 1);
    const QString parts[3] = {text.left(first).trimmed(),
                              text.mid(first + 1, second - first - 1).trimmed(),
                              text.mid(second + 1).trimmed()};
    DateParts p;
    p.day = padded(parts[rule.dayPart - 1], 2);
    p.month = padded(parts[rule.monthPart - 1], 2);
    p.year = parts[rule.yearPart - 1];
    if (rule.year == YearDigits::Two)
        p.year = padded(p.year, 2);
    return p;
}

DateParts cutWithoutSlashes(const QString& text, int index)
{
    DateParts p;
    switch (index) {
    case 2: p = {mid(text, 1, 2), mid(text, 3, 2), text.right(2)}; break;
    case 3: p = {mid(text, 1, 2), mid(text, 3, 2), text.right(4)}; break;
    case 6: p = {mid(text, 3, 2), mid(text, 1, 2), text.right(2)}; break;
    case 7: p = {mid(text, 3, 2), mid(text, 1, 2), text.right(4)}; break;
    case 10: p = {text.right(2), mid(text, 3, 2), mid(text, 1, 2)}; break;
    case 11: p = {text.right(2), mid(text, 5, 2), text.left(4)}; break;
    default: break;
    }
    // Only a four-character year loses its surrounding blanks.
    if (Rules[index].year == YearDigits::Four)
        p.year = p.year.trimmed();
    return p;
}

} // namespace

QStringList DateFormatNames()
{
    return {QStringLiteral("dd/mm/yy"),   QStringLiteral("dd/mm/yyyy"), QStringLiteral("ddmmyy"),
            QStringLiteral("ddmmyyyy"),   QStringLiteral("mm/dd/yy"),   QStringLiteral("mm/dd/yyyy"),
            QStringLiteral("mmddyy"),     QStringLiteral("mmddyyyy"),   QStringLiteral("yy/mm/dd"),
            QStringLiteral("yyyy/mm/dd"), QStringLiteral("yymmdd"),     QStringLiteral("yyyymmdd")};
}

int CenturyLimit()
{
    if (!g_centuryLimit) {
        // The store's default location, whatever store the caller works with.
        g_centuryLimit = INISettings::ReadINIValue(QStringLiteral("Main"),
                                                   QStringLiteral("CenturyLimit"),
                                                   QStringLiteral("30"), INISettings::TypeInteger,
                                                   QString(), INISettings::UseStore)
                             .toInt();
    }
    return *g_centuryLimit;
}

void ResetCenturyLimit() { g_centuryLimit.reset(); }

QString ExpandTwoDigitYear(const QString& year, const QString& month, const QString& day)
{
    if (!isNumber(year))
        return {};
    const QString century = valueOf(year) >= CenturyLimit() ? QStringLiteral("19")
                                                             : QStringLiteral("20");
    return century + year + month + day;
}

bool HasTwoSlashes(const QString& text) { return text.count(QLatin1Char('/')) >= 2; }

QString ParseDateByFormat(QString& dateText, int dateFormat)
{
    if (dateFormat < 0 || dateFormat >= DateFormatCount)
        return QStringLiteral("Unsupported Date Format Selected.");
    const FormatRule& rule = Rules[dateFormat];

    DateParts p;
    if (rule.slashes) {
        if (!HasTwoSlashes(dateText))
            return QStringLiteral("Missing slashes between month,day, and year");
        p = cutWithSlashes(dateText, rule);
    } else {
        if (HasTwoSlashes(dateText))
            return QStringLiteral("Date contains illegal slashes - check format specifier");
        p = cutWithoutSlashes(dateText, dateFormat);
    }

    QString result;
    if (rule.year == YearDigits::Two) {
        result = ExpandTwoDigitYear(p.year, p.month, p.day);
    } else if (p.year.size() >= 3) {
        result = dateFormat == 11 ? dateText : padded(p.year, 4) + p.month + p.day;
    } else {
        result = ExpandTwoDigitYear(padded(p.year, 2), p.month, p.day);
    }
    dateText = result;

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
    if (!error.isEmpty())
        return error;

    if (result.size() != 8)
        return QStringLiteral("Date entry too long or too short");
    if (!isNumber(result) || result.trimmed().size() != 8)
        return QStringLiteral("Non-numeric value in Date");

    // A day past the end of its month is refused rather than carried into the
    // next month; the year 0 does not exist.
    if (!DateFromParsedText(result).isValid()) {
        if (result.left(4).toInt() == 0)
            return QStringLiteral("Illegal entry in year portion of date");
        const int month = result.mid(4, 2).toInt();
        if (month < 1 || month > 12)
            return QStringLiteral("Illegal entry in month portion of date");
        return QStringLiteral("Illegal entry in day portion of date");
    }
    return {};
}

QDate DateFromParsedText(const QString& yyyymmdd)
{
    if (yyyymmdd.size() != 8 || !isNumber(yyyymmdd) || yyyymmdd.trimmed().size() != 8)
        return {};
    return QDate(yyyymmdd.left(4).toInt(), yyyymmdd.mid(4, 2).toInt(), yyyymmdd.mid(6, 2).toInt());
}

} // namespace ParseLabData
