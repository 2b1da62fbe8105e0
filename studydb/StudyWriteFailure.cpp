// StudyWriteFailure: the wording of a study that cannot be written to.
#include "studydb/StudyWriteFailure.h"

#include "app/HelpTopic.h"
#include "platform/FileErrors.h"
#include "platform/Prompt.h"
#include "studydb/DatabaseError.h"
#include "studydb/StudyLock.h"
#include "studydb/StudySql.h"
#include "studydb/clsDB32API.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace StudyWriteFailure {

QString Reason(const QString& studyPath)
{
    const QFileInfo study(studyPath);
    const auto writable = [](const QString& name) {
        return ::faccessat(AT_FDCWD, QFile::encodeName(name).constData(), W_OK, AT_EACCESS) == 0
            ? 0
            : errno;
    };
    // A file marked read-only is so for root too, whom the system lets write it.
    const int fileError = StudySql::MarkedReadOnly(study.absoluteFilePath())
        ? EACCES
        : writable(study.absoluteFilePath());
    if (fileError != 0)
        return QStringLiteral("the study cannot be written to. ") + FileErrors::Text(fileError);
    if (const int error = writable(study.absolutePath()))
        return QStringLiteral("the study's folder ") + study.absolutePath()
            + QStringLiteral(" cannot be written to. ") + FileErrors::Text(error);
    return QString();
}

QString ReasonOf(const DatabaseError& failure, const QString& studyPath)
{
    int error = 0;
    switch (failure.number() & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        // The file or its folder refused: Reason names which. A study opened
        // read-only for another cause keeps SQLite's words.
        error = EACCES;
        break;
    case SQLITE_FULL:
        error = ENOSPC;
        break;
    case SQLITE_IOERR:
        error = EIO;
        break;
    default:
        return QString();
    }
    const QString refused = studyPath.isEmpty() ? QString() : Reason(studyPath);
    if (!refused.isEmpty())
        return refused;
    if (error == EACCES)
        return QStringLiteral("the study cannot be written to. ") + failure.description();
    return QStringLiteral("the study cannot be written to. ") + FileErrors::Text(error);
}

QString Moved(const QString& studyPath, const QString& knownPlace)
{
    // Where a study open here went is known wherever it is told.
    const QString movedTo = knownPlace.isEmpty() ? StudyLock::WhereNowHere(studyPath) : knownPlace;
    if (StudyLock::OverwrittenHere(studyPath))
        return QStringLiteral("the study's file was overwritten by another program while the "
                              "study was open, and no longer holds the study that was opened");
    if (!movedTo.isEmpty())
        return QStringLiteral("the study's file was moved to %1 while the study was open")
                   .arg(movedTo)
            + (QFileInfo::exists(studyPath)
                    ? QStringLiteral("; the file now at its old name is another one")
                    : QString());
    if (QFileInfo::exists(studyPath))
        return QStringLiteral("the study's file was replaced or moved while the study was open; "
                              "the file now at that name is another one");
    return QStringLiteral(
        "the study's file was moved, renamed or deleted while the study was open");
}

QString MovedBriefly(const QString& studyPath)
{
    if (StudyLock::OverwrittenHere(studyPath))
        return QStringLiteral("the study's file was overwritten by another program");
    return QFileInfo::exists(studyPath) ? QStringLiteral("the study's file was replaced")
                                        : QStringLiteral("the study's file was moved or deleted");
}

QString Message(const QString& action, const QString& studyPath, const QString& reason)
{
    // A reason that is a sentence of its own ("The study is in use by another
    // program (database is locked).") already ends the message.
    const QString end = reason.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".");
    return QStringLiteral("Couldn't ") + action + QStringLiteral(" the study ") + studyPath
        + QStringLiteral(": ") + reason + end;
}

QString Describe(const DatabaseError& failure, const QString& studyPath)
{
    const QString reason = ReasonOf(failure, studyPath);
    if (reason.isEmpty())
        return failure.description();
    return Message(QStringLiteral("save the changes to"), studyPath, reason);
}

void Show(const DatabaseError& failure, const clsDB32API* study)
{
    QString text = failure.description();
    bool gone = failure.number() == NotTheStudy;
    if (study) {
        const QString path = study->SiteAsRead().filename;
        const bool moved = !ReasonOf(failure, path).isEmpty() && !study->StillAtItsPath();
        gone = gone || moved;
        text = moved ? Message(QStringLiteral("save the changes to"), path, Moved(path))
                     : Describe(failure, path);
    }
    Prompt::Message message {QStringLiteral("Database Error"), text, Prompt::Icon::Critical};
    // F1 on a study that is no longer its file opens what happened and what
    // to do, not the page of the window that met it.
    if (gone)
        message.helpTopic = HelpTopics::number(HelpTopic::StudyFileChanged);
    Prompt::show(message);
}

} // namespace StudyWriteFailure
