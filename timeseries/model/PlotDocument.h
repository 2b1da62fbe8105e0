// PlotDocument: everything a time-series or scatter-plot window shows: what the
// plot is about, its title and text, its axis settings and its lines. The
// window owns it; the date selections and sample rows inside are shared
// objects (PlotLine).
#pragma once

#include "studydb/MemoryRecordset.h"
#include "studydb/clsSite.h"
#include "timeseries/model/PlotInfo.h"
#include "timeseries/model/PlotLines.h"

#include <QString>

#include <array>
#include <memory>

struct PlotDocument {
    QString FileName;                             // the document file; empty until saved or opened
    clsSite Site;                                 // the study the plot was made from
    QString UserTitle;                            // plot title, UserTitleWidth characters at most
    QString UserText;                             // free text under the plot, UserTextWidth at most
    bool ConGraph = false;                        // follows one adverse event over several drugs
    QString MajorItem;                            // that adverse event or drug
    std::array<qint16, 2> TimeSeriesCount {0, 0}; // lines per side
    QString MajorItemDateTimeWindow;              // date-window text of the major item
    std::shared_ptr<MemoryRecordset> MajorItemDateSelections; // null: none
    ::PlotInfo PlotInfo;                                      // axis settings
    PlotLines TimeSeriesLines; // the series (a scatter plot's Y series)
    PlotLines ScatterLines;    // a scatter plot's X companion of each series

    // The characters the document file keeps of the title and of the text,
    // which their boxes take no more than.
    static constexpr int UserTitleWidth = 128;
    static constexpr int UserTextWidth = 255;
};
