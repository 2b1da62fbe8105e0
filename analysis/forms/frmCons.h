// frmCons: "Select Adverse Events", the modal dialog that marks the adverse
// events an analysis runs on (AE.Selected). The list keeps its items in the
// study's order of names (NameCollation), accents and letter case aside. As a
// picker (SingleSelect) one item is chosen at a time; IncludeGroups refills the
// list in groups mode.
#pragma once

#include "analysis/forms/SelectionDialog.h"

#include <QStringList>

class QHBoxLayout;

class frmCons : public SelectionDialog {
    Q_OBJECT
public:
    // Loads the adverse events of the wrapper's study, preselected by their flag;
    // DatabaseError when the study cannot be read.
    explicit frmCons(clsDBWrapper* wrapper, QWidget* parent = nullptr);

    // True hides All and None and puts OK, Cancel and Help at the right end.
    void setSingleSelect(bool single);
    // True fills the list in groups mode (adverse events and their groups, whose
    // over-long texts land in GroupTexts()), false with the adverse events alone;
    // either way the items equal to preselect (letter case aside) are selected.
    void setIncludeGroups(bool include, const QString& preselect = QString());
    // Full texts of group items cut for the list; element 0 is always empty.
    [[nodiscard]] const QStringList& GroupTexts() const { return strGroupTexts; }

private:
    void cmdOK_Click() override;
    // A group item stands for its whole text.
    [[nodiscard]] QString PickText(int row) const override;
    void LayoutButtons();
    void SortList();

    QHBoxLayout* buttonRow = nullptr; // the row of buttons below the list
    QStringList strGroupTexts {QString()};
    bool includeGroups = false;
};
