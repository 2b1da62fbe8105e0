// ReportIndex: the words of a study without its report index, and its
// building at opening.
#include "studydb/ReportIndex.h"

#include "app/HelpTopic.h"
#include "platform/Prompt.h"
#include "studydb/DatabaseError.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/clsDB32API.h"

#include <QScopeGuard>

#include <exception>
#include <optional>
#include <sqlite3.h>

namespace {

const QString Title = QStringLiteral("Report Index Missing");

ReportIndex::ProgressWindow& progressWindow()
{
    static ReportIndex::ProgressWindow window;
    return window;
}

// What lets the index be built: room on the study's disk, a study that can
// be written to again, or only another try.
enum class Remedy { Room, Writable, Again };

[[nodiscard]] Remedy remedyOf(const DatabaseError& failure)
{
    switch (failure.number() & 0xff) {
    case SQLITE_FULL:
        return Remedy::Room;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_IOERR:
        return Remedy::Writable;
    default:
        return Remedy::Again;
    }
}

// A sentence of the reason, ended once.
[[nodiscard]] QString sentence(QString text)
{
    text = text.trimmed();
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

// Every query reads the table itself where it would have read the index.
const QString Meanwhile = QStringLiteral(
    "The study works without it: every analysis, list and query gives the same results, more "
    "slowly.");

void tellAtOpening(
    const QString& studyPath, const QString& reason, Remedy remedy, bool mergeCutShort)
{
    // F1 opens what the message means, not the page of opening a study.
    const Prompt::HelpScope help(HelpTopics::number(HelpTopic::ReportIndexMissing));
    QString text = QStringLiteral("The study %1 has no report index: %2, and it could not be "
                                  "built now either: %3\r\n")
                       .arg(studyPath, ReportIndex::WhyMissing(mergeCutShort), sentence(reason))
        + Meanwhile + QLatin1Char(' ');
    switch (remedy) {
    case Remedy::Room:
        text += QStringLiteral("Make room on the disk that holds the study, then open it again: "
                               "the index is built as it opens, or at the end of the next merge.");
        break;
    case Remedy::Writable:
        text += QStringLiteral(
            "Once the study can be written to, open it again: the index is built as it opens.");
        break;
    case Remedy::Again:
        text += QStringLiteral("The next opening of the study tries again.");
        break;
    }
    Prompt::exclamation(Title, text);
}

} // namespace

namespace ReportIndex {

QString WhyMissing(bool mergeCutShort)
{
    return mergeCutShort
        ? QStringLiteral("a merge that was cut short took it away to add its records and never "
                         "built it again")
        : QStringLiteral("a merge stored its records but could not build the index after them");
}

QString Why(const DatabaseError& failure, const QString& studyPath)
{
    const QString unwritable = StudyWriteFailure::ReasonOf(failure, studyPath);
    return sentence(unwritable.isEmpty() ? failure.description() : unwritable);
}

QString NotBuilt(const DatabaseError& failure, const QString& studyPath, bool withReason)
{
    const QString text = QStringLiteral("The study's report index could not be built")
        + (withReason ? QStringLiteral(": ") + ReportIndex::Why(failure, studyPath)
                      : QStringLiteral(" either."))
        + QLatin1Char(' ') + Meanwhile + QLatin1Char(' ');
    const QString when = QStringLiteral(
        "the index is built when the study is next opened, or at the end of the next merge.");
    switch (remedyOf(failure)) {
    case Remedy::Room:
        return text + QStringLiteral("Make room on the disk that holds the study ") + studyPath
            + QStringLiteral(": ") + when;
    case Remedy::Writable:
        return text + QStringLiteral("Once the study can be written to, ") + when;
    case Remedy::Again:
        break;
    }
    return text + when.at(0).toUpper() + when.mid(1);
}

void SetProgressWindow(ProgressWindow window)
{
    progressWindow() = std::move(window);
}

void BuildAtOpening(clsDB32API& study, bool mergeCutShort)
{
    try {
        if (!study.ReportIndexMissing())
            return;
    } catch (const DatabaseError&) {
        return;
    }
    const QString studyPath = study.SiteAsRead().filename;
    // A study that may not be written is told without a try, in words that
    // name the cause, where SQLite would say only that it is read-only.
    const QString unwritable = StudyWriteFailure::Reason(studyPath);
    if (!unwritable.isEmpty()) {
        tellAtOpening(studyPath, unwritable, Remedy::Writable, mergeCutShort);
        return;
    }
    std::optional<DatabaseError> failed;
    {
        const ProgressWindow& window = progressWindow();
        if (window.show)
            window.show(QStringLiteral("Building the Report Index"));
        const auto hide = qScopeGuard([&window] {
            if (window.show && window.hide)
                window.hide();
        });
        try {
            study.BuildReportIndex(WhyMissing(mergeCutShort));
        } catch (const DatabaseError& failure) {
            failed = failure;
        } catch (const std::exception& failure) {
            failed = DatabaseError(QString::fromUtf8(failure.what()));
        }
    }
    // Told once the progress window has gone, as every message of an opening.
    if (failed)
        tellAtOpening(
            studyPath, ReportIndex::Why(*failed, studyPath), remedyOf(*failed), mergeCutShort);
}

} // namespace ReportIndex
