// clsDB32API: the merges a crash or a kill left unfinished, found at the
// study's opening. Their traces are the pending rows of a merge batch (AE and
// drug rows with a negative BatchID) and a merge log without its Status line.
// Kept, such a merge ends as a kept cancel ends, with a continuation file of
// the lines after its last record, written only while the import file still
// holds the lines the merge read (the digest its log keeps, MergeReadPoint)
// and only when no later merge holds them already; removed, its records go
// among its own run of report IDs, the gauge moving.
#include "studydb/clsDB32API.h"

#include "app/FileUtils.h"
#include "import/ImportTextReader.h"
#include "studydb/ContinuationCopy.h"
#include "studydb/DBUtils.h"
#include "studydb/MergeLog.h"
#include "studydb/MergeReadPoint.h"
#include "studydb/MergeRoad.h"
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

// Where the lines after the merge's last record begin in its import file,
// which holds the lines it read: the first line that begins after that
// record's position (a record's line is at least two bytes long, so it is the
// next one, whether positions count from 0 or from 1). -1 when no line is left.
[[nodiscard]] qint64 resumePoint(const clsDB32API::UnfinishedMerge& merge)
{
    ImportTextReader reader;
    if (!reader.open(merge.importFile))
        return -1;
    qint64 from = reader.pos();
    while (from <= merge.lastFilePosition && reader.skipLine())
        from = reader.pos();
    if (reader.failed() || !reader.seek(from) || reader.atEnd())
        return -1;
    return from;
}

// Whether the import file still begins with the lines the merge read.
[[nodiscard]] clsDB32API::UnfinishedMerge::File contentNow(const clsDB32API::UnfinishedMerge& merge)
{
    using File = clsDB32API::UnfinishedMerge::File;
    if (merge.importFile.isEmpty() || !QFileInfo(merge.importFile).isFile())
        return File::Missing;
    if (merge.readDigest.isEmpty() || merge.readEnd < 0)
        return File::Unchecked;
    ImportTextReader reader;
    if (!reader.open(merge.importFile))
        return File::Missing;
    reader.close();
    return ImportTextReader::Digest(merge.importFile, merge.readEnd) == merge.readDigest
        ? File::Same
        : File::Changed;
}

// The merges a merge's log says it was made in place of, by edit-log row.
[[nodiscard]] QList<qint32> replacedBy(const QString& log)
{
    QList<qint32> merges;
    for (const QString& id : MergeLog::Value(log, QStringLiteral("ReplacesMerges"))
                                 .split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const qint32 merge = id.toInt(); merge > 0)
            merges << merge;
    return merges;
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
        // part.
        if (const qint64 from = MergeLog::MergeFrom(log); from > 0)
            merge.lastFilePosition = std::max(merge.lastFilePosition, from - 1);
        const MergeReadPoint::Point read = MergeReadPoint::Of(log);
        merge.readDigest = read.digest;
        merge.readEnd = read.end;
        merge.linesRead = read.lines;
        merge.storedAll = read.storedAll;
        merge.replaces = replacedBy(log);
        merge.replacedRemoved = !MergeLog::Value(log, QStringLiteral("ReplacedMerges")).isEmpty();
        found << merge;
    }
    records.finish();
    for (UnfinishedMerge& merge : found)
        describeReplaced(merge);
    return found;
}

void clsDB32API::describeReplaced(UnfinishedMerge& merge)
{
    if (merge.replaces.isEmpty())
        return;
    const QSqlDatabase& study = studyConnection();
    const bool kept
        = DBUtils::HasField(study.record(QStringLiteral("Edits")), QStringLiteral("RecordsHeld"));
    QSqlQuery row = StudySql::Prepare(study,
        QStringLiteral("SELECT \"Date\", \"Settings\", %1 FROM \"Edits\" WHERE \"ID\" = ?")
            .arg(kept ? QStringLiteral("\"RecordsHeld\"") : QStringLiteral("NULL")));
    QSqlQuery counted = StudySql::Prepare(
        study, QStringLiteral("SELECT COUNT(*) FROM \"Report\" WHERE \"BatchID\" = ?"));
    merge.replacedRecords = 0;
    for (const qint32 id : std::as_const(merge.replaces)) {
        row.bindValue(0, id);
        StudySql::Exec(row);
        if (!row.next())
            continue;
        merge.replacedOn = StudySql::DateOf(row.value(0));
        merge.replacedFile
            = MergeLog::Value(row.value(1).toString(), QStringLiteral("MergeFileName"));
        const QVariant held = row.value(2);
        row.finish();
        if (!held.isNull()) {
            merge.replacedRecords += held.toLongLong();
            continue;
        }
        counted.bindValue(0, id);
        StudySql::Exec(counted);
        if (counted.next())
            merge.replacedRecords += counted.value(0).toLongLong();
        counted.finish();
    }
    // Removed already: none of theirs is left.
    if (merge.replacedRemoved)
        merge.replacedRecords = 0;
}

