// frmTableChild: the result-table window.
#include "frmTableChild.h"

#include "AppGlobals.h"
#include "Command.h"
#include "HelpService.h"
#include "INISettings.h"
#include "MainPlot.h"
#include "MainTable.h"
#include "MainTravenor.h"
#include "MenuTable.h"
#include "Prompt.h"
#include "ResultTableDatabase.h"
#include "ResultTableModel.h"
#include "TableDisplayOptions.h"
#include "TableGridView.h"
#include "TableTextPanel.h"
#include "Twips.h"
#include "clsMRU.h"
#include "clsMRU_Menu.h"
#include "frmGotoTable.h"
#include "frmMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFontMetricsF>
#include <QFrame>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

constexpr bool H = true;  // hidden / disabled
constexpr bool V = false; // visible / enabled

// Page Layout, Print and Print Current Table stay disabled until table
// printing is built; hidden items are never shown.
const MenuEntry menuTable[] = {
    {1, "mnuFile", "&File", "", V, V, 11000},
    {2, "mnuNewTravenorSite", nullptr, "Ctrl+N", V, V, 11700, Command::NewStudy},
    {2, "mnuOpenTravenorSite", nullptr, "Ctrl+O", V, V, 11750, Command::OpenStudy},
    {2, "mnuClose", "&Close", "", V, V, 11600},
    {2, "mnuOpen", "&Open", "", H, H, 11105},
    {2, "mnuSep4", "-", "", V, V, 0},
    {2, "mnuPageLayout", nullptr, "", V, H, 21600, Command::PageLayout},
    {2, "mnuPrintSetup", nullptr, "", V, V, 21700, Command::PrintSetup},
    {2, "mnuPrint", "&Print...\tCtrl+P", "", V, H, 11160},
    {2, "mnuPrintCurrent", "Print Cu&rrent Table\tShift+Ctrl+P", "", V, H, 11170},
    {2, "mnuSep10", "-", "", H, V, 0},
    {2, "mnuMRU", "MRU", "", H, H, 0},
    {2, "mnuSep9", "-", "", V, V, 0},
    {2, "mnuExit", "E&xit", "", V, V, 11900},
    {1, "mnuDatabase", "&Database", "", V, V, 13000},
    {2, "mnuMergeSampleData", nullptr, "Ctrl+M", V, V, 13500, Command::MergeSampleData},
    {2, "mnuSep12", "-", "", V, V, 0},
    {2, "mnuEditDatabase", nullptr, "Ctrl+E", V, V, 13100, Command::EditDatabase},
    {2, "mnuEditLog", nullptr, "", H, H, 0, Command::ViewEditLog},
    {2, "mnuExportDatabase", nullptr, "", V, V, 13800, Command::ExportDatabase},
    {2, "mnuDeleteDBRecords", nullptr, "", V, V, 13750, Command::DeleteDBRecords},
    {2, "mnuSetUnits", nullptr, "", H, H, 13400, Command::SetUnits},
    {2, "mnuCapitalize", nullptr, "", H, H, 13600, Command::Capitalize},
    {2, "mnuDefineAggregates", nullptr, "", H, H, 13700, Command::DefineAggregates},
    {2, "mnuAliasConstituents", nullptr, "", H, H, 13200, Command::AliasConstituents},
    {2, "mnuAliasSamplePoints", nullptr, "", H, H, 13250, Command::AliasSamplePoints},
    {2, "mnuSep13", "-", "", V, V, 0},
    {2, "mnuDatabaseProperties", nullptr, "", V, V, 11800, Command::DatabaseProperties},
    {1, "mnuSettings", "&Settings", "", V, V, 12000},
    {2, "mnuIonInfo", nullptr, "", H, H, 12100, Command::IonInformation},
    {2, "mnuIons", "&Select Ions for New Analyses...", "", H, H, 12200},
    {2, "mnuStatOps", nullptr, "", V, V, 12300, Command::StatOps},
    {2, "mnuSep14", "-", "", V, V, 0},
    {2, "mnuSelectAE", nullptr, "", V, V, 12400, Command::SelectAE},
    {2, "mnuSelectBackgroundDrug", nullptr, "", V, V, 12500, Command::SelectBackgroundDrug},
    {2, "mnuSelectComparatorDrug", nullptr, "", V, V, 12600, Command::SelectComparatorDrug},
    {2, "mnuSelectIntraDrug", nullptr, "", V, V, 12700, Command::SelectIntraDrug},
    {2, "mnuSep15", "-", "", V, V, 0},
    {2, "mnuSetTime", nullptr, "", V, V, 5100, Command::SetTime},
    {2, "mnuUnitConv", nullptr, "", H, H, 12350, Command::UnitEquivalences},
    {2, "mnuDefineAggregatesSettings", nullptr, "", H, H, 13700, Command::DefineAggregates},
    {2, "mnuExportDatabaseSettings", "E&xport Database Records...", "", H, H, 13800},
    {1, "mnuAnalysis", "&Analysis", "", V, V, 18000},
    {2, "mnuInter", nullptr, "Ctrl+R", V, V, 18100, Command::RunInter},
    {2, "mnuViewInterGraphs", nullptr, "", V, V, 18300, Command::ViewInterGraphs},
    {2, "mnuViewInterTables", nullptr, "", V, V, 18400, Command::ViewInterTables},
    {2, "mnuSep2", "-", "", V, V, 0},
    {2, "mnuIntra", nullptr, "Ctrl+A", V, V, 18200, Command::RunIntra},
    {2, "mnuViewIntraGraphs", nullptr, "", V, V, 18500, Command::ViewIntraGraphs},
    {2, "mnuViewIntraTables", nullptr, "", V, V, 18600, Command::ViewIntraTables},
    {1, "mnuDisplay", "Dis&play", "", V, V, 15000},
    {2, "mnuFont", "Se&t Font...", "", V, V, 15700},
    {2, "mnuFooters", "&Display Footers", "", V, V, 15710},
    {2, "mnuDispColor", "Display in &Color", "", V, V, 15720},
    {2, "mnuLockCol", "&Lock First Column", "", V, V, 15730},
    {2, "mnuSep5", "-", "", V, V, 0},
    {2, "mnuForward", "&Forward", "Ctrl+F", V, V, 15740},
    {2, "mnuBack", "&Back", "Ctrl+B", V, V, 15750},
    {2, "mnuNextMajor", "&Next Drug", "Ctrl+X", H, H, 15520},
    {2, "mnuPreviousMajor", "&Previous Drug", "Ctrl+V", H, H, 15530},
    {2, "mnuSep6", "-", "", V, V, 0},
    {2, "mnuGoto", "&Go To...", "Ctrl+G", V, V, 15760},
    {1, "mnuWindow", "&Window", "", V, V, 16000},
    {2, "mnuCascade", "&Cascade", "", V, V, 16100},
    {2, "mnuTile", "&Tile", "", V, V, 16200},
    {2, "mnuArrange", "&Arrange Icons", "", H, H, 16300},
    {1, "mnuHelp", "&Help", "", V, V, 17000},
    {2, "mnuContents", "&Contents", "", V, V, 17100},
    {2, "mnuHelpSearch", "Search for &Help On...", "Ctrl+H", H, H, 17200},
    {2, "mnuHowToUseHelp", "How to &Use Help", "", H, H, 17400},
    {2, "mnuSep1", "-", "", V, V, 0},
    {2, "mnuOverview", "Vigitrax &Overview", "", V, V, 17500},
    {2, "mnuStartGuidePDF", "&Getting Started Guide", "", V, V, 17800},
    {2, "mnuShortcuts", "&Shortcuts", "", H, H, 17300},
    {2, "mnuSep3", "-", "", H, V, 0},
    {2, "mnuWeb", "Corvessa Travenor on the &Web", "", H, H, 17900},
    {2, "mnuSep7", "-", "", H, V, 0},
    {2, "mnuSupport", "&About Vigitrax", "", V, V, 17600},
    {2, "mnuInformation", "System &Information", "", H, H, 17700},
};

