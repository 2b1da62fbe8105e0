// MergeLog: the merge log's lines, and the merges of a file before.
#include "studydb/merge/MergeLog.h"

#include "app/TypedDate.h"
#include "import/MergeFileScan.h"
#include "studydb/DBUtils.h"
#include "studydb/StudySql.h"
#include "studydb/merge/MergeChain.h"
#include "studydb/merge/RecordsHeld.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <utility>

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

QString LogNaming(const QSqlDatabase& study, const QString& file, const QString& key)
{
    if (!DBUtils::HasField(study.record(QStringLiteral("Edits")), QStringLiteral("Settings")))
        return QString();
    QSqlQuery logs = StudySql::Prepare(study,
        QStringLiteral("SELECT \"Settings\" FROM \"Edits\" WHERE \"EditType\" = 3"
                       " AND instr(\"Settings\", ?) > 0 ORDER BY \"ID\" DESC"));
    logs.bindValue(0, key + QLatin1Char('='));
    StudySql::Exec(logs);
    while (logs.next()) {
        const QString log = logs.value(0).toString();
        if (SameFile(Value(log, QStringLiteral("ContinueFile")), file))
            return log;
    }
    return QString();
}

FileAnswers AnswersFor(const QSqlDatabase& study, const QString& file)
{
    const QString log = LogNaming(study, file);
    if (log.isEmpty())
        return {};
    FileAnswers answers = FileAnswers::FromLog(log);
    answers.continues = Value(log, QStringLiteral("MergeFileName"));
    return answers;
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
    // The merges of its continuation files that made it whole, after it
    // (MergeChain); none for a merge that read its lines itself.
    QList<qint32> continued {};
};

// The merges of the study, latest first, whose lines read the file may begin
// with: their merge log keeps a digest of lines that reach no further than
// the file does now, under any name. A merge that read its whole file and a
// file that grew since (or a copy of it that did) are alike here, and so are
// a merge that stopped early (a kept cancel) and the first part it read. Read
// whole before anything else is done, so that no statement stays open while
// the caller's progress runs.
[[nodiscard]] QList<Candidate> candidates(const QSqlDatabase& study, const QString& file)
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
    QSqlQuery rows = StudySql::Prepare(study,
        QStringLiteral("SELECT \"ID\", \"Date\", \"Settings\", ") + held
            + QStringLiteral(" FROM \"Edits\" WHERE \"EditType\" = 3 ORDER BY \"ID\""));
    StudySql::Exec(rows);
    QList<MergeChain::Logged> logs;
    while (rows.next())
        logs << MergeChain::Logged {
            rows.value(0).toInt(), rows.value(1), rows.value(2).toString(), rows.value(3)};
    rows.finish();
    // A merge finished through its continuation files is one merge of its
    // whole file; the merges of those files stay what they are for a file
    // that begins with one of them (the continuation file merged again).
    const QList<MergeChain::Whole> chains = MergeChain::Finished(logs);
    QHash<qint32, const MergeChain::Whole*> chainOf;
    for (const MergeChain::Whole& chain : chains)
        chainOf.insert(chain.first, &chain);
    for (auto it = logs.crbegin(); it != logs.crend(); ++it) {
        const MergeChain::Logged& merge = *it;
        if (const MergeChain::Whole* chain = chainOf.value(merge.id)) {
            if (chain->end <= size)
                found << Candidate {merge.id, chain->date, merge.log, chain->end, chain->digest,
                    true, chain->held, chain->members.mid(1)};
            continue;
        }
        const QString& log = merge.log;
        bool known = false;
        const qint64 end = Value(log, QStringLiteral("MergeFileDigestEnd")).toLongLong(&known);
        const QByteArray digest = Value(log, QStringLiteral("MergeFileDigest")).toLatin1();
        if (!known || end > size || digest.isEmpty())
            continue;
        // The length its file had as the merge began, which a merge that read
        // every line reached.
        bool measured = false;
        const qint64 length = Value(log, QStringLiteral("MergeFileLength")).toLongLong(&measured);
        found << Candidate {
            merge.id, merge.date, log, end, digest, !measured || end >= length, merge.held};
    }
    return found;
}

