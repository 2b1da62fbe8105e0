// GraphSeriesForm: the two forms of a graph block's series lines.
//
// An engine's own form has a free-format series count and a free-format line per series
// label. The form the result windows read (the shown form) has the series count and the
// highest symbol code of the points in 12 columns each, and each label trimmed; a label
// that names a point status, compared without regard to case, is padded to 16 columns and
// followed by the status's slot number, symbol code and flag in 4 columns each. The
// analysis run makes the shown form of an engine's own file by rewriting it; an engine
// handed the result stamp (EngineInputs::kGraphStampFile) writes the shown form itself.
#pragma once

#include "engines/common/EngineTextFile.h"

#include <array>
#include <string>
#include <string_view>

namespace GraphSeriesForm {

// A point status a series line can name, with the symbol code and flag the graph reader
// draws it with.
struct Status {
    const char* name; // series label, compared without regard to case
    int symbolCode;   // marker drawn for the series
    int flag;         // -1 for outliers, else 0
};

// Slot s (from 1) is kStatuses[s - 1]. The last three slots are empty; a blank series
// line takes slot 8, and slot 10 is the series added for points of symbol code 10.
inline constexpr std::array<Status, 10> kStatuses = {{
    {"Detect", 17, 0},
    {"ND", 1, 0},
    {"J/Trace", 16, 0},
    {"Outlier", 0, -1},
    {"CUSUM", 14, 0},
    {"Verify", 3, 0},
    {"Tie", 2, 0},
    {"", 0, 0},
    {"", 0, 0},
    {"", 0, 0},
}};
inline constexpr int kAddedSlot = 10;    // slot of the series added for code-10 points
inline constexpr int kLowestTopCode = 9; // the highest symbol code is never below this
inline constexpr int kLabelWidth = 16;   // a status's label is padded to this

// The slot (from 1) of the status a trimmed label names, or 0 for none.
[[nodiscard]] int statusSlot(std::string_view label);

// The label of a series line as the shown form writes it: without the blanks around it.
[[nodiscard]] std::string_view trimmed(std::string_view line);

// The shown series count line (CR LF included): the count and the highest symbol code,
// 12 columns each.
[[nodiscard]] std::string countsLine(int seriesCount, int topCode);

// The slot number, symbol code and flag of a slot, 4 columns each, and CR LF.
[[nodiscard]] std::string_view statusFields(int slot);

// Writes the series count line and the series lines of a block whose points carry no
// symbol code above kLowestTopCode: in the engine's own form (free format) or the shown
// form.
void writeSeries(EngineTextWriter& out, const std::string_view* labels, int count, bool shown);

// Reads the result stamp the run handed the engine in `folder`, and when there is one
// writes it as the graph file's first line and answers true (the file is
// then written in the shown form); without one the engine's own form is written.
[[nodiscard]] bool writeStamp(EngineTextWriter& out, const std::string& folder);

} // namespace GraphSeriesForm
