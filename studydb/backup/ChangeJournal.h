// ChangeJournal: the record of the changes the study's own connection commits
// while the study is open, kept in a file beside the study's backup, so that
// the study as it closes can be built again from the backup (the study as it
// was opened) when its file no longer holds it: a copy of the study that went
// its own way, written over it in place, is never written into, and the
// session's changes are not lost with it.
//
// What is recorded: every row the connection adds, changes or deletes in the
// study's own tables (SQLite's pre-update hook: the row's values after the
// change, by row number), every statement that changes the schema (CREATE,
// ALTER, DROP; seen as statements begin), and each commit. A statement that
// fails half-way undoes its rows (SQLite's statement journal), and so does a
// savepoint rolled back and a whole transaction rolled back: their rows are
// dropped from the record as SQLite drops them. Rows the owner adds in bulk
// (a merge's reports, by the million) are recorded by the owner itself,
// compactly, from the values it bound (Quiet, Rows), the hook off for them.
//
// The record is appended to the file at every commit (and in between, a
// megabyte at a time, so that a merge's changes are never held whole in
// memory); a rollback cuts the file back to the last commit. It is read only
// by the process that writes it, as the study closes: after a crash the
// backup is offered back and the journal is of no use, so it is not synced.
//
// What it cannot hold: changes another program made to the study in place
// while it was open (the sqlite3 shell): those are told (NoteOutsideChange),
// and a copy built without them says so. A journal that could not be written
// (a full disk, or memory that ran out while SQLite handed a change over) is
// told by failure(); from then on nothing more is recorded, and no copy is
// built from it. Nothing is ever thrown from the connection's hooks: SQLite's
// own frames lie between them and any handler.
//
// File layout: "VXJ2\n", the header, then frames, each a tag byte and its
// fields (numbers as variable-length integers, signed ones zigzag-coded; texts
// as a length and UTF-8 bytes). The header names the backup the record follows
// from its first byte on, and is the one part written in place, so that the
// closing says the record is whole on a disk too full for one more byte:
//   'H' state length owner  state: 'o' while recorded, 'w' closed whole, 'b' a
//                           change could not be recorded; length (8 bytes,
//                           little-endian): the record's bytes when it was
//                           closed whole, 0 before; owner (a byte of its
//                           length, then its bytes): the backup's BackupID
// Records of an earlier version begin "VXJ1\n" without a header; they are
// read as before. The frames:
//   'B' text                the study's row numbering when recording began
//                           (its sqlite_sequence as "name=seq" lines)
//   'T' id name             a table's number for the frames that follow
//   'I' table rowid values  a row added: all its columns in table order
//   'U' table old new values a row changed (new row number, all its columns)
//   'D' table rowid         a row deleted
//   'S' text                a statement that changed the schema
//   'C'                     the frames since the previous 'C' were committed
//   'E' owner "VXJ1END\n"    the record was sealed: every change its session
//                           committed is above (Seal); owner (a byte of its
//                           length, then its bytes) names what it was sealed
//                           for; frames after it, of commits made since, are
//                           applied all the same
// A value is a tag: 0 Null, 1 integer, 2 whole double (as an integer),
// 3 other double (8 bytes), 4 text, 5 blob.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVector>

#include <cmath>
#include <cstring>
#include <functional>

class QFile;
struct sqlite3;

class ChangeJournal {
public:
    ChangeJournal() = default;
    ~ChangeJournal();
    ChangeJournal(const ChangeJournal&) = delete;
    ChangeJournal& operator=(const ChangeJournal&) = delete;

    // Starts recording the changes of the connection db (its "main" database)
    // into a new file at path, whose header names owner (the BackupID of the
    // backup the record follows, 1 to 255 bytes; "" names none); a file there
    // that is not a link is replaced, a link is left as it is and refused.
    // Installs the connection's pre-update hook and statement trace. False
    // with the reason when the file cannot be made: nothing is recorded then.
    [[nodiscard]] bool Start(
        sqlite3* db, const QString& path, const QByteArray& owner, QString* why);
    // Stops recording and deletes the file. Safe when not started.
    void Stop();
    // Stops recording and leaves the file where it is: the closing keeps it
    // while it holds changes that no copy of the study holds.
    void Leave();
    // As the study closes, with the record kept: says in its header, written
    // in place (no new byte, so a full disk takes it), that the record is
    // whole and how long, then ends it with the sealing frame naming owner
    // (the backup's BackupID, 1 to 255 bytes) where that still fits, both
    // synced to the disk, so that a later opening knows the record holds
    // every change of the session and may build the study again from it and
    // that backup (Sealed). On a disk too full for a new file, this is what
    // is left to mark the backup as kept. False, and the record left as it
    // was, when it lacks a change (failure(), outsideChange()), holds no
    // commit, does not name owner in its header, or neither the header nor the
    // frame could be written.
    [[nodiscard]] bool Seal(const QByteArray& owner);
    // Whether the record at path was closed whole for owner: its header says
    // so and names owner and it is as long as it was closed (a record cut
    // short since is not), or it ends with the sealing frame naming owner;
    // nothing was committed after Seal. Only a regular file is read.
    [[nodiscard]] static bool Sealed(const QString& path, const QByteArray& owner);
    // The BackupID the header of the record at path names: the backup it
    // follows; "" when it names none (an earlier version's record) or the
    // file is no record or no regular file.
    [[nodiscard]] static QByteArray Follows(const QString& path);
    // Whether the record at path can give the changes of its session back
    // onto the backup made with owner: a regular file, closed whole for owner
    // (Sealed), every frame whole and as long as it was closed. False with the
    // reason, as the user is told it ("it is not a regular file", "it is cut
    // short", ...), when not. Reads the whole record, changing nothing.
    [[nodiscard]] static bool Usable(const QString& path, const QByteArray& owner, QString* why);

