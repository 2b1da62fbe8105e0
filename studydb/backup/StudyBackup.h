// StudyBackup: the copy of a study kept beside it while it is open, so that a
// session that ends badly can be undone: "<study without extension>.BSS".
//
// A backup is a consistent copy made through SQLite's online backup from a
// connection on the study, so a journal left by a crashed session is rolled back
// before a page is copied; a raw copy of the file would take the half-written
// pages without the journal that undoes them. The copy is written under a short
// hidden name of the program's own in the backup's folder (".vxb-" and ten
// hexadecimal digits), held locked while it is made, and renamed into place,
// so a copy cut short is never taken for a backup. The backup lies beside the
// name the study was opened by: for a study reached through a symbolic link,
// beside the link, and the copy is built there too, so that its rename never
// crosses from one file system to another. Copies that a killed
// program left behind are removed when the next backup in that folder is
// made; one that another program is still making is locked and stays.
//
// A backup belongs to the study it is a copy of, by the study's identity (its
// "UniqueID", which the copy carries too): a study whose folder was moved or
// copied with its backup still finds it. Each backup also records the full file
// name of the study it was made from; another study put at that name (moved
// over it while it was open, or made anew after it was deleted) has another
// identity and is not the backup's study, so the backup, the only copy left of
// the study it was made from, is never replaced or deleted for it.
//
// A backup stays, for whatever file is at its study's path, while that file is
// not the study it copies (Stays says it, and only Stays): it is then never
// replaced, put back or deleted. The backup of a study whose file was replaced,
// moved away or deleted while it was open is marked as kept when that study
// closes (KeepIfLeft), so that no later opening takes it for the leftover of a
// session that ended badly, whatever file is at the path then: a study of
// another identity, or a copy of the same study (`cp a.vxs b.vxs`, b later
// moved onto a). The mark is a small file beside the backup, written whole or
// not at all, that names the backup by its file name and by an ID each backup
// is made with: the backup, however large, is not written again, and a mark
// keeps no other file that later comes to that name. A backup an earlier
// version kept carries the mark inside it (a table) and stays kept.
//
// Studies that differ only in their extension ("trial.VXS", "trial.v2") share
// one backup name, and a study only ever offers, replaces or deletes its own
// backup: another study's backup (or any other file of that name) is left
// alone. The study's backup then goes under its alternate name, the study's
// full file name with ".BSS" added, so another study's file never leaves it
// without one.
//
// A study whose file has no name left as it closes (replaced, deleted, or
// moved to another disk, which copies it there and deletes it here) is also
// saved as it is then beside that name (SaveLastState), with the session's
// changes. Such a copy records the study it was saved from and the session's
// backup, so that every copy kept from a name, backups and closing copies
// alike, is offered back wherever one is (CopiesKeptFrom, ClosingCopiesOf).
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class StudyLock;
struct sqlite3;

