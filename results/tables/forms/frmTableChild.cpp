// frmTableChild: the result-table window.
#include "results/tables/forms/frmTableChild.h"

#include "app/CloseHold.h"
#include "app/Command.h"
#include "app/File.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/ResultOwner.h"
#include "app/clsMRU.h"
#include "app/forms/ChildWindowMenus.h"
#include "app/forms/HelpService.h"
#include "app/forms/MenuTable.h"
#include "app/forms/PrintKeys.h"
#include "app/forms/Twips.h"
#include "app/forms/WindowHook.h"
#include "app/forms/clsMRU_Menu.h"
#include "app/forms/frmMain.h"
#include "platform/Prompt.h"
#include "results/tables/ColumnWidthScan.h"
#include "results/tables/ResultTableDatabase.h"
#include "results/tables/ResultTableModel.h"
#include "results/tables/TableDisplayOptions.h"
#include "results/tables/forms/TableGridView.h"
#include "results/tables/forms/TableTextPanel.h"
#include "results/tables/forms/frmGotoTable.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFontMetricsF>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

using enum Visibility;
using enum Availability;

// The table window's own menu; the others are the shared ones.
const MenuEntry displayMenu[] = {
    {1, "mnuDisplay", "Dis&play", "", Shown, Enabled, HelpTopic::DisplayMenu, {}},
    {2, "mnuFont", "Se&t Font...", "", Shown, Enabled, HelpTopic::TableFont, {}},
    {2, "mnuFooters", "&Display Footers", "", Shown, Enabled, HelpTopic::TableFooters, {}},
    {2, "mnuDispColor", "Display in &Color", "", Shown, Enabled, HelpTopic::TableColour, {}},
    {2, "mnuLockCol", "&Lock First Column", "", Shown, Enabled, HelpTopic::TableLockColumn, {}},
    {2, "mnuSep5", "-", "", Shown, Enabled, HelpTopic::None, {}},
    {2, "mnuForward", "&Forward", "Ctrl+F", Shown, Enabled, HelpTopic::TableForward, {}},
    {2, "mnuBack", "&Back", "Ctrl+B", Shown, Enabled, HelpTopic::TableBack, {}},
    {2, "mnuNextMajor", "&Next Drug", "Ctrl+X", Hidden, Disabled, HelpTopic::NextDrug, {}},
    {2, "mnuPreviousMajor", "&Previous Drug", "Ctrl+V", Hidden, Disabled, HelpTopic::PreviousDrug,
        {}},
    {2, "mnuSep6", "-", "", Shown, Enabled, HelpTopic::None, {}},
    {2, "mnuGoto", "&Go To...", "Ctrl+G", Shown, Enabled, HelpTopic::TableGoTo, {}},
};

// Minimum window size in twips: a window narrower or lower than the snap
// limits is widened or heightened to it.
constexpr double SnapWidth = 5000;
constexpr double MinimumWidth = 6000;
constexpr double MinimumHeight = 3740;

[[nodiscard]] QFont PanelFont(bool bold)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

} // namespace

