// StudyBackup: consistent backups that know their study.
#include "studydb/backup/StudyBackup.h"

#include "app/FileUtils.h"
#include "platform/FileErrors.h"
#include "platform/FileLayer.h"
#include "platform/FileStamp.h"
#include "platform/LockedTemporary.h"
#include "platform/ReadableFile.h"
#include "platform/SafeFile.h"
#include "studydb/StudyLock.h"
#include "studydb/StudySchema.h"
#include "studydb/StudySql.h"
#include "studydb/backup/ChangeJournal.h"
#include "studydb/backup/CommitMark.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The table inside a backup that names the study it was made from
// (StudyFile), the backup itself (BackupID, new for every backup made), the
// file the study was in then (StudyFileKey: its device and inode, "" in a
// backup of an earlier version) and the mark of the opening it was made for
// (StudyMark, as the study's file holds it: CommitMark::OpeningName; no
// column in a backup of an earlier version, "" where the study could not take
// the mark).
const char OwnerTable[] = "VigitraxBackupOf";
// The table inside a backup that an earlier version kept because its study
// left the path while it was open, by writing the whole backup anew with it.
// Such backups stay kept; a study made from a copy of one carries it too, and
// its own backups are made without it.
const char KeptTable[] = "VigitraxBackupKept";
// The table inside a copy saved as its study closed (SaveLastState) that
// names the study it was saved from (StudyFile, as a backup names it) and the
// BackupID of that session's backup ("" when it had none).
const char ClosedTable[] = "VigitraxClosedFrom";
// The first line of the mark that keeps a backup (KeepIfLeft), a small file
// beside it: ".vxk-" and sixteen hexadecimal digits of the hash of the
// backup's file name. Its next lines name the backup's file and its BackupID,
// so that the mark keeps that backup alone: a backup made anew at that name,
// or a user's file put there, is not kept by a mark left from another.
const char MarkHeading[] = "Vigitrax kept backup";
// The first line of the note beside a backup whose study could not be read as
// it closed (NoteClosedUnreadable), a small file ".vxu-" and the same sixteen
// digits; its next lines name the backup as the mark's do.
const char UnreadableHeading[] = "Vigitrax backup of a study unreadable at its close";
// The same note when another program held the study locked as it closed.
const char HeldLockedHeading[] = "Vigitrax backup of a study held locked at its close";

// One sqlite3 connection, closed when it goes out of scope. No busy wait: a
// study another program is writing is not copied half-way.
class Connection {
public:
    Connection(const QString& path, int flags)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK)
            failure = message();
    }
    ~Connection() { sqlite3_close_v2(db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return failure.isEmpty(); }
    sqlite3* handle() const { return db; }
    QString message() const
    {
        return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    }
    // Runs statements; false (and the reason kept) at the first failure.
    bool run(const QByteArray& sql)
    {
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        failure = message();
        return false;
    }
    // The first column of every row of a query; false on failure.
    bool column(const QByteArray& sql, QStringList& values, const QString& bound = QString())
    {
        return column(sql, values, bound.isNull() ? QStringList() : QStringList {bound});
    }
    // The same with a value bound to each parameter, in their order.
    bool column(const QByteArray& sql, QStringList& values, const QStringList& bound)
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            failure = message();
            return false;
        }
        QList<QByteArray> texts;
        for (const QString& value : bound)
            texts << value.toUtf8();
        for (int i = 0; i < texts.size(); ++i)
            sqlite3_bind_text(
                stmt, i + 1, texts[i].constData(), int(texts[i].size()), SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            values << QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            failure = message();
            return false;
        }
        return true;
    }

    QString failure;

private:
    sqlite3* db = nullptr;
};

[[nodiscard]] QString canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

// True when the study's own name is the backup name ("Odd.BSS").
[[nodiscard]] bool namedLike(const QString& studyPath, const QString& backupPath)
{
    return canonical(backupPath) == canonical(studyPath);
}

// The file as an SQLite URI that reads it as it lies, without its journal:
// a study that crashed is read without rolling anything back (nothing is
// written to it before the user has chosen), and its identity was written
// when it was created.
[[nodiscard]] QByteArray asItLies(const QString& path)
{
    return "file:" + QUrl::toPercentEncoding(path, "/") + "?immutable=1";
}

// The study a backup file was made from, or "" when it names none.
[[nodiscard]] QString ownerOf(const QString& backupPath)
{
    // Only a regular file is opened: SQLite would wait on a FIFO for good.
    if (!ReadableFile::Refusal(backupPath, NamedBy::Program).isEmpty())
        return QString();
    Connection backup(backupPath, SQLITE_OPEN_READONLY);
    QStringList owner;
    if (!backup.ok() || !backup.column(QByteArray("SELECT StudyFile FROM ") + OwnerTable, owner))
        return QString();
    return owner.size() == 1 ? owner.first() : QString();
}

