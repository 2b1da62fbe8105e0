// TableDates: engine dates in result tables, in the user's order.
#include "results/tables/TableDates.h"

#include "app/StringUtils.h"
#include "app/TypedDate.h"

#include <QDate>

namespace TableDates {

namespace {

const QString EngineFormat = QStringLiteral("MM/dd/yyyy");

} // namespace

bool IsDateHeading(QStringView heading)
{
    return heading == QLatin1String("Report Date");
}

QString Shown(const QString& cell, const QLocale& locale)
{
    const QDate date = cell.size() == 10 ? QDate::fromString(cell, EngineFormat) : QDate();
    return date.isValid() ? TypedDate::ShortText(date, locale) : cell;
}

QString ShownCell(const QString& cell, int columnStyle, const QLocale& locale)
{
    if (columnStyle & DateColumnStyle)
        return Shown(cell, locale);
    if ((columnStyle & 3) == 2) {
        // The engines mark a row in its last cell, after the number: "2.000 **".
        qsizetype end = cell.size();
        while (end > 0 && cell.at(end - 1) == QLatin1Char('*'))
            --end;
        return StringUtils::ShownNumber(cell.left(end), locale) + cell.mid(end);
    }
    return cell;
}

} // namespace TableDates