frmTableChild::frmTableChild(
    frmMain* mainWindow, RunKind kind, const QString& databaseFile, QWidget* parent)
    : QWidget(parent),
      main(mainWindow),
      runKind(kind),
      model(new ResultTableModel(this)),
      widthScan(new ColumnWidthScan(this)),
      strDatabaseFile(databaseFile)
{
    setObjectName(QStringLiteral("frmTableChild"));
    setProperty("Tag", QStringLiteral("MDIChildTable"));
    HelpService::setContext(this, HelpContextID);
    setAttribute(Qt::WA_DeleteOnClose);

    picHeader = new TableTextPanel(this);
    picHeader->setObjectName(QStringLiteral("picHeader"));
    picHeader->setFont(PanelFont(true));
    pnlGrid = new QFrame(this);
    pnlGrid->setObjectName(QStringLiteral("pnlGrid"));
    fpsView = new TableGridView(pnlGrid);
    fpsView->setObjectName(QStringLiteral("fpsView"));
    fpsView->setModel(model);
    lblLackingSizes = new QLabel(pnlGrid);
    lblLackingSizes->setObjectName(QStringLiteral("lblLackingSizes"));
    lblLackingSizes->setWordWrap(true);
    lblLackingSizes->setAlignment(Qt::AlignCenter);
    lblLackingSizes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // In the grid's place it takes the keys as the grid does (and passes the
    // window's own on to it: Ctrl+P), by Tab and as the window is activated.
    lblLackingSizes->setFocusPolicy(Qt::StrongFocus);
    lblLackingSizes->hide();
    auto* gridLayout = new QVBoxLayout(pnlGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(fpsView);
    gridLayout->addWidget(lblLackingSizes);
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
    // Rows are read while the grid paints: the message waits for the paint.
    connect(model, &ResultTableModel::readFailed, this, &frmTableChild::reportFailure,
        Qt::QueuedConnection);
    // The scan lets go of the database whenever the model does (another
    // table, a run or a print job that needs the file).
    connect(model, &QAbstractItemModel::modelAboutToBeReset, widthScan, &ColumnWidthScan::cancel);
    connect(widthScan, &ColumnWidthScan::finished, this, &frmTableChild::widenColumns);
    connect(widthScan, &ColumnWidthScan::failed, this, &frmTableChild::reportFailure);

    // Load: the options, the database, its tables, the font, the selector.
    TableDisplayOptions& options = TableDisplayOptions::instance();
    options.Read();
    item(QStringLiteral("mnuFooters"))->setChecked(options.ShowTableFooters());
    item(QStringLiteral("mnuDispColor"))->setChecked(options.ShowTableColours());
    item(QStringLiteral("mnuLockCol"))->setChecked(options.LockFirstColumn());
    model->setShowColours(options.ShowTableColours());
    SetDisplayFont(options.TableFontName(), options.TableFontSize());
    Refresh_Table();
    ChildWindowMenus::RefreshRecentFiles(main, this, items);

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
    WindowHook::HookWindow(this);
    WindowHook::HookWindow(picScroll);
}

frmTableChild::~frmTableChild()
{
    WindowHook::UnhookWindow(picScroll);
    WindowHook::UnhookWindow(this);
}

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
    const std::vector<MenuEntry> table = ChildWindowMenus::Table(
        {"&Print...\tCtrl+P", "Print Cu&rrent Table\tShift+Ctrl+P", displayMenu});
    MenuTableBuild built = MenuTable::Build(this, table);
    menus = built.menus;
    items = built.items;
    for (const char* name : {"mnuFooters", "mnuDispColor", "mnuLockCol"})
        item(QString::fromLatin1(name))->setCheckable(true);
}

void frmTableChild::connectMenus()
{
    const auto on = [this](const char* name, auto slot) {
        connect(item(QString::fromLatin1(name)), &QAction::triggered, this, slot);
    };
    on("mnuFont", &frmTableChild::mnuFont_Click);
    on("mnuFooters", &frmTableChild::mnuFooters_Click);
    on("mnuDispColor", &frmTableChild::mnuDispColor_Click);
    on("mnuLockCol", &frmTableChild::mnuLockCol_Click);
    on("mnuForward", &frmTableChild::mnuForward_Click);
    on("mnuBack", &frmTableChild::mnuBack_Click);
    on("mnuGoto", &frmTableChild::mnuGoto_Click);

    ChildWindowMenus::Hooks hooks;
    hooks.close = [this] { ChildWindowMenus::CloseFrame(this); };
    hooks.runAnalysis = [this](RunKind kind) { RunAnalysisFromTable(kind); };
    hooks.pageLayout = [this] { mnuPageLayout_Click(); };
    hooks.print = [this] { mnuPrint_Click(); };
    hooks.printCurrent = [this] { mnuPrintCurrent_Click(); };
    ChildWindowMenus::Connect(main, this, items, hooks);
}

// ---- loading, refreshing, showing a table -------------------------------

