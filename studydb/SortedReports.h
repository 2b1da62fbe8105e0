// SortedReports: the report records of an analysis run's data file, read from
// the study and put in the file's order in memory.
//
// One query that joins the reports with their names and orders them by name
// spends most of its time sorting names row by row. Here three small ordered
// queries rank each selected adverse event, drug and report date once (so the
// study's collation of names, NameCollation, still decides their order; each
// connection of the reader's own registers it), the reports are
// read in parts of their ID range (one connection and thread to a part), each
// report gets a key made of its three ranks, and each part is sorted on its
// own thread. The parts are merged as the rows are handed out, again in
// pieces that can be taken on several threads at once. Reports equal in all
// three ranks keep the order in which they were added (their ID order), which
// is the last sort key of the query.
//
// Failures of the study's queries are thrown as DatabaseError.
#pragma once

#include "platform/FileStamp.h"
#include "studydb/StudyContinuity.h"
#include "studydb/WriteDataSelection.h"

#include <QDate>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

struct sqlite3;

class SortedReports {
public:
    // One report, as the data file writes it.
    struct Row {
        qint32 AEID = 0;    // the adverse event's ID
        qint32 DrugID = 0;  // the drug's ID
        quint32 date = 0;   // the report date: its index in dates()
        double NumAEs = 0;  // "# of AEs"
        double NumRisk = 0; // "# at Risk"
    };

    // Reads through one open connection, on the calling thread.
    [[nodiscard]] static SortedReports Read(sqlite3* db, const WriteDataSelection& selection);
    // Reads the study file through read-only connections of its own, in
    // `threads` parts at once. Touches nothing of the caller's, so it may run
    // on any thread; it sees what the study's connection has committed.
    // pieceRows: the rows of a piece (0: a size that suits writing them out).
    // stamp: the study's file as the study has it open
    // (clsDB32API::StudyFileToRead). Each connection makes sure the file it
    // opened by the name is that one, unchanged, and the read is refused when
    // it was written meanwhile: a DatabaseError numbered
    // StudyWriteFailure::NotTheStudy that says which. A file only touched
    // meanwhile (its time set) goes on: the same file, of the same length,
    // whose SQLite header (every commit through SQLite changes it) and whose
    // study marks (identity, commit mark, row numbering: StudyContinuity) are
    // still those read before the read began.
    [[nodiscard]] static SortedReports ReadFile(const QString& path,
        const StudyContinuity::Snapshot& held, const WriteDataSelection& selection,
        unsigned threads, std::size_t pieceRows = 0);
    // The same with the stamp alone: every change of the file meanwhile,
    // a touch included, refuses the read.
    [[nodiscard]] static SortedReports ReadFile(const QString& path, const FileStamp& stamp,
        const WriteDataSelection& selection, unsigned threads, std::size_t pieceRows = 0);

    SortedReports(SortedReports&&) noexcept;
    SortedReports& operator=(SortedReports&&) noexcept;
    ~SortedReports();

    // The number of rows.
    [[nodiscard]] std::size_t size() const;
    // The distinct report dates of the selection, in order; Row::date indexes it.
    [[nodiscard]] const std::vector<QDate>& dates() const;
    // The rows in order come in this many pieces of a bounded size; pieces
    // may be taken on different threads at once.
    [[nodiscard]] std::size_t pieceCount() const;
    // The rows of piece `index` (rows is replaced).
    void piece(std::size_t index, std::vector<Row>& rows) const;

    class Impl;

private:
    explicit SortedReports(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl; // the ranks and the sorted parts
};
