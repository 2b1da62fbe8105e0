// MergeChain: merges finished through their continuation files.
#include "studydb/merge/MergeChain.h"

#include "studydb/merge/MergeLog.h"

namespace MergeChain {

namespace {

// WholeFileLines writes these keys and Finished reads them, so the two must stay identical.
const QString WholeDigestKey = QStringLiteral("ContinueWholeDigest");
const QString WholeEndKey = QStringLiteral("ContinueWholeEnd");

// The merge, after position `after` in logs, that read the file `file`; -1
// for none.
[[nodiscard]] qsizetype mergeOf(const QList<Logged>& logs, qsizetype after, const QString& file)
{
    // The search starts after `after`, so only later merges count (logs come oldest first), and
    // the earliest of them wins.
    for (qsizetype i = after + 1; i < logs.size(); ++i)
        if (MergeLog::SameFile(MergeLog::Value(logs[i].log, QStringLiteral("MergeFileName")), file))
            return i;
    return -1;
}

// Whether the merge read its file to the end: every record of it is stored,
// or went to the leftover file.
[[nodiscard]] bool completed(const QString& log)
{
    // A completed status alone is not enough: a merge that still names a continuation file stopped
    // early.
    return MergeLog::Value(log, QStringLiteral("Status"))
               .startsWith(QLatin1String("Merge completed"))
        && MergeLog::Value(log, QStringLiteral("ContinueFile")).isEmpty();
}

} // namespace

QStringList WholeFileLines(const QByteArray& digest, qint64 end)
{
    // With no digest or a negative end, no lines are written, so Finished will never start a chain
    // from that merge.
    if (digest.isEmpty() || end < 0)
        return {};
    return {WholeDigestKey + QLatin1Char('=') + QString::fromLatin1(digest),
        WholeEndKey + QLatin1Char('=') + QString::number(end)};
}

QList<Whole> Finished(const QList<Logged>& logs)
{
    QList<Whole> found;
    for (qsizetype i = 0; i < logs.size(); ++i) {
        const QString& log = logs[i].log;
        const QByteArray digest = MergeLog::Value(log, WholeDigestKey).toLatin1();
        bool known = false;
        const qint64 end = MergeLog::Value(log, WholeEndKey).toLongLong(&known);
        QString next = MergeLog::Value(log, QStringLiteral("ContinueFile"));
        // Every merge that has all three values starts its own chain, so a merge in the middle of
        // a chain may also head a shorter one.
        if (digest.isEmpty() || !known || next.isEmpty())
            continue;
        Whole whole {logs[i].id, {logs[i].id}, logs[i].date, logs[i].held, end, digest};
        bool finished = false;
        for (qsizetype at = i; !next.isEmpty();) {
            at = mergeOf(logs, at, next);
            if (at < 0)
                break;
            const Logged& merge = logs[at];
            whole.members << merge.id;
            whole.date = merge.date;
            // The held counts add up while all are known: 100 and then 40 give 140, but one Null
            // makes the sum Null.
            whole.held = whole.held.isNull() || merge.held.isNull()
                ? QVariant()
                : QVariant(whole.held.toLongLong() + merge.held.toLongLong());
            if (completed(merge.log)) {
                finished = true;
                break;
            }
            // An empty next ends the loop with finished still false, so a chain whose last merge
            // stopped without a continuation file is dropped.
            next = MergeLog::Value(merge.log, QStringLiteral("ContinueFile"));
        }
        if (finished)
            found << whole;
    }
    return found;
}

} // namespace MergeChain
