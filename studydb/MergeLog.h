// MergeLog: reading the merge log, the "Key=value" lines (CR LF between them)
// that every merge keeps in the Settings of its edit-log row, and what the log
// tells of the merges of a file before.
//
// A completed or kept merge ends its log with the digest of the lines it read
// (MergeFileDigest, ImportTextReader::Digest) and the offset after the last of
// them (MergeFileDigestEnd): the whole file for a completed merge, its first
// part for one that stopped early. A file whose lines up to that offset have
// that digest holds what that merge read, whatever its name.
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace MergeLog {

// The value of the line "key=..." of a merge log; "" when there is none.
QString Value(const QString& log, const QString& key);

// Whether two paths name the same file (the same canonical path while both
// exist, else the same absolute path).
bool SameFile(const QString& a, const QString& b);

// The latest merge into the study of what the file holds now.
struct EarlierMerge {
    qint32 batchID = 0;   // that merge's edit-log row
    QDate date;           // the day it was made
    QString mergedAs;     // the file name it merged
    qint64 records = 0;   // the records it gave that the study holds now
    bool whole = true;    // it read the file's every line (else its first part)
    QString continuation; // its continuation file; "" for none
    int times = 1;        // merges of this content whose records the study holds
};

// The latest merge into the study whose lines read are the file's lines as
// they are now (the whole file, or, for a file of the same name, its first
// part), among the merges whose records the study still holds; nullopt for
// none. A continuation file the merge log names and that has not been merged
// yet is nullopt without being read. DatabaseError when the study cannot be
// read.
[[nodiscard]] std::optional<EarlierMerge> EarlierMergeOf(
    const QSqlDatabase& study, const QString& file);

// The question asked before file is merged again: what the earlier merge
// gave, when, and that merging again adds it a second time.
QString Question(const QString& file, const EarlierMerge& earlier);

} // namespace MergeLog
