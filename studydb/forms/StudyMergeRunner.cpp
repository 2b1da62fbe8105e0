// StudyMergeRunner: the merge wizard's runner on the open study.
#include "studydb/forms/StudyMergeRunner.h"

#include "app/forms/FormManipulation.h"
#include "app/forms/HelpService.h"
#include "app/forms/frmStatus.h"
#include "import/RecordSample.h"
#include "import/forms/frmMergeWizard.h"
#include "platform/Prompt.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/clsDBWrapper.h"
#include "studydb/merge/InterruptedMerges.h"

#include <QScopeGuard>

#include <algorithm>
#include <memory>

namespace {

// A failure of the study, told as every command tells it: a study that is no
// longer its file with the Help button (and F1) of what happened to it, not
// the merge's page the window beneath would open.
//
// A failure met once the merge was under way (a full disk while it stored its
// records, or removed those of the merges it replaces) comes here as an
// exception, never through the progress window: the window tells it too, as
// an alert, so that it waits for the user as after every failure instead of
// counting down as after a success. A window that showed an alert already
// (the merge's own "Nothing was merged: ...") waits as it is.
void showFailure(const DatabaseError& failure)
{
    if (frmStatus::isLoaded() && !frmStatus::instance()->waitsForClose()) {
        int code = 0;
        frmStatus::instance()->AlertMessage(failure.description().trimmed(), code);
    }
    StudyWriteFailure::Show(failure, nullptr);
}

// The open study's answer to a look before the merge, or `none` where no study
// is open or it cannot be read: the merge tells why.
template <typename Answer, typename Look>
[[nodiscard]] Answer askStudy(clsDBWrapper& wrapper, Answer none, Look look)
{
    const std::shared_ptr<clsDB32API> study = wrapper.clsDB32();
    if (!study)
        return none;
    try {
        return look(*study);
    } catch (const DatabaseError&) {
        return none;
    }
}

// Every question the merge asks, before it and while it runs, is asked here.
[[nodiscard]] Prompt::Answer askMergeQuestion(const Prompt::Message& question)
{
    return Prompt::show(question);
}

// A step before the merge that can take a while in a large study, told in
// the progress window from its first report on, whose Cancel stops it and
// merges nothing; with no progress window it runs unseen, and a window closed
// from outside meanwhile stops it. Cancel asks nothing while the step runs.
class ToldStep {
public:
    // shown: whether the progress window was there as the questions began.
    ToldStep(QString message, bool shown) : message(std::move(message)), shown(shown) { }
    ~ToldStep() { end(); }
    ToldStep(const ToldStep&) = delete;
    ToldStep& operator=(const ToldStep&) = delete;

    // How far the step is (0..1); false stops it.
    bool operator()(double done)
    {
        if (!shown)
            return true;
        if (!frmStatus::isLoaded())
            return false;
        frmStatus* status = frmStatus::instance();
        int cancel = 0;
        if (!told) {
            told = true;
            status->AskKeepOnCancel = false;
            status->ProgressMessage(message, cancel);
        }
        status->PercentComplete(done, cancel);
        return cancel == 0;
    }
    // The merge's Cancel asks again whether to keep what it merged.
    void end()
    {
        if (told && frmStatus::isLoaded())
            frmStatus::instance()->AskKeepOnCancel = true;
        told = false;
    }

private:
    const QString message;
    const bool shown;
    bool told = false;
};

} // namespace

StudyMergeRunner::StudyMergeRunner(clsDBWrapper& owner) : wrapper(owner)
{
}

bool StudyMergeRunner::SettleStoppedMerges()
{
    const std::shared_ptr<clsDB32API> study = wrapper.clsDB32();
    if (!study)
        return true;
    // A study that cannot be read is told by the merge's own first look.
    try {
        if (!study->HasUnfinishedMerges())
            return true;
    } catch (const DatabaseError&) {
        return true;
    }
    return InterruptedMerges::Offer(*study);
}

bool StudyMergeRunner::StudyTakesMerge()
{
    const std::shared_ptr<clsDB32API> study = wrapper.clsDB32();
    if (!study)
        return true;
    try {
        return study->StudyTakesMerge();
    } catch (const DatabaseError& failure) {
        showFailure(failure);
        return false;
    }
}

