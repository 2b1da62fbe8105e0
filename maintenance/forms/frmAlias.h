// frmAlias: "Set Aliases", the modal window in which adverse events
// ("Constituents") or drugs ("Sample Points") are aliased to one another (Set
// Alias, through the wrapper's chooser) or given back their own reports
// (Clear Alias). Everything done while it is open is one transaction of the
// study: OK commits; Cancel, Esc and the close box ask whether to keep what
// changed and commit or roll back; whatever else ends the window rolls back.
// A refused change shows "Database Error" and the window stays.
#pragma once

#include "maintenance/forms/NameListDialog.h"

class QRadioButton;
class QTableView;

class frmAlias : public NameListDialog {
    Q_OBJECT
public:
    explicit frmAlias(QWidget* parent = nullptr);
    ~frmAlias() override;

    // Keeps the wrapper, opens the window's transaction and lists the adverse
    // events; false (the window is not to be shown) when no study is open.
    bool setMyDB(clsDBWrapper* wrapper);
    // 0 lists the adverse events, 1 the drugs.
    void optNameList_Click(int index);
    // The list's row of the current item, in the grid's order; -1 for none.
    [[nodiscard]] int currentRow() const;
    void setCurrentRow(int row);

    void reject() override;

private:
    void txtSearch_Change();
    void cmdSetAlias_Click();
    void cmdClearAlias_Click();
    void rebind(qint32 currentID);
    [[nodiscard]] QVariant current(const QString& field) const;
    [[nodiscard]] int listIndex() const;

    bool changed[2] = {false, false}; // a change was made on the list

    QRadioButton* optConstituents = nullptr;
    QRadioButton* optSamplePoints = nullptr;
    QTableView* tdbAliases = nullptr;
    QPushButton* cmdSetAlias = nullptr;
    QPushButton* cmdClearAlias = nullptr;
};
