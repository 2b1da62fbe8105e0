// GraphPrintCommands: Page Layout, Print and Print Current Graph of a graph window.
#include "GraphPrintCommands.h"

#include "FormManipulation.h"
#include "INISettings.h"
#include "MainPlot.h"
#include "PageLayout.h"
#include "PlotWindows.h"
#include "Print.h"
#include "PrintOptions.h"
#include "PrintPlots.h"
#include "Prompt.h"
#include "frmLayout.h"
#include "frmPageLayout.h"
#include "frmPlotChild.h"
#include "frmPlotsPrint.h"

#include <QFontDatabase>
#include <QPointer>

namespace GraphPrintCommands {

namespace {

// A QPointer turns null when its widget is destroyed, and owner() then falls back to the graph
// window's top-level window.
QPointer<QWidget> dialogOwner;

QString plotsSetting(const char* key, const QString& defaultText)
{
    return INISettings::ReadINIValue(
        QStringLiteral("Plots"), QLatin1String(key), defaultText, INISettings::TypeText)
        .toString();
}

bool hasPrinter(const char* title, const QString& text)
{
    // A printer name made only of spaces counts as no printer, and the message is shown under the
    // given title.
    if (!Print::GetDefaultPrinterName().trimmed().isEmpty())
        return true;
    Prompt::Message message;
    message.title = QLatin1String(title);
    message.text = text;
    message.icon = Prompt::Icon::Exclamation;
    Prompt::show(message);
    return false;
}

// The window takes scaling and offset changes made in the print options.
void applyChangedScaling(
    frmPlotChild& window, const QString& scalingBefore, const QString& offsetBefore)
{
    // The stored value is read with the earlier value as its default, so a missing key counts as
    // unchanged. Any value other than Auto or Logarithmic switches the window to linear.
    const QString scaling = plotsSetting("YScaling", scalingBefore);
    if (scaling.compare(scalingBefore, Qt::CaseInsensitive) != 0) {
        if (scaling.compare(QLatin1String("Auto"), Qt::CaseInsensitive) == 0) {
            window.setLogYAxis(2);
            window.mnuAutoScale_Click();
        } else if (scaling.compare(QLatin1String("Logarithmic"), Qt::CaseInsensitive) == 0) {
            window.setLogYAxis(1);
            window.mnuLogarithmic_Click();
        } else {
            window.setLogYAxis(0);
            window.mnuLinear_Click();
        }
    }
    // Offsets follow the same rule: anything other than Auto or Floating means fixed.
    const QString offset = plotsSetting("YOffset", offsetBefore);
    if (offset.compare(offsetBefore, Qt::CaseInsensitive) != 0) {
        if (offset.compare(QLatin1String("Auto"), Qt::CaseInsensitive) == 0) {
            window.setOffYAxis(2);
            window.mnuOffAuto_Click();
        } else if (offset.compare(QLatin1String("Floating"), Qt::CaseInsensitive) == 0) {
            window.setOffYAxis(1);
            window.mnuOffFloat_Click();
        } else {
            window.setOffYAxis(0);
            window.mnuOffFixed_Click();
        }
    }
}

bool isScreenFont(const QString& name)
{
    // Matches the name against the installed font families, without regard to case.
    for (const QString& family : QFontDatabase::families())
        if (family.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QWidget* owner(frmPlotChild& window)
{
    return dialogOwner ? dialogOwner.data() : window.window();
}

} // namespace

void mnuPageLayout_Click(frmPlotChild& window)
{
    if (!hasPrinter("Feature Unavailable",
            QStringLiteral("The page layouts are unavailable because there is no default printer "
                           "selected.")))
        return;
    // The sort order is set first, because options.load reads it.
    MainPlot::SetActiveSortOrder(window.graphIndex().SortOrder);
    // Scaling and offset are taken before the dialog runs, so applyChangedScaling can tell whether
    // the dialog changed them.
    const QString scaling = plotsSetting("YScaling", QStringLiteral("Linear"));
    const QString offset = plotsSetting("YOffset", QStringLiteral("Fixed"));
    {
        // The options and the dialog go out of scope before the window takes on the changed
        // scaling.
        PrintOptions options;
        options.load(MainPlot::ActiveSortOrder());
        frmLayout dialog(options, 273, owner(window));
        dialog.Loading = true;
        FormManipulation::CenterFormOver(&dialog, owner(window));
        dialog.Loading = false;
        dialog.exec();
    }
    applyChangedScaling(window, scaling, offset);

    QString font = INISettings::ReadINIValue(QStringLiteral("PlotsPrint"), QStringLiteral("Font"),
        QStringLiteral("Arial"), INISettings::TypeText)
                       .toString();
    // Unless ScreenSafe is "True", the printing font must be installed. A stored "Foo" that is
    // missing falls back to the window's graph font, and to Arial if that is missing too.
    if (plotsSetting("ScreenSafe", QStringLiteral("False"))
            .compare(QLatin1String("True"), Qt::CaseInsensitive)
        != 0) {
        if (!isScreenFont(font)) {
            font = window.graphFontName();
            if (!isScreenFont(font))
                font = QStringLiteral("Arial");
        }
    }
    // Every open graph window takes the font, not only the window that opened the dialog.
    for (frmPlotChild* graphWindow : MainPlot::OpenPlotWindows())
        graphWindow->setGraphFont(font);
    MainPlot::ApplyPlotOptions(-1, -1, window.failuresOnly() ? -1 : 0, 1);
}

void mnuPrint_Click(frmPlotChild& window)
{
    if (!hasPrinter("Printing Unavailable",
            QStringLiteral("There is no default printer selected, Vigitrax cannot print.")))
        return;
    // Nothing happens when the window shows no graphs or when a print is already running.
    if (window.graphCount() == 0 || MainPlot::Printing())
        return;
    MainPlot::SetActiveSortOrder(window.graphIndex().SortOrder);
    const QString scaling = plotsSetting("YScaling", QStringLiteral("Linear"));
    const QString offset = plotsSetting("YOffset", QStringLiteral("Fixed"));
    {
        PrintOptions options;
        options.load(MainPlot::ActiveSortOrder());
        frmPlotsPrint dialog(options, window.graphIndex(), window.graphFile(), owner(window));
        dialog.exec();
    }
    applyChangedScaling(window, scaling, offset);
}

void mnuPrintCurrent_Click(frmPlotChild& window)
{
    if (!hasPrinter("Printing Unavailable",
            QStringLiteral("There is no default printer selected, Vigitrax cannot print!")))
        return;
    if (window.currentGraph() == 0 || MainPlot::Printing())
        return;
    MainPlot::SetActiveSortOrder(window.graphIndex().SortOrder);
    PrintOptions options;
    options.load(MainPlot::ActiveSortOrder());
    const GraphPageLayout layout = Settings::ReadPageLayout();
    // A layout of 0 graphs per page keeps the layout's own orientation. Layouts of 1, 4 or 9
    // graphs use 1, and any other count uses 0; for example, 2 graphs per page give 0.
    int orientation = 0;
    if (layout.GraphsPerPage == 0)
        orientation = layout.Orientation;
    else if (layout.GraphsPerPage == 1 || layout.GraphsPerPage == 4 || layout.GraphsPerPage == 9)
        orientation = 1;
    // The print dialog's stored choices; no dialog is left behind.
    const GraphPrintChoices choices = frmPlotsPrint::storedChoices();
    const GraphRecord& shown = window.graphRecord();
    // Only the current graph prints, with its log scale and floating axis taken from the graph as
    // it is shown.
    MainPlot::PrintPlots(shown.LogScale ? 1 : 0, shown.FloatingAxis ? 1 : 0, window.currentGraph(),
        window.graphFile(), orientation, 1, 1, QString(), choices, options);
}

void Install(QWidget* ownerWindow)
{
    // These hooks are only present after this call; before it, the graph windows and the layout
    // and print dialogs have no commands or page layout opener set here.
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
