// OwnCsvExport: the program's own CSV export of report records (Export
// Records, "CSV (spreadsheet import)"), as the merge knows it, so that a file
// the program wrote comes back as it went out.
//
// The export's first line is its heading, the five column titles quoted:
//   "Adverse Event","Drug","Date","# of AEs","# at Risk"
// Every line after it is one record: the two names quoted (a quote inside
// doubled), the date year first ("2019-12-17", DateText), and the two counts
// as programs write numbers: a point, no thousands separator, and a power of
// ten only where the plain digits would need more than the 15 characters a
// count's text is kept in ("2.5", "381.621", "1e20"). Both read the same on
// every desktop, so a file exported on one comes back on any other as it went
// out.
//
// A file whose first line is that heading is the export: the merge format
// that reads it back is the quoted CSV with the export's columns, the date
// order its dates are written in and the programs' way with numbers
// (ProgramNumbers). Exports written before the dates went out year first have
// them as the desktop that wrote them showed dates, month or day first
// (ExportDateOrder): their order is taken from the dates themselves, never
// from the desktop that reads them. The heading line itself is no record: the
// merge passes over it, and the preview says so. A number setting that would
// read the export's counts otherwise (German named: "381.621" as 381621) is
// asked about before anything is merged.
#pragma once

#include "import/ExportDateOrder.h"
#include "import/clsMergeFormat.h"

#include <QByteArrayView>
#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>

namespace OwnCsvExport {

// The export's heading line, without its line end.
[[nodiscard]] QString HeadingLine();
// Whether a line of a file, without its line end, is that heading.
[[nodiscard]] bool IsHeadingLine(QByteArrayView line);
[[nodiscard]] bool IsHeadingLine(const QString& line);

// A date as the export writes it, year first on every desktop: "2019-12-17",
// which the merge's yyyy/mm/dd reads back and spreadsheets take for a date.
[[nodiscard]] QString DateText(const QDate& date);

// The merge format's number language that reads counts as programs write
// them, the point and a power of ten, and in no other way ("C").
[[nodiscard]] QString ProgramNumbers();

// The format that reads the export back, when firstLine (the file's first
// line, without its line end) is the export's heading: current with its
// segmentation, delimiter, field entries, date format and number language set
// for the export (the fixed-width places of current stay, so that switching
// back to Fixed Column finds them as they were). The date format is the one
// of dates, the order the file's dates are written in; where they do not tell
// it (Unknown, Both, Alike), the desktop's order stands in until the merge
// settles it (ExportDateOrder::SettleBeforeMerge). nullopt for any other line.
[[nodiscard]] std::optional<clsMergeFormat> FormatFor(const QString& firstLine,
    const clsMergeFormat& current, ExportDateOrder::Order dates = ExportDateOrder::Order::YearFirst,
    const QLocale& desktop = QLocale());

// What the wizard takes from a file it knows for the export.
struct Recognition {
    clsMergeFormat format;
    // The order of the dates among the file's first lines (SampleLines).
    ExportDateOrder::Order dates = ExportDateOrder::Order::YearFirst;
    // Those lines were the whole file: dates is what every date says.
    bool allRead = false;
    // An export written before the dates went out year first: every date of
    // the file is to be read for their order before the merge stores any.
    [[nodiscard]] bool datesToSettle() const { return dates != ExportDateOrder::Order::YearFirst; }
};

// How many lines after the heading the recognition reads, at most, for the
// order of the dates: the order of a file written before they went out year
// first shows within them unless every day is 12 or less, or a date of the
// other order comes later, which the merge then settles from every date. The
// reading stops at the first year-first date and once dates of both orders
// have come.
constexpr qint64 SampleLines = 10000;

// The recognition of the file at path, from its first line (read past a
// byte-order mark, and no further than the heading's length) and the dates of
// the lines after it; nullopt when the file is not the export or cannot be
// read.
[[nodiscard]] std::optional<Recognition> Recognise(
    const QString& path, const clsMergeFormat& current, const QLocale& desktop = QLocale());

// The parts of the format the recognition sets, for the note that says which
// of them are still set from the file.
enum Part : int { Columns = 1, Dates = 2, Numbers = 4, AllParts = 7 };

// What the merge wizard shows while parts (Part flags) of format are as set
// from the export: "Recognised as records exported by Vigitrax: columns, dates
// (yyyy/mm/dd) and numbers (as programs write them) set from the file.". The
// dates are told as what is known of them: allRead when dates is what every
// date of the file says (the recognition read them all, or the merge has),
// else what the first SampleLines records say, which Merge reads on
// ("mm/dd/yyyy in the first 10000 records"); "order read at Merge" where the
// dates leave the order open (Unknown; Alike not all read); and dates of two
// orders set no format, which the note says after the rest ("dates in two
// orders"). Empty when parts is 0.
[[nodiscard]] QString RecognisedNote(const clsMergeFormat& format, int parts = AllParts,
    ExportDateOrder::Order dates = ExportDateOrder::Order::YearFirst, bool allRead = true);

// What format makes of counts the export writes, where it reads one
// otherwise: "381.621 would be stored as 381621; 1e20 would not be merged";
// empty when it reads every such count as written.
[[nodiscard]] QString CountsReadOtherwise(
    const clsMergeFormat& format, const QLocale& desktop = QLocale());

// Before a merge of the file at path by format: when the file is the export
// and format reads its counts otherwise (CountsReadOtherwise), asks whether
// to merge it so all the same, No (the default) merging nothing. True when
// the merge is to go on; nothing is asked of any other file.
[[nodiscard]] bool MergeAsSet(
    const QString& path, const clsMergeFormat& format, const QLocale& desktop = QLocale());

} // namespace OwnCsvExport
