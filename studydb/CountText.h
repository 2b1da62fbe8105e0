// CountText: the counts of report records as the study keeps them. A count is
// a double, stored as read, and its text is the shortest decimal that reads
// back as that value (2.3 as 2.3, 20000001 as 20000001). Infinity and NaN are
// no counts: both functions refuse them with a DatabaseError, so none reaches
// the study. Both texts and values are the same in every locale: the
// conversion is std::to_chars, which never follows the C library's.
#pragma once

#include "studydb/DatabaseError.h"

#include <QString>

#include <charconv>
#include <cmath>

namespace CountText {

inline void requireFinite(double value)
{
    if (!std::isfinite(value))
        throw DatabaseError(QStringLiteral("A count must be a finite number."));
}

[[nodiscard]] inline QString text(double value)
{
    requireFinite(value);
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

[[nodiscard]] inline double value(double count)
{
    requireFinite(count);
    return count;
}

} // namespace CountText
