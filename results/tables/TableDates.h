// TableDates: the dates in the cells of result tables, shown and printed in
// the order the user reads and types dates (TypedDate), while the engines'
// table files keep theirs: month, day, year ("03/28/2010"); and the numbers,
// shown with the user's decimal separator while the files keep the point.
//
// The conversion marks a column of engine dates by its heading ("Report Date",
// the heading the engines give their dates) with a bit of its Headings.Style,
// above the alignment code that readers take from the low four bits; the table
// window and table printing show the cells of a marked column through Shown.
// Only marked columns are changed: a column is marked for what it is, never for
// what its cells look like, so a name that looks like a date stays as it is.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

namespace TableDates {

// The Headings.Style bit of a column of dates.
inline constexpr int DateColumnStyle = 16;

// True when a heading cell (trimmed) is the heading of a column of engine dates.
[[nodiscard]] bool IsDateHeading(QStringView heading);

// The cell of a date column as the user reads dates (TypedDate::ShortText:
// "28/03/2010" where the day comes first); any other text as it stands.
[[nodiscard]] QString Shown(const QString& cell, const QLocale& locale = QLocale());

// A cell as the table window and table printing show it, by its column's
// Headings.Style: a date column's through Shown; a right-aligned column's, a
// column of the engines' numbers, with the user's decimal separator
// (StringUtils::ShownNumber: "7,706" in German, the row's marks after it
// kept: "2,000 **"); any other column's as it stands, so that a name is never
// changed.
[[nodiscard]] QString ShownCell(
    const QString& cell, int columnStyle, const QLocale& locale = QLocale());

} // namespace TableDates
