// SelectionRole: the analysis roles a drug can be chosen for and the process-wide
// choices the selection dialogs read: the role the drug dialog edits and the
// adverse-event item the groups mode preselects.
#pragma once

#include <QString>

namespace SelectionRole {

// The role letter the drug dialog edits: "B" background, "C" comparator, "I"
// intra, in either letter case. Set before the dialog opens; it stays set.
QString Current();
void SetCurrent(const QString& role);

// The item the adverse-event dialog selects after it refills its list in groups
// mode (compared without regard to case); empty selects nothing.
QString PreselectItem();
void SetPreselectItem(const QString& item);

// The Drug column of a role letter ("Background", "Comparator", "Intra"); "" for
// any other letter.
QString FieldName(const QString& role);

} // namespace SelectionRole