bool frmTableChild::showsAnotherStudy()
{
    const QString path = QDir(ProgramState::Current().userDataFolder).filePath(strDatabaseFile);
    const std::optional<QString> stamp = ResultTableDatabase::ReadStampText(path);
    const ResultOwner owner = stamp ? File::DecodeResultOwner(*stamp) : ResultOwner();
    if (ResultOwner::IsCurrent(owner)) {
        reportedOwner.clear();
        return false;
    }
    model->closeDatabase();
    strTableNames = QStringList {QString()};
    {
        const QSignalBlocker quiet(scrPos);
        scrPos->setRange(0, 0);
    }
    strRecordSource.clear();
    showCurrentTable();
    const QString told = owner.studyID + QLatin1Char('\t') + owner.studyFile;
    if (reportedOwner != told) {
        reportedOwner = told;
        const Prompt::HelpScope help(HelpTopics::number(HelpTopic::ResultsNotAvailable));
        Prompt::exclamation(QStringLiteral("Tables Not Available"),
            QStringLiteral("The table database %1 now holds the results of the study %2, not of "
                           "this study.")
                .arg(QDir::toNativeSeparators(path), owner.studyFile));
    }
    return true;
}

void frmTableChild::reportFailure(const QString& reason)
{
    // A damaged file fails every read that meets the damage (the scan, and the
    // grid's blocks as they come into view): the first reason is told once.
    if (!reportedFailure.isEmpty())
        return;
    reportedFailure = reason;
    // Told while the grid pages as well as under a command: F1 on it opens
    // the page that says why a result file cannot be shown, not the main
    // window's or the table window's.
    const Prompt::HelpScope help(HelpTopics::number(HelpTopic::ResultsNotAvailable));
    // The reason comes as the file's path and SQLite's words; the user is told
    // what they mean for the tables and what brings them back.
    QString path = model->databasePath();
    QString why = reason;
    if (path.isEmpty())
        path = reason.section(QStringLiteral(": "), 0, 0);
    if (why.startsWith(path + QStringLiteral(": ")))
        why = why.mid(path.size() + 2);
    const QString analysis
        = runKind == RunKind::Inter ? QStringLiteral("inter-drug") : QStringLiteral("intra-drug");
    Prompt::exclamation(QStringLiteral("Tables Not Available"),
        QStringLiteral("The table database %1 cannot be read: %2.\r\n\r\n"
                       "The file has changed since the %3 analysis wrote it (a failing disk, a "
                       "copy that stopped, another program), so its tables, or the rows this "
                       "window leaves blank, cannot be shown. Run the %3 analysis again to "
                       "write it anew.")
            .arg(QDir::toNativeSeparators(path), why, analysis));
}

void frmTableChild::Refresh_Table()
{
    reportedFailure.clear(); // a refresh reports its file's state afresh
    if (showsAnotherStudy())
        return;
    const QString path = QDir(ProgramState::Current().userDataFolder).filePath(strDatabaseFile);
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
    updateNavigation();
    if (boolRunning)
        return;
    const QString name = strTableNames.value(scrPos->value());
    if (name.trimmed().isEmpty()) {
        (void)model->setTable(QString()); // no name: the model is emptied, as meant
        strRecordSource.clear();
        showLackingSizes();
        layOutPanels();
        return;
    }
    const bool changed = name.compare(strRecordSource, Qt::CaseInsensitive) != 0;
    if (changed) {
        strRecordSource = name;
        // The name is one of the database's own tables, read with the list.
        (void)model->setTable(name);
        fpsView->setColumnHidden(0, true);
        showLackingSizes();
    }
    const TableDisplayOptions& options = TableDisplayOptions::instance();
    if (changed || options.TableFontName().compare(strAppliedFont, Qt::CaseInsensitive) != 0
        || options.TableFontSize() != sngAppliedSize)
        SetDisplayFont(options.TableFontName(), options.TableFontSize());
    applyLock();
    layOutPanels();
    // A table bound anew starts at its first cell, wherever the grid stood
    // in the table before.
    if (changed)
        fpsView->showStart();
}

