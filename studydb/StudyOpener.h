// StudyOpener: where a study is opened, and the opening itself. One process
// holds at most one open study:
// - a study this process has open (the same file under any name) is announced;
// - a study another process holds has that process bring its window forward
//   (through its OpenStudyServer), or is announced as in use by an unknown
//   program when nobody answers;
// - a free study opens here when none is open here, else in a new process of
//   the program started with the study's path.
// A study is locked (StudyLock) and served before its backup is looked at, so
// of two processes asked to open it at the same moment one opens it and the
// other hands it over as above.
// Opening guards against a run that ended badly: a backup (StudyBackup) is made
// beside the study (when it is below BackupSizeLimit bytes and the disk has more
// than 1.5 times its size free) and deleted when the study closes, so the study's own
// backup found at opening means the study was not closed properly, and the user
// may revert to it (once it has passed its checks), keep the study as it is, or
// not open it; while the backup holds reports the study lacks, not opening it
// is the default, so that Return deletes nothing. A study that opens without a backup is told so
// once, as it opens, with the reason (the rule above, or the failure of the copy); so is another
// study's file at the backup's name, naming this study's own backup only when one was made. When
// the study does not open and its backup does, the question says so, Yes is its default, and no
// answer deletes that one copy that opens. The backup is the study's by identity, so this holds for
// a study whose folder was moved or copied after a crash too (StudyBackup). A backup kept because
// the study's file was replaced, moved away or deleted while it was open is no such backup,
// whatever file is at the path later: no question is asked about it, it is told once where it lies,
// and the study opened then gets its backup under its alternate name. Such a backup is told from
// the file at the name by the file it was made from and the mark of the opening it was made for
// (StudyBackup::Stays), so no mark beside it, and
// no record of its changes, needs to have been written for it to stay. A record of a session's
// changes whose backup went, was damaged or was replaced since is told at every opening of the
// name, with what is at the backup's name, and both are left as they are
// (StudyBackup::StrandedRecords). A study another SQLite program holds
// counts as held.
//
// Every failure shows a message and leaves no study half open, no recent-list
// entry, and the caption and working folder as they were. Signals tell the main
// window what to refresh; nothing here touches a widget.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class clsDB32API;
class clsDBWrapper;
class clsMRU;
class OpenStudyServer;
class StudyLock;

class StudyOpener : public QObject {
    Q_OBJECT
public:
    StudyOpener(clsDBWrapper& wrapper, clsMRU& MRU, QObject* parent = nullptr);
    ~StudyOpener() override;

    // Opens SiteFile as described above. MRUnum is the recent-list position it
    // was chosen from, or -1; a missing file chosen from the list offers to
    // remove that entry.
    void OpenTravenorSite(const QString& SiteFile, int MRUnum);
    // The Open dialog, then OpenTravenorSite with the chosen file.
    void mnuOpenTravenorSite_Click();
    // Opens entry Index + 1 of the recent list (Index counts the menu entries
    // from 0).
    void mnuMRU_Click(int Index);
    // Creates a new study; it opens here when no study is open here, else in a
    // new process.
    void mnuNewTravenorSite_Click();
    // Carries the last file-dialog folder (File/FileOpenDir) from the open
    // study's settings to the program's (UseStudySetting true) or back (false);
    // a folder that does not exist or holds no file is not carried. Nothing
    // without an open study.
    void RestoreFileOpenDir(bool UseStudySetting);
    // The same for any study object, for windows that hold the study but not
    // its opener.
    static void CarryFileOpenDir(clsDB32API& study, bool UseStudySetting);
    // The folder a save dialog for the open study starts in: the study's
    // remembered File/FileOpenDir when that folder holds files, else the
    // study file's own folder (never the program folder). Empty without an
    // open study.
    [[nodiscard]] static QString StudyDialogFolder(clsDB32API& study);
    // Makes StudyDialogFolder the program's remembered folder, where the
    // shared open and save dialogs start. Nothing without an open study.
    static void StartDialogsInStudyFolder(clsDB32API& study);
    // Closes the open study (its backup goes with it) and stops serving it. A
    // study busy with work under way (its progress lets events run) is not
    // closed: the user is told, and the study stays open. A study whose file
    // was replaced, moved away or deleted while it was open keeps its backup
    // and, when its file has no name left, is copied beside it first, under
    // the progress window (clsDB32API::KeepLeftStudy); what was kept is told
    // after. A study another program holds locked is first waited for in the
    // progress window (clsDB32API::AwaitOtherProgram).
    void CloseStudy();

    [[nodiscard]] bool StudyOpen() const;

    // The backup rule: a study below BackupSizeLimit bytes is copied when the
    // free space is unknown (negative) or more than 1.5 times its size. The
    // copy is SQLite's online backup, which keeps the opening waiting: about
    // 6 ms a megabyte on a busy machine's disk (bench_StudyBackup), so some
    // 3 s at the limit, some 20,000,000 reports.
    static constexpr qint64 BackupSizeLimit = 500000000;
    [[nodiscard]] static bool BackupWanted(qint64 studyBytes, double freeBytes);
    // Why the rule copies no study of that size on that much free space, as the
    // user is told it ("" when it is copied).
    [[nodiscard]] static QString BackupRefusal(qint64 studyBytes, double freeBytes);

