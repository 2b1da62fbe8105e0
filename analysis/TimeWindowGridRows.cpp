// TimeWindowGridRows: grid rows, cell values and adverse-event sub-rows of the
// time-window editor's tables.
#include "analysis/TimeWindowGridRows.h"

#include "analysis/TimeWindowDrawing.h"
#include "platform/DrawingSurface.h"
#include "platform/ReadableFile.h"
#include "studydb/NameCollation.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace TimeWindowGridRows {

using TimeWindowLists::AETable;
using TimeWindowLists::AEWindowRow;
using TimeWindowLists::DrugTable;
using TimeWindowLists::TimeWindowRow;

// Walks the drug rows in order and answers at once on a listed drug standing exactly at g.
// Otherwise it stops at the first drug whose GridRow passes g, or at the last row, and places g
// under the listed drug before it. Example: drug 2 at grid row 2, expanded, AECount 3, FirstAERow
// 5, and drug 3 at 7. For g = 4, r = 3 passes, so k = 2 and the sub-row is 4 + 5 - 2 - 1 = 6. For
// g = 6, 6 > 2 + 3 gives the adding row.
GridEntry FindGridRow(const DrugTable& list, qint64 g, GridEntry start)
{
    const qsizetype last = list.size() - 1;
    for (qsizetype r = 0; r <= last; ++r) {
        const TimeWindowRow& row = list.at(r);
        if (row.Listed == 1 && row.GridRow == g)
            return {int(r), 0};
        // Row 0 is never the stopping point. r == last catches a g beyond the last drug, which
        // then maps into that drug.
        if (r > 0 && (row.GridRow > g || r == last)) {
            qsizetype k = r;
            if (row.GridRow > g) {
                // The grid row lies above this drug: it belongs to the listed
                // drug before it (or to the placeholder row 0).
                k = r - 1;
                // Steps back over unlisted rows. It can end on row 0, the placeholder.
                while (k >= 1 && list.at(k).Listed == 0)
                    --k;
            }
            const TimeWindowRow& drug = list.at(k);
            // A collapsed drug has no sub-rows in the grid, so the caller's sub-row is kept. The
            // default start gives 0, the drug row.
            if (!drug.Expanded)
                return {int(k), start.SubRow};
            if (g > qint64(drug.GridRow) + drug.AECount)
                return {int(k), -1};
            return {int(k), int(g + drug.FirstAERow - drug.GridRow - 1)};
        }
    }
    // Reached only when the list is empty or holds only the placeholder.
    return start;
}

QString RowIconName(const TimeWindowRow& row)
{
    // Parts join in a fixed order. Example: a selected, collapsed drug with sub-rows gives
    // "SolidBluePlus".
    QString name;
    if (row.AECount > 0)
        name += QStringLiteral("Solid");
    if (row.RowSelected)
        name += QStringLiteral("Blue");
    name += row.Expanded ? QStringLiteral("Minus") : QStringLiteral("Plus");
    return name;
}

namespace {

// The grid-row argument as a number: 0 for Null and anything not numeric.
[[nodiscard]] qint64 GridRowNumber(const QVariant& gridRow)
{
    if (!gridRow.isValid() || gridRow.isNull())
        return 0;
    bool ok = false;
    const double v = gridRow.toDouble(&ok);
    // Text that is not a number, and NaN or infinity, count as 0. Other values round to the
    // nearest whole row, so 2.6 gives 3.
    if (!ok || !std::isfinite(v))
        return 0;
    return qRound64(v);
}

} // namespace

