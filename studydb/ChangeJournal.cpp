// ChangeJournal: recording the connection's changes, and applying them again.
#define SQLITE_ENABLE_PREUPDATE_HOOK
#include "studydb/ChangeJournal.h"

#include "platform/FileErrors.h"
#include "platform/FileLayer.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The opening bytes of every record file. Apply compares them without the array's terminating NUL.
const char Magic[] = "VXJ1\n";
// Frames waiting in memory are written once they pass this size.
constexpr qsizetype SpillBytes = 1 << 20;

// Seven bits per byte, lowest first, with the high bit set on every byte but the last. For
// example, 300 is written as 0xAC 0x02.
void putVarint(QByteArray& out, quint64 v)
{
    while (v >= 0x80) {
        out.append(char(v | 0x80));
        v >>= 7;
    }
    out.append(char(v));
}

// Zigzag before the varint, so small negatives stay short: 0→0, -1→1, 1→2, -2→3.
void putSigned(QByteArray& out, qint64 v)
{
    putVarint(out, (quint64(v) << 1) ^ quint64(v >> 63));
}

// A varint length followed by the raw bytes; Reader::text reads it back.
void putText(QByteArray& out, QByteArrayView text)
{
    putVarint(out, quint64(text.size()));
    out.append(text.data(), text.size());
}

// A double that is a whole number an integer holds exactly goes as that
// integer: counts are whole numbers mostly, and short that way.
void putDouble(QByteArray& out, double v)
{
    // Below 2^53 every whole number is exact in a double. Negative zero is excluded because as an
    // integer it would lose its sign. Tag 2 tells bindValue to bind it back as a double.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9007199254740992.0
        && !(v == 0 && std::signbit(v))) {
        out.append(char(2));
        putSigned(out, qint64(v));
        return;
    }
    // Tag 3 carries the eight bytes of the double as they lie in memory.
    out.append(char(3));
    char bytes[8];
    std::memcpy(bytes, &v, 8);
    out.append(bytes, 8);
}

// Value tags: 0 NULL, 1 integer, 2 or 3 real, 4 text, 5 blob. readValue and bindValue follow the
// same numbering.
void putValue(QByteArray& out, sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out.append(char(1));
        putSigned(out, sqlite3_value_int64(v));
        break;
    case SQLITE_FLOAT:
        putDouble(out, sqlite3_value_double(v));
        break;
    case SQLITE_TEXT:
        out.append(char(4));
        putText(out,
            QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                sqlite3_value_bytes(v)));
        break;
    case SQLITE_BLOB:
        out.append(char(5));
        putText(out,
            QByteArrayView(
                static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
        break;
    default:
        out.append(char(0));
    }
}

// The first word of a statement's text, upper-cased, from *at on; *at moves
// past it. Blanks and comments before it are skipped.
QByteArray word(const char* sql, const char** at)
{
    const char* p = *at;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
        if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n')
                ++p;
            continue;
        }
        if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            p = end ? end + 2 : p + std::strlen(p);
            continue;
        }
        break;
    }
    QByteArray w;
    // A quoted name comes back without its quotes and lower-cased. Savepoint names are compared
    // case-insensitively anyway.
    if (*p == '"' || *p == '[' || *p == '`' || *p == '\'') {
        const char close = *p == '[' ? ']' : *p;
        ++p;
        while (*p && *p != close)
            w.append(*p++);
        if (*p)
            ++p;
        *at = p;
        return w.toLower();
    }
    // A bare word is letters, digits and underscores, upper-cased. It is empty when the next
    // character is none of these, as at the end of the text.
    while (*p && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_'))
        w.append(*p++);
    *at = p;
    Q_UNUSED(sql);
    return w.toUpper();
}

// ---- reading ----------------------------------------------------------------

class Reader {
public:
    // Reads the record file through a buffer refilled in chunks of at least 1 MiB. Every read
    // answers false when the file ends first, and Apply takes that as damage.
    explicit Reader(QFile& from) : in(from) { }

