// SingleText: single-precision numbers of report records as the study keeps
// them. A count is held to single precision; it is stored as the shortest
// decimal that reads back as that single value (2.3f as 2.3, not as
// 2.2999999523), and its text is that decimal.
#pragma once

#include <QString>
#include <QtGlobal>

#include <charconv>
#include <cstdlib>

namespace SingleText {

inline QString text(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

inline double value(float single)
{
    // Whole numbers, the common case, are exact as they stand.
    if (single == float(qint32(single)))
        return double(single);
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, single);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

} // namespace SingleText
