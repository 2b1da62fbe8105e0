// frmGotoTable: the modal "Go To" dialog of the table windows. It lists the
// tables of the calling window's database by their shown names, selects the
// line it is given, and on Go To (or a double click) hands the chosen line
// back in chosenIndex. Cancel leaves chosenIndex at the line it was given.
#pragma once

#include "app/HelpTopic.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

class frmGotoTable : public QDialog {
    Q_OBJECT
public:
    static constexpr HelpTopic HelpContextID = HelpTopic::TableGoTo;

    // Lists the tables of the database at databasePath ("" lists none) with
    // line `current` (0-based) selected.
    frmGotoTable(const QString& databasePath, int current, QWidget* parent = nullptr);

    // The line chosen with Go To, else the one the dialog was given.
    [[nodiscard]] int chosenIndex() const { return m_index; }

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

private:
    int m_index = 0; // the line given, then the line chosen
};
