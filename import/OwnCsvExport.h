// OwnCsvExport: the program's own CSV export of report records (Export
// Records, "CSV (spreadsheet import)"), as the merge knows it, so that a file
// the program wrote comes back as it went out.
//
// The export's first line is its heading, the five column titles quoted:
//   "Adverse Event","Drug","Date","# of AEs","# at Risk"
// Every line after it is one record: the two names quoted (a quote inside
// doubled), the date as the desktop it was written on shows dates
// (DateText), and the two counts as programs write
// numbers: a point, no thousands separator, and a power of ten only where the
// plain digits would need more than the 15 characters a count's text is kept
// in ("2.5", "381.621", "1e20").
//
// A file whose first line is that heading is the export: the merge format
// that reads it back on the same desktop is the quoted CSV with the export's
// columns, the desktop's date order and the programs' way with numbers
// (ProgramNumbers). The heading line itself is no record: the merge passes
// over it, and the preview says so. A number setting that would read the
// export's counts otherwise (German named: "381.621" as 381621) is asked
// about before anything is merged.
#pragma once

#include "import/clsMergeFormat.h"

#include <QByteArrayView>
#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>

namespace OwnCsvExport {

// The export's heading line, without its line end.
QString HeadingLine();
// Whether a line of a file, without its line end, is that heading.
bool IsHeadingLine(QByteArrayView line);
bool IsHeadingLine(const QString& line);

// A date as the export writes it: as the desktop shows dates
// (TypedDate::ShortText: "12/17/2019" month first, "17.12.2019" in German,
// "17/12/2019" in French), the day-first forms with the first of the marks
// "/", "." and "-" that the desktop's own form has, alone between the parts,
// else "/" ("17.12.2019" for a Croatian "17. 12. 2019.", "17/12/2019" for
// an Arabic one with right-to-left marks), so that the merge's date formats
// read it back.
QString DateText(const QDate& date, const QLocale& desktop = QLocale());

// The merge format's number language that reads counts as programs write
// them, the point and a power of ten, and in no other way ("C").
QString ProgramNumbers();

// The format that reads the export back on the desktop, when firstLine (the
// file's first line, without its line end) is the export's heading: current
// with its segmentation, delimiter, field entries, date format and number
// language set for the export (the fixed-width places of current stay, so
// that switching back to Fixed Column finds them as they were). nullopt for
// any other line.
std::optional<clsMergeFormat> FormatFor(
    const QString& firstLine, const clsMergeFormat& current, const QLocale& desktop = QLocale());
// The same for the file at path, from its first line (read past a byte-order
// mark, and no further than the heading's length); nullopt when the file is
// not the export or cannot be read.
std::optional<clsMergeFormat> FormatOfFile(
    const QString& path, const clsMergeFormat& current, const QLocale& desktop = QLocale());

// What the merge wizard shows once it has set format from the export:
// "Recognised as exported records: columns, dates (dd/mm/yyyy) and numbers
// (as programs write them) set from the file."
QString RecognisedNote(const clsMergeFormat& format);

// What format makes of counts the export writes, where it reads one
// otherwise: "381.621 would be stored as 381621; 1e20 would not be merged";
// empty when it reads every such count as written.
QString CountsReadOtherwise(const clsMergeFormat& format, const QLocale& desktop = QLocale());

// Before a merge of the file at path by format: when the file is the export
// and format reads its counts otherwise (CountsReadOtherwise), asks whether
// to merge it so all the same, No (the default) merging nothing. True when
// the merge is to go on; nothing is asked of any other file.
[[nodiscard]] bool MergeAsSet(
    const QString& path, const clsMergeFormat& format, const QLocale& desktop = QLocale());

} // namespace OwnCsvExport
