// Ostrel8: the intra-drug engine. Follows every selected adverse event with every intra
// drug over time and writes intra.tbl (one row per pair) and intra.plt (one graph block per
// pair) into the working folder.
//
// Reads from the working folder: options.set, pcode.in, well.sit, time.sit, time2.sit (only
// when a file of that name exists in the current directory) and data.in; from the current
// directory: tex98.inf, end98.inf and, for the Mann-Kendall test, trendMK.inf.
#pragma once

#include <cstdint>
#include <string>

// `folder`: the working folder (8-bit text ending in a path separator, not necessarily
// terminated), `folderLength` its length. Never throws; a failure ends the run where it
// happens and the caller finds an output file missing or incomplete.
extern "C" __attribute__((visibility("default"))) void runOstrel8(
    const char* folder, std::int32_t folderLength);

namespace Ostrel8 {

// One whole run; `folder` is the working folder prefix. Throws on input or output failures.
void run(const std::string& folder);

} // namespace Ostrel8