// One column of a backup's record of its study (OwnerTable), read as the
// file lies; "" when the file is no backup or has no such column (made by an
// earlier version).
[[nodiscard]] QString recordedOf(const QString& backupPath, const char* column)
{
    if (!ReadableFile::Refusal(backupPath, NamedBy::Program).isEmpty())
        return QString();
    Connection backup(
        QString::fromUtf8(asItLies(backupPath)), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    QStringList value;
    if (!backup.ok()
        || !backup.column(QByteArray("SELECT ") + column + " FROM " + OwnerTable, value)
        || value.size() != 1)
        return QString();
    return value.first();
}

// The BackupID a backup was made with, or "" when it has none (made by an
// earlier version, or no backup at all).
[[nodiscard]] QString backupIdOf(const QString& backupPath)
{
    return recordedOf(backupPath, "BackupID");
}

// The file a stamp is of, as a backup records it (StudyFileKey).
[[nodiscard]] QString fileKey(const FileStamp& stamp)
{
    return stamp.valid ? QStringLiteral("%1:%2").arg(stamp.device).arg(stamp.inode) : QString();
}

// The file the study of the backup at backupPath was in when the backup was
// made, or "" when the backup does not say (made by an earlier version).
[[nodiscard]] QString studyFileKeyOf(const QString& backupPath)
{
    return recordedOf(backupPath, "StudyFileKey");
}

// The mark of the opening the backup at backupPath was made for, or "" when
// the backup does not record one (made by an earlier version, or for a study
// that could not take it).
[[nodiscard]] QString studyMarkOf(const QString& backupPath)
{
    return recordedOf(backupPath, "StudyMark");
}

// The opening mark the study file at path holds ("" when it holds none), or
// nothing when the file cannot be read as a database.
[[nodiscard]] std::optional<QString> openingMarkIn(const QString& path)
{
    if (!ReadableFile::Refusal(path, NamedBy::Program).isEmpty())
        return std::nullopt;
    Connection study(QString::fromUtf8(asItLies(path)), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    QStringList tables;
    if (!study.ok() || !study.column("SELECT name FROM sqlite_master WHERE type = 'table'", tables))
        return std::nullopt;
    if (!tables.contains(QStringLiteral("sqlite_sequence")))
        return QString();
    QStringList mark;
    if (!study.column("SELECT seq FROM sqlite_sequence WHERE name = ?", mark,
            QString::fromLatin1(CommitMark::OpeningName)))
        return std::nullopt;
    return mark.value(0);
}

// Gives the study at path a new opening mark, in its own transaction; the
// mark, or "" when the study could not take it (no sqlite_sequence, a file
// that may not be written): its backup then knows its file by the inode alone.
[[nodiscard]] QString markOpening(const QString& path)
{
    Connection study(path, SQLITE_OPEN_READWRITE);
    QStringList found;
    if (!study.ok()
        || !study.column("SELECT name FROM sqlite_master WHERE type = 'table' AND name = "
                         "'sqlite_sequence'",
            found)
        || found.isEmpty())
        return QString();
    const QString mark = QString::number(CommitMark::NewValue());
    const QString name = QString::fromLatin1(CommitMark::OpeningName);
    QStringList none;
    if (!study.run("BEGIN IMMEDIATE")
        || !study.column("DELETE FROM sqlite_sequence WHERE name = ?", none, name)
        || !study.column(
            "INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)", none, {name, mark})
        || !study.run("COMMIT")) {
        (void)study.run("ROLLBACK");
        return QString();
    }
    return mark;
}

// True when the backup at backupPath records another file than the one of
// stamp as its study's (a file moved or copied to the study's name since);
// false when it records that file, or none.
[[nodiscard]] bool madeFromAnotherFile(const QString& backupPath, const FileStamp& stamp)
{
    const QString made = studyFileKeyOf(backupPath);
    return !made.isEmpty() && stamp.valid && made != fileKey(stamp);
}

// The mark that keeps the backup at backupPath (see MarkHeading).
[[nodiscard]] QString markPathOf(const QString& backupPath)
{
    const QFileInfo backup(backupPath);
    const QByteArray hash
        = QCryptographicHash::hash(backup.fileName().toUtf8(), QCryptographicHash::Sha1).toHex();
    return backup.absolutePath() + QStringLiteral("/.vxk-") + QString::fromLatin1(hash.left(16));
}

// The note that the study of the backup at backupPath could not be read as it
// closed (see UnreadableHeading).
[[nodiscard]] QString unreadableNotePathOf(const QString& backupPath)
{
    return QString(markPathOf(backupPath))
        .replace(QStringLiteral("/.vxk-"), QStringLiteral("/.vxu-"));
}

// What the mark of the backup at backupPath, made with id, holds.
[[nodiscard]] QByteArray markText(
    const QString& backupPath, const QString& id, const char* heading = MarkHeading)
{
    return QByteArray(heading) + '\n' + QFileInfo(backupPath).fileName().toUtf8() + '\n'
        + id.toUtf8() + '\n';
}

// The line a mark ends with when its session's changes were to be kept
// beside the backup, in no copy of the study yet (KeepIfLeft): a later
// opening then knows that a record of them belongs beside it.
const char ChangesLine[] = "changes kept\n";

// The text of the mark beside the backup at backupPath when it names this
// backup by its file name and BackupID (a regular file, never read through a
// link); "" when there is none.
[[nodiscard]] QByteArray markOf(const QString& backupPath)
{
    QFile mark;
    if (!ReadableFile::Open(
            mark, markPathOf(backupPath), nullptr, QIODevice::NotOpen, NamedBy::Program))
        return QByteArray();
    const QByteArray text = mark.read(4096);
    const QString id = backupIdOf(backupPath);
    if (id.isEmpty())
        return QByteArray();
    const QByteArray names = markText(backupPath, id);
    return text == names || text == names + ChangesLine ? text : QByteArray();
}

// True when a mark beside the backup at backupPath keeps it.
[[nodiscard]] bool markKeeps(const QString& backupPath)
{
    return !markOf(backupPath).isEmpty();
}

// The "UniqueID" of a study or of a backup (a copy of one), or "" when it has
// none or cannot be read.
[[nodiscard]] QString identityOf(const QString& path)
{
    Connection file(QString::fromUtf8(asItLies(path)), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    QStringList id;
    if (!file.ok() || !file.column(StudySql::UniqueIdSql, id) || id.size() != 1)
        return QString();
    return id.first().trimmed();
}

// Whose backup the file at backupPath is, from the study at studyPath. A
// backup belongs to the study it is a copy of: both carry the same "UniqueID",
// so a study that was moved or copied with its backup still finds it. Only
// another copy of the same study that lies beside this one and shares the
// backup's name (trial.VXS and trial.v2) has a better claim: the backup names
// it. The study at the full path the backup names is its owner too, as it
// always was. A backup the one rule keeps (Stays) is no study's own.
[[nodiscard]] StudyBackup::Kind kindAt(
    const QString& studyPath, const QString& backupPath, const StudyLock* open = nullptr)
{
    if (backupPath.isEmpty() || !QFileInfo::exists(backupPath) || namedLike(studyPath, backupPath))
        return StudyBackup::Kind::None;
    const QString owner = ownerOf(backupPath);
    if (owner.isEmpty())
        return StudyBackup::Kind::Foreign; // no backup at all (or no regular file, never opened)
    if (StudyBackup::Stays(studyPath, backupPath, open) != StudyBackup::Stay::No)
        return StudyBackup::Kind::Foreign;
    const QString study = canonical(studyPath);
    if (owner == study)
        return StudyBackup::Kind::Own;
    // Made at another path: only the same identity makes it this study's.
    if (identityOf(backupPath).isEmpty() || identityOf(studyPath).isEmpty())
        return StudyBackup::Kind::Foreign;
    const bool sibling = QFileInfo(owner).isFile()
        && (canonical(StudyBackup::PathOf(owner)) == canonical(backupPath)
            || canonical(StudyBackup::AlternatePathOf(owner)) == canonical(backupPath));
    return sibling ? StudyBackup::Kind::Foreign : StudyBackup::Kind::Own;
}

void removeWithJournal(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// A backup is built under a hidden name of the program's own in the study's
// folder, ".vxb-" and ten hexadecimal digits, held locked (flock) by its maker
// until it is renamed into place. A maker that was killed leaves it (and
// perhaps SQLite's journal of it) behind.
const QLatin1String kBuildingPrefix("/.vxb-");

// Removes what killed makers left in the folder: copies of that name that no
// maker holds, and journals of such copies that are gone. A copy another
// process is building is locked, and stays.
void removeAbandonedCopies(const QString& folder)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.vxb-[0-9a-f]{10}(-journal)?$"));
    const QDir dir(folder);
    const QStringList names = dir.entryList(
        {QStringLiteral(".vxb-*")}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QString path = dir.filePath(name);
        if (name.endsWith(QLatin1String("-journal"))) {
            if (!QFileInfo::exists(path.chopped(8)))
                QFile::remove(path);
            continue;
        }
        if (LockedTemporary::RemoveIfAbandoned(path))
            QFile::remove(path + QStringLiteral("-journal"));
    }
}

// Makes the hidden file a backup is built in, locked for as long as the
// returned descriptor is open; -1 (errno set) when it cannot be made.
[[nodiscard]] int makeBuildingFile(const QString& folder, QString& building)
{
    // A short name, so that a study name near the file system's limit still
    // leaves room for it; the folder is the study's, so the rename stays on
    // one file system.
    return LockedTemporary::Make(
        [&folder] {
            return folder + kBuildingPrefix + QUuid::createUuid().toString(QUuid::Id128).left(10);
        },
        O_RDWR, building);
}

// Where a copy comes from: the database at path, opened with flags, or a
// connection already open on it (open), whose file may have no name left.
struct CopySource {
    QString path;
    int flags = SQLITE_OPEN_READONLY;
    sqlite3* open = nullptr;
};

// Puts the finished copy at building in its place; "" when done, else why not
// (building then still there).
using PutInPlace = std::function<QString(const QString& building)>;

// The pages the online backup copies between two reports of its progress:
// 4 MB of the usual 4 KB pages.
constexpr int PagesPerStep = 1024;

// Copies the database of source through SQLite's online backup into a file
// built under a hidden name of the program's own in folder, has finish complete
// the copy (true when it did), and has place put it where it goes. progress,
// when given, is told the part copied (0 to 1) as the copy goes. False with the
// reason in why when any step fails: nothing is then left behind.
[[nodiscard]] bool buildCopy(const CopySource& source, const QString& folder,
    const std::function<bool(Connection&)>& finish, const PutInPlace& place, QString& why,
    const std::function<void(double)>& progress = {})
{
    const auto fail = [&why](const QString& reason) {
        why = reason;
        return false;
    };
    removeAbandonedCopies(folder);
    QString building;
    const int held = makeBuildingFile(folder, building);
    if (held < 0)
        return fail(
            QStringLiteral("no file can be made in %1: %2").arg(folder, FileErrors::Text(errno)));
    // Closed (which lets the lock go) only after SQLite has closed its
    // connections on the file: closing a descriptor of a file drops every
    // fcntl lock the process holds on it, SQLite's among them.
    const auto letGo = qScopeGuard([held] { ::close(held); });
    {
        std::optional<Connection> opened;
        sqlite3* from = source.open;
        if (!from) {
            opened.emplace(source.path, source.flags);
            if (!opened->ok())
                return fail(opened->failure);
            from = opened->handle();
        }
        Connection copy(building, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!copy.ok()) {
            removeWithJournal(building);
            return fail(copy.failure);
        }
        sqlite3_backup* backup = sqlite3_backup_init(copy.handle(), "main", from, "main");
        if (!backup) {
            const QString reason = copy.message();
            removeWithJournal(building);
            return fail(reason);
        }
        int rc;
        do {
            rc = sqlite3_backup_step(backup, progress ? PagesPerStep : -1);
            const int pages = sqlite3_backup_pagecount(backup);
            if (progress && rc == SQLITE_OK && pages > 0)
                progress(double(pages - sqlite3_backup_remaining(backup)) / pages);
        } while (rc == SQLITE_OK);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE) {
            // The failure may be the copy's (a full disk) as well as the source's.
            const QString reason = QString::fromUtf8(sqlite3_errstr(rc));
            removeWithJournal(building);
            return fail(reason);
        }
        if (!finish(copy)) {
            const QString reason = copy.failure;
            removeWithJournal(building);
            return fail(reason);
        }
    }
    if (const QString refused = place(building); !refused.isEmpty()) {
        removeWithJournal(building);
        return fail(refused);
    }
    if (progress)
        progress(1);
    return true;
}

// Renames building over target in one step.
[[nodiscard]] PutInPlace over(const QString& target)
{
    return [target](const QString& building) {
        int renameError = 0;
        if (FileUtils::ReplaceFile(building, target, &renameError, NamedBy::Program))
            return QString();
        return QStringLiteral("%1 could not be put in place: %2")
            .arg(target, FileErrors::Text(renameError));
    };
}

// Renames building to the first name that nextName gives and no file has
// yet, never replacing a file; *made is that name.
[[nodiscard]] PutInPlace underNewName(
    const std::function<QString(int attempt)>& nextName, QString* made)
{
    return [nextName, made](const QString& building) {
        const QByteArray from = QFile::encodeName(building);
        for (int attempt = 1; attempt <= 100; ++attempt) {
            const QString name = nextName(attempt);
            if (const int injected = FileLayer::Injected("rename", name))
                return QStringLiteral("%1 could not be made: %2")
                    .arg(name, FileErrors::Text(injected));
            const QByteArray to = QFile::encodeName(name);
            if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE)
                == 0) {
                *made = name;
                return QString();
            }
            int error = errno;
            // A file system that cannot rename without replacing: a link to
            // the new name fails as well on a name that is taken.
            if (error == EINVAL || error == ENOSYS) {
                if (::link(from.constData(), to.constData()) == 0) {
                    ::unlink(from.constData());
                    *made = name;
                    return QString();
                }
                error = errno;
            }
            if (error != EEXIST)
                return QStringLiteral("%1 could not be made: %2")
                    .arg(name, FileErrors::Text(error));
        }
        return QStringLiteral("no new name could be found for it");
    };
}

