// ResultWindowKind: the captions of the result windows.
#include "app/ResultWindowKind.h"

QString ResultWindowKind::caption() const
{
    if (shows == Shows::Tables)
        return run == RunKind::Inter ? QStringLiteral("Inter-Drug Tables")
                                     : QStringLiteral("Intra-Drug Table");
    return run == RunKind::Inter ? QStringLiteral("Inter-Drug Graphs")
                                 : QStringLiteral("Intra-Drug Graphs");
}