const QString InterCaption = QStringLiteral("Inter-Drug Tables");
const QString IntraCaption = QStringLiteral("Intra-Drug Table");

// Minimum window size in twips: a window narrower or lower than the snap
// limits is widened or heightened to it.
constexpr double SnapWidth = 5000;
constexpr double MinimumWidth = 6000;
constexpr double MinimumHeight = 3740;

QFont PanelFont(bool bold)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

} // namespace

frmTableChild::frmTableChild(frmMain* mainWindow, QWidget* parent)
    : QWidget(parent), main(mainWindow), model(new ResultTableModel(this))
{
    setObjectName(QStringLiteral("frmTableChild"));
    setProperty("Tag", QStringLiteral("MDIChildTable"));
    setAttribute(Qt::WA_DeleteOnClose);

    picHeader = new TableTextPanel(this);
    picHeader->setObjectName(QStringLiteral("picHeader"));
    picHeader->setFont(PanelFont(true));
    pnlGrid = new QFrame(this);
    pnlGrid->setObjectName(QStringLiteral("pnlGrid"));
    fpsView = new TableGridView(pnlGrid);
    fpsView->setObjectName(QStringLiteral("fpsView"));
    fpsView->setModel(model);
    auto* gridLayout = new QVBoxLayout(pnlGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(fpsView);
    pnlFooter = new QFrame(this);
    pnlFooter->setObjectName(QStringLiteral("pnlFooter"));
    pnlFooter->setFrameShape(QFrame::StyledPanel);
    picFooter = new TableTextPanel(pnlFooter);
    picFooter->setObjectName(QStringLiteral("picFooter"));
    picFooter->setFont(PanelFont(false));
    auto* footerLayout = new QVBoxLayout(pnlFooter);
    const int inset = Twips::toPixelsX(60);
    footerLayout->setContentsMargins(inset, inset, inset, inset);
    footerLayout->addWidget(picFooter);
    picScroll = new QWidget(this);
    picScroll->setObjectName(QStringLiteral("picScroll"));
    scrPos = new QScrollBar(Qt::Horizontal, picScroll);
    scrPos->setObjectName(QStringLiteral("scrPos"));
    scrPos->setPageStep(1);
    auto* scrollLayout = new QVBoxLayout(picScroll);
    scrollLayout->setContentsMargins(0, 0, 0, 0);
    scrollLayout->addWidget(scrPos);

    auto* layout = new QVBoxLayout(this);
    const int edge = Twips::toPixelsX(45);
    layout->setContentsMargins(edge, edge, edge, 0);
    layout->setSpacing(0);
    layout->addWidget(picHeader);
    layout->addWidget(pnlGrid, 1);
    layout->addSpacing(edge);
    layout->addWidget(pnlFooter);
    layout->addSpacing(edge);
    layout->addWidget(picScroll);

    buildMenus();
    connectMenus();

    // Load: the options, the database, its tables, the font, the selector.
    TableDisplayOptions& options = TableDisplayOptions::instance();
    options.Read();
    item(QStringLiteral("mnuFooters"))->setChecked(options.ShowTableFooters());
    item(QStringLiteral("mnuDispColor"))->setChecked(options.ShowTableColours());
    item(QStringLiteral("mnuLockCol"))->setChecked(options.LockFirstColumn());
    model->setShowColours(options.ShowTableColours());
    strDatabaseFile = MainTable::TableDatabaseName();
    SetDisplayFont(options.TableFontName(), options.TableFontSize());
    Refresh_Table();
    refreshRecentFiles();

    connect(scrPos, &QScrollBar::valueChanged, this, &frmTableChild::scrPos_Change);
    connect(&options, &TableDisplayOptions::footersChanged, this, [this] {
        item(QStringLiteral("mnuFooters"))
            ->setChecked(TableDisplayOptions::instance().ShowTableFooters());
        layOutPanels();
    });
    connect(&options, &TableDisplayOptions::coloursChanged, this, [this] {
        const bool on = TableDisplayOptions::instance().ShowTableColours();
        item(QStringLiteral("mnuDispColor"))->setChecked(on);
        model->setShowColours(on);
        layOutPanels();
    });
    connect(&options, &TableDisplayOptions::lockChanged, this, [this] {
        item(QStringLiteral("mnuLockCol"))
            ->setChecked(TableDisplayOptions::instance().LockFirstColumn());
        applyLock();
    });
    connect(&options, &TableDisplayOptions::fontChanged, this, [this] {
        const TableDisplayOptions& o = TableDisplayOptions::instance();
        SetDisplayFont(o.TableFontName(), o.TableFontSize());
    });
    if (main)
        connect(main->mdiArea(), &QMdiArea::subWindowActivated, this, &frmTableChild::activated);
}

frmTableChild::~frmTableChild() = default;

QSize frmTableChild::sizeHint() const
{
    return Twips::toPixels(9000, 6000);
}

QAction* frmTableChild::item(const QString& name) const
{
    return items.value(name);
}

void frmTableChild::buildMenus()
{
    MenuTableBuild built = MenuTable::Build(this, menuTable);
    menus = built.menus;
    items = built.items;
    for (const char* name : {"mnuFooters", "mnuDispColor", "mnuLockCol"})
        item(QString::fromLatin1(name))->setCheckable(true);
}

void frmTableChild::connectMenus()
{
    const auto on = [this](const char* name, auto receiver, auto slot) {
        connect(item(QString::fromLatin1(name)), &QAction::triggered, receiver, slot);
    };
    const auto menu
        = [this](const char* name) { return findChild<QMenu*>(QString::fromLatin1(name)); };
    connect(menu("mnuFile"), &QMenu::aboutToShow, this, &frmTableChild::mnuFile_Click);
    connect(menu("mnuDatabase"), &QMenu::aboutToShow, this, &frmTableChild::mnuDatabase_Click);
    connect(menu("mnuSettings"), &QMenu::aboutToShow, this, &frmTableChild::mnuDatabase_Click);
    connect(menu("mnuAnalysis"), &QMenu::aboutToShow, this, &frmTableChild::mnuAnalysis_Click);
    connect(menu("mnuDisplay"), &QMenu::aboutToShow, this, &frmTableChild::mnuDisplay_Click);
    connect(menu("mnuWindow"), &QMenu::aboutToShow, this, &frmTableChild::mnuWindow_Click);
    connect(menu("mnuHelp"), &QMenu::aboutToShow, this, &frmTableChild::mnuHelp_Click);
    connect(menu("mnuFile"), &QMenu::triggered, this, [this](QAction* action) {
        if (action->objectName() == QLatin1String("mnuMRU"))
            mnuMRU_Click(action->property("Index").toInt());
    });

    // This window's own commands.
    on("mnuClose", this, &frmTableChild::mnuClose_Click);
    on("mnuInter", this, &frmTableChild::mnuInter_Click);
    on("mnuIntra", this, &frmTableChild::mnuIntra_Click);
    on("mnuFont", this, &frmTableChild::mnuFont_Click);
    on("mnuFooters", this, &frmTableChild::mnuFooters_Click);
    on("mnuDispColor", this, &frmTableChild::mnuDispColor_Click);
    on("mnuLockCol", this, &frmTableChild::mnuLockCol_Click);
    on("mnuForward", this, &frmTableChild::mnuForward_Click);
    on("mnuBack", this, &frmTableChild::mnuBack_Click);
    on("mnuGoto", this, &frmTableChild::mnuGoto_Click);
    if (!main)
        return;

    // The main window's handlers.
    on("mnuNewTravenorSite", main, [this] {
        main->mnuNewTravenorSite_Click();
        refreshRecentFiles();
    });
    on("mnuOpenTravenorSite", main, [this] {
        main->mnuOpenTravenorSite_Click();
        refreshRecentFiles();
    });
    on("mnuPrintSetup", main, &frmMain::mnuPrintSetup_Click);
    on("mnuExit", main, &frmMain::mnuExit_Click);
    on("mnuMergeSampleData", main, &frmMain::mnuMergeSampleData_Click);
    on("mnuEditDatabase", main, &frmMain::mnuEditDatabase_Click);
    on("mnuExportDatabase", main, &frmMain::mnuExportDatabase_Click);
    on("mnuDeleteDBRecords", main, &frmMain::mnuDeleteDBRecords_Click);
    on("mnuDatabaseProperties", main, &frmMain::mnuDatabaseProperties_Click);
    on("mnuStatOps", main, &frmMain::mnuStatOps_Click);
    on("mnuSelectAE", main, &frmMain::mnuSelectAE_Click);
    on("mnuSelectBackgroundDrug", main, &frmMain::mnuSelectBackgroundDrug_Click);
    on("mnuSelectComparatorDrug", main, &frmMain::mnuSelectComparatorDrug_Click);
    on("mnuSelectIntraDrug", main, &frmMain::mnuSelectIntraDrug_Click);
    on("mnuSetTime", main, &frmMain::mnuSetTime_Click);
    on("mnuViewInterGraphs", main, &frmMain::mnuViewInterGraphs_Click);
    on("mnuViewInterTables", main, &frmMain::mnuViewInterTables_Click);
    on("mnuViewIntraGraphs", main, &frmMain::mnuViewIntraGraphs_Click);
    on("mnuViewIntraTables", main, &frmMain::mnuViewIntraTables_Click);
    on("mnuCascade", main, [this] { main->Arrange(0); });
    on("mnuTile", main, [this] { main->Arrange(1); });
    on("mnuArrange", main, [this] { main->Arrange(3); });
    on("mnuContents", main, &frmMain::mnuContents_Click);
    on("mnuOverview", main, &frmMain::mnuOverview_Click);
    on("mnuStartGuidePDF", main, &frmMain::mnuStartGuidePDF_Click);
    on("mnuSupport", main, &frmMain::mnuSupport_Click);
}

// ---- loading, refreshing, showing a table -------------------------------

void frmTableChild::Refresh_Table()
{
    const QString path = QDir(AppGlobals::UserDataFolder()).filePath(strDatabaseFile);
    if (!model->openDatabase(path))
        model->closeDatabase();
    strTableNames = model->tableNames();
    if (strTableNames.isEmpty())
        strTableNames << QString();
    // The selector keeps its table; past the end of a shorter list it goes to
    // the last table.
    const QSignalBlocker quiet(scrPos);
    scrPos->setRange(0, int(strTableNames.size()) - 1);
    QString version;
    int order = 0;
    if (ResultTableDatabase::ReadResultFileStamp(path, QStringLiteral("mdb"), version, order))
        sortOrder = order;
    strRecordSource.clear();
    publish();
    showCurrentTable();
}

int frmTableChild::currentTable() const
{
    return scrPos->value();
}

void frmTableChild::scrPos_Change()
{
    showCurrentTable();
}

// The paint of the window: binds the selected table when it changed, applies
// a changed font, and lays the panels out.
void frmTableChild::showCurrentTable()
{
    if (boolRunning)
        return;
    const QString name = strTableNames.value(scrPos->value());
    if (name.trimmed().isEmpty()) {
        model->setTable(QString());
        strRecordSource.clear();
        layOutPanels();
        return;
    }
    const bool changed = name.compare(strRecordSource, Qt::CaseInsensitive) != 0;
    if (changed) {
        strRecordSource = name;
        model->setTable(name);
        fpsView->setColumnHidden(0, true);
    }
    const TableDisplayOptions& options = TableDisplayOptions::instance();
    if (changed || options.TableFontName().compare(strAppliedFont, Qt::CaseInsensitive) != 0
        || options.TableFontSize() != sngAppliedSize)
        SetDisplayFont(options.TableFontName(), options.TableFontSize());
    applyLock();
    layOutPanels();
}

int frmTableChild::DisplayTitles(bool display, bool footerflag)
{
    TableTextPanel* panel = footerflag ? picFooter : picHeader;
    const QStringList texts = footerflag ? model->footnotes() : model->titleLines();
    // The footnote panel sits inside its frame, as wide as the title panel.
    const int width = footerflag
        ? picHeader->width() - 2 * Twips::toPixelsX(60) - 2 * pnlFooter->frameWidth()
        : picHeader->width();
    const bool colours = TableDisplayOptions::instance().ShowTableColours();
    const int height = panel->layOut(texts, footerflag, width, colours);
    if (display)
        panel->update();
    return height;
}

void frmTableChild::layOutPanels()
{
    picHeader->setFixedHeight(DisplayTitles(true, false));
    const bool footers = TableDisplayOptions::instance().ShowTableFooters();
    pnlFooter->setVisible(footers);
    if (footers) {
        const int inset = Twips::toPixelsY(60);
        pnlFooter->setFixedHeight(DisplayTitles(true, true) + 2 * inset + 2);
    }
}

void frmTableChild::SetDisplayFont(const QString& fontName, double fontSize)
{
    // A font the system lacks is substituted by the font system; the setting
    // keeps the name asked for.
    QFont font(fontName);
    font.setPointSizeF(fontSize);
    fpsView->setFont(font);
    fpsView->horizontalHeader()->setFont(font);
    fpsView->verticalHeader()->setFont(font);
    pnlGrid->setFont(font);
    const QFontMetrics metrics(font);
    fpsView->setUniformRowHeight(metrics.height() + 4);
    fitColumns();
    applyLock();
    strAppliedFont = fontName;
    sngAppliedSize = fontSize;
}

// Column widths from the widest cell the conversion noted and the heading,
// never from the cells themselves: the widest cell text x 1.1, at least the
// heading x 1.25. The row numbers take the row count's width x 1.25.
void frmTableChild::fitColumns()
{
    const QFontMetricsF metrics(fpsView->font());
    const double padding
        = 2 * fpsView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, fpsView) + 6;
    for (int c = 1; c <= model->tableColumnCount(); ++c) {
        const double cell = metrics.horizontalAdvance(model->longest(c).trimmed()) * 1.1;
        const double heading = metrics.horizontalAdvance(model->heading(c)) * 1.25;
        fpsView->setColumnWidth(c, int(std::ceil(std::max(cell, heading) + padding)));
    }
    const QString rows = QString::number(model->rowCount());
    fpsView->verticalHeader()->setFixedWidth(
        int(std::ceil(metrics.horizontalAdvance(rows) * 1.25 + padding)));
}

