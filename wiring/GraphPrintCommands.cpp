// GraphPrintCommands: Page Layout, Print and Print Current Graph of a graph window.
#include "wiring/GraphPrintCommands.h"

#include "app/HelpTopic.h"
#include "app/INISettings.h"
#include "app/forms/FormManipulation.h"
#include "platform/Prompt.h"
#include "printing/PageLayout.h"
#include "printing/PrintOptions.h"
#include "printing/PrintPlots.h"
#include "printing/forms/PrinterRefusal.h"
#include "printing/forms/frmLayout.h"
#include "printing/forms/frmPageLayout.h"
#include "printing/forms/frmPlotsPrint.h"
#include "results/graphs/forms/PlotWindows.h"
#include "results/graphs/forms/frmPlotChild.h"

#include <QPointer>

#include <array>

namespace GraphPrintCommands {

namespace {

QPointer<QWidget> dialogOwner;

[[nodiscard]] QString plotsSetting(const char* key, const QString& defaultText)
{
    return INISettings::ReadINIValue(
        QStringLiteral("Plots"), QLatin1String(key), defaultText, INISettings::TypeText)
        .toString();
}

// The vertical-axis settings of the print options (section Plots) and the
// window's command for each of their modes: 0 the first word, 1 the second,
// 2 "Auto".
struct AxisSetting {
    const char* key;
    const char* words[2];
    void (frmPlotChild::*setMode)(int);
    void (frmPlotChild::*commands[3])();
};

const AxisSetting AxisSettings[2] = {
    {"YScaling", {"Linear", "Logarithmic"}, &frmPlotChild::setLogYAxis,
        {&frmPlotChild::mnuLinear_Click, &frmPlotChild::mnuLogarithmic_Click,
            &frmPlotChild::mnuAutoScale_Click}},
    {"YOffset", {"Fixed", "Floating"}, &frmPlotChild::setOffYAxis,
        {&frmPlotChild::mnuOffFixed_Click, &frmPlotChild::mnuOffFloat_Click,
            &frmPlotChild::mnuOffAuto_Click}},
};

using AxisWords = std::array<QString, 2>; // the stored words, as AxisSettings

[[nodiscard]] AxisWords storedAxisWords()
{
    AxisWords stored;
    for (int i = 0; i < 2; ++i)
        stored[i] = plotsSetting(AxisSettings[i].key, QLatin1String(AxisSettings[i].words[0]));
    return stored;
}

// The window takes scaling and offset changes made in the print options.
void applyChangedScaling(frmPlotChild& window, const AxisWords& before)
{
    const AxisWords now = storedAxisWords();
    for (int i = 0; i < 2; ++i) {
        if (now[i].compare(before[i], Qt::CaseInsensitive) == 0)
            continue;
        const AxisSetting& axis = AxisSettings[i];
        const int mode = now[i].compare(QLatin1String("Auto"), Qt::CaseInsensitive) == 0 ? 2
            : now[i].compare(QLatin1String(axis.words[1]), Qt::CaseInsensitive) == 0     ? 1
                                                                                         : 0;
        (window.*axis.setMode)(mode);
        (window.*axis.commands[mode])();
    }
}

[[nodiscard]] QWidget* owner(frmPlotChild& window)
{
    return dialogOwner ? dialogOwner.data() : window.window();
}

} // namespace

void mnuPageLayout_Click(frmPlotChild& window)
{
    if (!PrinterRefusal::HasPrinter(PrinterRefusal::Command::PageLayout))
        return;
    const int sortOrder = window.graphIndex().SortOrder;
    const AxisWords before = storedAxisWords();
    {
        PrintOptions options;
        options.load(sortOrder);
        frmLayout dialog(options, sortOrder, 273, owner(window));
        dialog.Loading = true;
        FormManipulation::CenterFormOver(&dialog, owner(window));
        dialog.Loading = false;
        dialog.exec();
    }
    applyChangedScaling(window, before);
    // The graphs' print font is the printer's only: the windows keep theirs.
    MainPlot::ApplyPlotOptions(-1, -1, window.failuresOnly() ? -1 : 0, 1);
}

void mnuPrint_Click(frmPlotChild& window)
{
    if (!PrinterRefusal::HasPrinter(PrinterRefusal::Command::Print))
        return;
    if (window.graphCount() == 0 || PrintPlots::Printing())
        return;
    const AxisWords before = storedAxisWords();
    {
        PrintOptions options;
        options.load(window.graphIndex().SortOrder);
        frmPlotsPrint dialog(options, window.graphIndex(), window.graphFile(), owner(window));
        dialog.exec();
    }
    applyChangedScaling(window, before);
}

void mnuPrintCurrent_Click(frmPlotChild& window)
{
    // Its Print to File dialog and messages open the page of Print Current.
    const Prompt::HelpScope help(HelpTopics::number(HelpTopic::PrintCurrent));
    if (!PrinterRefusal::HasPrinter(PrinterRefusal::Command::PrintShown))
        return;
    if (window.currentGraph() == 0 || PrintPlots::Printing())
        return;
    const int sortOrder = window.graphIndex().SortOrder;
    PrintOptions options;
    options.load(sortOrder);
    const GraphPageLayout layout = Settings::ReadPageLayout();
    int orientation = 0;
    if (layout.GraphsPerPage == 0)
        orientation = layout.Orientation;
    else if (layout.GraphsPerPage == 1 || layout.GraphsPerPage == 4 || layout.GraphsPerPage == 9)
        orientation = 1;
    // The print dialog's stored choices; no dialog is left behind.
    const GraphPrintChoices choices = frmPlotsPrint::storedChoices();
    const GraphRecord& shown = window.graphRecord();
    // The job tells its own failure; the command has nothing left to do either way.
    (void)PrintPlots::PrintPlots(shown.LogScale ? 1 : 0, shown.FloatingAxis ? 1 : 0,
        window.currentGraph(), window.graphFile(), sortOrder, orientation, 1, 1, QString(), choices,
        options);
}

void Install(QWidget* ownerWindow)
{
    dialogOwner = ownerWindow;
    frmPlotChild::PrintCommands commands;
    commands.pageLayout = mnuPageLayout_Click;
    commands.print = mnuPrint_Click;
    commands.printCurrent = mnuPrintCurrent_Click;
    frmPlotChild::setPrintCommands(commands);
    frmLayout::setGraphicalLayoutOpener(frmPageLayout::showFor);
    frmPlotsPrint::setPageLayoutOpener(frmPageLayout::showFor);
}

} // namespace GraphPrintCommands
