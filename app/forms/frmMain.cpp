// frmMain: the main multiple-document window.
#include "app/forms/frmMain.h"

#include "app/CloseHold.h"
#include "app/Command.h"
#include "app/FileDialogs.h"
#include "app/FileUtils.h"
#include "app/INISettings.h"
#include "app/MainMenuTable.h"
#include "app/ProgramState.h"
#include "app/StringUtils.h"
#include "app/forms/Balloon.h"
#include "app/forms/FormManipulation.h"
#include "app/forms/HelpService.h"
#include "app/forms/KeysReturn.h"
#include "app/forms/MainTravenor.h"
#include "app/forms/MdiChildMenus.h"
#include "app/forms/MenuTable.h"
#include "app/forms/TimeSeriesViews.h"
#include "app/forms/Twips.h"
#include "app/forms/WindowHook.h"
#include "app/forms/frmAbout.h"
#include "app/forms/frmStatus.h"
#include "platform/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Web addresses of the (hidden) web items.
const char WebMaker[] = "https://www.arbelon.example/";
const char WebFAQs[] = "https://www.arbelon.example/travenor/faq/";
const char WebHome[] = "https://www.arbelon.example/travenor/";
const char WebNews[] = "https://www.arbelon.example/news/";

const QString PositionSection = QStringLiteral("Vigitrax");
const QString PositionKey = QStringLiteral("Position");
const QString PositionDefault = QStringLiteral("30,30,6285,6585");
constexpr double MinimumWidth = 6480;  // twips
constexpr double MinimumHeight = 4800; // twips
// A working folder this long leaves the engines no room for their file names.
constexpr int MaximumWorkingFolderLength = 253;

[[nodiscard]] int key(Command c)
{
    return static_cast<int>(c);
}

using MenuTable::CommandProperty;

// The command a menu item stands for: the one it was built for, else the one
// its text names (the items of child windows' menus).
[[nodiscard]] std::optional<Command> commandOf(const QAction* action)
{
    const QVariant tagged = action->property(CommandProperty);
    if (tagged.isValid())
        return Command(tagged.toInt());
    QString text = StringUtils::RemoveAmpersands(action->text());
    if (text.endsWith(QLatin1String("...")))
        text.chop(3);
    return Commands::fromText(text);
}

} // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setProperty("Tag", QStringLiteral("MDIParent"));
    // F1 where nothing nearer has a page: the main window's, not nothing.
    HelpService::setContext(this, HelpTopic::MainWindow);
    setAttribute(Qt::WA_QuitOnClose, true);
    area = new QMdiArea(this);
    area->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(area);
    setMinimumSize(Twips::toPixels(MinimumWidth, MinimumHeight));

    buildMenus();
    connectMenus();

    timScroll = new QTimer(this);
    timScroll->setObjectName(QStringLiteral("timScroll"));
    timScroll->setInterval(3000);
    connect(timScroll, &QTimer::timeout, this, &frmMain::timScroll_Timer);
    timScroll->start();

    positionSaver = new QTimer(this);
    positionSaver->setObjectName(QStringLiteral("positionSaver"));
    positionSaver->setSingleShot(true);
    positionSaver->setInterval(400);
    connect(positionSaver, &QTimer::timeout, this, &frmMain::savePosition);

    connect(area, &QMdiArea::subWindowActivated, this, &frmMain::subWindowActivated);

    refreshCaption();
    restorePosition();
    WindowHook::HookWindow(this);
    updateWiredItems();
    SetDatabaseMenu(this);
}

// The child windows go after this part of the window: their last activation
// signals must not reach it.
frmMain::~frmMain()
{
    WindowHook::UnhookWindow(this);
    disconnect(area, nullptr, this, nullptr);
}

