// EngineLibrary: calls into the statistical engine libraries (Ostrel1, Ostrel12,
// Ostrel8). A library is found by its bare name in the program folder the caller
// names ("Ostrel8" is libOstrel8.so there), loaded at the first call of its entry
// point and kept loaded for the life of the process. Calls may come from any
// thread, one at a time.
//
// An entry point takes the working folder as UTF-8 text ending in "/" and its
// length in bytes: extern "C" void runOstrel8(const char* folder, int32_t length).
#pragma once

#include <QString>

namespace EngineLibrary {

// Calls entryName of libraryName in programFolder (AppGlobals::AppFolder, read by
// the caller on the user-interface thread) with the working folder (a trailing "/"
// is added when missing), then asks the library how the run ended (its
// engineRunFailure()).
// Throws AnalysisError when the library cannot be loaded, lacks either entry,
// or its run stopped before every output was written whole; the text then
// carries the engine's reason, which names the file that failed.
void Call(const QString& programFolder, const QString& libraryName, const char* entryName,
    const QString& folder);

} // namespace EngineLibrary
