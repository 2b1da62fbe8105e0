// FileLayer: the seam below every file operation of the program that tests
// make fail on demand, in the manner of an operating system that can fail.
// When a hook is set it is asked before each file-layer step; a non-zero errno
// it returns makes that step fail with it. The steps asked: "stat", "delete",
// "mkdir", "append" (FileUtils), "create", "write", "sync", "rename"
// (SafeFile) and "touch" (the settings store setting a file's time), each
// with the path the step is for (a SafeFile names the file it will replace,
// not its temporary).
#pragma once

#include <QString>

#include <functional>

namespace FileLayer {

using Hook = std::function<int(const QString& operation, const QString& path)>;
void SetHook(Hook hook); // empty removes it

// The errno the hook gives for the step, or 0 (always 0 without a hook).
[[nodiscard]] int Injected(const char* operation, const QString& path);

} // namespace FileLayer