namespace StudyBackup {

// The backup path of a study: its path without extension, then ".BSS".
[[nodiscard]] QString PathOf(const QString& studyPath);
// The alternate backup path, used while another study's file holds the backup
// path: the study's path with ".BSS" added; "" for a study without extension.
[[nodiscard]] QString AlternatePathOf(const QString& studyPath);

enum class Kind {
    None,    // no file at the backup path, or the study itself is named like its backup
    Own,     // a backup made from this study
    Foreign, // a backup of another study, a file that is no backup at all, or something
             // that is no regular file (a FIFO, a device, a folder), which is never opened
};
// Why the backup at a study's backup name stays, whatever the file at the
// study's path is; No when that file is the study the backup copies.
enum class Stay {
    No,
    StudyLeft,     // the file of the study open under the lock was replaced, moved
                   // away, deleted or overwritten in place while it was open
    Kept,          // kept as its study closed, for that reason (KeepIfLeft)
    OtherIdentity, // the file at the path has another "UniqueID" than the backup
    OtherFile,     // made from this path, the backup records another file than the one
                   // there now: a file moved or copied over the study's name since
};
// The one rule of a backup that stays: a backup copies the study at studyPath,
// and may be replaced, put back or deleted for it, only while the file at that
// path is still the study it copies. open: the lock of the study open here at
// studyPath (its file tells whether it is still at the path), or nullptr at an
// opening. A backup made from this path records the file its study was in
// (device and inode) and the mark of the opening it was made for, which Make
// writes into the study just before copying it (CommitMark::OpeningName), so
// another file put at the name since is told from it by either, whatever
// identity it carries: an inode is reused, and a file written over in place
// keeps it, but no file put there later carries that mark unless it was copied
// from the study after that opening. A study or backup whose identity cannot
// be read (damaged, or made before studies had one), and a backup of an
// earlier version that records neither, is taken by its name.
[[nodiscard]] Stay Stays(
    const QString& studyPath, const QString& backupPath, const StudyLock* open = nullptr);

// The kind of the file at the backup path (PathOf).
[[nodiscard]] Kind KindOf(const QString& studyPath);
// The path of the study's own backup (at the backup path or the alternate
// one), or "" when it has none.
[[nodiscard]] QString OwnBackupOf(const QString& studyPath);
// The study named by another study's backup at the backup path, or "" when the
// file there is none (no file, the study's own backup, or no backup at all).
[[nodiscard]] QString ForeignBackupOwner(const QString& studyPath);

// Makes (or replaces) the study's own backup, first writing a new mark of
// this opening into the study (Stays), which the backup records. False, with the reason in words
// the user can act on, when no backup could be made (nothing is then left
// behind); a foreign file at the backup path is never replaced: the backup is
// then made at the alternate path.
[[nodiscard]] bool Make(const QString& studyPath, QString* reason = nullptr);

// True when the backup at backupPath can take the study's place: it is whole
// (SQLite's integrity check passes), it holds every table of a study, and it
// belongs to this study. Otherwise false with the reason.
[[nodiscard]] bool Check(const QString& studyPath, const QString& backupPath, QString* reason);

// A whole backup beside the study (at the backup path or the alternate one)
// that another study's path made, as one does in a folder copied or moved
// with its study: "" when there is none. *madeFrom names the study it was
// made from. For telling a study that cannot be opened; nothing is changed.
[[nodiscard]] QString WholeBackupBeside(const QString& studyPath, QString* madeFrom);

// The backup beside studyPath (at the backup path or the alternate one) that
// was made from the study whose canonical path was ownerPath, as the backup
// records it, one not kept before (KeepIfLeft) first; "" when there is none.
// For a study whose file was replaced, moved or deleted while it was open,
// and for one that is missing: its backup is then known by the name the study
// had, whatever is at that name now.
// With open (the lock of the study open here), a backup that records another
// file than the locked one as its study's is not that study's.
[[nodiscard]] QString MadeFrom(
    const QString& studyPath, const QString& ownerPath, const StudyLock* open = nullptr);
// Every backup beside studyPath (at the backup path and the alternate one)
// made from the study whose canonical path was ownerPath, kept or not, the
// one written last first; none when there is none.
[[nodiscard]] QStringList BackupsMadeFrom(const QString& studyPath, const QString& ownerPath);

// The full path of the study the backup at backupPath was made from, as the
// backup records it; "" when the file there is no backup.
[[nodiscard]] QString OwnerOf(const QString& backupPath);

// True when the file at backupPath is a backup kept by KeepIfLeft, or one
// whose session's record of changes was sealed for it as that session closed
// (ChangeJournal::Seal, which the closing does only for a study that left its
// file): on a disk too full for KeepIfLeft's mark, the seal marks it.
[[nodiscard]] bool IsKept(const QString& backupPath);
// A record of a session's changes (JournalPathOf) beside one of the study's
// backup names that follows another backup than the one at that name: the
// backup it follows is missing, no regular file, cut short or damaged, or
// another backup (another study's, or one made since) took its name. The
// changes it holds cannot come back without that backup; it is the only
// place of them, and no backup is ever made at that name while it is there.
struct StrandedRecord {
    QString record; // the record's path
    QString backup; // the name of the backup it follows
    QString why;    // what is at that name, as the user is told it ("it is missing", ...)
};
[[nodiscard]] QList<StrandedRecord> StrandedRecords(const QString& studyPath);

// Marks the backup at backupPath as kept, as KeepIfLeft does, where only the
// seal of its record of changes kept it: true once its own mark keeps it.
[[nodiscard]] bool MarkKept(const QString& backupPath);
// The BackupID the backup at backupPath was made with, "" when it has none
// (made by an earlier version) or it cannot be read.
[[nodiscard]] QString IdOf(const QString& backupPath);

// As the study open here under `open` at studyPath closes: when its file was
// replaced, moved away or deleted while it was open (Stays says StudyLeft),
// its backup is marked as kept and its path returned; "" when the study is
// still at its path or has no backup. When the mark cannot be written the
// backup stays all the same, unmarked; *notMarked says why only for a backup
// that records no study file (an earlier version's), which a later opening
// could not tell from the file at the name without its mark (else it is
// emptied).
// changesKept: the session changed the study, and no copy of it holds those
// changes yet: the mark says so too, so that a later opening knows that their
// record (JournalPathOf) belongs beside the backup (ChangesKeptBeside),
// whatever became of it.
[[nodiscard]] QString KeepIfLeft(
    const QString& studyPath, const StudyLock& open, bool changesKept, QString* notMarked);
// True when the mark that keeps the backup at backupPath says its session's
// changes were kept beside it without a copy of the study (KeepIfLeft).
[[nodiscard]] bool ChangesKeptBeside(const QString& backupPath);

// The study open on the connection `study`, whose file at studyPath has no
// name left (replaced, deleted or moved to another disk while it was open: the
// connection still reads it), copied whole beside that name, where its backup
// lies, under a new name: "<study's name without its extension>.closed-
// <yyyyMMdd-HHmmss>.<its extension, or vxs>", with "-2", "-3", ... after the
// time while that name is taken; no file is ever replaced. The copy records
// the canonical path the study had (ownerPath, as its backups record it) and
// the session's backup (backup, "" when it had none), so that the copy is
// offered back with the backups kept from that name (CopiesKeptFrom,
// ClosingCopiesOf); a copy whose record cannot be written is kept all the
// same. progress, when given, is told the part copied (0 to 1) as the copy
// goes. The copy's path; "" with the reason in *why when none could be made
// (nothing is then left behind).
[[nodiscard]] QString SaveLastState(sqlite3* study, const QString& studyPath,
    const QString& ownerPath, const QString& backup, const std::function<void(double)>& progress,
    QString* why);

// The study whose file at studyPath was overwritten in place while it was
// open (the same file, another content), as it was when it closed: its backup
// (the study as the session opened it) with the session's committed changes
// applied from the change journal at journal (ChangeJournal), saved beside
// studyPath as SaveLastState saves a study, under the same name and with the
// same record. The copy's path; "" with the reason in *why when none could be
// made (the journal does not fit the backup, a full disk): nothing is then
// left behind, and the backup stays as it is. progress, when given, is told
// the part done (0 to 1).
[[nodiscard]] QString SaveReplayedState(const QString& backup, const QString& journal,
    const QString& studyPath, const QString& ownerPath, const std::function<void(double)>& progress,
    QString* why);

// The change journal of the session whose backup is at backupPath: beside the
// backup, ".vxj-" and the sixteen hexadecimal digits its mark is named by. It
// goes with the backup.
[[nodiscard]] QString JournalPathOf(const QString& backupPath);

// A copy kept beside a study's name from the study that had it: a backup, the
// study as one session opened it, or a copy saved as a session closed
// (SaveLastState), the study with that session's changes.
struct KeptCopy {
    QString path;
    bool closing = false; // saved as the study closed; else a backup
    QDateTime saved;      // when it was written
};
// Every copy kept beside studyPath from the study whose canonical path was
// ownerPath (its backups, kept or not, and the copies saved as it closed), the
// one written last first; none when there is none. The first holds the latest
// state of the study at that name that was kept.
[[nodiscard]] QList<KeptCopy> CopiesKeptFrom(const QString& studyPath, const QString& ownerPath);
// The copies saved as the study closed (SaveLastState) in the session whose
// backup is at backupPath, the one written last first; none when there is
// none (that session changed nothing, or its file was moved away and has its
// changes).
[[nodiscard]] QStringList ClosingCopiesOf(const QString& backupPath);

// As a study that could no longer be read closes, keeping its backup at
// backupPath: a small note beside the backup (".vxu-" and sixteen hexadecimal
// digits) that names it by its file name and BackupID, so that the next
// opening tells what happened rather than a crash. ClosedUnreadable: whether
// the backup at backupPath has that note. The note goes with the backup.
// heldLocked: it could not be read because another program held it locked
// (ClosedHeldLocked then says so too).
void NoteClosedUnreadable(const QString& backupPath, bool heldLocked = false);
[[nodiscard]] bool ClosedUnreadable(const QString& backupPath);
[[nodiscard]] bool ClosedHeldLocked(const QString& backupPath);

// After the backup at backupPath was copied into a new file at studyPath and
// could not be deleted: it records that file as its study's, which it copies.
void NowCopies(const QString& backupPath, const QString& studyPath);

// After the backup has been renamed over its study: the study no longer carries
// the record of whose backup it was.
void Adopted(const QString& studyPath);

// Deletes the study's own backup (at either path); any other file stays, and
// so does every backup the one rule keeps (Stays, with open the lock of the
// study open here, or nullptr).
void RemoveOwn(const QString& studyPath, const StudyLock* open = nullptr);

} // namespace StudyBackup
