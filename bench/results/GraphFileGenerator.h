// GraphFileGenerator: engine-like graph files for the graph benchmarks: the
// stamp, then records as the intra-drug engine and the rewrite leave them
// (status, two titles, the widened series count, DETECT and method lines,
// eleven value labels, month ticks, points and base lines, two limit pairs).
#pragma once

#include <QString>

namespace GraphFileGenerator {

// Writes graphs records to path; false when the file cannot be written.
bool write(const QString& path, int graphs);

} // namespace GraphFileGenerator
