// clsDB32API: the merges a crash or a kill left unfinished, found at the
// study's opening. Their traces are the pending rows of a merge batch (AE and
// drug rows with a negative BatchID) and a merge log without its Status line.
// Kept, such a merge ends as a kept cancel ends, with a continuation file of
// the lines after its last record, written only while the import file still
// holds the lines the merge read (the digest its log keeps, MergeReadPoint)
// and only when no later merge holds them already; removed, its records go
// among its own run of report IDs, the gauge moving. The reads of the import
// file (its digest, where the lines not reached begin, their copy) and the
// removal run beside the window (StudyStepThread), so that it answers
// throughout, however long the file.
#include "studydb/merge/StudyMerge.h"

#include "app/FileUtils.h"
#include "import/ImportTextReader.h"
#include "studydb/DBUtils.h"
#include "studydb/RecordCount.h"
#include "studydb/ReportRemoval.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudySql.h"
#include "studydb/StudyStepThread.h"
#include "studydb/StudyTransaction.h"
#include "studydb/merge/ContinuationCopy.h"
#include "studydb/merge/MergeChain.h"
#include "studydb/merge/MergeLog.h"
#include "studydb/merge/MergeReadPoint.h"
#include "studydb/merge/MergeRoad.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QSet>
#include <QSignalBlocker>

#include <algorithm>
#include <atomic>
#include <functional>
#include <sqlite3.h>

using RecordCount::grouped;
using RecordCount::records;

