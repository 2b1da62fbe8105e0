// RegressionAccumulator: sums and the least-squares formulas.
#include "timeseries/data/RegressionAccumulator.h"

#include <cmath>

void RegressionAccumulator::add(double x, double y)
{
    m_sxy += x * y;
    m_sx += x;
    m_sy += y;
    m_sxx += x * x;
    m_syy += y * y;
    ++m_n;
}

void RegressionAccumulator::compute(double& slope, double& intercept, double& correlation) const
{
    const double n = m_n;
    const double dx = n * m_sxx - m_sx * m_sx;
    const double dy = n * m_syy - m_sy * m_sy;
    const double c = n * m_sxy - m_sy * m_sx;
    // Example: points (1,2) and (3,6) give n 2, Sx 4, Sxx 10, Sxy 20, Sy 8, so dx 4, c 8, slope 2
    // and intercept (8 - 4*2)/2 = 0.
    slope = (dx == 0.0 || m_n <= 1) ? 0.0 : c / dx;
    intercept = m_n <= 0 ? 0.0 : (m_sy - m_sx * slope) / n;
    // The product of the two spreads can come out slightly negative through rounding; fabs keeps
    // sqrt from returning NaN.
    const double root = std::sqrt(std::fabs(dy * dx));
    correlation = (root == 0.0 || m_n <= 1) ? -2.0 : c / root;
}
