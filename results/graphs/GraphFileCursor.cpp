// GraphFileCursor: lines and numbers of a graph file.
#include "results/graphs/GraphFileCursor.h"

#include "app/StringUtils.h"

#include <QString>

#include <cmath>
#include <cstring>
#include <limits>

// Setting m_pastEnd on every call means failureLine adds the missing line only after a read that
// found none.
std::optional<std::string_view> GraphFileCursor::next()
{
    m_pastEnd = m_pos >= m_size;
    if (m_pastEnd)
        return std::nullopt;
    const char* start = m_data + m_pos;
    const qint64 rest = m_size - m_pos;
    const void* lf = std::memchr(start, '\n', size_t(rest));
    // With Cut, an unterminated tail yields no line and leaves m_pos and m_lines unchanged, so
    // failureLine names that cut line as m_lines + 1.
    if (!lf && m_lastLine == LastLine::Cut) {
        m_pastEnd = true;
        return std::nullopt;
    }
    qint64 length = lf ? static_cast<const char*>(lf) - start : rest;
    // The LF is consumed but not returned; an unterminated last line moves the position to m_size
    // exactly.
    m_pos += lf ? length + 1 : length;
    // Only a CR right before the line end is dropped: "a\r\n" yields "a", and so does a final
    // "a\r" without LF.
    if (length > 0 && start[length - 1] == '\r')
        --length;
    ++m_lines;
    return std::string_view(start, size_t(length));
}

bool GraphFileCursor::skip(qint64 n)
{
    // Stops at the first missing line; the lines read before it stay consumed.
    for (qint64 i = 0; i < n; ++i)
        if (!next())
            return false;
    return true;
}

qint64 GraphFileCursor::lineNumberAt(const char* data, qint64 position)
{
    qint64 line = 1;
    for (qint64 i = 0; i < position; ++i)
        line += data[i] == '\n';
    return line;
}

namespace GraphText {

std::string_view trim(std::string_view text)
{
    size_t a = 0, b = text.size();
    while (a < b && text[a] == ' ')
        ++a;
    while (b > a && text[b - 1] == ' ')
        --b;
    return text.substr(a, b - a);
}

std::string_view mid(std::string_view text, qsizetype start, qsizetype count)
{
    // start is 1-based; a start of 0 or less wraps to a huge offset and gives an empty view, as
    // does a start past the end.
    const size_t from = size_t(start - 1);
    if (from >= text.size())
        return {};
    return count < 0 ? text.substr(from) : text.substr(from, size_t(count));
}

std::optional<double> number(std::string_view text)
{
    text = trim(text);
    if (text.empty())
        return std::nullopt;
    // Fast path: an optional sign and digits, as every count line is.
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i < text.size() && text.size() - i <= 9) {
        qint64 value = 0;
        size_t j = i;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9')
            value = value * 10 + (text[j++] - '0');
        if (j == text.size() && j > i)
            return double(text[0] == '-' ? -value : value);
    }
    bool ok = false;
    const double value
        = StringUtils::ToDouble(QString::fromUtf8(text.data(), qsizetype(text.size())), &ok);
    // Infinities and NaN are refused like unreadable text.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint32> integer(std::string_view text)
{
    const std::optional<double> value = number(text);
    if (!value)
        return std::nullopt;
    // For example 2.5 gives 2 and 3.5 gives 4; the range check applies to the rounded value.
    const double rounded = StringUtils::RoundHalfEven(*value);
    if (rounded < std::numeric_limits<qint32>::min()
        || rounded > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(rounded);
}

std::optional<qint32> status(std::string_view line)
{
    std::string_view t = trim(line);
    if (!number(t)) {
        if (t.empty())
            return std::nullopt;
        // For example "12x" reads as 12; a one-character non-numeric line becomes empty and fails.
        t.remove_suffix(1);
    }
    return integer(t);
}

} // namespace GraphText
