// CorvessaPrinting: print-job control.
#include "printing/CorvessaPrinting.h"

#include "platform/PrintDevice.h"
#include "printing/Print.h"

namespace CorvessaPrinting {

bool CheckPauseAbort()
{
    // Nothing requests a pause or abandon, so every driver sees the job continue.
    return false;
}

bool IsPrintingToFile()
{
    return Print::Printer().printsToFile();
}

void PrintTrace(const QString&)
{
}

} // namespace CorvessaPrinting