// True when the database at path has a table of that name; false when it has
// none or cannot be read.
[[nodiscard]] bool hasTable(const QString& path, const char* table)
{
    if (!ReadableFile::Refusal(path, NamedBy::Program).isEmpty())
        return false;
    Connection file(QString::fromUtf8(asItLies(path)), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    QStringList found;
    return file.ok()
        && file.column("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", found,
            QString::fromLatin1(table))
        && !found.isEmpty();
}

// What a copy saved as its study closed records (ClosedTable).
struct ClosingRecord {
    QString owner;    // the canonical path of the study it was saved from
    QString backupID; // the BackupID of that session's backup, "" when none
};

// The record of the copy at path, or nothing when the file there is no copy
// saved as a study closed (or cannot be read).
[[nodiscard]] std::optional<ClosingRecord> closingRecordOf(const QString& path)
{
    if (!ReadableFile::Refusal(path, NamedBy::Program).isEmpty())
        return std::nullopt;
    Connection copy(QString::fromUtf8(asItLies(path)), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    QStringList owner;
    QStringList backupID;
    if (!copy.ok() || !copy.column(QByteArray("SELECT StudyFile FROM ") + ClosedTable, owner)
        || !copy.column(QByteArray("SELECT BackupID FROM ") + ClosedTable, backupID)
        || owner.size() != 1 || backupID.size() != 1 || owner.first().isEmpty())
        return std::nullopt;
    return ClosingRecord {owner.first(), backupID.first()};
}

// The copies saved as a study closed that lie in folder, under the name
// SaveLastState gives them, and whose record `belongs` accepts. A name alone
// is no proof: the record says whose copy it is. Never read through a link.
[[nodiscard]] QStringList closingCopiesIn(
    const QString& folder, const std::function<bool(const ClosingRecord&)>& belongs)
{
    static const QRegularExpression named(
        QStringLiteral("\\.closed-\\d{8}-\\d{6}(-\\d+)?\\.[^.]+$"));
    const QDir dir(folder);
    QStringList found;
    for (const QString& name :
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (!named.match(name).hasMatch())
            continue;
        const QString path = dir.filePath(name);
        if (const std::optional<ClosingRecord> record = closingRecordOf(path);
            record && belongs(*record))
            found << path;
    }
    return found;
}

// Newest first: the one written last, and of two written at once the copy
// saved as a study closed, which comes after its session's backup.
void newestFirst(QList<StudyBackup::KeptCopy>& copies)
{
    std::stable_sort(copies.begin(), copies.end(),
        [](const StudyBackup::KeptCopy& a, const StudyBackup::KeptCopy& b) {
            return a.saved > b.saved || (a.saved == b.saved && a.closing && !b.closing);
        });
}

// Whether a record of a session's changes lies beside the backup name
// backupPath (JournalPathOf) for another backup than the one at that name (a
// backup that went, or was damaged or replaced since): the only place of
// changes no copy holds, which no backup made at that name may take.
[[nodiscard]] bool strandedRecordAt(const QString& backupPath)
{
    const QByteArray follows = ChangeJournal::Follows(StudyBackup::JournalPathOf(backupPath));
    return !follows.isEmpty() && follows != backupIdOf(backupPath).toUtf8();
}

} // namespace

namespace StudyBackup {

Stay Stays(const QString& studyPath, const QString& backupPath, const StudyLock* open)
{
    if (open && !open->stillAt(studyPath))
        return Stay::StudyLeft;
    if (IsKept(backupPath))
        return Stay::Kept;
    const QString backupID = identityOf(backupPath);
    const QString studyID = identityOf(studyPath);
    if (!backupID.isEmpty() && !studyID.isEmpty() && backupID != studyID)
        return Stay::OtherIdentity;
    // Made from this name, it copies the file that had it then: another file
    // there now (moved or copied over it, while it was open or after) is not
    // its study, whatever identity it carries, and whatever became of the
    // marks the closing meant to leave. A study whose folder was moved or
    // copied goes by its identity alone.
    if (ownerOf(backupPath) != canonical(studyPath))
        return Stay::No;
    if (madeFromAnotherFile(backupPath, open ? open->stamp() : FileStamp::OfName(studyPath)))
        return Stay::OtherFile;
    // An inode is reused (a file deleted, another copied to its name), and a
    // file written over in place keeps its own: the mark of the opening the
    // backup was made for is in no file put at the name since, unless it was
    // copied from the study after that opening. A study that cannot be read
    // at all goes by its file alone.
    const QString made = studyMarkOf(backupPath);
    if (made.isEmpty())
        return Stay::No;
    const std::optional<QString> holds = openingMarkIn(studyPath);
    return holds && *holds != made ? Stay::OtherFile : Stay::No;
}

QString OwnerOf(const QString& backupPath)
{
    return ownerOf(backupPath);
}

bool IsKept(const QString& backupPath)
{
    if (markKeeps(backupPath) || hasTable(backupPath, KeptTable))
        return true;
    const QString record = JournalPathOf(backupPath);
    return QFileInfo::exists(record)
        && ChangeJournal::Sealed(record, backupIdOf(backupPath).toUtf8());
}

bool ChangesKeptBeside(const QString& backupPath)
{
    return markOf(backupPath).endsWith(ChangesLine);
}

bool MarkKept(const QString& backupPath)
{
    if (markKeeps(backupPath) || hasTable(backupPath, KeptTable))
        return true;
    const QString id = backupIdOf(backupPath);
    return !id.isEmpty()
        && SafeFile::Write(
            markPathOf(backupPath), markText(backupPath, id), nullptr, NamedBy::Program);
}

QString IdOf(const QString& backupPath)
{
    return backupIdOf(backupPath);
}

QString PathOf(const QString& studyPath)
{
    return FileUtils::StripFileExtension(studyPath) + QStringLiteral(".BSS");
}

QString AlternatePathOf(const QString& studyPath)
{
    const QString alternate = studyPath + QStringLiteral(".BSS");
    return alternate == PathOf(studyPath) ? QString() : alternate;
}

Kind KindOf(const QString& studyPath)
{
    return kindAt(studyPath, PathOf(studyPath));
}

QString OwnBackupOf(const QString& studyPath)
{
    for (const QString& backup : {PathOf(studyPath), AlternatePathOf(studyPath)})
        if (kindAt(studyPath, backup) == Kind::Own)
            return backup;
    return QString();
}

QString ForeignBackupOwner(const QString& studyPath)
{
    if (KindOf(studyPath) != Kind::Foreign)
        return QString();
    return ownerOf(PathOf(studyPath));
}

bool Make(const QString& studyPath, QString* reason)
{
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    // Another study's file at the backup name keeps its place: this study's
    // backup then goes under the study's full name with ".BSS" added.
    QString target = PathOf(studyPath);
    if (namedLike(studyPath, target) || KindOf(studyPath) == Kind::Foreign
        || strandedRecordAt(target)) {
        target = AlternatePathOf(studyPath);
        if (target.isEmpty())
            return fail(QStringLiteral("%1 belongs to another study").arg(PathOf(studyPath)));
        if (const QString refusal = ReadableFile::Refusal(target, NamedBy::Program);
            !refusal.isEmpty())
            return fail(QStringLiteral("%1: %2").arg(target, refusal));
        if (kindAt(studyPath, target) == Kind::Foreign)
            return fail(QStringLiteral("%1 belongs to another study").arg(target));
        if (strandedRecordAt(target))
            return fail(QStringLiteral("the record %1 of changes kept from an earlier session "
                                       "lies at its name")
                            .arg(JournalPathOf(target)));
    }
    const QString owner = canonical(studyPath);
    if (owner.isEmpty())
        return fail(QStringLiteral("the study file is not there"));
    // Reading the study first rolls back a journal a crashed session left.
    // Built beside the name the study was opened by, so that the rename stays
    // on one file system also when that name is a link to a file on another.
    QString why;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString file = fileKey(FileStamp::OfName(studyPath));
    // Marked before it is copied, so that the backup holds the mark too: put
    // back in the study's place, it is that study.
    const QString mark = markOpening(studyPath);
    const bool made = buildCopy(
        {studyPath, SQLITE_OPEN_READWRITE}, QFileInfo(target).absolutePath(),
        [&owner, &id, &file, &mark](Connection& copy) {
            QStringList none;
            // A backup is no copy saved as a study closed, whatever its study is.
            return copy.run(QByteArray("PRAGMA journal_mode=DELETE; BEGIN; DROP TABLE IF EXISTS ")
                       + KeptTable + "; DROP TABLE IF EXISTS " + OwnerTable
                       + "; DROP TABLE IF EXISTS " + ClosedTable + "; CREATE TABLE " + OwnerTable
                       + "(StudyFile TEXT NOT NULL, BackupID TEXT NOT NULL, StudyFileKey TEXT, "
                         "StudyMark TEXT)")
                && copy.column(QByteArray("INSERT INTO ") + OwnerTable + " VALUES (?, ?, ?, ?)",
                    none, {owner, id, file, mark})
                && copy.run("COMMIT");
        },
        over(target), why);
    if (!made)
        return fail(why);
    // A mark left at this name by a kept backup that is gone since keeps
    // nothing (it names that backup's BackupID); it goes with it, and so does
    // a note of a closing that backup saw.
    QFile::remove(markPathOf(target));
    QFile::remove(unreadableNotePathOf(target));
    QFile::remove(JournalPathOf(target));
    return true;
}

namespace {

// True when the file at backupPath is a whole study: SQLite's integrity check
// passes and it holds every table of a study; else false with the reason.
[[nodiscard]] bool wholeStudy(const QString& backupPath, QString* reason)
{
    const auto fail = [reason](const QString& why) {
        *reason = why;
        return false;
    };
    Connection backup(backupPath, SQLITE_OPEN_READONLY);
    if (!backup.ok())
        return fail(backup.failure);
    QStringList integrity;
    if (!backup.column("PRAGMA integrity_check", integrity))
        return fail(backup.failure);
    if (integrity != QStringList {QStringLiteral("ok")})
        return fail(integrity.join(QStringLiteral("\r\n")));
    QStringList tables;
    if (!backup.column("SELECT name FROM sqlite_master WHERE type = 'table'", tables))
        return fail(backup.failure);
    for (const QString& table : StudySchema::TableNames())
        if (!tables.contains(table, Qt::CaseInsensitive))
            return fail(QStringLiteral("it has no table %1").arg(table));
    return true;
}

} // namespace

bool Check(const QString& studyPath, const QString& backupPath, QString* reason)
{
    if (!wholeStudy(backupPath, reason))
        return false;
    if (kindAt(studyPath, backupPath) != Kind::Own) {
        *reason = QStringLiteral("it is not a copy of this study");
        return false;
    }
    return true;
}

QList<StrandedRecord> StrandedRecords(const QString& studyPath)
{
    QList<StrandedRecord> found;
    for (const QString& backup : {PathOf(studyPath), AlternatePathOf(studyPath)}) {
        // Named like the study only when both are there: two missing files
        // have no canonical path either.
        if (backup.isEmpty() || (QFileInfo::exists(backup) && namedLike(studyPath, backup))
            || !strandedRecordAt(backup))
            continue;
        StrandedRecord stranded {JournalPathOf(backup), backup, QString()};
        QString reason;
        struct stat info { };
        if (::lstat(QFile::encodeName(backup).constData(), &info) != 0)
            stranded.why = QStringLiteral("it is missing");
        else if (const QString refused = ReadableFile::Refusal(backup, NamedBy::Program);
                 !refused.isEmpty())
            stranded.why = refused;
        else if (backupIdOf(backup).isEmpty() && !wholeStudy(backup, &reason))
            stranded.why = QStringLiteral("it is cut short or damaged (%1)").arg(reason);
        else if (const QString owner = ownerOf(backup);
                 !owner.isEmpty() && owner != canonical(studyPath))
            stranded.why = QStringLiteral("it is the backup of the study %1").arg(owner);
        else if (!owner.isEmpty())
            stranded.why = QStringLiteral("it is another backup, made since");
        else
            stranded.why = QStringLiteral("it is no backup");
        found << stranded;
    }
    return found;
}

QString WholeBackupBeside(const QString& studyPath, QString* madeFrom)
{
    for (const QString& backup : {PathOf(studyPath), AlternatePathOf(studyPath)}) {
        if (backup.isEmpty() || !QFileInfo(backup).isFile() || namedLike(studyPath, backup))
            continue;
        const QString owner = ownerOf(backup);
        QString reason;
        if (owner.isEmpty() || owner == canonical(studyPath) || !wholeStudy(backup, &reason))
            continue;
        *madeFrom = owner;
        return backup;
    }
    return QString();
}

QString MadeFrom(const QString& studyPath, const QString& ownerPath, const StudyLock* open)
{
    if (ownerPath.isEmpty())
        return QString();
    QStringList found;
    for (const QString& backup : {PathOf(studyPath), AlternatePathOf(studyPath)})
        if (!backup.isEmpty() && QFileInfo(backup).isFile() && ownerOf(backup) == ownerPath
            && !(open && madeFromAnotherFile(backup, open->stamp())))
            found.insert(IsKept(backup) ? found.size() : 0, backup);
    return found.value(0);
}

QStringList BackupsMadeFrom(const QString& studyPath, const QString& ownerPath)
{
    if (ownerPath.isEmpty())
        return {};
    QStringList found;
    for (const QString& backup : {PathOf(studyPath), AlternatePathOf(studyPath)})
        if (!backup.isEmpty() && QFileInfo(backup).isFile() && ownerOf(backup) == ownerPath)
            found << backup;
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
        return QFileInfo(a).lastModified() > QFileInfo(b).lastModified();
    });
    return found;
}