void StudyMergeRunner::MergeSampleData(const QString& DatFileName,
    const clsMergeFormat& MergeFormat, const QString& strComment, const MergeStart& start)
{
    // The study object lasts the merge, whatever is done to the wrapper while
    // the merge's events run.
    const std::shared_ptr<clsDB32API> study = wrapper.clsDB32();
    if (!study)
        return;
    // The gauge starts again for the merge itself: the read before it may
    // have filled it, which a merge refused at its start would leave looking
    // like a success.
    if (frmStatus::isLoaded()) {
        int code = 0;
        frmStatus::instance()->PercentComplete(0, code);
    }
    study->SetMergeAsk(askMergeQuestion);
    const auto askedHere = qScopeGuard([&study] { study->SetMergeAsk({}); });
    try {
        // A merge in place of earlier merges is one change: its Cancel undoes
        // it whole, with no question whether to keep a part beside the
        // records it was to replace.
        const bool undoneWhole
            = frmStatus::isLoaded() && study->MergeUndoneWholeOnCancel(DatFileName, start);
        if (undoneWhole)
            frmStatus::instance()->AskKeepOnCancel = false;
        // Before its first record is stored (while the part merged before
        // is read again, the study's records are read for a merge of those
        // it does not hold, or the first lines are read) a Cancel stores
        // nothing and asks nothing; once a record is stored it asks whether
        // to keep what was merged.
        QMetaObject::Connection storing;
        if (!undoneWhole && frmStatus::isLoaded() && frmStatus::instance()->AskKeepOnCancel) {
            frmStatus::instance()->AskKeepOnCancel = false;
            storing = QObject::connect(study.get(), &clsDB32API::MergeStoringBegins, [] {
                if (frmStatus::isLoaded())
                    frmStatus::instance()->AskKeepOnCancel = true;
            });
        }
        const auto disconnect = qScopeGuard([&storing] { QObject::disconnect(storing); });
        study->MergeSampleData(DatFileName, MergeFormat, strComment, start);
        // The end of the merge may send the user to the numbers' section of
        // its help page: F1 on the waiting window opens it there.
        if (study->MergeToldNumbers() && frmStatus::isLoaded())
            HelpService::setContext(frmStatus::instance(), HelpTopic::MergeNumbers);
    } catch (const DatabaseError& failure) {
        showFailure(failure);
    }
}

MergeFileScan::EarlierParts StudyMergeRunner::EarlierParts(const QString& DatFileName)
{
    return askStudy(wrapper, MergeFileScan::EarlierParts {},
        [&](clsDB32API& study) { return study.MergeEarlierParts(DatFileName); });
}

FileAnswers StudyMergeRunner::AnswersFor(const QString& DatFileName)
{
    return askStudy(wrapper, FileAnswers {},
        [&](clsDB32API& study) { return study.MergeAnswersFor(DatFileName); });
}

bool StudyMergeRunner::LooksForRecordsHeld(const QString& DatFileName)
{
    return askStudy(
        wrapper, false, [&](clsDB32API& study) { return study.LooksForRecordsHeld(DatFileName); });
}

MergeFileScan::Sketches StudyMergeRunner::EarlierSketches(const QString& DatFileName)
{
    Q_UNUSED(DatFileName);
    return askStudy(wrapper, MergeFileScan::Sketches {},
        [](clsDB32API& study) { return study.MergeSketches(); });
}

