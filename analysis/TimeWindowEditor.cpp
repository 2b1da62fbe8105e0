// TimeWindowEditor: the time-window editor's lists, selection, update and save.
#include "analysis/TimeWindowEditor.h"

#include "app/TypeConvUtils.h"
#include "studydb/StudySql.h"
#include "studydb/StudyTransaction.h"
#include "studydb/clsDB32API.h"

#include <algorithm>

using TimeWindowLists::AETable;
using TimeWindowLists::AEWindowRow;
using TimeWindowLists::BoxDates;
using TimeWindowLists::DateCells;
using TimeWindowLists::DrugTable;
using ListRow = TimeWindowLists::TimeWindowRow;
using namespace TimeWindowLists;

namespace {

// The list of one Inter value as the study returns it, below row 0.
[[nodiscard]] DrugTable ReadTimeWindowToArray(clsDB32API& db, bool inter)
{
    // Row 0 is a placeholder that every loop over drug rows skips; drugs start at index 1. A
    // failed read returns only this row.
    DrugTable list {ListRow {}};
    const auto windows = db.GetTimeWindows(inter);
    if (!windows)
        return list;
    list.reserve(windows->size() + 1);
    // ::TimeWindowRow is the study's row type, distinct from the ListRow alias used for the list.
    for (const ::TimeWindowRow& w : *windows) {
        ListRow row;
        row.WindowID = w.ID;
        row.Name = w.Name.trimmed();
        row.Dates = {CellsOf(w.StartDisplay), CellsOf(w.StartWindow), CellsOf(w.EndWindow)};
        list.append(std::move(row));
    }
    // Listed flags are set before grid rows are numbered from row 0.
    MarkListedRows(list);
    // Row 0 stands at grid row 1, so every drug row i at grid row i.
    list[0].GridRow = 1;
    NumberGridRows(list, 0);
    return list;
}

// Writes the date into the cells when they hold another; true on a change.
[[nodiscard]] bool WriteDate(DateCells& cells, const QDate& date)
{
    // Dates are compared in cell form, so writing the same date again reports no change and does
    // not mark the windows changed.
    const DateCells typed = CellsOf(date);
    if (cells == typed)
        return false;
    cells = typed;
    return true;
}

[[nodiscard]] bool MatchesBoxes(const std::array<DateCells, 3>& dates, const BoxDates& boxes)
{
    // A box with no date matches any row date; only the boxes that hold dates must agree.
    for (int k = 0; k < 3; ++k)
        if (boxes[k].isValid() && dates[k] != CellsOf(boxes[k]))
            return false;
    return true;
}

[[nodiscard]] BoxDates DatesOf(const std::array<DateCells, 3>& dates)
{
    return {DateOf(dates[0]), DateOf(dates[1]), DateOf(dates[2])};
}

// The boxes as they stand, where a box holding no date takes the row's date,
// kept between the dates the boxes hold before and after it (which are in
// order already, as typing keeps them).
[[nodiscard]] BoxDates KeepBoxes(const BoxDates& boxes, const BoxDates& row)
{
    BoxDates kept = boxes;
    for (int k = 0; k < 3; ++k) {
        // A box that holds a date, or a row cell with no date, is left as it is.
        if (boxes[k].isValid() || !row[k].isValid())
            continue;
        // For example, boxes {empty, 1 Mar 2010, 30 Jun 2010} and a row display start of 1 Jan
        // 2011: the later-box loop lowers it to 1 Mar 2010, keeping the three in order.
        QDate date = row[k];
        for (int before = 0; before < k; ++before)
            if (boxes[before].isValid() && date < boxes[before])
                date = boxes[before];
        for (int after = k + 1; after < 3; ++after)
            if (boxes[after].isValid() && date > boxes[after])
                date = boxes[after];
        kept[k] = date;
    }
    return kept;
}

} // namespace

void TimeWindowEditor::Load(clsDB32API& db)
{
    // The Intra list is read with Inter false and the Background list with Inter true.
    IntraWindowList = ReadTimeWindowToArray(db, false);
    BackgroundWindowList = ReadTimeWindowToArray(db, true);
    // Both adverse-event lists are reset to their placeholder row alone.
    IntraAEWindowList = {AEWindowRow {}};
    BackgroundAEWindowList = {AEWindowRow {}};
    TimeWindowsChanged = false;
    currentRow = -1;
    // NoRow differs from any row, so the next ShowRowDates always shows dates instead of returning
    // nothing.
    LastShownRow = LastShownAERow = NoRow;
    ShownDates = {};
    LoadSampleDates(db);
}

