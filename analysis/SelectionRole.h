// SelectionRole: the analysis roles a drug can be chosen for. The role the drug
// dialog edits and the adverse-event item the groups mode preselects are kept
// in the program state (ProgramState).
#pragma once

#include <QString>

namespace SelectionRole {

// The Drug column of a role letter ("Background", "Comparator", "Intra"); "" for
// any other letter.
QString FieldName(const QString& role);

} // namespace SelectionRole
