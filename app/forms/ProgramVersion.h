// ProgramVersion: the program's version and its label text.
#pragma once

#include <QString>

namespace ProgramVersion {

// The program version, "major.minor.revision".
[[nodiscard]] QString text();
// "Version major.minor", with ".revision" only when the revision is not 0;
// "Version " and the text itself when it is no version the parser reads.
[[nodiscard]] QString label(const QString& version = text());

} // namespace ProgramVersion
