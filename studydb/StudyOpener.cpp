// StudyOpener: opening and creating studies, with the busy test, the backup and
// the revert.
#include "studydb/StudyOpener.h"

#include "app/FileDialogs.h"
#include "app/FileUtils.h"
#include "app/HelpTopic.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/ResultOwner.h"
#include "app/StringUtils.h"
#include "app/TypedDate.h"
#include "app/clsMRU.h"
#include "platform/FileErrors.h"
#include "platform/FileLayer.h"
#include "platform/Prompt.h"
#include "platform/ReadableFile.h"
#include "platform/RegularFile.h"
#include "platform/SafeFile.h"
#include "studydb/OpenStudyServer.h"
#include "studydb/ReportIndex.h"
#include "studydb/StudyLock.h"
#include "studydb/StudyReadFailure.h"
#include "studydb/StudySql.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/backup/BackupLag.h"
#include "studydb/backup/ChangeJournal.h"
#include "studydb/backup/StudyBackup.h"
#include "studydb/clsDBWrapper.h"
#include "studydb/merge/InterruptedMerges.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTimer>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString AppTitle = QStringLiteral("Vigitrax");
const QString MissingTitle = QStringLiteral("Missing Study File");
const QString BackupTitle = QStringLiteral("Study Backup Detected");
const QString ErrorTitle = QStringLiteral("Database Error");
const QString NoBackupTitle = QStringLiteral("No Study Backup");
const QString KeptTitle = QStringLiteral("Study Backup Kept");
const QString ChangesTitle = QStringLiteral("Study Changes Kept");
// The settings section that remembers which other study's backups were told of.
const QString ForeignBackupSection = QStringLiteral("Study Backup");

// Told once for each backup file and the study it names, so that opening the
// study again does not repeat it: true when it was told before, else it is
// remembered as told now.
[[nodiscard]] bool toldBefore(const QString& backup, const QString& owner)
{
    const QString key = QString::fromLatin1(QCryptographicHash::hash(
        QFileInfo(backup).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1)
                                                .toHex());
    const QString told = INISettings::ReadINIValue(ForeignBackupSection, key, QString(),
        INISettings::TypeWholeText, QString(), INISettings::UseStore)
                             .toString();
    if (told == owner)
        return true;
    INISettings::SaveINISetting(ForeignBackupSection, key, owner, QString(), INISettings::UseStore);
    return false;
}

// The files SQLite may keep beside a study. After a crash they describe the
// study as it was, so they must not be replayed onto its backup.
const char* const SideFileSuffixes[] = {"-journal", "-wal", "-shm"};

[[nodiscard]] QString canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

// A study, or a file SQLite keeps beside it, that is there but is no regular file (a
// FIFO, a device, a folder) is not opened: SQLite would wait on a FIFO for good. True,
// after telling which, when so.
[[nodiscard]] bool refusedAsNoFile(const QString& path)
{
    if (!ReadableFile::Refusal(path).isEmpty()) {
        Prompt::exclamation(ErrorTitle,
            QStringLiteral("The study file %1 could not be opened: %2.")
                .arg(path, ReadableFile::NotRegular));
        return true;
    }
    for (const char* suffix : SideFileSuffixes) {
        const QString side = path + QLatin1String(suffix);
        if (!ReadableFile::Refusal(side).isEmpty()) {
            Prompt::exclamation(ErrorTitle,
                QStringLiteral("The study file %1 could not be opened: the file %2 beside it is "
                               "not a regular file.")
                    .arg(path, side));
            return true;
        }
    }
    return false;
}

// Through the one rule of writers: only what is no file at all or a regular file is
// replaced.
[[nodiscard]] int renameInOneStep(const QString& from, const QString& to)
{
    int error = 0;
    if (FileUtils::ReplaceFile(from, to, &error))
        return 0;
    return error != 0 ? error : EIO;
}

// True when a directory search with the value as pattern finds an ordinary
// file: for a folder (ending in "/") when it holds one.
[[nodiscard]] bool findsFiles(const QString& value)
{
    if (value.isEmpty())
        return false;
    if (value.endsWith(QLatin1Char('/')))
        return !QDir(value).entryList(QDir::Files).isEmpty();
    const QFileInfo pattern(value);
    return !QDir(pattern.path()).entryList({pattern.fileName()}, QDir::Files).isEmpty();
}

// What a study that cannot be opened is told of a whole backup beside it
// that was made at another path (a folder copied or moved with its study):
// "" when there is none.
[[nodiscard]] QString wholeBackupBeside(const QString& path)
{
    QString madeFrom;
    const QString backup = StudyBackup::WholeBackupBeside(path, &madeFrom);
    if (backup.isEmpty())
        return QString();
    return QStringLiteral("\r\n\r\nThe file %1 beside it is a whole saved copy of the study %2, "
                          "made when that study was opened. If this study is a copy of that one, "
                          "its saved copy can take its place: copy %1 to a name ending in .vxs "
                          "and open that. Both files have been left as they are.")
        .arg(backup, madeFrom);
}

// True when the file opens as a study; else false with the reason.
[[nodiscard]] bool isStudyFile(const QString& path, QString* reason)
{
    try {
        QSqlDatabase db = StudySql::Open(path);
        bool study = false;
        try {
            study = StudySql::IsStudy(db, reason);
            if (!study)
                *reason = QStringLiteral("%1 is not a study: %2.")
                              .arg(QFileInfo(path).fileName(), *reason);
        } catch (const DatabaseError& e) {
            *reason = StudySql::OpenFailure(path, e).description();
        }
        StudySql::Close(db);
        return study;
    } catch (const DatabaseError& e) {
        *reason = e.description();
        return false;
    }
}

// True when something is at the name of a kept backup's record of changes,
// whatever it is (never opened here: a FIFO would hold the opening).
[[nodiscard]] bool keptRecordAt(const QString& record)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(record).constData(), &info) == 0;
}

// When a copy kept from a study was written, as the user reads it.
[[nodiscard]] QString savedAt(const QDateTime& written)
{
    return TypedDate::ShortText(written.date()) + QLatin1Char(' ')
        + StringUtils::ClockTime(written.time());
}