    bool atEnd()
    {
        // End of data means not even one more byte could be read.
        fill(1);
        return pos >= data.size();
    }
    // Bytes read so far from the start of the file; Apply's progress is this over the file size.
    qint64 consumed() const { return done + pos; }
    bool byte(quint8& b)
    {
        if (!fill(1))
            return false;
        b = quint8(data[pos++]);
        return true;
    }
    bool varint(quint64& v)
    {
        v = 0;
        // At most ten bytes are read, with shifts 0 to 63. A value still continuing after that is
        // refused.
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
        // Undoes putSigned's zigzag: u = 3 gives 1 ^ -1 = -2.
        v = qint64(u >> 1) ^ -qint64(u & 1);
        return true;
    }
    bool bytes(QByteArray& out, qint64 n)
    {
        if (n < 0 || !fill(n))
            return false;
        out = data.mid(pos, n);
        pos += n;
        return true;
    }
    bool text(QByteArray& out)
    {
        quint64 n;
        // Lengths of 2^31 or more count as damage. A broken length then asks for no huge read, and
        // every text fits the int size the bind calls take.
        return varint(n) && n < (quint64(1) << 31) && bytes(out, qint64(n));
    }

private:
    bool fill(qint64 n)
    {
        // Enough is buffered already, so nothing is read.
        if (data.size() - pos >= n)
            return true;
        // Consumed bytes are dropped and added to done, so consumed() stays a file offset.
        data = data.mid(pos);
        done += pos;
        pos = 0;
        // Reads the shortfall or 1 MiB, whichever is more.
        const QByteArray more = in.read(std::max<qint64>(n - data.size(), 1 << 20));
        data += more;
        return data.size() >= n;
    }

    QFile& in;
    QByteArray data;
    qint64 pos = 0;
    qint64 done = 0;
};

// A value read back, bound as it was recorded.
struct ReadValue {
    quint8 tag = 0;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;
};

// Any tag other than 0 to 5 fails, which Apply reports as damage.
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

// Tag 2 was a whole-number double and is bound as a double again, so the column gets a real as it
// had when recorded.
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
    // Quotes inside the name are doubled, as SQL identifiers need.
    return '"' + QByteArray(name).replace("\"", "\"\"") + '"';
}

// The study's row numbering: its sqlite_sequence rows of tables, as lines.
QByteArray numberingOf(sqlite3* db)
{
    // One "name=seq" line per sqlite_sequence row of an existing table, sorted by name. Apply
    // compares these lines to tell whether a backup is the study as it was when recording began.
    QByteArray lines;
    sqlite3_stmt* stmt = nullptr;
    // A study with no sqlite_sequence table cannot prepare this, and gives empty lines.
    if (sqlite3_prepare_v2(db,
            "SELECT \"name\", \"seq\" FROM \"main\".\"sqlite_sequence\" WHERE \"name\" IN "
            "(SELECT \"name\" FROM \"main\".\"sqlite_master\" WHERE \"type\" = 'table') "
            "ORDER BY \"name\"",
            -1, &stmt, nullptr)
        != SQLITE_OK)
        return lines;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        lines += QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) + '='
            + QByteArray::number(sqlite3_column_int64(stmt, 1)) + '\n';
    sqlite3_finalize(stmt);
    return lines;
}

