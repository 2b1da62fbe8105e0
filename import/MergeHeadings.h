// MergeHeadings: the two-line column headings of the merge preview grid.
//
// Line 1 names the field a column shows. Line 2, in a fixed-width layout, is a
// ruler with one character per character of the column, on which a bracketed
// field is marked "[" at its first character, "]" at its last and its name in
// between (a mark always wins over a letter of another field's name); in a
// delimited layout it names a second field that shares the column's entry.
#pragma once

#include <QString>

class MergeColumnModel;

namespace MergeHeadings {

// Rebuilds every heading of the grid from the column model's heading lines and
// bracket spans; may make hidden field columns visible again (two characters
// wide) and turns a bracketed field lying wholly inside a filler column into
// that column's field.
void FixUpColumnDisplay(MergeColumnModel& model);

// Replaces the character at Position (from 1) of strTarget by the first
// character of strBracket when that character is "[", " " or "]"; any other
// character, or a position outside the text, is left alone.
void InsertBracket(QString& strTarget, int Position, const QString& strBracket);

} // namespace MergeHeadings
