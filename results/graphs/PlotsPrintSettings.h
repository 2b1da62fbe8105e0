// PlotsPrintSettings: the graph print options as the print command hands them
// to the print driver through a print-job settings file (section
// "PlotsPrint", with the graph colours as "Plots"/"Colors").
#pragma once

#include "results/graphs/GraphColours.h"

#include <QString>

struct PlotsPrintSettings {
    int ShowTitles = 0;       // "ShowTitles": "True"/"False"
    int HorizScaling = 0;     // "HorizScaling": 1 "Fixed", 0 "Variable"
    int VertScaling = 0;      // "VertScaling": 1 "Fixed", 0 "Variable"
    int Isolate = 0;          // "Isolate": "True"/"False"
    int Across = 1;           // "Across": graphs across a page
    int Down = 1;             // "Down": graphs down a page
    int FailuresOnly = 0;     // "FailuresOnly": "True"/"False"
    int SortOrder = 1;        // "SortOrder"
    GraphColourTable Colours; // "Plots"/"Colors"
    int Filter = -1;          // "Filter": -1 "All", 0 "Selected"
    int YScaling = 0;         // "YScaling": 0 "Linear", 1 "Logarithmic", 2 "Auto" (exact case)
    int YOffset = 0;          // "YOffset": 0 "Fixed", 1 "Floating", 2 "Auto" (exact case)
    int LocationLegend = 0;   // "LocationLegend": written "True" only in standards mode
    int SymbolSize = 5;       // "SymbolSize": 1 to 9
    int LineThick = 1;        // "LineThick": 1 to 9
};

namespace plotbase {

enum class SettingsDirection { Read = 0, Write = 1 };

// Reads (missing keys give their defaults, unknown words 0, numbers out of
// range their defaults; SymbolSize and LineThick limited to 1 to 9) or writes
// the record in the settings store (empty file name) or that INI file.
void ReadWritePlotsPrintSettings(
    SettingsDirection direction, PlotsPrintSettings& settings, const QString& fileName);

} // namespace plotbase
