// CorvessaPrinting: the print drivers' questions between pages: whether the
// job is to be abandoned, and whether the printer prints to a file; and their
// error trace.
//
// A print job runs to its end once started: nothing pauses or abandons it, and
// the question pumps no events, so no window can close or start a second job
// while a job prints.
#pragma once

#include <QString>

namespace CorvessaPrinting {

// Always false: the job goes on.
[[nodiscard]] bool CheckPauseAbort();
// True when the program's printer writes a file (the PDF printer), the
// counterpart of a printer on the file port.
[[nodiscard]] bool IsPrintingToFile();
// The drivers' error texts; kept nowhere.
void PrintTrace(const QString& message);

// Nothing sets these; a driver reading them finds the job going on.
inline constexpr bool AbortPrinting = false;
inline constexpr bool PausePrinting = false;

} // namespace CorvessaPrinting
