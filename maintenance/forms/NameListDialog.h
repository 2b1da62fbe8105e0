// NameListDialog: what the name-list windows (aliases, capitalisation) share:
// one transaction of the study for everything done while the window is open,
// a list of names held as a MemoryRecordset under a read-only grid, the
// "&Search:" box that finds a name by its beginning, the option group that
// switches lists, and OK, Cancel and Help. The windows make their controls
// themselves, in their own order (which is the tab order), through the makers
// here.
#pragma once

#include "studydb/MemoryRecordset.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <span>

class MemoryRecordsetModel;
class QButtonGroup;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTableView;
class StudyTransaction;
class clsDB32API;
class clsDBWrapper;

class NameListDialog : public QDialog {
    Q_OBJECT
public:
    ~NameListDialog() override;

protected:
    explicit NameListDialog(QWidget* parent);

    // A grid named name over the window's model: whole rows selected, one at
    // a time, nothing edited in place, no row numbers.
    [[nodiscard]] QTableView* makeGrid(const QString& name);
    // The "&Search:" label and txtSearch, widthTwips wide, after a stretch at
    // the end of row.
    void addSearchBox(QHBoxLayout* row, int widthTwips);
    // A push button that Enter does not press, at least 1125 twips wide.
    [[nodiscard]] QPushButton* makeButton(const char* name, const QString& text);

    // Keeps wrapper and opens the window's transaction; null when no study is
    // open (the transaction may still have failed to begin: see isActive()).
    [[nodiscard]] StudyTransaction* beginTransaction(clsDBWrapper* wrapper);
    // The open study, or null.
    [[nodiscard]] clsDB32API* study() const;
    // Empties txtSearch without a search.
    void clearSearchQuietly();
    // The view row of the first name (nameOf a source row, trimmed) that
    // begins with txtSearch's text, in any letter case; -1 when the text is
    // empty or nothing matches.
    [[nodiscard]] int findTypedName(const std::function<QString(int sourceRow)>& nameOf) const;

    // OK: lets the list go, commits (a failure is told) and closes.
    void commitAndAccept();
    // Cancel, Esc or the close box: when a list changed, asks title with
    // "<lists> <questionEnd>" and commits on Yes; otherwise rolls back. The
    // caller closes the window after.
    void closeAsking(std::span<const bool> changed, std::span<const char* const> captions,
        const QString& title, const QString& questionEnd);

    clsDBWrapper* myDB = nullptr;
    std::unique_ptr<StudyTransaction> transaction; // the window's changes, until OK or Cancel
    MemoryRecordset rows;                          // the list shown
    MemoryRecordsetModel* model = nullptr;         // rows as the grid shows them

    QButtonGroup* optNameList = nullptr;
    QLineEdit* txtSearch = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;
};
