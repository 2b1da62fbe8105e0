// RecordCount: the counts the merge and its removal tell in their messages,
// grouped as the desktop groups numbers (StringUtils), so that no message
// writes one number "300.000" and the next "300000". Files and logs keep the
// plain form.
#pragma once

#include "app/StringUtils.h"

#include <QString>

namespace RecordCount {

// "450,000"
[[nodiscard]] inline QString grouped(qint64 number)
{
    return StringUtils::GroupedCount(number);
}

// "1 record", "39 records", "450,000 records"
[[nodiscard]] inline QString records(qint64 count)
{
    return StringUtils::Counted(count, QStringLiteral("record"), QStringLiteral("records"));
}

} // namespace RecordCount