void frmTableChild::applyLock()
{
    const bool lock = TableDisplayOptions::instance().LockFirstColumn();
    fpsView->setLockedColumn(lock && model->columnCount() > 1 ? 1 : -1);
}

void frmTableChild::publish()
{
    QMdiSubWindow* mine = qobject_cast<QMdiSubWindow*>(parentWidget());
    const bool active = !main || !mine || main->mdiArea()->activeSubWindow() == mine;
    if (boolRunning || !active)
        return;
    MainTable::SetTableDatabase(model->isOpen() ? model->databasePath() : QString());
    MainTable::SetTableDatabaseName(strDatabaseFile);
    MainPlot::SetActiveSortOrder(sortOrder);
}

void frmTableChild::activated(QMdiSubWindow* window)
{
    if (window && window == parentWidget())
        publish();
}

// ---- window events ------------------------------------------------------

void frmTableChild::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A window made too small in its normal state snaps to the least size.
    QWidget* frame = parentWidget() ? parentWidget() : this;
    const bool normal = !(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
    const int snapWidth = Twips::toPixelsX(SnapWidth) - 1;
    const int snapHeight = Twips::toPixelsY(MinimumHeight) - 1;
    if (normal && (frame->width() < snapWidth || frame->height() < snapHeight)) {
        const int width
            = frame->width() < snapWidth ? Twips::toPixelsX(MinimumWidth) : frame->width();
        const int height
            = frame->height() < snapHeight ? Twips::toPixelsY(MinimumHeight) : frame->height();
        frame->resize(width, height);
        return;
    }
    layOutPanels();
}