void frmMain::buildMenus()
{
    MenuTableBuild built = MenuTable::Build(this, MainMenuTable::Entries());
    for (QMenu* menu : built.menus)
        menuBar()->addMenu(menu);
    for (const MenuEntry& e : MainMenuTable::Entries())
        if (e.command)
            built.items.value(QString::fromLatin1(e.name))
                ->setProperty(CommandProperty, key(*e.command));
    ownMenus = built.menus;
    items = built.items;
    mnuFile = findChild<QMenu*>(QStringLiteral("mnuFile"));
    mnuDatabase = findChild<QMenu*>(QStringLiteral("mnuDatabase"));
    mnuSettings = findChild<QMenu*>(QStringLiteral("mnuSettings"));
    mnuAnalysis = findChild<QMenu*>(QStringLiteral("mnuAnalysis"));
    mnuDisplay = findChild<QMenu*>(QStringLiteral("mnuDisplay"));
    mnuWindow = findChild<QMenu*>(QStringLiteral("mnuWindow"));
    mnuHelp = findChild<QMenu*>(QStringLiteral("mnuHelp"));
    mnuDisplay->setEnabled(false);
}

QAction* frmMain::item(const QString& name) const
{
    return items.value(name);
}

void frmMain::connectMenus()
{
    const auto on = [this](const char* name, void (frmMain::*slot)()) {
        connect(item(QString::fromLatin1(name)), &QAction::triggered, this, slot);
    };
    connect(mnuFile, &QMenu::aboutToShow, this, &frmMain::mnuFile_Click);
    connect(mnuDatabase, &QMenu::aboutToShow, this, &frmMain::mnuDatabase_Click);
    connect(mnuSettings, &QMenu::aboutToShow, this, &frmMain::mnuSettings_Click);
    connect(mnuAnalysis, &QMenu::aboutToShow, this, &frmMain::mnuAnalysis_Click);
    connect(mnuWindow, &QMenu::aboutToShow, this, &frmMain::mnuWindow_Click);

    // Every item that stands for a command runs it.
    for (const MenuEntry& e : MainMenuTable::Entries())
        if (e.command)
            connect(item(QString::fromLatin1(e.name)), &QAction::triggered, this,
                [this, command = *e.command] { runCommand(command); });
    on("mnuExit", &frmMain::mnuExit_Click);
    // A hidden second place of Export Records.
    connect(item(QStringLiteral("mnuExportDatabaseSettings")), &QAction::triggered, this,
        [this] { runCommand(Command::ExportDatabase); });
    on("mnuContents", &frmMain::mnuContents_Click);
    on("mnuHelpSearch", &frmMain::mnuHelpSearch_Click);
    on("mnuHowToUseHelp", &frmMain::mnuHowToUseHelp_Click);
    on("mnuOverview", &frmMain::mnuOverview_Click);
    on("mnuStartGuidePDF", &frmMain::mnuStartGuidePDF_Click);
    on("mnuShortcuts", &frmMain::mnuShortcuts_Click);
    on("mnuWebHome", &frmMain::mnuWebHome_Click);
    on("mnuWebFAQs", &frmMain::mnuWebFAQs_Click);
    on("mnuWebNews", &frmMain::mnuWebNews_Click);
    on("mnuWebMaker", &frmMain::mnuWebMaker_Click);
    on("mnuSupport", &frmMain::mnuSupport_Click);
    on("mnuInformation", &frmMain::mnuInformation_Click);
}

// ---- wiring -------------------------------------------------------------

void frmMain::setCommand(Command command, std::function<void()> handler)
{
    if (handler)
        commands.insert(key(command), std::move(handler));
    else
        commands.remove(key(command));
    updateWiredItems();
    SetDatabaseMenu(this);
}

bool frmMain::hasCommand(Command command) const
{
    return commands.contains(key(command));
}

void frmMain::setStudyAccess(StudyAccess access)
{
    study = std::move(access);
    refreshCaption();
    SetDatabaseMenu(this);
}

void frmMain::setStudyOpener(std::function<void(const QString&, int)> opener)
{
    studyOpener = std::move(opener);
}

