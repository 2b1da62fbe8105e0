// Plotsprt: the graph print driver. One job prints the graphs of one graph
// file (the job's private copy) on a print device, Across × Down to a page,
// row by row: grouped by their major item (adverse event or drug) with an
// optional page break between groups (Isolate) and a common time axis
// (FixHoriz) or value axis (FixVert) per group, each graph with its legend
// and, with ShowTitles, "Graph n" under it; the job's title at the top of each
// page, the heading line and page numbers from StartNumber.
//
// The job pumps no events and nothing can abandon it: it runs to its end or
// to its first failure. The graphs are drawn with the print colours (the job's
// colours, or the black-and-white ones when Color is off), never the screen's;
// the printer's orientation is back afterwards on every path. A failure
// abandons the document, so no partial output is left.
//
// Copies: a device that prints copies itself is told the number; any other
// gets the pages again (a PDF of 2 copies has every page twice).
#pragma once

#include "printing/PrintJobSettings.h"
#include "results/graphs/PlotsPrintSettings.h"

#include <QDate>
#include <QString>

class PrintDevice;

namespace Plotsprt {

struct JobResult {
    enum Outcome { Printed, Cancelled, Failed };
    Outcome outcome = Printed;
    QString error; // Failed: the cause
    int pages = 0; // pages printed, every copy counted
};

// Prints the job. options may be changed as the job needs (a single graph
// prints alone: all groups, no common axes). today is the clock of the time
// ranges of groups without dates.
[[nodiscard]] JobResult PrintGraphJob(PrintDevice& printer, const PrintJobSettings& job,
    PlotsPrintSettings& options, const QDate& today = QDate::currentDate());

} // namespace Plotsprt
