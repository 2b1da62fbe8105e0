// PrintPlots: the graph print command.
#include "printing/PrintPlots.h"

#include "app/ProgramState.h"
#include "app/StringUtils.h"
#include "platform/Prompt.h"
#include "printing/PageLayout.h"
#include "printing/Plotsprt.h"
#include "printing/Print.h"
#include "printing/PrintJobSettings.h"
#include "printing/PrintOptions.h"
#include "printing/PrintTempFile.h"
#include "printing/ViewrPrt.h"
#include "results/graphs/GraphColours.h"
#include "results/graphs/PlotsPrintSettings.h"

#include <QDir>
#include <QScopeGuard>

namespace PrintPlots {

namespace {

// Set for the whole of a job and cleared by the scope guard on every return, so a second call
// while a job runs answers false and leaves the running job untouched.
bool running = false;
// Empty until SetJobObserver is called; when set, PrintPlots calls it with the job as read back
// from the job file, just before the driver prints.
JobObserver jobObserver;

// Every failure after the landscape check is shown through here under the title Graph Printing;
// the landscape check shows its own message.
void report(const QString& cause)
{
    Prompt::Message message;
    message.title = QStringLiteral("Graph Printing");
    message.text = cause;
    message.icon = Prompt::Icon::Exclamation;
    Prompt::show(message);
}

[[nodiscard]] int wholeNumber(const QString& text, bool* ok)
{
    const QString t = text.trimmed();
    bool good = false;
    const double value = t.toDouble(&good);
    if (ok)
        *ok = good;
    return good ? int(StringUtils::RoundHalfEven(value)) : 0;
}

} // namespace

bool Printing()
{
    return running;
}

void SetJobObserver(JobObserver observer)
{
    jobObserver = std::move(observer);
}

bool PrintPlots(int yScaling, int yOffset, int printSingle, const QString& graphFile, int sortOrder,
    int orientation, int across, int down, const QString& dataPath,
    const GraphPrintChoices& choices, const PrintOptions& options)
{
    // A job already running refuses this one rather than queueing it; running is set before the
    // guard, so the guard's reset covers every later return.
    if (running)
        return false;
    running = true;
    PrintJobSettings job;
    QString jobFile;
    // Made before any step that can return, so each temporary file the job has named by then is
    // deleted and running cleared on every exit; Remove ignores empty paths, so files not yet made
    // cost nothing.
    const auto cleanUp = qScopeGuard([&] {
        PrintTempFile::Remove(job.TempDataFile);
        PrintTempFile::Remove(jobFile);
        PrintTempFile::Remove(job.SELFileName);
        running = false;
    });

    // original is always the graph file in the user data folder; dataPath, when given, stands in
    // for it only as the source.
    const QString original = QDir(ProgramState::Current().userDataFolder).filePath(graphFile);
    const QString source = dataPath.isEmpty() ? original : dataPath;
    // Only a landscape layout is checked against the printer, and the check fails before any
    // temporary file exists.
    if (orientation == 1 && !Print::CheckPrinterState()) {
        Prompt::Message message;
        message.title = QStringLiteral("Print");
        message.icon = Prompt::Icon::Exclamation;
        message.text = QStringLiteral(
            "The current default printer does not support Landscape mode.  Change the default "
            "printer using Print Setup or select a Portrait page layout.");
        Prompt::show(message);
        return false;
    }
    QString error;
    // An empty job file name means the job cannot go on; only a non-empty error is reported here.
    jobFile = ViewrPrt::CheckPrintDiskSpace(original, source, job, &error);
    if (jobFile.isEmpty()) {
        if (!error.isEmpty())
            report(error);
        return false;
    }

    job.ZoneStatus = true;
    bool numeric = false;
    // A copies text that is no number, or below 1, becomes 1: "0" or "" give 1, and "2.6" gives 3.
    job.Copies = wholeNumber(choices.Copies, &numeric);
    if (!numeric || job.Copies < 1)
        job.Copies = 1;
    // PageCount holds the pages of all copies; dividing by the copies gives one copy's pages, half
    // to even: 7 pages over 2 copies is 3.5, which becomes 4.
    job.PageCount = wholeNumber(choices.PageCount, nullptr);
    if (job.Copies >= 1)
        job.PageCount = int(StringUtils::RoundHalfEven(double(job.PageCount) / job.Copies));
    job.Orientation = orientation;
    job.PageNumbers = choices.PageNumbers;
    job.PagePosition = choices.PagePosition;
    job.Font = options.plotFont();
    job.FontSize = 10;
    // A start number that is no number starts at 1; any number, 0 or negative included, is kept.
    job.StartNumber = wholeNumber(choices.StartNumber, &numeric);
    if (!numeric)
        job.StartNumber = 1;
    job.PortraitMargins = options.portraitMargins();
    job.LandscapeMargins = options.landscapeMargins();
    job.Color = options.PlotInColor;
    job.PrintSingle = printSingle;

    PlotsPrintSettings print;
    // PlotsPrintSettings takes each of these options as 0 or 1.
    print.ShowTitles = options.IncludeTitles ? 1 : 0;
    print.HorizScaling = options.FixHoriz ? 1 : 0;
    print.VertScaling = options.FixVert ? 1 : 0;
    print.Isolate = options.IsolateCon ? 1 : 0;
    print.Across = across;
    print.Down = down;
    print.FailuresOnly = choices.FailuresOnly ? 1 : 0;
    print.SortOrder = sortOrder;
    print.Colours = MainPlot::GraphColours();
    // -1 when every group prints; 0 when only the chosen groups print, and those are written to
    // the selection file below.
    print.Filter = choices.PrintAll ? -1 : 0;
    print.YScaling = yScaling;
    print.YOffset = yOffset;
    print.LocationLegend = 0;
    print.SymbolSize = options.SymbolSize;
    print.LineThick = options.LineThick;

    if (!choices.PrintAll) {
        // A selection file that cannot be made or written stops the job, with the reason on a line
        // of its own when there is one.
        job.SELFileName = PrintTempFile::Create();
        QString reason;
        if (job.SELFileName.isEmpty()
            || !Settings::SaveListSelections(job.SELFileName, choices.SelectedGroups, &reason)) {
            report(QStringLiteral("The temporary files of the print job cannot be made.")
                + (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason));
            return false;
        }
    }

    // The driver sees only what the job file gives back.
    plotbase::ReadWritePlotsPrintSettings(plotbase::SettingsDirection::Write, print, jobFile);
    ViewrPrt::ReadWritePrintJob(ViewrPrt::JobFileMode::Write, job, jobFile);
    PlotsPrintSettings printBack;
    // Reading into fresh structures means a field that the job file does not carry reaches the
    // driver as its default, not as set above.
    plotbase::ReadWritePlotsPrintSettings(plotbase::SettingsDirection::Read, printBack, jobFile);
    PrintJobSettings jobBack;
    ViewrPrt::ReadWritePrintJob(ViewrPrt::JobFileMode::Read, jobBack, jobFile);

    // The observer runs while the temporary files still exist, because the guard deletes them only
    // on return.
    if (jobObserver)
        jobObserver(jobBack, printBack);
    const Plotsprt::JobResult result
        = Plotsprt::PrintGraphJob(Print::Printer(), jobBack, printBack);
    // Only Failed is reported; any outcome other than Printed returns false without a message.
    if (result.outcome == Plotsprt::JobResult::Failed) {
        report(QStringLiteral("The graphs could not be printed.\n") + result.error);
        return false;
    }
    return result.outcome == Plotsprt::JobResult::Printed;
}

} // namespace PrintPlots
