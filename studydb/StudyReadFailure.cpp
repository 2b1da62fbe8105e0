// StudyReadFailure: the wording of a study that can no longer be read.
#include "studydb/StudyReadFailure.h"

#include "app/HelpTopic.h"
#include "platform/Prompt.h"
#include "studydb/DatabaseError.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/clsDB32API.h"

#include <QFileInfo>

namespace StudyReadFailure {

QString Message(const DatabaseError& failure, const QString& studyPath)
{
    return StudyWriteFailure::Message(QStringLiteral("read"), studyPath, failure.description());
}

void Show(const DatabaseError& failure, const clsDB32API* study)
{
    Prompt::show({QStringLiteral("Database Error"),
        study ? Message(failure, study->SiteAsRead().filename) : failure.description(),
        Prompt::Icon::Critical});
}

void ShowAtClose(const DatabaseError& failure, const QString& studyPath, const QString& backupPath)
{
    const QString lost = QStringLiteral("The study %1 can no longer be read (%2).\r\n")
                             .arg(studyPath, failure.description());
    Prompt::Message message {QStringLiteral("Database Error"),
        backupPath.isEmpty()
            ? lost + QStringLiteral("It has no backup: none was made when it was opened.")
            : lost
                + QStringLiteral("Its backup %1, which holds the study as it was when it was "
                                 "opened, has been kept.")
                      .arg(backupPath),
        Prompt::Icon::Critical};
    message.helpTopic = HelpTopics::number(HelpTopic::UnreadableStudy);
    Prompt::show(message);
}

void ShowBackupKeptAtClose(
    const QString& studyPath, const QString& backupPath, bool onlyCopy, const QString& notMarked)
{
    const bool taken = QFileInfo::exists(studyPath);
    QString text;
    if (onlyCopy)
        text = (taken ? QStringLiteral("The study file %1 was replaced by another file while the "
                                       "study was open.\r\n")
                      : QStringLiteral("The study file %1 was deleted while the study was "
                                       "open.\r\n"))
                   .arg(studyPath)
            + QStringLiteral("Its backup %1, which holds the study as it was when it was opened, "
                             "has been kept: it is now the only copy of that study (the changes "
                             "made since it was opened went with its file).")
                  .arg(backupPath);
    else
        text = (taken ? QStringLiteral("The study file %1 was moved or renamed while the study was "
                                       "open, and another file now has its name.\r\n")
                      : QStringLiteral("The study file %1 was moved or renamed while the study was "
                                       "open.\r\n"))
                   .arg(studyPath)
            + QStringLiteral("Its backup %1, which holds the study as it was when it was opened, "
                             "has been kept; the study itself, with the changes made since, is "
                             "where its file was moved to.")
                  .arg(backupPath);
    text += QStringLiteral("\r\nTo open the backup, copy %1 to a name ending in .vxs and open "
                           "that copy.")
                .arg(backupPath);
    if (!notMarked.isEmpty())
        text += QStringLiteral("\r\nIt could not be marked as kept (%1): before a study at %2 "
                               "is opened again, move %3 to another name, or that opening will "
                               "take it for the saved copy of a session that ended badly.")
                    .arg(notMarked, studyPath, backupPath);
    Prompt::Message message {QStringLiteral("Study Backup Kept"), text, Prompt::Icon::Exclamation};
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
