// ViewrPrt: the job file of a print job and the private copy of the printed
// file, made in the program's private temporary folder after a check that the
// copy fits on its disk.
//
// Job file. Every value is text; flags read back true or false whatever
// non-zero value was written; numbers are written and read with "." in every
// locale; a missing key reads its default (an unreadable file reads all
// defaults):
//   Main/Site "", Main/Zone "" (lower case, cut before its last "."),
//   Main/ZoneStatus "Current"/"Altered" (default "Altered"), Analysis/Header "",
//   Print/Description "", Sender "Unknown", OriginalDataFile "", TempDataFile "",
//   Copies "1", PageCount "1", Orientation "Portrait"/"Landscape" (default
//   "Landscape"), PageNumbers "True", PagePosition "1", Font "Arial",
//   FontSize "10", StartNumber "1", PortraitMargins "0.09,0.91,0.025,0.94",
//   LandscapeMargins "0.06,0.94,0.030,0.91" (left, right, top, bottom),
//   Color "True", PrintSingle "0", SELFileName "".
#pragma once

#include "printing/PrintJobSettings.h"

#include <QString>

namespace ViewrPrt {

enum class JobFileMode { Read = 0, Write = 1 };

// Writes the job to the file or reads it from it.
void ReadWritePrintJob(JobFileMode mode, PrintJobSettings& job, const QString& fileName);

// Sets job.OriginalDataFile to originalFile and, when (its size + 1024) × 1.5
// bytes fit on the disk of the temporary folder, makes the job file and a copy
// of dataFile (job.TempDataFile) there and returns the job file's path.
// Otherwise shows "Disk Full" and returns "" with no file left behind. A copy
// that fails returns "" too, with the cause in *error and no file left.
[[nodiscard]] QString CheckPrintDiskSpace(const QString& originalFile, const QString& dataFile,
    PrintJobSettings& job, QString* error = nullptr);

// The free-space query, replaceable in tests (bytes free on the disk of a
// path; an empty function restores the real one).
void SetDiskFreeHook(double (*freeBytes)(const QString& path));

} // namespace ViewrPrt
