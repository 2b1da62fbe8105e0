// ResultFiles: the test for a whole result file.
#include "analysis/ResultFiles.h"

#include "analysis/AnalysisRun.h"
#include "analysis/TravenorDB.h"
#include "app/File.h"
#include "results/tables/ResultTableDatabase.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace ResultFiles {

namespace {

// The stamp of any sort order: the program's stamp text with its two order digits open,
// then, from a run that named its study, a tab and the study's identity.
bool IsStamp(const QString& text)
{
    static const QRegularExpression pattern(QLatin1Char('^')
        + QRegularExpression::escape(File::ResultFileStamp(0).chopped(2))
        + QStringLiteral("[0-9]{2}(\t.*)?$"));
    return pattern.match(text).hasMatch();
}

} // namespace

QString TableDatabaseName(bool IsInter)
{
    return IsInter ? QStringLiteral("inter.mdb") : QStringLiteral("intra.mdb");
}

QString GraphFileName(bool IsInter)
{
    return IsInter ? QStringLiteral("inter.plt") : QStringLiteral("intra.plt");
}

bool IsWholeResult(const QString& fileName)
{
    const QString folder = TravenorDB::WorkingFolder();
    const QString path = QFileInfo(fileName).isAbsolute() ? fileName : folder + fileName;
    const QString marker = folder + AnalysisRun::MarkerName();
    if (QFileInfo::exists(marker)) {
        // Only the kind the marker names is in progress or was cut short; a marker that
        // names no kind leaves both kinds in doubt.
        const std::optional<bool> running = AnalysisRun::MarkerKind(marker);
        const QString name = QFileInfo(path).fileName();
        const bool inter = name.startsWith(QLatin1String("inter"), Qt::CaseInsensitive);
        const bool intra = name.startsWith(QLatin1String("intra"), Qt::CaseInsensitive);
        if (!running || !(inter || intra) || *running == inter)
            return false;
    }
    const std::optional<QString> stamp = ResultTableDatabase::ReadStampText(path);
    if (!stamp || !IsStamp(*stamp))
        return false;
    return ResultOwner::IsCurrent(File::DecodeResultOwner(*stamp));
}

ResultOwner OwnerOf(const QString& fileName)
{
    const QString path
        = QFileInfo(fileName).isAbsolute() ? fileName : TravenorDB::WorkingFolder() + fileName;
    const std::optional<QString> stamp = ResultTableDatabase::ReadStampText(path);
    if (!stamp || !IsStamp(*stamp))
        return {};
    return File::DecodeResultOwner(*stamp);
}

} // namespace ResultFiles