void clsDB32API::FinishUnfinishedMerge(const UnfinishedMerge& merge)
{
    if (!hasOpenStudy())
        return;
    const QSqlDatabase& study = studyConnection();
    QString log;
    {
        QSqlQuery read = StudySql::Prepare(
            study, QStringLiteral("SELECT \"Settings\" FROM \"Edits\" WHERE \"ID\" = ?"));
        read.bindValue(0, merge.batchID);
        StudySql::Exec(read);
        if (read.next())
            log = read.value(0).toString();
    }
    StudyTransaction transaction(*this);
    MergeRoad road;
    road.replace = merge.replaces;
    qint16 cancel = 0;
    const bool removes = !road.replace.isEmpty() && !merge.replacedRemoved;
    if (removes) {
        raise(&clsDB32API::ProgressMessage,
            QStringLiteral("Removing the records of the merges the file replaces"), cancel);
        // Their reports all lie among the IDs the study held as the merge began.
        road.earlierUpTo = MergeLog::ReportsAbove(log);
        float shown = 0;
        replaceEarlierMerges(road, cancel, shown);
    }
    for (const QString& table : {QStringLiteral("AE"), QStringLiteral("Drug")}) {
        QSqlQuery final = StudySql::Prepare(study,
            QStringLiteral("UPDATE \"%1\" SET \"BatchID\" = -\"BatchID\" WHERE \"BatchID\" = ?")
                .arg(table));
        final.bindValue(0, -merge.batchID);
        StudySql::Exec(final);
    }
    // The log ends as a completed merge's: what it read is asked about when
    // it comes again, and the merges it replaced are named.
    QStringList lines;
    for (const QString& line : log.split(QStringLiteral("\r\n")))
        if (!line.startsWith(QLatin1String("MergeRead"))
            && !line.startsWith(QLatin1String("MergeStoredAll="))
            && !line.startsWith(QLatin1String("ReplacedMerges="))
            && !line.startsWith(QLatin1String("RecordsReplaced=")))
            lines << line;
    const QString count = QString::number(merge.recordsMerged);
    if (!merge.readDigest.isEmpty() && merge.readEnd >= 0)
        lines << QStringLiteral("MergeFileDigest=") + QString::fromLatin1(merge.readDigest)
              << QStringLiteral("MergeFileDigestEnd=") + QString::number(merge.readEnd);
    lines << QStringLiteral("Status=Merge completed, its end recorded at the next opening")
          << QStringLiteral("RecordsMerged=") + count;
    if (!merge.replaces.isEmpty()) {
        QStringList ids;
        for (const qint32 id : merge.replaces)
            ids << QString::number(id);
        lines << QStringLiteral("ReplacedMerges=") + ids.join(QLatin1Char(','))
              << QStringLiteral("RecordsReplaced=")
                + QString::number(merge.replacedRemoved
                        ? MergeLog::Value(log, QStringLiteral("RecordsReplaced")).toLongLong()
                        : road.replaced);
    }
    QSqlQuery write = StudySql::Prepare(
        study, QStringLiteral("UPDATE \"Edits\" SET \"Settings\" = ? WHERE \"ID\" = ?"));
    write.bindValue(0, StudySql::Text(lines.join(QStringLiteral("\r\n"))));
    write.bindValue(1, merge.batchID);
    StudySql::Exec(write);
    MergeLog::KeepRecordCounts(study);
    MergeLog::SetRecordsHeld(study, merge.batchID, merge.recordsMerged);
    saveStudySetting(QStringLiteral("Main"), QStringLiteral("DBModTime"),
        QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss MM-dd-yyyy")));
    transaction.commit();
    // The window the removal was seen in shows its end as it closes: the
    // gauge full, and what was done.
    if (removes) {
        raise(&clsDB32API::PercentComplete, 1.0f, cancel);
        raise(&clsDB32API::InfoMessage,
            QStringLiteral("The merge is finished: removed the ") + records(road.replaced)
                + (road.replace.size() == 1 ? QStringLiteral(" of the earlier merge")
                                            : QStringLiteral(" of the earlier merges"))
                + QStringLiteral(" that the file replaces."),
            cancel);
    }
}

void clsDB32API::LookAtImportFile(UnfinishedMerge& merge)
{
    merge.file = contentNow(merge);
    merge.resumeAt = -1;
    merge.heldByLater = QDate();
    if (merge.file != UnfinishedMerge::File::Same || !hasOpenStudy())
        return;
    merge.resumeAt = resumePoint(merge);
    if (merge.resumeAt < 0)
        return;
    // A later merge of the same lines (the file merged again, or only the
    // lines after a part) holds what a continuation file would hold.
    const std::optional<MergeLog::EarlierMerge> later
        = MergeLog::EarlierMergeOf(studyConnection(), merge.importFile);
    if (later && later->batchID > merge.batchID && later->end > merge.resumeAt)
        merge.heldByLater = later->date.isValid() ? later->date : QDate::currentDate();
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
        (void)RemoveMergedBatch(merge.batchID); // not stoppable: never refused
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
    // Looked at again as it is ended: the file may have changed while the
    // user was asked.
    UnfinishedMerge now = merge;
    LookAtImportFile(now);
    QString continuation;
    if (now.resumeAt >= 0 && now.heldByLater.isNull()) {
        ImportTextReader reader;
        const QString name = FileUtils::MakeUniqueFileName(now.importFile, QStringLiteral("dat"));
        if (reader.open(now.importFile)
            && ContinuationCopy::writeContinuation(reader, name, now.resumeAt, {}))
            continuation = name;
    }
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
