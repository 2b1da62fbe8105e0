// PrintOptions: the print options of graphs, tables, worksheets and power
// charts and the page margins, as the print-options dialog edits them and the
// print commands read them. load() fills every option from the settings store;
// save() writes those of graphs, tables and margins back (worksheet and power
// chart options are loaded but never saved).
//
// Store (section/key, default): PlotsPrint ShowTitles "False", HorizScaling
// "Variable", VertScaling "Variable"; Plots YScaling "Linear", YOffset "Fixed"
// (exact case); PlotsPrint Isolate "False"; Plots ScreenSafe "False";
// PlotsPrint Font "Arial", Color "False", SymbolSize "5", LineThick "1";
// TablePrint Font and FontSize (until first saved, the table windows' Tables
// Font "Arial" and FontSize "8.25": a font chosen for printing never changes
// the windows' font); TablePrint Orientation "Portrait",
// RepeatCol1 "False", Footnotes "Page", PageSequence "Sequential";
// WorksheetPrint Orientation, Font, ShortSheetsTogether, SingleWrkCon;
// PowerPrint Isolate, Orientation "Landscape", Font, Color, LineThick "2";
// StatPower ShowGrid, ScreenSafe; Margins Portrait and Landscape "1,1,1,1"
// (left, right, top, bottom in inches). Words compare without regard to case
// unless noted; numbers are written with "." in every locale.
#pragma once

#include "printing/PageArea.h"
#include "printing/Print.h"

#include <QLocale>
#include <QString>

struct PrintOptions {
    // --- graphs ---
    Print::FontList PlotFonts;   // cboPlotFont: printer fonts (screen-safe ones when PlotSafe)
    bool PlotSafe = false;       // chkPlotSafe: Plots/ScreenSafe
    bool IncludeTitles = false;  // chkIncludeTitles: PlotsPrint/ShowTitles
    bool FixHoriz = false;       // chkFixHoriz: PlotsPrint/HorizScaling "Fixed"
    bool FixVert = false;        // chkFixVert: PlotsPrint/VertScaling "Fixed"
    bool FixVertEnabled = true;  // false in drug-major order: FixVert off, the stored choice kept
    int SavedVertScaling = 0;    // the stored VertScaling (1 "Fixed") while FixVert is disabled
    bool PlotInColor = false;    // chkPlotInColor: PlotsPrint/Color
    bool IsolateCon = false;     // chkIsolateCon: PlotsPrint/Isolate
    bool LocationLegend = false; // chkLocationLegend: standards mode only, never on here
    int SymbolSize = 5;          // sldSymbol(0): PlotsPrint/SymbolSize 1..9
    int LineThick = 1;           // sldLine(0): PlotsPrint/LineThick 1..9
    int YScaling = 0;            // optYScaling: Plots/YScaling 0 Linear, 1 Logarithmic, 2 Auto
    int YOffset = 0;             // optYOffset: Plots/YOffset 0 Fixed, 1 Floating, 2 Auto
    // --- tables ---
    Print::FontList TableFonts;                // cboTableFont: TablePrint/Font, all printer fonts
    QString FontSize = QStringLiteral("8.25"); // txtFontSize: TablePrint/FontSize, 4..24 points
    int TableOrient = 0;     // optOrient(0/1): TablePrint/Orientation 0 portrait, 1 landscape
    bool LockColumn = false; // chkLockColumn: TablePrint/RepeatCol1
    int Footnotes = 0;       // optFootnotes: 0 "Page" (each page), 1 "Table" (table end)
    int PageSequence = 1;    // optPageSequence: 0 "SideBySide", 1 "Sequential"
    // --- worksheets (never shown, never saved) ---
    int WorkOrient = 0;           // WorksheetPrint/Orientation
    Print::FontList WorkFonts;    // WorksheetPrint/Font
    bool MultiplePerPage = false; // WorksheetPrint/ShortSheetsTogether
    bool IsolateWrkCon = false;   // WorksheetPrint/SingleWrkCon
    // --- power charts (never shown, never saved) ---
    bool IsolatePowerCon = false; // PowerPrint/Isolate
    bool ShowPowerGrid = false;   // StatPower/ShowGrid
    int PowerOrient = 1;          // PowerPrint/Orientation
    bool PowerSafe = false;       // StatPower/ScreenSafe
    Print::FontList PowerFonts;   // PowerPrint/Font
    bool PowerInColor = false;    // PowerPrint/Color
    int PowerLineThick = 2;       // sldLine(1): PowerPrint/LineThick 1..9
    // --- margins: the boxes' texts, left, right, top, bottom (inches, 0.5..3) ---
    QString PortMargin[4];
    QString LandMargin[4];

    // Fills every option from the store. In drug-major order (sortOrder not
    // 0) FixVert is off and disabled and the stored choice is kept aside.
    void load(int sortOrder);
    // Writes the graph, table and margin options to the store.
    void save() const;

    // The selected fonts ("" when a list is empty).
    [[nodiscard]] QString plotFont() const;
    [[nodiscard]] QString tableFont() const;
    // The margins as numbers (top, bottom, left, right order of PageMargins).
    [[nodiscard]] PageMargins portraitMargins() const;
    [[nodiscard]] PageMargins landscapeMargins() const;
};

namespace PrintOptionsText {

// A number typed in a box, in the user's locale (StringUtils::ReadTypedNumber);
// ok false when the text is no number. The boxes show numbers in that locale
// too; the settings store keeps them with ".".
[[nodiscard]] double toNumber(const QString& text, bool* ok);
// Why a margin box does not take the text, "" when it does: a margin is a
// number of inches from 0.5 to 3 as the locale writes numbers. The reason says
// what was found and what the box takes; nothing typed is ever changed.
[[nodiscard]] QString marginRefusal(const QString& text, const QLocale& locale = QLocale());
// The same for the font size box: points from 4 to 24.
[[nodiscard]] QString fontSizeRefusal(const QString& text, const QLocale& locale = QLocale());
// The title of the message that tells either refusal.
inline const QString RefusalTitle = QStringLiteral("Invalid Value");

} // namespace PrintOptionsText
