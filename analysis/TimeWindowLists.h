// TimeWindowLists: the tables of the time-window editor. A drug table holds one
// row per drug of one list (intra-drug or background) below an empty row 0; an
// adverse-event table holds sub-rows that give one adverse event of a drug its
// own window, below an empty row 0 as well. No command of the editor makes
// sub-rows yet, so its adverse-event tables hold only row 0; everything that
// walks the tables still takes them into account.
//
// A date has three cells, month "mm", day "dd" and year "yyyy"; the lists hold
// tens of thousands of dates, so each is kept as the date and its cells are
// written when asked for. Date k of a row is 0 the start of the displayed
// period, 1 the start of the time window and 2 its end, the order of the
// editor's three date boxes.
#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace TimeWindowLists {

// The three cells of one date; all three are empty when there is no date.
class DateCells {
public:
    DateCells() = default;
    explicit DateCells(const QDate& date) : date(date) { }

    [[nodiscard]] QString Month() const; // "mm"
    [[nodiscard]] QString Day() const;   // "dd"
    [[nodiscard]] QString Year() const;  // "yyyy"

    friend bool operator==(const DateCells&, const DateCells&) = default;

private:
    friend QDate DateOf(const DateCells& cells);
    QDate date;
};

// The date the cells stand for; invalid when they are empty.
[[nodiscard]] QDate DateOf(const DateCells& cells);
// The cells of a date.
[[nodiscard]] DateCells CellsOf(const QDate& date);
// The date as the number yyyymmdd the drawings place; 0 when the cells are
// empty.
[[nodiscard]] qint32 DateNumberOf(const DateCells& cells);

// One drug's row of a drug table.
struct TimeWindowRow {
    qint32 WindowID = 0;            // TimeWindow.ID of the study row: the key for saving
    int Listed = 0;                 // 1 on every drug row, 0 on row 0
    int AECount = 0;                // adverse-event sub-rows of the drug
    int FirstAERow = 0;             // row of its first sub-row in the adverse-event table
    bool Expanded = false;          // its sub-rows are shown under it
    int GridRow = 0;                // grid row where the drug stands
    bool RowSelected = false;       // selected in the grid; each list keeps its own
    QString Name;                   // the drug's name, trimmed
    std::array<DateCells, 3> Dates; // StartDisplay, StartWindow, EndWindow
};

// One adverse event's own window under a drug.
struct AEWindowRow {
    int ParentRow = 0;        // row of the owning drug in the drug table
    bool RowSelected = false; // selected in the grid
    QString AEName;           // the adverse event's name
    std::array<DateCells, 3> Dates;
};

using DrugTable = QList<TimeWindowRow>;
using AETable = QList<AEWindowRow>;

// The dates of the three boxes of the editor in the order of a row's dates;
// an invalid date stands for a box that holds no date.
using BoxDates = std::array<QDate, 3>;

// Days of a month on the drawings' year of 365 days: a month below 1 counts as
// January, one above 12 as December, and February always has 28 days.
[[nodiscard]] int GetLastDay(int month);

// Listed 0 on row 0 and 1 on every other row.
void MarkListedRows(DrugTable& list);

// Recomputes GridRow of the drug rows after row first: a row follows its
// predecessor directly, or after the predecessor's sub-rows and the row for
// adding one when the predecessor is expanded; row 0 hands its own grid row
// on. With nothing expanded and row 0 at grid row 1 every drug row i lands on
// grid row i.
void NumberGridRows(DrugTable& list, int first);

// The entry of drug row r that the update would change first: the drug row
// itself (index 0) when it is selected, else the first selected of its
// sub-rows (its row in the adverse-event table). No value when none is.
[[nodiscard]] std::optional<int> FindSelectedEntry(
    const DrugTable& list, const AETable& aes, int r);

} // namespace TimeWindowLists
