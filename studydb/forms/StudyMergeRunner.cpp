// StudyMergeRunner: the merge wizard's runner on the open study.
#include "studydb/forms/StudyMergeRunner.h"

#include "app/forms/FormManipulation.h"
#include "import/forms/frmMergeWizard.h"
#include "platform/Prompt.h"
#include "studydb/clsDBWrapper.h"

StudyMergeRunner::StudyMergeRunner(clsDBWrapper& owner) : wrapper(owner)
{
}

void StudyMergeRunner::MergeSampleData(
    const QString& DatFileName, const clsMergeFormat& MergeFormat, const QString& strComment)
{
    clsDB32API* study = wrapper.clsMyDB();
    if (!study)
        return;
    try {
        study->MergeSampleData(DatFileName, MergeFormat, strComment);
    } catch (const DatabaseError& failure) {
        Prompt::show(
            {QStringLiteral("Database Error"), failure.description(), Prompt::Icon::Critical});
    }
}

void StudyMergeRunner::ShowMergeWizard(clsDBWrapper& wrapper)
{
    StudyMergeRunner runner(wrapper);
    frmMergeWizard::ShowAndWait(&runner, FormManipulation::MainWindow());
}
