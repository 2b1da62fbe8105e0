// ChangeJournal: recording the connection's committed changes.
#define SQLITE_ENABLE_PREUPDATE_HOOK
#include "studydb/backup/ChangeJournal.h"

#include "platform/FileErrors.h"
#include "platform/FileLayer.h"
#include "platform/ReadableFile.h"

#include <QFile>

#include <sqlite3.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Frames waiting in memory are written once they pass this size.
constexpr qsizetype SpillBytes = 1 << 20;

// Numbers and values written through a pointer into room made first: a
// merge records millions of rows, and appends byte by byte would cost as much
// as the rest of the journal.
constexpr qsizetype NumberRoom = 10;            // the most bytes a number takes
constexpr qsizetype ValueRoom = 1 + NumberRoom; // a value, besides a text's bytes

inline void putVarint(char*& p, quint64 v)
{
    while (v >= 0x80) {
        *p++ = char(v | 0x80);
        v >>= 7;
    }
    *p++ = char(v);
}

inline void putSigned(char*& p, qint64 v)
{
    putVarint(p, (quint64(v) << 1) ^ quint64(v >> 63));
}

inline void putText(char*& p, QByteArrayView t)
{
    putVarint(p, quint64(t.size()));
    if (!t.isEmpty()) // an empty text may have no data at all, which memcpy must not be handed
        std::memcpy(p, t.data(), size_t(t.size()));
    p += t.size();
}

// A double that is a whole number an integer holds exactly goes as that
// integer: counts are whole numbers mostly, and short that way.
inline void putReal(char*& p, double v)
{
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9007199254740992.0
        && !(v == 0 && std::signbit(v))) {
        *p++ = 2;
        putSigned(p, qint64(v));
        return;
    }
    *p++ = 3;
    std::memcpy(p, &v, 8);
    p += 8;
}

std::atomic<ChangeJournal::RoomHook> roomHook; // tests only: room that cannot be made

// Room at the buffer's end for `room` bytes; where they begin. Throws
// std::bad_alloc when the buffer cannot grow.
inline char* makeRoom(QByteArray& buffer, qsizetype room)
{
    if (const ChangeJournal::RoomHook hook = roomHook.load(std::memory_order_relaxed))
        hook();
    const qsizetype at = buffer.size();
    buffer.resize(at + room);
    return buffer.data() + at;
}

// The buffer's end put where writing stopped.
inline void endAt(QByteArray& buffer, const char* p)
{
    buffer.resize(p - buffer.constData());
}

// A frame of a known greatest size, written through a pointer.
class Out {
public:
    Out(QByteArray& buffer, qsizetype room) : buffer(buffer), p(makeRoom(buffer, room)) { }
    ~Out() { endAt(buffer, p); }
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;

    void byte(char c) { *p++ = c; }
    void varint(quint64 v) { putVarint(p, v); }
    void signedInt(qint64 v) { putSigned(p, v); }
    void text(QByteArrayView t) { putText(p, t); }
    void real(double v) { putReal(p, v); }

private:
    QByteArray& buffer;
    char* p;
};

// One value of a row SQLite hands over, with its tag.
void putValue(QByteArray& buffer, sqlite3_value* v)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
        const char* bytes = type == SQLITE_TEXT
            ? reinterpret_cast<const char*>(sqlite3_value_text(v))
            : static_cast<const char*>(sqlite3_value_blob(v));
        const int size = sqlite3_value_bytes(v);
        Out out(buffer, ValueRoom + size);
        out.byte(type == SQLITE_TEXT ? 4 : 5);
        out.text(QByteArrayView(bytes, size));
        return;
    }
    Out out(buffer, ValueRoom);
    if (type == SQLITE_INTEGER) {
        out.byte(1);
        out.signedInt(sqlite3_value_int64(v));
    } else if (type == SQLITE_FLOAT) {
        out.real(sqlite3_value_double(v));
    } else {
        out.byte(0);
    }
}

