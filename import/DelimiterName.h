// DelimiterName: what the merge format takes for a delimiter, as typed in the
// wizard's delimiter box: one character, or one of the names <space>, <tab>
// and <CSV> (in any letter case). A text of two characters or more that is no
// name (";;") would cut no line, and every line would be left over for a
// reason far from the cause: the box refuses it as it is typed.
#pragma once

#include <QString>

namespace DelimiterName {

enum class Typed {
    Whole,   // a delimiter (or nothing yet)
    Partial, // the start of a name, "<ta" on the way to "<tab>"
    Refused, // no delimiter, and none when typed on
};

[[nodiscard]] Typed Check(const QString& text);

// The rule, as the box tells it when it refuses a text.
[[nodiscard]] QString Rule();

} // namespace DelimiterName
