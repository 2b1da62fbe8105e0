// GridColumnRule: how the grids of the carried-over windows (alias window,
// record picker) present a column, from the name of its field alone. Names
// with an upper-case letter are for the user; names in lower case only (id,
// pkid, aliasedto) are keys and stay hidden. "chk" and "bool" (exactly, in
// lower case) begin names of check-box and True/False columns.
#pragma once

#include <QString>

namespace GridColumnRule {

enum class Kind {
    Hidden,    // not shown
    CheckBox,  // a centred check box; the one kind the user may change
    TrueFalse, // -1 (or true) shown as "True", 0 as "False"; locked
    Plain,     // the value as text (trimmed); locked
};

struct Presentation {
    Kind kind = Kind::Hidden; // how the column shows
    QString caption;          // its heading
};

// True when a character of the name is upper case: lower-casing changes it
// and upper-casing does not.
[[nodiscard]] bool HasUpperCase(const QString& name);

// The presentation of a field; showAllLower shows lower-case names too.
[[nodiscard]] Presentation Present(const QString& fieldName, bool showAllLower = false);

} // namespace GridColumnRule