// A command runs to its end before the program can close: its windows and the
// study it works on stay until it returns.
void frmMain::run(Command command)
{
    const auto it = commands.constFind(key(command));
    if (it == commands.constEnd() || !*it)
        return;
    std::optional<CloseHold> hold;
    if (command != Command::Closing)
        hold.emplace();
    (*it)();
}

void frmMain::runCommand(Command command)
{
    // A tool window that waits (a merge, an export, a block delete) has the
    // study to itself: the commands wait until it has closed.
    if (toolWindowWaits)
        return;
    // What the command shows without a page of its own, a box left without an
    // owner window included, opens the command's page.
    const Prompt::HelpScope help(HelpTopics::number(Commands::helpTopic(command)));
    switch (Commands::launch(command)) {
    case Launch::Plain:
        run(command);
        return;
    case Launch::Modal:
        runGuarded(command);
        return;
    case Launch::Analysis:
        runAnalysis(command);
        return;
    case Launch::ResultWindow:
        for (const ResultWindowOpener& opener : resultKinds) {
            if (opener.kind.viewCommand() == command) {
                ShowResultWindow(opener.kind, false);
                return;
            }
        }
        return;
    case Launch::Renames:
        run(command);
        if (studyOpen())
            refreshCaption();
        else
            setWindowTitle(QStringLiteral("Vigitrax"));
        return;
    }
}

// The merge, export and block-delete commands show their tool window and wait
// until it has closed; meanwhile the main window takes no input, and none of its
// items (the child windows' among them) can be triggered: the tool window's work
// lets events run while it holds the study, which no command may reach then.
void frmMain::runGuarded(Command command)
{
    // The keys come back with the input, once the tool window has gone
    // (KeysReturn).
    setEnabled(false);
    toolWindowWaits = true;
    QList<QPointer<QAction>> disabled;
    for (QAction* action : findChildren<QAction*>()) {
        if (action->isEnabled()) {
            action->setEnabled(false);
            disabled << action;
        }
    }
    // Enabled again however the command ends, an exception included.
    const auto enableAgain = qScopeGuard([this, disabled] {
        toolWindowWaits = false;
        for (const QPointer<QAction>& action : disabled)
            if (action)
                action->setEnabled(true);
        setEnabled(true);
    });
    run(command);
}

// Items that are not database commands and are carried out elsewhere are
// available exactly when their command is wired.
void frmMain::updateWiredItems()
{
    item(QStringLiteral("mnuNewTravenorSite"))->setEnabled(hasCommand(Command::NewStudy));
    item(QStringLiteral("mnuOpenTravenorSite"))->setEnabled(hasCommand(Command::OpenStudy));
    item(QStringLiteral("mnuPrintSetup"))->setEnabled(hasCommand(Command::PrintSetup));
}

bool frmMain::studyOpen() const
{
    return study.isOpen && study.isOpen();
}

void frmMain::refreshCaption()
{
    if (studyOpen())
        setWindowTitle(QStringLiteral("Vigitrax - ") + (study.name ? study.name() : QString()));
    else
        setWindowTitle(QStringLiteral("Vigitrax"));
}

void frmMain::SetDatabaseMenu(QWidget* MyForm)
{
    if (!MyForm)
        return;
    const bool open = studyOpen();
    const QList<QAction*> actions = MyForm->findChildren<QAction*>();
    for (QAction* a : actions) {
        if (!a->objectName().startsWith(QLatin1String("mnu")))
            continue;
        const std::optional<Command> command = commandOf(a);
        if (!command || !Commands::isStudyCommand(*command))
            continue;
        bool enabled = open && hasCommand(*command);
        if (enabled)
            enabled = study.supports ? study.supports(*command) : true;
        a->setEnabled(enabled);
    }
    if (MyForm == this)
        emit studyItemsChanged();
}

// ---- position -----------------------------------------------------------

void frmMain::restorePosition()
{
    QVariantList v;
    INISettings::ReadINISetting(PositionSection, PositionKey, PositionDefault, QString(), v, 4,
        INISettings::TypeWindowRect);
    const QRect r = Twips::toPixels(
        v.value(0).toDouble(), v.value(1).toDouble(), v.value(2).toDouble(), v.value(3).toDouble());
    move(r.topLeft());
    resize(r.size());
}

