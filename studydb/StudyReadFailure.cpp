// StudyReadFailure: the wording of a study that can no longer be read.
#include "studydb/StudyReadFailure.h"

#include "app/HelpTopic.h"
#include "platform/Prompt.h"
#include "studydb/DatabaseError.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/clsDB32API.h"

#include <QFileInfo>

namespace StudyReadFailure {

namespace {

// What a study that closed badly left of itself: its backup, or none.
[[nodiscard]] QString backupKept(const QString& backupPath)
{
    return backupPath.isEmpty()
        ? QStringLiteral("It has no backup: none was made when it was opened.")
        : QStringLiteral("Its backup %1, which holds the study as it was when it was opened, "
                         "has been kept.")
              .arg(backupPath);
}

// What became of the study's file while it was open, as its closing saw it:
// a sentence without its full stop.
[[nodiscard]] QString whatBecameOf(const KeptAtClose& kept)
{
    const bool taken = QFileInfo::exists(kept.studyPath);
    const QString what = kept.overwritten
        ? QStringLiteral("The study file %1 was overwritten by another program while the study "
                         "was open")
        : kept.onlyCopy && taken
        ? QStringLiteral("The study file %1 was replaced by another file while the study was open")
        : kept.onlyCopy
        ? QStringLiteral("The study file %1 was moved to another disk or deleted while the study "
                         "was open")
        : taken ? QStringLiteral("The study file %1 was moved or renamed while the study was open, "
                                 "and another file now has its name")
                : QStringLiteral("The study file %1 was moved or renamed while the study was open");
    return what.arg(kept.studyPath);
}

} // namespace

QString Message(const DatabaseError& failure, const QString& studyPath)
{
    // A study that is no longer its file is refused in a message of its own.
    if (failure.number() == StudyWriteFailure::NotTheStudy)
        return failure.description();
    return StudyWriteFailure::Message(QStringLiteral("read"), studyPath, failure.description());
}

void Show(const DatabaseError& failure, const clsDB32API* study)
{
    Prompt::Message message {QStringLiteral("Database Error"),
        study ? Message(failure, study->SiteAsRead().filename) : failure.description(),
        Prompt::Icon::Critical};
    // F1 on a study that is no longer its file opens what happened and what
    // to do, not the page of the window that met it.
    if (failure.number() == StudyWriteFailure::NotTheStudy)
        message.helpTopic = HelpTopics::number(HelpTopic::StudyFileChanged);
    Prompt::show(message);
}

void ShowAtClose(const DatabaseError& failure, const QString& studyPath, const QString& backupPath)
{
    const QString lost = QStringLiteral("The study %1 can no longer be read (%2).\r\n")
                             .arg(studyPath, failure.description());
    Prompt::Message message {
        QStringLiteral("Database Error"), lost + backupKept(backupPath), Prompt::Icon::Critical};
    message.helpTopic = HelpTopics::number(HelpTopic::UnreadableStudy);
    Prompt::show(message);
}

void ShowBackupKeptAtClose(const KeptAtClose& kept)
{
    const bool taken = QFileInfo::exists(kept.studyPath);
    const QString openedCopy = QStringLiteral(
        "Its backup %1, which holds the study as it was when it was opened, has been kept")
                                   .arg(kept.backup);
    const QString openBackup
        = QStringLiteral("To open the backup, copy %1 to a name ending in .vxs and open that "
                         "copy.")
              .arg(kept.backup);
    const QString savedAs
        = QStringLiteral("the study as it was when it closed, with the changes made since it was "
                         "opened, has been saved as %1")
              .arg(kept.lastState);
    // A file moved to another disk is copied there and deleted here: the open
    // study sees a deletion, and nothing tells where a copy went.
    const QString onlyOne = taken ? QStringLiteral("it is now the only copy of that study")
                                  : QStringLiteral("unless its file was moved to another disk, it "
                                                   "is now the only copy of that study");
    // Changes that no copy holds went with the study's file, unless their
    // record beside the backup was kept: then it is named, never to be taken
    // for a leftover.
    const QString notSaved = kept.changesKept.isEmpty()
        ? QStringLiteral(". The changes made since it was opened could not be saved (%1) and "
                         "went with its file.\r\n")
              .arg(kept.lastStateFailure)
        : kept.changesWhole
        ? QStringLiteral(". The changes made since it was opened could not be saved (%1); "
                         "Vigitrax keeps its record of them in %2, beside the backup. To get "
                         "them back, make room on the disk, then open %3 again: Vigitrax then "
                         "offers to save the study as it was when it closed, with them.\r\n")
              .arg(kept.lastStateFailure, kept.changesKept, kept.studyPath)
        : QStringLiteral(". The changes made since it was opened could not be saved (%1); "
                         "Vigitrax keeps its record of them in %2, beside the backup: the "
                         "changes are in no study file, so keep that record until you no "
                         "longer need them.\r\n")
              .arg(kept.lastStateFailure, kept.changesKept);
    QString text;
    if (kept.overwritten) {
        // The file the study was is still at its name, with another content,
        // which is left as it is. What the session changed is rebuilt from
        // the backup and the record of the session's changes; a study not
        // changed since it was opened is whole in its backup.
        text = (kept.changed
                ? QStringLiteral("The study file %1 was overwritten by another program "
                                 "while the study was open: it no longer holds the study "
                                 "that was opened, and was left as it is.\r\n")
                : QStringLiteral("The study file %1 was overwritten by another program "
                                 "while the study was open: it no longer holds the study "
                                 "that was opened, which was not changed since it was "
                                 "opened.\r\n"))
                   .arg(kept.studyPath);
        if (kept.backup.isEmpty())
            text += kept.changed
                ? QStringLiteral("It had no backup: none was made when it was opened, and the "
                                 "changes made since it was opened went with its file.")
                : QStringLiteral("It had no backup: none was made when it was opened.");
        else if (!kept.changed)
            text += openedCopy + QStringLiteral(".\r\n") + openBackup;
        else if (!kept.lastState.isEmpty())
            text += openedCopy + QStringLiteral(", and ") + savedAs
                + (kept.outsideChange
                        ? QStringLiteral(" (changes another program made to the study while it "
                                         "was open are not in it)")
                        : QString())
                + QStringLiteral(".\r\nTo open the study as it closed, open %1. ")
                      .arg(kept.lastState)
                + openBackup;
        else
            text += openedCopy + notSaved + openBackup;
    } else if (kept.onlyCopy) {
        text = whatBecameOf(kept) + QStringLiteral(".\r\n");
        if (kept.backup.isEmpty() && !kept.lastState.isEmpty())
            text += QStringLiteral("It had no backup; ") + savedAs
                + QStringLiteral(". To open it, open %1.").arg(kept.lastState);
        else if (kept.backup.isEmpty())
            text += QStringLiteral("It had no backup, and the study as it was when it closed "
                                   "could not be saved (%1): the study and its changes went "
                                   "with its file.")
                        .arg(kept.lastStateFailure);
        else if (!kept.lastState.isEmpty())
            text += openedCopy + QStringLiteral(", and ") + savedAs
                + QStringLiteral(".\r\nTo open the study as it closed, open %1. ")
                      .arg(kept.lastState)
                + openBackup;
        else if (!kept.lastStateFailure.isEmpty())
            text += openedCopy + QStringLiteral(": ") + onlyOne + notSaved + openBackup;
        else
            text += openedCopy + QStringLiteral(": ") + onlyOne
                + QStringLiteral(", which was not changed since it was opened.\r\n") + openBackup;
    } else {
        text = whatBecameOf(kept) + QStringLiteral(".\r\n") + openedCopy
            + (kept.movedTo.isEmpty()
                    ? QStringLiteral("; the study itself, with the changes made since, is where "
                                     "its file was moved to, which Vigitrax cannot tell.")
                    : QStringLiteral("; the study itself, with the changes made since, is now "
                                     "at %1.")
                          .arg(kept.movedTo))
            + QStringLiteral("\r\n") + openBackup;
    }
    if (!kept.backup.isEmpty() && !kept.notMarked.isEmpty())
        text += QStringLiteral("\r\nIt could not be marked as kept (%1): before a study at %2 "
                               "is opened again, move %3 to another name, or that opening will "
                               "take it for the saved copy of a session that ended badly.")
                    .arg(kept.notMarked, kept.studyPath, kept.backup);
    const QString title = !kept.backup.isEmpty() ? QStringLiteral("Study Backup Kept")
        : kept.overwritten                       ? QStringLiteral("Study File Overwritten")
        : taken                                  ? QStringLiteral("Study File Replaced")
                                                 : QStringLiteral("Study File Moved or Deleted");
    Prompt::Message message {title, text, Prompt::Icon::Exclamation};
    message.helpTopic = HelpTopics::number(HelpTopic::StudyBackup);
    Prompt::show(message);
}

bool AskToSaveAgain(const KeptAtClose& kept)
{
    const QString what = whatBecameOf(kept);
    const QString cancel = kept.changesKept.isEmpty()
        ? QStringLiteral("Cancel closes the study without it: the changes made since it was "
                         "opened go with its file.")
        : kept.changesWhole
        ? QStringLiteral("Cancel closes the study without it: the changes made since it was "
                         "opened are then in no study file, and Vigitrax keeps its record of "
                         "them in %1; opening %2 again offers to save the study with them.")
              .arg(kept.changesKept, kept.studyPath)
        : QStringLiteral("Cancel closes the study without it: the changes made since it was "
                         "opened are then in no study file, and Vigitrax keeps its record of "
                         "them in %1.")
              .arg(kept.changesKept);
    Prompt::Message message {QStringLiteral("Study Not Saved"),
        what.arg(kept.studyPath)
            + QStringLiteral(", and the study as it closes, with the changes made since it was "
                             "opened, could not be saved beside it (%1).\r\nMake room on the "
                             "disk that holds %2, then choose Retry to save it. ")
                  .arg(kept.lastStateFailure, QFileInfo(kept.studyPath).absolutePath())
            + cancel,
        Prompt::Icon::Exclamation, Prompt::Buttons::RetryCancel, 2};
    message.helpTopic = HelpTopics::number(HelpTopic::StudyBackup);
    return Prompt::show(message) == Prompt::Retry;
}

void ShowInUseAtClose(const QString& studyPath, const QString& backupPath)
{
    const QString held = QStringLiteral("The study %1 was in use by another program, which held "
                                        "it locked as it closed: Vigitrax could not make sure "
                                        "that it was left whole.\r\n")
                             .arg(studyPath);
    Prompt::Message message {
        QStringLiteral("Study in Use"), held + backupKept(backupPath), Prompt::Icon::Exclamation};
    message.helpTopic = HelpTopics::number(HelpTopic::StudyBackup);
    Prompt::show(message);
}

bool Run(const std::function<void()>& read, const clsDB32API* study)
{
    try {
        read();
        return true;
    } catch (const DatabaseError& failure) {
        Show(failure, study);
        return false;
    }
}

} // namespace StudyReadFailure
