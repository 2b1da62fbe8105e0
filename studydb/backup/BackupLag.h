// BackupLag: what a study's backup lacks of the study, as their edit logs
// tell it, for the question asked when a study was not closed properly.
//
// The edit log's IDs are never reused, so the study's rows above the highest
// ID in the backup's log are what was logged after the backup was made: each
// merge (its file, its day, the records of it the study holds, or that it did
// not finish) and the records added, changed or deleted one at a time. The
// rows both logs hold tell the rest the logs keep: a merge the backup holds
// unfinished that the study ended since (finished, kept or undone at an
// opening), and the records of a merge the study holds fewer of than the
// backup (removed by a merge that replaced it, or by Delete Records). Changes
// the log does not keep (the selections, the settings) are not known here,
// and nothing is said of them.
#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace BackupLag {

// A merge the study logged after its backup was made.
struct Merge {
    QString file;         // the file it merged
    QDate date;           // the day it began
    qint64 records = -1;  // the records of it the study holds; -1 when not kept
    bool finished = true; // it ended (completed, cancelled or kept); else a crash stopped it
};

struct Lag {
    QList<Merge> merges; // the oldest first
    qint64 edits = 0;    // records added, changed or deleted one at a time
    // Merges the backup holds unfinished that the study ended since: records
    // as the backup holds them (-1 when not kept); finished true when the
    // study kept the merge, false when it undid it (its records removed).
    QList<Merge> ended;
    // Merges the study holds fewer records of than the backup: records the
    // number removed since.
    QList<Merge> lowered;
};

// What the study at studyPath logged after the backup at backupPath was made,
// into *lag. Both are opened for reading only. False, *lag empty, when either
// log cannot be read.
[[nodiscard]] bool Of(const QString& studyPath, const QString& backupPath, Lag* lag);

// The lag in a sentence: "The study's edit log records since then: the merge
// of /data/a.csv on 12/16/2026 (1,000,000 records); 2 records added, changed
// or deleted in Edit Records." or "The study's edit log records no merge and no
// edit since then." Up to three merges are named, the latest ones; the others
// are counted. A merge ended since is told as "the end of the merge of
// /data/b.csv begun on 12/16/2026, which the saved copy holds unfinished" (or
// "the undoing of the merge of ... (60 records), which ..."), records removed
// as "200 records of the merge of /data/a.csv on 12/15/2026 removed".
[[nodiscard]] QString Text(const Lag& lag);

// What a revert to the backup brings back besides undoing the lag, as a
// sentence for the question: "Yes brings back the merge the saved copy holds
// unfinished, and the opening then asks about it again." where the study ended
// such a merge since; "" otherwise.
[[nodiscard]] QString RevertText(const Lag& lag);

// The reports the backup at backupPath holds that the study at studyPath
// does not (a report the study holds with other values counts too): what a
// deletion of the backup would lose. Both are read as they lie, changing
// nothing; -1 when either cannot be read.
// progress, when given, is told the part done (0 to 1) as the reports are
// looked at, every one of them.
[[nodiscard]] qint64 ReportsOnlyIn(const QString& backupPath, const QString& studyPath,
    const std::function<void(double)>& progress = {});

} // namespace BackupLag
