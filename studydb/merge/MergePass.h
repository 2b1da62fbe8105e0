// StudyMerge::MergePass: what the steps of one merge batch hand on to each
// other, and what the merge's files share beside it. Private to the merge:
// only the clsDB32API_Merge*.cpp files include it. The steps themselves are
// in clsDB32API_Merge.cpp; its end (the records kept or removed again, the
// outcome told, the log closed), in clsDB32API_MergeEnd.cpp; the file
// written over while it is merged, in
// clsDB32API_MergeWrittenOver.cpp; the continuation files, in
// clsDB32API_MergeContinuation.cpp.
#pragma once

#include "studydb/merge/StudyMerge.h"

#include "app/StringUtils.h"

#include "import/FileAnswers.h"
#include "import/ImportTextReader.h"
#include "import/LeftoverReasons.h"
#include "import/MergeRecordCut.h"
#include "studydb/merge/LeftoverFile.h"
#include "studydb/merge/MergeChain.h"
#include "studydb/merge/MergeRoad.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

// A file still being written, whose lines a continuation file holds up to a
// point: the merge of that continuation file goes on with the lines the file
// has after it then, as long as the lines before it are still the same.
// Kept in the merge log of the merge that made the continuation file.
struct ContinuedFile {
    QString file;      // the file still being written; "" for none
    qint64 end = 0;    // offset after the lines the continuation holds
    QByteArray digest; // ImportTextReader::Digest of the file up to end (hex digits)
    qint64 length = 0; // the file's length when the continuation was made

    [[nodiscard]] QStringList logLines() const
    {
        return {QStringLiteral("ContinueSource=") + file,
            QStringLiteral("ContinueSourceEnd=") + QString::number(end),
            QStringLiteral("ContinueSourceLength=") + QString::number(length),
            QStringLiteral("ContinueSourceDigest=") + QString::fromLatin1(digest)};
    }
};

// The merge's own account of a failure of the study that ended it, or that
// left it without its report index, told as it stands.
class MergeInterrupted : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The continuation files' steps that the rest of the merge calls on
// (clsDB32API_MergeContinuation.cpp).
namespace MergeContinuation {

// A time of day as the merge's messages tell it.
[[nodiscard]] inline QString clockTime(const QDateTime& when)
{
    return StringUtils::ClockTime(when.time());
}

// The file still being written that the continuation file `file` continues,
// from the latest merge log that made it; file "" when it continues none.
[[nodiscard]] ContinuedFile continuedBy(const QSqlDatabase& study, const QString& file);

// The message of a continuation file that could not be written, with the
// reason.
[[nodiscard]] QString continuationFailure(const QString& name, const QString& reason);

// Removes the continuation file of a merge whose end the study could not
// record, and says what follows.
[[nodiscard]] QString withdrawnContinuation(const QString& name);

// What the study holds after a failure of the study stopped the merge, and
// the way on: room made first where the disk is full (the study's folder
// named), then its continuation file merged, the file merged again where
// nothing of it was stored, or the next merge or opening where the study
// could not record the merge's end (either asks about it first).
struct Stopped {
    qint64 merged = 0;        // the records of the merge the study holds
    QString file;             // the file merged
    QString continuation;     // its continuation file offered; "" for none
    bool nothingKept = false; // nothing of the merge is in the study, not even its log row
    bool endRecorded = false; // the study recorded the merge's end
    bool afterPart = false;   // the merge began after a part of the file merged before
    bool newRecords = false;  // "Merged Before" was answered New Records
};
[[nodiscard]] QString wayOnAfterFailure(
    const Stopped& stop, bool diskFull, const QString& studyFolder);

// A last line without its line end in a file that grew since it was read
// before the merge: it may be only the start of a line, so it was not read.
[[nodiscard]] QString lineStillWritten(qint64 line, const QString& file);

// The opening line of the merge log of a merge that stores only the records
// the study does not hold yet: the continuation files it makes are merged
// alike, even when the study ends it at its next opening.
[[nodiscard]] QString onlyNotHeldLine();

// The opening line of the merge log of a merge in place of earlier merges
// (their edit-log rows): a continuation file it makes, merged to its end,
// removes their records, as the merge would have at its end.
[[nodiscard]] QString replacesLine(const QList<qint32>& merges);

// The road of the merge that made a continuation file no merge has read yet:
// the continuation is merged alike, so that no record the study holds is
// stored again (only the records the study did not hold) and the merges the
// file was to replace go once it is merged to its end.
struct ContinuedRoad {
    bool onlyNotHeld = false; // the merge stored only the records the study did not hold
    QList<qint32> replace;    // the merges it was to replace, by edit-log row
};
// The road of the merge `file` continues; none for a file that is no such
// continuation. DatabaseError when the study cannot be read.
[[nodiscard]] ContinuedRoad continuedRoad(const QSqlDatabase& study, const QString& file);

} // namespace MergeContinuation

