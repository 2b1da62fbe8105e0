// PlotWindows: what the graph windows do together: keeping the list of open
// graph windows, carrying a mode or filter change to all of them, and the
// scroll tip under a graph window's scroll bar.
#pragma once

#include <QList>
#include <QString>

class frmPlotChild;
class QTimer;

namespace MainPlot {

// Adds a graph window to the open windows (once) and takes it out again.
void RegisterPlotWindow(frmPlotChild* window);
void UnregisterPlotWindow(frmPlotChild* window);
// Every open graph window, in the order they opened.
[[nodiscard]] const QList<frmPlotChild*>& OpenPlotWindows();

// Carries a change to every open graph window once, in opening order, and
// repaints each: yScaling and yOffset 0, 1, 2 or -1 for unchanged;
// failuresOnly 1 for unchanged, else 0 (off) or -1 (on); showUserLimit is
// always 1 (graph windows have no user-limit item). A scaling change resets
// every window's per-graph override.
void ApplyPlotOptions(int yScaling, int yOffset, int failuresOnly, int showUserLimit);

// The status-bar text of a window's filter state: "All Graphs", or the form
// of "Significant Differences" that fits the status bar.
[[nodiscard]] QString FilterPaneText(const frmPlotChild& window);

// Always true: a single place where a check of free resources could go.
[[nodiscard]] bool ResourcesAvailable();
// The message shown instead of a dialog when ResourcesAvailable says no.
void ShowResourcesMessage();

// Shows the colour dialog on colour (a colour value, red in the low byte) and
// puts the colour chosen into it; a cancelled dialog leaves it as it was.
void PickColour(qint32& colour);

} // namespace MainPlot

namespace PlotWindows {

// Shows text (every "&" shown literally) in the help balloon under the scroll
// bar of window, over its scroll position, kept within the window; the tip
// goes 3000 ms after the last call.
void ShowScrollTip(frmPlotChild& window, const QString& text);
// The timer that hides the tip (for tests: started, interval 3000 ms).
QTimer& ScrollTipTimer();

} // namespace PlotWindows
