// BenchStudy: generated studies for the benchmarks. Make() creates and opens
// an empty study file; Rows inserts adverse events, drugs, time windows,
// report dates and reports through prepared sqlite3 statements in one
// transaction, so filling a million reports takes seconds, not minutes.
// Every database failure is thrown as DatabaseError.
#pragma once

#include "studydb/SqliteStatement.h"

#include <QDate>
#include <QString>

#include <memory>

class clsDB32API;

namespace BenchStudy {

// Makes a new study at path with the program's own creation routine and opens
// it; null when it cannot be opened.
std::shared_ptr<clsDB32API> Make(const QString& path, const QString& title);

// Inserts rows into an open study inside one transaction, begun when made and
// ended by commit(); a Rows dropped before commit() leaves the transaction
// open for the caller to roll back.
class Rows {
public:
    explicit Rows(clsDB32API& db);

    void addAdverseEvent(qint64 id, const QString& name, bool selected);
    void addDrug(qint64 id, const QString& name, bool intra);
    // A window from 2001-01-01 to 2009-12-31, shown from its start.
    void addTimeWindow(qint64 drugID, bool inter);
    void addDate(qint64 id, const QDate& date);
    // A report whose original names and figures are its own ones.
    void addReport(qint64 drugID, qint64 aeID, qint64 dateID, double count, double atRisk);
    void commit();

private:
    sqlite3* handle;              // the study's connection
    SqliteStatement adverseEvent; // INSERT INTO AE
    SqliteStatement drug;         // INSERT INTO Drug
    SqliteStatement timeWindow;   // INSERT INTO TimeWindow
    SqliteStatement date;         // INSERT INTO SampleDate
    SqliteStatement report;       // INSERT INTO Report
};

} // namespace BenchStudy
