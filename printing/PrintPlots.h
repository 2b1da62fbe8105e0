// PrintPlots: the graph print command. It turns the choices of the print
// dialog and the print options into one print job, writes the job to its job
// file and reads it back (the driver sees only what the file holds), prints it
// on the program's printer and removes the job's temporary files on every path.
//
// Failures are reported, each under its own title: a landscape layout on a
// printer that cannot print landscape ("Print"), no room for the private copy
// ("Disk Full"), and any other failure before or in the job ("Graph
// Printing", with its cause). The user's Cancel of the PDF file prints
// nothing and says nothing. One job runs at a time.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct PlotsPrintSettings;
struct PrintJobSettings;
struct PrintOptions;

// What the print dialog holds for a print (its controls' values).
struct GraphPrintChoices {
    QString Copies = QStringLiteral("1");      // txtNumCopies
    QString PageCount = QStringLiteral("1");   // lblNumPages: pages of all copies
    bool PageNumbers = true;                   // chkPageNumbers
    int PagePosition = 1;                      // cboPagePos list index
    QString StartNumber = QStringLiteral("1"); // txtPageStart
    bool FailuresOnly = false;                 // chkFailuresOnly
    bool PrintAll = true;                      // optSelect(0)
    QStringList SelectedGroups;                // lstCon's selected entries, in list order
};

namespace PrintPlots {

// Prints graph printSingle alone (0: the chosen ones) of graphFile (inter.plt
// or intra.plt of the working folder, or dataPath when given), whose graphs are
// in result order sortOrder, across × down to a page in orientation (0
// portrait, 1 landscape). True when the job printed.
[[nodiscard]] bool PrintPlots(int yScaling, int yOffset, int printSingle, const QString& graphFile,
    int sortOrder, int orientation, int across, int down, const QString& dataPath,
    const GraphPrintChoices& choices, const PrintOptions& options);

// True while a job prints.
[[nodiscard]] bool Printing();

// Called with the job as the driver gets it, read back from the job file,
// while its temporary files exist (tests watch the round trip through it).
using JobObserver = std::function<void(const PrintJobSettings&, const PlotsPrintSettings&)>;
void SetJobObserver(JobObserver observer);

} // namespace PrintPlots
