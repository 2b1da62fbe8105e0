// DamagedResults: the messages about damaged result files.
#include "analysis/DamagedResults.h"

#include "analysis/ResultFiles.h"
#include "analysis/TravenorDB.h"
#include "app/HelpTopic.h"
#include "app/ResultWindowKind.h"
#include "platform/Prompt.h"

#include <QDir>

namespace DamagedResults {

void Tell()
{
    // Told as a study opens: F1 opens the page that says why a result file
    // cannot be shown, not the page of opening a study.
    const Prompt::HelpScope help(HelpTopics::number(HelpTopic::ResultsNotAvailable));
    for (const ResultWindowKind kind : ResultWindowKinds) {
        const QString name = kind.fileName();
        const std::optional<QString> damage = ResultFiles::Damage(name);
        if (!damage)
            continue;
        const bool tables = kind.shows == ResultWindowKind::Shows::Tables;
        const QString path = QDir::toNativeSeparators(TravenorDB::WorkingFolder() + name);
        Prompt::exclamation(tables ? QStringLiteral("Tables Not Available")
                                   : QStringLiteral("Graphs Not Available"),
            QStringLiteral("The %1 %2 cannot be shown: %3.\r\n\r\n"
                           "%4 stays unavailable until the %5 analysis is run again.")
                .arg(tables ? QStringLiteral("table database") : QStringLiteral("graph file"), path,
                    *damage, Commands::text(kind.viewCommand()).trimmed(),
                    kind.run == RunKind::Inter ? QStringLiteral("inter-drug")
                                               : QStringLiteral("intra-drug")));
    }
}

} // namespace DamagedResults
