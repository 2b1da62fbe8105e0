// frmTimeChild: the window's File, Database, Settings, Window and Help menus,
// the series options (regression line, dates, symbol, colour), the regression
// summary and sample view, Plot Options, manual outliers and printing.
#include "timeseries/forms/frmTimeChild.h"

#include "app/CloseHold.h"
#include "app/forms/ChildWindowMenus.h"
#include "app/forms/FormManipulation.h"
#include "app/forms/MainTravenor.h"
#include "app/forms/TimeSeriesViews.h"
#include "app/forms/frmAbout.h"
#include "app/forms/frmMain.h"
#include "platform/DrawingSurface.h"
#include "platform/PrintDevice.h"
#include "platform/Prompt.h"
#include "printing/Print.h"
#include "printing/PrintOptions.h"
#include "printing/forms/PrinterRefusal.h"
#include "printing/forms/frmLayout.h"
#include "results/graphs/forms/frmPlotChild.h"
#include "results/tables/forms/frmTableChild.h"
#include "studydb/StudyChecks.h"
#include "timeseries/forms/TimeChildMenus.h"
#include "timeseries/forms/TimeSeriesService.h"
#include "timeseries/forms/frmEditPlot.h"
#include "timeseries/forms/frmSymbols.h"
#include "timeseries/model/RegressionSummary.h"
#include "timeseries/model/SampleView.h"
#include "timeseries/model/TimeSeriesBase.h"
#include "timeseries/render/PlotPrinting.h"

#include <QAction>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace {

// Shared by every window of this kind. It stays empty until setRecordPicker is called, and
// mnuSummary_Click and mnuPopPickSamples_Click test it before any use.
frmTimeChild::RecordPicker g_recordPicker;
// While this is empty, SetSeriesSymbol opens the Select Symbol dialog instead.
frmTimeChild::SymbolChooser g_symbolChooser;

// Null when the main window is not a frmMain, so each caller tests the pointer before use.
[[nodiscard]] frmMain* mainWindow()
{
    return qobject_cast<frmMain*>(FormManipulation::MainWindow());
}

// The about window presenting this window's product, on its support page
// (Technical Support) or its information page (System Information).
void ShowAbout(bool supportPage)
{
    // Without a main window the dialog has no parent and is not positioned over anything.
    frmMain* main = mainWindow();
    frmAbout about(main);
    about.setDisplayTech(supportPage);
    about.setProductPicture(ProductPictures::Product::Travenor);
    about.setProductCaption(QStringLiteral("Corvessa Travenor"));
    if (main)
        FormManipulation::PositionFormOver(&about, main);
    about.exec();
}

// The sort order of a result window (table or graph); none for any other window.
[[nodiscard]] std::optional<int> resultSortOrderOf(const QWidget* window)
{
    // Tables are tried before graphs. Any other widget gives nullopt, which lastResultSortOrder
    // and followResultWindows both skip.
    if (const auto* table = qobject_cast<const frmTableChild*>(window))
        return table->resultSortOrder();
    if (const auto* graph = qobject_cast<const frmPlotChild*>(window))
        return graph->resultSortOrder();
    return std::nullopt;
}

// The sort order of the result window activated last in the area that holds
// window, read from that window; once none is open there, the order of the
// result window activated last anywhere, which outlives it.
[[nodiscard]] int lastResultSortOrder(const QWidget* window)
{
    // A window outside an MDI frame, or a frame not in an area, goes straight to the order the
    // service stored.
    const auto* frame = qobject_cast<const QMdiSubWindow*>(window->parentWidget());
    if (const QMdiArea* area = frame ? frame->mdiArea() : nullptr) {
        // Activation history lists the most recently activated window last, so walking it
        // backwards finds the newest result window first.
        const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::ActivationHistoryOrder);
        for (auto it = windows.crbegin(); it != windows.crend(); ++it)
            if (const auto order = resultSortOrderOf((*it)->widget()))
                return *order;
    }
    // Reached when the area holds no result window. This is the order followResultWindows last
    // stored.
    return TimeSeriesService::LastResultSortOrder();
}

} // namespace

void frmTimeChild::setRecordPicker(RecordPicker picker)
{
    // Static: the picker applies to every window, including those already open.
    g_recordPicker = std::move(picker);
}