void TimeWindowEditor::LoadSampleDates(clsDB32API& db)
{
    // Read whole before the list changes: a study that cannot be read leaves
    // the dates shown as they were.
    QList<qint32> read;
    std::optional<QSqlQuery> dates = db.DataMember(NamedRecordset::SampleDate);
    if (dates) {
        while (dates->next()) {
            const QVariant value = dates->value(0);
            // Null values, and dates that convert to 0, are left out of the sample dates.
            if (value.isNull())
                continue;
            if (const qint32 n = TypeConvUtils::DateToYYYYMMDD(StudySql::DateOf(value)); n != 0)
                read.append(n);
        }
    }
    SampleDates = std::move(read);
}

TimeWindowEditor::BackgroundSettings TimeWindowEditor::ReadBackgroundSettings(clsDB32API& db)
{
    BackgroundSettings settings;
    QString ignoreAfter;
    db.GetBackgroundSettings(settings.BackgroundTimeWindow, settings.ClipData, ignoreAfter);
    // Only a trimmed text of exactly eight characters is converted; anything else gives an invalid
    // date, which means no ignore-after date.
    settings.IgnoreAfter = ignoreAfter.trimmed().size() == 8
        ? TypeConvUtils::YYYYMMDDToDate(ignoreAfter.trimmed())
        : QDate();
    return settings;
}

DrugTable& TimeWindowEditor::list(List which)
{
    // Any value other than Intra selects the Background list.
    return which == List::Intra ? IntraWindowList : BackgroundWindowList;
}

const DrugTable& TimeWindowEditor::list(List which) const
{
    return which == List::Intra ? IntraWindowList : BackgroundWindowList;
}

AETable& TimeWindowEditor::aeList(List which)
{
    return which == List::Intra ? IntraAEWindowList : BackgroundAEWindowList;
}

const AETable& TimeWindowEditor::aeList(List which) const
{
    return which == List::Intra ? IntraAEWindowList : BackgroundAEWindowList;
}

void TimeWindowEditor::SetSelectedRows(List which, const QList<int>& rows)
{
    DrugTable& l = list(which);
    // Row 0 is never changed. Indices outside 1..size-1 are ignored, and a duplicate index only
    // sets the same flag again. Adverse-event rows keep their selection.
    for (qsizetype i = 1; i < l.size(); ++i)
        l[i].RowSelected = false;
    for (int r : rows)
        if (r >= 1 && r < l.size())
            l[r].RowSelected = true;
}

void TimeWindowEditor::SelectAllRows(List which, bool flag)
{
    DrugTable& l = list(which);
    for (ListRow& row : l)
        if (row.Listed == 1)
            row.RowSelected = flag;
    AETable& aes = aeList(which);
    // An adverse-event row follows its parent's Listed flag; a parent index outside the list
    // leaves the row as it is.
    for (qsizetype i = 1; i < aes.size(); ++i) {
        const int parent = aes.at(i).ParentRow;
        if (parent >= 0 && parent < l.size() && l.at(parent).Listed == 1)
            aes[i].RowSelected = flag;
    }
}

bool TimeWindowEditor::ApplyDates(List which, const BoxDates& boxes)
{
    bool changed = false;
    bool anySelected = false;
    auto apply = [&](std::array<DateCells, 3>& dates) {
        anySelected = true;
        // Only boxes holding dates are written, so an empty box leaves that date of every selected
        // row unchanged.
        for (int k = 0; k < 3; ++k)
            if (boxes[k].isValid() && WriteDate(dates[k], boxes[k]))
                changed = true;
    };
    for (ListRow& row : list(which))
        if (row.RowSelected)
            apply(row.Dates);
    AETable& aes = aeList(which);
    for (qsizetype i = 1; i < aes.size(); ++i)
        if (aes.at(i).RowSelected)
            apply(aes[i].Dates);
    if (changed)
        TimeWindowsChanged = true;
    // Once any row is selected, the boxes become the shown dates, even when no cell changed, so
    // DatesTyped stops reporting them as newly typed.
    if (anySelected)
        ShownDates = boxes;
    return changed;
}

