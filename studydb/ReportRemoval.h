// ReportRemoval: deleting many report records at the cost of those records,
// with progress told all along.
//
// The reports are walked in steps of IDs, so that a run of IDs (the reports a
// merge added, which follow each other) is read alone and progress is told
// between steps, with no statement open. Inside a step the chosen reports are
// deleted in the order of the report index "Key": its entries are then
// removed page after page, not at random all over an index of the whole
// study, which is what most of a deletion costs. The reports of one batch in a
// study without that index (a large merge drops it while it adds its records)
// go in one pass of the table instead, with nothing read out of it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QVariantList>

#include <functional>

struct sqlite3;

namespace ReportRemoval {

// Told the share of the walk done (0..1), before the first step and every
// thousand reports read or deleted; false stops the walk. It rises while a
// step's reports are read (by the IDs read) as well as while they are
// deleted, so the gauge moves from the start however large a step.
using Progress = std::function<bool(double done)>;

struct Removed {
    qint64 records = 0;            // reports deleted
    QHash<qint32, qint64> byBatch; // of them, how many each BatchID had
    QSet<qint64> dates;            // the SampleDateIDs they had
    bool stopped = false;          // progress stopped the walk before its end
};

// Of `dates`, those that no report among the IDs up to `upTo` has. The
// reports are read in steps of IDs until every date is met, progress told
// between steps (false stops: stopped is then set, the answer empty).
[[nodiscard]] QSet<qint64> Unused(
    sqlite3* db, QSet<qint64> dates, qint64 upTo, const Progress& progress, bool& stopped);

// The highest report ID the study holds; 0 for none.
[[nodiscard]] qint64 HighestID(sqlite3* db);

// Deletes the reports `chosen` selects among the IDs above `above` and up to
// `upTo`. chosen is a SELECT of "ID", "AEID", "DrugID", "SampleDateID" and
// "BatchID" of "Report" whose parameters ?1 and ?2 bound one step of IDs
// (above ?1, up to ?2) and whose further parameters take `values` (texts and
// integers), in order. Runs in the caller's transaction: a walk that progress
// stopped has deleted part of the reports, which the caller rolls back.
// DatabaseError on failure.
[[nodiscard]] Removed Remove(sqlite3* db, const QByteArray& chosen, const QVariantList& values,
    qint64 above, qint64 upTo, const Progress& progress);

// Deletes the reports of the batch batchID among the IDs above `above` and up
// to `upTo`: as Remove does with a SELECT of that batch in a study with the
// report index; in one without it, by one statement for every thousand IDs
// or so, progress told before each: the table is walked once, in the order
// of the IDs, inside SQLite, and Removed's dates are left empty (the batch's
// own dates are known by their BatchID). The transaction and failures as
// Remove.
[[nodiscard]] Removed RemoveBatch(
    sqlite3* db, qint32 batchID, qint64 above, qint64 upTo, const Progress& progress);

} // namespace ReportRemoval
