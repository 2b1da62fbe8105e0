// PlotPrinting: the printed page of a time-series or scatter plot.
//
// One page inside the page-layout margins of the printer's orientation: the
// study's name at the top left, the plot's title centred in bold, the user
// text wrapped to the page width, and below them the plot, drawn in colour by
// the same renderer as the window, filling the rest of the page.
#pragma once

#include "printing/PageArea.h"
#include "timeseries/model/PlotDocument.h"

#include <QString>

class PrintDevice;

namespace PlotPrinting {

// Prints the page as one document. False when the document could not be
// begun or finished, with the cause in *error (empty: the user cancelled the
// choice of the output file).
[[nodiscard]] bool PrintPlot(
    const PlotDocument& document, PrintDevice& printer, const PageMargins& margins, QString* error);

} // namespace PlotPrinting
