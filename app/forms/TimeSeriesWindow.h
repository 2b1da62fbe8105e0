// TimeSeriesWindow: what the main window asks of a time-series or scatter-plot
// window when it opens views (MainTravenor::ShowPlotWindow). The time-series
// window implements it and registers its factory there.
//
// The window is a QWidget (widget()); deleting that widget deletes the window.
// The main window shows it in its multiple-document area, finds it again by its
// caption (the widget's window title) and tells it from the main window by its
// "Tag" property, which is never "MDIParent".
#pragma once

#include <QString>

class QWidget;

class TimeSeriesWindow {
public:
    virtual ~TimeSeriesWindow() = default;

    [[nodiscard]] virtual QWidget* widget() = 0;

    // True: one adverse event over several drugs; false: one drug over several
    // adverse events.
    virtual void setCongraph(bool on) = 0;
    // True for a scatter plot, false for a time series.
    virtual void setScatterGraph(bool on) = 0;
    // The adverse event or drug the plot is about.
    virtual void setMajorItem(const QString& item) = 0;
    [[nodiscard]] virtual QString MajorItem() const = 0;
    [[nodiscard]] virtual bool ScatterGraph() const = 0;
    // Sets the caption "Time Series Plot for <item>" (or the scatter plot's).
    virtual void SetCaption() = 0;
    // Adds the series of an item text (adverse event, "~", drug) that
    // is not the major item, and redraws.
    virtual void Add(QString& itemSpec) = 0;
    // Lets the user pick the major item of a new, empty plot; false when the
    // user picked none.
    [[nodiscard]] virtual bool GetMajor() = 0;
    // Loads a saved time-series (.TS) or scatter-plot (.SP) document and sets
    // the caption; false (after telling the user) when it cannot be read.
    [[nodiscard]] virtual bool OpenFile(const QString& file) = 0;
};