namespace {

// How often the window's thread tells how far a step beside it is.
constexpr int FileTellMs = 50;

// SQLite's steps between two beats of the count of a merge's records, and
// about how many it takes a report (its ID, BatchID and FilePosition read,
// counted, the next).
constexpr int CountBeatSteps = 1000;
constexpr double CountStepsPerReport = 8;

// What the window tells of a step that a cancel stopped before anything changed.
const QString StaysAsItWas = QStringLiteral(
    "Cancelled: the records of that merge stay in the study as they were, and you will be asked "
    "about them again when you next open it.");

// Told the offset a read of the import file has reached; false stops it.
using Going = std::function<bool(qint64 at)>;

// Where the lines after the merge's last record begin in its import file,
// which holds the lines it read: the first line that begins after that
// record's position (a record's line is at least two bytes long, so it is the
// next one, whether positions count from 0 or from 1). -1 when no line is
// left, or when going stopped the read.
[[nodiscard]] qint64 resumePoint(const clsDB32API::UnfinishedMerge& merge, const Going& going)
{
    ImportTextReader reader;
    if (!reader.open(merge.importFile))
        return -1;
    qint64 from = reader.pos();
    constexpr qint64 TellBytes = qint64(1) << 16;
    qint64 tellAt = from;
    while (from <= merge.lastFilePosition) {
        if (from >= tellAt) {
            if (!going(from))
                return -1;
            tellAt = from + TellBytes;
        }
        if (!reader.skipLine())
            break;
        from = reader.pos();
    }
    if (reader.failed() || !reader.seek(from) || reader.atEnd())
        return -1;
    return from;
}

// Whether the import file still begins with the lines the merge read;
// NotLooked when going stopped the read.
[[nodiscard]] clsDB32API::UnfinishedMerge::File contentNow(
    const clsDB32API::UnfinishedMerge& merge, const Going& going)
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
    bool stopped = false;
    const QByteArray digest
        = ImportTextReader::Digest(merge.importFile, merge.readEnd, [&](qint64 at) {
              stopped = !going(at);
              return !stopped;
          });
    if (stopped)
        return File::NotLooked;
    return digest == merge.readDigest ? File::Same : File::Changed;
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

QMap<qint32, QString> StudyMerge::unfinishedMergeLogs()
{
    QMap<qint32, QString> found;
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
    for (const qint32 id : std::as_const(ids))
        found.insert(id, logs.value(id));
    return found;
}

bool StudyMerge::HasUnfinishedMerges()
{
    return !unfinishedMergeLogs().isEmpty();
}

QList<clsDB32API::UnfinishedMerge> StudyMerge::UnfinishedMerges()
{
    return *unfinishedMerges(false);
}

std::optional<QList<clsDB32API::UnfinishedMerge>> StudyMerge::UnfinishedMergesBesideTheWindow()
{
    return unfinishedMerges(true);
}

std::optional<QList<clsDB32API::UnfinishedMerge>> StudyMerge::unfinishedMerges(bool beside)
{
    QList<UnfinishedMerge> found;
    if (!hasOpenStudy())
        return found;
    const QMap<qint32, QString> logs = unfinishedMergeLogs();
    for (auto unfinished = logs.cbegin(); unfinished != logs.cend(); ++unfinished) {
        UnfinishedMerge merge;
        merge.batchID = unfinished.key();
        found << merge;
    }
    if (!countMerged(found, logs, beside))
        return std::nullopt;
    for (UnfinishedMerge& merge : found) {
        const QString& log = logs.value(merge.batchID);
        merge.importFile = MergeLog::Value(log, QStringLiteral("MergeFileName"));
        bool known = false;
        merge.importFileLength
            = MergeLog::Value(log, QStringLiteral("MergeFileLength")).toLongLong(&known);
        if (!known)
            merge.importFileLength = -1;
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
    }
    for (UnfinishedMerge& merge : found)
        describeReplaced(merge);
    return found;
}

bool StudyMerge::countMerged(
    QList<UnfinishedMerge>& merges, const QMap<qint32, QString>& logs, bool beside)
{
    if (merges.isEmpty())
        return true;
    sqlite3* handle = SqliteStatement::handleOf(studyConnection());
    // Counted among the IDs the merge's log says its reports have.
    QList<qint64> above;
    for (const UnfinishedMerge& merge : std::as_const(merges))
        above << MergeLog::ReportsAbove(logs.value(merge.batchID));
    const auto countAll = [&] {
        SqliteStatement counted(handle,
            "SELECT COUNT(*), MAX(\"FilePosition\") FROM \"Report\""
            " WHERE \"ID\" > ?1 AND \"BatchID\" = ?2");
        for (qsizetype i = 0; i < merges.size(); ++i) {
            counted.bind(1, above.at(i));
            counted.bind(2, qint64(merges.at(i).batchID));
            if (counted.step()) {
                merges[i].recordsMerged = qint32(counted.intAt(0));
                if (counted.typeAt(1) != SQLITE_NULL)
                    merges[i].lastFilePosition = counted.intAt(1);
            }
            counted.reset();
        }
    };
    if (!beside) {
        countAll();
        return true;
    }
    // Each merge's reports are read (seconds for millions): on a thread of
    // their own, which has the connection to itself meanwhile (the object is
    // busy), the gauge moving by SQLite's steps, about CountStepsPerReport a
    // report read, so that the window's events run.
    const qint64 highest = ReportRemoval::HighestID(handle);
    double steps = 1;
    for (const qint64 from : std::as_const(above))
        steps += CountStepsPerReport * double(std::max<qint64>(0, highest - from));
    qint16 cancel = 0;
    raise(&clsDB32API::ProgressMessage,
        merges.size() == 1 ? QStringLiteral("Counting the records of the interrupted merge")
                           : QStringLiteral("Counting the records of the interrupted merges"),
        cancel);
    raise(&clsDB32API::PercentComplete, 0.0f, cancel);
    bool whole = cancel == 0;
    if (whole) {
        ++owner.busyDepth;
        const auto idle = qScopeGuard([this] { --owner.busyDepth; });
        whole = StudyStepThread::Run(
            handle, {CountBeatSteps, FileTellMs, false},
            [&, gate = lookGates().unfinished](const std::atomic<bool>& stop) {
                if (gate)
                    gate(stop);
                if (!stop.load())
                    countAll();
            },
            [&](qint64 beats) {
                raise(&clsDB32API::PercentComplete,
                    float(std::min(0.99, double(beats) * CountBeatSteps / steps)), cancel);
                return cancel == 0;
            });
    }
    if (whole)
        raise(&clsDB32API::PercentComplete, 1.0f, cancel);
    if (whole && cancel == 0)
        return true;
    raise(&clsDB32API::AlertMessage, StaysAsItWas, cancel);
    return false;
}

void StudyMerge::describeReplaced(UnfinishedMerge& merge)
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

void StudyMerge::FinishUnfinishedMerge(const UnfinishedMerge& merge)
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
    StudyTransaction transaction(owner);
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
    owner.saveStudySetting(QStringLiteral("Main"), QStringLiteral("DBModTime"),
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

bool UnfinishedMerge::fileToRead() const
{
    return !importFile.isEmpty() && QFileInfo(importFile).isFile() && !readDigest.isEmpty()
        && readEnd >= 0;
}

void StudyMerge::setUnfinishedMergeGate(LookGate gate)
{
    lookGates().unfinished = std::move(gate);
}

bool StudyMerge::readBeside(const QString& message, bool stoppable,
    const std::function<void(const std::atomic<bool>& stop, std::atomic<double>& done)>& read)
{
    qint16 cancel = 0;
    raise(&clsDB32API::ProgressMessage, message, cancel);
    raise(&clsDB32API::PercentComplete, 0.0f, cancel);
    std::atomic<double> done {0};
    bool whole = !stoppable || cancel == 0;
    if (whole) {
        // Only the file is read there, but the object is busy all the same,
        // as in every step beside the window.
        ++owner.busyDepth;
        const auto idle = qScopeGuard([this] { --owner.busyDepth; });
        whole = StudyStepThread::Run(
            nullptr, {0, FileTellMs, false},
            [&read, &done, gate = lookGates().unfinished](const std::atomic<bool>& stop) {
                if (gate)
                    gate(stop);
                read(stop, done);
            },
            [&](qint64) {
                raise(&clsDB32API::PercentComplete,
                    float(std::min(1.0, done.load(std::memory_order_relaxed))), cancel);
                return !stoppable || cancel == 0;
            });
    }
    if (whole)
        raise(&clsDB32API::PercentComplete, 1.0f, cancel);
    // A cancel that came as the read ended stops it all the same: nothing
    // has changed yet.
    if (whole && (!stoppable || cancel == 0))
        return true;
    raise(&clsDB32API::AlertMessage, StaysAsItWas, cancel);
    return false;
}

bool StudyMerge::LookAtImportFile(UnfinishedMerge& merge, bool stoppable)
{
    using File = UnfinishedMerge::File;
    merge.file = File::NotLooked;
    merge.resumeAt = -1;
    merge.heldByLater = QDate();
    if (!merge.fileToRead()) {
        merge.file = contentNow(merge, [](qint64) { return true; });
        return true;
    }
    // Read up to the end of what the merge read, then again up to its last
    // record, for the gauge one read after the other.
    const double span
        = double(std::max<qint64>(1, merge.readEnd + std::max<qint64>(0, merge.lastFilePosition)));
    File file = File::NotLooked;
    qint64 resumeAt = -1;
    if (!readBeside(QStringLiteral("Reading the lines of ") + merge.importFile
                + QStringLiteral(" that the interrupted merge read"),
            stoppable, [&](const std::atomic<bool>& stop, std::atomic<double>& done) {
                const auto going = [&](qint64 before) {
                    return [&, before](qint64 at) {
                        done.store(double(before + at) / span, std::memory_order_relaxed);
                        return !stop.load(std::memory_order_relaxed);
                    };
                };
                file = contentNow(merge, going(0));
                if (file == File::Same)
                    resumeAt = resumePoint(merge, going(merge.readEnd));
            }))
        return false;
    merge.file = file;
    if (merge.file != File::Same || !hasOpenStudy())
        return true;
    merge.resumeAt = resumeAt;
    if (merge.resumeAt < 0)
        return true;
    // A later merge of the same lines (the file merged again, or only the
    // lines after a part) holds what a continuation file would hold.
    const std::optional<MergeLog::EarlierMerge> later
        = MergeLog::EarlierMergeOf(studyConnection(), merge.importFile);
    if (later && later->batchID > merge.batchID && later->end > merge.resumeAt)
        merge.heldByLater = later->date.isValid() ? later->date : QDate::currentDate();
    return true;
}

QString StudyMerge::EndUnfinishedMerge(const UnfinishedMerge& merge, bool Keep, bool* stopped)
{
    if (stopped)
        *stopped = false;
    if (!hasOpenStudy())
        return QString();
    if (!Keep && merge.recordsMerged == 0) {
        // Nothing stored: its traces go without a word or a gauge.
        const QSignalBlocker quiet(&owner);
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
    // user was asked. Both the look and the copy read the file beside the
    // window; a cancel of either leaves the merge as it was.
    UnfinishedMerge now = merge;
    if (!LookAtImportFile(now, stopped != nullptr)) {
        if (stopped)
            *stopped = true;
        return QString();
    }
    QString continuation;
    QStringList whole; // the whole file's digest, for when the continuation is merged (MergeChain)
    if (now.resumeAt >= 0 && now.heldByLater.isNull()) {
        const QString name = FileUtils::MakeUniqueFileName(now.importFile, QStringLiteral("dat"));
        bool written = false;
        qint64 end = -1;
        QByteArray digest;
        const bool copied = readBeside(QStringLiteral("Writing the lines that follow to ") + name,
            stopped != nullptr, [&](const std::atomic<bool>& stop, std::atomic<double>& done) {
                ImportTextReader reader;
                if (!reader.open(now.importFile))
                    return;
                // The copy, then the read of the whole file for its digest:
                // merged to its end, the continuation makes the merge one of
                // the whole file (MergeChain).
                const double span = double(std::max<qint64>(1, 2 * reader.size() - now.resumeAt));
                written = ContinuationCopy::writeContinuation(
                    reader, name, now.resumeAt, {}, nullptr, nullptr, [&](qint64 at) {
                        done.store(double(at - now.resumeAt) / span, std::memory_order_relaxed);
                        return !stop.load(std::memory_order_relaxed);
                    });
                if (!written)
                    return;
                end = reader.currentSize();
                const double copiedShare = double(end - now.resumeAt) / span;
                digest = ImportTextReader::Digest(now.importFile, end, [&](qint64 at) {
                    done.store(copiedShare + double(at) / span, std::memory_order_relaxed);
                    return !stop.load(std::memory_order_relaxed);
                });
            });
        if (!copied) {
            if (written)
                QFile::remove(name); // made by this copy, under a name no file had
            if (stopped)
                *stopped = true;
            return QString();
        }
        if (written) {
            continuation = name;
            whole = MergeChain::WholeFileLines(digest, end);
        }
    }
    StudyTransaction transaction(owner);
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
        closing << whole << QStringLiteral("ContinueFile=") + continuation;
    AppendEditLogSettings(merge.batchID, closing.join(QStringLiteral("\r\n")));
    owner.saveStudySetting(QStringLiteral("Main"), QStringLiteral("DBModTime"),
        QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss MM-dd-yyyy")));
    transaction.commit();
    return continuation;
}
