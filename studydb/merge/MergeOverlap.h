// MergeOverlap: which earlier merges a file holds most of, and the question
// asked before such a file, or one most of whose records the study holds, is
// merged.
//
// Every merge keeps a sketch of the lines it stored (LineSketch) in the column
// LineSketch of its edit-log row; the read before a merge looks each of the
// file's lines up in the sketches of the merges whose records the study still
// holds (MergeFileScan), and a merge more than half of whose sketch the file
// holds is one the file holds most of, whatever share of the file its lines
// are: a cumulative extract holds the earlier one whole. A merge logged
// before sketches were kept is known by the records look instead
// (RecordsHeld): the file holds most of it when the sampled records the study
// holds by it are more than half of the records it holds.
//
// The column is added to a study that lacks it at its next merge; a study of
// an earlier version reads it as a merge without a sketch.
#pragma once

#include "import/MergeFileScan.h"
#include "studydb/merge/RecordsHeld.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

class LineSketch;

namespace MergeOverlap {

// Gives the merge log its column of line sketches, when the study lacks it.
// DatabaseError when the study cannot be changed.
void KeepSketches(const QSqlDatabase& study);

// Stores the sketch of the merge of the log row batchID (KeepSketches made
// the column). DatabaseError on failure.
void SetSketch(const QSqlDatabase& study, qint32 batchID, const LineSketch& sketch);

// The sketches of the merges whose records the study holds, for the read
// before a merge. DatabaseError when the study cannot be read.
[[nodiscard]] MergeFileScan::Sketches Sketches(const QSqlDatabase& study);

// An earlier merge the file holds most of.
struct Merge {
    qint32 batchID = 0; // its edit-log row
    QString file;       // the file it merged
    QDate date;         // the day it was made
    qint64 records = 0; // its records the study holds
};

// The merges whose records the study holds and that the file holds most of,
// by the read before the merge (its sketch hashes found) and the records
// look of its sample, oldest first. DatabaseError when the study cannot be
// read.
[[nodiscard]] QList<Merge> MostHeld(
    const QSqlDatabase& study, const MergeFileScan::Result& read, const RecordsHeld::Look& look);

// Whether the file is asked about: the study holds most of its records, or
// it holds most of an earlier merge's.
[[nodiscard]] inline bool Asked(const RecordsHeld::Look& look, const QList<Merge>& held)
{
    return look.most() || !held.isEmpty();
}

// Of the records of the merges the file holds most of, those that are no
// longer in it (withdrawn): the file has no record of their adverse event,
// drug and day, with their counts or others. Counted only when the look held
// every line of the file; 0 otherwise.
[[nodiscard]] qint64 Withdrawn(const RecordsHeld::Look& look, const QList<Merge>& held);

// The question's text: what the study holds of the file and which earlier
// merges the file holds most of, then what each answer adds or removes: the
// file in place of those merges' records (only when there are such merges),
// only the records the study does not hold yet, the whole file, nothing.
// Records of the file that correct reports of the study (RecordsHeld) are
// counted, and so are the reports withdrawn since (Withdrawn): New Records
// keeps both counts of a corrected report and the withdrawn reports, Replace
// takes the file's in their place.
// lines: the lines the read counted that may be records (RecordSample::
// lines()), -1 when not known; where the sample found them all records, the
// file's records are told as counted, not as "about" so many.
[[nodiscard]] QString Question(const QString& file, const RecordsHeld::Look& look,
    const QList<Merge>& held, qint64 lines = -1);

} // namespace MergeOverlap
