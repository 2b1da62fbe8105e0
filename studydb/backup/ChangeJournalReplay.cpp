// ChangeJournal: reading a journal back and applying its committed changes.
#include "studydb/backup/ChangeJournal.h"

#include "platform/ReadableFile.h"

#include <QFile>
#include <QHash>
#include <QList>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// Buffered reader over an open file that hands out the journal's encoded fields; every getter
// returns false when the file ends before the field is whole, and a frame cut off this way is told
// apart from a bad one by the callers.
class Reader {
public:
    explicit Reader(QFile& from) : in(from) { }

    // Fills at least one byte first, so an emptied buffer with unread file left behind is not
    // taken for the end.
    bool atEnd()
    {
        fill(1);
        return pos >= data.size();
    }
    // Bytes handed out since this reader was made: those dropped from the buffer plus the position
    // in it; anything read before construction, such as the header, is not counted.
    qint64 consumed() const { return done + pos; }
    bool byte(quint8& b)
    {
        if (!fill(1))
            return false;
        b = quint8(data[pos++]);
        return true;
    }
    // Base-128 integer, low seven bits first, the high bit saying another byte follows: 0xAC 0x02
    // gives 0x2C | 2 << 7 = 300. After ten bytes that all carry the high bit it fails.
    bool varint(quint64& v)
    {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            quint8 b;
            if (!byte(b))
                return false;
            v |= quint64(b & 0x7f) << shift;
            if (!(b & 0x80))
                return true;
        }
        return false;
    }
    bool signedInt(qint64& v)
    {
        quint64 u;
        if (!varint(u))
            return false;
        // Zigzag decoding, the low bit holding the sign: u = 4 gives 2, u = 3 gives 1 ^ -1 = -2.
        v = qint64(u >> 1) ^ -qint64(u & 1);
        return true;
    }
    bool bytes(QByteArray& out, qint64 n)
    {
        // A negative count is refused before any read.
        if (n < 0 || !fill(n))
            return false;
        out = data.mid(pos, n);
        pos += n;
        return true;
    }
    bool text(QByteArray& out)
    {
        quint64 n;
        // A length-prefixed string; lengths of 2^31 or more are refused, so the count passed on
        // stays far below what a QByteArray can hold.
        return varint(n) && n < (quint64(1) << 31) && bytes(out, qint64(n));
    }

private:
    // Drops what was consumed, adds it to done, then reads the shortfall or 1 MiB, whichever is
    // more: needing 8 with 3 left reads up to 1048576 bytes. A short file leaves what it gave in
    // the buffer and reports false.
    bool fill(qint64 n)
    {
        if (data.size() - pos >= n)
            return true;
        data = data.mid(pos);
        done += pos;
        pos = 0;
        const QByteArray more = in.read(std::max<qint64>(n - data.size(), 1 << 20));
        data += more;
        return data.size() >= n;
    }

    // Borrowed; the file must outlive the reader.
    QFile& in;
    // Unconsumed window of the file, starting at its byte done.
    QByteArray data;
    qint64 pos = 0;
    qint64 done = 0;
};

// A value read back, bound as it was recorded.
struct ReadValue {
    // 0 null, 1 integer, 2 integer bound as a real, 3 eight-byte real, 4 text, 5 blob; bindValue
    // binds any other as null.
    quint8 tag = 0;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;
};

// Reads the tag, then its payload. An unknown tag fails but stays in v.tag, which walk uses to
// tell a bad frame from a cut one.
bool readValue(Reader& r, ReadValue& v)
{
    if (!r.byte(v.tag))
        return false;
    switch (v.tag) {
    case 0:
        return true;
    case 1:
    case 2:
        return r.signedInt(v.integer);
    case 3: {
        QByteArray raw;
        if (!r.bytes(raw, 8))
            return false;
        // The eight bytes become the double as they stand, with no change of byte order.
        std::memcpy(&v.real, raw.constData(), 8);
        return true;
    }
    case 4:
    case 5:
        return r.text(v.bytes);
    default:
        return false;
    }
}

