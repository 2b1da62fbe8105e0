// Planted: an upward include in angle brackets.
#include <analysis/AnalysisRun.h>
