// PlotDocument: widget-free logic that includes below its layer.
#include "../../analysis/AnalysisRun.h"
#include <QObject>