void bindValue(sqlite3_stmt* stmt, int i, const ReadValue& v)
{
    switch (v.tag) {
    case 1:
        sqlite3_bind_int64(stmt, i, v.integer);
        break;
    case 2:
        sqlite3_bind_double(stmt, i, double(v.integer));
        break;
    case 3:
        sqlite3_bind_double(stmt, i, v.real);
        break;
    case 4:
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the value may go once bound.
        sqlite3_bind_text(stmt, i, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
        break;
    case 5:
        sqlite3_bind_blob(stmt, i, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
        break;
    default:
        sqlite3_bind_null(stmt, i);
    }
}

QByteArray quoted(const QByteArray& name)
{
    // Inner quotes are doubled: a"b becomes "a""b".
    return '"' + QByteArray(name).replace("\"", "\"\"") + '"';
}

// Prepared statements of the replay, made per table as first needed, made
// again after a schema change.
class Replay {
public:
    explicit Replay(sqlite3* db) : db(db) { }
    ~Replay() { forget(); }

    // Finalizes every cached statement and drops the column cache, so statements made after a
    // schema change see its new columns.
    void forget()
    {
        for (sqlite3_stmt* s : std::as_const(statements))
            sqlite3_finalize(s);
        statements.clear();
        columns.clear();
    }

    // The table's columns; *aliased when its first-and-only key column is the
    // row number itself (INTEGER PRIMARY KEY), which then takes no "rowid".
    bool columnsOf(const QByteArray& table, QList<QByteArray>& names, bool& aliased)
    {
        if (auto found = columns.constFind(table); found != columns.constEnd()) {
            names = found->names;
            aliased = found->aliased;
            return true;
        }
        sqlite3_stmt* info = nullptr;
        // One row per column with its name, declared type and its place in the primary key (0 when
        // not in it).
        if (sqlite3_prepare_v2(db, "SELECT \"name\", \"type\", \"pk\" FROM pragma_table_info(?1)",
                -1, &info, nullptr)
            != SQLITE_OK)
            return false;
        sqlite3_bind_text(info, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
        Columns c;
        int keys = 0;
        bool integerKey = false;
        while (sqlite3_step(info) == SQLITE_ROW) {
            c.names << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(info, 0)));
            // integerKey follows the last key column seen and counts only when it is the sole one:
            // "id INTEGER PRIMARY KEY" is aliased, a two-column key or a type written "INT" is
            // not.
            if (sqlite3_column_int(info, 2) > 0) {
                ++keys;
                integerKey = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)))
                                 .toUpper()
                    == "INTEGER";
            }
        }
        sqlite3_finalize(info);
        // No columns means the table is not there.
        if (c.names.isEmpty())
            return false;
        c.aliased = keys == 1 && integerKey;
        columns.insert(table, c);
        names = c.names;
        aliased = c.aliased;
        return true;
    }

    // Cached by operation, table and value count, e.g. "It/3". The parameters are ?1 the old rowid
    // (the new one for an insert), ?2 the new rowid of an update, then the values from ?2 in an
    // insert and ?3 in an update. For a not-aliased table with columns a, b an update is SET rowid
    // = ?2, "a" = ?3, "b" = ?4 WHERE rowid = ?1.
    sqlite3_stmt* statement(char op, const QByteArray& table, int values)
    {
        const QByteArray key = op + table + '/' + QByteArray::number(values);
        if (auto found = statements.constFind(key); found != statements.constEnd())
            return *found;
        QList<QByteArray> names;
        bool aliased = false;
        // A delete needs no columns; any other change must carry one value per column, else the
        // backup's table differs.
        if (op != 'D' && (!columnsOf(table, names, aliased) || names.size() != values))
            return nullptr;
        QByteArray sql;
        if (op == 'D') {
            sql = "DELETE FROM \"main\"." + quoted(table) + " WHERE rowid = ?1";
        } else if (op == 'I') {
            // When aliased, the key column's own value carries the row number and ?1 stays unused.
            QByteArray list = aliased ? QByteArray() : QByteArray("rowid");
            QByteArray marks = aliased ? QByteArray() : QByteArray("?1");
            for (int i = 0; i < names.size(); ++i) {
                list += (list.isEmpty() ? "" : ", ") + quoted(names[i]);
                marks += (marks.isEmpty() ? "?" : ", ?") + QByteArray::number(i + 2);
            }
            sql = "INSERT INTO \"main\"." + quoted(table) + " (" + list + ") VALUES (" + marks
                + ")";
        } else {
            QByteArray set = aliased ? QByteArray() : QByteArray("rowid = ?2");
            for (int i = 0; i < names.size(); ++i)
                set += (set.isEmpty() ? "" : ", ") + quoted(names[i]) + " = ?"
                    + QByteArray::number(i + 3);
            sql = "UPDATE \"main\"." + quoted(table) + " SET " + set + " WHERE rowid = ?1";
        }
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return nullptr;
        statements.insert(key, stmt);
        return stmt;
    }

