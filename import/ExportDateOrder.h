// ExportDateOrder: the order of the parts of the dates in a file the program
// exported (OwnCsvExport).
//
// The export writes its dates year first ("2019-12-17"), which reads the same
// on every desktop. Exports written before it did wrote each date as the
// desktop that wrote it shows dates: month first on an English desktop
// ("12/17/2019"), day first on a German or French one ("17.12.2019",
// "17/12/2019"), and the file does not say which desktop that was. Only a
// date whose first or second part is above 12 tells the order; a file whose
// every day is 12 or less cannot say it, and the merge asks rather than guess.
// A date whose day and month are the same (01/01/2017, a yearly count) reads
// the same in either order: it tells nothing, and a file of such dates alone
// is read in the desktop's order, as either would read it. A file with dates
// of both orders cannot be read in one.
#pragma once

#include <QByteArrayView>
#include <QLocale>
#include <QString>

namespace ExportDateOrder {

enum class Order {
    YearFirst,  // every date year first, or no date at all
    MonthFirst, // some date reads month first alone (12/17/2019), none day first alone
    DayFirst,   // some date reads day first alone (17/12/2019), none month first alone
    Unknown,    // dates that read both ways (03/04/2019), and none that tells
    Both,       // dates of both orders: no one order reads the file
    Alike,      // only dates that read alike either way (01/01/2019): either order reads them
};

// The dates of a file, tallied date by date.
struct Tally {
    qint64 yearFirst = 0;
    qint64 monthFirst = 0; // dates that read month first alone
    qint64 dayFirst = 0;   // dates that read day first alone
    qint64 eitherWay = 0;  // dates whose day and month may change places (03/04/2019)
    qint64 alike = 0;      // dates whose day is their month (01/01/2019): read alike either way
    QString monthFirstExample, dayFirstExample, eitherWayExample; // the first of each, as written

    // One date as the file writes it; a text that is no date of the export's
    // forms is passed over (the merge leaves its line over and says why).
    void add(QByteArrayView date);
    [[nodiscard]] Order order() const;
    // Nothing more can change the order: dates of both orders were met.
    [[nodiscard]] bool settled() const { return monthFirst > 0 && dayFirst > 0; }
};

// The field at entry (counted from 1) of a comma-separated line whose fields
// may be quoted, as the export writes them: the bytes between the commas,
// quotes and all; empty when the line has fewer fields.
[[nodiscard]] QByteArrayView CsvField(QByteArrayView line, int entry);

// The date format (DateParser's index) that reads dates of order: yyyy/mm/dd,
// mm/dd/yyyy or dd/mm/yyyy; -1 for Unknown, Both and Alike, which no order of
// their own reads (Alike: either does).
[[nodiscard]] int DateFormatOf(Order order);
// The date format of the desktop's own order, mm/dd/yyyy or dd/mm/yyyy
// (TypedDate): the one that stands in where the dates leave the order open.
[[nodiscard]] int DesktopDateFormat(const QLocale& desktop = QLocale());
// The order a date format reads the export's dates in: YearFirst, MonthFirst,
// DayFirst, or Unknown for a format of none of those three.
[[nodiscard]] Order OrderOf(int dateFormat);

// Before a merge of the file at path, an export written before dates went out
// year first, whose date format is still the one the wizard set itself from
// the file: the date format that reads every date of the file as it was
// written, from what tally (of the whole file) says. Where the dates tell
// their order, that order; where every date reads alike either way, the
// desktop's order, without a question; where some date reads two ways and
// none tells, the user is asked which order the file was written in, Cancel
// (the default) merging nothing; where they tell both, the user is told why
// the file cannot be merged so. -1 when nothing is to be merged.
[[nodiscard]] int SettleBeforeMerge(
    const Tally& tally, const QString& path, const QLocale& desktop = QLocale());

} // namespace ExportDateOrder
