// MergeLog: the merge log's lines, and the merges of a file before.
#include "studydb/MergeLog.h"

#include "app/TypedDate.h"
#include "import/MergeFileScan.h"
#include "studydb/DBUtils.h"
#include "studydb/StudySql.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <functional>

namespace MergeLog {

namespace {

const QString CRLF = QStringLiteral("\r\n");

} // namespace

bool UnmergedContinuation(const QSqlDatabase& study, const QString& file)
{
    QSqlQuery logs = StudySql::Prepare(
        study, QStringLiteral("SELECT \"Settings\" FROM \"Edits\" WHERE \"EditType\" = 3"));
    StudySql::Exec(logs);
    bool named = false;
    while (logs.next()) {
        const QString log = logs.value(0).toString();
        if (SameFile(Value(log, QStringLiteral("MergeFileName")), file))
            return false;
        named = named || SameFile(Value(log, QStringLiteral("ContinueFile")), file);
    }
    return named;
}

FileAnswers AnswersFor(const QSqlDatabase& study, const QString& file)
{
    if (!DBUtils::HasField(study.record(QStringLiteral("Edits")), QStringLiteral("Settings")))
        return {};
    QSqlQuery logs = StudySql::Prepare(study,
        QStringLiteral("SELECT \"Settings\" FROM \"Edits\" WHERE \"EditType\" = 3"
                       " AND instr(\"Settings\", 'ContinueFile=') > 0 ORDER BY \"ID\" DESC"));
    StudySql::Exec(logs);
    while (logs.next()) {
        const QString log = logs.value(0).toString();
        if (!SameFile(Value(log, QStringLiteral("ContinueFile")), file))
            continue;
        FileAnswers answers = FileAnswers::FromLog(log);
        answers.continues = Value(log, QStringLiteral("MergeFileName"));
        return answers;
    }
    return {};
}

QString Value(const QString& log, const QString& key)
{
    const QString prefix = key + QLatin1Char('=');
    for (const QString& line : log.split(CRLF))
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QString();
}

bool SameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

namespace {

const QString HeldColumn = QStringLiteral("RecordsHeld");

// A merge whose lines read the file may begin with.
struct Candidate {
    qint32 id = 0;     // its log row, the batch identity of its records
    QVariant date;     // the day it was made, as stored
    QString log;       // its merge log
    qint64 end = 0;    // the offset its digest reaches
    QByteArray digest; // the digest of the lines it read
    bool whole = true; // it read its file to the end
    QVariant held;     // the records it holds, by the log; Null when not kept
};

// The merges of the study, latest first, whose lines read the file may begin
// with: their merge log keeps a digest of lines that reach no further than
// the file does now, under any name. A merge that read its whole file and a
// file that grew since (or a copy of it that did) are alike here, and so are
// a merge that stopped early (a kept cancel) and the first part it read. Read
// whole before anything else is done, so that no statement stays open while
// the caller's progress runs.
QList<Candidate> candidates(const QSqlDatabase& study, const QString& file)
{
    QList<Candidate> found;
    const QSqlRecord edits = study.record(QStringLiteral("Edits"));
    if (!DBUtils::HasField(edits, QStringLiteral("Settings")))
        return found;
    const QFileInfo info(file);
    if (!info.isFile() || UnmergedContinuation(study, file))
        return found;
    const qint64 size = info.size();
    const QString held = DBUtils::HasField(edits, HeldColumn)
        ? QLatin1Char('"') + HeldColumn + QLatin1Char('"')
        : QStringLiteral("NULL");
    QSqlQuery logs = StudySql::Prepare(study,
        QStringLiteral("SELECT \"ID\", \"Date\", \"Settings\", ") + held
            + QStringLiteral(
                " FROM \"Edits\" WHERE \"EditType\" = 3"
                " AND instr(\"Settings\", 'MergeFileDigest=') > 0 ORDER BY \"ID\" DESC"));
    StudySql::Exec(logs);
    while (logs.next()) {
        const QString log = logs.value(2).toString();
        bool known = false;
        const qint64 end = Value(log, QStringLiteral("MergeFileDigestEnd")).toLongLong(&known);
        const QByteArray digest = Value(log, QStringLiteral("MergeFileDigest")).toLatin1();
        if (!known || end > size || digest.isEmpty())
            continue;
        // The length its file had as the merge began, which a merge that read
        // every line reached.
        bool measured = false;
        const qint64 length = Value(log, QStringLiteral("MergeFileLength")).toLongLong(&measured);
        found << Candidate {logs.value(0).toInt(), logs.value(1), log, end, digest,
            !measured || end >= length, logs.value(3)};
    }
    return found;
}

MergeFileScan::EarlierParts partsOf(const QList<Candidate>& found)
{
    MergeFileScan::EarlierParts parts;
    for (const Candidate& candidate : found)
        if (!parts.contains(candidate.end, candidate.digest))
            parts.insert(candidate.end, candidate.digest);
    return parts;
}

// Reports counted in one step of a count in the reports: a few tens of
// milliseconds of SQLite's reading on an ordinary disk cache.
constexpr qint64 CountStep = qint64(1) << 18;

// The records of batchID the reports hold, counted step by step over ranges
// of report IDs; nullopt when progress stopped it.
std::optional<qint64> countInReports(
    const QSqlDatabase& study, qint32 batchID, const CountProgress& progress)
{
    qint64 highest = 0;
    {
        QSqlQuery last = StudySql::Prepare(
            study, QStringLiteral("SELECT COALESCE(MAX(\"ID\"), 0) FROM \"Report\""));
        StudySql::Exec(last);
        if (last.next())
            highest = last.value(0).toLongLong();
    }
    QSqlQuery part = StudySql::Prepare(study,
        QStringLiteral("SELECT COUNT(*) FROM \"Report\" WHERE \"ID\" > ? AND \"ID\" <= ?"
                       " AND \"BatchID\" = ?"));
    qint64 records = 0;
    for (qint64 from = 0; from < highest; from += CountStep) {
        if (progress && !progress(double(from) / double(highest)))
            return std::nullopt;
        part.bindValue(0, from);
        part.bindValue(1, from + CountStep);
        part.bindValue(2, batchID);
        StudySql::Exec(part);
        if (part.next())
            records += part.value(0).toLongLong();
        part.finish();
    }
    if (progress && highest > 0 && !progress(1.0))
        return std::nullopt;
    return records;
}

} // namespace

void KeepRecordCounts(const QSqlDatabase& study)
{
    if (!DBUtils::HasField(study.record(QStringLiteral("Edits")), HeldColumn))
        StudySql::Run(study,
            QStringLiteral("ALTER TABLE \"Edits\" ADD COLUMN \"") + HeldColumn
                + QStringLiteral("\" INTEGER"));
    // Only a deletion pays: one log row looked up by its key for every report
    // deleted. Adding reports costs nothing.
    StudySql::Run(study,
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"Report_RecordsHeld\" AFTER DELETE ON "
                       "\"Report\" BEGIN UPDATE \"Edits\" SET \"RecordsHeld\" = "
                       "\"RecordsHeld\" - 1 WHERE \"ID\" = old.\"BatchID\" AND \"RecordsHeld\" "
                       "IS NOT NULL; END"));
}

