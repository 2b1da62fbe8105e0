// TimeWindowEditor: what the "Set Time Windows" window edits, without the
// window: the study's two lists of drug time windows (intra-drug and
// background), their row selections, the study's report dates and background
// settings, the row whose dates the date boxes show, the update of the
// selected rows from those boxes, and saving it all back in one transaction.
//
// Each list is read as the study returns it (by drug name) and keeps its own
// rows, names and selection, so a study whose lists differ in length never
// shows or saves one drug's window under another's name. List row r stands in
// grid row r (rows start at 1; row 0 is the placeholder).
#pragma once

#include "analysis/TimeWindowLists.h"

#include <QDate>
#include <QList>

#include <optional>

class clsDB32API;

class TimeWindowEditor {
public:
    enum class List { Intra, Background };

    // The study's settings of section "Background".
    struct BackgroundSettings {
        qint16 BackgroundTimeWindow = 0; // 0 windows end at the latest report, 1 as set
        bool ClipData = false;           // leave out reports after IgnoreAfter
        QDate IgnoreAfter;               // invalid: keep the stored date when saving
    };

    // Reads both lists, the report dates and nothing else. DatabaseError when
    // the study cannot be read; with no study open the lists stay empty.
    void Load(clsDB32API& db);
    // The report dates as yyyymmdd numbers, ascending (Refresh Dates).
    // DatabaseError when the study cannot be read: the dates stay as they were.
    void LoadSampleDates(clsDB32API& db);
    // The stored settings; an IgnoreAfter that is no yyyymmdd date is invalid.
    [[nodiscard]] static BackgroundSettings ReadBackgroundSettings(clsDB32API& db);

    TimeWindowLists::DrugTable& list(List which);
    [[nodiscard]] const TimeWindowLists::DrugTable& list(List which) const;
    TimeWindowLists::AETable& aeList(List which);
    [[nodiscard]] const TimeWindowLists::AETable& aeList(List which) const;
    // True when the list has no drug.
    [[nodiscard]] bool listEmpty(List which) const { return list(which).size() <= 1; }
    [[nodiscard]] const QList<qint32>& sampleDates() const { return SampleDates; }

    // Selection of the rows of a list (list rows, 1 and up) as the grid has it.
    void SetSelectedRows(List which, const QList<int>& rows);
    // Selects or deselects every listed row of a list and its sub-rows.
    void SelectAllRows(List which, bool flag);

    // Writes every box that holds a date into the selected rows and sub-rows of
    // the list, cell by cell where the text differs. True (and
    // TimeWindowsChanged set) when any cell changed. With a row selected, the
    // boxes' dates then stand in the list: they are no longer dates typed and
    // not applied (ShowRowDates).
    [[nodiscard]] bool ApplyDates(List which, const TimeWindowLists::BoxDates& boxes);
    // True unless a selected row or sub-row differs from a box that holds a
    // date (also true with nothing selected or no box holding a date).
    [[nodiscard]] bool SelectedRowsMatchDates(
        List which, const TimeWindowLists::BoxDates& boxes) const;
    // True when a row or sub-row of the list is selected.
    [[nodiscard]] bool AnySelected(List which) const;
    // True when a box holds a date the user typed and has not applied: one
    // that differs from what the boxes were last given or applied.
    [[nodiscard]] bool DatesTyped(const TimeWindowLists::BoxDates& boxes) const;

    // Chooses the row whose dates the boxes show: row 1 (fromFirstRow) or the
    // grid's active row when it is selected, else the first row with a
    // selected entry, else none. Answers the dates to put into the boxes (all
    // invalid for none) when the chosen row or sub-row differs from the one
    // shown last, nothing when the boxes stay as they are.
    //
    // boxes are the dates the boxes hold now. A date the user typed there and
    // has not applied (one that differs from what the boxes were last given
    // or applied) is never replaced: the answer then keeps every box that
    // holds a date as it is, so that the dates go to the rows now selected
    // with Update, and only a box that holds none gets the chosen row's date,
    // moved to keep the order of the dates typed.
    [[nodiscard]] std::optional<TimeWindowLists::BoxDates> ShowRowDates(
        List which, int activeRow, bool fromFirstRow, const TimeWindowLists::BoxDates& boxes = {});
    // The row the boxes show, -1 for none.
    [[nodiscard]] int CurrentRow() const { return currentRow; }

    // Saves the settings and the dates of both lists in one transaction: all
    // or nothing. DatabaseError, with the study unchanged, on failure.
    void Save(clsDB32API& db, const BackgroundSettings& settings) const;

    bool TimeWindowsChanged = false; // the lists changed since loading or saving

private:
    static constexpr int NoRow = -32000;

    TimeWindowLists::DrugTable IntraWindowList {TimeWindowLists::TimeWindowRow {}};
    TimeWindowLists::DrugTable BackgroundWindowList {TimeWindowLists::TimeWindowRow {}};
    TimeWindowLists::AETable IntraAEWindowList {TimeWindowLists::AEWindowRow {}};
    TimeWindowLists::AETable BackgroundAEWindowList {TimeWindowLists::AEWindowRow {}};
    QList<qint32> SampleDates;            // report dates, yyyymmdd, ascending
    int currentRow = -1;                  // row the boxes show
    int LastShownRow = NoRow;             // row last put into the boxes
    int LastShownAERow = NoRow;           // its sub-row, 0 for the drug row itself
    TimeWindowLists::BoxDates ShownDates; // last given to the boxes, or applied from them
};