    [[nodiscard]] bool active() const { return fd >= 0; }
    [[nodiscard]] QString path() const { return file; }
    // Why the record no longer holds every committed change ("" while it does).
    [[nodiscard]] QString failure() const { return broken; }
    // True when a change of the study made by another program (not recorded)
    // was met while recording.
    [[nodiscard]] bool outsideChange() const { return changedOutside; }
    // At least one commit of changes is in the record: the record of a
    // session that changed nothing holds nothing the backup lacks, and can go
    // whatever became of the study's file; one that holds commits is the only
    // place of those changes once the file no longer holds them.
    [[nodiscard]] bool holdsCommits() const { return commits > 0; }

    // From the connection's commit hook: what was recorded is committed.
    // Never throws (a failure breaks the record, as failure() then tells).
    void Committing() noexcept;
    // From the connection's rollback hook: the transaction's record goes.
    // Never throws.
    void RolledBack() noexcept;
    // The study was changed in place by another program.
    void NoteOutsideChange() { changedOutside = true; }

    // While a Quiet lives, the rows its statement changes are left to the
    // owner, who records those it added (Rows) once the statement
    // succeeded: the pre-update hook is off meanwhile, so that SQLite does no
    // work for it per row. Only for a statement that adds rows to one table
    // without triggers.
    class Quiet {
    public:
        explicit Quiet(ChangeJournal* journal);
        ~Quiet();
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        ChangeJournal* journal;
    };
    // Records rows added to table by one statement: for each, row() with its
    // row number, then the values of all its columns in table order (integer,
    // real, text), as they come; the frames are whole when the Rows goes.
    // Room is made once for `count` rows of `columns` values whose texts take
    // at most textBytes a row together, so that a row costs no more than its
    // bytes: a merge records millions. Nothing is recorded while the journal
    // is not active.
    class Rows {
    public:
        Rows(ChangeJournal* journal, const char* table, int columns, qsizetype count,
            qsizetype textBytes);
        ~Rows();
        Rows(const Rows&) = delete;
        Rows& operator=(const Rows&) = delete;

        void row(qint64 rowid)
        {
            if (!p)
                return;
            *p++ = 'I';
            varint(table);
            varint((quint64(rowid) << 1) ^ quint64(rowid >> 63));
            varint(quint64(columns));
        }
        void integer(qint64 v)
        {
            if (!p)
                return;
            *p++ = 1;
            varint((quint64(v) << 1) ^ quint64(v >> 63));
        }
        // A double that is a whole number an integer holds exactly goes as
        // that integer: counts are whole numbers mostly, and short that way.
        void real(double v)
        {
            if (!p)
                return;
            if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9007199254740992.0
                && !(v == 0 && std::signbit(v))) {
                *p++ = 2;
                const qint64 whole = qint64(v);
                varint((quint64(whole) << 1) ^ quint64(whole >> 63));
                return;
            }
            *p++ = 3;
            std::memcpy(p, &v, 8);
            p += 8;
        }
        void text(QByteArrayView v)
        {
            if (!p)
                return;
            *p++ = 4;
            varint(quint64(v.size()));
            std::memcpy(p, v.data(), size_t(v.size()));
            p += v.size();
        }

    private:
        void varint(quint64 v)
        {
            while (v >= 0x80) {
                *p++ = char(v | 0x80);
                v >>= 7;
            }
            *p++ = char(v);
        }

        ChangeJournal* journal; // null when nothing is recorded
        char* p = nullptr;      // where the next byte goes in the journal's buffer
        quint64 table = 0;      // the table's number
        int columns;
    };

    // Applies the committed changes recorded in the file at path to the
    // database open on copy, which holds the study as the recording began
    // (its backup): in one transaction, with foreign keys and triggers off
    // (what they did is recorded as well). False with the reason when the
    // file cannot be read or copy is not the study the record began from (a
    // row to change or delete is missing, a row to add is there already, the
    // row numbering differs): copy is then left as it was. progress is told
    // the part read (0 to 1).
    [[nodiscard]] static bool Apply(const QString& path, sqlite3* copy,
        const std::function<void(double)>& progress, QString* why);

    // Tests only: called before room is made for frames in the journal's
    // buffer, so that a test makes that fail (throw std::bad_alloc, as a
    // QByteArray that cannot grow does); null removes it.
    using RoomHook = void (*)();
    static void SetRoomHook(RoomHook hook);

