// TimeWindowGridRows: the time-window editor's grid rows when drugs carry
// adverse-event sub-rows -- which table row stands in a grid row, what each
// grid cell shows, and the members that add, remove, expand and read sub-rows.
//
// Grid layout of one drug: the drug row at its GridRow; when it is expanded,
// its AECount sub-rows (the consecutive adverse-event rows FirstAERow ..
// FirstAERow + AECount - 1) in the next grid rows, then one adding row "<Click
// here to add>"; the next drug follows at once. A grid row maps to a pair
// (drug row, sub-row): sub-row 0 is the drug row itself, a positive sub-row is
// that row of the adverse-event table, -1 the adding row.
//
// No command of the editor makes sub-rows, so in the running window every drug
// takes one grid row; these members serve the model as it stands. Nothing
// here touches a widget or pumps events.
#pragma once

#include "analysis/TimeScale.h"
#include "analysis/TimeWindowLists.h"

#include <QString>
#include <QVariant>

#include <functional>

class DrawingSurface;

namespace TimeWindowGridRows {

// The text of the adding row under an expanded drug's sub-rows.
inline const QString AddingRowText = QStringLiteral("<Click here to add>");

// What a grid row holds.
struct GridEntry {
    int DrugRow = 0; // row of the drug table
    int SubRow = 0;  // 0 the drug row, > 0 a row of the adverse-event table, -1 the adding row
};

// The pair behind grid row g. start is what the caller set beforehand: its
// sub-row is kept for a collapsed drug found before g, and both stay as they
// are when no drug row is listed. A grid row past the last drug maps to the
// last drug (its adding row when it is expanded).
[[nodiscard]] GridEntry FindGridRow(
    const TimeWindowLists::DrugTable& list, qint64 g, GridEntry start = GridEntry {});

// The icon name of a drug row: "Plus" or "Minus" by Expanded, preceded by
// "Blue" when selected and by "Solid" (first) when it has sub-rows.
[[nodiscard]] QString RowIconName(const TimeWindowLists::TimeWindowRow& row);

// What the bar picture of a grid row shows.
struct BarStyle {
    TimeScaleTicks Scale;                  // the bars' scale of the shown list
    qint32 DisplayPeriodColour = 16776960; // 0x00BBGGRR
    qint32 TimeWindowColour = 65535;
};

// The value of one grid cell of the shown list (list with its adverse-event
// table). gridRow is taken as a number when it is one, else as 0. Kind 2 the
// row text (the drug's name, the sub-row's adverse event or the adding row's
// text), kind 1 the icon name ("Blank" for sub-rows and the adding row), kind
// 0 the bar: picture is cleared in light grey and gets the drug's bar
// (hatched when it has sub-rows), the sub-row's bar, or nothing for the adding
// row; the value answered is then `value` unchanged, the picture being the
// result. Any other kind answers `value` unchanged.
[[nodiscard]] QVariant GetGridCellValue(const TimeWindowLists::DrugTable& list,
    const TimeWindowLists::AETable& aes, const QVariant& gridRow, int kind, const QVariant& value,
    DrawingSurface* picture = nullptr, const BarStyle& bar = BarStyle {});

// The number of grid rows the list needs: the grid row of its last listed
// drug, plus its sub-rows and the adding row when it is expanded. 0 when the
// list has no drug.
[[nodiscard]] qint64 GetGridRowCount(const TimeWindowLists::DrugTable& list);

// Whether the table row behind a grid row is selected; the adding row never is.
[[nodiscard]] bool ListRowIsSelected(
    const TimeWindowLists::DrugTable& list, const TimeWindowLists::AETable& aes, qint64 gridRow);

// Whether the grid lists row among its selected rows, asking nextSelected for
// the next selected row after a row (from 0 on; -1 when there is none).
[[nodiscard]] bool GridRowIsSelected(qint64 row, const std::function<qint64(qint64)>& nextSelected);

// Adds a sub-row for adverse event name under drug row d, with the drug's
// dates. A drug's first sub-row goes to the end of the adverse-event table;
// later ones go into its block so that the block stays in the study's order
// of names (NameCollation), moving the rows below one down and the blocks of the other
// drugs with them. The grid rows after d are numbered again.
void AddAEWindowRow(
    TimeWindowLists::DrugTable& list, TimeWindowLists::AETable& aes, int d, const QString& name);

// Removes sub-row s (1 and up): its drug counts one fewer (FirstAERow 0 when
// none is left), the rows below move up, the blocks behind it follow, and the
// grid rows after row f are numbered again. A row out of range changes nothing.
void RemoveAEWindowRow(
    TimeWindowLists::DrugTable& list, TimeWindowLists::AETable& aes, int f, int s);

// Shows or hides drug row d's sub-rows and numbers the grid rows after it again.
void ToggleExpanded(TimeWindowLists::DrugTable& list, int d);

// Appends the sub-rows of an adverse-event window file (fixed columns, UTF-8,
// any line end): columns 1-64 the adverse event, 65-80 the drug (matched to
// Name without regard to letter case; lines of other drugs are skipped), then
// month and year of the three dates at 82-83/85-88, 90-91/93-96, 98-99/101-104,
// and on lines longer than 106 characters their days at 106-107, 109-110 and
// 112-113; shorter lines get the first of the start months and the last day
// of the end month (by the calendar). Each field is trimmed; fields that form
// no date leave that date empty. A drug's FirstAERow is set by its first
// line; its sub-rows form one block only when the file lists them together. A
// missing file changes nothing; false when the file exists but cannot be read.
[[nodiscard]] bool ReadConTimeWindowToArray(
    const QString& fileName, TimeWindowLists::AETable& aes, TimeWindowLists::DrugTable& list);

// The target becomes a copy of the source.
template <class Table> void CopyTable(const Table& source, Table& target)
{
    target = source;
}

} // namespace TimeWindowGridRows
