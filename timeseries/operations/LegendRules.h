// LegendRules: the arithmetic of the legend lists of a time-series window:
// which row lies under the pointer, which list a drag ends in, and the
// regression text of a series' tooltip.
#pragma once

#include <QString>

struct PlotLine;

namespace LegendRules {

// The 1-based row under a pointer at y (twips from the list's top) in a list
// whose first visible entry is topIndex: floor(y / rowHeight + topIndex) + 1.
// 0 when rowHeight is not positive.
[[nodiscard]] int RowAt(double y, double rowHeight, int topIndex);

// The list a left-button drag that began in list fromSide ends in, by x
// (twips from the left edge of the list where it began), with the widths of
// the left (w0) and right (w1) list; -1 for none. All comparisons are strict.
[[nodiscard]] int DropSide(int fromSide, double x, double w0, double w1);

// The tooltip of a series: " no regression line" when its correlation is -2,
// else " slope: ", "  y-int: " and "  cc: " each followed by the value to 5
// significant digits in the shortest form, with the user's decimal separator.
[[nodiscard]] QString RegressionTip(const PlotLine& line);
// A number to 5 significant digits, as the tooltip shows it.
[[nodiscard]] QString TipNumber(double value);

} // namespace LegendRules
