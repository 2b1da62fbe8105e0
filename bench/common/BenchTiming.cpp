// BenchTiming: wall clock through QElapsedTimer, processor time through
// clock_gettime(CLOCK_PROCESS_CPUTIME_ID).
#include "BenchTiming.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <time.h>

namespace BenchTiming {

double CpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Ms(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

Time Best(int runs, const std::function<void()>& work)
{
    Time best;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        const double cpu = CpuMs();
        timer.start();
        work();
        const double wall = timer.nsecsElapsed() / 1e6;
        // The first run always replaces the starting wall of 1e300, so with runs of 0 or less the
        // result keeps wall 1e300 and cpu 0.
        if (wall < best.wall)
            best = {wall, CpuMs() - cpu};
    }
    return best;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // An even count takes the upper middle: four values sorted give index 4 / 2 = 2.
    return values[values.size() / 2];
}

int CountArgument(int argc, char** argv, int fallback, int least)
{
    // A non-numeric argument reads as 0 from atoi and is raised to least.
    return argc > 1 ? std::max(least, std::atoi(argv[1])) : fallback;
}

void PrintLine(const QString& what, const Time& ours, const QString& reference, const Time& theirs,
    const QString& target)
{
    std::printf("%-46s %8.1f ms (cpu %7.1f)   %-38s %8.1f ms (cpu %7.1f)   ratio %5.2f   %s\n",
        qPrintable(what), ours.wall, ours.cpu, qPrintable(reference), theirs.wall, theirs.cpu,
        theirs.wall > 0 ? ours.wall / theirs.wall : 0.0, qPrintable(target));
    std::fflush(stdout);
}

} // namespace BenchTiming
