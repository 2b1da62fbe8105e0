// ProgramPrinter: the one widget-free source built on print support.
#include "platform/ProgramPrinter.h"
#include <QPrinter>
#include <QtPrintSupport/QPrinterInfo>
