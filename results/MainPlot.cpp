// MainPlot: the shared sort order of the result windows.
#include "results/MainPlot.h"

namespace {
int activeSortOrder = 0; // user-interface thread only
}

int MainPlot::ActiveSortOrder()
{
    return activeSortOrder;
}

void MainPlot::SetActiveSortOrder(int sortOrder)
{
    activeSortOrder = sortOrder;
}
