// Planted: an upward include relative to the including file.
#include "../../analysis/AnalysisRun.h"
