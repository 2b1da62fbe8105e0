// RecordExportFormat: the lines of the two record export files.
//
// RecordExportCsv ("CSV Text", .csv): a header line of the five quoted column
// titles, by which the merge knows the file (OwnCsvExport), then one line per
// record: the two names quoted (inner quotes doubled), the date unquoted, each
// count unquoted and without blanks (a minus sign when negative) as the
// shortest text of its value with "." as decimal point, in fixed point while
// that fits the 15 characters the study keeps a count's text in, else as its
// digits and a power of ten ("1e20"), so a count reads back exactly in any
// locale and merges back.
//
// RecordExportText ("Fixed width columns", .txt): a title line, a header line
// and one line per record in fixed columns: the names left-aligned in widths
// of the longest considered name (or title) plus one, the date right-aligned
// in 10, each count rounded to a whole number (halves away from zero)
// right-aligned in 9, with one extra blank between the two counts. A value
// longer than its column is written whole and shifts the columns after it; a
// number of AEs that fills its column or more follows the date after a blank.
//
// Dates in CSV are written year first, "2019-12-17" (OwnCsvExport::DateText),
// so that the file reads the same on every desktop; in the listing, for
// reading, in the user's short date form with a four-digit year.
// Lines carry no line end; the writer adds CR LF.
//
// A writer of many records builds each line from UTF-8 pieces instead: the
// names and dates, which repeat from record to record, formatted once each,
// and the counts appended per record; the lines are the same as the whole-line
// functions give.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

namespace RecordExportFormat {

// The widths of the two name columns of the formatted listing.
struct Widths {
    int adverseEvent = 14; // "Adverse Event" and one
    int drug = 5;          // "Drug" and one
};

// The widths for the names considered (every listed name when the filter takes
// all, else the selected ones).
[[nodiscard]] Widths CalcExportColumnWidths(
    const QStringList& consideredAdverseEvents, const QStringList& consideredDrugs);

// A count as the CSV export writes it: the shortest plain decimal that reads
// back as its value, "." as decimal point (2.3, 20000001, -0.5), or, where
// that needs more than 15 characters, its digits and a power of ten (1e20).
[[nodiscard]] QString CountText(double value);

[[nodiscard]] QString CsvHeader();
// "Database Records", with " for " and the study's name when it has one.
[[nodiscard]] QString TitleLine(const QString& studyName);
[[nodiscard]] QString TextHeader(const Widths& widths);

[[nodiscard]] QString CsvRecord(const QString& adverseEvent, const QString& drug, const QDate& date,
    double numAEs, double numAtRisk);
[[nodiscard]] QString TextRecord(const Widths& widths, const QString& adverseEvent,
    const QString& drug, const QDate& date, double numAEs, double numAtRisk);
// The same with the date already as the file writes it (OwnCsvExport::DateText,
// TypedDate::ShortText), for a writer that formats each of the few distinct
// dates once.
[[nodiscard]] QString CsvRecord(const QString& adverseEvent, const QString& drug,
    const QString& dateText, double numAEs, double numAtRisk);
[[nodiscard]] QString TextRecord(const Widths& widths, const QString& adverseEvent,
    const QString& drug, const QString& dateText, double numAEs, double numAtRisk);

// The pieces. A CSV line is CsvName(adverse event) "," CsvName(drug) ","
// the date text, then AppendCsvCounts; a formatted line is TextName(adverse
// event, its width) TextName(drug, its width) TextDate(date text), then
// AppendTextCounts.
[[nodiscard]] QByteArray CsvName(const QString& name);
void AppendCsvCounts(QByteArray& line, double numAEs, double numAtRisk);
[[nodiscard]] QByteArray TextName(const QString& name, int width);
[[nodiscard]] QByteArray TextDate(const QString& dateText);
void AppendTextCounts(QByteArray& line, double numAEs, double numAtRisk);

} // namespace RecordExportFormat
