// BenchStudy: the inserts name every column the study's own import fills, so
// the generated rows look to the program like merged ones.
#include "BenchStudy.h"

#include "studydb/StudySql.h"
#include "studydb/clsDB32API.h"

namespace BenchStudy {

// Makes a new study file at path with the title, then loads it; the result is null when it cannot
// be loaded.
std::shared_ptr<clsDB32API> Make(const QString& path, const QString& title)
{
    auto db = std::make_shared<clsDB32API>();
    db->MakeVigitraxDatabase(path, 1.0f, title, QString(), QString());
    if (!db->LoadSite(path))
        return nullptr;
    return db;
}

// Prepares the inserts on the study's own connection and begins one transaction, so nothing the
// adds write is committed until commit.
Rows::Rows(clsDB32API& db)
    : handle(SqliteStatement::handleOf(db.connection())),
      adverseEvent(
          handle, "INSERT INTO AE (ID, Name, Selected, AliasedTo, BatchID) VALUES (?, ?, ?, ?, 0)"),
      drug(handle, "INSERT INTO Drug (ID, Name, Intra, AliasedTo, BatchID) VALUES (?, ?, ?, ?, 0)"),
      timeWindow(handle,
          "INSERT INTO TimeWindow (DrugID, AEID, StartDisplay, StartWindow, EndWindow, Inter)"
          " VALUES (?, 0, '2001-01-01', '2001-01-01', '2009-12-31', ?)"),
      date(handle, "INSERT INTO SampleDate (ID, Date, BatchID) VALUES (?, ?, 0)"),
      report(handle,
          "INSERT INTO Report (DrugID, AEID, SampleDateID, OrgDrugID, OrgAEID, Count, AtRisk,"
          " OrgCount, OrgAtRisk, FilePosition, BatchID) VALUES (?, ?, ?, ?, ?, ?, ?, '', '', 0, 0)")
{
    SqliteStatement::exec(handle, "BEGIN");
}

void Rows::addAdverseEvent(qint64 id, const QString& name, bool selected)
{
    adverseEvent.bind(1, id);
    adverseEvent.bind(2, name);
    adverseEvent.bind(3, qint64(selected));
    // The ID is given again as AliasedTo: each row is its own alias.
    adverseEvent.bind(4, id);
    adverseEvent.run();
}

void Rows::addDrug(qint64 id, const QString& name, bool intra)
{
    drug.bind(1, id);
    drug.bind(2, name);
    drug.bind(3, qint64(intra));
    drug.bind(4, id);
    drug.run();
}

void Rows::addTimeWindow(qint64 drugID, bool inter)
{
    // AEID is 0 and the window dates are fixed; only the drug and the inter flag vary.
    timeWindow.bind(1, drugID);
    timeWindow.bind(2, qint64(inter));
    timeWindow.run();
}

void Rows::addDate(qint64 id, const QDate& when)
{
    date.bind(1, id);
    date.bind(2, StudySql::DateText(when));
    date.run();
}

void Rows::addReport(qint64 drugID, qint64 aeID, qint64 dateID, double count, double atRisk)
{
    // The original IDs repeat the IDs; OrgCount, OrgAtRisk, FilePosition and BatchID take the
    // fixed values in the statement.
    report.bind(1, drugID);
    report.bind(2, aeID);
    report.bind(3, dateID);
    report.bind(4, drugID);
    report.bind(5, aeID);
    report.bind(6, count);
    report.bind(7, atRisk);
    report.run();
}

void Rows::commit()
{
    // Ends the transaction that the constructor began.
    SqliteStatement::exec(handle, "COMMIT");
}

} // namespace BenchStudy