void SetRecordsHeld(const QSqlDatabase& study, qint32 batchID, qint64 records)
{
    QSqlQuery set = StudySql::Prepare(
        study, QStringLiteral("UPDATE \"Edits\" SET \"RecordsHeld\" = ? WHERE \"ID\" = ?"));
    set.bindValue(0, records);
    set.bindValue(1, batchID);
    StudySql::Exec(set);
}

bool PauseRecordCounts(const QSqlDatabase& study)
{
    QSqlQuery present = StudySql::Prepare(study,
        QStringLiteral("SELECT 1 FROM \"sqlite_master\" WHERE \"type\" = 'trigger'"
                       " AND \"name\" = 'Report_RecordsHeld'"));
    StudySql::Exec(present);
    const bool counted = present.next();
    present.finish();
    if (counted)
        StudySql::Run(study, QStringLiteral("DROP TRIGGER \"Report_RecordsHeld\""));
    return counted;
}

void LowerRecordsHeld(const QSqlDatabase& study, const QHash<qint32, qint64>& deleted)
{
    QSqlQuery lower = StudySql::Prepare(study,
        QStringLiteral("UPDATE \"Edits\" SET \"RecordsHeld\" = \"RecordsHeld\" - ?"
                       " WHERE \"ID\" = ? AND \"RecordsHeld\" IS NOT NULL"));
    for (auto it = deleted.constBegin(); it != deleted.constEnd(); ++it) {
        lower.bindValue(0, it.value());
        lower.bindValue(1, it.key());
        StudySql::Exec(lower);
    }
}

QString MergeFromLine(qint64 offset)
{
    return QStringLiteral("MergeFrom=") + QString::number(offset);
}

qint64 MergeFrom(const QString& log)
{
    bool known = false;
    const qint64 from = Value(log, QStringLiteral("MergeFrom")).toLongLong(&known);
    return known && from > 0 ? from : 0;
}

QString ReportsAboveLine(qint64 highestID)
{
    return QStringLiteral("ReportIDsAbove=") + QString::number(highestID);
}

qint64 ReportsAbove(const QString& log)
{
    bool known = false;
    const qint64 above = Value(log, QStringLiteral("ReportIDsAbove")).toLongLong(&known);
    return known && above > 0 ? above : 0;
}

QMultiHash<qint64, QByteArray> EarlierParts(const QSqlDatabase& study, const QString& file)
{
    return partsOf(candidates(study, file));
}