namespace {

// A copy of the study as it closed, made from source beside studyPath under
// the closing name (SaveLastState); replay, when given, first brings the copy
// to that state (true when it did, else false with the reason).
QString saveClosingCopy(const CopySource& source, const QString& studyPath,
    const QString& ownerPath, const QString& backup,
    const std::function<bool(sqlite3*, QString*)>& replay,
    const std::function<void(double)>& progress, QString* why)
{
    const QString backupID = backup.isEmpty() ? QString() : backupIdOf(backup);
    const QFileInfo name(studyPath);
    const QString extension = name.suffix().isEmpty() ? QStringLiteral("vxs") : name.suffix();
    const QString stem = name.absolutePath() + QLatin1Char('/') + name.completeBaseName()
        + QStringLiteral(".closed-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString made;
    const bool copied = buildCopy(
        source, name.absolutePath(),
        [&ownerPath, &backupID, &replay](Connection& copy) {
            if (replay) {
                // A backup's own record of whose backup it is goes: the copy
                // is the study, as its session left it.
                QString failure;
                if (!copy.run(QByteArray("PRAGMA journal_mode=DELETE; BEGIN; DROP TABLE IF "
                                         "EXISTS ")
                        + KeptTable + "; DROP TABLE IF EXISTS " + OwnerTable + "; COMMIT")
                    || !replay(copy.handle(), &failure)) {
                    if (copy.failure.isEmpty())
                        copy.failure = failure;
                    return false;
                }
            }
            // The record only lets the copy be offered back with the backups
            // of that name: a copy that cannot take it (its disk full) is
            // kept without it, never lost for it.
            QStringList none;
            if (copy.run(QByteArray("PRAGMA journal_mode=DELETE; BEGIN; DROP TABLE IF EXISTS ")
                    + ClosedTable + "; CREATE TABLE " + ClosedTable
                    + "(StudyFile TEXT NOT NULL, BackupID TEXT NOT NULL)")
                && copy.column(QByteArray("INSERT INTO ") + ClosedTable + " VALUES (?, ?)", none,
                    {ownerPath, backupID})
                && copy.run("COMMIT"))
                return true;
            return sqlite3_get_autocommit(copy.handle()) || copy.run("ROLLBACK");
        },
        underNewName(
            [&stem, &extension](int attempt) {
                return stem + (attempt > 1 ? QStringLiteral("-%1").arg(attempt) : QString())
                    + QLatin1Char('.') + extension;
            },
            &made),
        *why, progress);
    return copied ? made : QString();
}

} // namespace

QString SaveLastState(sqlite3* study, const QString& studyPath, const QString& ownerPath,
    const QString& backup, const std::function<void(double)>& progress, QString* why)
{
    return saveClosingCopy(
        {studyPath, SQLITE_OPEN_READONLY, study}, studyPath, ownerPath, backup, {}, progress, why);
}

QString SaveReplayedState(const QString& backup, const QString& journal, const QString& studyPath,
    const QString& ownerPath, const std::function<void(double)>& progress, QString* why)
{
    // The copy of the backup takes the first half of the gauge, the changes
    // the second.
    const auto half = [&progress](double from) {
        return [&progress, from](double part) {
            if (progress)
                progress(from + part / 2);
        };
    };
    const std::function<void(double)> copying = half(0);
    const std::function<void(double)> replaying = half(0.5);
    return saveClosingCopy(
        {backup, SQLITE_OPEN_READONLY, nullptr}, studyPath, ownerPath, backup,
        [&journal, &replaying](sqlite3* copy, QString* failure) {
            return ChangeJournal::Apply(journal, copy, replaying, failure);
        },
        [&copying](double part) {
            // The copy's end is the replay's start.
            if (part < 1)
                copying(part);
        },
        why);
}

QString JournalPathOf(const QString& backupPath)
{
    return QString(markPathOf(backupPath))
        .replace(QStringLiteral("/.vxk-"), QStringLiteral("/.vxj-"));
}

QList<KeptCopy> CopiesKeptFrom(const QString& studyPath, const QString& ownerPath)
{
    if (ownerPath.isEmpty())
        return {};
    QList<KeptCopy> copies;
    for (const QString& backup : BackupsMadeFrom(studyPath, ownerPath))
        copies << KeptCopy {backup, false, QFileInfo(backup).lastModified()};
    for (const QString& copy : closingCopiesIn(QFileInfo(studyPath).absolutePath(),
             [&ownerPath](const ClosingRecord& record) { return record.owner == ownerPath; }))
        copies << KeptCopy {copy, true, QFileInfo(copy).lastModified()};
    newestFirst(copies);
    return copies;
}

QStringList ClosingCopiesOf(const QString& backupPath)
{
    const QString owner = ownerOf(backupPath);
    const QString backupID = backupIdOf(backupPath);
    if (owner.isEmpty() || backupID.isEmpty())
        return {};
    QList<KeptCopy> copies;
    for (const QString& copy : closingCopiesIn(QFileInfo(backupPath).absolutePath(),
             [&owner, &backupID](const ClosingRecord& record) {
                 return record.owner == owner && record.backupID == backupID;
             }))
        copies << KeptCopy {copy, true, QFileInfo(copy).lastModified()};
    newestFirst(copies);
    QStringList paths;
    for (const KeptCopy& copy : copies)
        paths << copy.path;
    return paths;
}

QString KeepIfLeft(
    const QString& studyPath, const StudyLock& open, bool changesKept, QString* notMarked)
{
    notMarked->clear();
    // A backup kept before, when another study at this path left it, is not
    // this one's.
    const QString backup = MadeFrom(studyPath, open.lockedPath(), &open);
    if (backup.isEmpty() || IsKept(backup) || Stays(studyPath, backup, &open) != Stay::StudyLeft)
        return QString();
    // Marked by a small file beside it, whatever the backup's size: the
    // backup itself is not written again.
    const QString id = backupIdOf(backup);
    if (id.isEmpty()) {
        *notMarked = QStringLiteral("it was made by an earlier version of Vigitrax");
        return backup;
    }
    QString why;
    // A backup that records its study's file is told from whatever file is
    // at the name later without its mark: only one that does not needs it.
    if (!SafeFile::Write(markPathOf(backup),
            markText(backup, id) + (changesKept ? QByteArray(ChangesLine) : QByteArray()), &why,
            NamedBy::Program)
        && studyFileKeyOf(backup).isEmpty())
        *notMarked = why;
    return backup;
}

void NowCopies(const QString& backupPath, const QString& studyPath)
{
    if (studyFileKeyOf(backupPath).isEmpty())
        return;
    Connection backup(backupPath, SQLITE_OPEN_READWRITE);
    QStringList none;
    if (backup.ok())
        (void)backup.column(QByteArray("UPDATE ") + OwnerTable + " SET StudyFileKey = ?", none,
            fileKey(FileStamp::OfName(studyPath)));
}

void Adopted(const QString& studyPath)
{
    Connection study(studyPath, SQLITE_OPEN_READWRITE);
    if (study.ok())
        study.run(QByteArray("DROP TABLE IF EXISTS ") + OwnerTable);
}

void RemoveOwn(const QString& studyPath, const StudyLock* open)
{
    for (const QString& backup : {PathOf(studyPath), AlternatePathOf(studyPath)})
        if (kindAt(studyPath, backup, open) == Kind::Own) {
            FileUtils::DeleteFileIfExists(backup);
            QFile::remove(unreadableNotePathOf(backup));
            QFile::remove(JournalPathOf(backup));
        }
}

void NoteClosedUnreadable(const QString& backupPath, bool heldLocked)
{
    const QString id = backupIdOf(backupPath);
    if (backupPath.isEmpty() || id.isEmpty())
        return;
    // Without the note the next opening tells a crash, the backup all the
    // same kept: nothing is lost.
    (void)SafeFile::Write(unreadableNotePathOf(backupPath),
        markText(backupPath, id, heldLocked ? HeldLockedHeading : UnreadableHeading), nullptr,
        NamedBy::Program);
}

namespace {

// The note beside the backup at backupPath, when it names that backup.
[[nodiscard]] QByteArray unreadableNoteOf(const QString& backupPath)
{
    QFile note;
    if (backupPath.isEmpty()
        || !ReadableFile::Open(
            note, unreadableNotePathOf(backupPath), nullptr, QIODevice::NotOpen, NamedBy::Program))
        return QByteArray();
    const QByteArray text = note.read(4096);
    const QString id = backupIdOf(backupPath);
    if (id.isEmpty()
        || (text != markText(backupPath, id, UnreadableHeading)
            && text != markText(backupPath, id, HeldLockedHeading)))
        return QByteArray();
    return text;
}

} // namespace

bool ClosedUnreadable(const QString& backupPath)
{
    return !unreadableNoteOf(backupPath).isEmpty();
}

bool ClosedHeldLocked(const QString& backupPath)
{
    return unreadableNoteOf(backupPath).startsWith(HeldLockedHeading);
}

} // namespace StudyBackup
