// clsDB32API: the merges a crash or a kill left unfinished, found at the
// study's opening. Their traces are the pending rows of a merge batch (AE and
// drug rows with a negative BatchID) and a merge log without its Status line.
// Kept, such a merge ends as a kept cancel ends, with a continuation file of
// the lines after its last record while the import file is as it was; removed,
// its records go among its own run of report IDs, the gauge moving.
#include "studydb/clsDB32API.h"

#include "app/FileUtils.h"
#include "import/ImportTextReader.h"
#include "studydb/ContinuationCopy.h"
#include "studydb/DBUtils.h"
#include "studydb/MergeLog.h"
#include "studydb/RecordCount.h"
#include "studydb/StudySql.h"
#include "studydb/StudyTransaction.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QSignalBlocker>

#include <algorithm>

using RecordCount::grouped;
using RecordCount::records;

namespace {

// The continuation file of an unfinished merge: the lines after its last
// record, while the import file still has the length the merge met. A
// record's line is at least two bytes long, so the first line that begins
// after the record's position is the next one, whether positions count from
// 0 or from 1. "" when there is no such file or nothing remains.
QString continueUnfinished(const clsDB32API::UnfinishedMerge& merge)
{
    const QFileInfo info(merge.importFile);
    if (merge.importFile.isEmpty() || !info.isFile() || info.size() != merge.importFileLength)
        return QString();
    ImportTextReader reader;
    if (!reader.open(merge.importFile))
        return QString();
    qint64 from = reader.pos();
    while (from <= merge.lastFilePosition && reader.skipLine())
        from = reader.pos();
    if (!reader.seek(from) || reader.atEnd())
        return QString();
    const QString name = FileUtils::MakeUniqueFileName(merge.importFile, QStringLiteral("dat"));
    return ContinuationCopy::writeContinuation(reader, name, from, {}) ? name : QString();
}

} // namespace

QList<clsDB32API::UnfinishedMerge> clsDB32API::UnfinishedMerges()
{
    QList<UnfinishedMerge> found;
    if (!hasOpenStudy())
        return found;
    // A merge's pending rows are made final before its Status line is
    // written, so either trace marks a merge that never finished.
    QSet<qint32> ids;
    QSqlQuery pending = StudySql::Prepare(studyConnection(),
        QStringLiteral("SELECT -\"BatchID\" FROM \"AE\" WHERE \"BatchID\" < 0"
                       " UNION SELECT -\"BatchID\" FROM \"Drug\" WHERE \"BatchID\" < 0"));
    StudySql::Exec(pending);
    while (pending.next())
        ids.insert(pending.value(0).toInt());
    const bool hasSettings = DBUtils::HasField(
        studyConnection().record(QStringLiteral("Edits")), QStringLiteral("Settings"));
    QSqlQuery merges = StudySql::Prepare(studyConnection(),
        hasSettings
            ? QStringLiteral("SELECT \"ID\", \"Settings\" FROM \"Edits\" WHERE \"EditType\" = 3")
            : QStringLiteral("SELECT \"ID\", '' FROM \"Edits\" WHERE \"EditType\" = 3"));
    StudySql::Exec(merges);
    QHash<qint32, QString> logs;
    while (merges.next()) {
        const qint32 id = merges.value(0).toInt();
        const QString log = merges.value(1).toString();
        logs.insert(id, log);
        if (hasSettings && !log.contains(QStringLiteral("\r\nStatus=")))
            ids.insert(id);
    }
    QList<qint32> ordered(ids.begin(), ids.end());
    std::sort(ordered.begin(), ordered.end());
    // Counted among the IDs the merge's log says its reports have.
    QSqlQuery records = StudySql::Prepare(studyConnection(),
        QStringLiteral("SELECT COUNT(*), MAX(\"FilePosition\") FROM \"Report\""
                       " WHERE \"ID\" > ? AND \"BatchID\" = ?"));
    for (const qint32 id : ordered) {
        UnfinishedMerge merge;
        merge.batchID = id;
        const QString log = logs.value(id);
        merge.importFile = MergeLog::Value(log, QStringLiteral("MergeFileName"));
        bool known = false;
        merge.importFileLength
            = MergeLog::Value(log, QStringLiteral("MergeFileLength")).toLongLong(&known);
        if (!known)
            merge.importFileLength = -1;
        records.bindValue(0, MergeLog::ReportsAbove(log));
        records.bindValue(1, id);
        StudySql::Exec(records);
        if (records.next()) {
            merge.recordsMerged = records.value(0).toInt();
            if (!records.value(1).isNull())
                merge.lastFilePosition = records.value(1).toLongLong();
        }
        records.finish();
        // A merge of the lines after a part merged before goes on after that
        // part, records or none.
        if (const qint64 from = MergeLog::MergeFrom(log); from > 0)
            merge.lastFilePosition = std::max(merge.lastFilePosition, from - 1);
        found << merge;
    }
    return found;
}

