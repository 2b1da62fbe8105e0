// InterruptedMerges: the question about unfinished merges at a study's opening.
#include "studydb/InterruptedMerges.h"

#include "app/HelpTopic.h"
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
        study.EndUnfinishedMerge(merge, false);
        return;
    }
    window.show(Title);
    bool stopped = false;
    try {
        study.EndUnfinishedMerge(merge, false, &stopped);
    } catch (...) {
        window.hide();
        throw;
    }
    window.hide();
}

} // namespace

namespace InterruptedMerges {

void Offer(clsDB32API& study)
{
    try {
        // Asked as a study opens: F1 on the question (and on where to resume)
        // opens the merge page's answer, not the page of opening a study.
        const Prompt::HelpScope help(HelpTopics::number(HelpTopic::InterruptedMerge));
        for (const clsDB32API::UnfinishedMerge& merge : study.UnfinishedMerges()) {
            // Cut short before it stored anything (or refused at its start):
            // nothing to keep, nothing to go on from.
            if (merge.recordsMerged == 0) {
                study.EndUnfinishedMerge(merge, false);
                continue;
            }
            const QString which = merge.importFile.isEmpty()
                ? QStringLiteral("A merge into this study")
                : QStringLiteral("The merge of ") + merge.importFile
                    + QStringLiteral(" into this study");
            const Prompt::Answer answer = Prompt::show({Title,
                which + QStringLiteral(" was interrupted after ")
                    + QLocale().toString(merge.recordsMerged)
                    + (merge.recordsMerged == 1 ? QStringLiteral(" record")
                                                : QStringLiteral(" records"))
                    + QStringLiteral(
                        ".\r\n"
                        "Would you like to keep the records merged up to that point?\r\n"
                        "If you click 'No', the records of that merge will be removed."),
                Prompt::Icon::Exclamation, Prompt::Buttons::YesNo, 1});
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