private:
    // The file's first bytes, and those of an earlier version's record.
    static constexpr char Magic[] = "VXJ2\n";
    static constexpr char OldMagic[] = "VXJ1\n";
    // Where the header's state and closed length lie, written in place.
    static constexpr qint64 StateAt = 6;
    static constexpr qint64 LengthAt = 7;
    // The header's states.
    static constexpr char Recording = 'o';
    static constexpr char ClosedWhole = 'w';
    static constexpr char Broken = 'b';
    // The sealing frame's text, after its tag.
    static constexpr char EndText[] = "VXJ1END\n";
    // What a record's first bytes say.
    struct Header {
        bool record = false;     // it begins as a record does
        bool versioned = false;  // it has a header (not an earlier version's record)
        char state = 0;          // Recording, ClosedWhole or Broken
        qint64 closedLength = 0; // its bytes when closed whole, 0 before
        QByteArray owner;        // the BackupID it names
    };
    // The header of the record open in `in`, read from its start; `in` is
    // left after it (at the 'B' frame).
    [[nodiscard]] static Header HeaderOf(QFile& in);
    // Whether the record open in `in` ends with the sealing frame for owner.
    [[nodiscard]] static bool endsWithSeal(QFile& in, const QByteArray& owner);
    // The one test of a record closed whole for owner, by its header and
    // length (Sealed, Usable): "" when its header says it was closed whole
    // for owner and it is as long as it was then (with the sealing frame
    // after, or not), or it ends with that frame; else why not, as the user
    // is told it. The frames themselves are not read.
    [[nodiscard]] static QString closedWholeFault(QFile& in, const QByteArray& owner);
    // closedWholeFault's words for a record whose session never closed it.
    [[nodiscard]] static QString NotClosedWhole();
    // The database's row numbering: its sqlite_sequence rows of tables, as
    // "name=seq" lines in name order.
    [[nodiscard]] static QByteArray Numbering(sqlite3* db);
    static void preupdate(void* self, sqlite3* db, int op, const char* database, const char* table,
        qint64 oldRowid, qint64 newRowid) noexcept;
    static int traced(unsigned type, void* self, void* statement, void* text) noexcept;

    void commit();
    void rollBack();
    void statementBegins(const char* sql);
    void recordRow(sqlite3* db, int op, const char* table, qint64 oldRowid, qint64 newRowid);
    // The table's number, named in a 'T' frame when first met.
    [[nodiscard]] quint64 tableId(const char* table);
    [[nodiscard]] qint64 position() const { return written + qint64(buffer.size()); }
    void cutBackTo(qint64 to);
    [[nodiscard]] bool flush();
    // Writes bytes over the file's own at offset (the header), synced: takes
    // no new room on the disk. 0 or the errno of the failure.
    [[nodiscard]] int rewrite(qint64 offset, const QByteArray& bytes) noexcept;
    void fail(const QString& why);
    // What a hook does when its work threw (memory ran out): the record is
    // broken, its buffer freed; nothing here allocates.
    void failInHook() noexcept;

    sqlite3* db = nullptr;
    int fd = -1;                  // the journal file, appended to
    QString file;                 // its path
    QByteArray buffer;            // frames not yet written to the file
    qint64 written = 0;           // bytes in the file
    qint64 settled = 0;           // bytes in the file up to the last commit
    qint64 beforeCommit = 0;      // settled before the commit under way
    unsigned versionAtCommit = 0; // SQLite's data version when that commit began
    bool committing = false;      // a commit began, not yet known to have ended
    QString broken;               // why recording stopped
    bool changedOutside = false;  // another program changed the study
    bool sealed = false;          // the file was closed whole (Seal), nothing committed since
    QByteArray owner;             // the BackupID its header names
    qint64 commits = 0;           // commits recorded
    // Numbers of the tables named so far, with the position of their 'T' frame.
    struct TableRef {
        qint64 id;
        qint64 at;
    };
    QHash<QByteArray, TableRef> tables;
    qint64 nextTable = 0;
    qint64 lastTable = -1;    // the number of the table named last, -1 for none
    QByteArray lastTableName; // its name
    // The statement under way: where its frames begin, and whether it
    // changed rows itself (not only through its triggers).
    qint64 statementAt = 0;
    bool statementRows = false;
    // Open savepoints, innermost last: name and record position.
    struct Savepoint {
        QByteArray name;
        qint64 at;
    };
    QVector<Savepoint> savepoints;
};