// What the steps of one merge batch hand on to each other, from the batch's
// edit-log row to the end of its log.
struct StudyMerge::MergePass {
    enum class Outcome {
        EndOfFile,   // every line was read
        Keep,        // cancelled, keeping what was merged
        Discard,     // cancelled, undoing the batch
        ReadFailure, // the file could not be read to its end
        Failed,      // the study failed, or a leftover line could not be written
        Grew,        // read to its length at the start, it is longer now
        WrittenOver  // written over while it was read, what was merged before it kept
    };

    MergePass(ImportTextReader& reader, const QString& file, const clsMergeFormat& format,
        qint64 fileLength, LeftoverFile::Alert alert)
        : reader(reader),
          file(file),
          format(format),
          fileLength(fileLength),
          leftovers(std::move(alert), file),
          reasons(format),
          cut(format)
    {
    }

    // Whether the progress signals are due again, interval ms apart (every
    // line when it is 0).
    [[nodiscard]] bool progressDue(int interval) const
    {
        if (interval <= 0)
            return true;
        return !progressShown || sinceProgress.elapsed() >= interval;
    }

    // Where the gauge ends: the whole merge for one that read every line of
    // the file as long as it was when the merge began, else the share of the
    // file read. The gauge never goes back on its way there.
    [[nodiscard]] float endShare() const
    {
        if (outcome == Outcome::EndOfFile || outcome == Outcome::Grew || fileLength <= 0)
            return 1;
        return std::max(
            shownFraction, float(std::min(1.0, double(reader.pos()) / double(fileLength))));
    }

    // What the way on after a failure of the study is told of the merge.
    [[nodiscard]] MergeContinuation::Stopped stopped() const
    {
        return {merged, file, continuation, nothingKept, endRecorded, linesBefore > 0,
            answeredNewRecords};
    }

    // The lines that end the merge log: the outcome, the counts and the files
    // left beside the import file.
    [[nodiscard]] QStringList logEnd() const
    {
        const bool completed = outcome == Outcome::EndOfFile;
        const QString count = QString::number(merged);
        QStringList closing;
        // First, what was read, beside what the opening lines say of the file:
        // merging the same lines again is asked about (MergeLog::EarlierMergeOf).
        if (!readDigest.isEmpty())
            closing << QStringLiteral("MergeFileDigest=") + QString::fromLatin1(readDigest)
                    << QStringLiteral("MergeFileDigestEnd=") + QString::number(readUpTo);
        if (leftovers.name.isEmpty()) {
            closing << (completed ? QStringLiteral("Status=Merge completed without leftovers")
                                  : QStringLiteral("Status=Merge interrupted after ") + count
                        + QStringLiteral(" records, without leftovers"))
                    << QStringLiteral("RecordsMerged=") + count;
        } else {
            closing << (completed ? QStringLiteral("Status=Merge completed with leftovers")
                                  : QStringLiteral("Status=Merge interrupted after ") + count
                        + QStringLiteral(" records, with leftovers"))
                    << QStringLiteral("RecordsMerged=") + count
                    << QStringLiteral("RejectFile=") + leftovers.name
                    << QStringLiteral("RejectCount=") + QString::number(leftovers.count);
        }
        if (!continuation.isEmpty())
            closing << MergeChain::WholeFileLines(wholeDigest, wholeEnd)
                    << QStringLiteral("ContinueFile=") + continuation;
        if (!continuation.isEmpty() && !continuationSource.file.isEmpty())
            closing << continuationSource.logLines();
        closing << road.logLines();
        return closing;
    }

