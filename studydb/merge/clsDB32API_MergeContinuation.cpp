// clsDB32API: the continuation files of a merge, which hold the lines it did
// not reach, to be merged later.
//
// A merge cancelled and kept, cut short by a failure of the study, or of a
// file that grew while it was read, copies the lines it did not reach to a
// continuation file (.DAT) beside the import file, written whole or not at
// all, and made only when lines are left that a merge would read as records
// (offerContinuation). A continuation file is offered only once the merge log
// records the merge's end; a merge whose end the study could not record
// withdraws it (withdrawnContinuation), for the next opening offers that
// merge again.
//
// A continuation file is merged as the file it continues: a continuation of
// the program's own CSV export begins with the export's heading line, by
// which the merge knows its columns (ContinuationCopy), and the merge log
// keeps the file's own answers (FileAnswers) for it. The continuation file of
// a merge of only the records the study did not hold is merged by that road
// too, and the continuation of a merge in place of earlier merges removes
// their records once it is merged to its end (continuedRoad), though neither
// is asked about: merged whole, it would store again the records the study
// held.
//
// A file still being written when its continuation file was made (it grew
// while it was merged) is followed: the merge log notes where the copy stopped
// (ContinueSource and its end, length and digest), a last line without its
// line end is left out whole, and the merge of the continuation file goes on
// with whatever the file has gained since, to a next continuation file, until
// the file stays as it was (continueFileStillWritten).
#include "studydb/merge/MergePass.h"

#include "app/FileUtils.h"
#include "import/ImportTextReader.h"
#include "import/MergeRecordCut.h"
#include "import/OwnCsvExport.h"
#include "studydb/DBUtils.h"
#include "studydb/RecordCount.h"
#include "studydb/StudySql.h"
#include "studydb/merge/ContinuationCopy.h"
#include "studydb/merge/MergeLog.h"

#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

using ContinuationCopy::CopiedPart;
using ContinuationCopy::lineNumberAt;
using ContinuationCopy::writeContinuation;
using MergeContinuation::continuationFailure;
using RecordCount::grouped;
using RecordCount::records;

// Whether the import file holds, from offset `from` on, a line that is not in
// `skip` (those are in the leftover file already) and that a merge would read
// as a record: lines of blanks alone leave nothing to merge. True also when the
// file cannot be read there, which the copy then tells.
bool recordsFrom(ImportTextReader& reader, qint64 from, const QSet<qint64>& skip)
{
    if (!reader.seek(from))
        return true;
    QByteArrayView bytes;
    for (;;) {
        const qint64 at = reader.pos();
        if (!reader.readLineBytes(bytes))
            return reader.failed();
        if (!skip.contains(at) && !MergeRecordCut::Blank(bytes)
            && !OwnCsvExport::IsHeadingLine(bytes))
            return true;
    }
}

// What became of a last line still being written when its file was copied
// to a continuation file.
QString unfinishedLine(qint64 line, const QString& file, const QString& continuation)
{
    return QStringLiteral("Line ") + grouped(line) + QStringLiteral(" of ") + file
        + QStringLiteral(" had no line end yet: it was still being written, so it was neither "
                         "merged nor put in ")
        + continuation + QStringLiteral(". When you merge ") + continuation
        + QStringLiteral(", this line (once it is finished) and any line added to ") + file
        + QStringLiteral(" since are written to a new continuation file, which that merge names "
                         "for you to merge in turn.");
}

} // namespace

