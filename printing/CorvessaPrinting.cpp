// CorvessaPrinting: print-job control.
#include "CorvessaPrinting.h"

#include "Print.h"
#include "PrintDevice.h"

namespace CorvessaPrinting {

bool CheckPauseAbort()
{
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
