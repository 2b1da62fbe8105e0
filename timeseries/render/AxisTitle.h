// AxisTitle (TimeSeriesBase): the title of a value axis, the item it shows
// followed by the unit of its values in brackets: "Nausea (cases)". An axis
// whose values have no unit (an empty or blank one, as a study's counts may
// have) shows the item alone, never empty brackets; an axis with no item
// shows its unit alone.
#pragma once

#include <QString>

namespace TimeSeriesBase {

// "item (units)", "item" when units is blank, units when item is empty.
[[nodiscard]] QString AxisTitle(const QString& item, const QString& units);

} // namespace TimeSeriesBase
