// frmEditItem: the modal dialog in which the user types one report record, to
// add it ("Add Record") or to change it ("Edit Record", the original values
// shown read-only above the new ones and every new value that differs from
// its original highlighted in green). The dialog never writes to the study
// itself: SaveNeeded tells the caller whether to store the current values, or
// the caller's store (setSave) stores them before the dialog ends, so that a
// record that cannot be stored is not lost with the dialog.
//
// OK and Cancel trim the new values; without a change the dialog ends without
// saving. OK with a change, or Cancel with a change answered Yes to "You have
// edited this item.  Do you wish to save your changes?", checks and cleans the
// values (ParseLabData::ValidateEditFields) and ends only when they pass (and,
// with setSave, are stored). The close box is Cancel.
#pragma once

#include "import/ParseLabData.h"

#include <QDate>
#include <QDialog>

#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;

class frmEditItem : public QDialog {
    Q_OBJECT
public:
    explicit frmEditItem(QWidget* parent = nullptr);

    // True: the edit layout; false: the add layout.
    void setEditFlag(bool edit);
    [[nodiscard]] bool SaveNeeded() const { return saveNeeded; }

    // Fills the original and the current boxes alike (edit layout).
    void setOriginal(const ParseLabData::EditFields& values);
    // The current values, cleaned once OK or Yes has passed the check.
    [[nodiscard]] ParseLabData::EditFields current() const;
    // The date the check read from the current date text.
    [[nodiscard]] QDate currentDate() const { return checkedDate; }
    // Stores the checked values as the dialog is to end with them; false (the
    // caller having told why) keeps it open with what was typed. Without one,
    // the dialog ends and the caller stores them (SaveNeeded).
    void setSave(std::function<bool()> save) { store = std::move(save); }

    void reject() override; // Esc and the close box: Cancel

private:
    void cmdOK_Click();
    void cmdCancel_Click();
    void highlight(QLineEdit* current);
    [[nodiscard]] bool ItemChanged() const;
    void trimCurrent();
    // Checks and cleans; true (and the boxes rewritten) when valid.
    [[nodiscard]] bool validate();

    QGroupBox* fraOrg = nullptr;
    QGroupBox* fraCur = nullptr;
    QList<QLineEdit*> org; // txtOrgCon, txtOrgWell, txtOrgDate, txtOrgResult, txtOrgLimit
    QList<QLineEdit*> cur; // txtCurCon, ... in the same order
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;
    std::function<bool()> store; // setSave
    bool saveNeeded = true;
    bool editLayout = true;
    QDate checkedDate;
    double extraWidth = 0; // twips the captions need beyond the design width
};
