// PageText: the text of a printed page: the page number at one of six places,
// the heading line (study name and heading text), the zone text of table
// pages, the title block of a page of graphs, and a line breaker that prints
// a text in a column of given width (or only counts its lines).
//
// Page furniture uses a 10-point font and is placed against the edges of a
// PageArea in the printer's present system; text heights are signed like that
// system's vertical axis, so an upward axis works the same.
#pragma once

#include "printing/PageArea.h"

#include <QString>

class DrawingSurface;
class PrintDevice;
struct PrintJobSettings;

// Where the page number goes, in the order of the print dialogs' lists.
enum PagePosition : int {
    BottomLeft = 0,
    BottomRight = 1,
    BottomCenter = 2,
    TopLeft = 3,
    TopRight = 4,
    TopCenter = 5,
};

namespace Print {

// The number in 10 points at the position; any other position is bottom center.
void PrintPageNumber(DrawingSurface& printer, int pageNumber, int position, const PageArea& area);

// The page's heading line in 10 points: the page number when pageNumbersOn
// (moved away from a top corner that a text occupies), rightText ending at
// the right edge and the open study's name at the top left (top right when
// the number is at the top left). No study open: no name. leftText only moves
// the number; it is not printed.
void PrintPageHeading(DrawingSurface& printer, int pageNumber, bool pageNumbersOn, int position,
    const PageArea& area, const QString& leftText, const QString& rightText);
// The same with the study's name given (a job reads it once).
void PrintPageHeading(DrawingSurface& printer, int pageNumber, bool pageNumbersOn, int position,
    const PageArea& area, const QString& leftText, const QString& rightText,
    const QString& studyName);

// "site [zone]", "site", "Zone: zone" or "", trimmed.
[[nodiscard]] QString FormatZoneText(const QString& site, const QString& zone);

// The open study's name as last read (the study is not read), "" when no
// study is open.
[[nodiscard]] QString StudyName();

} // namespace Print

namespace PageText {

// Prints the job's Description, trimmed, bold and underlined, fitted into nine
// tenths of the page area's width from 14 points down, centred a little below
// the top margin. Returns the position just below the title block in twips
// from the top of the printable area. Leaves the printer in twips with the
// fitted size; bold and underline as they were. subtitle is not printed.
[[nodiscard]] double PrintPageTitle(
    PrintDevice& printer, const PrintJobSettings& job, const QString& subtitle);

// Breaks text into lines at CR LF and, within a line, at the last blank that
// makes it fit width (a word wider than width is split); prints the lines from
// (x, y), centred in width or left-aligned, when doPrint, and returns the
// number of lines (an empty text is one line). Counting moves nothing. Every
// line takes at least one character, so a width of 0 or less ends too.
[[nodiscard]] int PrintWrappedLines(DrawingSurface& target, const QString& text, double x, double y,
    double width, bool centred, bool doPrint);

} // namespace PageText