void frmTimeChild::followResultWindows(QMdiArea* area)
{
    // The area is the connection's context, so the handler lasts as long as the area. The argument
    // is null when no window is active. Activating a window that is not a result window leaves the
    // stored order as it was, which is how the order outlives the last result window.
    QObject::connect(area, &QMdiArea::subWindowActivated, area, [](QMdiSubWindow* active) {
        if (const auto order = active ? resultSortOrderOf(active->widget()) : std::nullopt)
            TimeSeriesService::SetLastResultSortOrder(*order);
    });
}

void frmTimeChild::setSymbolChooser(SymbolChooser chooser)
{
    g_symbolChooser = std::move(chooser);
}

// ---- menus ---------------------------------------------------------------------------------

void frmTimeChild::BuildDocumentMenus()
{
    // Two tables are built separately. Their menus are joined below: the File menus first, then
    // the trailing ones.
    MenuTableBuild file = MenuTable::Build(this, TimeChildMenus::FileMenu());
    MenuTableBuild trailing = MenuTable::Build(this, TimeChildMenus::TrailingMenus());
    QHash<QString, QAction*> items = file.items;
    // An item of the trailing tables replaces a File item of the same name in items.
    items.insert(trailing.items);
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        actions.insert(it.key(), it.value());
    documentMenus = file.menus + trailing.menus;
    // This window shows some main-window commands under captions of its own
    // ("&Merge Sampling Data..."); the items still stand for the command.
    for (const auto& table : {TimeChildMenus::FileMenu(), TimeChildMenus::TrailingMenus()})
        for (const MenuEntry& e : table)
            if (e.command && e.caption)
                items.value(QString::fromLatin1(e.name))->setText(QString::fromLatin1(e.caption));

    // A name that no table built is skipped silently, so its handler is simply never connected.
    auto on = [this](const char* name, std::function<void()> handler) {
        if (QAction* a = actions.value(QLatin1String(name)))
            connect(a, &QAction::triggered, this, std::move(handler));
    };
    frmMain* main = mainWindow();
    // The shared items reach the main window's commands; Tile is this
    // window's own (tiled side by side).
    QHash<QString, QAction*> shared = items;
    // Both items are taken out so that Connect does not wire them to the main window's commands.
    // They are connected below to this window's own handlers, while items still holds them for the
    // recent-files refresh.
    shared.remove(QStringLiteral("mnuTile"));
    shared.remove(QStringLiteral("mnuSupport"));
    ChildWindowMenus::Hooks hooks;
    hooks.close = [this] { ChildWindowMenus::CloseFrame(this); };
    hooks.pageLayout = [this] { mnuPageLayout_Click(); };
    hooks.print = [this] { mnuPrint_Click(); };
    // Close, Page Layout and Print of the shared items run this window's hooks instead of the main
    // window's.
    ChildWindowMenus::Connect(main, this, shared, hooks);
    on("mnuTile", [] {
        if (frmMain* m = mainWindow())
            m->Arrange(2);
    });
    on("mnuExportDatabaseSettings", ChildWindowMenus::Forward(main, Command::ExportDatabase));
    on("mnuOtherSite", [] {
        if (frmMain* m = mainWindow())
            m->runCommand(Command::OtherSite);
    });
    // The help scope lasts for the whole body, so every dialog and box of mnuOpen_Click opens the
    // plot's Open topic.
    on("mnuOpen", [] {
        // The main window's command, whose dialog and boxes belong to this
        // window's Open Saved Analysis.
        const Prompt::HelpScope help(HelpTopics::number(HelpTopic::PlotOpen));
        if (frmMain* m = mainWindow())
            m->mnuOpen_Click();
    });
    // The slots are called by name through Qt's meta-object system. A name that frmMain cannot
    // invoke makes invokeMethod return false, and nothing happens.
    for (const auto& [name, slot] :
        {std::pair {"mnuWebHome", "mnuWebHome_Click"}, std::pair {"mnuWebFAQs", "mnuWebFAQs_Click"},
            std::pair {"mnuWebNews", "mnuWebNews_Click"},
            std::pair {"mnuWebMaker", "mnuWebMaker_Click"}})
        on(name, [method = slot] {
            if (frmMain* m = mainWindow())
                QMetaObject::invokeMethod(m, method);
        });
    on("mnuSupport", [] { ShowAbout(true); });
    on("mnuInformation", [] { ShowAbout(false); });
    // Each item asks the dispatcher for a new plot window of that view, with an empty second
    // argument.
    for (const auto& [name, view] :
        {std::pair {"mnuStiff", "Stiff Pattern"}, std::pair {"mnuTrilinear", "Trilinear Diagram"},
            std::pair {"mnuTimeSeries", "Time Series"},
            std::pair {"mnuScatterPlot", "Scatter Plot"}})
        on(name, [view = QString::fromLatin1(view)] {
            if (frmMain* m = mainWindow())
                MainTravenor::ShowPlotWindow(*m, view, QString());
        });
    on("mnuSave", [this] { mnuSave_Click(); });
    on("mnuSaveAs", [this] { mnuSaveAs_Click(); });
    on("mnuOptions", [this] { mnuOptions_Click(); });
    on("mnuManualOutliers", [this] { mnuManualOutliers_Click(); });
    // Made checkable so that mnuManualOutliers_Click can read the new state: Qt toggles the check
    // before it emits triggered.
    actions.value(QStringLiteral("mnuManualOutliers"))->setCheckable(true);
    if (QMenu* fileMenu = file.menus.value(0))
        connect(fileMenu, &QMenu::aboutToShow, this, [this, items] {
            actions.value(QStringLiteral("mnuSave"))->setEnabled(true);
            actions.value(QStringLiteral("mnuSaveAs"))->setEnabled(true);
            ChildWindowMenus::RefreshRecentFiles(mainWindow(), this, items);
        });

    // The legend's Edit and popup items of the series options.
    on("mnuPopShowRegression", [this] { ToggleRegressionLine(false); });
    // The items ending in "i" belong to the Edit menu and pass true (both lists); their popup
    // twins pass false.
    on("mnuPopShowRegressioni", [this] { ToggleRegressionLine(true); });
    on("mnuPopDates", [this] { SetSeriesDates(false); });
    on("mnuPopDatesi", [this] { SetSeriesDates(true); });
    on("mnuPopSymbol", [this] { SetSeriesSymbol(false); });
    on("mnuPopSymboli", [this] { SetSeriesSymbol(true); });
    on("mnuPopColor", [this] { SetSeriesColour(false); });
    on("mnuPopColori", [this] { SetSeriesColour(true); });
    on("mnuPopPickSamples", [this] { mnuPopPickSamples_Click(); });
    on("mnuPopPickSamplesi", [this] { mnuPopPickSamples_Click(); });
    on("mnuSummary", [this] { mnuSummary_Click(); });
    // These replace any hooks set earlier. The Save As hook is SaveDocumentAs, not
    // mnuSaveAs_Click.
    setPrintHook([this] { mnuPrint_Click(); });
    setSaveHooks([this] { return mnuSave_Click(); }, [this] { return SaveDocumentAs(); });
}