namespace MergeContinuation {

ContinuedFile continuedBy(const QSqlDatabase& study, const QString& file)
{
    ContinuedFile found;
    const QString log = MergeLog::LogNaming(study, file, QStringLiteral("ContinueSource"));
    if (log.isEmpty())
        return found;
    found.file = MergeLog::Value(log, QStringLiteral("ContinueSource"));
    found.end = MergeLog::Value(log, QStringLiteral("ContinueSourceEnd")).toLongLong();
    found.length = MergeLog::Value(log, QStringLiteral("ContinueSourceLength")).toLongLong();
    found.digest = MergeLog::Value(log, QStringLiteral("ContinueSourceDigest")).toLatin1();
    return found;
}

QString continuationFailure(const QString& name, const QString& reason)
{
    return QStringLiteral("Couldn't write the file ") + name + QStringLiteral(": ") + reason
        + QLatin1Char('.');
}

QString withdrawnContinuation(const QString& name)
{
    const QString next = QStringLiteral(
        " The next merge into the study, or its next opening, asks about this merge first and, "
        "if its records are kept, writes the lines not merged to a new file.");
    if (!QFile::remove(name))
        return QStringLiteral("The study could not record the end of this merge. Do not merge "
                              "the file ")
            + name + QStringLiteral(": it could not be removed.") + next;
    return QStringLiteral("The study could not record the end of this merge, so the file ") + name
        + QStringLiteral(" has been removed.") + next;
}

QString wayOnAfterFailure(const Stopped& stop, bool diskFull, const QString& studyFolder)
{
    const QString held = stop.merged == 0
        ? QStringLiteral("The study holds what it held before this merge: none of its records "
                         "were stored.")
        : QStringLiteral("The study holds what it held before this merge and the first ")
            + records(stop.merged) + QStringLiteral(" of ") + stop.file
            + QStringLiteral("; the lines after them were not stored.");
    const QString first = diskFull
        ? QStringLiteral(" First make room on the disk that holds the study (the folder ")
            + studyFolder + QStringLiteral("); then ")
        : QStringLiteral(" Once the study can be written to again, ");
    if (!stop.continuation.isEmpty())
        return held + first + QStringLiteral("merge the file ") + stop.continuation
            + QStringLiteral(": it holds the rest of ") + stop.file
            + QStringLiteral(", and merging it brings every record of ") + stop.file
            + QStringLiteral(" in once.");
    if (stop.nothingKept)
        return held + first + QStringLiteral("merge the file ") + stop.file
            + QStringLiteral(" again")
            + (stop.afterPart         ? QStringLiteral(", answering \"Merged Before\" as now, so "
                                                               "that only the lines that follow the part "
                                                               "merged before are merged.")
                    : stop.newRecords ? QStringLiteral(", answering \"Merged Before\" as now, so "
                                                       "that only the records the study does not "
                                                       "hold are merged.")
                                      : QStringLiteral("."));
    // The next merge asks about it first, as the next opening would.
    if (!stop.endRecorded && stop.merged > 0)
        return held + first
            + QStringLiteral("press Merge again or open the study again: either asks about this "
                             "merge first, and keeping its records writes the lines not merged "
                             "to a file to merge.");
    return held;
}

QString lineStillWritten(qint64 line, const QString& file)
{
    return QStringLiteral("Line ") + grouped(line) + QStringLiteral(" of ") + file
        + QStringLiteral(" has no line end yet: the file is still being written, so that line "
                         "was not merged. Once it is finished, merge ")
        + file
        + QStringLiteral(" again: you are offered the lines that follow those merged now, that "
                         "line first.");
}

QString onlyNotHeldLine()
{
    return QStringLiteral("OnlyRecordsNotHeld=1");
}

QString replacesLine(const QList<qint32>& merges)
{
    QStringList ids;
    for (const qint32 id : merges)
        ids << QString::number(id);
    return QStringLiteral("ReplacesMerges=") + ids.join(QLatin1Char(','));
}

ContinuedRoad continuedRoad(const QSqlDatabase& study, const QString& file)
{
    ContinuedRoad road;
    if (!DBUtils::HasField(study.record(QStringLiteral("Edits")), QStringLiteral("Settings"))
        || !MergeLog::UnmergedContinuation(study, file))
        return road;
    const QString log = MergeLog::LogNaming(study, file);
    if (log.isEmpty())
        return road;
    // A merge that ended says what it left out; one ended at the next
    // opening, by its opening line alone.
    road.onlyNotHeld = log.split(QStringLiteral("\r\n")).contains(onlyNotHeldLine())
        || !MergeLog::Value(log, QStringLiteral("RecordsHeldLeftOut")).isEmpty();
    const QStringList replaced = MergeLog::Value(log, QStringLiteral("ReplacesMerges"))
                                     .split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& id : replaced)
        if (const qint32 merge = id.toInt(); merge > 0)
            road.replace << merge;
    return road;
}

} // namespace MergeContinuation

