// CaseOnlyEdit: the rule of the capitalisation window's name box: whatever is
// typed, the name keeps its letters, spacing and length, and takes only the
// letter case typed.
#pragma once

#include <QString>

namespace CaseOnlyEdit {

// The stored name with, at each position, the typed character when it is the
// same letter in any case, else the stored one; positions past the typed text
// keep the stored character, typed characters past the name are dropped. The
// result is trimmed.
[[nodiscard]] QString ApplyCaseOnly(const QString& typed, const QString& stored);

// Whether `renamed` (trimmed) is a pure change of letter case of `current`:
// equal ignoring case, different with it.
[[nodiscard]] bool IsRecasing(const QString& renamed, const QString& current);

} // namespace CaseOnlyEdit
