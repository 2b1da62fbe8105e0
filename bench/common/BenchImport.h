// BenchImport: the generated import file the merge benchmarks read, and the
// physical references a merge is measured beside: a `wc -l` of the file and a
// raw load of its report rows into a new study.
//
// The file has 2,000 adverse events (some spelt with other letter case, some
// with accents, some quoted), 1,000 drugs and ten years of monthly dates; a
// tenth as many adverse-event and drug pairs as reports have reports, drawn
// unevenly as in a real safety database. It is comma-delimited, dates
// MM/DD/YYYY, CR LF line ends (Format reads it).
#pragma once

#include "import/clsMergeFormat.h"

#include <QDate>
#include <QString>

namespace BenchImport {

constexpr int AdverseEvents = 2000;
constexpr int Drugs = 1000;
constexpr int Months = 120;
inline const QDate FirstDay {2010, 1, 15};

// Sets the number of reports the file will have: a tenth as many pairs, and
// at least ten drugs' worth, so that a small study has drugs on both sides of
// a comparison. Call before the other functions.
void UseReports(qint64 reports);

struct Row {
    int ae;     // 0 .. AdverseEvents-1
    int drug;   // 0 .. Drugs-1
    int month;  // months after FirstDay
    int count;  // "# of AEs"
    int atRisk; // "# at Risk"
    int style;  // how the line spells its names
};
// Report i of the file.
Row RowOf(qint64 i);

// The merge format the file is read by.
clsMergeFormat Format();

// Writes the import file of `reports` lines; answers its size.
qint64 WriteImportFile(const QString& path, qint64 reports);

// The same reports as a German spreadsheet saves them: a heading line, then
// ";" between the values, dates dd.mm.yyyy, and counts of 1000 and more with
// their thousands grouped by a point ("4.978"). Answers its size.
qint64 WriteGermanImportFile(const QString& path, qint64 reports);
// The merge format of that file, numbers read in the desktop's language (as
// the user's own format leaves them).
clsMergeFormat GermanFormat();

// A `wc -l`: the file read in 1 MiB blocks, line ends counted. Answers the
// seconds taken.
double CountLines(const QString& path, qint64& lines);

// The raw load of the report rows into a new study at path, with the IDs the
// merge gives them (names and dates numbered in order of first appearance):
// the "Key" index dropped for the load and built after it. Answers the whole
// time; load and index are its parts.
double RawInsert(const QString& path, qint64 reports, double& load, double& index);

} // namespace BenchImport
