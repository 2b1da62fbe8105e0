// frmSamplePicker: "Select Samples to Include in Analysis", the modal record
// picker. It shows rows handed over in a grid (GridColumnRule: check-box
// columns can be ticked, the rest is read only), sorts them by a header click
// (ascending, descending, ascending), prints them, and on Cancel puts the
// rows back exactly as they were handed over. Its place is kept in
// Travenor/PickWindowPosition; before one is kept it opens wide enough for
// its title and every column, centred over the window it belongs to.
#pragma once

#include "studydb/MemoryRecordset.h"

#include <QDialog>

class MemoryRecordsetModel;
class QLabel;
class QPushButton;
class QTableView;

class frmSamplePicker : public QDialog {
    Q_OBJECT
public:
    explicit frmSamplePicker(QWidget* parent = nullptr);
    ~frmSamplePicker() override;

    bool OKPressed = false;        // true after OK, false after Cancel
    bool boolShowAllLower = false; // show the columns of lower-case field names too

    // Shows the rows (the opener's; changed in place by ticks) and keeps a
    // copy of them for Cancel.
    void setRecordset(MemoryRecordset* rows);
    [[nodiscard]] MemoryRecordset* recordset() const { return rows; }
    // The text above the grid; openers other than the sample list say what
    // their check column does.
    void setInstructions(const QString& text);
    [[nodiscard]] QString instructions() const;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void done(int result) override;

private:
    void cmdOK_Click();
    void cmdPrint_Click();
    void HeadClick(int column);
    void showRecordCount();
    void savePosition();
    // Wide enough for the title and every column, as the screen allows.
    void fitToContents();

    MemoryRecordset* rows = nullptr; // the rows handed over
    QList<QSqlRecord> backup;        // the rows as handed over, for Cancel
    MemoryRecordsetModel* model = nullptr;
    bool columnsSized = false; // the columns fit their contents since the last binding
    bool placed = false;       // shown at its kept place, else fitted and centred once

    QLabel* lblInstructions = nullptr;
    QTableView* tgdFlatList = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdHelp = nullptr;
    QLabel* lblRecordCount = nullptr;
};
