// ResultOwner: the study that a result file belongs to.
#include "app/ResultOwner.h"

#include "app/ProgramState.h"

#include <QFileInfo>

namespace {

// Tabs and line ends would cut the stamp line into pieces.
[[nodiscard]] QString OneField(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return text;
}

} // namespace

ResultOwner ResultOwner::Of(const QString& uniqueID, const QString& studyPath)
{
    const QString file = OneField(QFileInfo(studyPath).fileName());
    const QString id = OneField(uniqueID.trimmed());
    if (!id.isEmpty())
        return {id, file};
    return {file.isEmpty() ? QString() : QStringLiteral("file:") + file, file};
}

bool ResultOwner::IsCurrent(const ResultOwner& stamped)
{
    return !IsOtherStudy(stamped, ProgramState::Current().openStudy);
}

bool ResultOwner::IsOtherStudy(const ResultOwner& stamped, const ResultOwner& own)
{
    if (!stamped.known() || !own.known())
        return false;
    if (stamped.studyID != own.studyID)
        return true;
    // A copy of a study in the same folder keeps its "UniqueID"; the file name
    // tells the two apart. A stamp without one (an older version's) goes by
    // the ID alone.
    return !stamped.studyFile.isEmpty() && !own.studyFile.isEmpty()
        && stamped.studyFile != own.studyFile;
}
