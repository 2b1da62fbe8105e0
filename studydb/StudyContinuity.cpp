// StudyContinuity: the still-the-study rule of a study file changed by another.
#include "studydb/StudyContinuity.h"

#include "platform/FileStamp.h"
#include "studydb/StudyLock.h"
#include "studydb/StudySql.h"

#include <QFile>
#include <QtEndian>

#include <sqlite3.h>

namespace {

// Long enough for another program's commit of a few rows to end.
constexpr int BusyWaitMs = 1000;

// Reads the identity and the high-water marks into marks; false when a
// statement fails (busy included). A database without the study's settings
// table is read as no study.
bool readRows(sqlite3* db, StudyContinuity::Marks& marks)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, StudySql::UniqueIdSql, -1, &stmt, nullptr) != SQLITE_OK) {
        marks.study = false;
        return sqlite3_errcode(db) == SQLITE_ERROR;
    }
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        marks.identity
            = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
                  .trimmed();
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return false;
    // A study made without an AUTOINCREMENT table has no such table: no marks.
    if (sqlite3_prepare_v2(
            db, "SELECT \"name\", \"seq\" FROM \"sqlite_sequence\"", -1, &stmt, nullptr)
        != SQLITE_OK)
        return sqlite3_errcode(db) == SQLITE_ERROR;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        marks.sequences.insert(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))),
            sqlite3_column_int64(stmt, 1));
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

} // namespace

namespace StudyContinuity {

quint32 ChangeCounterOf(const QByteArray& header)
{
    return header.size() >= 28 ? qFromBigEndian<quint32>(header.constData() + 24) : 0;
}

std::optional<Marks> OfConnection(sqlite3* study, const QByteArray& header)
{
    Marks marks;
    marks.changeCounter = ChangeCounterOf(header);
    if (!study || !readRows(study, marks))
        return std::nullopt;
    return marks;
}

std::optional<Marks> OfFile(const StudyLock& lock)
{
    const QString path = lock.lockedPath();
    if (path.isEmpty())
        return std::nullopt;
    sqlite3* db = nullptr;
    const auto close = [&db] { sqlite3_close_v2(db); };
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        close();
        return std::nullopt;
    }
    sqlite3_busy_timeout(db, BusyWaitMs);
    Marks marks;
    // One read transaction: the header is read while SQLite's shared lock
    // keeps every writer out, so counter and rows are of one state.
    bool read
        = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK && readRows(db, marks);
    if (read) {
        // The file opened is the one the lock holds, at the name it had.
        int moved = 0;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved);
        read = moved == 0 && FileStamp::OfName(path).sameFile(lock.stamp());
        marks.changeCounter = ChangeCounterOf(lock.header());
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    close();
    if (!read)
        return std::nullopt;
    return marks;
}

bool Continues(const Marks& seen, const Marks& now)
{
    if (!now.study || now.identity != seen.identity)
        return false;
    // The counter wraps after 2^32 writes: "back" is a step of less than half
    // the circle backwards.
    if (qint32(now.changeCounter - seen.changeCounter) < 0)
        return false;
    for (auto mark = seen.sequences.cbegin(); mark != seen.sequences.cend(); ++mark) {
        const auto found = now.sequences.constFind(mark.key());
        if (found == now.sequences.cend() || found.value() < mark.value())
            return false;
    }
    return true;
}

} // namespace StudyContinuity
