// clsDB32API: the report records of an analysis run's data file.
//
// The rows are ranked and sorted in memory (SortedReports); the one ordered
// query stays as WriteDataByQuery, the reference this is tested against.
#include "studydb/clsDB32API.h"

#include "studydb/SortedReports.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudyWriteFailure.h"

#include <sqlite3.h>

qint64 clsDB32API::WriteData(
    const WriteDataSelection& selection, const std::function<void(const WriteDataRow&)>& onRow)
{
    if (!hasOpenStudy())
        return 0;
    const SortedReports reports
        = SortedReports::Read(SqliteStatement::handleOf(studyConnection()), selection);
    std::vector<SortedReports::Row> rows;
    WriteDataRow row;
    for (std::size_t i = 0; i < reports.pieceCount(); ++i) {
        reports.piece(i, rows);
        for (const SortedReports::Row& report : rows) {
            row.AEID = report.AEID;
            row.DrugID = report.DrugID;
            row.Date = reports.dates()[report.date];
            row.NumAEs = report.NumAEs;
            row.NumRisk = report.NumRisk;
            onRow(row);
        }
    }
    return qint64(reports.size());
}

QString clsDB32API::StudyFileToRead(
    const QString& action, const QString& nothingDone, FileStamp* stamp) const
{
    if (!hasOpenStudy())
        return QString();
    sqlite3* db = SqliteStatement::handleOf(studyConnection());
    if (intTransactionDepth > 0 || !sqlite3_get_autocommit(db))
        return QString();
    // The full path the connection opened, whatever the current folder is now.
    const char* name = sqlite3_db_filename(db, "main");
    const QString file = name ? QString::fromUtf8(name) : QString();
    // The name may now lead to another file, or to this one with another
    // content (studyConnection looked): a reader by the name would read that.
    if (!lock.stillAt(file))
        throw DatabaseError(notTheStudyText(action, nothingDone), StudyWriteFailure::NotTheStudy);
    *stamp = lock.stamp();
    return file;
}

QString clsDB32API::StudyFileToRead(
    const QString& action, const QString& nothingDone, StudyContinuity::Snapshot* held) const
{
    const QString file = StudyFileToRead(action, nothingDone, &held->stamp);
    held->header.clear();
    held->marks.reset();
    if (file.isEmpty())
        return file;
    // Read by a connection of the reader's kind; kept only when the file was
    // still as stamped once they were read.
    held->marks = StudyContinuity::OfPath(file, &held->header);
    if (!lock.stamp().untouchedAs(held->stamp))
        held->marks.reset();
    return file;
}
