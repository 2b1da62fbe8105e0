// MainTable: relative includes of its own layer and the one below.
#include "../../platform/Surface.h"
#include "../MainPlot.h"
#include "results/MainPlot.h"
