// RecordCount: a count told in a message, grouped as the desktop groups
// numbers, so that no message writes one number "300.000" and the next
// "300000" ("1 record", "450,000 records"). Files and logs keep the plain form.
#pragma once

#include <QLocale>
#include <QString>

namespace RecordCount {

inline QString grouped(qint64 number)
{
    return QLocale().toString(number);
}

inline QString records(qint64 count)
{
    return grouped(count) + (count == 1 ? QStringLiteral(" record") : QStringLiteral(" records"));
}

} // namespace RecordCount
