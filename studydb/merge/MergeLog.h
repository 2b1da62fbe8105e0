// MergeLog: reading the merge log, the "Key=value" lines (CR LF between them)
// that every merge keeps in the Settings of its edit-log row, and what the log
// tells of the merges of a file before.
//
// A completed or kept merge ends its log with the digest of the lines it read
// (MergeFileDigest, ImportTextReader::Digest) and the offset after the last of
// them (MergeFileDigestEnd): the whole file for a completed merge, its first
// part for one that stopped early. A file whose lines up to that offset have
// that digest begins with what that merge read, whatever its name and however
// many lines follow (a report file that grew and was saved anew): merging it
// adds those records again.
//
// Beside its log, the merge's row keeps in the column RecordsHeld how many of
// its records the study holds: set when the merge records its end, and
// lowered by the study itself (a trigger) for every report deleted since, by
// any means. Merges logged before the column came (a study from an earlier
// version gets it at its next merge) have none there; their records are
// counted in the reports when asked.
#pragma once

#include "import/FileAnswers.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

namespace MergeFileScan {
struct Result;
}

namespace MergeLog {

// The value of the line "key=..." of a merge log; "" when there is none.
[[nodiscard]] QString Value(const QString& log, const QString& key);

// Whether two paths name the same file (the same canonical path while both
// exist, else the same absolute path).
[[nodiscard]] bool SameFile(const QString& a, const QString& b);

// A merge of lines the file begins with, whose records the study holds.
struct MergedPart {
    qint32 batchID = 0;    // its edit-log row
    QDate date;            // the day it was made
    QString mergedAs;      // the file name it merged
    qint64 records = 0;    // the records it gave that the study holds now
    qint64 from = 0;       // the offset of the first line it read as a record
    qint64 end = 0;        // the offset after the lines it read
    qint64 linesFrom = -1; // the file's lines before `from`; -1 when the read does not know
};

// The latest merge into the study of what the file begins with, and every
// merge of the lines of that part.
struct EarlierMerge {
    qint32 batchID = 0; // that merge's edit-log row
    QDate date;         // the day it was made
    QString mergedAs;   // the file name it merged
    // The records of the lines of that part the study holds, from every merge
    // of them (parts): the same lines merged twice are held twice.
    qint64 records = 0;
    bool whole = true;     // it read its file's every line (else it stopped before its end)
    qint64 linesAfter = 0; // the lines of the file asked about after what it read
    QString continuation;  // its continuation file, when it holds anything; "" for none
    // How often the study holds each line of that part, when that is the same
    // for all of them (the same lines merged `times` times); 0 when it is not.
    int times = 1;
    qint64 end = 0;         // the offset after the part it read, in the file asked about
    QByteArray digest;      // the digest of that part
    qint64 linesBefore = 0; // the lines of that part
    // The records of the lines after that part the study holds as well, by
    // another road (its continuation file merged, for one), looked up for
    // those lines alone; when they are most of those lines, merging only them
    // is not offered.
    qint64 heldAfter = 0;
    bool heldAfterExact = true;    // heldAfter is counted, not estimated from a sample
    QString heldAfterFrom {};      // the file most of them came from; "" when not known
    bool heldAfterAllFrom = false; // every one of them came from that file
    QDate heldAfterOn {};          // the day that file was merged
    // Of the records of the lines after that part the study does not hold,
    // those that share their adverse event, drug and day with a record it
    // holds, but not its counts: corrections (RecordsHeld), which merging
    // them keeps beside the earlier counts.
    qint64 correctedAfter = 0;
    // Every merge of the lines of that part whose records the study holds,
    // the oldest first; the latest merge alone when empty.
    QList<MergedPart> parts {};

