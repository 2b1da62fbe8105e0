// MainPlot: includes below its layer and beside it, in every spelling.
#include "MainPlot.h"
#include "platform/Surface.h"
#include <QString>
#include <platform/Surface.h>
#include <vector>
// #include "analysis/AnalysisRun.h" is a comment, not an include.