void frmMain::shiftFromHome(QPoint offset)
{
    homeShift += offset;
    move(pos() + offset);
}

void frmMain::savePosition()
{
    positionSaver->stop();
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    // The frame's corner and the client area's size, as move() and resize()
    // take them back.
    const QPoint home = pos() - homeShift;
    const QList<double> twips = {Twips::fromPixelsX(home.x()), Twips::fromPixelsY(home.y()),
        Twips::fromPixelsX(width()), Twips::fromPixelsY(height())};
    QStringList parts;
    for (double t : twips)
        parts << QString::number(std::lround(t));
    INISettings::SaveINISetting(PositionSection, PositionKey, parts.join(QLatin1Char(',')));
}

void frmMain::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (isVisible() && !closing)
        positionSaver->start();
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (isVisible() && !closing)
        positionSaver->start();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // Work under way keeps the program open: it still uses the study and the
    // windows that closing would remove. Its window comes forward instead; the
    // work ends by its own Cancel, and then the program can close.
    if (CloseHold::held()) {
        event->ignore();
        bringWorkForward();
        return;
    }
    // The other windows close first, while the study they may save into is
    // still open; one that refuses (an unsaved plot whose question was
    // cancelled) keeps the program open.
    if (!closeOtherWindows()) {
        event->ignore();
        return;
    }
    closing = true;
    WindowHook::UnhookWindow(this);
    if (isVisible())
        savePosition();
    timScroll->stop();
    run(Command::Closing);
    event->accept();
}

bool frmMain::closeOtherWindows()
{
    // A second close request while a window asks its question waits for this one.
    const CloseHold asking;
    QList<QPointer<QMdiSubWindow>> children;
    for (QMdiSubWindow* w : area->subWindowList())
        children << w;
    for (const QPointer<QMdiSubWindow>& w : children) {
        if (w && !w->close())
            return false;
    }
    // Closed children go at once, before the study closes under them.
    for (const QPointer<QMdiSubWindow>& w : children)
        delete w.data();
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible())
            windows << w;
    }
    for (const QPointer<QWidget>& w : windows) {
        if (w && w->isVisible() && !w->close())
            return false;
    }
    return true;
}

// The window of the work that holds the program open: a modal editor, the
// progress window, or else the last tool window of the main window.
void frmMain::bringWorkForward()
{
    QWidget* front = QApplication::activeModalWidget();
    if (!front && frmStatus::isLoaded() && frmStatus::instance()->isVisible())
        front = frmStatus::instance();
    if (!front) {
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isWindow() && w->isVisible())
                front = w;
        }
    }
    KeysReturn::bringForward(front);
}

// ---- child windows and their menus --------------------------------------

void frmMain::subWindowActivated(QMdiSubWindow* window)
{
    QList<QMenu*> menus = ownMenus;
    if (window) {
        if (auto* child = dynamic_cast<MdiChildMenus*>(window->widget())) {
            const QList<QMenu*> childMenus = child->childMenus();
            if (!childMenus.isEmpty())
                menus = childMenus;
        }
    }
    QMenuBar* bar = menuBar();
    const QList<QAction*> shown = bar->actions();
    QList<QAction*> wanted;
    for (QMenu* m : menus)
        wanted << m->menuAction();
    if (shown == wanted)
        return;
    for (QAction* a : shown)
        bar->removeAction(a);
    bar->addActions(wanted);
}

void frmMain::mnuWindow_Click()
{
    ListChildWindows(mnuWindow);
}

