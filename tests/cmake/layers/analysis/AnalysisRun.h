// AnalysisRun: the header the planted upward includes name.
#include "results/MainPlot.h"
