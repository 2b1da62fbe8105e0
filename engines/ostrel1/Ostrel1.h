// Ostrel1: the inter-drug tables engine. Compares, for every selected adverse event, each
// comparator drug with the group of background drugs and writes inter.tbl (the background
// reports, then one comparison row per adverse event and comparator) and limits.in (for the
// graphs engine) into the working folder.
//
// Reads from the working folder: options.set, pcode.in, up.sit, down.sit, time3.sit,
// time4.sit (only when a file of that name exists in the current directory) and data.in;
// from the current directory: tex91.inf, end91.inf, tex95.inf and end95.inf.
#pragma once

#include <cstdint>
#include <string>

// `folder`: the working folder (8-bit text ending in a path separator, not necessarily
// terminated), `folderLength` its length. Never throws; a failure ends the run where it
// happens and the caller finds an output file missing or incomplete.
extern "C" __attribute__((visibility("default"))) void runOstrel1(
    const char* folder, std::int32_t folderLength);

namespace Ostrel1 {

// One whole run; `folder` is the working folder prefix. Throws on input or output failures.
void run(const std::string& folder);

} // namespace Ostrel1