    ImportTextReader& reader;         // the import file, open
    const QString& file;              // its name
    const clsMergeFormat& format;     // how its lines are cut
    const qint64 fileLength;          // its size in bytes when the merge began
    qint32 batchID = 0;               // the batch identity, the ID of the merge's edit-log row
    int outerDepth = 0;               // transaction levels open before the batch
    qint16 cancel = 0;                // the cancel code the signals bring back
    QDateTime startTime;              // when the batch began
    qint32 merged = 0;                // records added
    LeftoverFile leftovers;           // the lines the merge does not take
    LeftoverReasons reasons;          // why they were not taken
    qint64 linesRead = 0;             // lines read, blank ones too, those before the start included
    qint64 linesBefore = 0;           // lines before the start, merged before
    bool writtenOver = false;         // the file was written over while it was read
    QString continuation;             // the continuation file offered; "" for none
    FileAnswers answers;              // the file's own reading, which its continuation takes
    bool onlyNotHeld = false;         // only the records the study does not hold are stored
    bool answeredNewRecords = false;  // so by the answer to "Merged Before" (not a continuation)
    QList<qint32> replaces;           // the merges the file replaces once merged to its end
    ContinuedFile importFileSource;   // the file still being written the import file continues
    ContinuedFile continuationSource; // the one the continuation file offered continues
    // The digest of the whole file the continuation file ends, and where it
    // ends (MergeChain); "" when not known.
    QByteArray wholeDigest;
    qint64 wholeEnd = -1;
    Outcome outcome = Outcome::EndOfFile;
    // Cancelled before its first record was stored (while the study's
    // records were read, or as the batch began): nothing to keep or remove,
    // and the window says so in these words.
    QString stoppedBeforeStoring;
    bool storingBegun = false; // the first record was stored (MergeStoringBegins raised)
    // The time spent reading and storing lines, up to the last progress
    // signal before a Cancel: a question the Cancel asked is not counted.
    QElapsedTimer storingClock;
    qint64 storedMs = 0;
    // A failure of the study at the first commit took the merge's log row
    // with it: nothing of the merge is in the study, and the file is merged
    // again rather than through a continuation file that no log names.
    bool nothingKept = false;
    bool endRecorded = false;    // the merge log holds the merge's end
    QByteArray readDigest;       // ImportTextReader's digest of the lines read; "" for none
    qint64 readUpTo = 0;         // the offset after the last of them
    QString openingLog;          // the opening lines of the merge log
    bool readPointNoted = false; // the log holds how far the file was read (MergeReadPoint)
    // Every line was read: the last commit says the study holds every record
    // (MergeReadPoint's MergeStoredAll).
    bool storedAll = false;
    // A merge in place of earlier merges that a failure of the study stopped
    // before it was whole: its end is not recorded, so that the next opening
    // asks, saying that the study holds both files' records, and finishes or
    // undoes it.
    bool leftForOpening = false;

    QElapsedTimer sinceProgress; // since the last progress signals
    bool progressShown = false;  // whether any progress signals were raised
    float shownFraction = 0;     // the share of the merge the progress window shows
    float linesShare = 1;        // the share of the gauge the lines take, the index the rest

    // Where the committed part of the file ends: the offset after the last
    // committed record, and the leftover lines written since, which a
    // continuation from that offset leaves out.
    qint64 committedUpTo = 0;
    QSet<qint64> leftoversSinceCommit;
    std::optional<DatabaseError> studyFailure; // the failure of the study that ended the merge
    bool reportKeyDropped = false; // the batch adds its records without the report index
    bool reportKeyTried = false;   // building the report index again was tried
    std::optional<DatabaseError> reportKeyFailure; // why the report index could not be built
    qint64 unsavedLine = -1; // offset of a leftover line that could not be written
    qint64 lineNotLeft = -1; // offset of a line a Cancel stopped inside, where the reader stayed
    MergeRoad road;          // what the merge does beside storing its lines

    MergeRecordCut cut;   // the line read cut into a record
    QByteArrayView bytes; // the line read, without its line end
};
