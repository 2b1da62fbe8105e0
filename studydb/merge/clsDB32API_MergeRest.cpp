// clsDB32API: the merge of only the lines after a part of the file merged
// before. The merge reads that part again first, telling it, and stores
// nothing unless the part is still the one the user was asked about (its
// digest): a file written over since it was read would otherwise leave lines
// out, or take lines twice.
#include "studydb/merge/StudyMerge.h"

#include "import/ImportTextReader.h"
#include "import/MergeStart.h"

#include <QElapsedTimer>

#include <algorithm>

bool StudyMerge::skipMergedPart(
    ImportTextReader& reader, const QString& DatFileName, const MergeStart& start, qint64* lines)
{
    qint16 cancel = 0;
    raise(&clsDB32API::ProgressMessage,
        QStringLiteral("Reading the part of ") + DatFileName + QStringLiteral(" merged before"),
        cancel);
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    while (reader.pos() < start.offset && reader.skipLine()) {
        ++*lines;
        if (sinceProgress.elapsed() >= std::max(mergeProgressInterval, 1)) {
            sinceProgress.restart();
            raise(&clsDB32API::PercentComplete,
                float(double(reader.pos()) / double(std::max<qint64>(reader.size(), 1))), cancel);
        }
        if (cancel != 0) {
            // Nothing is stored: the gauge shows it, the window says so.
            raise(&clsDB32API::PercentComplete, 0.0f, cancel);
            raise(&clsDB32API::AlertMessage,
                QStringLiteral("Merge cancelled while the part merged before was read: nothing "
                               "was merged."),
                cancel);
            return false;
        }
    }
    // The part must be the one the question named: a file written over since
    // it was read would otherwise leave lines out, or take lines twice.
    // A part that ended inside a line (a last line without its end, which has
    // its end now) ends with that line.
    const QByteArray digest
        = reader.pos() == start.offset ? reader.digestSoFar() : reader.digestWithin(start.offset);
    if (!reader.failed() && !digest.isEmpty() && digest == start.digest)
        return true;
    raise(&clsDB32API::PercentComplete, 0.0f, cancel);
    raise(&clsDB32API::AlertMessage,
        QStringLiteral("Nothing was merged: the file ") + DatFileName
            + QStringLiteral(" changed since it was read, and its first lines are no longer "
                             "the part merged before. Merge it again to be asked anew."),
        cancel);
    return false;
}
