// DamagedResults: the messages about damaged result files.
#include "analysis/DamagedResults.h"

#include "analysis/ResultFiles.h"
#include "analysis/TravenorDB.h"
#include "app/Command.h"
#include "platform/Prompt.h"

#include <QDir>

namespace DamagedResults {

namespace {

// A result file and what it is shown by.
struct ResultFile {
    const char* name; // in the working folder
    bool tables;      // a table database (else a graph file)
    Command view;     // the View item it enables
    const char* kind; // the analysis that makes it
};

constexpr ResultFile Files[] = {
    {"inter.mdb", true, Command::ViewInterTables, "inter-drug"},
    {"inter.plt", false, Command::ViewInterGraphs, "inter-drug"},
    {"intra.mdb", true, Command::ViewIntraTables, "intra-drug"},
    {"intra.plt", false, Command::ViewIntraGraphs, "intra-drug"},
};

} // namespace

void Tell()
{
    for (const ResultFile& file : Files) {
        const QString name = QString::fromLatin1(file.name);
        const std::optional<QString> damage = ResultFiles::Damage(name);
        if (!damage)
            continue;
        const QString path = QDir::toNativeSeparators(TravenorDB::WorkingFolder() + name);
        Prompt::exclamation(file.tables ? QStringLiteral("Tables Not Available")
                                        : QStringLiteral("Graphs Not Available"),
            QStringLiteral("The %1 %2 cannot be shown: %3.\r\n\r\n"
                           "%4 stays unavailable until the %5 analysis is run again.")
                .arg(file.tables ? QStringLiteral("table database") : QStringLiteral("graph file"),
                    path, *damage, Commands::text(file.view).trimmed(),
                    QString::fromLatin1(file.kind)));
    }
}

} // namespace DamagedResults
