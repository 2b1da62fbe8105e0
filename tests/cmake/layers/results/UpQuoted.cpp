// Planted: an upward include named from the top of the tree.
#include "analysis/AnalysisRun.h"
