// FilteredReports: the report records a filter takes, counted and then handed
// out in the export's order (adverse event and drug by name, then ID; report
// date; the order in which the reports were added), a few thousand at a time,
// so that the caller can tell progress and take a Cancel between any two
// pieces, whatever the size of the study.
//
// One ordered query over every record would sort them all before its first
// row, a step of tens of seconds in a study of millions with nothing told.
// Here the small tables (adverse events, drugs, report dates) are read first,
// each with the filter's conditions on it and in its order; the records are
// then counted through the report index "Key" alone, group by group of one
// adverse event, drug and date, and handed out pair by pair (one adverse event
// and one drug), each pair's records read through that index and ordered in
// memory. A pair of very many records is handed out date by date instead,
// each date's records in the order they were added, read from where the last
// piece stopped: no piece reads more than about its share, however the
// records fall into pairs. No statement stays open between two pieces, and no
// more than one pair of a moderate size is held at a time. Records whose
// adverse event, drug or date is missing are not taken, as the joined listing
// leaves them out.
//
// Every failure of the study is thrown as DatabaseError.
#pragma once

#include "studydb/LargerPageCache.h"
#include "studydb/RecordExportRow.h"
#include "studydb/RecordFilter.h"

#include <QByteArray>

#include <functional>
#include <limits>
#include <unordered_map>
#include <vector>

struct sqlite3;

class FilteredReports {
public:
    // Reads the adverse events, drugs and dates the filter takes.
    FilteredReports(sqlite3* db, const RecordFilter& filter);

    // Counts the next groups of records (each group is the records of one
    // adverse event, drug and date) until about `records` records of the
    // report index are passed; true once the count is whole.
    [[nodiscard]] bool countSome(int records);
    // The share of the report index the count has passed (0..1), each
    // adverse event taken as large as the next, each drug within it and each
    // date within that too, so that it moves however few they are.
    [[nodiscard]] double countedShare() const;
    // The records counted so far: all the filter takes once countSome answered
    // true.
    [[nodiscard]] qint64 counted() const { return total; }

    // Hands the next records to onRow, about `records` of them (the reads of
    // records the filter leaves out count too), in order; true once every
    // record is handed out. Only after the count is whole. An answer false
    // from onRow stops the walk for good (true is then answered). An exception
    // thrown by onRow passes through.
    [[nodiscard]] bool handOutSome(
        int records, const std::function<bool(const RecordExportRow&)>& onRow);

    // Pairs of more records than this are handed out date by date.
    static constexpr qint64 LargePair = 1 << 16;

private:
    struct Named {
        int rank = 0;    // place in the order of names (or dates)
        QByteArray text; // the stored UTF-8 text
        bool null = false;
    };
    struct Pair {
        qint64 ae;
        qint64 drug;
        qint64 records = 0;         // of them the filter takes
        std::vector<qint64> byDate; // a large pair's dates, handed out one by one
    };
    struct Record {
        int dateRank;
        qint64 dateID;
        qint64 id;
        double numAEs;
        double numAtRisk;
        bool complete;
    };
    // The row of a record of `pair`, to hand out.
    [[nodiscard]] RecordExportRow rowOf(const Pair& pair, const Record& record) const;
    // The last pair counted keeps its dates only when it is large.
    void dropSmallPairsDates();

    sqlite3* db;           // the study's connection
    LargerPageCache cache; // the records are read in the index's order, not the table's
    std::unordered_map<qint64, Named> aes;              // the adverse events taken, by ID
    std::unordered_map<qint64, Named> drugs;            // the drugs taken, by ID
    std::unordered_map<qint64, Named> dates;            // the report dates taken, by ID
    std::vector<qint64> everyAE;                        // every adverse event's ID, ascending
    std::vector<qint64> everyDrug;                      // every drug's ID, ascending
    std::vector<qint64> everyDate;                      // every report date's ID, ascending
    qint64 fromAE = std::numeric_limits<qint64>::min(); // the count goes on after this group
    qint64 fromDrug = std::numeric_limits<qint64>::min();
    qint64 fromDate = std::numeric_limits<qint64>::min();
    bool countDone = false;
    qint64 total = 0;         // records counted
    std::vector<Pair> pairs;  // the pairs with records taken, in order once counted
    size_t nextPair = 0;      // the pair whose records come next
    std::vector<Record> held; // its records, in order
    size_t nextHeld = 0;      // the next of them to hand out
    bool byDate = false;      // the pair under way is handed out date by date (Pair::byDate)
    size_t nextDate = 0;      // its date under way
    qint64 afterID = 0;       // the records of that date go on after this ID
    bool stopped = false;     // onRow answered false
};