// What the backup kept from a session is told with: the copy saved as that
// session closed (one a session), which holds its changes, the backup not;
// "" when none was.
[[nodiscard]] QString closedWith(const QString& backup)
{
    const QStringList closing = StudyBackup::ClosingCopiesOf(backup);
    if (closing.isEmpty())
        return QString();
    return QStringLiteral("\r\n\r\nThe study as it was when it closed, with the changes made "
                          "while it was open, was saved as %1: that copy holds its latest state. "
                          "To open it, open %1.")
        .arg(closing.first());
}

// What the backup kept from a session is told with: the record of that
// session's changes beside it, whatever it holds; "" when nothing is at its
// name.
[[nodiscard]] QString recordBeside(const QString& backup)
{
    const QString record = StudyBackup::JournalPathOf(backup);
    if (!keptRecordAt(record))
        return QString();
    return QStringLiteral(" The record of the changes made while it was open, %1, is kept "
                          "beside it.")
        .arg(record);
}

// What a study that is not found is told of the copies it left beside the
// name it had (it was moved away or deleted while it was open): its backups,
// each the study as one session opened it, and the copies saved as a session
// closed, each with that session's changes; "" when there is none.
[[nodiscard]] QString backupOfMissing(const QString& path)
{
    if (path.isEmpty())
        return QString();
    // The copies name the study by the canonical path it had.
    const QFileInfo study(path);
    const QString folder = QFileInfo(study.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return QString();
    const QList<StudyBackup::KeptCopy> copies = StudyBackup::CopiesKeptFrom(
        study.absoluteFilePath(), QDir(folder).filePath(study.fileName()));
    if (copies.isEmpty())
        return QString();
    const StudyBackup::KeptCopy& newest = copies.first();
    if (copies.size() == 1 && !newest.closing)
        return QStringLiteral("\r\n\r\nIts backup %1, which holds the study as it was when it "
                              "was last opened, is kept beside the name it had. To open it, copy "
                              "%1 to a name ending in .vxs and open that copy.")
            .arg(newest.path);
    if (copies.size() == 1)
        return QStringLiteral("\r\n\r\nThe study as it was when it closed, with the changes made "
                              "while it was open, is kept beside the name it had: %1, saved %2. "
                              "To open it, open %1.")
            .arg(newest.path, savedAt(newest.saved));
    // Kept from more than one session at that name (the study replaced once,
    // then the one put there deleted), or from one that both opened and
    // closed it: the newest holds the last state that was kept.
    QStringList listed;
    for (const StudyBackup::KeptCopy& copy : copies)
        listed << QStringLiteral("%1, saved %2: %3")
                      .arg(copy.path, savedAt(copy.saved),
                          copy.closing ? QStringLiteral("the study as it was when it closed, "
                                                        "with the changes made while it was open")
                                       : QStringLiteral("its backup, the study as it was when "
                                                        "it was opened"));
    return QStringLiteral("\r\n\r\nCopies of it are kept beside the name it had, the newest "
                          "first:\r\n%1\r\nThe newest, %2, holds the latest state that was "
                          "kept. To open a backup (.BSS), copy it to a name ending in "
                          ".vxs and open that copy; a copy saved as the study closed opens as it "
                          "is.")
        .arg(listed.join(QStringLiteral("\r\n")), newest.path);
}

// What a study that is not found is told of the changes of its last session
// kept beside its backup without a copy of it (ChangeJournal::Usable), which
// the opening offers to save next: "" when none are.
[[nodiscard]] QString changesOfMissing(const QString& path)
{
    const QFileInfo study(path);
    const QString folder = QFileInfo(study.absolutePath()).canonicalFilePath();
    if (path.isEmpty() || folder.isEmpty())
        return QString();
    QString told;
    for (const QString& kept : StudyBackup::BackupsMadeFrom(
             study.absoluteFilePath(), QDir(folder).filePath(study.fileName()))) {
        const QString record = StudyBackup::JournalPathOf(kept);
        if (!keptRecordAt(record) || !StudyBackup::ClosingCopiesOf(kept).isEmpty()
            || !ChangeJournal::Usable(record, StudyBackup::IdOf(kept).toUtf8(), nullptr))
            continue;
        told += QStringLiteral("\r\n\r\nThe changes made while it was last open are kept in %1, "
                               "beside its backup %2: Vigitrax next offers to save the study as "
                               "it was when it closed, with them.")
                    .arg(record, kept);
    }
    return told;
}

// What is told of the records of changes beside the study's backup names
// whose backup cannot take them back (StudyBackup::StrandedRecords): a
// paragraph for each, "" when there is none.
[[nodiscard]] QString strandedRecords(const QString& path)
{
    QString told;
    for (const StudyBackup::StrandedRecord& stranded : StudyBackup::StrandedRecords(path))
        told += QStringLiteral("\r\n\r\nThe record %1 of the changes made while the study %2 "
                               "was last open is kept, but the backup it follows, %3, cannot take "
                               "them back: %4. Those changes cannot come back without that "
                               "backup, and no copy of the study holds them. The record is left "
                               "as it is, and so is whatever is at %3.")
                    .arg(stranded.record, path, stranded.backup, stranded.why);
    return told;
}

} // namespace

StudyOpener::StudyOpener(clsDBWrapper& wrapper, clsMRU& recent, QObject* parent)
    : QObject(parent), DBWrapper(wrapper), MRU(recent), server(new OpenStudyServer(this))
{
    connect(server, &OpenStudyServer::raiseRequested, this, &StudyOpener::raiseRequested);
    startProcess = [](const QStringList& arguments) {
        return QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
    };
    renameFile = renameInOneStep;
}

StudyOpener::~StudyOpener() = default;

void StudyOpener::setProcessStarter(ProcessStarter starter)
{
    startProcess = std::move(starter);
}

void StudyOpener::setFileRenamer(FileRenamer renamer)
{
    renameFile = renamer ? std::move(renamer) : renameInOneStep;
}