void frmMain::ListChildWindows(QMenu* menu)
{
    if (!menu)
        return;
    const char* listed = "childWindowEntry";
    for (QAction* a : menu->actions()) {
        if (a->property(listed).toBool()) {
            menu->removeAction(a);
            delete a;
        }
    }
    const QList<QMdiSubWindow*> windows = area->subWindowList();
    if (windows.isEmpty())
        return;
    menu->addSeparator()->setProperty(listed, true);
    int n = 0;
    for (QMdiSubWindow* w : windows) {
        ++n;
        const QString caption = n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(w->windowTitle())
                                       : QStringLiteral("%1 %2").arg(n).arg(w->windowTitle());
        QAction* a = menu->addAction(caption);
        a->setProperty(listed, true);
        a->setCheckable(true);
        a->setChecked(w == area->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, w = QPointer<QMdiSubWindow>(w)] {
            if (w)
                area->setActiveSubWindow(w);
        });
    }
}

void frmMain::Arrange(int how)
{
    switch (how) {
    case 0:
        area->cascadeSubWindows();
        return;
    case 1:
    case 2: {
        // Full-width strips (1) or full-height columns (2); QMdiArea's own
        // tiling makes a grid.
        QList<QMdiSubWindow*> shown;
        for (QMdiSubWindow* w : area->subWindowList())
            if (w->isVisible() && !w->isMinimized())
                shown << w;
        if (shown.isEmpty())
            return;
        const QRect room = area->viewport()->rect();
        const int n = int(shown.size());
        for (int i = 0; i < n; ++i) {
            QMdiSubWindow* w = shown.at(i);
            if (w->isMaximized())
                w->showNormal();
            if (how == 1) {
                const int top = room.height() * i / n;
                w->setGeometry(0, top, room.width(), room.height() * (i + 1) / n - top);
            } else {
                const int left = room.width() * i / n;
                w->setGeometry(left, 0, room.width() * (i + 1) / n - left, room.height());
            }
        }
        return;
    }
    case 3: {
        // The minimised windows side by side from the bottom-left corner,
        // rows upwards when one row is full.
        const QRect room = area->viewport()->rect();
        int x = 0;
        int y = room.height();
        for (QMdiSubWindow* w : area->subWindowList()) {
            if (!w->isMinimized())
                continue;
            const QSize size = w->size();
            if (x > 0 && x + size.width() > room.width()) {
                x = 0;
                y -= size.height();
            }
            w->move(x, y - size.height());
            x += size.width();
        }
        return;
    }
    default:
        return;
    }
}

// ---- File ---------------------------------------------------------------

void frmMain::mnuFile_Click()
{
}

void frmMain::OpenTravenorSite(const QString& SiteFile, int MRUnum)
{
    if (toolWindowWaits)
        return;
    if (studyOpener)
        studyOpener(SiteFile, MRUnum);
    else
        qWarning().noquote() << "no study opener installed; not opened:" << SiteFile;
}

