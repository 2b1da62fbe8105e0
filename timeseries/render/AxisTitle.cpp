// AxisTitle: the title of a value axis.
#include "timeseries/render/AxisTitle.h"

namespace TimeSeriesBase {

QString AxisTitle(const QString& item, const QString& units)
{
    if (item.isEmpty())
        return units;
    if (units.trimmed().isEmpty())
        return item;
    return item + QStringLiteral(" (") + units + QLatin1Char(')');
}

} // namespace TimeSeriesBase