void StudyOpener::setProgressWindow(ProgressWindow window)
{
    progressWindow = std::move(window);
}

bool StudyOpener::renameOver(const QString& from, const QString& to, QString* reason)
{
    const int error = renameFile(from, to);
    if (error == 0)
        return true;
    if (reason)
        *reason = FileErrors::Text(error);
    return false;
}

bool StudyOpener::putInPlace(
    const QString& backup, const QString& study, QString* reason, QString* leftBehind)
{
    const int error = renameFile(backup, study);
    if (error == 0)
        return true;
    if (error != EXDEV) {
        *reason = FileErrors::Text(error);
        return false;
    }
    // Written whole beside the study, on its file system, and synced before
    // it is renamed over the study; the backup goes only once it is there.
    QString why;
    if (!SafeFile::Copy(backup, study, &why)) {
        *reason = QStringLiteral("The saved copy lies on another file system than the study's "
                                 "file %1 and could not be copied there: %2. Opening the study "
                                 "again tries once more.")
                      .arg(study, why);
        return false;
    }
    // The study is the backup's copy now, whatever becomes of the backup.
    int removal = FileLayer::Injected("delete", backup);
    if (removal == 0 && ::unlink(QFile::encodeName(backup).constData()) != 0 && errno != ENOENT)
        removal = errno;
    if (removal != 0)
        *leftBehind = FileErrors::Text(removal);
    return true;
}

bool StudyOpener::StudyOpen() const
{
    return DBWrapper.clsMyDB() != nullptr;
}

bool StudyOpener::BackupWanted(qint64 studyBytes, double freeBytes)
{
    return BackupRefusal(studyBytes, freeBytes).isEmpty();
}

QString StudyOpener::BackupRefusal(qint64 studyBytes, double freeBytes)
{
    const QLocale shown;
    if (studyBytes >= BackupSizeLimit)
        return QStringLiteral("it is %1 bytes long, and a study of %2 bytes or more is not copied")
            .arg(shown.toString(studyBytes), shown.toString(BackupSizeLimit));
    if (freeBytes >= 0 && freeBytes <= 1.5 * double(studyBytes))
        return QStringLiteral("its disk has %1 bytes free, and a copy needs more than one and a "
                              "half times the study's %2 bytes")
            .arg(shown.toString(qint64(freeBytes)), shown.toString(studyBytes));
    return QString();
}

void StudyOpener::OpenTravenorSite(const QString& SiteFile, int MRUnum)
{
    // Every message of an opening (a study already open, in use, missing, a
    // backup found) is explained on the page of opening a study, also when
    // the study comes from the command line and no window owns the message.
    const Prompt::HelpScope help(HelpTopics::number(HelpTopic::OpenStudy));
    const QString trimmed = SiteFile.trimmed();
    if (!trimmed.isEmpty() && refusedAsNoFile(QFileInfo(trimmed).absoluteFilePath()))
        return;
    if (trimmed.isEmpty() || !FileUtils::FileExists(trimmed)) {
        missingFile(SiteFile, MRUnum);
        return;
    }
    // Relative paths are taken from the current folder; another process gets
    // the full path.
    const QString path = QFileInfo(trimmed).absoluteFilePath();

    if (!QFileInfo(path).isReadable()) {
        Prompt::exclamation(ErrorTitle,
            QStringLiteral("The study file %1 could not be opened:\r\n"
                           "You are not permitted to read it.")
                .arg(path));
        return;
    }

    if (StudyLock::heldByAnyone(path) || StudySql::Busy(path)) {
        const bool openHere = StudyLock::heldHere(path)
            || (StudyOpen()
                && canonical(DBWrapper.clsMyDB()->SiteAsRead().filename) == canonical(path));
        if (openHere) {
            announceOpenStudy(SiteFile);
            return;
        }
        handOver(path, SiteFile);
        return;
    }

    if (StudyOpen()) {
        // One study per process: a second one gets a process of its own, but
        // only when it is a study.
        QString reason;
        if (!isStudyFile(path, &reason)) {
            Prompt::exclamation(ErrorTitle,
                QStringLiteral("The study file %1 could not be opened:\r\n%2").arg(path, reason)
                    + wholeBackupBeside(path));
            return;
        }
        MRU.Add(path, false);
        MRU.Save();
        if (!startProcess || !startProcess({path}))
            Prompt::exclamation(AppTitle,
                QStringLiteral("Vigitrax could not start a new window for the study %1.")
                    .arg(path));
        showRecentList();
        return;
    }

    // The lock comes before the backup is looked at or made, so both are this
    // process's alone. Two launches at once (a double-click that fires twice)
    // both pass the test above; the one that finds the lock taken hands the
    // study to the other, which serves it from now on.
    StudyLock claim;
    if (!claim.acquire(path)) {
        handOver(path, SiteFile);
        return;
    }
    serve(path);
    if (!checkBackup(path, claim)) {
        server->close();
        return;
    }
    const QString noBackup = makeBackup(path);

    auto database = std::make_shared<clsDB32API>();
    database->AdoptLock(std::move(claim));
    try {
        if (!database->LoadSite(path))
            throw DatabaseError(QStringLiteral("The file is no longer there."));
    } catch (const DatabaseError& e) {
        // The failed opening has deleted the backup just made.
        database.reset();
        server->close();
        Prompt::exclamation(ErrorTitle,
            QStringLiteral("The study file %1 could not be opened:\r\n%2")
                    .arg(path, e.description())
                + wholeBackupBeside(path));
        return;
    }
    DBWrapper.setClsDB32(std::move(database));
    // Told once the study is open, so that no message names a backup the
    // failed opening of a study took with it.
    tellBackup(path, noBackup);
    // A merge that a crash cut short is settled before anything else; it may
    // have taken the report index away.
    bool mergeCutShort = false;
    try {
        mergeCutShort = DBWrapper.clsMyDB()->HasUnfinishedMerges();
    } catch (const DatabaseError&) {
        // Told by the offer, which reads the same.
    }
    // Left unsettled by a failure of the study, they are asked about again
    // at the next merge or opening.
    (void)InterruptedMerges::Offer(*DBWrapper.clsMyDB());
    // A study a full disk or a crash left without its report index gets it
    // back, or is told why not.
    ReportIndex::BuildAtOpening(*DBWrapper.clsMyDB(), mergeCutShort);

    MRU.Add(path, false);
    MRU.Save();
    ProgramState::Current().userDataFolder = FileUtils::GetFolderOfPath(path);
    ProgramState::Current().openStudy = ResultOwner::Of(DBWrapper.clsMyDB()->Site().StudyID, path);
    emit studyChanged();
    showRecentList();
}