QString clsDB32API::EndUnfinishedMerge(const UnfinishedMerge& merge, bool Keep, bool* stopped)
{
    if (stopped)
        *stopped = false;
    if (!hasOpenStudy())
        return QString();
    if (!Keep && merge.recordsMerged == 0) {
        // Nothing stored: its traces go without a word or a gauge.
        const QSignalBlocker quiet(this);
        RemoveMergedBatch(merge.batchID);
        return QString();
    }
    if (!Keep) {
        qint16 cancel = 0;
        raise(&clsDB32API::ProgressMessage,
            QStringLiteral("Removing the ") + records(merge.recordsMerged)
                + QStringLiteral(" of the interrupted merge"),
            cancel);
        QElapsedTimer took;
        took.start();
        const bool removed = RemoveMergedBatch(merge.batchID, stopped != nullptr);
        if (stopped)
            *stopped = !removed;
        // The window's log tells the end, which its countdown leaves in view;
        // a removal stopped by Cancel is told there, and the window waits.
        if (!removed) {
            raise(&clsDB32API::AlertMessage,
                QStringLiteral("The removal was cancelled: the records of that merge stay in the "
                               "study as they were, and you will be asked about them again when "
                               "you next open it."),
                cancel);
        } else {
            const qint64 seconds = took.elapsed() / 1000;
            raise(&clsDB32API::InfoMessage,
                QStringLiteral("Removed the ") + records(merge.recordsMerged)
                    + QStringLiteral(" of the interrupted merge in ") + grouped(seconds)
                    + (seconds == 1 ? QStringLiteral(" second.") : QStringLiteral(" seconds.")),
                cancel);
        }
        return QString();
    }
    const QString continuation = continueUnfinished(merge);
    StudyTransaction transaction(*this);
    for (const QString& table : {QStringLiteral("AE"), QStringLiteral("Drug")}) {
        QSqlQuery final = StudySql::Prepare(studyConnection(),
            QStringLiteral("UPDATE \"%1\" SET \"BatchID\" = -\"BatchID\" WHERE \"BatchID\" = ?")
                .arg(table));
        final.bindValue(0, -merge.batchID);
        StudySql::Exec(final);
    }
    // Whether the merge had leftovers is not known any more.
    const QString count = QString::number(merge.recordsMerged);
    QStringList closing
        = {QStringLiteral("Status=Merge interrupted after ") + count + QStringLiteral(" records"),
            QStringLiteral("RecordsMerged=") + count};
    if (!continuation.isEmpty())
        closing << QStringLiteral("ContinueFile=") + continuation;
    AppendEditLogSettings(merge.batchID, closing.join(QStringLiteral("\r\n")));
    saveStudySetting(QStringLiteral("Main"), QStringLiteral("DBModTime"),
        QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss MM-dd-yyyy")));
    transaction.commit();
    return continuation;
}
