// InterruptedMerges: the question about unfinished merges at a study's opening.
#include "studydb/merge/InterruptedMerges.h"

#include "app/HelpTopic.h"
#include "app/TypedDate.h"
#include "platform/Prompt.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/clsDB32API.h"

#include <QLocale>

#include <functional>
#include <optional>

namespace {

const QString Title = QStringLiteral("Interrupted Merge");

InterruptedMerges::ProgressWindow& progressWindow()
{
    static InterruptedMerges::ProgressWindow window;
    return window;
}

// Runs a step that reads the import file or removes records (step(true)
// when it is shown) in the progress window, when one is registered; atOnce,
// the window goes with no countdown, a question or a message coming next.
void inWindow(const std::function<void(bool shown)>& step, bool atOnce = false)
{
    const InterruptedMerges::ProgressWindow window = progressWindow();
    if (!window.show || !window.hide) {
        step(false);
        return;
    }
    const auto hide = [&window, atOnce] {
        if (atOnce && window.hideAtOnce)
            window.hideAtOnce();
        else
            window.hide();
    };
    window.show(Title);
    try {
        step(true);
    } catch (...) {
        hide();
        throw;
    }
    hide();
}

// Looks at the merge's import file before the question, in the progress
// window when there is a file to read; false when its Cancel stopped the look:
// the merge stays as it was, to be asked about at the next opening, as the
// window tells.
[[nodiscard]] bool lookShown(clsDB32API& study, clsDB32API::UnfinishedMerge& merge)
{
    if (!merge.fileToRead())
        return study.LookAtImportFile(merge);
    bool looked = true;
    inWindow([&](bool shown) { looked = study.LookAtImportFile(merge, shown); }, true);
    return looked;
}

// Keeps the merge's records in the progress window: the file is looked at
// again and the lines the merge did not reach are copied to the continuation
// file there, its Cancel leaving the merge as it was (the window tells it).
// The continuation file's name, or "" (also when cancelled).
[[nodiscard]] QString keepShown(clsDB32API& study, const clsDB32API::UnfinishedMerge& merge)
{
    if (!merge.fileToRead())
        return study.EndUnfinishedMerge(merge, true);
    QString continuation;
    inWindow(
        [&](bool shown) {
            bool stopped = false;
            continuation = study.EndUnfinishedMerge(merge, true, shown ? &stopped : nullptr);
        },
        true);
    return continuation;
}

// Removes the merge's rows in the progress window, when one is registered;
// its Cancel stops the removal, which the study tells there.
void removeShown(clsDB32API& study, const clsDB32API::UnfinishedMerge& merge)
{
    inWindow([&](bool shown) {
        bool stopped = false;
        // Removed: no continuation file to name; a cancel the study tells itself.
        (void)study.EndUnfinishedMerge(merge, false, shown ? &stopped : nullptr);
    });
}

// Finishes the merge in the progress window: the removal of the records of
// the merges it replaces goes to its end.
void finishShown(clsDB32API& study, const clsDB32API::UnfinishedMerge& merge)
{
    inWindow([&](bool) { study.FinishUnfinishedMerge(merge); });
}

[[nodiscard]] QString counted(qint64 records)
{
    return QLocale().toString(records)
        + (records == 1 ? QStringLiteral(" record") : QStringLiteral(" records"));
}

// The merge in the question's words.
[[nodiscard]] QString mergeOf(const clsDB32API::UnfinishedMerge& merge)
{
    return merge.importFile.isEmpty()
        ? QStringLiteral("A merge into this study")
        : QStringLiteral("The merge of ") + merge.importFile + QStringLiteral(" into this study");
}

// A merge that stored every record of its file, and removed the records of
// the merges it replaces when it was to: the study holds what it was to
// make, and only its end is recorded.
[[nodiscard]] bool onlyItsEndIsMissing(const clsDB32API::UnfinishedMerge& merge)
{
    return merge.storedAll && (merge.replaces.isEmpty() || merge.replacedRemoved);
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

// An unfinished merge in place of earlier merges: the study holds this
// file's records beside theirs. Each answer leads to one of the two states
// the merge was between (or, on a Keep, to the merge of the rest, which
// removes theirs at its end); the default never keeps both.
void askAboutReplacing(clsDB32API& study, const clsDB32API::UnfinishedMerge& merge)
{
    using File = clsDB32API::UnfinishedMerge::File;
    const bool several = merge.replaces.size() > 1;
    const QString earlier
        = (several ? QStringLiteral("the ") + QLocale().toString(merge.replaces.size())
                      + QStringLiteral(" earlier merges, the latest of ")
                   : QStringLiteral("the earlier merge of "))
        + (merge.replacedFile.isEmpty() ? QStringLiteral("a file") : merge.replacedFile)
        + (merge.replacedOn.isValid()
                ? QStringLiteral(" on ") + TypedDate::ShortText(merge.replacedOn)
                : QString());
    const QString holds = mergeOf(merge) + QStringLiteral(" in place of ") + earlier
        + QStringLiteral(" was interrupted. The study now holds both: the ")
        + counted(merge.recordsMerged) + QStringLiteral(" this merge stored and the ")
        + counted(merge.replacedRecords)
        + (several ? QStringLiteral(" of those merges.") : QStringLiteral(" of that merge."));
    const QString undo = QStringLiteral("Undo the Merge removes the ")
        + counted(merge.recordsMerged)
        + QStringLiteral(" of this merge: the study holds what it held before it.");
    const bool rest = merge.file == File::Same && merge.resumeAt >= 0 && merge.heldByLater.isNull();
    const bool whole = merge.storedAll || (merge.file == File::Same && merge.resumeAt < 0);
    if (whole) {
        const Prompt::Answer answer = Prompt::show({Title,
            holds + QStringLiteral(" It had stored every record of its file.\r\n\r\n")
                + QStringLiteral("Finish the Merge removes the ") + counted(merge.replacedRecords)
                + QStringLiteral(" it replaces, as the merge was to: the study holds the file's "
                                 "records alone.\r\n")
                + undo,
            Prompt::Icon::Exclamation, Prompt::Buttons::YesNo, 1, 0, false, nullptr,
            {Prompt::Yes, Prompt::No},
            {QStringLiteral("&Finish the Merge"), QStringLiteral("&Undo the Merge")}});
        if (answer == Prompt::Yes)
            finishShown(study, merge);
        else if (answer == Prompt::No)
            removeShown(study, merge);
        return;
    }
    if (rest) {
        const Prompt::Answer answer = Prompt::show({Title,
            holds + QStringLiteral(" It stopped before the end of its file.\r\n\r\n")
                + QStringLiteral("Keep and Write the Rest keeps its records and writes the lines "
                                 "it did not reach to a new file: merging that file removes the ")
                + counted(merge.replacedRecords)
                + QStringLiteral(" it replaces, as this merge was to; until then the study holds "
                                 "both.\r\n")
                + undo,
            Prompt::Icon::Exclamation, Prompt::Buttons::YesNo, 2, 0, false, nullptr,
            {Prompt::Yes, Prompt::No},
            {QStringLiteral("&Keep and Write the Rest"), QStringLiteral("&Undo the Merge")}});
        if (answer == Prompt::No) {
            removeShown(study, merge);
            return;
        }
        if (answer != Prompt::Yes)
            return;
        const QString continuation = keepShown(study, merge);
        if (!continuation.isEmpty())
            Prompt::information(Title,
                QStringLiteral("To finish the merge, merge the file ") + continuation
                    + QStringLiteral(": once it is merged to its end, the records of the merge")
                    + (several ? QStringLiteral("s") : QString())
                    + QStringLiteral(" it replaces are removed."));
        return;
    }
    // Nothing to go on from: the file is gone or changed, or a later merge
    // holds the rest. Undone, or left as it is until the next opening.
    const Prompt::Answer answer = Prompt::show({Title,
        holds + QStringLiteral(" It stopped before the end of its file, and cannot be finished:")
            + (fileNow(merge).isEmpty()
                    ? QStringLiteral(" the lines that follow its records were merged again later.")
                    : fileNow(merge))
            + QStringLiteral("\r\n\r\n") + undo
            + QStringLiteral("\r\nAsk Again Later changes nothing now: you are asked again when "
                             "you next open the study (put the file back first to keep the "
                             "merge)."),
        Prompt::Icon::Exclamation, Prompt::Buttons::YesNo, 1, 0, false, nullptr,
        {Prompt::Yes, Prompt::Cancel},
        {QStringLiteral("&Undo the Merge"), QStringLiteral("&Ask Again Later")}});
    if (answer == Prompt::Yes)
        removeShown(study, merge);
}

} // namespace

namespace InterruptedMerges {

bool Offer(clsDB32API& study)
{
    try {
        // Asked as a study opens: F1 on the question (and on where to resume)
        // opens the merge page's answer, not the page of opening a study.
        const Prompt::HelpScope help(HelpTopics::number(HelpTopic::InterruptedMerge));
        if (!study.HasUnfinishedMerges())
            return true;
        // Their records are counted in the progress window, whose Cancel
        // leaves them all for the next opening.
        std::optional<QList<clsDB32API::UnfinishedMerge>> merges;
        inWindow(
            [&](bool shown) {
                merges = shown ? study.UnfinishedMergesBesideTheWindow() : study.UnfinishedMerges();
            },
            true);
        if (!merges)
            return true;
        for (clsDB32API::UnfinishedMerge merge : *merges) {
            // Cut short before it stored anything (or refused at its start):
            // nothing to keep, nothing to go on from.
            if (merge.recordsMerged == 0) {
                (void)study.EndUnfinishedMerge(merge, false); // removed: no file to name
                continue;
            }
            if (onlyItsEndIsMissing(merge)) {
                study.FinishUnfinishedMerge(merge);
                Prompt::information(Title,
                    mergeOf(merge) + QStringLiteral(" was cut short after it had stored all its ")
                        + counted(merge.recordsMerged)
                        + (merge.replaces.isEmpty()
                                ? QString()
                                : QStringLiteral(" and removed the records of the earlier merges "
                                                 "the file replaces"))
                        + QStringLiteral(", before it recorded its end: it is now recorded as "
                                         "completed, and the study holds what the merge was to "
                                         "make."));
                continue;
            }
            if (!lookShown(study, merge))
                continue;
            if (!merge.replaces.isEmpty()) {
                askAboutReplacing(study, merge);
                continue;
            }
            const QString which = mergeOf(merge);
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
            const QString continuation = keepShown(study, merge);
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
        return false;
    }
    return true;
}

void setProgressWindow(ProgressWindow window)
{
    progressWindow() = std::move(window);
}

} // namespace InterruptedMerges