QVariant GetGridCellValue(const DrugTable& list, const AETable& aes, const QVariant& gridRow,
    int kind, const QVariant& value, DrawingSurface* picture, const BarStyle& bar)
{
    if (kind < 0 || kind > 2)
        return value;
    const GridEntry e = FindGridRow(list, GridRowNumber(gridRow));
    // Both range checks guard against a stale pair. A sub-row must be above 0 because row 0 of the
    // adverse-event table is the placeholder.
    const bool drugRow = e.DrugRow >= 0 && e.DrugRow < list.size();
    const bool subRow = e.SubRow > 0 && e.SubRow < aes.size();
    switch (kind) {
    case 2:
        if (e.SubRow < 0)
            return AddingRowText;
        if (e.SubRow > 0)
            return subRow ? aes.at(e.SubRow).AEName : QString();
        return drugRow ? list.at(e.DrugRow).Name : QString();
    case 1:
        // Sub-rows and the adding row show no icon. An out-of-range drug row still shows "Plus".
        if (e.SubRow != 0)
            return QStringLiteral("Blank");
        return drugRow ? RowIconName(list.at(e.DrugRow)) : QStringLiteral("Plus");
    default:
        if (!picture)
            return value;
        // The picture is cleared first, so the adding row or a row out of range stays plain grey.
        picture->setBackColor(TimeWindowDrawing::LightGrey);
        picture->clear();
        if (e.SubRow == 0 && drugRow) {
            const TimeWindowRow& row = list.at(e.DrugRow);
            TimeWindowDrawing::DrawTimeBar(*picture, row.Dates, bar.Scale, bar.DisplayPeriodColour,
                bar.TimeWindowColour, row.AECount > 0);
        } else if (subRow) {
            TimeWindowDrawing::DrawTimeBar(*picture, aes.at(e.SubRow).Dates, bar.Scale,
                bar.DisplayPeriodColour, bar.TimeWindowColour, false);
        }
        return value;
    }
}

qint64 GetGridRowCount(const DrugTable& list)
{
    // Scans from the end for the last listed drug, skipping unlisted rows.
    for (qsizetype r = list.size() - 1; r >= 1; --r) {
        const TimeWindowRow& row = list.at(r);
        if (row.Listed != 1)
            continue;
        // Example: the last drug at grid row 7, expanded with 2 sub-rows, gives 7 + 2 + 1 = 10:
        // sub-rows at 8 and 9, the adding row at 10.
        return row.GridRow + (row.Expanded ? qint64(row.AECount) + 1 : 0);
    }
    return 0;
}

bool ListRowIsSelected(const DrugTable& list, const AETable& aes, qint64 gridRow)
{
    const GridEntry e = FindGridRow(list, gridRow);
    if (e.SubRow > 0)
        return e.SubRow < aes.size() && aes.at(e.SubRow).RowSelected;
    if (e.SubRow < 0)
        return false;
    return e.DrugRow >= 0 && e.DrugRow < list.size() && list.at(e.DrugRow).RowSelected;
}

bool GridRowIsSelected(qint64 row, const std::function<qint64(qint64)>& nextSelected)
{
    qint64 after = 0;
    for (;;) {
        // Starts after row 0 and asks again from each answer.
        const qint64 next = nextSelected(after);
        if (next == row)
            return true;
        // -1 ends the list; an answer that does not move on would never end it.
        if (next < 0 || next <= after)
            return false;
        after = next;
    }
}

void AddAEWindowRow(DrugTable& list, AETable& aes, int d, const QString& name)
{
    if (d < 0 || d >= list.size())
        return;
    // The placeholder row 0 is made first, so every sub-row has an index of 1 or more.
    if (aes.isEmpty())
        aes.append(AEWindowRow {});
    TimeWindowRow& drug = list[d];
    AEWindowRow row;
    row.ParentRow = d;
    row.AEName = name;
    row.Dates = drug.Dates;
    // A drug without sub-rows starts its block at the table's end.
    if (drug.AECount <= 0) {
        aes.append(row);
        drug.AECount = 1;
        drug.FirstAERow = int(aes.size() - 1);
    } else {
        const int end = drug.FirstAERow + drug.AECount;
        int p = end;
        // Finds the first name of the block that collates at or after the new name and inserts
        // before it. With none, the row goes right after the block.
        for (int j = drug.FirstAERow; j < end && j < aes.size(); ++j) {
            if (NameCollation::compare(aes.at(j).AEName, name) >= 0) {
                p = j;
                break;
            }
        }
        // Keeps the insertion point between row 1 and the table's end even when FirstAERow or
        // AECount point past the table.
        p = int(std::clamp<qsizetype>(p, 1, aes.size()));
        aes.insert(p, row);
        drug.AECount += 1;
        // Blocks of other drugs at or after p move down one. d's own FirstAERow stays, because a
        // row inserted at its start becomes its new first row.
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i != d && list.at(i).FirstAERow >= p)
                list[i].FirstAERow += 1;
        }
    }
    // d's sub-row count changed, which moves every later drug when d is expanded.
    TimeWindowLists::NumberGridRows(list, d);
}

