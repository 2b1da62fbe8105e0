// PlotLines: the two sides' growable line lists.
#include "timeseries/model/PlotLines.h"

void PlotLines::resize(int n)
{
    // A negative bound counts as 0, so each side still keeps its empty element 0.
    if (n < 0)
        n = 0;
    for (QList<PlotLine>& side : m_sides)
        side.resize(n + 1);
}

PlotLine& PlotLines::operator()(int side, int number)
{
    // Q_ASSERT is compiled out when QT_NO_DEBUG is defined, so release builds do not check the
    // range.
    Q_ASSERT(side >= 0 && side <= 1 && number >= 0 && number <= upperBound());
    return m_sides[side][number];
}

const PlotLine& PlotLines::operator()(int side, int number) const
{
    Q_ASSERT(side >= 0 && side <= 1 && number >= 0 && number <= upperBound());
    return m_sides[side][number];
}
