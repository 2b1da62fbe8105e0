// RecordsNotHeld: the study's records as a merge that stores only the records
// the study does not hold yet finds them, record by record.
//
// A record is held when the study has a report of the same adverse event and
// drug (the rows their names find, as a merge finds them), the same day and
// the same two counts, as RecordsHeld looks them up. Repeats count: each of
// the study's reports answers for one line of the file, so a record the file
// holds more often than the study is stored as often as the difference.
//
// The reports are read once, as the merge begins, into an array of 64-bit
// hashes of their records, in ascending order, with a bit each that a line of
// the file has taken it, and a directory of where the hashes of each value of
// their leading bits begin (one entry for every eight to sixteen reports, so
// that it stays in the processor's cache): a line's look-up reads one
// directory entry and the hashes of its bucket, which lie side by side, not
// the twenty-odd places all over the array of a binary search. 8 bytes a
// report and a little more (85 MB for ten million). Two records whose hashes
// are alike (a chance of about 10^-7 in a study of ten million records) would
// be taken for each other.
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
    bool notHeld(const BatchAddState& names, const MergeLineCutter::Record& record);

    // The lines found held so far.
    qint64 held() const { return found; }
    // The study's reports read.
    qint64 reports() const { return qint64(keys.size()); }

private:
    // The row a name finds, by its text as met: most lines repeat names.
    bool rowOf(const BatchNames& names, QHash<QString, BatchNamedRow>& met, const QString& name,
        BatchNamedRow& row);

    // The bucket of a hash: its leading bits.
    size_t bucketOf(quint64 key) const { return bits == 0 ? 0 : size_t(key >> (64 - bits)); }

    std::vector<quint64> keys; // the hashes of the study's records, in ascending order
    std::vector<bool> taken;   // by keys' index: a line of the file took that report
    // keys' index where each bucket begins, and keys' size last (a study
    // holds far fewer than 2^32 reports).
    std::vector<quint32> buckets;
    int bits = 0;                                       // the leading bits that name a bucket
    QHash<QString, BatchNamedRow> adverseEvents, drugs; // the rows of names met
    qint64 found = 0;                                   // lines found held
};
