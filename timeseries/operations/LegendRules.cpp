// LegendRules: legend rows, drop targets and regression tooltips.
#include "timeseries/operations/LegendRules.h"

#include "app/MathUtils.h"
#include "app/StringUtils.h"
#include "timeseries/model/PlotLine.h"

#include <cmath>

namespace LegendRules {

int RowAt(double y, double rowHeight, int topIndex)
{
    // A zero, negative or NaN row height gives 0.
    if (!(rowHeight > 0))
        return 0;
    // Rows count from 1: y 25, row height 10 and topIndex 3 give floor(2.5 + 3) + 1 = 6.
    return int(std::floor(y / rowHeight + topIndex)) + 1;
}

int DropSide(int fromSide, double x, double w0, double w1)
{
    // Exact boundaries and any other fromSide give -1; from side 0, x between w0 and 2*w0 gives 1,
    // and from side 1, x between -w0 and 0 gives 0.
    if (fromSide == 0) {
        if (0 < x && x < w0)
            return 0;
        if (w0 < x && x < 2 * w0)
            return 1;
    } else if (fromSide == 1) {
        if (0 < x && x < w1)
            return 1;
        if (-w0 < x && x < 0)
            return 0;
    }
    return -1;
}

QString TipNumber(double value)
{
    // The value is rounded to 5 significant digits before it is shown with 5.
    return StringUtils::ShownSignificant(MathUtils::RoundToSignificant(value, 5), 5);
}

QString RegressionTip(const PlotLine& line)
{
    // A correlation coefficient of -2 marks a line without a regression.
    if (line.CorrelationCoefficient == -2)
        return QStringLiteral(" no regression line");
    return QStringLiteral(" slope: ") + TipNumber(line.RegressionSlope)
        + QStringLiteral("  y-int: ") + TipNumber(line.RegressionYIntercept)
        + QStringLiteral("  cc: ") + TipNumber(line.CorrelationCoefficient);
}

} // namespace LegendRules