void frmTableChild::showLackingSizes()
{
    const bool lacking = model->lacksSizes();
    lblLackingSizes->setText(lacking
            ? ResultTableDatabase::LackingSizesMessage(ResultTableDatabase::LackingSizesUse::Shown,
                QDir::toNativeSeparators(model->databasePath()), {model->table()})
            : QString());
    // The keys stay with what the window shows: the grid that had them
    // hands them to the message in its place and takes them back from it.
    // A control that had the keys and is hidden would hand them to whatever
    // comes next in the focus order, outside the window for all it knows.
    QWidget* keys = focusWidget(); // the control that has the keys, or had them last
    QWidget* shown = lacking ? static_cast<QWidget*>(lblLackingSizes) : fpsView;
    QWidget* hidden = lacking ? static_cast<QWidget*>(fpsView) : lblLackingSizes;
    const bool handOver = keys && (keys == hidden || hidden->isAncestorOf(keys));
    shown->setVisible(true);
    if (handOver)
        shown->setFocus(Qt::OtherFocusReason);
    hidden->setVisible(false);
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

// Column widths from the widest cell text as drawn in the grid's font x 1.1,
// at least the widest heading row x 1.25. The row numbers take the row count's width
// x 1.25. The longest cell by characters, which the conversion noted, sizes
// the columns for the first paint; the texts of a column that could be wider
// in the font are measured over every row by a scan that widens the columns
// when it is done (at once when the same table was measured before).
void frmTableChild::fitColumns()
{
    widthScan->cancel();
    const QFontMetricsF metrics(fpsView->font());
    ColumnWidthScan::Job job {model->databasePath(), model->table(), fpsView->font(), {}};
    for (int c = 1; c <= model->tableColumnCount(); ++c)
        job.known << metrics.horizontalAdvance(model->longest(c).trimmed());
    const std::optional<QList<double>> kept = ColumnWidthScan::Kept(job);
    const QList<double>& widest = kept ? *kept : job.known;
    for (int c = 1; c <= model->tableColumnCount(); ++c)
        fpsView->setColumnWidth(c, columnWidthFor(c, widest.at(c - 1)));
    const double padding
        = 2 * fpsView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, fpsView) + 6;
    const QString rows = QString::number(model->rowCount());
    fpsView->verticalHeader()->setFixedWidth(
        int(std::ceil(metrics.horizontalAdvance(rows) * 1.25 + padding)));
    if (!kept && model->isOpen() && model->tableColumnCount() > 0)
        widthScan->start(job);
}

int frmTableChild::columnWidthFor(int column, double widestText) const
{
    const QFontMetricsF metrics(fpsView->font());
    const double padding
        = 2 * fpsView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, fpsView) + 6;
    const double cell = widestText * 1.1;
    double widestHeading = 0;
    for (const QString& row : model->headingRows(column))
        widestHeading = std::max(widestHeading, metrics.horizontalAdvance(row));
    const double heading = widestHeading * 1.25;
    return int(std::ceil(std::max(cell, heading) + padding));
}

void frmTableChild::widenColumns(const QList<double>& widest)
{
    for (int c = 1; c <= std::min(model->tableColumnCount(), int(widest.size())); ++c) {
        const int width = columnWidthFor(c, widest.at(c - 1));
        if (width != fpsView->columnWidth(c))
            fpsView->setColumnWidth(c, width);
    }
}

void frmTableChild::applyLock()
{
    const bool lock = TableDisplayOptions::instance().LockFirstColumn();
    fpsView->setLockedColumn(lock && model->columnCount() > 1 ? 1 : -1);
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
    model->closeDatabase();
    widthScan->cancel();
    event->accept();
}

// ---- menus --------------------------------------------------------------

