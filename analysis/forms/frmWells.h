// frmWells: the modal dialog that marks the drugs of one role (background,
// comparator or intra, by the role letter it is made with); its opener sets the
// title and help number of the role. Items stay in the study's drug-name order.
#pragma once

#include "analysis/forms/SelectionDialog.h"

class frmWells : public SelectionDialog {
    Q_OBJECT
public:
    // Loads the drugs of the wrapper's study, preselected by role ("B"
    // background, "C" comparator, "I" intra, either case); OK stores the
    // selection under that role.
    frmWells(clsDBWrapper* wrapper, const QString& role, QWidget* parent = nullptr);

    QString role() const { return m_role; }

    // True hides All and None, so Help stands directly below Cancel.
    void setSingleSelect(bool single);
    // Writes the selected items' texts, one per line, to "travenor.spt" in the
    // program folder; the file is removed when no item is selected.
    void WriteSelectedListFile();

private:
    void cmdOK_Click() override;

    QString m_role;
};
