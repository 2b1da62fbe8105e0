// TypedDate: reading typed dates and showing dates in boxes.
#include "app/TypedDate.h"

#include <QRegularExpression>
#include <QStringList>

namespace TypedDate {

namespace {

// A year of one or two digits in the caller's century.
[[nodiscard]] int FullYear(const QString& digits, int centuryLimit)
{
    const int year = digits.toInt();
    if (digits.size() > 2)
        return year;
    return year >= centuryLimit ? 1900 + year : 2000 + year;
}

[[nodiscard]] QDate Checked(int year, int month, int day)
{
    return QDate::isValid(year, month, day) ? QDate(year, month, day) : QDate();
}

// Three parts of digits in the locale's order; a long first part is the year.
[[nodiscard]] QDate ReadThreeParts(const QStringList& p, int centuryLimit, PartOrder order)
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
[[nodiscard]] QDate ReadMonthYear(const QStringList& p, int centuryLimit, MissingDay missingDay)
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
[[nodiscard]] QString FourDigitYears(QString format)
{
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// The format without its weekday ("dddd, " of "dddd, MMMM d, yyyy").
[[nodiscard]] QString WithoutWeekday(const QString& format)
{
    static const QRegularExpression weekday(QStringLiteral("d{4}[^A-Za-z]*"));
    QString f = format;
    f.remove(weekday);
    return f.trimmed();
}

// A text with words read by the locale's formats, month names included.
[[nodiscard]] QDate ReadWithFormats(const QString& text, int centuryLimit, const QLocale& locale)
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

QString ShownFormat(const QLocale& locale)
{
    static const QString monthFirst = QStringLiteral("MM/dd/yyyy");
    static const QString dayFirst = QStringLiteral("dd/MM/yyyy");
    if (OrderOf(locale) == PartOrder::MonthDayYear)
        return monthFirst;
    // The locale's own short form with its own marks ("dd.MM.yy" in German), each part
    // of fixed width and the year of four digits. A form that writes a part as a word,
    // quotes text or names something else falls back to "/" between the parts.
    const QString own = locale.dateFormat(QLocale::ShortFormat);
    QString format;
    for (qsizetype i = 0; i < own.size();) {
        const QChar c = own.at(i);
        qsizetype run = 1;
        while (i + run < own.size() && own.at(i + run) == c)
            ++run;
        if (c == QLatin1Char('d') && run <= 2)
            format += QLatin1String("dd");
        else if (c == QLatin1Char('M') && run <= 2)
            format += QLatin1String("MM");
        else if (c == QLatin1Char('y') && (run == 2 || run == 4))
            format += QLatin1String("yyyy");
        else if (c.isLetter() || c.isDigit() || c == QLatin1Char('\''))
            return dayFirst;
        else
            format += QString(run, c);
        i += run;
    }
    if (format.count(QLatin1String("dd")) != 1 || format.count(QLatin1String("MM")) != 1
        || format.count(QLatin1String("yyyy")) != 1)
        return dayFirst;
    return format;
}

QString OrderName(const QLocale& locale)
{
    return ShownFormat(locale).replace(QLatin1String("MM"), QLatin1String("mm"));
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
    // The form a box shows reads back in every locale, its own marks included (every
    // part of it has a fixed width, the year four digits).
    const QString shownFormat = ShownFormat(locale);
    if (t.size() == shownFormat.size()) {
        if (const QDate shown = QDate::fromString(t, shownFormat); shown.isValid())
            return shown;
    }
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
    return date.toString(ShownFormat(locale));
}

} // namespace TypedDate