void frmTableChild::closeEvent(QCloseEvent* event)
{
    QWidget* frame = parentWidget() ? parentWidget() : this;
    if (!(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        const QRect r = frame->geometry();
        INISettings::SaveINISetting(QStringLiteral("Plots"), QStringLiteral("Position"),
            QStringLiteral("%1,%2,%3,%4")
                .arg(std::lround(Twips::fromPixelsX(r.x())))
                .arg(std::lround(Twips::fromPixelsY(r.y())))
                .arg(std::lround(Twips::fromPixelsX(r.width())))
                .arg(std::lround(Twips::fromPixelsY(r.height()))));
    }
    if (model->isOpen() && MainTable::TableDatabase() == model->databasePath())
        MainTable::SetTableDatabase(QString());
    model->closeDatabase();
    event->accept();
}

// ---- menus --------------------------------------------------------------

void frmTableChild::mnuFile_Click()
{
    if (!main)
        return;
    for (const char* name : {"mnuNewTravenorSite", "mnuOpenTravenorSite", "mnuPrintSetup"}) {
        const QString n = QString::fromLatin1(name);
        if (QAction* own = main->findChild<QAction*>(n))
            item(n)->setEnabled(own->isEnabled());
    }
}

void frmTableChild::mnuDatabase_Click()
{
    if (main)
        main->SetDatabaseMenu(this);
}

void frmTableChild::mnuAnalysis_Click()
{
    if (main)
        main->SetAnalysisMenu(this);
    const QString caption = windowTitle();
    if (caption.compare(InterCaption, Qt::CaseInsensitive) == 0)
        item(QStringLiteral("mnuViewInterTables"))->setEnabled(false);
    if (caption.compare(IntraCaption, Qt::CaseInsensitive) == 0)
        item(QStringLiteral("mnuViewIntraTables"))->setEnabled(false);
}

void frmTableChild::mnuDisplay_Click()
{
    const bool forward = scrPos->value() < scrPos->maximum();
    const bool back = scrPos->value() > scrPos->minimum();
    item(QStringLiteral("mnuForward"))->setEnabled(forward);
    item(QStringLiteral("mnuBack"))->setEnabled(back);
    item(QStringLiteral("mnuGoto"))->setEnabled(forward || back);
}

void frmTableChild::mnuWindow_Click()
{
    if (main)
        main->ListChildWindows(findChild<QMenu*>(QStringLiteral("mnuWindow")));
}

void frmTableChild::mnuHelp_Click()
{
    item(QStringLiteral("mnuOverview"))
        ->setText(MainTravenor::ApplicationTitle + QStringLiteral(" &Overview"));
}

void frmTableChild::refreshRecentFiles()
{
    const clsMRU* recent = main ? main->MRU() : nullptr;
    const int count = recent ? recent->Count() : 0;
    item(QStringLiteral("mnuSep10"))->setVisible(count >= 1);
    if (recent)
        clsMRU_Menu::SetMenuForMRU(*recent, this);
}

void frmTableChild::mnuMRU_Click(int Index)
{
    if (!main || !main->MRU())
        return;
    main->OpenTravenorSite(main->MRU()->ITEM(Index + 1), Index + 1);
    refreshRecentFiles();
}

void frmTableChild::mnuClose_Click()
{
    if (QMdiSubWindow* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

void frmTableChild::mnuForward_Click()
{
    if (scrPos->value() < scrPos->maximum())
        scrPos->setValue(scrPos->value() + 1);
}

void frmTableChild::mnuBack_Click()
{
    if (scrPos->value() > scrPos->minimum())
        scrPos->setValue(scrPos->value() - 1);
}

void frmTableChild::mnuGoto_Click()
{
    publish();
    MainTable::SetGotoTableIndex(scrPos->value());
    {
        frmGotoTable dialog(this);
        dialog.exec();
    }
    // The dialog lists the database as it is now; an index past this
    // window's list goes to its last table.
    const int chosen = std::clamp(MainTable::GotoTableIndex(), 0, scrPos->maximum());
    if (chosen != scrPos->value())
        scrPos->setValue(chosen);
}

void frmTableChild::mnuFooters_Click()
{
    TableDisplayOptions::instance().setShowTableFooters(
        item(QStringLiteral("mnuFooters"))->isChecked());
}

void frmTableChild::mnuDispColor_Click()
{
    TableDisplayOptions::instance().setShowTableColours(
        item(QStringLiteral("mnuDispColor"))->isChecked());
}

void frmTableChild::mnuLockCol_Click()
{
    TableDisplayOptions::instance().setLockFirstColumn(
        item(QStringLiteral("mnuLockCol"))->isChecked());
}

void frmTableChild::mnuFont_Click()
{
    TableDisplayOptions& options = TableDisplayOptions::instance();
    QFont initial(options.TableFontName());
    initial.setPointSizeF(options.TableFontSize());
    const Prompt::FontChoice choice = Prompt::font(QStringLiteral("Set Font"), initial);
    if (!choice.accepted)
        return;
    options.setTableFont(choice.font.family(), choice.font.pointSizeF());
}

void frmTableChild::mnuInter_Click()
{
    RunAnalysisFromTable(true);
}

void frmTableChild::mnuIntra_Click()
{
    RunAnalysisFromTable(false);
}

// A run of this window's own kind rebuilds its database: the window keeps out
// of the run's way (closed database, marked running, so the run keeps it
// open) and shows the new tables afterwards.
void frmTableChild::RunAnalysisFromTable(bool Inter)
{
    const QString target = Inter ? InterCaption : IntraCaption;
    const bool mine = windowTitle().compare(target, Qt::CaseInsensitive) == 0;
    if (mine) {
        boolRunning = true;
        if (MainTable::TableDatabase() == model->databasePath())
            MainTable::SetTableDatabase(QString());
        model->closeDatabase();
    }
    if (main)
        Inter ? main->mnuInter_Click() : main->mnuIntra_Click();
    boolRunning = false;
    if (!mine)
        return;
    // A successful run has re-opened this window's database; after a failed
    // one the window shows what the working folder holds now.
    if (!model->isOpen()) {
        Refresh_Table();
        return;
    }
    publish();
    showCurrentTable();
}