// The word of a statement's text at *at (a quoted name without its quotes);
// *at moves past it. Blanks and comments before it are skipped. No copy is
// made: a statement begins at every step of a merge.
QByteArrayView word(const char** at)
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
    const char* from = p;
    if (*p == '"' || *p == '[' || *p == '`' || *p == '\'') {
        const char close = *p == '[' ? ']' : *p;
        from = ++p;
        while (*p && *p != close)
            ++p;
        *at = *p ? p + 1 : p;
        return QByteArrayView(from, p - from);
    }
    while (*p && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_'))
        ++p;
    *at = p;
    return QByteArrayView(from, p - from);
}

// True when the word is the keyword or name, letter case aside.
bool is(QByteArrayView word, QByteArrayView other)
{
    return word.size() == other.size() && qstrnicmp(word.data(), other.data(), word.size()) == 0;
}

} // namespace

ChangeJournal::~ChangeJournal()
{
    Stop();
}

bool ChangeJournal::Start(
    sqlite3* connection, const QString& path, const QByteArray& backupID, QString* why)
{
    Stop();
    const QByteArray name = QFile::encodeName(path);
    struct stat info { };
    if (::lstat(name.constData(), &info) == 0 && S_ISREG(info.st_mode))
        ::unlink(name.constData());
    if (const int injected = FileLayer::Injected("create", path)) {
        if (why)
            *why = FileErrors::Text(injected);
        return false;
    }
    const int opened = ::open(
        name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (opened < 0) {
        if (why)
            *why = FileErrors::Text(errno);
        return false;
    }
    fd = opened;
    file = path;
    db = connection;
    // A record begins whole, whatever became of an earlier one.
    broken.clear();
    const QByteArray numbering = Numbering(db);
    owner = backupID.size() <= 255 ? backupID : QByteArray();
    buffer = QByteArray(Magic);
    buffer += 'H';
    buffer += Recording;
    buffer += QByteArray(8, '\0');
    buffer += char(quint8(owner.size()));
    buffer += owner;
    {
        Out out(buffer, 1 + NumberRoom + numbering.size());
        out.byte('B');
        out.text(numbering);
    }
    written = 0;
    if (!flush()) {
        if (why)
            *why = broken;
        Stop();
        return false;
    }
    settled = beforeCommit = written;
    committing = false;
    changedOutside = false;
    commits = 0;
    sealed = false;
    tables.clear();
    nextTable = 0;
    lastTable = -1;
    statementAt = written;
    statementRows = false;
    savepoints.clear();
    sqlite3_preupdate_hook(db, &ChangeJournal::preupdate, this);
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &ChangeJournal::traced, this);
    return true;
}

void ChangeJournal::Stop()
{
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
    buffer.clear();
    file.clear();
}

void ChangeJournal::SetRoomHook(RoomHook hook)
{
    roomHook.store(hook);
}

void ChangeJournal::Leave()
{
    // Stop deletes only the file it is named: with no name, none.
    file.clear();
    Stop();
}

namespace {

// The sealing frame, after the records it ends.
[[nodiscard]] QByteArray sealFor(const QByteArray& owner, const char* end)
{
    return QByteArray(1, 'E') + char(quint8(owner.size())) + owner + end;
}

} // namespace

int ChangeJournal::rewrite(qint64 offset, const QByteArray& bytes) noexcept
{
    if (fd < 0)
        return EBADF;
    if (const int injected = FileLayer::Injected("rewrite", file))
        return injected;
    // Linux appends a pwrite() to a file opened for appending at its end,
    // whatever the offset: appending is left off for this one write.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_APPEND) != 0)
        return errno;
    const ssize_t n = ::pwrite(fd, bytes.constData(), size_t(bytes.size()), off_t(offset));
    const int written = n < 0 ? errno : n != bytes.size() ? EIO : 0;
    if (::fcntl(fd, F_SETFL, flags) != 0 && written == 0)
        return errno;
    if (written != 0)
        return written;
    return ::fdatasync(fd) == 0 ? 0 : errno;
}