[[nodiscard]] MergeFileScan::EarlierParts partsOf(const QList<Candidate>& found)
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
[[nodiscard]] std::optional<qint64> countInReports(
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
    DBUtils::AddMissingColumn(
        study, QStringLiteral("Edits"), HeldColumn, QStringLiteral("INTEGER"));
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
    // The merges whose lines the file begins with and whose records the
    // study holds, latest first.
    struct Matched {
        const Candidate* candidate;
        qint64 records;
    };
    QList<Matched> matched;
    for (const Candidate& candidate : found) {
        if (read->digests.value(candidate.end) != candidate.digest)
            continue;
        qint64 records = candidate.held.toLongLong();
        if (candidate.held.isNull()) {
            records = 0;
            for (const qint32 id : QList<qint32> {candidate.id} + candidate.continued) {
                const std::optional<qint64> counted = countInReports(study, id, progress);
                if (!counted) {
                    if (stopped)
                        *stopped = true;
                    return std::nullopt;
                }
                records += *counted;
            }
        }
        // A merge whose records are gone (none read, or all deleted since)
        // adds nothing twice.
        if (records > 0)
            matched << Matched {&candidate, records};
    }
    // The merges of continuation files that a file merged whole through them
    // holds are in its part already.
    QSet<qint32> continuing;
    for (const Matched& each : std::as_const(matched))
        for (const qint32 id : each.candidate->continued)
            continuing.insert(id);
    matched.removeIf(
        [&continuing](const Matched& each) { return continuing.contains(each.candidate->id); });
    if (matched.isEmpty())
        return std::nullopt;
    // The one that read the most of the file, the latest of those.
    const Matched* widest = &matched.first();
    for (const Matched& each : matched)
        if (each.candidate->end > widest->candidate->end)
            widest = &each;
    const Candidate& latest = *widest->candidate;
    EarlierMerge earlier {latest.id, StudySql::DateOf(latest.date),
        Value(latest.log, QStringLiteral("MergeFileName")), 0, latest.whole,
        read->linesAfter.value(latest.end), Value(latest.log, QStringLiteral("ContinueFile")), 1,
        latest.end, latest.digest, read->linesBefore.value(latest.end)};
    // A continuation file that holds no line (made while the last line was
    // still being written, with nothing whole after the part) or is gone
    // holds none of the lines that follow: it is not named.
    // Nor is one merged to its end since: the part is whole.
    if (QFileInfo(earlier.continuation).size() == 0 || !latest.continued.isEmpty())
        earlier.continuation.clear();
    for (auto it = matched.crbegin(); it != matched.crend(); ++it) {
        const Candidate& candidate = *it->candidate;
        const qint64 from = std::min(MergeFrom(candidate.log), candidate.end);
        earlier.records += it->records;
        earlier.parts << MergedPart {candidate.id, StudySql::DateOf(candidate.date),
            Value(candidate.log, QStringLiteral("MergeFileName")), it->records, from, candidate.end,
            read->linesBefore.value(from, from == 0 ? 0 : -1)};
    }
    // How often the study holds each line up to the end: the merges that read
    // it, counted between every two places where one begins or ends.
    QList<qint64> places {0, latest.end};
    for (const MergedPart& part : std::as_const(earlier.parts))
        places << part.from << part.end;
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    earlier.times = -1;
    for (qsizetype i = 0; i + 1 < places.size(); ++i) {
        int reading = 0;
        for (const MergedPart& part : std::as_const(earlier.parts))
            reading += part.from <= places[i] && part.end >= places[i + 1] ? 1 : 0;
        earlier.times = earlier.times < 0 || earlier.times == reading ? reading : 0;
    }
    if (earlier.times < 0) // a part of nothing: as often as its merges read it
        earlier.times = int(earlier.parts.size());
    return earlier;
}

namespace {

[[nodiscard]] QString recordsText(const QLocale& locale, qint64 records)
{
    return locale.toString(records)
        + (records == 1 ? QStringLiteral(" record") : QStringLiteral(" records"));
}

// One merge among several of the lines a file begins with: how many of their
// records the study holds from it, and which merge it was.
[[nodiscard]] QString partText(const QLocale& locale, const QString& file, const MergedPart& part)
{
    const QString count = locale.toString(part.records) + QStringLiteral(" from ");
    const QString when = TypedDate::ShortText(part.date);
    const bool same = SameFile(part.mergedAs, file);
    if (part.from == 0)
        return count
            + (same ? QStringLiteral("its merge on ") + when
                    : QStringLiteral("the file ") + part.mergedAs + QStringLiteral(", merged on ")
                        + when);
    const QString lines = part.linesFrom >= 0
        ? QStringLiteral("its lines from line ") + locale.toString(part.linesFrom + 1)
            + QStringLiteral(" on")
        : QStringLiteral("the lines that follow a part merged before");
    return count + lines + QStringLiteral(", merged ")
        + (same ? QString() : QStringLiteral("as ") + part.mergedAs + QLatin1Char(' '))
        + QStringLiteral("on ") + when;
}

// The merges the records of a file's lines came by, the oldest first: two
// are named each; of more (a year of monthly extracts, each merged for the
// lines that follow the month before), the one of the file's first lines is
// named and the rest counted, so that the question stays a few lines long
// however many there were.
[[nodiscard]] QString mergesText(
    const QLocale& locale, const QString& file, const QList<MergedPart>& parts)
{
    if (parts.size() <= 2) {
        QStringList named;
        for (const MergedPart& part : parts)
            named << partText(locale, file, part);
        return named.join(QStringLiteral("; "));
    }
    qsizetype first = 0;
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (parts[i].from == 0) {
            first = i;
            break;
        }
    qint64 records = 0;
    QDate latest;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i == first)
            continue;
        records += parts[i].records;
        if (!latest.isValid() || parts[i].date > latest)
            latest = parts[i].date;
    }
    return partText(locale, file, parts[first]) + QStringLiteral("; ") + locale.toString(records)
        + QStringLiteral(" from ") + locale.toString(parts.size() - 1)
        + QStringLiteral(" more merges of its lines, the latest on ")
        + TypedDate::ShortText(latest);
}

