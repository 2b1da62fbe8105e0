// Ostrel12: the inter-drug graphs engine. Writes inter.plt, one graph block per adverse
// event and comparator drug, from the reports of data.in and the limits that the tables
// engine left in limits.in.
//
// Reads from the working folder: options.set, pcode.in, up.sit, down.sit, time3.sit,
// time4.sit (only when a file of that name exists in the current directory), data.in and
// limits.in.
#pragma once

#include <cstdint>
#include <string>

// `folder`: the working folder (8-bit text ending in a path separator, not necessarily
// terminated), `folderLength` its length. Never throws; a failure ends the run where it
// happens and the caller finds the output missing or incomplete.
extern "C" __attribute__((visibility("default"))) void runOstrel12(
    const char* folder, std::int32_t folderLength);

namespace Ostrel12 {

// One whole run; `folder` is the working folder prefix. Throws on input or output failures.
void run(const std::string& folder);

} // namespace Ostrel12
