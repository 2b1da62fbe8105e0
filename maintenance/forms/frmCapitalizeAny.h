// frmCapitalizeAny: "Set Capitalization", the modal window in which the
// letter case of adverse-event ("Constituents"), drug ("Sample Points") and
// unit ("Units") names is changed, and nothing else: the name box keeps a
// name's letters and spacing whatever is typed (CaseOnlyEdit). A re-cased
// name is stored when the box is left or another row becomes current. All of
// it is one transaction of the study: OK commits; Cancel, Esc and the close
// box ask whether to keep the changes; anything else rolls back. A refused
// rename shows "Database Error".
#pragma once

#include "maintenance/forms/NameListDialog.h"

class QRadioButton;
class QTableView;

class frmCapitalizeAny : public NameListDialog {
    Q_OBJECT
public:
    explicit frmCapitalizeAny(QWidget* parent = nullptr);
    ~frmCapitalizeAny() override;

    // Keeps the wrapper, opens the transaction and lists the adverse events;
    // false (not to be shown) when no study is open.
    bool setMyDB(clsDBWrapper* wrapper);
    // 0 adverse events, 1 drugs, 2 units.
    void optNameList_Click(int index);
    [[nodiscard]] int currentRow() const;
    void setCurrentRow(int row);

    void reject() override;

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tdbNames_RowColChange(int row, int previous);
    void txtCapName_Change(const QString& typed);
    void txtCapName_LostFocus();
    void applyRecasing(int viewRow);
    void selectOneCharacter(int position);
    void txtSearch_Change();
    void cmdOK_Click();
    [[nodiscard]] int listIndex() const;

    QString storedName;                      // the current row's name as it was (untrimmed)
    bool changed[3] = {false, false, false}; // a name of the list was re-cased
    bool rebinding = false;                  // the list is being refilled

    QRadioButton* optButtons[3] = {};
    QTableView* tdbNames = nullptr;
    QLineEdit* txtCapName = nullptr;
};