bool ChangeJournal::Seal(const QByteArray& sealOwner)
{
    if (fd < 0 || !broken.isEmpty() || changedOutside || commits == 0 || sealOwner.isEmpty()
        || sealOwner.size() > 255)
        return false;
    if (sealed)
        return true;
    // Nothing is under way as the study closes; what was not committed is
    // no part of the record.
    cutBackTo(settled);
    if (!broken.isEmpty() || (!buffer.isEmpty() && !flush()))
        return false;
    // The header first: written over bytes the file has, it takes no room a
    // full disk lacks, and alone it says the record is whole.
    bool headerSays = false;
    if (sealOwner == owner) {
        QByteArray closed(1, ClosedWhole);
        for (int i = 0; i < 8; ++i)
            closed += char(quint8(quint64(written) >> (8 * i)));
        headerSays = rewrite(StateAt, closed) == 0;
    }
    const QByteArray frame = sealFor(sealOwner, EndText);
    int refused = FileLayer::Injected("append", file);
    if (!refused) {
        const ssize_t n = ::write(fd, frame.constData(), size_t(frame.size()));
        if (n != frame.size())
            refused = n < 0 ? errno : ENOSPC;
    }
    // Synced: another process reads it, after this one and any crash.
    if (!refused && ::fsync(fd) != 0)
        refused = errno;
    if (refused) {
        // A frame written in part would make the record unreadable: the
        // record stays as it was.
        if (::ftruncate(fd, written) != 0) {
            fail(FileErrors::Text(errno));
            return false;
        }
        sealed = headerSays;
        return headerSays;
    }
    written += frame.size();
    settled = written;
    sealed = true;
    return true;
}

ChangeJournal::Header ChangeJournal::HeaderOf(QFile& in)
{
    Header header;
    const QByteArray magic = in.read(sizeof Magic - 1);
    if (magic == OldMagic) {
        header.record = true;
        return header;
    }
    if (magic != Magic)
        return header;
    const QByteArray fixed = in.read(1 + 1 + 8 + 1);
    if (fixed.size() != 11 || fixed[0] != 'H')
        return header;
    const QByteArray named = in.read(quint8(fixed[10]));
    if (named.size() != quint8(fixed[10]))
        return header;
    header.record = true;
    header.versioned = true;
    header.state = fixed[1];
    for (int i = 0; i < 8; ++i)
        header.closedLength |= qint64(quint64(quint8(fixed[2 + i])) << (8 * i));
    header.owner = named;
    return header;
}

bool ChangeJournal::endsWithSeal(QFile& in, const QByteArray& sealOwner)
{
    const QByteArray end = sealFor(sealOwner, EndText);
    const qint64 size = in.size();
    return size >= qint64(sizeof Magic - 1) + end.size() && in.seek(size - end.size())
        && in.read(end.size()) == end;
}

QString ChangeJournal::closedWholeFault(QFile& in, const QByteArray& sealOwner)
{
    const QString damaged = QStringLiteral("it is damaged");
    if (!in.seek(0))
        return damaged;
    const qint64 size = in.size();
    const Header header = HeaderOf(in);
    if (!header.record)
        return damaged;
    const bool sealedFrame = endsWithSeal(in, sealOwner);
    const bool named = header.versioned && header.owner == sealOwner;
    if (header.versioned && !named && !sealedFrame)
        return QStringLiteral("it is the record of another backup");
    if (named && header.state == ClosedWhole) {
        const qint64 sealBytes = 1 + 1 + sealOwner.size() + qint64(sizeof EndText - 1);
        // Shorter than it was closed, or its sealing frame cut.
        if (size < header.closedLength + (size > header.closedLength ? sealBytes : 0))
            return QStringLiteral("it is cut short");
        if (size != header.closedLength
            && !(sealedFrame && size == header.closedLength + sealBytes))
            return damaged;
        return QString();
    }
    return sealedFrame ? QString() : NotClosedWhole();
}

QString ChangeJournal::NotClosedWhole()
{
    return QStringLiteral("it was not closed whole: Vigitrax or the computer stopped while the "
                          "study was open");
}

bool ChangeJournal::Sealed(const QString& path, const QByteArray& sealOwner)
{
    if (sealOwner.isEmpty() || sealOwner.size() > 255)
        return false;
    QFile in;
    if (!ReadableFile::Open(in, path, nullptr, QIODevice::NotOpen, NamedBy::Program))
        return false;
    return closedWholeFault(in, sealOwner).isEmpty();
}

QByteArray ChangeJournal::Follows(const QString& path)
{
    QFile in;
    if (!ReadableFile::Open(in, path, nullptr, QIODevice::NotOpen, NamedBy::Program))
        return QByteArray();
    return HeaderOf(in).owner;
}

