// RecordExport: the export run.
#include "maintenance/RecordExport.h"

#include "maintenance/ExportWriter.h"

#include "app/StringUtils.h"
#include "app/TypedDate.h"
#include "import/OwnCsvExport.h"
#include "platform/FileErrors.h"
#include "platform/SafeFile.h"
#include "studydb/DatabaseError.h"
#include "studydb/StudySql.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/clsDB32API.h"

#include <QFileInfo>

#include <unordered_map>
#include <utility>

namespace RecordExport {

namespace {

// A failure of the run with the number and text the alert names.
struct ExportFailure {
    int number = 0;
    QString text;
};

// Pieces of the count (records of the report index passed) and of the
// records handed out, a few milliseconds each.
constexpr int CountPiece = 8192;
constexpr int HandOutPiece = 4096;

// The failure of the file, with the number and reason of its errno.
[[nodiscard]] ExportFailure fileFailure(const SafeFile& file)
{
    const FileErrors::RunTimeError error = FileErrors::Of(file.errorNumber());
    return {error.number != 0 ? error.number : 75, error.text};
}

// The UTF-8 pieces of the names or dates met so far, by their IDs. The
// records come sorted by adverse event, so the same one mostly comes again.
class Pieces {
public:
    template <typename Make> const QByteArray& of(qint32 id, Make make)
    {
        if (last && id == lastID)
            return *last;
        auto found = made.find(id);
        if (found == made.end())
            found = made.emplace(id, make()).first;
        lastID = id;
        last = &found->second;
        return *last;
    }

private:
    std::unordered_map<qint32, QByteArray> made; // references stay valid as it grows
    qint32 lastID = 0;
    const QByteArray* last = nullptr;
};

// Lines gathered into blocks, handed to the writer's thread in large pieces.
class LineWriter {
public:
    LineWriter(ExportWriter& writer, SafeFile& file, ExportWriter::Waiting waiting)
        : writer(writer), file(file), waiting(std::move(waiting))
    {
        buffer.reserve(BlockSize + BlockSize / 4);
    }
    void line(const QString& text)
    {
        buffer += text.toUtf8();
        endLine();
    }
    // The line being written: its pieces are appended here, then endLine.
    QByteArray& next() { return buffer; }
    void endLine()
    {
        buffer += "\r\n";
        if (buffer.size() >= BlockSize)
            flush();
    }
    void flush()
    {
        if (buffer.isEmpty())
            return;
        if (!writer.write(std::exchange(buffer, QByteArray()), waiting))
            throw fileFailure(file);
        buffer.reserve(BlockSize + BlockSize / 4);
    }

private:
    static constexpr qsizetype BlockSize = 1 << 16;
    ExportWriter& writer;
    SafeFile& file;
    ExportWriter::Waiting waiting;
    QByteArray buffer;
};

// One record's line: its names, date and counts as the chosen format writes
// them, each name and date formatted once (they repeat over many records).
class RecordLines {
public:
    explicit RecordLines(const RecordExportJob& job)
        : job(job),
          widths(RecordExportFormat::CalcExportColumnWidths(job.consideredAEs, job.consideredDrugs))
    {
    }
    // The heading lines of the file.
    void heading(LineWriter& out) const
    {
        if (job.csv) {
            out.line(RecordExportFormat::CsvHeader());
            return;
        }
        out.line(RecordExportFormat::TitleLine(job.studyName));
        out.line(RecordExportFormat::TextHeader(widths));
    }
    // Appends the record's line to line, without its line end.
    void append(QByteArray& line, const RecordExportRow& row)
    {
        line += aeTexts.of(row.adverseEventID, [&] { return name(row.adverseEvent, false); });
        if (job.csv)
            line += ',';
        line += drugTexts.of(row.drugID, [&] { return name(row.drug, true); });
        if (job.csv)
            line += ',';
        line += dateTexts.of(row.dateID, [&] {
            const QDate date = StudySql::DateOfUtf8(row.date);
            return job.csv ? OwnCsvExport::DateText(date).toUtf8()
                           : RecordExportFormat::TextDate(TypedDate::ShortText(date));
        });
        if (job.csv)
            RecordExportFormat::AppendCsvCounts(line, row.numAEs, row.numAtRisk);
        else
            RecordExportFormat::AppendTextCounts(line, row.numAEs, row.numAtRisk);
    }

private:
    [[nodiscard]] QByteArray name(QByteArrayView stored, bool drug) const
    {
        const QString trimmed = QString::fromUtf8(stored).trimmed();
        return job.csv
            ? RecordExportFormat::CsvName(trimmed)
            : RecordExportFormat::TextName(trimmed, drug ? widths.drug : widths.adverseEvent);
    }

