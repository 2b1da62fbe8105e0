// ResultFiles: the test for a whole result file.
#include "analysis/ResultFiles.h"

#include "analysis/AnalysisRun.h"
#include "analysis/TravenorDB.h"
#include "app/File.h"
#include "results/tables/ResultTableDatabase.h"

#include <QFileInfo>

namespace ResultFiles {

bool IsWholeResult(const QString& fileName)
{
    const QString folder = TravenorDB::WorkingFolder();
    const QString path = QFileInfo(fileName).isAbsolute() ? fileName : folder + fileName;
    const QString marker = folder + AnalysisRun::MarkerName();
    if (QFileInfo::exists(marker)) {
        // Only the kind the marker names is in progress or was cut short; a marker that
        // names no kind leaves both kinds in doubt.
        const std::optional<RunKind> running = AnalysisRun::MarkerKind(marker);
        const QString name = QFileInfo(path).fileName();
        const bool inter = name.startsWith(QLatin1String("inter"), Qt::CaseInsensitive);
        const bool intra = name.startsWith(QLatin1String("intra"), Qt::CaseInsensitive);
        if (!running || !(inter || intra) || (*running == RunKind::Inter) == inter)
            return false;
    }
    const std::optional<QString> stamp = ResultTableDatabase::ReadStampText(path);
    if (!stamp || !ResultTableDatabase::IsResultStamp(*stamp))
        return false;
    return ResultOwner::IsCurrent(File::DecodeResultOwner(*stamp));
}

ResultOwner OwnerOf(const QString& fileName)
{
    const QString path
        = QFileInfo(fileName).isAbsolute() ? fileName : TravenorDB::WorkingFolder() + fileName;
    return ResultTableDatabase::ReadStampOwner(path);
}

} // namespace ResultFiles
