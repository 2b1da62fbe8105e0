// TimeWindowLists: date cells, row numbering and the selected entry of a drug.
#include "analysis/TimeWindowLists.h"

#include "app/TypeConvUtils.h"

namespace TimeWindowLists {

namespace {

// A cell of a date in Qt's numeric form (the same in every locale); empty
// when there is no date.
[[nodiscard]] QString Cell(const QDate& date, QStringView format)
{
    // An invalid date gives empty cells, so all three cells of an empty DateCells are empty.
    return date.isValid() ? date.toString(format) : QString();
}

} // namespace

QString DateCells::Month() const
{
    return Cell(date, u"MM");
}

QString DateCells::Day() const
{
    return Cell(date, u"dd");
}

QString DateCells::Year() const
{
    return Cell(date, u"yyyy");
}

QDate DateOf(const DateCells& cells)
{
    return cells.date;
}

DateCells CellsOf(const QDate& date)
{
    return DateCells(date);
}

qint32 DateNumberOf(const DateCells& cells)
{
    return TypeConvUtils::DateToYYYYMMDD(DateOf(cells));
}

int GetLastDay(int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // qBound maps any month to 1..12. Month 0 gives 31 (January), month 14 gives 31 (December).
    return days[qBound(1, month, 12) - 1];
}

void MarkListedRows(DrugTable& list)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i].Listed = i == 0 ? 0 : 1;
}

void NumberGridRows(DrugTable& list, int first)
{
    // Starts after row first, never before row 1, so row 0's own GridRow is never changed.
    // Example: an expanded row at grid row 2 with 3 sub-rows puts the next row at 7.
    for (qsizetype i = qMax(first + 1, 1); i < list.size(); ++i) {
        const TimeWindowRow& p = list.at(i - 1);
        if (p.Listed == 0)
            list[i].GridRow = p.GridRow;
        else if (p.Expanded)
            list[i].GridRow = p.GridRow + p.AECount + 2;
        else
            list[i].GridRow = p.GridRow + 1;
    }
}

std::optional<int> FindSelectedEntry(const DrugTable& list, const AETable& aes, int r)
{
    if (r < 0 || r >= list.size())
        return std::nullopt;
    const TimeWindowRow& row = list.at(r);
    // Answer 0 cannot be mistaken for a sub-row, because sub-rows start at index 1.
    if (row.RowSelected)
        return 0;
    for (int i = 1; i <= row.AECount; ++i) {
        // Walks indices FirstAERow to FirstAERow + AECount - 1. The bounds check skips indices
        // past the table.
        const int a = row.FirstAERow - 1 + i;
        if (a >= 0 && a < aes.size() && aes.at(a).RowSelected)
            return a;
    }
    return std::nullopt;
}

} // namespace TimeWindowLists