    // Whether only the lines after the part merged before may be merged: there
    // are such lines, and the study does not hold most of their records.
    [[nodiscard]] bool restOffered() const { return linesAfter > 0 && 2 * heldAfter <= linesAfter; }
    // Whether the records of the lines after that part the study does not
    // hold yet may be merged alone: it holds some of them, not all.
    [[nodiscard]] bool newRecordsOffered() const
    {
        return linesAfter > 0 && heldAfter > 0 && heldAfter < linesAfter;
    }
};

// Gives the merge log its count of the records each merge holds, when the
// study lacks it: the column and the trigger that keeps it. DatabaseError
// when the study cannot be changed.
void KeepRecordCounts(const QSqlDatabase& study);

// Records that the merge of the log row batchID ended holding `records`
// (KeepRecordCounts made the column). DatabaseError on failure.
void SetRecordsHeld(const QSqlDatabase& study, qint32 batchID, qint64 records);

// A deletion of many reports leaves the trigger out and keeps the counts
// itself: PauseRecordCounts drops the trigger (true when the study had it,
// which KeepRecordCounts then makes again in the same transaction), and
// LowerRecordsHeld lowers each merge's count by the reports deleted of it
// (BatchID, number), as the trigger does one report at a time. DatabaseError
// on failure.
[[nodiscard]] bool PauseRecordCounts(const QSqlDatabase& study);
void LowerRecordsHeld(const QSqlDatabase& study, const QHash<qint32, qint64>& deleted);

// The log line of a merge that began after a part of its file merged before:
// the offset of the first line it read as a record, so that a merge cut short
// before its first record is continued from there, never from the file's
// first line. MergeFrom answers it; 0 for a merge of the whole file.
[[nodiscard]] QString MergeFromLine(qint64 offset);
[[nodiscard]] qint64 MergeFrom(const QString& log);

// The log line that bounds a merge's reports: every report a merge adds has
// an ID above the highest the study held as it began, so its reports are
// found, counted and removed among the IDs above it.
[[nodiscard]] QString ReportsAboveLine(qint64 highestID);
// That bound, from a merge's log; 0 (every report) for a log written without it.
[[nodiscard]] qint64 ReportsAbove(const QString& log);

// Told how far a count of an earlier merge's records in the reports is
// (0..1); false stops the count. Only merges logged without their count are
// counted so, in steps of a few tens of milliseconds with no statement open
// between them.
using CountProgress = std::function<bool(double done)>;

// Whether the file is a continuation file a merge made and no merge has read
// yet: it is merged without a question. DatabaseError when the study cannot
// be read.
[[nodiscard]] bool UnmergedContinuation(const QSqlDatabase& study, const QString& file);

// The log of the latest merge that names `file` as its continuation file and
// whose log holds the line key=...; "" for none. DatabaseError when the study
// cannot be read.
[[nodiscard]] QString LogNaming(const QSqlDatabase& study, const QString& file,
    const QString& key = QStringLiteral("ContinueFile"));

// What held for the file that the continuation file `file` continues: the
// answers the latest merge log that names it as its continuation file keeps
// (FileAnswers), with that merge's file in `continues`; empty when no log
// names it so, or keeps none. DatabaseError when the study cannot be read.
[[nodiscard]] FileAnswers AnswersFor(const QSqlDatabase& study, const QString& file);

// The digests of the lines earlier merges read, by the offset after the last
// of them (MergeFileScan::EarlierParts), that the file may begin with: none
// for a file no merge may have read the first part of as it is now (so that
// it need not be read), or for a continuation file the merge log names and
// that has not been merged yet. DatabaseError when the study cannot be read.
[[nodiscard]] QMultiHash<qint64, QByteArray> EarlierParts(
    const QSqlDatabase& study, const QString& file);

// The latest merge into the study whose lines read the file begins with, as
// it is now (the whole file, or its first part, whatever the names), among
// the merges whose records the study still holds, the one that read the most
// of it; nullopt for none. Its parts are every such merge, each line of the
// file counted as often as the merges that read it as a record (a merge of
// the lines that follow a part merged before read only those). The
// digests and the lines after them come from `read`, the read made before the
// merge with the file's EarlierParts, or from a read of the file made here
// when it is null. A continuation file the merge log names and that has not
// been merged yet is nullopt without being read. The records each merge holds
// come from the merge log; those of a merge logged without its count are
// counted in the reports, told to progress, and a count it stops sets
// *stopped and gives nullopt. DatabaseError when the study cannot be read.
[[nodiscard]] std::optional<EarlierMerge> EarlierMergeOf(const QSqlDatabase& study,
    const QString& file, const MergeFileScan::Result* read = nullptr,
    const CountProgress& progress = {}, bool* stopped = nullptr);

// The question asked before file is merged again: the file the earlier merge
// read and when, every record of those lines the study holds and the merges
// they came by (of more than two, the one of the file's first lines named and
// the rest counted), how many lines of this file follow what it read and how many
// of their records the study holds already, and that merging adds those
// records once more. With lines after that part (EarlierMerge::restOffered)
// it is asked with Yes (the whole file), No (only the lines that follow) and
// Cancel (nothing); else with Yes and No. Where the study holds some of the
// records of the lines that follow, not all (EarlierMerge::newRecordsOffered),
// the answers are named: Whole File, Lines That Follow (when offered), New
// Records (only the records of the lines that follow the study does not hold
// yet) and Cancel.
[[nodiscard]] QString Question(const QString& file, const EarlierMerge& earlier);

} // namespace MergeLog
