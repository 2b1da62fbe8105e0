// BenchTiming: the timing the time-series benchmarks share: a run timed in
// milliseconds and the median of several.
#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace BenchTiming {

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename F> double timed(F f)
{
    QElapsedTimer timer;
    timer.start();
    f();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace BenchTiming
