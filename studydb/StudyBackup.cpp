// StudyBackup: consistent backups that know their study.
#include "studydb/StudyBackup.h"

#include "app/FileUtils.h"
#include "platform/FileErrors.h"
#include "platform/LockedTemporary.h"
#include "platform/ReadableFile.h"
#include "studydb/StudyLock.h"
#include "studydb/StudySchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

// The table inside a backup that names the study it was made from.
const char OwnerTable[] = "VigitraxBackupOf";
// The table inside a backup kept because its study left the path while it
// was open (KeepIfLeft). A study made from a copy of a kept backup carries it
// too; its own backups are made without it.
const char KeptTable[] = "VigitraxBackupKept";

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
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            failure = message();
            return false;
        }
        const QByteArray text = bound.toUtf8();
        if (!bound.isNull())
            sqlite3_bind_text(stmt, 1, text.constData(), int(text.size()), SQLITE_STATIC);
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

QString canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

// True when the study's own name is the backup name ("Odd.BSS").
bool namedLike(const QString& studyPath, const QString& backupPath)
{
    return canonical(backupPath) == canonical(studyPath);
}

// The file as an SQLite URI that reads it as it lies, without its journal:
// a study that crashed is read without rolling anything back (nothing is
// written to it before the user has chosen), and its identity was written
// when it was created.
QByteArray asItLies(const QString& path)
{
    return "file:" + QUrl::toPercentEncoding(path, "/") + "?immutable=1";
}

// The study a backup file was made from, or "" when it names none.
QString ownerOf(const QString& backupPath)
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

// The "UniqueID" of a study or of a backup (a copy of one), or "" when it has
// none or cannot be read.
QString identityOf(const QString& path)
{
    Connection file(QString::fromUtf8(asItLies(path)), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    QStringList id;
    if (!file.ok()
        || !file.column("SELECT Value FROM INISettings WHERE FileName LIKE 'DB32Api' AND "
                        "Section = 'Study' AND Tag = 'UniqueID'",
            id)
        || id.size() != 1)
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
StudyBackup::Kind kindAt(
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
int makeBuildingFile(const QString& folder, QString& building)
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

// Copies the database at source (opened with sourceFlags) through SQLite's
// online backup into a file built under a hidden name of the program's own in
// target's folder, has finish complete the copy (true when it did), and renames
// the copy over target. False with the reason in why when any step fails:
// nothing is then left behind, and target is as it was.
bool buildCopy(const QString& source, int sourceFlags, const QString& target,
    const std::function<bool(Connection&)>& finish, QString& why)
{
    const auto fail = [&why](const QString& reason) {
        why = reason;
        return false;
    };
    // Built in the folder the file goes to, beside the name the study was
    // opened by, so that the rename stays on one file system also when that
    // name is a link to a file on another.
    const QString folder = QFileInfo(target).absolutePath();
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
        Connection from(source, sourceFlags);
        if (!from.ok())
            return fail(from.failure);
        Connection copy(building, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!copy.ok()) {
            removeWithJournal(building);
            return fail(copy.failure);
        }
        sqlite3_backup* backup = sqlite3_backup_init(copy.handle(), "main", from.handle(), "main");
        if (!backup) {
            const QString reason = copy.message();
            removeWithJournal(building);
            return fail(reason);
        }
        const int rc = sqlite3_backup_step(backup, -1);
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
    int renameError = 0;
    if (!FileUtils::ReplaceFile(building, target, &renameError, NamedBy::Program)) {
        const QString reason = FileErrors::Text(renameError);
        removeWithJournal(building);
        return fail(QStringLiteral("%1 could not be put in place: %2").arg(target, reason));
    }
    return true;
}

// True when the database at path has a table of that name; false when it has
// none or cannot be read.
bool hasTable(const QString& path, const char* table)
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
    return Stay::No;
}

QString OwnerOf(const QString& backupPath)
{
    return ownerOf(backupPath);
}

bool IsKept(const QString& backupPath)
{
    return hasTable(backupPath, KeptTable);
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
    if (namedLike(studyPath, target) || KindOf(studyPath) == Kind::Foreign) {
        target = AlternatePathOf(studyPath);
        if (target.isEmpty())
            return fail(QStringLiteral("%1 belongs to another study").arg(PathOf(studyPath)));
        if (const QString refusal = ReadableFile::Refusal(target, NamedBy::Program);
            !refusal.isEmpty())
            return fail(QStringLiteral("%1: %2").arg(target, refusal));
        if (kindAt(studyPath, target) == Kind::Foreign)
            return fail(QStringLiteral("%1 belongs to another study").arg(target));
    }
    const QString owner = canonical(studyPath);
    if (owner.isEmpty())
        return fail(QStringLiteral("the study file is not there"));
    // Reading the study first rolls back a journal a crashed session left.
    QString why;
    const bool made = buildCopy(
        studyPath, SQLITE_OPEN_READWRITE, target,
        [&owner](Connection& copy) {
            QStringList none;
            return copy.run(QByteArray("PRAGMA journal_mode=DELETE; BEGIN; DROP TABLE IF EXISTS ")
                       + KeptTable + "; CREATE TABLE IF NOT EXISTS " + OwnerTable
                       + "(StudyFile TEXT NOT NULL); DELETE FROM " + OwnerTable)
                && copy.column(QByteArray("INSERT INTO ") + OwnerTable + " VALUES (?)", none, owner)
                && copy.run("COMMIT");
        },
        why);
    return made || fail(why);
}

namespace {

// True when the file at backupPath is a whole study: SQLite's integrity check
// passes and it holds every table of a study; else false with the reason.
bool wholeStudy(const QString& backupPath, QString* reason)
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

QString MadeFrom(const QString& studyPath, const QString& ownerPath)
{
    if (ownerPath.isEmpty())
        return QString();
    QStringList found;
    for (const QString& backup : {PathOf(studyPath), AlternatePathOf(studyPath)})
        if (!backup.isEmpty() && QFileInfo(backup).isFile() && ownerOf(backup) == ownerPath)
            found.insert(IsKept(backup) ? found.size() : 0, backup);
    return found.value(0);
}

QString KeepIfLeft(const QString& studyPath, const StudyLock& open, QString* notMarked)
{
    notMarked->clear();
    // A backup kept before, when another study at this path left it, is not
    // this one's.
    const QString backup = MadeFrom(studyPath, open.lockedPath());
    if (backup.isEmpty() || IsKept(backup) || Stays(studyPath, backup, &open) != Stay::StudyLeft)
        return QString();
    // Written anew with the mark, under a hidden name, and renamed over
    // itself: the backup is whole, marked or not, at every moment.
    QString why;
    if (!buildCopy(
            backup, SQLITE_OPEN_READONLY, backup,
            [](Connection& copy) {
                return copy.run(
                    QByteArray("CREATE TABLE IF NOT EXISTS ") + KeptTable + "(Kept INTEGER)");
            },
            why))
        *notMarked = why;
    return backup;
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
        if (kindAt(studyPath, backup, open) == Kind::Own)
            FileUtils::DeleteFileIfExists(backup);
}

} // namespace StudyBackup
