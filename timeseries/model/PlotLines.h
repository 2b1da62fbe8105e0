// PlotLines: the lines of a plot, per axis side, numbered from 1.
//
// Both sides always have the same upper bound N (at least the larger of the
// two line counts; the document's counts say how many are in use); number 0
// of each side holds no line. The table grows and shrinks with the data:
// resizing keeps the lines below the new bound.
#pragma once

#include "timeseries/model/PlotLine.h"

#include <QList>

#include <array>

class PlotLines {
public:
    PlotLines() { resize(0); }

    // The upper bound N of the line numbers.
    [[nodiscard]] int upperBound() const { return int(m_sides[0].size()) - 1; }
    // Makes the numbers 0..n on both sides, keeping lines 1..min(n, N).
    void resize(int n);
    // Line number of a side (0 left, 1 right); number in 0..upperBound().
    PlotLine& operator()(int side, int number);
    const PlotLine& operator()(int side, int number) const;

private:
    std::array<QList<PlotLine>, 2> m_sides; // element 0 of each side holds no line
};
