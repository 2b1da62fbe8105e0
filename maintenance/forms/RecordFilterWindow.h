// RecordFilterWindow: the filter panel shared by the block-delete and export
// windows: which adverse events, which drugs and a date range, the collapsing
// of a name frame when "All ..." is chosen, date checking, and the window's
// saved position and control states (in its own settings section).
//
// The name lists select by the rows' IDs, so the filter never depends on how a
// name is spelt. A date box that holds no date is refused with the panel's
// message and keeps the focus, and is never kept with the window's settings: the
// box opens with the last date it accepted. The dates are kept in a fixed form
// that reads alike on every desktop. A live count tells that it selects
// nothing.
#pragma once

#include "app/HelpTopic.h"
#include "studydb/RecordFilter.h"

#include <QDialog>
#include <QHash>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class clsDBWrapper;

class RecordFilterWindow : public QDialog {
    Q_OBJECT
public:
    // Keeps the wrapper, fills both lists from the study (nothing selected),
    // restores the saved control states and lays the panel out for them.
    void setMyDB(clsDBWrapper* wrapper);

    // The records the panel selects; a date box without a date sets no bound.
    [[nodiscard]] RecordFilter currentFilter() const;
    // Whether a date box holds text that is no date, which checkedFilter refuses.
    [[nodiscard]] bool holdsRefusedDate() const;
    // The same after checking both date boxes: false (after the message, the
    // focus back in the box) when one holds text that is no date.
    [[nodiscard]] bool checkedFilter(RecordFilter& filter);
    // Checks one date box: empty passes; a date is rewritten in the short date
    // form with a four-digit year; anything else shows "Date format is
    // invalid.  Please enter a valid date or leave the field blank." and puts
    // the focus back. True when it passed.
    bool ValidateDateBox(QLineEdit* box);

    // The names that size the formatted export: every listed name when "All"
    // is chosen, else the selected ones.
    [[nodiscard]] QStringList consideredNames(bool drugs) const;

protected:
    enum class Kind { BlockDelete, Export };
    RecordFilterWindow(Kind kind, const QString& section, HelpTopic helpContext, QWidget* parent);

    // Lays out the button row: the reference button first (it follows the drug
    // frame), then the others, which keep its top; the followers move with the
    // row and keep their place beside it.
    void setButtonRow(const QList<QWidget*>& row, const QList<QWidget*>& followers = {});
    // Called when the filter may have changed (selection, option, dates).
    virtual void filterChanged() { }
    // Called after an option click has laid the panel out.
    virtual void optionLaidOut() { }

    void done(int result) override;
    // While the window's work runs (an export, a deletion) it stays: the work
    // uses it to its end, and the progress window's Cancel stops it.
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

    clsDBWrapper* myDB = nullptr;
    bool working = false; // the window's export or deletion runs
    QPushButton* cmdHelp = nullptr;
    // The window's Cancel or Close: leaving a date box for it checks nothing,
    // since the click closes the window.
    QPushButton* leaveButton = nullptr;

    // The panel's controls (object names as the windows' own).
    QGroupBox* fraDate = nullptr;
    QLabel* lblStart = nullptr;
    QLineEdit* txtStartDate = nullptr;
    QLabel* lblEnd = nullptr;
    QLineEdit* txtEndDate = nullptr;
    QGroupBox* fraCon = nullptr;
    QButtonGroup* optCon = nullptr;
    QListWidget* lstCon = nullptr;
    QPushButton* cmdConAll = nullptr;
    QPushButton* cmdConNone = nullptr;
    QGroupBox* fraWell = nullptr;
    QButtonGroup* optWell = nullptr;
    QListWidget* lstWell = nullptr;
    QPushButton* cmdWellAll = nullptr;
    QPushButton* cmdWellNone = nullptr;

private:
    void optCon_Click(int index);
    void optWell_Click(int index);
    void layOutOption(bool drugs, int index);
    // Places the frames, lists and button row for the window's present size.
    void arrange();
    [[nodiscard]] static double frameHeight(bool open);
    void savePosition();
    // The date boxes' settings: each date in the fixed form ("2011-01-02"), so
    // that it means the same date after the desktop's language changes, and
    // shown in the user's order; a text an earlier version kept as typed is
    // read as typed on this desktop.
    void restoreDates();
    void saveDates() const;
    // Whether the box holds text that is no date.
    [[nodiscard]] static bool refused(const QLineEdit* box);

    QString section;              // settings section
    QList<QWidget*> buttonRow;    // reference button first
    QList<QWidget*> rowFollowers; // controls that move with the button row
    double designWidth = 0;       // client width the window was laid out for, twips
    bool conOpen = true;          // the adverse-event list shows
    bool wellOpen = true;         // the drug list shows
    double bottomMargin = 0;      // client height below the reference button, twips
    bool validating = false;      // a date message is on the screen
    QLineEdit* leftBox = nullptr; // date box left whose check is still to come
    // Each date box's last accepted text (a date, or empty): what is kept for
    // the next opening when the box holds a refused date.
    QHash<const QLineEdit*, QString> acceptedDates;
};
