// frmBlockDelete: "Delete Database Records", the modeless window that deletes
// at one stroke every report record the filter panel selects, after showing
// how many that is and asking. Block deletes are not written to the edit log.
//
// The count follows the filter a moment after the user stops changing it, so
// a run of clicks or keystrokes counts once; from the change until the new
// count is there the label says it is counting, and the count runs in pieces
// of milliseconds between the window's events, however large the study. Delete counts again with
// the filter as it stands, names that number in its question, and deletes exactly those records:
// should the study hold a different number when it deletes, nothing is deleted. A study whose file
// was replaced or moved away while it was open shows that cause in place of the count.
#pragma once

#include "maintenance/forms/RecordFilterWindow.h"

#include <memory>

class FilteredReports;
class QLabel;
class QTimer;
struct sqlite3;

class frmBlockDelete : public RecordFilterWindow {
    Q_OBJECT
public:
    explicit frmBlockDelete(QWidget* parent = nullptr);
    ~frmBlockDelete() override;

    // The pause after the last change before the count is refreshed (ms);
    // tests set 0.
    static void setCountDelay(int milliseconds);

    // The count of the last refresh.
    [[nodiscard]] qint32 deletionCount() const { return DeletionCount; }
    // Refreshes the count and its label now.
    void RefreshDeleteCount();

protected:
    void filterChanged() override;
    void optionLaidOut() override;

private:
    void DeleteSelectedRecords();
    // Counts the records the filter takes; false after "Database Error".
    [[nodiscard]] bool count(const RecordFilter& filter, qint32& result);
    // The count that follows the filter, piece by piece.
    void startCount();
    void countPiece();
    void stopCount();
    void showCount();

    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdDelete = nullptr;
    QLabel* lblDeleteCount = nullptr;
    QTimer* countTimer = nullptr;
    QTimer* pieceTimer = nullptr;              // the next piece of the count
    std::unique_ptr<FilteredReports> counting; // the count under way, if any
    sqlite3* countingOn = nullptr;             // the study connection it counts on
    qint32 DeletionCount = 0;                  // the count of the last refresh
};
