// TableFileWriter: the frame of one table in a table file: the header copied from its
// header template (title count, titles, column count, style line, heading-row count,
// heading cells), the footer copied from its footer template (footnote count and lines),
// and the row, group separator and end lines.
//
// Header template: a free-format line "T C H", the style line, T title lines, H x C heading
// cells. Footer template: a free-format line "F", F footnote lines. Both are installed data
// read by bare name; a missing or short template ends the run (EngineRunError).
#pragma once

#include "engines/common/EngineTextFile.h"

#include <string>
#include <string_view>

namespace TableFileWriter {

// Copies the header and footer of one table: T (I2), T titles (A70), C (I2), the style
// line (A70), H (I2), H x C cells (A15), F (I2), F footnotes (A70).
void writeTableFrame(
    EngineTextWriter& out, const std::string& headerTemplate, const std::string& footerTemplate);

// Joins cells into a row: "a & b & c" is built by the callers' layouts; this ends the row
// with the two backslashes.
constexpr std::string_view kRowEnd = "\\\\";
constexpr std::string_view kGroupSeparator = "-";
constexpr std::string_view kTableEnd = "+";

} // namespace TableFileWriter
