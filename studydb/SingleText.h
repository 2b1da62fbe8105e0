// SingleText: single-precision numbers of report records as the study keeps
// them. A count is held to single precision; it is stored as the shortest
// decimal that reads back as that single value (2.3f as 2.3, not as
// 2.2999999523), and its text is that decimal. Infinity and NaN are no counts:
// both functions refuse them with a DatabaseError, so none reaches the study.
// Both texts and values are the same in every locale: the conversions are
// std::to_chars and std::from_chars, which never follow the C library's.
#pragma once

#include "studydb/DatabaseError.h"

#include <QString>
#include <QtGlobal>

#include <charconv>
#include <cmath>

namespace SingleText {

inline void requireFinite(float value)
{
    if (!std::isfinite(value))
        throw DatabaseError(QStringLiteral("A count must be a finite number."));
}

inline QString text(float value)
{
    requireFinite(value);
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

inline double value(float single)
{
    requireFinite(single);
    // Whole numbers in 32 bits, the common case, are exact as they stand (the
    // range test comes first: converting a float beyond it is undefined).
    if (std::abs(single) < 2147483648.0f && single == float(qint32(single)))
        return double(single);
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, single);
    double value = 0;
    std::from_chars(buffer, written.ptr, value);
    return value;
}

} // namespace SingleText
