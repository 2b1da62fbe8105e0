// RegressionAccumulator: the running sums of one least-squares line. Each
// regression of a plot keeps its own, so two never mix.
//
// With n points and the sums Sx, Sy, Sxx, Syy, Sxy, D = n*Sxx - Sx^2:
//   slope       = (n*Sxy - Sx*Sy) / D, 0 when D = 0 or n < 2
//   intercept   = (Sy - Sx*slope) / n, 0 when n = 0
//   correlation = (n*Sxy - Sx*Sy) / sqrt|(n*Syy - Sy^2) * D|, -2 (no
//                 regression) when that root is 0 or n < 2
#pragma once

class RegressionAccumulator {
public:
    void add(double x, double y);
    [[nodiscard]] int count() const { return m_n; }
    void compute(double& slope, double& intercept, double& correlation) const;

private:
    double m_sx = 0, m_sy = 0, m_sxx = 0, m_syy = 0, m_sxy = 0; // running sums
    int m_n = 0;                                                // points added
};
