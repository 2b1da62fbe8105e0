// RecordsHeld: how many of an import file's records the study holds already,
// looked up for a sample of the file's lines (RecordSample) before anything
// is merged, so that a file the study holds most of is asked about whatever
// road its records came by: the same file again, a copy under any name, a
// cumulative extract whose earlier lines changed a little, the same lines in
// another order, or what is left of a file rewritten while it was merged.
//
// A sampled line is cut as the merge cuts it (MergeRecordCut, with the format
// the merge will use) and held when the study has a report of the same
// adverse event and drug (the rows their names find, as a merge finds them),
// the same day and the same two counts. Lines that are no records (a heading,
// a line the merge would leave over) count neither way. Repeats count: a
// record the file holds more often than the study holds it is held as often
// as the study holds it, the rest not, so that the records the study does not
// hold yet are always the file's records less those it holds.
//
// A record not held that shares its adverse event, drug and day (the same
// rows of its names) with a report of the study that no record of the file
// matches, but not that report's two counts, is a correction of it: one
// report of the study answers for one such record. Looked up with the held
// ones, from the same rows the look reads for them.
#pragma once

#include <QDate>
#include <QHash>
#include <QString>

struct sqlite3;
class RecordSample;
class clsMergeFormat;

namespace RecordsHeld {

struct Look {
    qint64 records = 0; // the file's records (estimated from the sample unless exact)
    qint64 held = 0;    // those the study holds (the same), repeats counted
    bool exact = false; // the sample held every distinct line of the file
    // The file's records are counted, not estimated: the sample held every
    // line, or every line it looked at was a record (they are then as many
    // as the file's lines).
    bool recordsCounted = false;
    int sampled = 0;     // the distinct lines looked up
    qint32 mostFrom = 0; // the edit-log row most held sampled records came by; 0 for none
    QString mergedAs;    // the file that merge read, when mostFrom is a merge; "" otherwise
    QDate mergedOn;      // the day of that merge
    // Of held, how many each merge gave (by its edit-log row; estimated as
    // held is).
    QHash<qint32, qint64> heldByMerge;
    // Of the records not held, those that correct a report of the study (the
    // same adverse event, drug and day, other counts); estimated as held is.
    qint64 corrected = 0;
    // Of each merge's reports (by its edit-log row), those whose adverse
    // event, drug and day a record of the file has, with their counts or
    // others; the rest are no longer in the file. Counted, not estimated:
    // of use only when the look is exact.
    QHash<qint32, qint64> inFileByMerge;

    // Whether the study holds most of the file's records: more than half.
    [[nodiscard]] bool most() const { return held > 0 && 2 * held > records; }
    // Whether every record held came by the merge mostFrom.
    [[nodiscard]] bool allFromOne() const
    {
        return mostFrom != 0 && heldByMerge.value(mostFrom) == held;
    }
};

// How the records held came by the one merge a question names: "from " for
// one record, "all of them from " where every one came by it, else "most of
// them from ".
[[nodiscard]] QString ShareFrom(qint64 held, bool allFromOne);

// Looks the sample's records up in the study. A study without its report
// index is read once through instead. DatabaseError when the study cannot be
// read.
[[nodiscard]] Look Find(sqlite3* study, const RecordSample& sample, const clsMergeFormat& format);

// What the study holds of the file's records, from which earlier file when
// the look can tell, and how they were counted: the opening of the questions.
[[nodiscard]] QString Statement(const QString& file, const Look& look);

// The question asked before a file the study holds most of is merged: how
// many of its records the study holds, from which earlier file when the look
// can tell, and that merging adds them a second time.
[[nodiscard]] QString Question(const QString& file, const Look& look);

} // namespace RecordsHeld