    const RecordExportJob& job;
    const RecordExportFormat::Widths widths;
    Pieces aeTexts, drugTexts, dateTexts;
};

// Counts the records the filter takes in pieces, each a few milliseconds, so
// that the window's events run and Cancel is answered from the first second
// however large the study; the gauge follows the count. The count, or -1 when
// the user cancelled; 0 when there is nothing to count.
[[nodiscard]] qint64 countRecords(
    FilteredReports* records, RecordExportProgress& progress, int& cancelled)
{
    while (cancelled == 0 && records && !records->countSome(CountPiece))
        progress.PercentComplete(records->countedShare(), cancelled);
    if (cancelled != 0)
        return -1;
    return records ? records->counted() : 0;
}

// Tells a failed export, which has put nothing in place.
void tellFailure(const ExportFailure& failure, const QString& path, RecordExportProgress& progress,
    int& cancelled)
{
    progress.ProgressMessage(QStringLiteral("Data Export Error!"), cancelled);
    // A study that is no longer its file is no failure of the file written.
    if (failure.number == StudyWriteFailure::NotTheStudy) {
        progress.AlertMessage(failure.text + QStringLiteral(" The file ") + path
                + QStringLiteral(" has not been written."),
            cancelled);
        return;
    }
    progress.AlertMessage(QStringLiteral("While writing to the file ") + path
            + QStringLiteral(" error number ") + QString::number(failure.number)
            + QStringLiteral(" '") + failure.text
            + QStringLiteral("' was encountered.  The file has not been written but the program "
                             "will continue to operate normally."),
        cancelled);
}

} // namespace

RecordExportOutcome Run(clsDB32API& db, const RecordExportJob& job, RecordExportProgress& progress)
{
    RecordExportOutcome outcome;
    int cancelled = 0;
    // Exports that were killed left their hidden partial files beside the
    // user's; those of the program's own temporary name, whose writer is gone,
    // are removed.
    SafeFile::RemoveStaleTemporaries(QFileInfo(job.path).absolutePath());
    SafeFile file(job.path);
    ExportFailure failure;
    // While the writer is behind, and while the file is put in place, the
    // window's events run and a Cancel is taken.
    const ExportWriter::Waiting waiting
        = [&progress, &cancelled] { progress.HeartBeat(cancelled); };
    try {
        if (!file.open(QIODevice::WriteOnly))
            throw fileFailure(file);
        ExportWriter writer(file);
        LineWriter out(writer, file, waiting);
        // Ends a cancelled export: what was written before the stop (the
        // heading at least) is put in place at once, without waiting for the
        // disk, and the log says what the file holds.
        const auto endCancelled = [&] {
            out.flush();
            if (!writer.commit(false, [&progress] {
                    int ignored = 0;
                    progress.HeartBeat(ignored);
                }))
                throw fileFailure(file);
            outcome.result = RecordExportOutcome::Result::Cancelled;
            int ignored = 0;
            // The gauge ends at what the file holds: nothing, for a Cancel
            // while the records were counted (the gauge then followed the
            // count); the records output, which it shows already, otherwise.
            if (outcome.written == 0)
                progress.PercentComplete(0.0, ignored);
            progress.InfoMessage(outcome.written == 0
                    ? QStringLiteral("Export cancelled before any record was output: ") + job.path
                        + QStringLiteral(" holds the heading alone.")
                    : QStringLiteral("Export cancelled: ") + job.path
                        + QStringLiteral(" holds the ") + StringUtils::GroupedCount(outcome.written)
                        + QStringLiteral(" records output before Cancel."),
                ignored);
            return outcome;
        };
        RecordLines lines(job);
        lines.heading(out);
        progress.InfoMessage(QStringLiteral("Assembling records for export..."), cancelled);

        std::unique_ptr<FilteredReports> records = db.FilteredRecords(job.filter);
        const qint64 total = countRecords(records.get(), progress, cancelled);
        if (total < 0)
            return endCancelled();
        if (total == 0 || !db.hasOpenStudy()) {
            // A file of the heading alone is no export: nothing is put in
            // place (an earlier file of that name keeps its bytes), and the
            // news stays until the user has read it.
            file.discard();
            progress.AlertMessage(QStringLiteral("No records match the filter criteria.  No file "
                                                 "has been written."),
                cancelled);
            outcome.result = RecordExportOutcome::Result::NoRecords;
            return outcome;
        }
        progress.InfoMessage(
            StringUtils::GroupedCount(total) + QStringLiteral(" records found."), cancelled);
        progress.InfoMessage(QStringLiteral("Exporting to ") + job.path, cancelled);

        qint64& count = outcome.written;
        const auto onRow = [&](const RecordExportRow& row) {
            if (cancelled != 0)
                return false;
            ++count;
            if (!row.complete)
                throw ExportFailure {94, QStringLiteral("Invalid use of Null")};
            lines.append(out.next(), row);
            out.endLine();
            if (count % 10 == 0)
                progress.HeartBeat(cancelled);
            if (count % 100 == 0) {
                progress.ProgressMessage(
                    StringUtils::GroupedCount(count) + QStringLiteral(" records output."),
                    cancelled);
                progress.PercentComplete(double(count) / double(total), cancelled);
            }
            return true;
        };
        // Records the filter leaves out are read too: between pieces the
        // window's events run however few records a piece hands out.
        while (cancelled == 0 && !records->handOutSome(HandOutPiece, onRow))
            progress.HeartBeat(cancelled);
        // The gauge ends where the count ends, full for a whole export: the
        // loop moves it only at each hundredth record.
        progress.ProgressMessage(
            StringUtils::GroupedCount(count) + QStringLiteral(" records output."), cancelled);
        progress.PercentComplete(double(count) / double(total), cancelled);
        if (cancelled != 0)
            return endCancelled();
        out.flush();
        // Syncing an export of millions of records to the disk takes the
        // longest of any step of it: the window's events run meanwhile. A
        // Cancel then can stop nothing: every record is written.
        int ignored = 0;
        if (!writer.commit(true, [&progress, &ignored] { progress.HeartBeat(ignored); }))
            throw fileFailure(file);
        outcome.result = RecordExportOutcome::Result::Written;
        // The count stays in the log, where the closing countdown leaves it
        // to be read (it takes the progress line); told once the file is in
        // place.
        progress.InfoMessage(
            StringUtils::GroupedCount(count) + QStringLiteral(" records output."), ignored);
        return outcome;
    } catch (const ExportFailure& caught) {
        failure = caught;
    } catch (const DatabaseError& error) {
        failure = {error.number(), error.description()};
    }
    // A failed export is not put in place, whatever failed (the file, the study or a
    // record): an earlier file of that name keeps its bytes.
    file.discard();
    tellFailure(failure, job.path, progress, cancelled);
    outcome.result = RecordExportOutcome::Result::Failed;
    return outcome;
}

} // namespace RecordExport
