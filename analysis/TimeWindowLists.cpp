// TimeWindowLists: date texts, row numbering and the selected entry of a drug.
#include "TimeWindowLists.h"

#include <algorithm>

namespace TimeWindowLists {

QDate DateOf(const DateCells& cells)
{
    bool y = false, m = false, d = false;
    const int year = cells.Year.toInt(&y);
    const int month = cells.Month.toInt(&m);
    const int day = cells.Day.toInt(&d);
    if (!(y && m && d) || !QDate::isValid(year, month, day))
        return {};
    return QDate(year, month, day);
}

namespace {

// A number in at least `width` digits, zeros in front (opening a list formats
// tens of thousands of them, so no format string is parsed each time).
QString Digits(int value, int width)
{
    if (value < 0)
        return QString::number(value);
    QChar text[12];
    int n = 0;
    do {
        text[n++] = QChar(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n < width)
        text[n++] = QChar(u'0');
    std::reverse(text, text + n);
    return QString(text, n);
}

// The texts of days and months, and of the years a study is likely to hold,
// made once: a copy shares the text instead of allocating its own, so a list
// of thousands of rows costs no allocation per date.
constexpr int FirstSharedYear = 1900;
constexpr int SharedYears = 300;

const QString& DayOrMonthText(int value)
{
    static const std::array<QString, 32> texts = [] {
        std::array<QString, 32> t;
        for (int i = 0; i < 32; ++i)
            t[i] = Digits(i, 2);
        return t;
    }();
    return texts[value];
}

QString YearText(int year)
{
    static const std::array<QString, SharedYears> texts = [] {
        std::array<QString, SharedYears> t;
        for (int i = 0; i < SharedYears; ++i)
            t[i] = Digits(FirstSharedYear + i, 4);
        return t;
    }();
    const int i = year - FirstSharedYear;
    return i >= 0 && i < SharedYears ? texts[i] : Digits(year, 4);
}

} // namespace

DateCells CellsOf(const QDate& date)
{
    if (!date.isValid())
        return {};
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    return {DayOrMonthText(month), DayOrMonthText(day), YearText(year)};
}

qint32 DateNumberOf(const DateCells& cells)
{
    bool y = false, m = false, d = false;
    const int year = cells.Year.toInt(&y);
    const int month = cells.Month.toInt(&m);
    const int day = cells.Day.toInt(&d);
    if (!(y && m && d))
        return 0;
    return year * 10000 + month * 100 + day;
}

int GetLastDay(int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return days[qBound(1, month, 12) - 1];
}

void MarkListedRows(DrugTable& list)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i].Listed = i == 0 ? 0 : 1;
}

void NumberGridRows(DrugTable& list, int first)
{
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
    if (row.RowSelected)
        return 0;
    for (int i = 1; i <= row.AECount; ++i) {
        const int a = row.FirstAERow - 1 + i;
        if (a >= 0 && a < aes.size() && aes.at(a).RowSelected)
            return a;
    }
    return std::nullopt;
}

} // namespace TimeWindowLists