// ---- settings ------------------------------------------------------------------------------

void frmTimeChild::OpenPlotOptions(int tag)
{
    // The dialog edits its own settings; the plot changes only through CallingForm.
    frmEditPlot dialog(Document.PlotInfo, this);
    // Each apply from the dialog runs an "Axes" refresh. That refresh reads nothing from the
    // study, takes the given settings, rescales and redraws, and its result goes back to the
    // dialog.
    dialog.CallingForm = [this](const PlotInfo& settings) {
        return RefreshView(QStringLiteral("Axes"), &settings);
    };
    // The mode is set before exec, so the dialog opens already limited to its pages.
    dialog.Activate(tag);
    dialog.exec();
}

void frmTimeChild::mnuOptions_Click()
{
    // By the header's encoding (page mask + 256 × page code), 263 is mask 7 with page code 1.
    OpenPlotOptions(263);
}

void frmTimeChild::mnuManualOutliers_Click()
{
    QAction* item = actions.value(QStringLiteral("mnuManualOutliers"));
    // isChecked is already the toggled state here.
    Document.PlotInfo.ManualOutliers = item->isChecked();
    // The refresh re-reads every line. Its false result, from the study check or a failed read, is
    // not acted on, and the layout pass runs either way.
    RefreshView(QStringLiteral("Database"));
    Form_Resize();
}

// ---- series options ------------------------------------------------------------------------