void RemoveAEWindowRow(DrugTable& list, AETable& aes, int f, int s)
{
    if (s < 1 || s >= aes.size())
        return;
    const int d = aes.at(s).ParentRow;
    if (d >= 0 && d < list.size()) {
        TimeWindowRow& drug = list[d];
        // With sub-rows left, FirstAERow needs no change: if s was the first, the next row moves
        // up into index s.
        drug.AECount -= 1;
        if (drug.AECount <= 0) {
            drug.AECount = 0;
            drug.FirstAERow = 0;
        }
    }
    aes.removeAt(s);
    for (TimeWindowRow& row : list) {
        // Only blocks starting after s move up. A block starting at s keeps its index.
        if (row.FirstAERow > s)
            row.FirstAERow -= 1;
    }
    // Renumbers from the caller's row f, not from the drug that lost the sub-row.
    TimeWindowLists::NumberGridRows(list, f);
}

void ToggleExpanded(DrugTable& list, int d)
{
    if (d < 0 || d >= list.size())
        return;
    list[d].Expanded = !list.at(d).Expanded;
    // An expanded drug takes AECount + 2 grid rows instead of 1, so every later drug moves.
    TimeWindowLists::NumberGridRows(list, d);
}

namespace {

// Characters from (1-based) column first, count of them, trimmed; shorter or
// empty where the line ends early.
[[nodiscard]] QString Field(const QString& line, int first, int count)
{
    // Columns are 1-based. mid answers a shorter or empty string past the line's end.
    return line.mid(first - 1, count).trimmed();
}

// The date of a month, day and year field; no date when they form none. An
// empty day is the month's last day by the calendar.
[[nodiscard]] TimeWindowLists::DateCells CellsFrom(
    const QString& month, const QString& day, const QString& year)
{
    bool monthOk = false, dayOk = false, yearOk = false;
    const int m = month.toInt(&monthOk);
    const int y = year.toInt(&yearOk);
    // Month and year must parse and form a real month. Month 13 or a blank year gives no date.
    if (!monthOk || !yearOk || !QDate::isValid(y, m, 1))
        return {};
    // Example: an empty day with month 02 and year 2024 gives the 29th.
    const int d = day.isEmpty() ? QDate(y, m, 1).daysInMonth() : day.toInt(&dayOk);
    if (!day.isEmpty() && !dayOk)
        return {};
    // A day the month lacks, such as 31 in April, makes an invalid QDate, so all three cells are
    // empty.
    return TimeWindowLists::CellsOf(QDate(y, m, d));
}

} // namespace

bool ReadConTimeWindowToArray(const QString& fileName, AETable& aes, DrugTable& list)
{
    QFile file(fileName);
    // A missing file is not a failure; the tables stay as they are.
    if (!file.exists())
        return true;
    if (!ReadableFile::Open(file, fileName))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    // Splits on CRLF, LF or CR, so files from any platform read the same.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line starts no further line
    if (aes.isEmpty())
        aes.append(AEWindowRow {});
    for (const QString& line : std::as_const(lines)) {
        const QString drugName = Field(line, 65, 16);
        qsizetype r = -1;
        // Only listed rows from 1 on are searched, and the first name matching without regard to
        // letter case wins.
        for (qsizetype i = 1; i < list.size(); ++i) {
            if (list.at(i).Listed == 1
                && list.at(i).Name.compare(drugName, Qt::CaseInsensitive) == 0) {
                r = i;
                break;
            }
        }
        if (r < 0)
            continue;
        AEWindowRow row;
        row.ParentRow = int(r);
        row.AEName = Field(line, 1, 64);
        // Lines of 106 characters or fewer have no days: the first of the
        // start months and the last day of the end month.
        const bool days = line.size() > 106;
        // Without day columns, both start dates fall on the first of their month.
        row.Dates[0] = CellsFrom(Field(line, 82, 2),
            days ? Field(line, 106, 2) : QStringLiteral("01"), Field(line, 85, 4));
        row.Dates[1] = CellsFrom(Field(line, 90, 2),
            days ? Field(line, 109, 2) : QStringLiteral("01"), Field(line, 93, 4));
        // Without day columns, the end date's day is empty, so it falls on the month's last day.
        row.Dates[2] = CellsFrom(
            Field(line, 98, 2), days ? Field(line, 112, 2) : QString(), Field(line, 101, 4));
        aes.append(row);
        TimeWindowRow& drug = list[r];
        drug.AECount += 1;
        // Only the drug's first line sets FirstAERow. Each later line still raises AECount,
        // wherever it lands in the table.
        if (drug.FirstAERow == 0)
            drug.FirstAERow = int(aes.size() - 1);
    }
    return true;
}

} // namespace TimeWindowGridRows
