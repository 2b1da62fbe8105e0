// BenchTiming: the timing shared by the benchmarks: wall and processor
// milliseconds of one run or of the fastest of some, the median of timed runs, the
// run count given on the command line, and one printed line of a figure
// beside its same-run reference.
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace BenchTiming {

// Wall and processor milliseconds of one measurement. The processor time
// shows the work itself when the machine is busy with other programs.
struct Time {
    double wall = 1e300; // milliseconds on the wall clock; 1e300 until measured
    double cpu = 0;      // milliseconds of this process's processor time
};

// Processor milliseconds this process has used so far.
double CpuMs();

// Wall-clock milliseconds of one call of work.
double Ms(const std::function<void()>& work);

// The fastest of runs calls of work, with the processor time of that call.
Time Best(int runs, const std::function<void()>& work);

// The middle value of values (the upper one of an even count); 0 when empty.
double Median(std::vector<double> values);

// The first command-line argument as a count of at least least, or
// fallback when there is none.
int CountArgument(int argc, char** argv, int fallback, int least = 1);

// Prints "what  figure  reference  figure  ratio  target" on one line and
// flushes it, so a long benchmark shows each figure as it is measured.
void PrintLine(const QString& what, const Time& ours, const QString& reference, const Time& theirs,
    const QString& target);

} // namespace BenchTiming
