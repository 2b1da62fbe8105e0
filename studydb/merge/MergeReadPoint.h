// MergeReadPoint: how far a merge still running had read its file when it
// last committed records, kept in its merge log so that a merge a crash cut
// short is continued only from the content it read.
//
// At every commit of its records a merge writes three lines after the
// opening lines of its log: MergeReadDigest (ImportTextReader's digest of the
// file's lines from its first up to MergeReadEnd), MergeReadEnd (the offset
// after the last line read, the line of the last record committed) and
// MergeReadLines (how many lines that is). A merge that ends takes them out
// again as it writes its closing lines, so a log holds them only while its
// merge is unfinished (or was ended at an opening). A merge logged without
// them (by an earlier version) cannot be checked.
//
// The commit of a merge's last records, once it has read every line, adds
// MergeStoredAll=1: the study holds every record the merge was to store, and
// what is left of the merge (the removal of the merges it replaces, its end)
// can be finished at the next opening. The removal of the merges it replaces
// adds their log lines (ReplacedMerges, RecordsReplaced) in its own
// transaction, so that the log says whether their records are gone.
#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace MergeReadPoint {

struct Point {
    QByteArray digest;      // ImportTextReader::Digest of the lines read; "" when not known
    qint64 end = -1;        // the offset after them; -1 when not known
    qint64 lines = 0;       // how many lines they are
    bool storedAll = false; // every line was read and every record stored

    [[nodiscard]] bool known() const { return !digest.isEmpty() && end >= 0; }
};

// Writes the point into the log of the merge whose edit-log row is batchID:
// its opening lines `opening`, then the point's lines. Nothing for an
// unknown point (the lines were not read in order); `more` lines follow it.
// DatabaseError on failure.
void Note(const QSqlDatabase& study, qint32 batchID, const QString& opening, const Point& point,
    const QStringList& more = {});

// Takes the point out of the log again: its opening lines alone.
// DatabaseError on failure.
void Clear(const QSqlDatabase& study, qint32 batchID, const QString& opening);

// The point a merge log holds; an unknown one when it holds none.
[[nodiscard]] Point Of(const QString& log);

} // namespace MergeReadPoint
