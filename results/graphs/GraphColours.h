// GraphColours: the eleven colours every result graph is drawn with, their
// screen and print defaults, and their reading and saving as the setting
// "Plots"/"Colors" (eleven signed decimal colour values joined by ",", in the
// list order of slots 3, 4, 2, 5, 0, 1, 6, 7, 8, 9, 10: the six colours the
// colour editor shows first). Colours are 32-bit values, red in the low byte.
//
// Slots 6 to 9 are companions of slots 2, 3, 4 and 4: stored as -1 (or
// missing) they take their companion's colour when read; they are saved with
// the colour they hold, never as -1.
#pragma once

#include <QString>

#include <array>

struct GraphColourTable {
    enum Slot {
        GraphBackground = 0,       // graph with status 0
        SignificantBackground = 1, // graph with another status
        Limit = 2,                 // the limit line
        Rates = 3,                 // main point layer
        SecondSeries = 4,          // second point layer
        BackgroundTime = 5,        // band of the background period
        SecondLimit = 6,           // second limit line ("Standard")
        GroupRates = 7,            // main layer of the up/down kinds
        GroupSecondSeries = 8,     // second layer of those kinds
        OverallRate = 9,           // overall-rate (confidence) band
        UserLimit = 10,            // user limit line, dotted
    };
    std::array<qint32, 11> Colours {};

    qint32& operator[](int slot) { return Colours[size_t(slot)]; }
    qint32 operator[](int slot) const { return Colours[size_t(slot)]; }
    bool operator==(const GraphColourTable&) const = default;
};

namespace plotbase {

// The screen defaults: white, light grey, blue, red, green, yellow, then the
// companions as their slots and cyan for the user limit.
void DefaultPlotColours(GraphColourTable& table);
// The print colours: white and light grey backgrounds, grey (208, 208, 208)
// bands, black for every line and marker.
void DefaultPrintColours(GraphColourTable& table);
// Reads "Plots"/"Colors" from the settings store (empty file name) or the INI
// file of that name. A missing setting or a bad item gives the default of its
// slot; never fails.
void ReadPlotColours(GraphColourTable& table, const QString& fileName);
// Writes "Plots"/"Colors" to the same store.
void SavePlotColours(const GraphColourTable& table, const QString& fileName);

} // namespace plotbase

namespace MainPlot {
// The live colour table of all graph windows; a graph print draws with its
// own table.
GraphColourTable& GraphColours();
} // namespace MainPlot
