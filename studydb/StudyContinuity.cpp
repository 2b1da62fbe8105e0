// StudyContinuity: the still-the-study rule of a study file changed by another.
#include "studydb/StudyContinuity.h"

#include "platform/FileStamp.h"
#include "studydb/StudyLock.h"
#include "studydb/StudySql.h"
#include "studydb/backup/CommitMark.h"

#include <QFile>
#include <QtEndian>

#include <sqlite3.h>

namespace {

// Long enough for another program's commit of a few rows to end.
constexpr int BusyWaitMs = 1000;

// Reads the identity, the high-water marks and the commit mark into marks:
// SQLITE_OK, or the code of the statement that failed (busy included). A
// database without the study's settings table is read as no study.
[[nodiscard]] int readRows(sqlite3* db, StudyContinuity::Marks& marks)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, StudySql::UniqueIdSql, -1, &stmt, nullptr) != SQLITE_OK) {
        marks.study = false;
        const int failed = sqlite3_errcode(db);
        return failed == SQLITE_ERROR ? SQLITE_OK : failed;
    }
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        marks.identity
            = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
                  .trimmed();
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return rc;
    // A study made without an AUTOINCREMENT table has no such table: no marks.
    if (sqlite3_prepare_v2(
            db, "SELECT \"name\", \"seq\" FROM \"sqlite_sequence\"", -1, &stmt, nullptr)
        != SQLITE_OK) {
        const int failed = sqlite3_errcode(db);
        return failed == SQLITE_ERROR ? SQLITE_OK : failed;
    }
    const QString markName = QString::fromUtf8(CommitMark::MarkName);
    const QString openingName = QString::fromUtf8(CommitMark::OpeningName);
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const QString name
            = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        if (name == markName)
            marks.commitMark = sqlite3_column_int64(stmt, 1);
        else if (name == openingName)
            continue; // set by the opening, before the study's own connection reads it
        else
            marks.sequences.insert(name, sqlite3_column_int64(stmt, 1));
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Whether a failure of SQLite says the file is no sound database.
[[nodiscard]] bool damage(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

// Whether the header (its first 100 bytes) gives the database a length other
// than length. SQLite keeps the page count in the header, valid while the
// number beside it is the change counter: it then reads no page beyond it,
// and a sound file written through SQLite is exactly that long.
[[nodiscard]] bool lengthDisagrees(const QByteArray& header, qint64 length)
{
    if (header.size() < 100)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
    const quint32 counter = qFromBigEndian<quint32>(bytes + 24);
    const quint32 pages = qFromBigEndian<quint32>(bytes + 28);
    const quint32 validFor = qFromBigEndian<quint32>(bytes + 92);
    const quint32 sizeField = qFromBigEndian<quint16>(bytes + 16);
    const qint64 pageSize = sizeField == 1 ? 65536 : sizeField;
    if (validFor != counter || pages == 0 || pageSize < 512)
        return false;
    return qint64(pages) * pageSize != length;
}

// Opens path read-only on a connection of its own; null when it cannot.
[[nodiscard]] sqlite3* openReading(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, BusyWaitMs);
    return db;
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
    if (!study || readRows(study, marks) != SQLITE_OK)
        return std::nullopt;
    return marks;
}

FileMarks OfFile(const StudyLock& lock)
{
    FileMarks found;
    const QString path = lock.lockedPath();
    if (path.isEmpty())
        return found;
    sqlite3* db = openReading(path);
    if (!db)
        return found;
    Marks marks;
    // One read transaction: the header is read while SQLite's shared lock
    // keeps every writer out, so counter and rows are of one state.
    int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = readRows(db, marks);
    bool read = rc == SQLITE_OK;
    bool theLockedFile = false;
    QByteArray header;
    {
        // The file opened is the one the lock holds, at the name it had.
        int moved = 0;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved);
        theLockedFile = moved == 0 && FileStamp::OfName(path).sameFile(lock.stamp());
        header = lock.header(100);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    if (!theLockedFile)
        return found;
    if (!read) {
        found.damaged = damage(rc);
        return found;
    }
    if (marks.study && lengthDisagrees(header, lock.stamp().size)) {
        found.damaged = true;
        return found;
    }
    marks.changeCounter = ChangeCounterOf(header);
    found.marks = marks;
    return found;
}

std::optional<Marks> OfPath(const QString& path, QByteArray* header)
{
    sqlite3* db = openReading(path);
    if (!db)
        return std::nullopt;
    Marks marks;
    int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = readRows(db, marks);
    QByteArray bytes;
    if (rc == SQLITE_OK) {
        // Through SQLite's own descriptor of the file, within the read:
        // a descriptor of our own, closed, would drop the fcntl locks of
        // every connection of this process to the file.
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file
            && file->pMethods) {
            bytes.resize(100);
            if (file->pMethods->xRead(file, bytes.data(), int(bytes.size()), 0) != SQLITE_OK)
                bytes.clear();
        }
        marks.changeCounter = ChangeCounterOf(bytes);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK || bytes.isEmpty())
        return std::nullopt;
    if (header)
        *header = bytes;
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
    // The study's last commit left its mark: a copy taken before holds another.
    if (seen.commitMark && now.commitMark != seen.commitMark)
        return false;
    for (auto mark = seen.sequences.cbegin(); mark != seen.sequences.cend(); ++mark) {
        const auto found = now.sequences.constFind(mark.key());
        if (found == now.sequences.cend() || found.value() < mark.value())
            return false;
    }
    return true;
}

} // namespace StudyContinuity