QList<QPair<int, int>> frmTimeChild::SelectedLines(bool bothLists) const
{
    // Pairs of (side, 1-based line number), the active list first. Rows past the side's count are
    // dropped, so a list longer than the document never yields a line that does not exist.
    QList<QPair<int, int>> lines;
    const int first = ActiveLegend;
    // For example, with ActiveLegend 1 and bothLists true, side 1 is scanned and then side 0.
    for (int side : bothLists ? QList<int> {first, 1 - first} : QList<int> {first}) {
        QListWidget* list = lstLegend[std::size_t(side)];
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->isSelected()
                && row + 1 <= Document.TimeSeriesCount[std::size_t(side)])
                lines.append({side, row + 1});
    }
    return lines;
}

// The line that seeds a dialog: the active list's current row, else its first selected row. Null
// when there is neither, or when that row has no line in the document.
PlotLine* frmTimeChild::StartLine()
{
    const int side = ActiveLegend;
    QListWidget* list = lstLegend[std::size_t(side)];
    int row = list->currentRow();
    // The row < 0 test in the condition ends the scan at the first selected row.
    if (row < 0)
        for (int r = 0; r < list->count() && row < 0; ++r)
            if (list->item(r)->isSelected())
                row = r;
    if (row < 0 || row + 1 > Document.TimeSeriesCount[std::size_t(side)])
        return nullptr;
    // A pointer into Document, usable only until the document's lines change.
    return &Document.TimeSeriesLines(side, row + 1);
}

void frmTimeChild::ToggleRegressionLine(bool bothLists)
{
    const int side = ActiveLegend;
    // CurrentLine is 1-based; 0 means that no line is current.
    const int current = CurrentLine[std::size_t(side)];
    if (current < 1 || current > Document.TimeSeriesCount[std::size_t(side)])
        return;
    PlotLine& line = Document.TimeSeriesLines(side, current);
    // The current line flips, and its new state is copied to every selected line, so a mixed
    // selection ends uniform. For example, if the current line was shown and two lines are
    // selected (one shown, one hidden), both end up hidden.
    line.ShowRegressionLine = !line.ShowRegressionLine;
    const bool shown = line.ShowRegressionLine;
    // Both check items show the same state, whichever of them was used.
    for (const char* name : {"mnuPopShowRegression", "mnuPopShowRegressioni"})
        if (QAction* a = actions.value(QLatin1String(name)))
            a->setChecked(shown);
    for (const auto& [s, n] : SelectedLines(bothLists))
        Document.TimeSeriesLines(s, n).ShowRegressionLine = shown;
    Form_Paint();
}

void frmTimeChild::SetSeriesDates(bool bothLists)
{
    // The study check runs and nothing follows it; its result is ignored.
    Q_UNUSED(bothLists);
    // The study check's boxes open the window's page of the series' dates.
    const Prompt::HelpScope help(HelpTopics::number(HelpTopic::PlotSetDates));
    // The date step of this program selects nothing, so the command ends
    // after the study check.
    CheckSite(QStringLiteral("date selection"));
}

void frmTimeChild::SetSeriesSymbol(bool bothLists)
{
    const PlotLine* start = StartLine();
    if (!start)
        return;
    std::optional<qint16> chosen;
    // The chooser returns nullopt for Cancel, the same outcome as a cancelled dialog.
    if (g_symbolChooser) {
        chosen = g_symbolChooser(start->Symbol);
    } else {
        frmSymbols dialog(this);
        dialog.InitialSymbol = start->Symbol;
        dialog.exec();
        // UserSelection is taken only when the dialog was not cancelled.
        if (!dialog.Cancelled)
            chosen = dialog.UserSelection;
    }
    if (!chosen)
        return;
    // The start line gives only the initial symbol; the choice goes to every selected line.
    for (const auto& [s, n] : SelectedLines(bothLists))
        Document.TimeSeriesLines(s, n).Symbol = *chosen;
    Form_Paint();
    // Both strips are refreshed because bothLists can change lines on either side.
    RefreshStrip(0);
    RefreshStrip(1);
}

void frmTimeChild::SetSeriesColour(bool bothLists)
{
    // Unlike SetSeriesSymbol, the redraw and both strip refreshes below run even with no start
    // line or after Cancel.
    if (const PlotLine* start = StartLine()) {
        const Prompt::HelpScope help(HelpTopics::number(HelpTopic::PlotSeriesColour));
        // The line's colour is converted to a QColor for the prompt and back for the document.
        const Prompt::ColourChoice choice
            = Prompt::colour(QStringLiteral("Color"), Surface::toQColor(start->Colour));
        if (choice.accepted)
            for (const auto& [s, n] : SelectedLines(bothLists))
                Document.TimeSeriesLines(s, n).Colour = Surface::fromQColor(choice.colour);
    }
    Form_Paint();
    RefreshStrip(0);
    RefreshStrip(1);
}