// Forward, Back and Go To follow the selector at every change, not only when
// the Display menu opens: their keys work, or not, by the table shown now.
void frmTableChild::updateNavigation()
{
    const bool forward = scrPos->value() < scrPos->maximum();
    const bool back = scrPos->value() > scrPos->minimum();
    item(QStringLiteral("mnuForward"))->setEnabled(forward);
    item(QStringLiteral("mnuBack"))->setEnabled(back);
    item(QStringLiteral("mnuGoto"))->setEnabled(forward || back);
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
    int index = scrPos->value();
    {
        frmGotoTable dialog(model->isOpen() ? model->databasePath() : QString(), index, this);
        dialog.exec();
        index = dialog.chosenIndex();
    }
    // The dialog lists the database as it is now; an index past this
    // window's list goes to its last table.
    const int chosen = std::clamp(index, 0, scrPos->maximum());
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
    const Prompt::HelpScope help(HelpTopics::number(HelpTopic::TableFont));
    const Prompt::FontChoice choice = Prompt::font(QStringLiteral("Set Font"), initial);
    if (!choice.accepted)
        return;
    // False only when the font is unchanged: then there is nothing to redraw.
    (void)options.setTableFont(choice.font.family(), choice.font.pointSizeF());
}

void frmTableChild::mnuInter_Click()
{
    RunAnalysisFromTable(RunKind::Inter);
}

void frmTableChild::mnuIntra_Click()
{
    RunAnalysisFromTable(RunKind::Intra);
}

// A run of this window's own kind rebuilds its database: the window keeps out
// of the run's way (closed database, marked running, so the run keeps it
// open) and shows the new tables afterwards.
void frmTableChild::RunAnalysisFromTable(RunKind kind)
{
    const bool mine = kind == runKind;
    if (mine) {
        boolRunning = true;
        model->closeDatabase();
    }
    // A run of the other kind may close this window: nothing of it is used
    // after the run unless it is still there.
    const QPointer<frmTableChild> self(this);
    if (main)
        main->runCommand(kind == RunKind::Inter ? Command::RunInter : Command::RunIntra);
    if (!self)
        return;
    boolRunning = false;
    if (!mine)
        return;
    // A successful run has re-opened this window's database; after a failed
    // one the window shows what the working folder holds now.
    if (!model->isOpen()) {
        Refresh_Table();
        return;
    }
    showCurrentTable();
}

// ---- printing -------------------------------------------------------------

frmTableChild::PrintCommands& frmTableChild::printCommands()
{
    static PrintCommands commands;
    return commands;
}

void frmTableChild::setPrintCommands(PrintCommands commands)
{
    printCommands() = std::move(commands);
}

QString frmTableChild::databasePath() const
{
    return model->databasePath();
}

bool frmTableChild::runPrintJob(const std::function<bool()>& job)
{
    // The job prints from a copy of the file, which it makes while the window's
    // connection stands idle: the grid goes on drawing the table behind the
    // job's dialogs (Print to File) and stays where the user was.
    boolRunning = true;
    const bool printed = job();
    boolRunning = false;
    return printed;
}

void frmTableChild::reopenKeepingPlace()
{
    reopenAt(strRecordSource, fpsView->place());
}

void frmTableChild::reopenAt(const QString& table, const TableGridView::Place& place)
{
    Refresh_Table();
    if (!table.isEmpty() && table.compare(strRecordSource, Qt::CaseInsensitive) == 0)
        fpsView->showPlace(place);
}

void frmTableChild::keyPressEvent(QKeyEvent* event)
{
    // Keys the grid leaves alone reach the window.
    if (PrintKeys::Handle(
            event, [this] { mnuPrint_Click(); }, [this] { mnuPrintCurrent_Click(); }))
        return;
    QWidget::keyPressEvent(event);
}

void frmTableChild::mnuPageLayout_Click()
{
    if (printCommands().pageLayout)
        printCommands().pageLayout(*this);
}

void frmTableChild::mnuPrint_Click()
{
    if (showsAnotherStudy())
        return;
    // The program stays open until the print and its dialogs are done.
    const CloseHold printing;
    if (printCommands().print)
        printCommands().print(*this);
}

void frmTableChild::mnuPrintCurrent_Click()
{
    if (showsAnotherStudy())
        return;
    const CloseHold printing;
    if (printCommands().printCurrent)
        printCommands().printCurrent(*this);
}