private:
    struct Columns {
        QList<QByteArray> names;
        bool aliased = false;
    };
    sqlite3* db;
    QHash<QByteArray, sqlite3_stmt*> statements;
    QHash<QByteArray, Columns> columns;
};

} // namespace

// Checks that the copy matches the journal's start, then replays its frames inside one
// transaction; a savepoint reopened at each commit frame lets the final step undo changes that
// follow the last commit. Any failure rolls back everything replayed.
bool ChangeJournal::Apply(
    const QString& path, sqlite3* copy, const std::function<void(double)>& progress, QString* why)
{
    auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    // The file opened is the one looked at: a FIFO put at the name would hold
    // the closing for good, and a link leads to a file the journal never was.
    QFile in;
    QString unread;
    if (!ReadableFile::Open(in, path, &unread, QIODevice::NotOpen, NamedBy::Program))
        return fail(
            QStringLiteral("the record of the changes %1 cannot be read: %2").arg(path, unread));
    // File size, used only to turn bytes read into a progress fraction.
    const qint64 size = in.size();
    if (!HeaderOf(in).record)
        return fail(QStringLiteral("the record of the changes %1 is damaged").arg(path));
    Reader r(in);
    quint8 tag = 0;
    QByteArray numbering;
    // The first frame must be 'B' with the numbering the study had when the journal began.
    if (!r.byte(tag) || tag != 'B' || !r.text(numbering))
        return fail(QStringLiteral("the record of the changes %1 is damaged").arg(path));
    if (Numbering(copy) != numbering)
        return fail(QStringLiteral("the backup does not hold the study as the record of its "
                                   "changes began"));

    // What was recorded and triggers and foreign keys did is in the record:
    // they do not act again.
    int triggersWere = 1;
    // Passing -1 only reads the current trigger setting into triggersWere.
    sqlite3_db_config(copy, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &triggersWere);
    sqlite3_db_config(copy, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_exec(copy, "PRAGMA foreign_keys = OFF", nullptr, nullptr, nullptr);
    // A non-null dummy pointer, so the deleter runs on every return and puts the trigger setting
    // back.
    const auto restore = std::unique_ptr<void, std::function<void(void*)>>(
        reinterpret_cast<void*>(1), [copy, triggersWere](void*) {
            sqlite3_db_config(copy, SQLITE_DBCONFIG_ENABLE_TRIGGER, triggersWere, nullptr);
        });
    // vx_commit marks the point of the last commit; the first one stands before any frame.
    if (sqlite3_exec(copy, "BEGIN; SAVEPOINT vx_commit", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(QString::fromUtf8(sqlite3_errmsg(copy)));
    // Rolls back the whole transaction, so a failed replay leaves nothing of the journal in the
    // copy.
    auto abandon = [copy, &fail](const QString& reason) {
        sqlite3_exec(copy, "ROLLBACK", nullptr, nullptr, nullptr);
        return fail(reason);
    };

    Replay replay(copy);
    QHash<quint64, QByteArray> tableNames;
    QList<ReadValue> values;
    qint64 frames = 0;
    const QString damaged = QStringLiteral("the record of the changes %1 is damaged").arg(path);
    const QString mismatch = QStringLiteral("the backup does not hold the study the record of its "
                                            "changes was made from (%1)");
    while (!r.atEnd()) {
        if (!r.byte(tag))
            return abandon(damaged);
        // Reported every 65536 frames; size > 0 keeps an empty file from dividing by zero.
        if (progress && ++frames % 65536 == 0 && size > 0)
            progress(double(r.consumed()) / double(size));
        if (tag == 'C') {
            // Releasing folds the committed frames into the transaction; the new savepoint marks
            // this commit.
            if (sqlite3_exec(
                    copy, "RELEASE vx_commit; SAVEPOINT vx_commit", nullptr, nullptr, nullptr)
                != SQLITE_OK)
                return abandon(QString::fromUtf8(sqlite3_errmsg(copy)));
            continue;
        }
        if (tag == 'E') {
            // The seal: a mark, what was committed after it follows.
            quint8 length = 0;
            QByteArray owner, end;
            // The seal: a one-byte length, that many owner bytes, then the end text, which must
            // match exactly.
            if (!r.byte(length) || !r.bytes(owner, length)
                || !r.bytes(end, qint64(sizeof EndText - 1)) || end != EndText)
                return abandon(damaged);
            continue;
        }
        if (tag == 'T') {
            quint64 id;
            QByteArray name;
            if (!r.varint(id) || !r.text(name))
                return abandon(damaged);
            // Later frames name tables by this id; a repeated id replaces the name.
            tableNames.insert(id, name);
            continue;
        }
        if (tag == 'S') {
            QByteArray sql;
            if (!r.text(sql))
                return abandon(damaged);
            // A schema change that failed when it was made (a column there
            // already, an index gone) fails again here: that is no mismatch.
            replay.forget();
            // Forgotten before running, so no statement prepared against the old schema stays
            // cached.
            sqlite3_exec(copy, sql.constData(), nullptr, nullptr, nullptr);
            continue;
        }
        if (tag != 'I' && tag != 'U' && tag != 'D')
            return abandon(damaged);
        quint64 id;
        qint64 oldRowid = 0, newRowid = 0;
        // A change frame may only name a table declared by an earlier 'T'.
        if (!r.varint(id) || !tableNames.contains(id))
            return abandon(damaged);
        const QByteArray table = tableNames.value(id);
        // An insert carries only the new rowid, a delete only the old one, an update the old then
        // the new.
        if ((tag != 'I' && !r.signedInt(oldRowid)) || (tag != 'D' && !r.signedInt(newRowid)))
            return abandon(damaged);
        values.clear();
        if (tag != 'D') {
            quint64 count;
            // More than 32767 values is taken as damage.
            if (!r.varint(count) || count > 32767)
                return abandon(damaged);
            for (quint64 i = 0; i < count; ++i) {
                ReadValue v;
                if (!readValue(r, v))
                    return abandon(damaged);
                values << v;
            }
        }
        sqlite3_stmt* stmt = replay.statement(char(tag), table, int(values.size()));
        // Null when the table is missing, has another number of columns or the statement fails to
        // prepare.
        if (!stmt)
            return abandon(
                mismatch.arg(QStringLiteral("its table %1 differs").arg(QString::fromUtf8(table))));
        if (tag == 'I') {
            sqlite3_bind_int64(stmt, 1, newRowid);
            for (int i = 0; i < values.size(); ++i)
                bindValue(stmt, i + 2, values[i]);
        } else {
            sqlite3_bind_int64(stmt, 1, oldRowid);
            if (tag == 'U') {
                sqlite3_bind_int64(stmt, 2, newRowid);
                for (int i = 0; i < values.size(); ++i)
                    bindValue(stmt, i + 3, values[i]);
            }
        }
        const int rc = sqlite3_step(stmt);
        // Reset and cleared so the cached statement starts the next frame with no values left from
        // this one.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc != SQLITE_DONE) {
            // The extended result code is masked to its primary code.
            if ((rc & 0xff) == SQLITE_CONSTRAINT)
                return abandon(mismatch.arg(
                    QStringLiteral("a row of %1 it adds is there already or is refused")
                        .arg(QString::fromUtf8(table))));
            return abandon(QString::fromUtf8(sqlite3_errmsg(copy)));
        }
        // An update or delete must touch exactly one row; none means the backup lacks it.
        if (tag != 'I' && sqlite3_changes(copy) != 1)
            return abandon(mismatch.arg(
                QStringLiteral("a row of %1 it %2 is missing")
                    .arg(QString::fromUtf8(table),
                        tag == 'U' ? QStringLiteral("changes") : QStringLiteral("deletes"))));
    }
    // What follows the last commit was never committed.
    replay.forget();
    if (sqlite3_exec(
            copy, "ROLLBACK TO vx_commit; RELEASE vx_commit; COMMIT", nullptr, nullptr, nullptr)
        != SQLITE_OK)
        return abandon(QString::fromUtf8(sqlite3_errmsg(copy)));
    if (progress)
        progress(1);
    return true;
}

namespace {

// What walking a record's frames found.
enum class Frames {
    Whole,    // every frame whole
    CutShort, // a frame ends with the file
    Damaged,  // a frame no record holds
};

// Walks the frames after the header, each read whole and none applied; *last
// is the tag of the last frame.
Frames walk(Reader& r, qsizetype endTextSize, quint8* last)
{
    quint8 tag = 0;
    QByteArray text;
    // A file ending right after the header is cut short, not damaged.
    if (!r.byte(tag))
        return Frames::CutShort;
    if (tag != 'B')
        return Frames::Damaged;
    if (!r.text(text))
        return Frames::CutShort;
    *last = tag;
    while (!r.atEnd()) {
        if (!r.byte(tag))
            return Frames::CutShort;
        quint64 number = 0;
        qint64 rowid = 0;
        bool whole = true;
        switch (tag) {
        case 'C':
            break;
        case 'E': {
            quint8 length = 0;
            // text serves only as scratch here; the owner and end text are read whole, not
            // compared.
            whole = r.byte(length) && r.bytes(text, length) && r.bytes(text, endTextSize);
            break;
        }
        case 'T':
            whole = r.varint(number) && r.text(text);
            break;
        case 'S':
            whole = r.text(text);
            break;
        case 'D':
            whole = r.varint(number) && r.signedInt(rowid);
            break;
        case 'I':
        case 'U': {
            // number holds the table id and then the value count; rowid is scratch, read twice for
            // an update.
            whole = r.varint(number) && (tag == 'I' || r.signedInt(rowid)) && r.signedInt(rowid)
                && r.varint(number);
            if (whole && number > 32767)
                return Frames::Damaged;
            for (quint64 i = 0; whole && i < number; ++i) {
                ReadValue v;
                whole = readValue(r, v);
                // Failing on an unknown tag is damage; failing inside a known one means the file
                // ended.
                if (!whole && v.tag > 5)
                    return Frames::Damaged;
            }
            break;
        }
        default:
            return Frames::Damaged;
        }
        // last changes only after a frame is read whole.
        if (!whole)
            return Frames::CutShort;
        *last = tag;
    }
    return Frames::Whole;
}

} // namespace

// Opens the journal, checks its header, whether it was closed whole for this backup, and every
// frame; the order decides which fault is told when several apply.
bool ChangeJournal::Usable(const QString& path, const QByteArray& backupID, QString* why)
{
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    QFile in;
    QString unread;
    if (!ReadableFile::Open(in, path, &unread, QIODevice::NotOpen, NamedBy::Program))
        return fail(unread);
    const Header header = HeaderOf(in);
    if (!header.record)
        return fail(QStringLiteral("it is damaged"));
    // Empty when closed whole, NotClosedWhole() when only that is wrong, other text for other
    // faults.
    const QString notWhole = closedWholeFault(in, backupID);
    // A record closed whole is read to its end; one that was not is read all
    // the same, so that a damage in it is told before its not being whole.
    if (!notWhole.isEmpty() && notWhole != NotClosedWhole())
        return fail(notWhole);
    // The header is read again so the reader starts at the first frame.
    if (!in.seek(0) || !HeaderOf(in).record)
        return fail(QStringLiteral("it is damaged"));
    Reader r(in);
    quint8 last = 0;
    const bool closedWhole = notWhole.isEmpty();
    switch (walk(r, qsizetype(sizeof EndText - 1), &last)) {
    case Frames::Whole:
        // A record closed whole ends with its last commit, or the seal after it.
        if (closedWhole && last != 'C' && last != 'E')
            return fail(QStringLiteral("it is cut short"));
        break;
    case Frames::CutShort:
        return fail(QStringLiteral("it is cut short"));
    case Frames::Damaged:
        return fail(QStringLiteral("it is damaged"));
    }
    // A versioned header marked Broken says some change was never written, however whole the
    // frames.
    if (header.versioned && header.state == Broken)
        return fail(QStringLiteral("not every change made while the study was open could be "
                                   "written to it"));
    // Frames are fine but the record was not closed whole; that is told last.
    if (!closedWhole)
        return fail(notWhole);
    return true;
}
