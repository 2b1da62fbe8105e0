// InterruptedMerges: the question about unfinished merges at a study's opening.
#include "studydb/InterruptedMerges.h"

#include "app/HelpTopic.h"
#include "platform/Prompt.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/clsDB32API.h"

#include <QLocale>

namespace {

const QString Title = QStringLiteral("Interrupted Merge");

} // namespace

namespace InterruptedMerges {

void Offer(clsDB32API& study)
{
    try {
        // Asked as a study opens: F1 on the question (and on where to resume)
        // opens the merge page's answer, not the page of opening a study.
        const Prompt::HelpScope help(HelpTopics::number(HelpTopic::InterruptedMerge));
        for (const clsDB32API::UnfinishedMerge& merge : study.UnfinishedMerges()) {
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
            const QString continuation = study.EndUnfinishedMerge(merge, answer != Prompt::No);
            if (!continuation.isEmpty())
                Prompt::information(Title,
                    QStringLiteral("To resume from this point, merge the file ") + continuation
                        + QStringLiteral(" at a later time."));
        }
    } catch (const DatabaseError& failure) {
        StudyWriteFailure::Show(failure, &study);
    }
}

} // namespace InterruptedMerges