// Prepared statements of the replay, made per table as first needed, made
// again after a schema change.
class Replay {
public:
    // Turns each recorded frame into a statement on the copy. Statements are cached under op,
    // table and value count until forget() drops them.
    explicit Replay(sqlite3* db) : db(db) { }
    ~Replay() { forget(); }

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
        // Columns are read once per table until forget().
        if (auto found = columns.constFind(table); found != columns.constEnd()) {
            names = found->names;
            aliased = found->aliased;
            return true;
        }
        sqlite3_stmt* info = nullptr;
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
            if (sqlite3_column_int(info, 2) > 0) {
                ++keys;
                // Only the last key column's type is kept, which is enough because it decides only
                // when there is exactly one key.
                integerKey = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)))
                                 .toUpper()
                    == "INTEGER";
            }
        }
        sqlite3_finalize(info);
        if (c.names.isEmpty())
            return false;
        // For example, "ID INTEGER PRIMARY KEY": the ID column is the row number, so statements
        // set it as a column and name no separate rowid.
        c.aliased = keys == 1 && integerKey;
        columns.insert(table, c);
        names = c.names;
        aliased = c.aliased;
        return true;
    }

    sqlite3_stmt* statement(char op, const QByteArray& table, int values)
    {
        const QByteArray key = op + table + '/' + QByteArray::number(values);
        if (auto found = statements.constFind(key); found != statements.constEnd())
            return *found;
        QList<QByteArray> names;
        bool aliased = false;
        // An insert or update must carry exactly one value per column of the table. Anything else
        // answers nullptr, which Apply reports as a differing table. A delete needs only the row
        // number.
        if (op != 'D' && (!columnsOf(table, names, aliased) || names.size() != values))
            return nullptr;
        QByteArray sql;
        if (op == 'D') {
            // Parameter ?1 is always the recorded old row number.
            sql = "DELETE FROM \"main\"." + quoted(table) + " WHERE rowid = ?1";
        } else if (op == 'I') {
            // ?1 is the new row number, then column i is ?(i+2). For two columns a and b this
            // gives (rowid, "a", "b") VALUES (?1, ?2, ?3). An aliased table omits rowid but keeps
            // the same numbering.
            QByteArray list = aliased ? QByteArray() : QByteArray("rowid");
            QByteArray marks = aliased ? QByteArray() : QByteArray("?1");
            for (int i = 0; i < names.size(); ++i) {
                list += (list.isEmpty() ? "" : ", ") + quoted(names[i]);
                marks += (marks.isEmpty() ? "?" : ", ?") + QByteArray::number(i + 2);
            }
            sql = "INSERT INTO \"main\"." + quoted(table) + " (" + list + ") VALUES (" + marks
                + ")";
        } else {
            // ?1 finds the row by its old number, ?2 gives its new number unless aliased, and
            // column i is ?(i+3).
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

ChangeJournal::~ChangeJournal()
{
    // Unhooks the connection and deletes the record file.
    Stop();
}

// Starts a new record: it removes a regular file left at path, creates the file exclusively,
// writes the header with the study's numbering at once, and only then hooks the connection. On
// failure, why gets the reason and nothing is hooked.
bool ChangeJournal::Start(sqlite3* connection, const QString& path, QString* why)
{
    Stop();
    const QByteArray name = QFile::encodeName(path);
    struct stat info { };
    // Only a regular file is removed. A link or directory at the name stays, and the O_EXCL open
    // below then fails rather than follow or reuse it.
    if (::lstat(name.constData(), &info) == 0 && S_ISREG(info.st_mode))
        ::unlink(name.constData());
    // A nonzero code from FileLayer::Injected fails the start as that error would.
    if (const int injected = FileLayer::Injected("create", path)) {
        if (why)
            *why = FileErrors::Text(injected);
        return false;
    }
    const int opened = ::open(name.constData(),
        O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (opened < 0) {
        if (why)
            *why = FileErrors::Text(errno);
        return false;
    }
    fd = opened;
    file = path;
    db = connection;
    // Header: the magic bytes, a 'B', then the numbering text Apply checks the backup against.
    buffer = QByteArray(Magic);
    buffer.append('B');
    putText(buffer, numberingOf(db));
    written = 0;
    if (!flush()) {
        if (why)
            *why = broken;
        Stop();
        return false;
    }
    // settled is the end of everything up to the last commit marker, the point a rollback returns
    // to. beforeCommit is the settled point before the commit under way.
    settled = beforeCommit = written;
    committing = false;
    broken.clear();
    changedOutside = false;
    commits = 0;
    tables.clear();
    nextTable = 0;
    statementAt = written;
    statementRows = false;
    savepoints.clear();
    // The preupdate hook records each changed row. The statement trace sees savepoints, rollbacks
    // and schema changes.
    sqlite3_preupdate_hook(db, &ChangeJournal::preupdate, this);
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &ChangeJournal::traced, this);
    return true;
}

void ChangeJournal::Stop()
{
    // Unhooking comes first, so no callback reaches the journal once it is stopped.
    if (db) {
        sqlite3_preupdate_hook(db, nullptr, nullptr);
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        db = nullptr;
    }
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
        // Only the file this journal made: a link put at its name since is
        // left as it is.
        struct stat info { };
        const QByteArray name = QFile::encodeName(file);
        if (::lstat(name.constData(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(name.constData());
    }
    // Frames still buffered are dropped unwritten along with the file.
    buffer.clear();
    file.clear();
}

void ChangeJournal::fail(const QString& why)
{
    // The first failure's reason is kept. Every recording call returns early once broken is set.
    if (broken.isEmpty())
        broken = why;
    buffer.clear();
}

bool ChangeJournal::flush()
{
    if (!broken.isEmpty())
        return false;
    if (const int injected = FileLayer::Injected("append", file)) {
        fail(FileErrors::Text(injected));
        return false;
    }
    const char* p = buffer.constData();
    qsizetype left = buffer.size();
    // Partial writes are continued and EINTR retried. A write of zero bytes is reported as a full
    // disk.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            fail(FileErrors::Text(n < 0 ? errno : ENOSPC));
            return false;
        }
        p += n;
        left -= n;
        written += n;
    }
    buffer.clear();
    return true;
}

void ChangeJournal::cutBackTo(qint64 to)
{
    // Cuts everything recorded after to, but never before settled. A cut within the buffer only
    // shortens it; a cut into written bytes truncates the file. With written 1000 and 200
    // buffered, to 1100 keeps 100 buffered bytes. To 900, with settled 800, truncates the file to
    // 900 and empties the buffer.
    if (!broken.isEmpty() || to >= position())
        return;
    to = std::max(to, settled);
    if (to >= written) {
        buffer.truncate(qsizetype(to - written));
    } else {
        buffer.clear();
        if (::ftruncate(fd, to) != 0) {
            fail(FileErrors::Text(errno));
            return;
        }
        written = to;
    }
    // A table named only in what was cut is named again when next met.
    for (auto it = tables.begin(); it != tables.end();)
        it = it->at >= to ? tables.erase(it) : std::next(it);
}

// Ends a transaction's frames with a 'C' marker and writes all of them out, so the file holds each
// committed transaction whole.
void ChangeJournal::Committing()
{
    if (fd < 0 || !broken.isEmpty())
        return;
    unsigned version = 0;
    // SQLite's data version for main moves when the database content changes; it is compared to
    // tell a retried commit from a new one.
    sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    // A commit begun before, and not rolled back, has ended when SQLite's
    // data version moved since it began (SQLite retries a busy commit: the
    // hook is then called again for the same transaction).
    if (!committing || version != versionAtCommit)
        beforeCommit = settled;
    // If the write fails, settled stays where it was and the journal is broken.
    buffer.append('C');
    if (!flush())
        return;
    settled = written;
    committing = true;
    versionAtCommit = version;
    ++commits;
    statementAt = settled;
    statementRows = false;
    savepoints.clear();
}

// A rolled-back transaction's frames are cut back to settled. If its commit marker was already
// written, settled first goes back to where it was before that commit.
void ChangeJournal::RolledBack()
{
    if (fd < 0 || !broken.isEmpty())
        return;
    if (committing) {
        unsigned version = 0;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
        // The commit under way failed (a full disk): its record goes too.
        if (version == versionAtCommit) {
            settled = beforeCommit;
            --commits;
        }
        // Whether the commit failed or succeeded, no commit is under way any more.
        committing = false;
    }
    cutBackTo(settled);
    savepoints.clear();
    // What follows belongs to a new statement, starting from here.
    statementAt = position();
    statementRows = false;
}

// The first time a table is met in a record, a 'T' frame gives it the next number. Rows then name
// the table by that number. The frame's position is kept so that cutBackTo forgets a name whose
// frame it cut.
quint64 ChangeJournal::tableId(const char* table)
{
    const QByteArray name(table);
    auto found = tables.constFind(name);
    if (found == tables.constEnd()) {
        const TableRef ref {nextTable++, position()};
        buffer.append('T');
        putVarint(buffer, quint64(ref.id));
        putText(buffer, name);
        found = tables.insert(name, ref);
    }
    return quint64(found->id);
}

void ChangeJournal::preupdate(void* self, sqlite3* db, int op, const char* database,
    const char* table, qint64 oldRowid, qint64 newRowid)
{
    auto* journal = static_cast<ChangeJournal*>(self);
    // Inserts into the table a Quiet guard names are not recorded by the hook.
    if (op == SQLITE_INSERT && journal->quiet && std::strcmp(table, journal->quiet) == 0)
        return;
    // Rows of attached or temporary databases, and SQLite's own sqlite_ tables, are not recorded.
    if (std::strcmp(database, "main") != 0 || std::strncmp(table, "sqlite_", 7) == 0)
        return;
    journal->recordRow(db, op, table, oldRowid, newRowid);
}

void ChangeJournal::recordRow(
    sqlite3* connection, int op, const char* table, qint64 oldRowid, qint64 newRowid)
{
    if (!broken.isEmpty())
        return;
    // Depth 0 is a row of the top-level statement itself, not of a trigger it fired. Only such
    // rows make statementBegins check the statement's change count.
    if (sqlite3_preupdate_depth(connection) == 0)
        statementRows = true;
    const quint64 id = tableId(table);
    // Frames: 'D' table old-rowid; 'I' table new-rowid count values; 'U' table old-rowid new-rowid
    // count values. Only the new values are recorded.
    if (op == SQLITE_DELETE) {
        buffer.append('D');
        putVarint(buffer, id);
        putSigned(buffer, oldRowid);
    } else {
        buffer.append(op == SQLITE_INSERT ? 'I' : 'U');
        putVarint(buffer, id);
        if (op == SQLITE_UPDATE)
            putSigned(buffer, oldRowid);
        putSigned(buffer, newRowid);
        const int count = sqlite3_preupdate_count(connection);
        putVarint(buffer, quint64(count));
        for (int i = 0; i < count; ++i) {
            sqlite3_value* v = nullptr;
            // A value that cannot be read breaks the journal rather than leave an incomplete
            // frame.
            if (sqlite3_preupdate_new(connection, i, &v) != SQLITE_OK || !v) {
                fail(QStringLiteral("a changed row could not be read"));
                return;
            }
            putValue(buffer, v);
        }
    }
    // Past 1 MiB, buffered frames go to the file without waiting for the commit.
    if (buffer.size() >= SpillBytes)
        flush();
}

// Writes an 'I' frame from values the caller gives, in the hook's format, so Apply replays it like
// any recorded insert.
void ChangeJournal::Insert(const char* table, qint64 rowid, std::initializer_list<Value> values)
{
    if (fd < 0 || !broken.isEmpty())
        return;
    const quint64 id = tableId(table);
    buffer.append('I');
    putVarint(buffer, id);
    putSigned(buffer, rowid);
    putVarint(buffer, quint64(values.size()));
    for (const Value& v : values) {
        switch (v.kind) {
        case Value::Kind::Integer:
            buffer.append(char(1));
            putSigned(buffer, v.integer);
            break;
        case Value::Kind::Double:
            putDouble(buffer, v.real);
            break;
        case Value::Kind::Text:
            buffer.append(char(4));
            putText(buffer, v.text);
            break;
        default:
            buffer.append(char(0));
        }
    }
    if (buffer.size() >= SpillBytes)
        flush();
}

ChangeJournal::Quiet::Quiet(ChangeJournal* journal, const char* table) : journal(journal)
{
    // While the guard lives, the hook skips inserts into this table. Its destructor clears the
    // name.
    if (journal)
        journal->quiet = table;
}

ChangeJournal::Quiet::~Quiet()
{
    if (journal)
        journal->quiet = nullptr;
}

int ChangeJournal::traced(unsigned type, void* self, void*, void* text)
{
    // For SQLITE_TRACE_STMT the last argument is the statement's text. The callback must answer 0.
    if (type == SQLITE_TRACE_STMT && text)
        static_cast<ChangeJournal*>(self)->statementBegins(static_cast<const char*>(text));
    return 0;
}

void ChangeJournal::statementBegins(const char* sql)
{
    // A trigger's statements run inside the statement that fired them.
    if (sql[0] == '-' && sql[1] == '-')
        return;
    if (!broken.isEmpty())
        return;
    // The statement before, when it changed rows itself: SQLite counts them
    // as it ends, and counts none when it failed and undid them (its
    // triggers' rows with them).
    if (statementRows && sqlite3_changes64(db) == 0)
        cutBackTo(statementAt);
    statementAt = position();
    statementRows = false;

    const char* at = sql;
    const QByteArray first = word(sql, &at);
    // Each savepoint is noted with the position where it began.
    if (first == "SAVEPOINT") {
        savepoints.append({word(sql, &at), position()});
    } else if (first == "ROLLBACK" || first == "RELEASE") {
        QByteArray next = word(sql, &at);
        if (first == "ROLLBACK") {
            if (next == "TRANSACTION")
                next = word(sql, &at);
            if (next != "TO")
                return; // the whole transaction: the rollback hook says it
            next = word(sql, &at);
        }
        if (next == "SAVEPOINT")
            next = word(sql, &at);
        for (qsizetype i = savepoints.size() - 1; i >= 0; --i) {
            if (savepoints[i].name.compare(next, Qt::CaseInsensitive) != 0)
                continue;
            if (first == "ROLLBACK") {
                cutBackTo(savepoints[i].at);
                savepoints.resize(i + 1);
            } else {
                savepoints.resize(i);
            }
            break;
        }
    } else if (first == "CREATE" || first == "ALTER" || first == "DROP") {
        const char* peek = at;
        const QByteArray second = word(sql, &peek);
        // The connection's own temporary objects are not the study's.
        if (second == "TEMP" || second == "TEMPORARY")
            return;
        // A schema change is recorded as its statement text before it runs, whether or not it then
        // succeeds; Apply tolerates that.
        buffer.append('S');
        putText(buffer, QByteArrayView(sql, qsizetype(std::strlen(sql))));
    }
}

// Replays a record onto copy in one transaction. The savepoint vx_commit is released and begun
// again at each 'C' marker. At the end it rolls back to the last marker, dropping the uncommitted
// tail. Any error rolls back all of it and answers false with the reason in why.
bool ChangeJournal::Apply(const QString& path, sqlite3* copy,
    const std::function<void(double)>& progress, QString* why)
{
    auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    QFile in(path);
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)
        || !in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the record of the changes %1 cannot be read").arg(path));
    const qint64 size = in.size();
    Reader r(in);
    QByteArray magic;
    quint8 tag = 0;
    QByteArray numbering;
    // A record must open with the magic bytes, a 'B' and the numbering text.
    if (!r.bytes(magic, qint64(sizeof Magic - 1)) || magic != Magic || !r.byte(tag) || tag != 'B'
        || !r.text(numbering))
        return fail(QStringLiteral("the record of the changes %1 is damaged").arg(path));
    // The copy's numbering must equal the one recorded at Start. Otherwise rows replayed by number
    // would land on different rows.
    if (numberingOf(copy) != numbering)
        return fail(QStringLiteral("the backup does not hold the study as the record of its "
                                   "changes began"));

    // What was recorded and triggers and foreign keys did is in the record:
    // they do not act again.
    int triggersWere = 1;
    // Passing -1 only reads the current trigger setting into triggersWere; the next call turns
    // triggers off.
    sqlite3_db_config(copy, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &triggersWere);
    sqlite3_db_config(copy, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_exec(copy, "PRAGMA foreign_keys = OFF", nullptr, nullptr, nullptr);
    // A non-null dummy pointer, so the deleter puts the trigger setting back on every return from
    // here on.
    const auto restore = std::unique_ptr<void, std::function<void(void*)>>(
        reinterpret_cast<void*>(1), [copy, triggersWere](void*) {
            sqlite3_db_config(copy, SQLITE_DBCONFIG_ENABLE_TRIGGER, triggersWere, nullptr);
        });
    if (sqlite3_exec(copy, "BEGIN; SAVEPOINT vx_commit", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(QString::fromUtf8(sqlite3_errmsg(copy)));
    // Rolls back the whole transaction, so a failed replay leaves the copy as it was.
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
        // Progress is reported every 65536 frames, as the share of the file's bytes read.
        if (progress && ++frames % 65536 == 0 && size > 0)
            progress(double(r.consumed()) / double(size));
        if (tag == 'C') {
            // What was replayed up to this commit marker is kept, and a new savepoint opens for
            // the next transaction.
            if (sqlite3_exec(copy, "RELEASE vx_commit; SAVEPOINT vx_commit", nullptr, nullptr,
                    nullptr)
                != SQLITE_OK)
                return abandon(QString::fromUtf8(sqlite3_errmsg(copy)));
            continue;
        }
        if (tag == 'T') {
            quint64 id;
            QByteArray name;
            if (!r.varint(id) || !r.text(name))
                return abandon(damaged);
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
            sqlite3_exec(copy, sql.constData(), nullptr, nullptr, nullptr);
            continue;
        }
        if (tag != 'I' && tag != 'U' && tag != 'D')
            return abandon(damaged);
        quint64 id;
        qint64 oldRowid = 0, newRowid = 0;
        if (!r.varint(id) || !tableNames.contains(id))
            return abandon(damaged);
        const QByteArray table = tableNames.value(id);
        if ((tag != 'I' && !r.signedInt(oldRowid)) || (tag != 'D' && !r.signedInt(newRowid)))
            return abandon(damaged);
        values.clear();
        if (tag != 'D') {
            quint64 count;
            // More values than SQLite's highest column limit of 32767 means damage.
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
        if (!stmt)
            return abandon(mismatch.arg(QStringLiteral("its table %1 differs")
                                            .arg(QString::fromUtf8(table))));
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
        // Reset and clear bindings, so the cached statement starts clean next time.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc != SQLITE_DONE) {
            // The extended result code is masked to its primary code. A constraint failure means
            // the copy already differs from the recorded study.
            if ((rc & 0xff) == SQLITE_CONSTRAINT)
                return abandon(mismatch.arg(
                    QStringLiteral("a row of %1 it adds is there already or is refused")
                        .arg(QString::fromUtf8(table))));
            return abandon(QString::fromUtf8(sqlite3_errmsg(copy)));
        }
        // An update or delete must reach exactly the recorded row; zero rows means the copy lacks
        // it.
        if (tag != 'I' && sqlite3_changes(copy) != 1)
            return abandon(mismatch.arg(QStringLiteral("a row of %1 it %2 is missing")
                                            .arg(QString::fromUtf8(table),
                                                tag == 'U' ? QStringLiteral("changes")
                                                           : QStringLiteral("deletes"))));
    }
    // What follows the last commit was never committed.
    replay.forget();
    // Rolling back to the savepoint discards frames written after the last commit marker; the rest
    // is then committed.
    if (sqlite3_exec(copy, "ROLLBACK TO vx_commit; RELEASE vx_commit; COMMIT", nullptr, nullptr,
            nullptr)
        != SQLITE_OK)
        return abandon(QString::fromUtf8(sqlite3_errmsg(copy)));
    // Reports completion.
    if (progress)
        progress(1);
    return true;
}
