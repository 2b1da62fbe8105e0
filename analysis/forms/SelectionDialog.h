// SelectionDialog: what the adverse-event and drug selection dialogs share: the
// list with extended selection and item data, the incremental search, All and
// None, the single-select mode of the pickers, and OK storing every item's state
// into one flag column of the open study in one transaction. The two dialogs
// only lay the controls out and name the column.
#pragma once

#include "studydb/DrugRole.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class clsDB32API;
class clsDBWrapper;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class SelectionDialog : public QDialog {
    Q_OBJECT
public:
    // The wrapper through which OK saves (not owned; may stay unset, OK then
    // only closes the dialog and the list keeps the pick).
    void setMyDB(clsDBWrapper* wrapper) { myDB = wrapper; }
    [[nodiscard]] bool SingleSelect() const { return singleSelect; }
    // False makes OK only close the dialog: the study's selections stay as they
    // were and the pick is read from Picks() (the time-series pickers).
    void setSavesSelection(bool saves) { savesSelection = saves; }
    // The texts of the selected items in list order, as OK left them.
    [[nodiscard]] QStringList Picks() const;

protected:
    // listName: the list's object name ("lstCons", "lstWells").
    SelectionDialog(const QString& listName, QWidget* parent);

    // Fills the list from the study through TravenorDB (nothing when no study is
    // open): data member "AE" or "Drug", the drugs preselected by their role.
    void Fill(
        const QString& dataMember, bool preselect, std::optional<DrugRole> role = std::nullopt);
    // Stores every item's state in field of table; "" stores nothing. A failure
    // is shown as "Database Error" and undoes the whole save: false then, the
    // dialog to stay open with the user's choice.
    [[nodiscard]] bool Save(const QString& field, const QString& table);
    // The same as the drugs of role, in the role's column; no role stores nothing.
    [[nodiscard]] bool Save(std::optional<DrugRole> role);
    void setSingleSelectMode(bool single) { singleSelect = single; }
    // The study's object, or null.
    [[nodiscard]] class clsDB32API* Study() const;

    virtual void cmdOK_Click() = 0;
    // The name an item stands for when picked (its text unless a subclass
    // keeps a longer one).
    [[nodiscard]] virtual QString PickText(int row) const;
    void cmdHelp_Click();

    QListWidget* list = nullptr;    // lstCons / lstWells
    QLabel* lblSearch = nullptr;    // "&Search for: "
    QLineEdit* txtSearch = nullptr; // incremental search
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdSelectAll = nullptr;   // "&All"
    QPushButton* cmdDeselectAll = nullptr; // "&None"
    QPushButton* cmdHelp = nullptr;
    bool bIgnoreClick = false;  // the dialog itself is changing the selection
    int intMouseDownIndex = -1; // item under the last left press, -1 when none

private:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;
    void list_Click();
    void list_DblClick();
    // A picker hands its pick back (the single-item pickers, and every dialog
    // that stores nothing in the study): its search highlights what it finds,
    // what is typed in its list is such a search, and its OK takes what is
    // highlighted.
    [[nodiscard]] bool Picking() const { return singleSelect || !savesSelection; }
    // A picker's OK (and Enter) acts on the entry the list highlights: the
    // selected one, else the current one while the list shows its focus frame
    // on it (the list opens so), never a row the user cannot see highlighted.
    // False, after saying so, when there is none to take; the dialog stays.
    [[nodiscard]] bool TakeHighlightedPick();
    // The current row shows the list's focus frame: the list has the focus,
    // or had it until the click on OK that asks, and the row is in view.
    [[nodiscard]] bool CurrentRowFramed() const;
    void txtSearch_Change();
    // Some item of the list begins with the text, as the search matches.
    [[nodiscard]] bool anyBeginsWith(const QString& text) const;
    void SetAllSelected(bool selected);
    // Hands every item's (row ID, selected) to save unless nothing is to be stored.
    // False after a failure (told).
    [[nodiscard]] bool store(
        const std::function<void(clsDB32API&, const QList<QPair<qint32, bool>>&)>& save);

    clsDBWrapper* myDB = nullptr; // through which OK saves
    bool singleSelect = false;    // picker mode: one item at a time
    bool savesSelection = true;   // OK stores the selection in the study
    bool framedUntilOK = false;   // the list lost the focus to a click on OK
};
