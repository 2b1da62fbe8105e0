// ResultFiles: the test for a whole result file.
#include "analysis/ResultFiles.h"

#include "analysis/AnalysisRun.h"
#include "analysis/TravenorDB.h"
#include "app/File.h"
#include "results/tables/ResultTableDatabase.h"

#include <QFileInfo>

namespace ResultFiles {

namespace {

[[nodiscard]] QString pathOf(const QString& fileName)
{
    return QFileInfo(fileName).isAbsolute() ? fileName : TravenorDB::WorkingFolder() + fileName;
}

// A run of the file's kind is in progress or was cut short: the run's marker names that
// kind, or no kind at all.
[[nodiscard]] bool runInDoubt(const QString& path)
{
    const QString marker = TravenorDB::WorkingFolder() + AnalysisRun::MarkerName();
    if (!QFileInfo::exists(marker))
        return false;
    // Only the kind the marker names is in progress or was cut short; a marker that
    // names no kind leaves both kinds in doubt.
    const std::optional<RunKind> running = AnalysisRun::MarkerKind(marker);
    const QString name = QFileInfo(path).fileName();
    const bool inter = name.startsWith(QLatin1String("inter"), Qt::CaseInsensitive);
    const bool intra = name.startsWith(QLatin1String("intra"), Qt::CaseInsensitive);
    return !running || !(inter || intra) || (*running == RunKind::Inter) == inter;
}

} // namespace

bool IsWholeResult(const QString& fileName)
{
    const QString path = pathOf(fileName);
    if (runInDoubt(path))
        return false;
    // A file cut short inside its first line is offered as a file cut anywhere
    // else is: the window that opens it tells that it was cut short. Whose it
    // is cannot be read any more.
    if (ResultTableDatabase::EndsInFirstLine(path))
        return true;
    const std::optional<QString> stamp = ResultTableDatabase::ReadStampText(path);
    if (!stamp || !ResultTableDatabase::IsResultStamp(*stamp))
        return false;
    return ResultOwner::IsCurrent(File::DecodeResultOwner(*stamp));
}

std::optional<QString> Damage(const QString& fileName)
{
    const QString path = pathOf(fileName);
    if (!QFileInfo(path).isFile() || runInDoubt(path) || ResultTableDatabase::EndsInFirstLine(path))
        return std::nullopt;
    QString failure;
    const std::optional<QString> stamp = ResultTableDatabase::ReadStampText(path, &failure);
    if (!stamp)
        return failure;
    if (!ResultTableDatabase::IsResultStamp(*stamp))
        return QStringLiteral("it holds no result stamp");
    return std::nullopt;
}

ResultOwner OwnerOf(const QString& fileName)
{
    const QString path
        = QFileInfo(fileName).isAbsolute() ? fileName : TravenorDB::WorkingFolder() + fileName;
    return ResultTableDatabase::ReadStampOwner(path);
}

} // namespace ResultFiles
