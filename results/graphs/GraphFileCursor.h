// GraphFileCursor: line-by-line reading of a graph file held in memory (a
// mapped file), shared by the index and the reader so both walk the same
// lines. A line ends at LF (a CR before it is dropped). A last line without
// LF is a line too for a reader that asks so; for the index it is the part of
// a line left by a file cut short, never a whole one, since the engines and
// the rewrite end every line. Positions are 0-based byte offsets; seeking to
// a record's position and reading one line gives its status line.
//
// Numbers in graph files are written by this program's engines with "." and
// are read in the C locale whatever the user's locale, so a comma locale reads
// the same values. Integers are whole numbers after rounding a half to the
// even neighbour, within 32 bits.
#pragma once

#include <QtGlobal>

#include <optional>
#include <string_view>

class GraphFileCursor {
public:
    // What a last line without its line end is.
    enum class LastLine {
        Whole, // a line like any other
        Cut,   // no line: the file ends before it (failureLine names it)
    };

    GraphFileCursor(
        const char* data, qint64 size, qint64 position = 0, LastLine lastLine = LastLine::Whole)
        : m_data(data), m_size(size), m_pos(position), m_lastLine(lastLine)
    {
    }

    [[nodiscard]] bool atEnd() const { return m_pos >= m_size; }
    [[nodiscard]] qint64 position() const { return m_pos; }
    // Lines read so far by this cursor.
    [[nodiscard]] qint64 linesRead() const { return m_lines; }
    // The 1-based number of the line a failure is about: the last line read,
    // or the missing one after it when the last read found the end.
    [[nodiscard]] qint64 failureLine() const { return m_lines + (m_pastEnd ? 1 : 0); }
    // The last read met the file's end: it found no line, or the line it gave was the last.
    [[nodiscard]] bool endMet() const { return m_pastEnd || atEnd(); }
    // The last read found no line: the file ends before it, or inside it (LastLine::Cut).
    [[nodiscard]] bool pastEnd() const { return m_pastEnd; }

    // The next line without its line end; nothing past the end of the file
    // (and, with LastLine::Cut, for a last line without its line end).
    [[nodiscard]] std::optional<std::string_view> next();
    // Skip n lines; false when the file ends first.
    [[nodiscard]] bool skip(qint64 n);

    // The 1-based line number of a byte position in the file.
    [[nodiscard]] static qint64 lineNumberAt(const char* data, qint64 position);

private:
    const char* m_data;
    qint64 m_size;
    qint64 m_pos;
    LastLine m_lastLine;
    qint64 m_lines = 0;
    bool m_pastEnd = false;
};

namespace GraphText {

// Blanks (character 32) removed at both ends.
[[nodiscard]] std::string_view trim(std::string_view text);
// Characters [start, start + count) counted from 1, fewer at the end.
[[nodiscard]] std::string_view mid(std::string_view text, qsizetype start, qsizetype count = -1);
// The number the text reads as (blanks around it allowed), or nothing.
[[nodiscard]] std::optional<double> number(std::string_view text);
// The whole number of a text (rounded, a half to even), within 32 bits.
[[nodiscard]] std::optional<qint32> integer(std::string_view text);
// The status rule: trimmed; when not numeric its last character is dropped.
[[nodiscard]] std::optional<qint32> status(std::string_view line);

} // namespace GraphText