bool TimeWindowEditor::SelectedRowsMatchDates(List which, const BoxDates& boxes) const
{
    for (const ListRow& row : list(which))
        if (row.RowSelected && !MatchesBoxes(row.Dates, boxes))
            return false;
    const AETable& aes = aeList(which);
    for (qsizetype i = 1; i < aes.size(); ++i)
        if (aes.at(i).RowSelected && !MatchesBoxes(aes.at(i).Dates, boxes))
            return false;
    return true;
}

bool TimeWindowEditor::AnySelected(List which) const
{
    const DrugTable& l = list(which);
    const AETable& aes = aeList(which);
    // Starting at min(1, size) skips the placeholder row and still gives a valid iterator when the
    // adverse-event table is empty.
    return std::any_of(l.begin(), l.end(), [](const ListRow& row) { return row.RowSelected; })
        || std::any_of(aes.begin() + std::min<qsizetype>(1, aes.size()), aes.end(),
            [](const auto& row) { return row.RowSelected; });
}

bool TimeWindowEditor::DatesTyped(const BoxDates& boxes) const
{
    // Only boxes that hold dates and differ from the dates last shown count as typed.
    for (int k = 0; k < 3; ++k)
        if (boxes[k].isValid() && boxes[k] != ShownDates[k])
            return true;
    return false;
}

std::optional<BoxDates> TimeWindowEditor::ShowRowDates(
    List which, int activeRow, bool fromFirstRow, const BoxDates& boxes)
{
    const DrugTable& l = list(which);
    const AETable& aes = aeList(which);
    int row = activeRow;
    int aeRow = 0;
    // Starting from row 1 also forgets the last row shown, so the same row is shown again instead
    // of returning nothing.
    if (fromFirstRow) {
        row = 1;
        LastShownRow = NoRow;
    }
    // An active row that is not a selected drug row is dropped. The search then takes the first
    // entry FindSelectedEntry finds, together with its adverse-event row.
    if (listEmpty(which) || row < 1 || row >= l.size() || !l.at(row).RowSelected)
        row = -1;
    if (row == -1) {
        for (int k = 0; k < l.size(); ++k) {
            if (const std::optional<int> entry = FindSelectedEntry(l, aes, k)) {
                row = k;
                aeRow = *entry;
                break;
            }
        }
    }
    // Returning nothing when the same entry is already shown lets callers leave the boxes as they
    // are.
    if (row == LastShownRow && aeRow == LastShownAERow)
        return std::nullopt;
    BoxDates dates;
    // An adverse-event row's dates come before its drug row's dates. When nothing is found, all
    // three dates stay invalid.
    if (aeRow > 0)
        dates = DatesOf(aes.at(aeRow).Dates);
    else if (row >= 0)
        dates = DatesOf(l.at(row).Dates);
    // This must run before ShownDates is replaced, because DatesTyped compares the boxes with the
    // dates shown before.
    const bool typed = DatesTyped(boxes);
    currentRow = row;
    LastShownRow = row;
    LastShownAERow = aeRow;
    ShownDates = dates;
    // When dates were typed, the typed boxes are kept and only their empty boxes are filled from
    // the row, in order.
    return typed ? KeepBoxes(boxes, dates) : dates;
}

void TimeWindowEditor::Save(clsDB32API& db, const BackgroundSettings& settings) const
{
    StudyTransaction transaction(db);
    // An invalid ignore-after date is saved as an empty string.
    const QString ignoreAfter = settings.IgnoreAfter.isValid()
        ? settings.IgnoreAfter.toString(QStringLiteral("yyyyMMdd"))
        : QString();
    db.SaveBackgroundSettings(settings.BackgroundTimeWindow, settings.ClipData, ignoreAfter);
    for (const DrugTable* l : {&IntraWindowList, &BackgroundWindowList}) {
        // Row 0 of each list is skipped; every drug row is written, changed or not, and the
        // transaction is committed only after both lists are written.
        for (qsizetype r = 1; r < l->size(); ++r) {
            const ListRow& row = l->at(r);
            db.SaveTimeWindows(
                row.WindowID, DateOf(row.Dates[0]), DateOf(row.Dates[1]), DateOf(row.Dates[2]));
        }
    }
    transaction.commit();
}