// ---- record picker views -------------------------------------------------------------------

void frmTimeChild::mnuSummary_Click()
{
    // Apply runs only after OK and only when the table has at least one row.
    MemoryRecordset table = RegressionSummary::Build(Document);
    if (!g_recordPicker)
        return;
    if (g_recordPicker(table, RegressionSummary::Caption(windowTitle()),
            RegressionSummary::Instructions(), RegressionSummary::HelpContext)
        && !table.rows.isEmpty()) {
        RegressionSummary::Apply(table, Document);
        Form_Paint();
    }
}

void frmTimeChild::mnuPopPickSamples_Click()
{
    // Its box (a series without data) opens the window's page of the samples.
    const Prompt::HelpScope help(HelpTopics::number(SampleView::HelpContext));
    const int side = ActiveLegend;
    const int current = CurrentLine[std::size_t(side)];
    if (current >= 1 && current <= Document.TimeSeriesCount[std::size_t(side)]) {
        PlotLine& series = Document.TimeSeriesLines(side, current);
        // The scatter companion is used only on a scatter graph and while the current line is not
        // past ScatterLines.upperBound(); otherwise the view shows the time series alone.
        PlotLine* companion = ScatterGraph() && current <= Document.ScatterLines.upperBound()
            ? &Document.ScatterLines(side, current)
            : nullptr;
        // nullopt means the series has no data points, which gives the message below instead of
        // the picker.
        std::optional<MemoryRecordset> table = SampleView::Build(series, companion);
        if (!table) {
            Prompt::show({QStringLiteral("View Samples"),
                QStringLiteral("There are no data points to view!"), Prompt::Icon::None,
                Prompt::Buttons::Ok});
        } else if (g_recordPicker
            && g_recordPicker(*table, windowTitle(), SampleView::Instructions(series, companion),
                SampleView::HelpContext)) {
            // Edits made in the table are written back to the series and, when there is one, its
            // companion.
            SampleView::WriteBack(*table, series, companion);
        }
    }
    // The "Dates" refresh and the layout pass run on every path, including no current line, the
    // empty-data message and Cancel.
    RefreshView(QStringLiteral("Dates"));
    Form_Resize();
}

// ---- printing ------------------------------------------------------------------------------

void frmTimeChild::mnuPageLayout_Click()
{
    // The refusal without a printer opens the page of the margins, the one
    // page of the dialog this window offers.
    const Prompt::HelpScope help(HelpTopics::number(HelpTopic::PageLayoutMargins));
    // Without a printer the dialog does not open and no options are loaded.
    if (!PrinterRefusal::HasPrinter(PrinterRefusal::Command::PageLayout))
        return;
    PrintOptions options;
    options.load(0);
    // The plot prints within the margins, so the dialog offers its Margins
    // page alone and opens on it. Its captions follow the result window last
    // active.
    constexpr int marginsOnly = (1 << frmLayout::MarginsTab) | ((frmLayout::MarginsTab + 1) << 8);
    // The sort order is read when the dialog opens, from this window's area or else from the
    // stored order.
    frmLayout dialog(options, lastResultSortOrder(this), marginsOnly, mainWindow());
    dialog.exec();
}

void frmTimeChild::mnuPrint_Click()
{
    // The program stays open until the print and its messages are done.
    const CloseHold printing;
    // Its Print to File dialog and messages open the window's page of printing.
    const Prompt::HelpScope help(HelpTopics::number(HelpTopic::PlotPrint));
    if (!PrinterRefusal::HasPrinter(PrinterRefusal::Command::PrintShown))
        return;
    PrintOptions options;
    options.load(0);
    PrintDevice& printer = Print::Printer();
    // Orientation 2 takes the landscape margins; any other value takes the portrait margins.
    const PageMargins margins
        = printer.orientation() == 2 ? options.landscapeMargins() : options.portraitMargins();
    QString error;
    // A failure whose error text is empty shows no message.
    if (!PlotPrinting::PrintPlot(Document, printer, margins, &error) && !error.isEmpty())
        Prompt::show(
            {MainTravenor::ApplicationTitle, QStringLiteral("The plot was not printed.\n") + error,
                Prompt::Icon::Exclamation, Prompt::Buttons::Ok});
}