void StudyOpener::handOver(const QString& path, const QString& SiteFile)
{
    // A process that has only just taken the study's lock starts serving it a
    // moment later. The wait runs events, as the asking does, so that a server
    // in this thread can answer too.
    const QDeadlineTimer deadline(HolderStartMs);
    bool answered = OpenStudyServer::askToRaise(path);
    while (!answered && !deadline.hasExpired() && StudyLock::heldByAnyone(path)) {
        QEventLoop pause;
        QTimer::singleShot(RetryMs, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
        answered = OpenStudyServer::askToRaise(path);
    }
    if (answered)
        emit handedOver();
    else
        Prompt::exclamation(AppTitle,
            QStringLiteral("The requested study file (") + SiteFile
                + QStringLiteral(") is in use by an unknown program.\r\n"
                                 "You will have to close the file in that program "
                                 "before you can open it in Vigitrax."));
    showRecentList();
}

void StudyOpener::announceOpenStudy(const QString& SiteFile)
{
    // Named as the open study was opened: another name of its file (a hard
    // link, a link to its folder) is not what the user sees open.
    const QString open = StudyOpen() ? DBWrapper.clsMyDB()->SiteAsRead().filename : SiteFile;
    Prompt::information(
        AppTitle, QStringLiteral("You already have the ") + open + QStringLiteral(" study open."));
}

void StudyOpener::missingFile(const QString& SiteFile, int MRUnum)
{
    const QString text = QStringLiteral("The study file ") + SiteFile.trimmed()
        + QStringLiteral(" could not be found.\r\nPlease check that the drive is available and "
                         "that it has not been accidentally erased.")
        + backupOfMissing(SiteFile.trimmed()) + changesOfMissing(SiteFile.trimmed())
        + (SiteFile.trimmed().isEmpty()
                ? QString()
                : strandedRecords(QFileInfo(SiteFile.trimmed()).absoluteFilePath()));
    // The changes of the study that had this name, kept without a copy of it
    // as it closed, are offered back once its copies are told.
    const auto offerKept = [this, &SiteFile] {
        const QFileInfo study(SiteFile.trimmed());
        const QString folder = QFileInfo(study.absolutePath()).canonicalFilePath();
        if (SiteFile.trimmed().isEmpty() || folder.isEmpty())
            return;
        // No file has the name: whatever became of the marks its closing
        // meant to leave, every backup made from it stays.
        for (const QString& kept : StudyBackup::BackupsMadeFrom(
                 study.absoluteFilePath(), QDir(folder).filePath(study.fileName())))
            offerKeptChanges(study.absoluteFilePath(), kept);
    };
    if (MRUnum < 1) {
        Prompt::show({MissingTitle, text, Prompt::Icon::Information, Prompt::Buttons::Ok, 1});
        offerKept();
        return;
    }
    const Prompt::Answer answer = Prompt::show({MissingTitle,
        text
            + QStringLiteral(
                "\r\n\r\nWould you like to remove the missing study file from the list "
                "of recently used files?"),
        Prompt::Icon::Question, Prompt::Buttons::YesNo, 2});
    offerKept();
    if (answer != Prompt::Yes)
        return;
    MRU.Remove(MRUnum);
    MRU.Save();
    showRecentList();
}

void StudyOpener::tellBackup(const QString& path, const QString& noBackup)
{
    // F1 on what is told of the backup opens the page's section on the backup.
    const Prompt::HelpScope help(HelpTopics::number(HelpTopic::StudyBackup));
    // Told each time: the changes are in no study file meanwhile.
    if (const QString stranded = strandedRecords(path); !stranded.isEmpty())
        Prompt::exclamation(ChangesTitle, stranded.mid(4));
    reportForeignBackup(path, noBackup.isEmpty());
    if (noBackup.isEmpty())
        return;
    Prompt::exclamation(NoBackupTitle,
        QStringLiteral("The study %1 is open without a backup: %2.\r\nShould Vigitrax or the "
                       "computer stop while it is open, there is no saved copy of the study as "
                       "it was when it was opened.")
            .arg(path, noBackup));
}

void StudyOpener::reportForeignBackup(const QString& path, bool backupMade)
{
    const QString backup = StudyBackup::PathOf(path);
    const QString own = backupMade ? StudyBackup::OwnBackupOf(path) : QString();
    const QString ownBackup = own.isEmpty() || own == backup
        ? QString()
        : QStringLiteral("\r\n\r\nThis study's own backup is kept in %1.").arg(own);
    // Something other than a file there is no copy of any study: it is left
    // alone without a word, as a file that is no copy is, never waited on,
    // and the study's own copy goes under its other name.
    if (!ReadableFile::Refusal(backup).isEmpty())
        return;
    // A backup kept when the study at this name left it (KeepIfLeft), at
    // either backup name, is no question: the file here now was closed
    // properly. Nor is one made from another file that had this name (moved
    // or copied over it since), whatever marks its closing could leave. It
    // is told once where it lies and what it holds.
    const auto keptFromThisName = [&path](const QString& kept) {
        if (kept.isEmpty())
            return false;
        if (StudyBackup::IsKept(kept))
            return true;
        const StudyBackup::Stay stay = StudyBackup::Stays(path, kept);
        return (stay == StudyBackup::Stay::OtherFile || stay == StudyBackup::Stay::OtherIdentity)
            && StudyBackup::OwnerOf(kept) == canonical(path);
    };
    for (const QString& kept : {backup, StudyBackup::AlternatePathOf(path)}) {
        if (!keptFromThisName(kept))
            continue;
        const QString owner = StudyBackup::OwnerOf(kept);
        if (toldBefore(kept, owner))
            continue;
        const QString what = StudyBackup::IsKept(kept)
            ? QStringLiteral("The file %1 beside the study %2 is the backup kept when the study "
                             "file %3 was replaced, moved or deleted while it was open.")
            : QStringLiteral("The file %1 beside the study %2 is the backup of the study that was "
                             "in the file %3 before another file was put at that name.");
        Prompt::information(KeptTitle,
            what.arg(kept, path, owner)
                + QStringLiteral(" It holds that study as it was when it was opened and is left "
                                 "as it is: to open it, copy %1 to a name ending in .vxs and open "
                                 "that copy.")
                      .arg(kept)
                + recordBeside(kept) + closedWith(kept) + (kept == backup ? ownBackup : QString()));
    }
    for (const QString& kept : {backup, StudyBackup::AlternatePathOf(path)})
        if (keptFromThisName(kept))
            offerKeptChanges(path, kept);
    if (keptFromThisName(backup))
        return;
    const QString owner = StudyBackup::ForeignBackupOwner(path);
    if (owner.isEmpty() || toldBefore(backup, owner))
        return;
    // A study put at the name of another (moved over it, or made anew after it
    // was deleted) finds that study's backup, the only copy left of it.
    const QString whose = owner == canonical(path)
        ? QStringLiteral("The file %1 beside the study %2 is the backup of another study that had "
                         "this name before and is left as it is. To open that study, copy %1 to "
                         "a name ending in .vxs and open that copy.")
              .arg(backup, path)
        : QStringLiteral("The file %1 beside the study %2 is the backup of the study %3 and is "
                         "left as it is.")
              .arg(backup, path, owner);
    Prompt::information(BackupTitle, whose + ownBackup);
}

bool StudyOpener::checkBackup(const QString& path, StudyLock& claim)
{
    const QString backup = StudyBackup::OwnBackupOf(path);
    if (backup.isEmpty())
        return true;
    // A study that does not open, beside a backup that passes its checks,
    // leaves the backup as the one copy that opens: no answer deletes it, and
    // the default answer (Return) puts it in the study's place.
    QString studyFault;
    QString backupFault;
    const bool onlyCopy
        = !isStudyFile(path, &studyFault) && StudyBackup::Check(path, backup, &backupFault);
    // A study that could not be read as it closed was closed: said as it was.
    const QString notClosed = StudyBackup::ClosedHeldLocked(backup)
        ? QStringLiteral("The study ") + path
            + QStringLiteral(" was held locked by another program when it was last closed, so "
                             "Vigitrax could not make sure that it was left whole and kept the "
                             "copy saved when it was opened.  \r\n")
        : StudyBackup::ClosedUnreadable(backup) ? QStringLiteral("The study ") + path
            + QStringLiteral(" could not be read when it was last closed, so the copy saved when "
                             "it was opened was kept.  \r\n")
                                                : QStringLiteral("The study ") + path
            + QStringLiteral(
                " was not properly closed the last time it was accessed.  \r\n"
                "This may have been because of a program crash or other serious error. \r\n");
    // When the copy was written, and what the study logged since: what a
    // revert undoes, as far as the logs tell it (a study that does not open
    // tells nothing).
    const QString written = savedAt(QFileInfo(backup).lastModified());
    BackupLag::Lag lag;
    const bool lagKnown = !onlyCopy && BackupLag::Of(path, backup, &lag);
    const QString lacks = lagKnown ? BackupLag::Text(lag) + QStringLiteral("\r\n") : QString();
    // A merge the copy holds unfinished comes back with it, and is asked
    // about again: said, since the revert undoes its end too.
    const QString bringsBack = lagKnown && !BackupLag::RevertText(lag).isEmpty()
        ? BackupLag::RevertText(lag) + QStringLiteral("\r\n")
        : QString();
    const QString revert = QStringLiteral(
        "Would you like to revert to the saved copy, discarding every change made since it was "
        "written?  \r\n");
    // What the saved copy holds that the study does not (an older copy of
    // the study put at its name, records deleted since): lost by No. Not
    // known, it is taken as some.
    // Every report of the copy is looked at: a large study shows it.
    const bool shownLong
        = !onlyCopy && progressWindow && QFileInfo(backup).size() > LongCompareBytes;
    if (shownLong)
        progressWindow(QStringLiteral("Reading ") + QFileInfo(path).fileName());
    const qint64 onlyInCopy
        = onlyCopy ? -1 : BackupLag::ReportsOnlyIn(backup, path, progressShown());
    if (shownLong)
        progressWindow(QString());
    const QString savedOnly = onlyInCopy > 0
        ? QStringLiteral("The saved copy holds %1 that the study does not hold now.\r\n")
              .arg(onlyInCopy == 1 ? QStringLiteral("1 report")
                                   : QLocale().toString(onlyInCopy) + QStringLiteral(" reports"))
        : onlyInCopy < 0 ? QStringLiteral("What the saved copy holds that the study does not "
                                          "could not be read.\r\n")
                         : QString();
    // What each answer leaves, said plainly: the log above cannot tell a
    // merge that was stopped before it stored anything.
    const QString answers = QStringLiteral(
        "Yes leaves the study as the saved copy holds it. No leaves the study as it is now "
        "and deletes the saved copy%1. Cancel leaves both files as they are and does not open "
        "the study.\r\n")
                                .arg(onlyInCopy > 0 ? QStringLiteral(", and with it the reports "
                                                                     "only it holds")
                                                    : QString());
    const QString assistance = QStringLiteral(
        "\r\nFor further assistance, select 'Cancel' and contact Arbelon Systems for help.");
    // A study that does not open is told as damaged, never as one that may be
    // usable.
    const QString text = onlyCopy
        ? notClosed
            + QStringLiteral("The study cannot be opened as it is:\r\n%1\r\nIts saved copy %2, "
                             "written on %3, can be opened. ")
                  .arg(studyFault, backup, written)
            + revert
            + QStringLiteral(
                "Yes puts the saved copy in the study's place; No and Cancel keep both files as "
                "they are.\r\n")
            + assistance
        : notClosed + QStringLiteral("The study may be usable or it may be damaged.\r\n")
            + QStringLiteral("Its saved copy %1 was written on %2. ").arg(backup, written) + lacks
            + savedOnly + revert + bringsBack + answers + assistance;
    // No deletes the saved copy: never the default while it holds reports
    // the study lacks.
    const Prompt::Answer answer = Prompt::show({BackupTitle, text, Prompt::Icon::Exclamation,
        Prompt::Buttons::YesNoCancel, onlyCopy ? 1 : (onlyInCopy != 0 ? 3 : 2)});
    // The record of the crashed session's changes goes with its backup,
    // whichever way: after a crash it gives nothing back.
    const QString record = StudyBackup::JournalPathOf(backup);
    const bool recordFollows = ChangeJournal::Follows(record) == StudyBackup::IdOf(backup).toUtf8();
    if (answer == Prompt::Yes) {
        if (!revertToBackup(path, backup, claim))
            return false;
        if (recordFollows)
            QFile::remove(record);
        return true;
    }
    if (answer == Prompt::No && onlyCopy) {
        // Opening the study as it is fails, and a failed opening would take
        // the backup with it.
        Prompt::exclamation(ErrorTitle,
            QStringLiteral("The study file %1 could not be opened:\r\n%2\r\n"
                           "Its saved copy %3 has been kept.")
                .arg(path, studyFault, backup));
        return false;
    }
    if (answer == Prompt::No) {
        FileUtils::DeleteFileIfExists(backup);
        if (recordFollows)
            QFile::remove(record);
        return true;
    }
    return false;
}

void StudyOpener::offerKeptChanges(const QString& path, const QString& kept)
{
    // Asked until it is saved: the changes are in no study file meanwhile.
    // The record names its backup itself, so that it comes back whether or
    // not its closing could seal it (a full disk).
    const QString record = StudyBackup::JournalPathOf(kept);
    if (!StudyBackup::ClosingCopiesOf(kept).isEmpty())
        return;
    const QString owner = StudyBackup::OwnerOf(kept);
    // Each box of the question has Help, on the page's part that tells it.
    const auto told = [](const QString& text, Prompt::Icon icon,
                          Prompt::Buttons buttons = Prompt::Buttons::Ok) {
        Prompt::Message message {ChangesTitle, text, icon, buttons, 1};
        message.helpTopic = HelpTopics::number(HelpTopic::StudyFileChanged);
        return Prompt::show(message);
    };
    if (!keptRecordAt(record)) {
        // The closing said the record was kept: gone since, it is told, and
        // so is the backup that stays.
        if (StudyBackup::ChangesKeptBeside(kept) && !toldBefore(record, QStringLiteral("missing")))
            told(QStringLiteral("The record %1 of the changes made while the study %2 was last "
                                "open is missing: nothing is at its name, so those changes "
                                "cannot come back, and no copy of the study holds them.\r\nIts "
                                "backup %3, which holds that study as it was when it was opened, "
                                "is kept as it is.")
                     .arg(record, owner, kept),
                Prompt::Icon::Exclamation);
        return;
    }
    QString unusable;
    if (!ChangeJournal::Usable(record, StudyBackup::IdOf(kept).toUtf8(), &unusable)) {
        // Told once for each reason: the backup stays, and so does what is
        // at the record's name, whatever it is.
        if (!toldBefore(record, unusable))
            told(QStringLiteral("The record %1 of the changes made while the study %2 was last "
                                "open cannot give them back: %3.\r\nIts backup %4, which holds "
                                "that study as it was when it was opened, is kept as it is, and "
                                "so is the record.")
                     .arg(record, owner, unusable, kept),
                Prompt::Icon::Exclamation);
        return;
    }
    const Prompt::Answer answer = told(
        QStringLiteral("The study %1 closed without the changes made while it was last open: the "
                       "study as it closed could not be saved. Vigitrax kept its backup %2, the "
                       "study as it was when it was opened, and the record of those changes "
                       "%3.\r\nSave the study as it was when it closed, built from the two, "
                       "beside %4 now?\r\nYes saves it; No leaves both files as they are, and "
                       "opening %4 again asks again.")
            .arg(owner, kept, record, path),
        Prompt::Icon::Question, Prompt::Buttons::YesNo);
    if (answer != Prompt::Yes)
        return;
    if (progressWindow)
        progressWindow(QStringLiteral("Saving ") + QFileInfo(owner).fileName());
    // The copy is the user's asking: a cancel stops nothing.
    const std::function<void(double)> shown = progressShown();
    QString why;
    const QString saved = StudyBackup::SaveReplayedState(kept, record, path, owner, shown, &why);
    if (progressWindow)
        progressWindow(QString());
    if (saved.isEmpty()) {
        told(QStringLiteral("The study %1 as it was when it closed could not be saved: %2.\r\n"
                            "Its backup %3 and the record of its changes %4 are left as they "
                            "are; opening %5 again asks again.")
                 .arg(owner, why, kept, record, path),
            Prompt::Icon::Exclamation);
        return;
    }
    // The copy holds the changes now: their record has done its work, once
    // the backup's own mark keeps it where only the record's seal did.
    if (StudyBackup::MarkKept(kept))
        QFile::remove(record);
    told(QStringLiteral("The study %1 as it was when it closed, with the changes made while it "
                        "was open, has been saved as %2. To open it, open %2.")
             .arg(owner, saved),
        Prompt::Icon::Information);
}

bool StudyOpener::revertToBackup(const QString& path, const QString& backup, StudyLock& claim)
{
    QString reason;
    if (!StudyBackup::Check(path, backup, &reason)) {
        Prompt::exclamation(BackupTitle,
            QStringLiteral("The saved copy %2 cannot replace the study %1:\r\n%3\r\n"
                           "Both files have been left as they were.")
                .arg(path, backup, reason));
        return false;
    }
    const QString notReplaced
        = QStringLiteral("The study %1 could not be replaced by its saved copy %2:\r\n%3\r\n");
    const QString leftAsTheyWere = QStringLiteral("Both files have been left as they were.");
    // As every writer does: a study that is a link is replaced where it points, where
    // SQLite keeps its journals too, and only a regular file is replaced.
    const QString study = RegularFile::Replaced(path, NamedBy::User);
    if (const int refused = RegularFile::Refusal(study, NamedBy::User)) {
        Prompt::exclamation(
            BackupTitle, notReplaced.arg(path, backup, FileErrors::Text(refused)) + leftAsTheyWere);
        return false;
    }
    // The crashed session's journal files are moved aside first and put back
    // should the backup fail to take the study's place: the study is replaced
    // in one rename, never deleted before its replacement is there.
    // Short names in the study's folder, so that a long study name leaves room.
    const QString aside = QFileInfo(study).path() + QStringLiteral("/.vxd-")
        + QUuid::createUuid().toString(QUuid::Id128).left(10);
    QStringList moved;
    QString leftBehind;
    bool replaced = true;
    for (const char* suffix : SideFileSuffixes) {
        const QString side = study + QLatin1String(suffix);
        if (!QFileInfo::exists(side))
            continue;
        if (!renameOver(side, aside + QLatin1String(suffix), &reason)) {
            replaced = false;
            break;
        }
        moved << QLatin1String(suffix);
    }
    if (replaced)
        replaced = putInPlace(backup, study, &reason, &leftBehind);
    if (!replaced) {
        // A journal that cannot go back keeps the name it was moved to; the user is
        // told both names, so that it can be renamed back by hand.
        QStringList stranded;
        for (const QString& suffix : moved) {
            QString why;
            if (!renameOver(aside + suffix, study + suffix, &why))
                stranded << QStringLiteral("%1 is now named %2 (%3)")
                                .arg(study + suffix, aside + suffix, why);
        }
        QString text = notReplaced.arg(path, backup, reason);
        if (stranded.isEmpty())
            text += leftAsTheyWere;
        else if (stranded.size() == 1)
            text += QStringLiteral("The study and its saved copy have been left as they were, "
                                   "but a file SQLite keeps beside the study could not be given "
                                   "back its name:\r\n%1\r\nRename it back before the study "
                                   "is opened again, so that SQLite finds it.")
                        .arg(stranded.first());
        else
            text += QStringLiteral("The study and its saved copy have been left as they were, "
                                   "but files SQLite keeps beside the study could not be given "
                                   "back their names:\r\n%1\r\nRename them back before the "
                                   "study is opened again, so that SQLite finds them.")
                        .arg(stranded.join(QStringLiteral("\r\n")));
        Prompt::exclamation(BackupTitle, text);
        return false;
    }
    for (const QString& suffix : moved)
        QFile::remove(aside + suffix);
    // The lock went with the replaced file; the study at the path is the
    // backup's file now.
    if (!claim.acquire(path)) {
        Prompt::exclamation(AppTitle,
            QStringLiteral("The study %1 was taken by another program while it was being "
                           "replaced by its saved copy.")
                .arg(path));
        return false;
    }
    // The server is named after the file, which is the backup's now.
    serve(path);
    StudyBackup::Adopted(path);
    // The copy left behind holds the same study, in the file now at the path.
    if (!leftBehind.isEmpty())
        StudyBackup::NowCopies(backup, path);
    if (!leftBehind.isEmpty())
        Prompt::exclamation(BackupTitle,
            QStringLiteral("The study %1 has been put back from its saved copy %2, but the saved "
                           "copy could not be deleted after it was copied: %3. It is left where "
                           "it is and holds the same study.")
                .arg(path, backup, leftBehind));
    return true;
}

QString StudyOpener::makeBackup(const QString& path)
{
    // A study that may not be written (a file marked read-only, a folder that
    // takes no journal) cannot change while it is open: the file is its own
    // copy as it was, and there is nothing to tell.
    if (!StudyWriteFailure::Reason(path).isEmpty())
        return QString();
    const qint64 size = QFileInfo(path).size();
    const QString refused
        = BackupRefusal(size, FileUtils::GetDiskFreeBytes(FileUtils::GetFolderOfPath(path)));
    if (!refused.isEmpty())
        return refused;
    QString reason;
    if (!StudyBackup::Make(path, &reason))
        return QStringLiteral("no backup could be made (%1)").arg(reason);
    return QString();
}

std::function<void(double)> StudyOpener::progressShown()
{
    return [this](double part) {
        qint16 ignored = 0;
        emit DBWrapper.PercentComplete(float(part), ignored);
    };
}

void StudyOpener::serve(const QString& path)
{
    // Without the server other processes cannot bring this window forward;
    // the study itself is not affected.
    (void)server->listen(path); // a server that cannot listen changes nothing of the study
}

void StudyOpener::showRecentList()
{
    emit recentListChanged();
}

void StudyOpener::mnuOpenTravenorSite_Click()
{
    const QString file = FileUtils::ShowOpenFileDialog(QStringLiteral("Vigitrax Study"),
        QStringLiteral("VXS"), QString(),
        QStringLiteral("Vigitrax Studies (*.VXS)|*.VXS|All Files (*.*)|*.*"), HelpTopic::OpenStudy)
                             .trimmed();
    if (file.isEmpty())
        return;
    RestoreFileOpenDir(false);
    OpenTravenorSite(file, -1);
}

void StudyOpener::mnuMRU_Click(int Index)
{
    OpenTravenorSite(MRU.ITEM(Index + 1), Index + 1);
}

void StudyOpener::mnuNewTravenorSite_Click()
{
    const auto createIn = [](clsDBWrapper& wrapper) {
        try {
            return wrapper.mnuNewSite_Click();
        } catch (const DatabaseError& e) {
            Prompt::exclamation(ErrorTitle,
                QStringLiteral("The new study could not be created:\r\n") + e.description());
            return false;
        }
    };

    if (!StudyOpen()) {
        DBWrapper.setClsDB32(std::make_shared<clsDB32API>());
        if (createIn(DBWrapper)) {
            const QString file = DBWrapper.clsMyDB()->Site().filename;
            MRU.Add(file, false);
            MRU.Save();
            // The new study's runs write beside it, never into a folder that
            // other studies share.
            ProgramState::Current().userDataFolder = FileUtils::GetFolderOfPath(file);
            ProgramState::Current().openStudy
                = ResultOwner::Of(DBWrapper.clsMyDB()->Site().StudyID, file);
            serve(file);
            // A new study is an open study like any other: it has its last
            // good copy, or the user is told why not, and keeps the record of
            // its changes from the first.
            const QString noBackup = makeBackup(file);
            DBWrapper.clsMyDB()->RecordChanges();
            tellBackup(file, noBackup);
            emit studyChanged();
        } else {
            DBWrapper.setClsDB32(nullptr);
        }
    } else {
        QString file;
        bool created = false;
        {
            clsDBWrapper creating;
            creating.setClsDB32(std::make_shared<clsDB32API>());
            created = createIn(creating);
            if (created)
                file = creating.clsMyDB()->Site().filename;
        } // closes the new study, so the new process can take it
        if (created) {
            OpenTravenorSite(file, -1);
            return;
        }
    }
    showRecentList();
}

void StudyOpener::RestoreFileOpenDir(bool UseStudySetting)
{
    if (const std::shared_ptr<clsDB32API> db = DBWrapper.clsDB32())
        CarryFileOpenDir(*db, UseStudySetting);
}

void StudyOpener::CarryFileOpenDir(clsDB32API& study, bool UseStudySetting)
{
    clsDB32API* db = &study;
    if (!db->hasOpenStudy())
        return;
    const QString none = QStringLiteral("Not Found");
    try {
        if (UseStudySetting) {
            QVariantList values;
            db->ReadINISetting(FileUtils::FileSection, FileUtils::FileOpenDirKey, none, QString(),
                values, 1, INISettings::TypeWholeText, INISettings::UseAutomatic);
            const QString folder = values.value(0).toString();
            if (findsFiles(folder))
                INISettings::SaveINISetting(FileUtils::FileSection, FileUtils::FileOpenDirKey,
                    folder, QString(), INISettings::UseStore);
        } else {
            const QString folder
                = INISettings::ReadINIValue(FileUtils::FileSection, FileUtils::FileOpenDirKey, none,
                    INISettings::TypeWholeText, QString(), INISettings::UseStore)
                      .toString();
            if (findsFiles(folder))
                db->SaveINISetting(FileUtils::FileSection, FileUtils::FileOpenDirKey, folder,
                    QString(), INISettings::UseAutomatic);
        }
    } catch (const DatabaseError&) {
        // The folder is a convenience; a study that cannot store it is no error.
    }
}

QString StudyOpener::StudyDialogFolder(clsDB32API& study)
{
    if (!study.hasOpenStudy())
        return QString();
    try {
        QVariantList values;
        study.ReadINISetting(FileUtils::FileSection, FileUtils::FileOpenDirKey, QString(),
            QString(), values, 1, INISettings::TypeWholeText, INISettings::UseAutomatic);
        const QString folder = values.value(0).toString();
        if (findsFiles(folder))
            return folder;
        return QFileInfo(study.Site().filename).absolutePath() + QLatin1Char('/');
    } catch (const DatabaseError&) {
        return QString();
    }
}

void StudyOpener::StartDialogsInStudyFolder(clsDB32API& study)
{
    const QString folder = StudyDialogFolder(study);
    if (!folder.isEmpty())
        INISettings::SaveINISetting(FileUtils::FileSection, FileUtils::FileOpenDirKey, folder,
            QString(), INISettings::UseStore);
}

void StudyOpener::CloseStudy()
{
    // Work under way on the study (a merge building its index) lets events
    // run inside its calls: the study stays with it, and is closed after.
    if (StudyOpen() && DBWrapper.clsMyDB()->isBusy()) {
        Prompt::exclamation(ErrorTitle, clsDB32API::StudyBusyText());
        return;
    }
    server->close();
    if (!StudyOpen())
        return;
    // A study whose file was replaced or deleted while it was open is copied
    // before it goes, which takes as long as the study is large: the progress
    // window shows it, and what was kept is told once that window has gone.
    clsDB32API& study = *DBWrapper.clsMyDB();
    // Another program that holds the study locked (an sqlite3 shell's open
    // transaction) is waited for as long as a read of the study waits, in the
    // progress window, the program's windows answering meanwhile (the menu
    // that asked to close goes from the screen); one that still holds it then
    // is told as the study closes, its backup kept.
    if (study.HeldByAnotherProgram()) {
        if (progressWindow)
            progressWindow(QStringLiteral("Closing ") + study.SiteAsRead().filename);
        study.AwaitOtherProgram();
        if (progressWindow)
            progressWindow(QString());
    }
    const bool shown = progressWindow && study.ClosingCopiesStudy();
    if (shown)
        progressWindow(QStringLiteral("Closing ") + study.SiteAsRead().filename);
    std::optional<StudyReadFailure::KeptAtClose> kept = study.KeepLeftStudy();
    if (shown)
        progressWindow(QString());
    // A copy that could not be written (a full disk) may be written once
    // there is room: the user is asked before the study goes with it.
    while (kept && kept->canRetry && StudyReadFailure::AskToSaveAgain(*kept)) {
        if (progressWindow)
            progressWindow(QStringLiteral("Closing ") + study.SiteAsRead().filename);
        (void)study.SaveLeftStudyAgain(*kept);
        if (progressWindow)
            progressWindow(QString());
    }
    if (kept)
        StudyReadFailure::ShowBackupKeptAtClose(*kept);
    DBWrapper.setClsDB32(nullptr);
    ProgramState::Current().openStudy = {};
    emit studyChanged();
}
