// clsDB32API: a file that changed while it was merged.
//
// The merge reads the file as long as it was when the merge began. A file
// written over or cut short while it is read stops the merge before any line
// the reader cannot vouch for, and the study keeps what came from the content
// that is gone only on the user's Yes (keepWrittenOver), asked where the
// merge's other questions are asked. One changed after its last line was read
// (written over, cut short, replaced by another file) is said to have
// changed: what was merged is what was read; one that grew meanwhile ends the
// merge as a kept cancel ends it, the lines added left for the continuation
// file (noticeChangedFile).
#include "studydb/merge/MergePass.h"

#include "app/HelpTopic.h"
#include "platform/Prompt.h"
#include "studydb/RecordCount.h"

using RecordCount::grouped;
using RecordCount::records;

bool StudyMerge::keepWrittenOver(MergePass& pass)
{
    const QString lines = pass.linesRead == pass.linesBefore + 1
        ? QStringLiteral("its line ") + grouped(pass.linesRead)
        : QStringLiteral("its lines ") + grouped(pass.linesBefore + 1) + QStringLiteral(" to ")
            + grouped(pass.linesRead);
    // A file cut short, or saved anew with less, has lost lines the merge
    // read as much as one written over with more. Its length when the change
    // was seen tells neither apart: a program that saves a file empties it
    // first and writes it again, so a file saved anew with content of the
    // same length is seen shorter for a moment.
    const QString what = QStringLiteral("The file ") + pass.file
        + QStringLiteral(" was written over or cut short while it was merged: the merge stopped "
                         "before line ")
        + grouped(pass.linesRead + 1) + QStringLiteral(". ");
    if (pass.merged == 0) {
        raise(&clsDB32API::AlertMessage,
            what
                + QStringLiteral("Nothing was merged from it; none of the lines it holds now was "
                                 "read."),
            pass.cancel);
        return true; // nothing to keep or remove
    }
    // The content the records came from, by what is known of it: its length.
    const QString content = QStringLiteral(" as they were in the content of ")
        + grouped(pass.fileLength) + QStringLiteral(" bytes the file had when the merge began");
    const QString held = QStringLiteral("The study holds the ") + records(pass.merged)
        + QStringLiteral(" merged from ") + lines + content
        + QStringLiteral("; none of the lines it holds now was merged.");
    raise(&clsDB32API::AlertMessage, what + held, pass.cancel);
    const Prompt::Message question {QStringLiteral("File Written Over"),
        what + held
            + QStringLiteral("\r\n\r\nKeep those records? No removes them: the study is "
                             "then as it was before this merge."),
        Prompt::Icon::Exclamation, Prompt::Buttons::YesNo, 2,
        HelpTopics::number(HelpTopic::MergeProgress)};
    const bool keep = (mergeAsk ? mergeAsk(question) : Prompt::show(question)) == Prompt::Yes;
    if (keep)
        raise(&clsDB32API::AlertMessage,
            QStringLiteral("Kept the ") + records(pass.merged) + QStringLiteral(" merged from ")
                + lines + QStringLiteral(" of ") + pass.file + content + QLatin1Char('.'),
            pass.cancel);
    return keep;
}

void StudyMerge::noticeChangedFile(MergePass& pass)
{
    // Looked at once everything is committed: a line added while the report
    // index was built is not read either.
    const ImportTextReader::Change change = pass.reader.change();
    if (change == ImportTextReader::Change::None)
        return;
    if (change == ImportTextReader::Change::Grew) {
        pass.outcome = MergePass::Outcome::Grew;
        raise(&clsDB32API::AlertMessage,
            QStringLiteral("The file ") + pass.file
                + QStringLiteral(" grew while it was merged. Merged ") + records(pass.merged)
                + (pass.linesBefore > 0
                        ? QStringLiteral(" from its lines ") + grouped(pass.linesBefore + 1)
                            + QStringLiteral(" to ") + grouped(pass.linesRead)
                        : QStringLiteral(" from its first ") + grouped(pass.linesRead)
                            + QStringLiteral(" lines"))
                + QStringLiteral(", as long as the file was when the merge began; the lines "
                                 "from line ")
                + grouped(pass.linesRead + 1) + QStringLiteral(" on were not merged."),
            pass.cancel);
        return;
    }
    // What was merged is what was read; what the file holds now is not
    // known to be the same.
    const QString what = change == ImportTextReader::Change::Replaced
        ? QStringLiteral(" was replaced or removed while it was merged. The ")
            + records(pass.merged)
            + QStringLiteral(" merged are from the lines of the file as it was when the merge "
                             "began; a file now of that name was not merged.")
        : QStringLiteral(" was changed while it was merged. The ") + records(pass.merged)
            + QStringLiteral(" merged are from its lines as they were read; the lines it holds "
                             "now may differ from them and were not merged.");
    raise(&clsDB32API::AlertMessage, QStringLiteral("The file ") + pass.file + what, pass.cancel);
}
