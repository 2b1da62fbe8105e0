// EngineRunFrame: what the three engine libraries share around their computations: the
// working-folder path, the guard that keeps every failure inside the library, and the
// outcome of the last run, which the caller reads through the library's second C entry
// (engineRunFailure) because the run entries themselves return nothing. The input files
// and their readers are in EngineInputs.
//
// Working-folder files are reached as folder + bare name; installed data files (templates,
// the trend table) by bare name from the current directory, which the program keeps at its
// program folder.
#pragma once

#include <cstdint>
#include <string>

namespace EngineRunFrame {

// The folder text cut at `length` (and at a NUL within it) with trailing blanks removed;
// a file's path is this text followed directly by its name. Length 0 gives "" (bare names).
[[nodiscard]] std::string workingFolder(const char* folder, std::int32_t length);

// Runs `run` with the working folder and swallows every failure: an engine never throws
// into, aborts or exits its caller. A failure ends the run where it happened, and its reason
// (naming the file when a file could not be read or written) becomes the run's outcome.
void runGuarded(const char* folder, std::int32_t length, void (*run)(const std::string& folder));

// The outcome of the last run guarded on this thread: "" when it ended normally and every
// output it wrote was closed whole, else why it stopped.
[[nodiscard]] const std::string& lastFailure();

// True when a file of that bare name exists in the current directory.
[[nodiscard]] bool existsInCurrentDirectory(const char* name);

} // namespace EngineRunFrame

// The outcome of the library's last run on the calling thread: "" when every output was
// written whole, else the reason it stopped (UTF-8, valid until the next run on that thread).
// Exported by each engine library beside its run entry.
extern "C" __attribute__((visibility("default"))) const char* engineRunFailure();