    // Starts the program anew with arguments; true when it started. Tests
    // install their own; the default starts this program's file detached.
    using ProcessStarter = std::function<bool(const QStringList& arguments)>;
    void setProcessStarter(ProcessStarter starter);
    // Renames a file over another in one step; 0 or the errno of the failure.
    // Tests install their own to make a revert fail.
    using FileRenamer = std::function<int(const QString& from, const QString& to)>;
    void setFileRenamer(FileRenamer renamer);
    // Shows the progress window over a long step of the opener, under the
    // title given, and ends it when called with ""; the step's progress comes
    // through the database object's signals, which the program shows there.
    // Unset (tests, a program without windows), the step runs unseen.
    using ProgressWindow = std::function<void(const QString& title)>;
    void setProgressWindow(ProgressWindow window);

signals:
    // A study was opened or created here, or closed: caption, menus and
    // working folder are to be refreshed.
    void studyChanged();
    // The recent list changed or is to be shown again.
    void recentListChanged();
    // Another process asked for this window to come forward.
    void raiseRequested();
    // The study asked for is held by another process of the program, which
    // has come forward with it.
    void handedOver();

private:
    // How long a study held elsewhere is asked for again while its holder may
    // still be starting to serve it, and how often (ms).
    static constexpr int HolderStartMs = 3000;
    static constexpr int RetryMs = 50;
    // A saved copy larger than this is compared with its study under the
    // progress window.
    static constexpr qint64 LongCompareBytes = 25000000;

    // Asks the holder of the study to come forward, again while it stays held
    // and no one answered for up to HolderStartMs; tells the user when no one
    // answers.
    void handOver(const QString& path, const QString& SiteFile);
    // The backup question and its answer, under the study's lock (claim, which
    // follows the study file when a revert replaces it).
    [[nodiscard]] bool checkBackup(const QString& path, StudyLock& claim);
    // Tells, once the study is open, the records of changes beside it whose
    // backup cannot take them back, that it has no backup and why (noBackup,
    // "" when it has one), and reportForeignBackup.
    void tellBackup(const QString& path, const QString& noBackup);
    // Tells once that the file at the study's backup name is another study's
    // backup, kept where it is, and where this study's own backup went when
    // one was made (backupMade).
    void reportForeignBackup(const QString& path, bool backupMade);
    // The backup kept when the study that had the name path left it, whose
    // session's changes could not be saved as it closed (a full disk) and
    // whose record of them is kept beside it, naming that backup whether or
    // not its closing could seal it (ChangeJournal::Usable): asks to save the
    // study as it closed, built from the two beside path, and tells what
    // became of it. A record that cannot give the changes back (damaged, cut
    // short, no regular file) is told once with the reason, the backup and
    // whatever is at the record's name left as they are; so is a record the
    // closing kept that is gone since (StudyBackup::ChangesKeptBeside).
    // Nothing when no record was kept, or a copy saved as the study closed
    // holds the changes.
    void offerKeptChanges(const QString& path, const QString& kept);
    // Makes the study's backup as the rule says: "" when made or not needed (a
    // study that may not be written cannot change), else why not.
    [[nodiscard]] QString makeBackup(const QString& path);
    [[nodiscard]] bool revertToBackup(const QString& path, const QString& backup, StudyLock& claim);
    // Tells the progress window the part done of a step of the opener (0 to
    // 1), through the database object's signal; nothing can be cancelled.
    [[nodiscard]] std::function<void(double)> progressShown();
    void showRecentList();
    void missingFile(const QString& SiteFile, int MRUnum);
    // Tells that the study asked for is the one open here, named as that
    // study was opened (SiteFile when none is open here).
    void announceOpenStudy(const QString& SiteFile);
    void serve(const QString& path);
    // Puts the backup in the study's place (the link's end, when the study is
    // a link) through renameFile; where the rename cannot cross from one file
    // system to the other, by a whole copy beside the study, synced and
    // renamed over it, the backup then deleted: when it cannot be, true all the
    // same with why in *leftBehind. False with the reason in *reason, the
    // study and the backup then as they were.
    [[nodiscard]] bool putInPlace(
        const QString& backup, const QString& study, QString* reason, QString* leftBehind);
    // Renames through renameFile; false with the reason in *reason (when given).
    [[nodiscard]] bool renameOver(
        const QString& from, const QString& to, QString* reason = nullptr);

    clsDBWrapper& DBWrapper; // owner of the open study
    clsMRU& MRU;             // the recent list
    OpenStudyServer* server; // serves the open study to other processes
    ProcessStarter startProcess;
    FileRenamer renameFile;
    ProgressWindow progressWindow;
};