// How often the lines are merged once more: "a second time" for lines held once.
[[nodiscard]] QString onceMore(int times)
{
    switch (times) {
    case 1:
        return QStringLiteral("a second time");
    case 2:
        return QStringLiteral("a third time");
    case 3:
        return QStringLiteral("a fourth time");
    default:
        return QStringLiteral("once more");
    }
}

} // namespace

QString Question(const QString& file, const EarlierMerge& earlier)
{
    const QLocale locale;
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
    // Every record of those lines the study holds, and the merges it came by
    // when they are not the same lines each time.
    const qsizetype merges = std::max<qsizetype>(1, earlier.parts.size());
    if (merges == 1) {
        text += QStringLiteral(": the study holds the ") + recordsText(locale, earlier.records)
            + QStringLiteral(" it gave.");
    } else if (earlier.times == merges) {
        text += QStringLiteral(": the study holds the ") + recordsText(locale, earlier.records)
            + QStringLiteral(" its %1 merges gave. It was merged %1 times in all.")
                  .arg(locale.toString(merges));
    } else {
        text += QStringLiteral(": the study holds ") + recordsText(locale, earlier.records)
            + (longer ? QStringLiteral(" of that part: ") : QStringLiteral(" of its lines: "))
            + mergesText(locale, file, earlier.parts) + QLatin1Char('.');
    }
    if (longer)
        text += QLatin1Char(' ') + locale.toString(earlier.linesAfter)
            + (earlier.linesAfter == 1 ? QStringLiteral(" line follows")
                                       : QStringLiteral(" lines follow"))
            + QStringLiteral(" the part merged before.");
    text += QStringLiteral("\r\nMerging it ")
        + (same || !longer ? QStringLiteral("again ") : QString()) + QStringLiteral("adds ")
        + (longer ? QStringLiteral("the records of that part") : QStringLiteral("these records"))
        + QLatin1Char(' ') + onceMore(earlier.times) + QLatin1Char('.');
    // The lines that follow may be held too, by another road: the
    // continuation file of a kept Cancel merged, for one.
    if (longer && earlier.heldAfter > 0) {
        text += QStringLiteral(" The study holds ")
            + (earlier.heldAfterExact ? QString() : QStringLiteral("about "))
            + locale.toString(earlier.heldAfter)
            + (earlier.heldAfter == 1 ? QStringLiteral(" record") : QStringLiteral(" records"))
            + QStringLiteral(" of the lines that follow as well, ");
        if (earlier.heldAfterFrom.isEmpty())
            text += QStringLiteral("merged another way");
        else
            text += RecordsHeld::ShareFrom(earlier.heldAfter, earlier.heldAfterAllFrom)
                + (SameFile(earlier.heldAfterFrom, file) ? QStringLiteral("its merge on ")
                                                         : QStringLiteral("the file ")
                            + earlier.heldAfterFrom + QStringLiteral(", merged on "))
                + TypedDate::ShortText(earlier.heldAfterOn);
        text += earlier.heldAfter == 1
            ? QStringLiteral(": merging it adds it a second time too.")
            : QStringLiteral(": merging them adds them a second time too.");
    }
    if (longer && earlier.correctedAfter > 0)
        text += QStringLiteral(
                    " Of the records of the lines that follow that the study does not hold, ")
            + (earlier.heldAfterExact ? QString() : QStringLiteral("about "))
            + locale.toString(earlier.correctedAfter)
            + (earlier.correctedAfter == 1
                    ? QStringLiteral(" shares its adverse event, drug and day with a record the "
                                     "study holds, but not its counts: a correction, merged "
                                     "beside it; every analysis adds both counts.")
                    : QStringLiteral(" share their adverse event, drug and day with records the "
                                     "study holds, but not their counts: corrections, merged "
                                     "beside them; every analysis adds both counts."));
    const QString newRecords = QStringLiteral(
        "New Records merges only the records of the lines that follow that the study does not "
        "hold yet.\r\nCancel merges nothing.");
    if (!earlier.restOffered() && earlier.newRecordsOffered())
        return text + QStringLiteral("\r\n\r\nWhole File merges the whole file")
            + (same ? QStringLiteral(" again") : QString()) + QStringLiteral(".\r\n") + newRecords;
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
    if (earlier.newRecordsOffered())
        return text + QStringLiteral("\r\n\r\nWhole File merges the whole file")
            + (same ? QStringLiteral(" again") : QString())
            + QStringLiteral(".\r\nLines That Follow merges only ") + following
            + QStringLiteral(", adding the records of them the study holds a second time.\r\n")
            + newRecords;
    return text + QStringLiteral("\r\n\r\nYes merges the whole file")
        + (same ? QStringLiteral(" again") : QString()) + QStringLiteral(".\r\nNo merges only ")
        + following + QStringLiteral(".\r\nCancel merges nothing.");
}

} // namespace MergeLog
