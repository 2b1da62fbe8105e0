// InterruptedMerges: the question about unfinished merges at a study's opening.
#include "studydb/InterruptedMerges.h"

#include "app/HelpTopic.h"
#include "app/TypedDate.h"
#include "platform/Prompt.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/clsDB32API.h"

#include <QLocale>

namespace {

const QString Title = QStringLiteral("Interrupted Merge");

InterruptedMerges::ProgressWindow& progressWindow()
{
    static InterruptedMerges::ProgressWindow window;
    return window;
}

// Removes the merge's rows in the progress window, when one is registered;
// its Cancel stops the removal, which the study tells there.
void removeShown(clsDB32API& study, const clsDB32API::UnfinishedMerge& merge)
{
    const InterruptedMerges::ProgressWindow window = progressWindow();
    if (!window.show || !window.hide) {
        (void)study.EndUnfinishedMerge(merge, false); // removed: no continuation file to name
        return;
    }
    window.show(Title);
    bool stopped = false;
    try {
        // Removed: no continuation file to name; a cancel the study tells itself.
        (void)study.EndUnfinishedMerge(merge, false, &stopped);
    } catch (...) {
        window.hide();
        throw;
    }
    window.hide();
}

// What the question says of the import file as it is now, after a blank;
// "" for a file that still holds the lines the merge read.
[[nodiscard]] QString fileNow(const clsDB32API::UnfinishedMerge& merge)
{
    using File = clsDB32API::UnfinishedMerge::File;
    const QString lines = merge.linesRead > 0
        ? QStringLiteral("its lines 1 to ") + QLocale().toString(merge.linesRead)
        : QStringLiteral("the lines");
    switch (merge.file) {
    case File::Changed:
        return QStringLiteral(" The file has changed since: it no longer holds ") + lines
            + QStringLiteral(" as that merge read them, which those records came from, so no "
                             "file of the lines that follow can be made from it.");
    case File::Missing:
        return merge.importFile.isEmpty()
            ? QString()
            : QStringLiteral(" The file is no longer there, so no file of the lines that follow "
                             "can be made from it.");
    case File::Unchecked:
        return QStringLiteral(" That merge was made by an earlier version, which kept nothing "
                              "to check the file by: it may hold other lines now, so no file of "
                              "the lines that follow is made from it.");
    case File::Same:
    case File::NotLooked:
        break;
    }
    return QString();
}

} // namespace

namespace InterruptedMerges {

void Offer(clsDB32API& study)
{
    try {
        // Asked as a study opens: F1 on the question (and on where to resume)
        // opens the merge page's answer, not the page of opening a study.
        const Prompt::HelpScope help(HelpTopics::number(HelpTopic::InterruptedMerge));
        for (clsDB32API::UnfinishedMerge merge : study.UnfinishedMerges()) {
            // Cut short before it stored anything (or refused at its start):
            // nothing to keep, nothing to go on from.
            if (merge.recordsMerged == 0) {
                (void)study.EndUnfinishedMerge(merge, false); // removed: no file to name
                continue;
            }
            study.LookAtImportFile(merge);
            const QString which = merge.importFile.isEmpty()
                ? QStringLiteral("A merge into this study")
                : QStringLiteral("The merge of ") + merge.importFile
                    + QStringLiteral(" into this study");
            const Prompt::Answer answer = Prompt::show({Title,
                which + QStringLiteral(" was interrupted after ")
                    + QLocale().toString(merge.recordsMerged)
                    + (merge.recordsMerged == 1 ? QStringLiteral(" record")
                                                : QStringLiteral(" records"))
                    + QStringLiteral(".") + fileNow(merge)
                    + QStringLiteral(
                        "\r\n"
                        "Would you like to keep the records merged up to that point?\r\n"
                        "If you click 'No', the records of that merge will be removed."),
                Prompt::Icon::Exclamation, Prompt::Buttons::YesNo,
                // Records of a content that is gone stay only on a Yes.
                merge.file == clsDB32API::UnfinishedMerge::File::Changed ? 2 : 1});
            // Only a plain No removes records.
            // A removal cancelled is told in its progress window, which
            // then waits for the user.
            if (answer == Prompt::No) {
                removeShown(study, merge);
                continue;
            }
            const QString continuation = study.EndUnfinishedMerge(merge, true);
            if (!continuation.isEmpty())
                Prompt::information(Title,
                    QStringLiteral("To resume from this point, merge the file ") + continuation
                        + QStringLiteral(" at a later time."));
            else if (!merge.heldByLater.isNull())
                Prompt::information(Title,
                    QStringLiteral("The lines of ") + merge.importFile
                        + QStringLiteral(" after those records were merged again on ")
                        + TypedDate::ShortText(merge.heldByLater)
                        + QStringLiteral(", and the study holds their records: no continuation "
                                         "file was written."));
        }
    } catch (const DatabaseError& failure) {
        StudyWriteFailure::Show(failure, &study);
    }
}

void setProgressWindow(ProgressWindow window)
{
    progressWindow() = std::move(window);
}

} // namespace InterruptedMerges