void frmMain::mnuExit_Click()
{
    // Closing deletes the child windows, and with them the menu whose Exit
    // item may be the one running: the close waits until that menu is done.
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

void frmMain::mnuOpen_Click()
{
    if (study.carryFileOpenDir)
        study.carryFileOpenDir(true);
    const QString file = FileUtils::ShowOpenFileDialog(QStringLiteral("Travenor Output"),
        QStringLiteral("*.Tri;*.Stf;*.Ts;*.Sp"), QString(),
        QStringLiteral("All Travenor Outputs|*.Tri;*.Stf;*.Ts;*.Sp|Trilinear Diagrams "
                       "(*.Tri)|*.Tri|Stiff Patterns (*.Stf)|*.Stf|Time Series Plots "
                       "(*.Ts)|*.Ts|Scatter Plots (*.Sp)|*.Sp"));
    if (file.isEmpty())
        return;
    if (study.carryFileOpenDir)
        study.carryFileOpenDir(false);
    const QString extension = FileUtils::GetFileExtension(file).toLower();
    QString view;
    if (extension == QLatin1String("stf"))
        view = QStringLiteral("Stiff Pattern");
    else if (extension == QLatin1String("tri"))
        view = QStringLiteral("Trilinear Diagram");
    else if (extension == QLatin1String("ts"))
        view = QStringLiteral("Time Series for Con");
    else if (extension == QLatin1String("sp"))
        view = QStringLiteral("Scatter Plot for Con");
    else
        return;
    MainTravenor::ShowPlotWindow(*this, view, file);
}

void frmMain::mnuBoxWhiskerCon_Click()
{
    MainTravenor::ShowPlotWindow(*this, QStringLiteral("Box Whisker for Con"), QString());
}
void frmMain::mnuBoxWhiskerWell_Click()
{
    MainTravenor::ShowPlotWindow(*this, QStringLiteral("Box Whisker for Well"), QString());
}
void frmMain::mnuScatterPlot_Click()
{
    MainTravenor::ShowPlotWindow(*this, QStringLiteral("Scatter Plot"), QString());
}
void frmMain::mnuGeneralStatsCon_Click()
{
    MainTravenor::ShowPlotWindow(*this, QStringLiteral("General Stats for Con"), QString());
}
void frmMain::mnuGeneralStatsWell_Click()
{
    MainTravenor::ShowPlotWindow(*this, QStringLiteral("General Stats for Well"), QString());
}
void frmMain::mnuStiffPattern_Click()
{
    MainTravenor::ShowPlotWindow(*this, QStringLiteral("Stiff Pattern"), QString());
}
void frmMain::mnuTimeSeries_Click()
{
    MainTravenor::ShowPlotWindow(*this, QStringLiteral("Time Series"), QString());
}
void frmMain::mnuTrilinear_Click()
{
    MainTravenor::ShowPlotWindow(*this, QStringLiteral("Trilinear Diagram"), QString());
}

// ---- Database and Settings ----------------------------------------------

void frmMain::mnuDatabase_Click()
{
    SetDatabaseMenu(this);
}
void frmMain::mnuSettings_Click()
{
    SetDatabaseMenu(this);
}

// ---- Analysis -----------------------------------------------------------

void frmMain::mnuAnalysis_Click()
{
    SetAnalysisMenu(this);
}

void frmMain::SetAnalysisMenu(QWidget* MyForm)
{
    if (!MyForm)
        return;
    SetDatabaseMenu(MyForm);
    bool runnable = false;
    for (QAction* a : MyForm->findChildren<QAction*>(QStringLiteral("mnuInter")))
        runnable = runnable || a->isEnabled();
    for (QAction* a : MyForm->findChildren<QAction*>()) {
        const std::optional<Command> command = commandOf(a);
        const auto shows = [&command](ResultWindowKind kind) {
            return command && kind.viewCommand() == *command;
        };
        if (std::none_of(std::begin(ResultWindowKinds), std::end(ResultWindowKinds), shows))
            continue;
        bool available = false;
        for (const ResultWindowOpener& opener : resultKinds)
            if (shows(opener.kind))
                available = runnable && resultAvailable(opener);
        a->setEnabled(available);
    }
}

void frmMain::setResultTest(std::function<bool(const QString& fileName)> test)
{
    resultTest = std::move(test);
}

// A result window is offered, and opened, only on a file that is there to be
// shown (by default a regular file; the program installs the whole-result test
// that refuses files of an interrupted or failed run).
bool frmMain::resultAvailable(const ResultWindowOpener& kind) const
{
    if (resultTest)
        return resultTest(kind.kind.fileName());
    return QFileInfo(QDir(ProgramState::Current().userDataFolder).filePath(kind.kind.fileName()))
        .isFile();
}

void frmMain::runAnalysis(Command command)
{
    QString folder = ProgramState::Current().userDataFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    if (folder.size() < MaximumWorkingFolderLength) {
        run(command);
        return;
    }
    const QString file = study.fileName ? study.fileName() : QString();
    // F1 opens what the limit is, not the page of the analysis itself.
    const Prompt::HelpScope help(HelpTopics::number(HelpTopic::FolderTooLong));
    Prompt::show({QStringLiteral("Maximum Folder Length Exceeded"),
        QStringLiteral("The study file: ") + QDir::toNativeSeparators(file)
            + QStringLiteral(
                " is stored in a folder that contains too many characters for processing. \r\n\r\n"
                "Please close the program, move the study file to a folder with a simpler name "
                "and reload it from there before running an analysis."),
        Prompt::Icon::Exclamation, Prompt::Buttons::Ok, 1});
}

void frmMain::registerResultWindow(ResultWindowOpener opener)
{
    for (ResultWindowOpener& known : resultKinds) {
        if (known.kind == opener.kind) {
            known = std::move(opener);
            return;
        }
    }
    resultKinds << std::move(opener);
}

QWidget* frmMain::resultWindow(ResultWindowKind kind) const
{
    return resultSlots.value(kind);
}

QMdiSubWindow* frmMain::openResultWindow(ResultWindowKind kind) const
{
    const QWidget* made = resultSlots.value(kind);
    if (!made)
        return nullptr;
    for (QMdiSubWindow* w : area->subWindowList())
        if (w->widget() == made)
            return w;
    return nullptr;
}

void frmMain::ShowResultWindow(ResultWindowKind kind, bool Refresh)
{
    const ResultWindowOpener* opener = nullptr;
    for (const ResultWindowOpener& o : resultKinds)
        if (o.kind == kind)
            opener = &o;
    if (!opener)
        return;

    QMdiSubWindow* open = openResultWindow(kind);
    if (!open) {
        if (!resultAvailable(*opener))
            return;
        QWidget* content = opener->create(*this);
        if (!content)
            return;
        content->setWindowTitle(kind.caption());
        open = area->addSubWindow(content);
        open->setAttribute(Qt::WA_DeleteOnClose);
        resultSlots.insert(kind, content);
        open->show();
        if (Refresh)
            Arrange(0);
    } else {
        if (open->isMinimized())
            open->showNormal();
        if (Refresh) {
            if (opener->refresh)
                opener->refresh(open->widget());
            Arrange(0);
        }
    }
    // A child window of the area: the area hands the keys to its active child.
    area->setActiveSubWindow(open);
    open->raise();
}

void frmMain::ShowResultTables(RunKind run, bool Refresh)
{
    ShowResultWindow(ResultWindowKind::Tables(run), Refresh);
}

// ---- Help ---------------------------------------------------------------

void frmMain::mnuContents_Click()
{
    HelpService::showTopic(HelpTopic::Contents);
}
void frmMain::mnuOverview_Click()
{
    HelpService::showTopic(HelpTopic::Overview);
}
void frmMain::mnuHelpSearch_Click()
{
}
void frmMain::mnuHowToUseHelp_Click()
{
}
void frmMain::mnuShortcuts_Click()
{
}
void frmMain::mnuStartGuidePDF_Click()
{
    HelpService::showGettingStartedGuide();
}
void frmMain::mnuSupport_Click()
{
    showAbout(QStringLiteral("Vigitrax"), ProductPictures::Product::Vigitrax);
}
void frmMain::mnuInformation_Click()
{
    showAbout(QStringLiteral("Corvessa Travenor"), ProductPictures::Product::Travenor);
}
void frmMain::mnuWebMaker_Click()
{
    HelpService::openWebAddress(QString::fromLatin1(WebMaker));
}
void frmMain::mnuWebFAQs_Click()
{
    HelpService::openWebAddress(QString::fromLatin1(WebFAQs));
}
void frmMain::mnuWebHome_Click()
{
    HelpService::openWebAddress(QString::fromLatin1(WebHome));
}
void frmMain::mnuWebNews_Click()
{
    HelpService::openWebAddress(QString::fromLatin1(WebNews));
}

void frmMain::showAbout(const QString& productCaption, ProductPictures::Product product)
{
    frmAbout about(this);
    about.setDisplayTech(false);
    about.setProductPicture(product);
    about.setProductCaption(productCaption);
    FormManipulation::CenterFormOver(&about, this);
    about.exec();
}

void frmMain::timScroll_Timer()
{
    // A help balloon goes once it has been up for a whole tick.
    Balloon::ScrollTimerTick();
    run(Command::ScrollTimer);
}
