// StudyReadFailure: the wording of a study that can no longer be read.
#include "studydb/StudyReadFailure.h"

#include "app/HelpTopic.h"
#include "platform/Prompt.h"
#include "studydb/DatabaseError.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/clsDB32API.h"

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
