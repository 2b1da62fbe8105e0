// RecordExport: writes the report records a filter takes into a CSV or a
// formatted export file (RecordExportFormat), reporting through the progress
// calls of the program's progress window.
//
// The file is written through SafeFile and put in place when the run ends,
// whether it ran through or was cancelled, so the target then holds what was
// written: after a Cancel, the heading and the records written before it
// (none when it came while the records were counted), put in place at once
// without waiting for the disk. A run that fails (the file cannot be written
// whole, a full disk or no such folder; the study or a record fails) puts
// nothing in place: an existing target keeps its bytes, and the alert says the
// file has not been written, with the number and reason of the failure (61
// 'Disk full'). Hidden partial files that killed exports left in the target's
// folder (of the program's own temporary name, SafeFile) are removed before
// the export. Files are UTF-8 without byte-order mark, every line ending in CR
// LF. Records are counted and read from the study in pieces of a few
// milliseconds (FilteredReports), the progress window told between any two,
// and the file is written on a thread of its own (ExportWriter), so that
// Cancel is answered within a second at any size and whatever the disk does;
// only one adverse event and drug's records are held in memory at a time.
#pragma once

#include "maintenance/RecordExportFormat.h"
#include "studydb/RecordFilter.h"

#include <QString>
#include <QStringList>

class clsDB32API;

// The progress window's calls, each handing back the cancel code (non-zero:
// the user pressed Cancel).
class RecordExportProgress {
public:
    virtual ~RecordExportProgress() = default;
    virtual void InfoMessage(const QString& text, int& cancelled) = 0;
    virtual void ProgressMessage(const QString& text, int& cancelled) = 0;
    virtual void AlertMessage(const QString& text, int& cancelled) = 0;
    virtual void PercentComplete(double fraction, int& cancelled) = 0;
    virtual void HeartBeat(int& cancelled) = 0;
};

struct RecordExportJob {
    QString path;                // the target file
    bool csv = false;            // RecordExportCsv, else RecordExportText
    QString studyName;           // for the formatted listing's title
    RecordFilter filter;         // the records taken
    QStringList consideredAEs;   // names that size the formatted columns
    QStringList consideredDrugs; // (every listed name, or the selected ones)
};

struct RecordExportOutcome {
    enum class Result { Written, NoRecords, Cancelled, Failed };
    Result result = Result::Failed;
    qint64 written = 0; // record lines written
};

namespace RecordExport {

// Runs the export. Messages: "Assembling records for export..." (the gauge
// following the count while it lasts; a Cancel then ends the run with the
// file of the heading alone put in place, and "Export cancelled before any
// record was output: <path> holds the heading alone."), then
// "<n> records found." and "Exporting to <path>"; "<count> records output."
// every 100 records and at the end, with the gauge at count / n (counts
// grouped as the desktop groups numbers); a heartbeat every 10 records, the
// cancel code read before each record. Once the file is in place, the log
// says "<count> records output." (or, after a Cancel, that the file holds the
// records output before it). When no record matches, the alert "No records
// match the filter criteria.  No file has been written." and nothing is put
// in place: an earlier file at the path keeps its bytes. A failure shows
// "Data Export Error!" and an alert naming the file, an error number and its
// text, and that the file has not been written.
[[nodiscard]] RecordExportOutcome Run(
    clsDB32API& db, const RecordExportJob& job, RecordExportProgress& progress);

} // namespace RecordExport
