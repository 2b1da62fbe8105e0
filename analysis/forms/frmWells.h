// frmWells: the modal dialog that marks the drugs of one role (background,
// comparator or intra, the role it is made with); its opener sets the title and
// help number of the role. Items stay in the study's drug-name order.
#pragma once

#include "analysis/forms/SelectionDialog.h"

class frmWells : public SelectionDialog {
    Q_OBJECT
public:
    // Loads the drugs of the wrapper's study, preselected by role; OK stores the
    // selection under that role. Without a role nothing is preselected and OK
    // stores nothing (a picker before any drug dialog was opened). DatabaseError
    // when the study cannot be read.
    frmWells(clsDBWrapper* wrapper, std::optional<DrugRole> role, QWidget* parent = nullptr);

    [[nodiscard]] std::optional<DrugRole> role() const { return m_role; }

    // True hides All and None, so Help stands directly below Cancel.
    void setSingleSelect(bool single);
    // Writes the selected items' texts, one per line, to "travenor.spt" in the
    // program folder; the file is removed when no item is selected.
    void WriteSelectedListFile();

private:
    void cmdOK_Click() override;

    std::optional<DrugRole> m_role; // the role the dialog marks, if any
};
