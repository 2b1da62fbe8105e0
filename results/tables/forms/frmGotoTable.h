// frmGotoTable: the modal "Go To" dialog of the table windows. It lists the
// tables of the active table window's database (MainTable::TableDatabase) by
// their shown names, selects the line MainTable::GotoTableIndex, and on Go To
// (or a double click) hands the chosen line back in GotoTableIndex. Cancel
// leaves GotoTableIndex as it was.
#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

class frmGotoTable : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 15760;

    explicit frmGotoTable(QWidget* parent = nullptr);

    QLabel* lblAvailable = nullptr;
    QListWidget* lstGoto = nullptr;
    QPushButton* cmdGoto = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;

private slots:
    void lstGoto_Click();
    void lstGoto_DblClick();
    void cmdGoto_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
};
