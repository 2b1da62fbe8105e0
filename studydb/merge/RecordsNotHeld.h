// RecordsNotHeld: the study's records as a merge that stores only the records
// the study does not hold yet finds them, record by record.
//
// A record is held when the study has a report of the same adverse event and
// drug (the rows their names find, as a merge finds them), the same day and
// the same two counts, as RecordsHeld looks them up. Repeats count: each of
// the study's reports answers for one line of the file, so a record the file
// holds more often than the study is stored as often as the difference.
//
// A record not held is stored beside a held one when the study has a report
// of its adverse event, drug and day (other counts) that no line of the file
// takes: a correction of that report, one report answering for one such
// line, counted whatever order the lines come in (a line that takes a report
// a correction was told beside hands it to another of the day, or it is
// told no more).
//
// The reports are read once, as the merge begins, into a hash table of 64-bit
// hashes of their records (open addressing, one hash a slot, a third to two
// thirds of the table taken), a report a line takes marked in its slot: the
// upper half of a hash is that of the record's adverse event, drug and day,
// which chooses its slot, so that a line's look-up reads one slot, or a few
// side by side (the reports of its day among them), where the merge's
// other work has left little of the table in the processor's cache (a binary
// search would read twenty-odd places all over it). 12 to 24 bytes a report
// while the merge runs (134 MB for ten million), and 8 more while they are
// read (214 MB at most for ten million). Two records whose hashes are alike
// (a chance of about 10^-7 in a study of ten million records, and of 5 *
// 10^-10 for each other count of a record's day) would be taken for each
// other. Up to two billion reports (a slot's index within the upper half).
#pragma once

#include "import/MergeLineCutter.h"
#include "studydb/BatchAddState.h"

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

struct sqlite3;

class RecordsNotHeld {
public:
    // Told the share of the reports read (0..1) every few thousand; false
    // stops the read.
    using Progress = std::function<bool(double done)>;

    // Reads the study's reports. stopped is set when progress stopped the
    // read (what was read is then of no use). DatabaseError when the study
    // cannot be read.
    RecordsNotHeld(sqlite3* study, const Progress& progress, bool& stopped);

    // Whether the record, its names and day found in names (the batch's, so
    // that a name the merge added is known too), is one to store: true when
    // the study holds it no more; false takes one of the study's reports of
    // it, which then answers for no other line.
    [[nodiscard]] bool notHeld(const BatchAddState& names, const MergeLineCutter::Record& record);

    // The lines found held so far.
    [[nodiscard]] qint64 held() const { return found; }
    // The lines found not held so far that are stored beside a report of
    // their day no line takes: corrections.
    [[nodiscard]] qint64 besideHeld() const { return beside; }
    // The study's reports read.
    [[nodiscard]] qint64 reports() const { return read; }

private:
    // The row a name finds, by its text as met: most lines repeat names.
    [[nodiscard]] bool rowOf(const BatchNames& names, QHash<QString, BatchNamedRow>& met,
        const QString& name, BatchNamedRow& row);

    // Marks a report of the record's day, from its home slot, that no line
    // takes or corrects as corrected; false when there is none.
    bool markCorrected(size_t home, quint64 record);

    // The slot a hash is looked for from: its leading bits.
    [[nodiscard]] size_t slotOf(quint64 key) const { return size_t(key >> shift); }

    // A record's hash for each report of the study, a report a line took
    // marked as such, the rest empty; a power of two in size.
    std::vector<quint64> table;
    int shift = 63;                                     // 64 less the bits of a slot's index
    qint64 read = 0;                                    // the study's reports read
    QHash<QString, BatchNamedRow> adverseEvents, drugs; // the rows of names met
    qint64 found = 0;                                   // lines found held
    qint64 beside = 0;                                  // stored beside a report of their day
};
