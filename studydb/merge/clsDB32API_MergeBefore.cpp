// clsDB32API: what the merge log tells of a file before it is merged: the
// parts of it merged before (read again when only the lines that follow are
// merged), the latest merge of lines the file begins with (asked about as
// "Merged Before"), and what held for the file a continuation file continues
// (its number language and dates' order hold for the continuation too).
#include "studydb/merge/StudyMerge.h"

#include "studydb/merge/MergeLog.h"

QMultiHash<qint64, QByteArray> StudyMerge::MergeEarlierParts(const QString& DatFileName)
{
    if (!hasOpenStudy())
        return {};
    return MergeLog::EarlierParts(studyConnection(), DatFileName);
}

std::optional<MergeLog::EarlierMerge> StudyMerge::EarlierMerge(const QString& DatFileName,
    const MergeFileScan::Result* read, const MergeLog::CountProgress& progress, bool* stopped)
{
    if (!hasOpenStudy())
        return std::nullopt;
    return MergeLog::EarlierMergeOf(studyConnection(), DatFileName, read, progress, stopped);
}

FileAnswers StudyMerge::MergeAnswersFor(const QString& DatFileName)
{
    if (!hasOpenStudy())
        return {};
    return MergeLog::AnswersFor(studyConnection(), DatFileName);
}
