// frmEditData: "Edit Database", the modal record browser. It lists the open
// study's report records sorted by three keys, finds a record by adverse
// event, drug and date, and adds, changes and deletes single records through
// the study (whose edit log records each change); adding and changing go
// through the record editor frmEditItem.
//
// Every failure of the study shows "Database Error" with its reason and the
// window stays; a study whose file was replaced or moved away while it was
// open is refused so before the window shows.
#pragma once

#include "maintenance/RecordSortOrder.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class RecordListModel;
class clsDBWrapper;
class frmEditItem;

class frmEditData : public QDialog {
    Q_OBJECT
public:
    explicit frmEditData(QWidget* parent = nullptr);

    // Keeps the wrapper and lists its study's records. False when the study
    // could not be read or its file is no longer at its path (told, the grid
    // then empty).
    bool setMyDB(clsDBWrapper* wrapper);
    // Lists the records again in the current order; the first is current.
    // False as setMyDB.
    bool RefreshGrid();

    // The record editor of Add and Edit is shown through this function, so
    // tests can play the user; the default shows it modally.
    using EditorRunner = std::function<void(frmEditItem&)>;
    static void setEditorRunner(EditorRunner runner);

    // The row of the current record, -1 for none.
    [[nodiscard]] int currentRow() const;

protected:
    void done(int result) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void cboSort_Click(int list, int value);
    void cmdSearch_Click();
    void cmdAdd_Click();
    void cmdEdit_Click();
    // Stores the editor's checked values as record pkid (0: a new record,
    // whose ID goes to *added); false after telling why it could not.
    [[nodiscard]] bool store(const frmEditItem& editor, qint32 pkid, qint32* added);
    void cmdDelete_Click();
    void tgdData_MouseUp(const QPoint& position);
    void setCurrentRow(int row);
    void sizeColumns();
    // Widens every shown column whose rows in view need more room; never
    // narrows one.
    void growColumns();
    void showSortLists();
    void saveSettings();
    void savePosition();

    clsDBWrapper* myDB = nullptr;
    RecordListModel* model = nullptr;
    RecordSortOrder::Indexes order {1, 0, 2}; // list index of each sort list

    QTableView* tgdData = nullptr;
    QGroupBox* frmOrder = nullptr;
    QComboBox* cboSort[3] = {};
    QPushButton* cmd_Sort = nullptr;
    QGroupBox* frmSearch = nullptr;
    QLineEdit* txtCon = nullptr;
    QLineEdit* txtWell = nullptr;
    QLineEdit* txtDate = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdHelp = nullptr;
    QMenu* mnuPopup = nullptr;
    bool sortChangeGuard = false; // the program is setting the sort lists
};
