// TimeSeriesViews: the entry through which views of the time-series and
// scatter-plot window are opened. A view request is a text: its first 30
// characters, trimmed, are the view name ("Time Series for Con"); from
// character 31 on, trimmed, an optional item text: adverse event, "~",
// drug. "for Con" views follow one adverse event, "for Well" views one drug.
//
// Views that are not time-series or scatter views (box-whisker, statistics,
// Stiff and trilinear diagrams) open nothing: this program has no such
// windows.
#pragma once

#include <QString>

#include <functional>

class TimeSeriesWindow;
class frmMain;

namespace MainTravenor {

// Makes a new, not yet shown time-series window; the time-series windows
// register it. Without one, views that need a new window open nothing.
using TimeSeriesWindowFactory = std::function<TimeSeriesWindow*()>;
void SetTimeSeriesWindowFactory(TimeSeriesWindowFactory factory);

// Opens a view in main's multiple-document area, with a file of a saved view
// or "" for none:
// - with an item text, an open window that shows the view (caption
//   equal to the view name, not minimised) or the time-series plot of the item
//   comes forward and gets the item text (Add);
// - otherwise a new window is made for the six time-series and scatter views:
//   with an item it is set up for the item, without one and without a file the
//   user picks the item (GetMajor), with a file it reads the file (OpenFile).
// False only when the user picked no item for a new window (nothing is left
// open then); true otherwise, also when nothing was opened.
bool ShowPlotWindow(frmMain& main, const QString& spec, const QString& file);
// The same in the program's main window (nothing, answering true, without one).
bool ShowPlotWindow(const QString& spec, const QString& file);

} // namespace MainTravenor