std::optional<EarlierMerge> EarlierMergeOf(const QSqlDatabase& study, const QString& file,
    const MergeFileScan::Result* read, const CountProgress& progress, bool* stopped)
{
    if (stopped)
        *stopped = false;
    const QList<Candidate> found = candidates(study, file);
    if (found.isEmpty())
        return std::nullopt;
    MergeFileScan::Result own;
    if (!read) {
        MergeFileScan::Request request;
        request.path = file;
        request.earlier = partsOf(found);
        MergeFileScan::Progress unseen;
        if (!MergeFileScan::Run(request, own, unseen))
            return std::nullopt;
        read = &own;
    }
    std::optional<EarlierMerge> latest;
    for (const Candidate& candidate : found) {
        if (read->digests.value(candidate.end) != candidate.digest)
            continue;
        qint64 records = candidate.held.toLongLong();
        if (candidate.held.isNull()) {
            const std::optional<qint64> counted = countInReports(study, candidate.id, progress);
            if (!counted) {
                if (stopped)
                    *stopped = true;
                return std::nullopt;
            }
            records = *counted;
        }
        // A merge whose records are gone (none read, or all deleted since)
        // adds nothing twice.
        if (records <= 0)
            continue;
        if (latest) {
            ++latest->times;
            continue;
        }
        latest = EarlierMerge {candidate.id, StudySql::DateOf(candidate.date),
            Value(candidate.log, QStringLiteral("MergeFileName")), records, candidate.whole,
            read->linesAfter.value(candidate.end),
            Value(candidate.log, QStringLiteral("ContinueFile")), 1, candidate.end,
            candidate.digest, read->linesBefore.value(candidate.end)};
    }
    return latest;
}

QString Question(const QString& file, const EarlierMerge& earlier)
{
    const QLocale locale;
    const QString records = locale.toString(earlier.records)
        + (earlier.records == 1 ? QStringLiteral(" record") : QStringLiteral(" records"));
    const QString when = TypedDate::ShortText(earlier.date);
    const bool same = SameFile(earlier.mergedAs, file);
    const bool longer = earlier.linesAfter > 0;
    const QString part = earlier.whole ? QStringLiteral("the whole of the file ")
                                       : QStringLiteral("the first part of the file ");
    QString text;
    if (!longer) {
        const QString as
            = same ? QString() : QStringLiteral(" (as ") + earlier.mergedAs + QLatin1Char(')');
        text = QStringLiteral("The file ") + file
            + QStringLiteral(" was merged into this study before") + as + QStringLiteral(", on ")
            + when;
    } else if (same) {
        text = QStringLiteral("The first part of the file ") + file
            + QStringLiteral(" was merged into this study before, on ") + when;
    } else {
        text = QStringLiteral("The file ") + file + QStringLiteral(" begins with ") + part
            + earlier.mergedAs + QStringLiteral(", which was merged into this study on ") + when;
    }
    text += QStringLiteral(": the study holds the ") + records + QStringLiteral(" it gave.");
    if (earlier.times > 1)
        text += QStringLiteral(" It was merged %1 times in all.")
                    .arg(locale.toString(earlier.times));
    if (longer)
        text += QLatin1Char(' ') + locale.toString(earlier.linesAfter)
            + (earlier.linesAfter == 1 ? QStringLiteral(" line follows")
                                       : QStringLiteral(" lines follow"))
            + QStringLiteral(" the part merged before.");
    text += QStringLiteral("\r\nMerging it ")
        + (same || !longer ? QStringLiteral("again ") : QString()) + QStringLiteral("adds ")
        + (longer ? QStringLiteral("the records of that part") : QStringLiteral("these records"))
        + QStringLiteral(" a second time.");
    if (longer && !earlier.restOffered())
        text += QStringLiteral(" The study holds ")
            + (earlier.heldAfterExact ? QString() : QStringLiteral("about "))
            + locale.toString(earlier.heldAfter)
            + QStringLiteral(" records of the lines that follow as well, merged another way (a "
                             "continuation file, for one): merging them adds them a second "
                             "time too.");
    if (!earlier.restOffered())
        return text + QStringLiteral("\r\n\r\nMerge the file again?");
    // The continuation file of this very file holds the lines that follow:
    // merging both would take them twice.
    if (same && !earlier.continuation.isEmpty())
        text += QStringLiteral(" The continuation file ") + earlier.continuation
            + QStringLiteral(" holds the lines that follow that part too: merge either it or "
                             "those lines, not both.");
    const QString following = earlier.linesAfter == 1
        ? QStringLiteral("the line that follows that part, line ")
            + locale.toString(earlier.linesBefore + 1)
        : QStringLiteral("the ") + locale.toString(earlier.linesAfter)
            + QStringLiteral(" lines that follow that part, from line ")
            + locale.toString(earlier.linesBefore + 1) + QStringLiteral(" on");
    return text + QStringLiteral("\r\n\r\nYes merges the whole file")
        + (same ? QStringLiteral(" again") : QString()) + QStringLiteral(".\r\nNo merges only ")
        + following + QStringLiteral(".\r\nCancel merges nothing.");
}

} // namespace MergeLog
