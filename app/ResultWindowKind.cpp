// ResultWindowKind: the captions, files and View commands of the result windows.
#include "app/ResultWindowKind.h"

#include "engines/common/EngineOutputs.h"

QString ResultWindowKind::caption() const
{
    // Only shows and run choose the caption: shows picks tables or graphs, and any run other than
    // Inter gets the intra caption. The intra table caption is singular, unlike the other three.
    if (shows == Shows::Tables)
        return run == RunKind::Inter ? QStringLiteral("Inter-Drug Tables")
                                     : QStringLiteral("Intra-Drug Table");
    return run == RunKind::Inter ? QStringLiteral("Inter-Drug Graphs")
                                 : QStringLiteral("Intra-Drug Graphs");
}

QString ResultWindowKind::fileName() const
{
    if (shows == Shows::Tables)
        return run == RunKind::Inter ? QStringLiteral("inter.mdb") : QStringLiteral("intra.mdb");
    // The graph file names come from EngineOutputs' constants rather than being spelled here; only
    // the table databases are named in this file.
    return QLatin1String(
        run == RunKind::Inter ? EngineOutputs::kInterGraphFile : EngineOutputs::kIntraGraphFile);
}

Command ResultWindowKind::viewCommand() const
{
    // The View command follows the same two choices as caption() and fileName(), so each kind maps
    // to one command.
    if (shows == Shows::Tables)
        return run == RunKind::Inter ? Command::ViewInterTables : Command::ViewIntraTables;
    return run == RunKind::Inter ? Command::ViewInterGraphs : Command::ViewIntraGraphs;
}
