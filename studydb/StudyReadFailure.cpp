// StudyReadFailure: the wording of a study that can no longer be read.
#include "studydb/StudyReadFailure.h"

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

void ShowBackupKept(
    const DatabaseError& failure, const QString& studyPath, const QString& backupPath)
{
    Prompt::show({QStringLiteral("Database Error"),
        QStringLiteral("The study %1 can no longer be read (%2).\r\nIts backup %3, which holds "
                       "the study as it was when it was opened, has been kept.")
            .arg(studyPath, failure.description(), backupPath),
        Prompt::Icon::Critical});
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