void StudyMerge::offerContinuation(MergePass& pass)
{
    // After a failure of the study, the lines of the part rolled back go to
    // the continuation file; after a leftover line that could not be written,
    // that line comes first.
    qint64 resumeAt = pass.reader.pos();
    QSet<qint64> skip;
    if (pass.studyFailure) {
        resumeAt = pass.committedUpTo;
        skip = pass.leftoversSinceCommit;
    } else if (pass.unsavedLine >= 0) {
        resumeAt = pass.unsavedLine;
    } else if (pass.lineNotLeft >= 0) {
        resumeAt = pass.lineNotLeft;
    }
    // The gauge ends where the merge stopped in the file: short of the end
    // for a cancel, at the end for a file that grew, whose every line was
    // read as long as it was when the merge began. After a failure of the
    // study it shows what the study holds: the part committed, or nothing.
    if (pass.studyFailure)
        pass.shownFraction = pass.merged == 0 || pass.fileLength <= 0
            ? 0.0f
            : float(std::min(1.0, double(pass.committedUpTo) / double(pass.fileLength)));
    else
        pass.shownFraction = pass.endShare();
    raise(&clsDB32API::PercentComplete, pass.shownFraction, pass.cancel);
    // A failure of the study at the merge's first commit took its log row
    // with it: no log would name a continuation file, which would then be
    // merged as a file of its own, apart from the part of its file merged
    // before, and the next extract would find that file merged in two
    // pieces. Nothing of the merge is in the study: the file is merged again
    // instead, as the message says.
    if (pass.studyFailure && pass.merged == 0) {
        try {
            pass.nothingKept = !EditLogRowExists(pass.batchID);
        } catch (const DatabaseError&) {
            pass.nothingKept = false;
        }
        if (pass.nothingKept)
            return;
    }
    if (pass.outcome == MergePass::Outcome::Keep)
        raise(&clsDB32API::AlertMessage,
            QStringLiteral("Merge cancelled, keeping the ") + records(pass.merged)
                + QStringLiteral(" merged so far."),
            pass.cancel);
    // The file is announced only once it holds every line it should: a
    // file that could not be written is never offered to resume from;
    // the user is told why, and from which line the import file was not
    // merged.
    // It is offered once the merge log records the merge's end (recordMergeEnd).
    // A file longer now than when the merge began is still being written:
    // its last line may be only the start of one.
    const bool stillWritten = pass.reader.currentSize() > pass.fileLength;
    // Where every line was merged or kept as a leftover, no file is made:
    // one that holds nothing would send the user to merge it for nothing.
    if (!stillWritten && !recordsFrom(pass.reader, resumeAt, skip))
        return;
    pass.continuation = FileUtils::MakeUniqueFileName(pass.file, QStringLiteral("dat"));
    CopiedPart part;
    QString reason;
    if (!writeContinuation(pass.reader, pass.continuation, resumeAt, skip, &reason,
            stillWritten ? &part : nullptr)) {
        raise(&clsDB32API::AlertMessage,
            continuationFailure(pass.continuation, reason) + QStringLiteral(" The lines of ")
                + pass.file + QStringLiteral(" from line ")
                + grouped(lineNumberAt(pass.reader, resumeAt))
                + QStringLiteral(" on were not merged."),
            pass.cancel);
        pass.continuation.clear();
        return;
    }
    // The continuation of a continuation goes on where this one would have.
    pass.continuationSource = pass.importFileSource;
    if (stillWritten) {
        followFileStillWritten(pass, pass.reader, pass.file, part.end, part.unfinished);
        return;
    }
    // Once the continuation is merged to its end, the study holds the whole
    // file: the next file that begins with it is offered the lines that
    // follow it.
    // A read of the whole file: the window goes on answering meanwhile, the
    // gauge staying where the merge stopped.
    pass.wholeEnd = pass.reader.currentSize();
    pass.wholeDigest = ImportTextReader::Digest(pass.file, pass.wholeEnd, [&](qint64 read) {
        if (read > 0 && read < pass.wholeEnd && pass.progressDue(mergeProgressInterval)) {
            raise(&clsDB32API::PercentComplete, pass.shownFraction, pass.cancel);
            pass.progressShown = true;
            pass.sinceProgress.restart();
        }
        return true;
    });
}

void StudyMerge::followFileStillWritten(
    MergePass& pass, ImportTextReader& reader, const QString& file, qint64 end, bool unfinished)
{
    pass.continuationSource
        = ContinuedFile {file, end, ImportTextReader::Digest(file, end), reader.currentSize()};
    if (unfinished)
        raise(&clsDB32API::AlertMessage,
            unfinishedLine(lineNumberAt(reader, end), file, pass.continuation), pass.cancel);
}

void StudyMerge::continueFileStillWritten(MergePass& pass)
{
    const ContinuedFile& source = pass.importFileSource;
    if (source.file.isEmpty())
        return;
    // Its lines before the point reached must be the ones the continuation
    // files held: a file written over since has no continuation to follow.
    const QByteArray digest = ImportTextReader::Digest(source.file, source.end);
    if (digest.isEmpty() || digest != source.digest) {
        raise(&clsDB32API::AlertMessage,
            QStringLiteral("The file ") + source.file + QStringLiteral(", which ") + pass.file
                + QStringLiteral(" continues, was changed or removed since ") + pass.file
                + QStringLiteral(" was made; the lines it holds now were not merged."),
            pass.cancel);
        return;
    }
    ImportTextReader reader;
    if (!reader.open(source.file) || !reader.seek(source.end) || reader.atEnd())
        return;
    // A file that did not change since the last continuation was made is
    // finished: a last line without its line end is a whole line then.
    const bool stillWritten = reader.size() != source.length;
    pass.continuation = FileUtils::MakeUniqueFileName(source.file, QStringLiteral("dat"));
    CopiedPart part;
    QString reason;
    if (!writeContinuation(
            reader, pass.continuation, source.end, {}, &reason, stillWritten ? &part : nullptr)) {
        raise(&clsDB32API::AlertMessage,
            continuationFailure(pass.continuation, reason) + QStringLiteral(" The lines of ")
                + source.file + QStringLiteral(" from line ")
                + grouped(lineNumberAt(reader, source.end))
                + QStringLiteral(" on were not merged."),
            pass.cancel);
        pass.continuation.clear();
        return;
    }
    // A line still being written alone is told as such only.
    if (!stillWritten || part.end > source.end)
        raise(&clsDB32API::AlertMessage,
            QStringLiteral("The file ") + source.file + QStringLiteral(", which ") + pass.file
                + QStringLiteral(" continues, has lines after those in it now, from line ")
                + grouped(lineNumberAt(reader, source.end))
                + QStringLiteral(" on; they were not merged."),
            pass.cancel);
    if (stillWritten)
        followFileStillWritten(pass, reader, source.file, part.end, part.unfinished);
}
