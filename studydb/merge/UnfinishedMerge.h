// UnfinishedMerge: a merge cut short, as the study's next opening finds it
// (StudyMerge::UnfinishedMerges) and ends it.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// A merge that a crash or a failure cut short: its log has no Status line,
// or adverse events and drugs it added are still pending.
struct UnfinishedMerge {
    qint32 batchID = 0;           // the merge's edit-log row
    QString importFile;           // from its log; "" when not recorded
    qint64 importFileLength = -1; // from its log; -1 when not recorded
    qint32 recordsMerged = 0;     // its records in the study
    qint64 lastFilePosition = -1; // FilePosition of its last record; -1 for none
    QByteArray readDigest;        // the digest of what it read by its last commit; "" unknown
    qint64 readEnd = -1;          // the offset after what it read; -1 unknown
    qint64 linesRead = 0;         // the lines it read
    // It had read every line and stored every record (its last commit
    // said so): what is left is the removal of the merges it replaces, if
    // any, and its end, which FinishUnfinishedMerge makes.
    bool storedAll = false;
    // The merges it was made in place of, by edit-log row; none for a
    // merge of another road.
    QList<qint32> replaces;
    bool replacedRemoved = false; // their records were removed already
    qint64 replacedRecords = 0;   // the records of theirs the study holds now
    QString replacedFile;         // the file the latest of them merged
    QDate replacedOn;             // the day it was merged
    // The import file now against what the merge read (LookAtImportFile).
    enum class File {
        NotLooked, // not looked at yet
        Same,      // it still begins with the lines the merge read
        Changed,   // it holds other lines now
        Missing,   // it is not there, or cannot be read
        Unchecked  // the merge's log keeps nothing to check it by (an earlier version)
    };
    File file = File::NotLooked;
    // Whether the look at the import file reads it: the file is there,
    // and the merge's log keeps a digest to check it by.
    [[nodiscard]] bool fileToRead() const;
    qint64 resumeAt = -1; // where the lines it did not reach begin; -1 when none remain
    QDate heldByLater;    // the day of a later merge that holds those lines; null for none
};