void ChangeJournal::fail(const QString& why)
{
    if (broken.isEmpty()) {
        broken = why;
        // Said in the header, where it takes no new room: the record is no
        // longer whole, whatever follows.
        if (written >= LengthAt + 8)
            (void)rewrite(StateAt, QByteArray(1, Broken));
    }
    buffer.clear();
}

void ChangeJournal::failInHook() noexcept
{
    // A literal's text and an emptied buffer: neither takes memory, which is
    // what ran out. What the buffer held is no whole frame any more.
    fail(QStringLiteral("Out of memory"));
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
    buffer.resize(0); // its room kept for the next frames
    return true;
}

void ChangeJournal::cutBackTo(qint64 to)
{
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
    lastTable = -1;
}

void ChangeJournal::Committing() noexcept
{
    if (fd < 0 || !broken.isEmpty())
        return;
    try {
        commit();
    } catch (...) {
        failInHook();
    }
}

void ChangeJournal::commit()
{
    unsigned version = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    // A commit begun before, and not rolled back, has ended when SQLite's
    // data version moved since it began (SQLite retries a busy commit: the
    // hook is then called again for the same transaction).
    if (!committing || version != versionAtCommit)
        beforeCommit = settled;
    // A commit after the seal: the record no longer ends with it, and its
    // header no longer says it is whole.
    if (sealed)
        (void)rewrite(StateAt, QByteArray(1, Recording));
    sealed = false;
    Out(buffer, 1).byte('C');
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

void ChangeJournal::RolledBack() noexcept
{
    if (fd < 0 || !broken.isEmpty())
        return;
    try {
        rollBack();
    } catch (...) {
        failInHook();
    }
}

void ChangeJournal::rollBack()
{
    if (committing) {
        unsigned version = 0;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
        // The commit under way failed (a full disk): its record goes too.
        if (version == versionAtCommit) {
            settled = beforeCommit;
            --commits;
        }
        committing = false;
    }
    cutBackTo(settled);
    savepoints.clear();
    statementAt = position();
    statementRows = false;
}

quint64 ChangeJournal::tableId(const char* table)
{
    // Most rows in a row go to the table of the row before.
    if (lastTable >= 0 && std::strcmp(table, lastTableName.constData()) == 0)
        return quint64(lastTable);
    const QByteArray name(table);
    auto found = tables.constFind(name);
    if (found == tables.constEnd()) {
        const TableRef ref {nextTable++, position()};
        Out out(buffer, 1 + 2 * NumberRoom + name.size());
        out.byte('T');
        out.varint(quint64(ref.id));
        out.text(name);
        found = tables.insert(name, ref);
    }
    lastTable = found->id;
    lastTableName = name;
    return quint64(found->id);
}

void ChangeJournal::preupdate(void* self, sqlite3* db, int op, const char* database,
    const char* table, qint64 oldRowid, qint64 newRowid) noexcept
{
    auto* journal = static_cast<ChangeJournal*>(self);
    if (std::strcmp(database, "main") != 0 || std::strncmp(table, "sqlite_", 7) == 0)
        return;
    // The change itself goes on: only its record failed, and the record says
    // so from then on.
    try {
        journal->recordRow(db, op, table, oldRowid, newRowid);
    } catch (...) {
        journal->failInHook();
    }
}

void ChangeJournal::recordRow(
    sqlite3* connection, int op, const char* table, qint64 oldRowid, qint64 newRowid)
{
    if (!broken.isEmpty())
        return;
    if (sqlite3_preupdate_depth(connection) == 0)
        statementRows = true;
    const quint64 id = tableId(table);
    if (op == SQLITE_DELETE) {
        Out out(buffer, 1 + 2 * NumberRoom);
        out.byte('D');
        out.varint(id);
        out.signedInt(oldRowid);
    } else {
        const int count = sqlite3_preupdate_count(connection);
        {
            Out out(buffer, 1 + 4 * NumberRoom);
            out.byte(op == SQLITE_INSERT ? 'I' : 'U');
            out.varint(id);
            if (op == SQLITE_UPDATE)
                out.signedInt(oldRowid);
            out.signedInt(newRowid);
            out.varint(quint64(count));
        }
        for (int i = 0; i < count; ++i) {
            sqlite3_value* v = nullptr;
            if (sqlite3_preupdate_new(connection, i, &v) != SQLITE_OK || !v) {
                fail(QStringLiteral("a changed row could not be read"));
                return;
            }
            putValue(buffer, v);
        }
    }
    if (buffer.size() >= SpillBytes)
        (void)flush(); // a failure breaks the record, as failure() then tells
}

ChangeJournal::Rows::Rows(
    ChangeJournal* owner, const char* name, int columns, qsizetype count, qsizetype textBytes)
    : journal(owner && owner->fd >= 0 && owner->broken.isEmpty() ? owner : nullptr),
      columns(columns)
{
    if (!journal)
        return;
    table = journal->tableId(name);
    p = makeRoom(journal->buffer,
        count * (1 + 3 * NumberRoom + columns * ValueRoom + NumberRoom * 2 + textBytes));
}

ChangeJournal::Rows::~Rows()
{
    if (!journal)
        return;
    endAt(journal->buffer, p);
    if (journal->buffer.size() >= SpillBytes)
        (void)journal->flush(); // a failure breaks the record, as failure() then tells
}

ChangeJournal::Quiet::Quiet(ChangeJournal* journal)
    : journal(journal && journal->db ? journal : nullptr)
{
    if (this->journal)
        sqlite3_preupdate_hook(this->journal->db, nullptr, nullptr);
}

ChangeJournal::Quiet::~Quiet()
{
    if (journal && journal->db)
        sqlite3_preupdate_hook(journal->db, &ChangeJournal::preupdate, journal);
}

int ChangeJournal::traced(unsigned type, void* self, void*, void* text) noexcept
{
    if (type != SQLITE_TRACE_STMT || !text)
        return 0;
    auto* journal = static_cast<ChangeJournal*>(self);
    try {
        journal->statementBegins(static_cast<const char*>(text));
    } catch (...) {
        journal->failInHook();
    }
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

    // Most statements read or change rows: told by their first letters,
    // without reading their words.
    const char* at = sql;
    while (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n')
        ++at;
    switch (*at | 0x20) {
    case 's': // SAVEPOINT, not SELECT
    case 'r': // ROLLBACK, RELEASE, not REPLACE
    case 'c': // CREATE, not COMMIT
    case 'a': // ALTER, not ANALYZE
    case 'd': // DROP, not DELETE
    case '/': // a comment first
    case '-':
        break;
    default:
        return;
    }
    const QByteArrayView first = word(&at);
    if (is(first, "SAVEPOINT")) {
        savepoints.append({word(&at).toByteArray(), position()});
    } else if (is(first, "ROLLBACK") || is(first, "RELEASE")) {
        const bool rollback = is(first, "ROLLBACK");
        QByteArrayView next = word(&at);
        if (rollback) {
            if (is(next, "TRANSACTION"))
                next = word(&at);
            if (!is(next, "TO"))
                return; // the whole transaction: the rollback hook says it
            next = word(&at);
        }
        if (is(next, "SAVEPOINT"))
            next = word(&at);
        for (qsizetype i = savepoints.size() - 1; i >= 0; --i) {
            if (!is(savepoints[i].name, next))
                continue;
            if (rollback) {
                cutBackTo(savepoints[i].at);
                savepoints.resize(i + 1);
            } else {
                savepoints.resize(i);
            }
            break;
        }
    } else if (is(first, "CREATE") || is(first, "ALTER") || is(first, "DROP")) {
        const char* peek = at;
        const QByteArrayView second = word(&peek);
        // The connection's own temporary objects are not the study's.
        if (is(second, "TEMP") || is(second, "TEMPORARY"))
            return;
        const QByteArrayView text(sql, qsizetype(std::strlen(sql)));
        Out out(buffer, 1 + NumberRoom + text.size());
        out.byte('S');
        out.text(text);
    }
}

// The study's row numbering: its sqlite_sequence rows of tables, as lines.
QByteArray ChangeJournal::Numbering(sqlite3* db)
{
    QByteArray lines;
    sqlite3_stmt* stmt = nullptr;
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
