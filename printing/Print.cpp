// Print: the program's printer and the printer services.
#include "printing/Print.h"

#include "app/INISettings.h"
#include "platform/DrawingSurface.h"
#include "platform/FontFaces.h"
#include "platform/ProgramPrinter.h"
#include "platform/Prompt.h"

#include <algorithm>

namespace Print {

namespace {

// The device SetPrinter installed, not owned here; while it is non-null Printer() returns it and
// never touches the program's printer.
PrintDevice* installed = nullptr;
// Becomes true once the remembered choice has been applied, so programPrinter() restores it only
// on first use; SelectDefaultPrinter sets it too, so a later first use does not re-read the store
// over its selection.
bool restored = false;

const QString Section = QStringLiteral("Printer");

// Searches only the first count entries, never past the list's end; -1 when none matches, so a
// count of 0 always gives -1.
[[nodiscard]] int exactIndexIgnoringCase(const QStringList& list, const QString& text, int count)
{
    for (int i = 0; i < count && i < list.size(); ++i)
        if (list.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A face the system lacks ("Arial") stands for the family it is drawn in
// ("Liberation Sans").
[[nodiscard]] int indexIgnoringCase(const QStringList& list, const QString& text, int count)
{
    // The name as given is tried first, so an exact entry wins over the family FontFaces maps it
    // to.
    const int at = exactIndexIgnoringCase(list, text, count);
    return at >= 0 ? at : exactIndexIgnoringCase(list, FontFaces::Installed(text), count);
}

[[nodiscard]] QString readSetting(const QString& key, const QString& defaultText)
{
    return INISettings::ReadINIValue(Section, key, defaultText, INISettings::TypeWholeText)
        .toString();
}

ProgramPrinter& programPrinter()
{
    ProgramPrinter& printer = ProgramPrinter::instance();
    if (!restored) {
        restored = true;
        SelectDefaultPrinter();
    }
    return printer;
}

} // namespace

PrintDevice& Printer()
{
    // An installed device bypasses programPrinter(), so the remembered choice is not restored
    // while a test device is in place.
    if (installed)
        return *installed;
    return programPrinter();
}

void SetPrinter(PrintDevice* device)
{
    installed = device;
}

QString GetDefaultPrinterName()
{
    return Printer().deviceName();
}

void SelectDefaultPrinter()
{
    restored = true;
    ProgramPrinter& printer = ProgramPrinter::instance();
    printer.select(readSetting(QStringLiteral("Name"), QString()));
    const QString paper = readSetting(QStringLiteral("Paper"), QString());
    // An empty remembered paper leaves the printer's current paper as it is.
    if (!paper.isEmpty())
        printer.setPaperKey(paper);
    // Only the trimmed text "2" gives landscape (2); anything else, including "", "1" or "3",
    // gives portrait (1).
    printer.setOrientation(readSetting(QStringLiteral("Orientation"), QStringLiteral("1")).trimmed()
                == QLatin1String("2")
            ? 2
            : 1);
}

int Copies()
{
    // Written as a whole number in the fixed form; anything else, or below 1, is one copy.
    bool ok = false;
    const int copies
        = readSetting(QStringLiteral("Copies"), QStringLiteral("1")).trimmed().toInt(&ok);
    // For example "3" gives 3, while "0", "-2" or "two" give 1.
    return ok && copies >= 1 ? copies : 1;
}

void ShowPrinterDialog(HelpTopic)
{
    ShowPrinterSetup(HelpTopic::PrintSetup);
}

bool ShowPrinterSetup(HelpTopic helpContext)
{
    // The PDF printer counts, so a system whose only printer is the PDF one still gets the dialog.
    const int count = ProgramPrinter::installedPrinters().size()
        + (ProgramPrinter::pdfPrinterAvailable() ? 1 : 0);
    if (count == 0) {
        Prompt::Message message;
        message.title = QStringLiteral("Vigitrax");
        message.text = QStringLiteral("There are no printers attached to your system.");
        Prompt::show(message);
        return false;
    }
    // The dialog always edits the program's printer, even while a test device is installed with
    // SetPrinter.
    ProgramPrinter& printer = programPrinter();
    Prompt::PrinterSetupRequest request;
    request.title = QStringLiteral("Print Setup");
    request.printerName = printer.printerName();
    request.orientation = printer.orientation();
    request.paperSize = printer.paperKey();
    request.helpContext = HelpTopics::number(helpContext);
    request.copies = Copies();
    const Prompt::PrinterChoice choice = Prompt::printerSetup(request);
    if (!choice.accepted)
        return false;
    printer.select(
        choice.printerName.isEmpty() ? ProgramPrinter::pdfPrinterTitle() : choice.printerName);
    if (!choice.paperSize.isEmpty())
        printer.setPaperKey(choice.paperSize);
    printer.setOrientation(choice.orientation);
    // The store receives what the printer holds after select, not the raw choice, so it keeps what
    // the printer accepted; an empty name is stored as the PDF printer's title.
    INISettings::SaveINISetting(Section, QStringLiteral("Name"),
        printer.printerName().isEmpty() ? ProgramPrinter::pdfPrinterTitle()
                                        : printer.printerName());
    INISettings::SaveINISetting(
        Section, QStringLiteral("Orientation"), QString::number(printer.orientation()));
    INISettings::SaveINISetting(Section, QStringLiteral("Paper"), printer.paperKey());
    // A copy count below 1 is stored as 1, which Copies() also enforces on reading.
    INISettings::SaveINISetting(
        Section, QStringLiteral("Copies"), QString::number(std::max(1, choice.copies)));
    return true;
}

bool CheckPrinterState()
{
    PrintDevice& printer = Printer();
    // Landscape is probed by switching and reading the orientation back; a printer that refuses
    // keeps reporting 1, and the probe then leaves it in portrait.
    if (printer.orientation() == 2)
        return true;
    printer.setOrientation(2);
    const bool landscape = printer.orientation() == 2;
    printer.setOrientation(1);
    return landscape;
}

bool SetPrinterOrientation(int orientationIndex)
{
    PrintDevice& printer = Printer();
    // Index 0 maps to orientation 1 and index 1 to 2; calling with the current index changes
    // nothing and returns false.
    if (printer.orientation() == orientationIndex + 1)
        return false;
    printer.setOrientation(orientationIndex + 1);
    return true;
}

void SetPrinterFont(const QString& fontName)
{
    PrintDevice& printer = Printer();
    const QStringList fonts = printer.fontNames();
    // The match is case-sensitive on the trimmed name, but the printer surface receives the
    // untrimmed name.
    if (fonts.contains(fontName.trimmed(), Qt::CaseSensitive)
        || fonts.contains(FontFaces::Installed(fontName.trimmed()), Qt::CaseSensitive))
        printer.surface().setFontName(fontName);
}

FontList FillPrinterFontList(const QString& fontName, bool screenSafe)
{
    const QStringList printerFonts = Printer().fontNames();
    // The screen's list is the printer's, each name once: one font list serves both.
    QStringList screen = screenSafe ? printerFonts : QStringList();
    screen.removeDuplicates();
    FontList list;
    for (const QString& name : printerFonts) {
        if (!screenSafe) {
            list.entries << name;
            continue;
        }
        // With screenSafe, each name is kept only at its first occurrence: its slot in the
        // de-duplicated list is cleared, so a later duplicate is not found. For example,
        // ["A","B","A"] gives ["A","B"].
        const qsizetype at = screen.indexOf(name);
        if (at >= 0) {
            list.entries << name;
            screen[at].clear();
        }
    }
    const int appended = int(list.entries.size());
    list.selected = indexIgnoringCase(list.entries, fontName, appended);
    if (list.selected < 0)
        list.selected = indexIgnoringCase(list.entries, QStringLiteral("Arial"), appended);
    // When neither fontName nor "Arial" matches, entry 0 is selected; with no printer fonts at
    // all, fontName becomes that one entry.
    if (list.selected < 0) {
        if (list.entries.isEmpty())
            list.entries << fontName;
        list.selected = 0;
    }
    return list;
}

FontList CopyFontList(const QStringList& source, const QString& fontName)
{
    FontList list;
    // With an empty source, selected stays -1, unlike FillPrinterFontList, which always yields one
    // entry.
    if (source.isEmpty())
        return list;
    list.entries = source;
    list.selected = indexIgnoringCase(list.entries, fontName, int(list.entries.size()));
    if (list.selected < 0)
        list.selected
            = indexIgnoringCase(list.entries, QStringLiteral("Arial"), int(list.entries.size()));
    if (list.selected < 0)
        list.selected = 0;
    return list;
}

} // namespace Print
