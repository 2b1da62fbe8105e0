// PowerChartRecord: one statistical-power chart as read from a power file, the
// two power-chart colours, and the power-chart print settings.
//
// A chart plots power in percent against a shift in standard-deviation units
// (Kind 1: power1.out .. power5.out, cpower1.out and any other name) or against
// the true concentration as a fraction of a standard (Kind 2: cpower2.out).
// Curve points are normalised to 0..1 on both axes; points 1 to 6 come from the
// record's six data lines, point 0 and point 7 are derived from them.
#pragma once

#include <QString>

#include <array>

// The power-chart colours (0x00BBGGRR values).
struct PowerColourTable {
    enum Entry {
        Curve = 0,      // the power curve, blue by default
        Background = 1, // the chart's background, light grey by default
    };
    std::array<qint32, 2> Colours {16711680, 12632256};

    qint32& operator[](int entry) { return Colours[size_t(entry)]; }
    qint32 operator[](int entry) const { return Colours[size_t(entry)]; }
    bool operator==(const PowerColourTable&) const = default;
};

// One curve point.
struct PowerPoint {
    float X = 0; // 0..1: shift / 5, or concentration / MaxX
    float Y = 0; // 0..1: power / 100
};

struct PowerChartRecord {
    qint32 Reserved = 0;                // not used
    qint32 Kind = 1;                    // 2 for cpower2.out, 1 for every other power file
    QString Header3;                    // third header line (Kind 2)
    float StandardX = 0;                // concentration of the standard (Kind 2)
    QString Title;                      // first caption line
    QString Subtitle;                   // second caption line
    QString Header2;                    // second header line (Kind 2)
    QString Header4;                    // fourth header line (Kind 2)
    QString YCaption;                   // value-axis caption, "Power %"
    std::array<QString, 11> YLabels;    // value-axis labels, top first
    QString XCaption;                   // horizontal-axis caption
    std::array<QString, 11> XLabels;    // horizontal-axis labels, left first
    std::array<PowerPoint, 8> Curve {}; // curve points 0 to 7
    float MaxX = 0;                     // largest raw concentration (Kind 2)
    float MinX = 0;                     // smallest raw concentration (Kind 2)
};

// The print options of power charts (section "StatPowerPrint").
struct StatPowerPrintSettings {
    qint16 Across = 1;        // charts across a page
    qint16 Down = 1;          // charts down a page
    PowerColourTable Colours; // "StatPower"/"Colors"
    qint16 Isolate = 0;       // 1 or 0
    qint16 ShowGrid = 0;      // 1 or 0
    qint16 Filter = -1;       // -1 all charts, 0 the selected ones
    qint16 LineThick = 2;     // 1 to 9
};
