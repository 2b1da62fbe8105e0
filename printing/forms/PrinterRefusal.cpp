// PrinterRefusal: the messages of the print commands without a printer.
#include "printing/forms/PrinterRefusal.h"

#include "app/forms/MainTravenor.h"
#include "platform/Prompt.h"
#include "printing/Print.h"

namespace PrinterRefusal {

// Answers true at once when a default printer name exists. Only then is no message shown.
bool HasPrinter(Command command)
{
    // A name made only of spaces counts as no printer, because it is trimmed before the empty
    // test.
    if (!Print::GetDefaultPrinterName().trimmed().isEmpty())
        return true;
    if (command == Command::PageLayout) {
        Prompt::exclamation(QStringLiteral("Feature Unavailable"),
            QStringLiteral("The page layouts are unavailable because there is no default printer "
                           "selected."));
        return false;
    }
    // Print and PrintShown share this message and differ only in the final mark: a period for
    // Print, an exclamation mark for the other command that reaches here.
    Prompt::exclamation(QStringLiteral("Printing Unavailable"),
        QStringLiteral("There is no default printer selected, ") + MainTravenor::ApplicationTitle
            + (command == Command::Print ? QStringLiteral(" cannot print.")
                                         : QStringLiteral(" cannot print!")));
    return false;
}

} // namespace PrinterRefusal
