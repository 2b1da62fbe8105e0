// RecordExport: the export run.
#include "RecordExport.h"

#include "DatabaseError.h"
#include "StudySql.h"
#include "TypedDate.h"
#include "clsDB32API.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSqlQuery>

namespace RecordExport {

namespace {

// A failure of the run with the number and text the alert names.
struct ExportFailure {
    int number = 0;
    QString text;
};

ExportFailure openFailure(const QString& path)
{
    if (!QFileInfo(path).absoluteDir().exists())
        return {76, QStringLiteral("Path not found")};
    return {75, QStringLiteral("Path/File access error")};
}

ExportFailure writeFailure(const QSaveFile& file)
{
    if (file.error() == QFileDevice::ResourceError)
        return {61, QStringLiteral("Disk full")};
    return {57, QStringLiteral("Device I/O error")};
}

// Lines gathered into blocks, so the file is written in large pieces.
class LineWriter {
public:
    explicit LineWriter(QSaveFile& file) : file(file) { }
    void line(const QString& text)
    {
        buffer += text.toUtf8();
        buffer += "\r\n";
        if (buffer.size() >= 1 << 16)
            flush();
    }
    void flush()
    {
        if (buffer.isEmpty())
            return;
        if (file.write(buffer) != buffer.size())
            throw writeFailure(file);
        buffer.clear();
    }

private:
    QSaveFile& file;
    QByteArray buffer;
};

} // namespace

RecordExportOutcome Run(clsDB32API& db, const RecordExportJob& job, RecordExportProgress& progress)
{
    RecordExportOutcome outcome;
    int cancelled = 0;
    QSaveFile file(job.path);
    LineWriter out(file);
    ExportFailure failure;
    try {
        if (!file.open(QIODevice::WriteOnly))
            throw openFailure(job.path);
        const RecordExportFormat::Widths widths
            = RecordExportFormat::CalcExportColumnWidths(job.consideredAEs, job.consideredDrugs);
        if (job.csv) {
            out.line(RecordExportFormat::CsvHeader());
        } else {
            out.line(RecordExportFormat::TitleLine(job.studyName));
            out.line(RecordExportFormat::TextHeader(widths));
        }
        progress.InfoMessage(QStringLiteral("Assembling records for export..."), cancelled);

        qint32 total = 0;
        db.DeleteRecords(job.filter, total, false);
        std::optional<QSqlQuery> records = db.PrintExport(job.filter);
        if (total <= 0 || !records) {
            progress.InfoMessage(
                QStringLiteral("No records match the filter criteria."), cancelled);
            out.flush();
            outcome.result = file.commit() ? RecordExportOutcome::Result::NoRecords
                                           : RecordExportOutcome::Result::Failed;
            return outcome;
        }
        progress.InfoMessage(QString::number(total) + QStringLiteral(" records found."), cancelled);
        progress.InfoMessage(QStringLiteral("Exporting to ") + job.path, cancelled);

        qint64& count = outcome.written;
        // A study has few report dates: each is read and formatted once.
        QHash<QString, QString> dateTexts;
        while (cancelled == 0 && records->next()) {
            ++count;
            for (int column = 2; column <= 6; ++column)
                if (records->isNull(column))
                    throw ExportFailure {94, QStringLiteral("Invalid use of Null")};
            const QString ae = records->value(2).toString().trimmed();
            const QString drug = records->value(3).toString().trimmed();
            const QString stored = records->value(4).toString();
            auto dateText = dateTexts.constFind(stored);
            if (dateText == dateTexts.constEnd())
                dateText = dateTexts.insert(
                    stored, TypedDate::ShortText(StudySql::DateOf(records->value(4))));
            const float numAEs = float(records->value(5).toDouble());
            const float numAtRisk = float(records->value(6).toDouble());
            out.line(job.csv ? RecordExportFormat::CsvRecord(ae, drug, *dateText, numAEs, numAtRisk)
                             : RecordExportFormat::TextRecord(
                                 widths, ae, drug, *dateText, numAEs, numAtRisk));
            if (count % 10 == 0)
                progress.HeartBeat(cancelled);
            if (count % 100 == 0) {
                progress.ProgressMessage(
                    QString::number(count) + QStringLiteral(" records output."), cancelled);
                progress.PercentComplete(double(count) / double(total), cancelled);
            }
        }
        progress.ProgressMessage(
            QString::number(count) + QStringLiteral(" records output."), cancelled);
        out.flush();
        if (!file.commit())
            throw writeFailure(file);
        outcome.result = cancelled != 0 ? RecordExportOutcome::Result::Cancelled
                                        : RecordExportOutcome::Result::Written;
        return outcome;
    } catch (const ExportFailure& caught) {
        failure = caught;
    } catch (const DatabaseError& error) {
        failure = {error.number(), error.description()};
    }
    if (file.isOpen()) {
        // What was written stays: the lines gathered so far go out first.
        try {
            out.flush();
        } catch (const ExportFailure&) {
        }
        file.commit();
    }
    progress.ProgressMessage(QStringLiteral("Data Export Error!"), cancelled);
    progress.AlertMessage(QStringLiteral("While writing to the file ") + job.path
            + QStringLiteral(" error number ") + QString::number(failure.number)
            + QStringLiteral(" '") + failure.text
            + QStringLiteral("' was encountered.  The file has been closed prematurely but "
                             "the program will continue to operate normally."),
        cancelled);
    outcome.result = RecordExportOutcome::Result::Failed;
    return outcome;
}

} // namespace RecordExport