std::optional<MergeStart> StudyMergeRunner::ConfirmMerge(const QString& DatFileName,
    const clsMergeFormat& MergeFormat, const MergeFileScan::Result& read)
{
    const std::shared_ptr<clsDB32API> study = wrapper.clsDB32();
    if (!study)
        return MergeStart {};
    std::optional<MergeLog::EarlierMerge> earlier;
    bool stopped = false;
    // The records of a merge logged without their count are counted in the
    // reports, which takes a while in a large study: the progress window
    // shows it, and its Cancel stops it, merging nothing.
    // With no progress window, it counts unseen; a window closed from outside
    // meanwhile stops it.
    const bool shown = frmStatus::isLoaded();
    ToldStep counting(
        QStringLiteral("Counting the records merged before from ") + DatFileName, shown);
    try {
        // The read before the merge took every digest the merge log asks
        // about, and counted the lines after a part merged before.
        earlier = study->EarlierMerge(
            DatFileName, &read, [&counting](double done) { return counting(done); }, &stopped);
    } catch (const DatabaseError&) {
        earlier.reset();
    }
    counting.end();
    if (stopped)
        return std::nullopt;
    // "Merged Before" with Yes and No, No the default, or with Yes, No and
    // Cancel, Cancel the default.
    const auto ask = [](const QString& text, bool threeWays) {
        return askMergeQuestion({QStringLiteral("Merged Before"), text, Prompt::Icon::Question,
            threeWays ? Prompt::Buttons::YesNoCancel : Prompt::Buttons::YesNo, threeWays ? 3 : 2,
            HelpTopics::number(HelpTopic::MergeProgress)});
    };
    // How many of the sampled records the study holds; an empty look when
    // the study cannot be read, which the merge tells. The look runs beside
    // the window, which shows it with a working Cancel (nothing is stored
    // yet: it merges nothing); nullopt when the user cancelled it.
    const auto recordsHeld = [&](const RecordSample& sample) -> std::optional<RecordsHeld::Look> {
        if (sample.lines() == 0)
            return RecordsHeld::Look {};
        ToldStep looking(QStringLiteral("Looking for the records of ") + DatFileName
                + QStringLiteral(" in the study"),
            shown);
        std::optional<RecordsHeld::Look> look;
        try {
            look = study->RecordsHeldOf(
                sample, MergeFormat, [&looking](double done) { return looking(done); });
        } catch (const DatabaseError&) {
            look = RecordsHeld::Look {};
        }
        looking.end();
        return look;
    };
    if (earlier) {
        // The lines after the part merged before are looked up by themselves:
        // only they may be merged alone, unless the study holds most of their
        // records already by another road.
        if (earlier->linesAfter > 0) {
            const auto after = read.samplesAfter.constFind(earlier->end);
            const std::optional<RecordsHeld::Look> look
                = recordsHeld(after == read.samplesAfter.constEnd() ? RecordSample() : *after);
            if (!look)
                return std::nullopt;
            earlier->heldAfter = look->held;
            earlier->heldAfterExact = look->exact;
            earlier->heldAfterFrom = look->mergedAs;
            earlier->heldAfterAllFrom = look->allFromOne();
            earlier->heldAfterOn = look->mergedOn;
            earlier->correctedAfter = look->corrected;
        }
        const bool rest = earlier->restOffered();
        const QString text = MergeLog::Question(DatFileName, *earlier);
        Prompt::Answer answer = Prompt::Cancel;
        if (earlier->newRecordsOffered()) {
            // The lines that follow are held in part: their records the study
            // does not hold yet may be merged alone.
            Prompt::Message question {QStringLiteral("Merged Before"), text, Prompt::Icon::Question,
                Prompt::Buttons::YesNoCancel, 1, HelpTopics::number(HelpTopic::MergeProgress)};
            question.choices << Prompt::Yes;
            question.captions << QStringLiteral("&Whole File");
            if (rest) {
                question.choices << Prompt::No;
                question.captions << QStringLiteral("&Lines That Follow");
            }
            question.choices << Prompt::Retry << Prompt::Cancel;
            question.captions << QStringLiteral("&New Records") << QString();
            question.defaultButton = int(question.choices.size());
            answer = askMergeQuestion(question);
        } else {
            answer = ask(text, rest);
        }
        if (answer == Prompt::Yes)
            return MergeStart {};
        if (rest && answer == Prompt::No)
            return MergeStart {earlier->end, earlier->digest};
        if (answer == Prompt::Retry && earlier->newRecordsOffered()) {
            MergeStart start {earlier->end, earlier->digest};
            start.onlyNotHeld = true;
            return start;
        }
        return std::nullopt;
    }
    // Not the beginning of a file merged before: the study may hold most of
    // its records all the same, by another road, or the file most of an
    // earlier merge's (a cumulative extract), whatever share of it they are.
    const std::optional<RecordsHeld::Look> found = recordsHeld(read.sample);
    if (!found)
        return std::nullopt;
    const RecordsHeld::Look& look = *found;
    QList<MergeOverlap::Merge> held;
    try {
        held = study->MergesHeldBy(read, look);
    } catch (const DatabaseError&) {
        held.clear(); // the merge tells a study that cannot be read
    }
    if (!MergeOverlap::Asked(look, held))
        return MergeStart {};
    Prompt::Message question {QStringLiteral("Merged Before"),
        MergeOverlap::Question(DatFileName, look, held, read.sample.lines()),
        Prompt::Icon::Question, Prompt::Buttons::YesNoCancel, 1,
        HelpTopics::number(HelpTopic::MergeProgress)};
    // Replace (Yes) only where there are merges to replace; Cancel the
    // default, as Escape.
    if (!held.isEmpty()) {
        question.choices << Prompt::Yes;
        question.captions << QStringLiteral("&Replace");
    }
    question.choices << Prompt::No << Prompt::Ignore << Prompt::Cancel;
    question.captions << QStringLiteral("&New Records") << QStringLiteral("&Whole File")
                      << QString();
    question.defaultButton = int(question.choices.size());
    switch (askMergeQuestion(question)) {
    case Prompt::Yes: {
        MergeStart start;
        for (const MergeOverlap::Merge& merge : std::as_const(held))
            start.replace << merge.batchID;
        return start;
    }
    case Prompt::No: {
        MergeStart start;
        start.onlyNotHeld = true;
        return start;
    }
    case Prompt::Ignore:
        return MergeStart {};
    default:
        return std::nullopt;
    }
}

void StudyMergeRunner::ShowMergeWizard(clsDBWrapper& wrapper)
{
    // A study whose file was replaced, moved away or overwritten while it was
    // open takes no merge: refused before the wizard opens, as Edit Records
    // and Delete Records refuse it, not after the user has set up the merge.
    const std::shared_ptr<clsDB32API> study = wrapper.clsDB32();
    try {
        if (study)
            study->RefuseIfNotAtItsPath(
                QStringLiteral("merge into"), QStringLiteral("Merge Data did not open."));
    } catch (const DatabaseError& failure) {
        StudyWriteFailure::Show(failure, study.get());
        return;
    }
    StudyMergeRunner runner(wrapper);
    frmMergeWizard::ShowAndWait(&runner, FormManipulation::MainWindow());
}
