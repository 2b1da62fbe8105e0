// TypedDate: reading typed dates and showing dates in boxes.
#include "app/TypedDate.h"

#include <QRegularExpression>
#include <QStringList>

namespace TypedDate {

namespace {

// A year of one or two digits in the caller's century.
int FullYear(const QString& digits, int centuryLimit)
{
    const int year = digits.toInt();
    if (digits.size() > 2)
        return year;
    return year >= centuryLimit ? 1900 + year : 2000 + year;
}

QDate Checked(int year, int month, int day)
{
    return QDate::isValid(year, month, day) ? QDate(year, month, day) : QDate();
}

// Three parts of digits in the locale's order; a long first part is the year.
QDate ReadThreeParts(const QStringList& p, int centuryLimit, PartOrder order)
{
    int y = 2, m = 0, d = 1;
    if (p[0].size() > 2) {
        y = 0;
        m = 1;
        d = 2;
    } else if (order == PartOrder::DayMonthYear) {
        d = 0;
        m = 1;
    }
    if (p[m].size() > 2 || p[d].size() > 2 || p[y].size() == 3)
        return {};
    return Checked(FullYear(p[y], centuryLimit), p[m].toInt(), p[d].toInt());
}

// A month and a year; a part of three or four digits is the year.
QDate ReadMonthYear(const QStringList& p, int centuryLimit, MissingDay missingDay)
{
    const bool yearFirst = p[0].size() > 2;
    const QString& year = yearFirst ? p[0] : p[1];
    const QString& month = yearFirst ? p[1] : p[0];
    if (month.size() > 2 || year.size() == 3)
        return {};
    const QDate first = Checked(FullYear(year, centuryLimit), month.toInt(), 1);
    if (!first.isValid() || missingDay == MissingDay::FirstOfMonth)
        return first;
    return first.addDays(first.daysInMonth() - 1);
}

// The format with a two-digit year widened to four digits.
QString FourDigitYears(QString format)
{
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// The format without its weekday ("dddd, " of "dddd, MMMM d, yyyy").
QString WithoutWeekday(const QString& format)
{
    static const QRegularExpression weekday(QStringLiteral("d{4}[^A-Za-z]*"));
    QString f = format;
    f.remove(weekday);
    return f.trimmed();
}

// A text with words read by the locale's formats, month names included.
QDate ReadWithFormats(const QString& text, int centuryLimit, const QLocale& locale)
{
    QStringList formats;
    for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QString format = locale.dateFormat(type);
        for (const QString& f : {format, WithoutWeekday(format)}) {
            formats << FourDigitYears(f) << f;
            if (f.contains(QLatin1String("MMMM"))) {
                QString abbreviated = f;
                abbreviated.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
                formats << FourDigitYears(abbreviated);
            }
        }
    }
    formats.removeDuplicates();
    for (const QString& format : formats) {
        const QDate d = locale.toDate(text, format);
        if (!d.isValid())
            continue;
        if (format.contains(QLatin1String("yyyy")) || !format.contains(QLatin1String("yy")))
            return d;
        // Qt puts a two-digit year in the 1900s; the caller's limit decides.
        return Checked(FullYear(QString::number(d.year() % 100), centuryLimit), d.month(), d.day());
    }
    return {};
}

} // namespace

PartOrder OrderOf(const QLocale& locale)
{
    // The C locale's "d MMM yyyy" writes the month as a word, so it names no
    // order for dates of digits: month first, as the labels say.
    if (locale.language() == QLocale::C)
        return PartOrder::MonthDayYear;
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype d = format.indexOf(QLatin1Char('d'));
    const qsizetype m = format.indexOf(QLatin1Char('M'));
    const qsizetype y = format.indexOf(QLatin1Char('y'));
    if (d >= 0 && m >= 0 && d < m && (y < 0 || d < y))
        return PartOrder::DayMonthYear;
    return PartOrder::MonthDayYear;
}

QString OrderName(const QLocale& locale)
{
    return OrderOf(locale) == PartOrder::DayMonthYear ? QStringLiteral("dd/mm/yyyy")
                                                      : QStringLiteral("mm/dd/yyyy");
}

QString HowToType(const QLocale& locale)
{
    return QStringLiteral("Type the date as %1, for example %2.")
        .arg(OrderName(locale), ShortText(QDate(2010, 3, 15), locale));
}

QDate Read(const QString& text, int centuryLimit, MissingDay missingDay, const QLocale& locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    static const QRegularExpression digits(
        QStringLiteral("^(\\d{1,4})([/.\\-])(\\d{1,4})(?:\\2(\\d{1,4}))?\\.?$"));
    const QRegularExpressionMatch match = digits.match(t);
    if (match.hasMatch()) {
        if (match.capturedLength(4) > 0)
            return ReadThreeParts({match.captured(1), match.captured(3), match.captured(4)},
                centuryLimit, OrderOf(locale));
        if (missingDay == MissingDay::Refuse)
            return {};
        return ReadMonthYear({match.captured(1), match.captured(3)}, centuryLimit, missingDay);
    }
    return ReadWithFormats(t, centuryLimit, locale);
}

QString ShortText(const QDate& date, const QLocale& locale)
{
    if (!date.isValid())
        return {};
    return date.toString(OrderOf(locale) == PartOrder::DayMonthYear ? QStringLiteral("dd/MM/yyyy")
                                                                    : QStringLiteral("MM/dd/yyyy"));
}

} // namespace TypedDate
