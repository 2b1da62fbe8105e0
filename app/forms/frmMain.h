// frmMain: the main multiple-document window: the menu bar, the caption naming
// the open study, the child windows (tables, graphs, time series) and the
// remembered position.
//
// Commands that other parts of the program carry out (the study, database,
// analysis and printing commands) are wired in with setCommand; an item whose
// command is not wired stays disabled. The study's state (open, name, file,
// supported features) comes through setStudyAccess. Every menu item that
// stands for a command runs it through runCommand, which carries it out as
// the command's row says (Launch); child windows call runCommand too.
#pragma once

#include "app/Command.h"
#include "app/ResultWindowKind.h"
#include "app/forms/ProductPictures.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class clsMRU;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    // The commands carried out outside the main window.
    using Command = ::Command;

    // What the main window needs to know of the open study.
    struct StudyAccess {
        std::function<bool()> isOpen;          // a study is open
        std::function<QString()> name;         // the study's name
        std::function<QString()> fileName;     // the study's file path
        std::function<bool(Command)> supports; // the study offers the command
        // Carries the file dialogs' last folder from the open study's settings
        // to the program's (true) or back (false).
        std::function<void(bool fromStudy)> carryFileOpenDir;
    };

    // The opener of a kind of result window: the main window opens the window
    // by its kind on the kind's result file in the working folder (its View
    // command), once, captions it and brings it forward or refreshes it
    // afterwards. Result windows register their openers here.
    struct ResultWindowOpener {
        ResultWindowKind kind;                    // the window it opens
        std::function<QWidget*(frmMain&)> create; // makes the window's content, not yet shown
        std::function<void(QWidget*)> refresh;    // makes an open window re-read its file
    };

    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Wires a command (an empty function unwires it) and updates the items.
    void setCommand(Command command, std::function<void()> handler);
    [[nodiscard]] bool hasCommand(Command command) const;
    void setStudyAccess(StudyAccess access);
    // Where a study path goes to be opened (path, recent-list position or -1).
    void setStudyOpener(std::function<void(const QString&, int)> opener);

    [[nodiscard]] QMdiArea* mdiArea() const { return area; }
    // The menu of the recent files: entries go after the hidden "mnuMRU" item.
    [[nodiscard]] QMenu* fileMenu() const { return mnuFile; }
    // The Window menu (child windows may show it in their own menu bar).
    [[nodiscard]] QMenu* windowMenu() const { return mnuWindow; }
    // The main window's own menus, in menu-bar order (child windows show them
    // with menus of their own).
    [[nodiscard]] QList<QMenu*> ownMenuList() const { return ownMenus; }

    // Enables or disables the database commands among the menu items of
    // MyForm by whether a study is open and supports them.
    void SetDatabaseMenu(QWidget* MyForm);
    // The Analysis items of MyForm: the run items as SetDatabaseMenu sets
    // them; each View item enabled exactly when a run item is, its window kind
    // is registered and its result file is there to open.
    void SetAnalysisMenu(QWidget* MyForm);

    // The test of whether a result file (bare name in the working folder) is
    // there to be shown; until one is set, a regular file of that name is.
    // An empty function restores that default.
    void setResultTest(std::function<bool(const QString& fileName)> test);

    // Registers the opener of a kind of result window (a second opener of the
    // same kind replaces the first).
    void registerResultWindow(ResultWindowOpener opener);
    // Opens the result window of a registered kind when its file exists, or
    // brings the open one forward: a minimised window is restored; with
    // Refresh it re-reads its file and the windows cascade. A kind without an
    // opener does nothing.
    void ShowResultWindow(ResultWindowKind kind, bool Refresh);
    // The same for the tables of a run kind.
    void ShowResultTables(RunKind run, bool Refresh);
    // The window last made for a kind (its slot), or nullptr.
    [[nodiscard]] QWidget* resultWindow(ResultWindowKind kind) const;

    // Arranges the child windows: 0 cascade, 1 tiled in full-width strips one
    // above the other, 2 tiled in full-height columns side by side, 3 the
    // minimised windows lined up along the bottom edge.
    void Arrange(int how);
    // Lists the child windows at the end of a Window menu (entries made here
    // before are replaced); choosing one activates it.
    void ListChildWindows(QMenu* menu);

    // The recent-studies list (set by the study wiring), or nullptr.
    [[nodiscard]] clsMRU* MRU() const { return recentList; }
    void setRecentList(clsMRU* list) { recentList = list; }
    // "Vigitrax - <study name>" with a study open, else "Vigitrax".
    void refreshCaption();
    // Moves the window by offset from its stored position, which stays its
    // home: the positions saved from now on leave the offset out. Called before
    // the window is shown, so that the window system places its frame there: a
    // window manager that has not framed a shown window yet would take the move
    // for the client area's place, and the window would stand (and be stored)
    // a title bar higher at every start.
    void shiftFromHome(QPoint offset);

signals:
    // The study asked for is held by another process of the program, which has
    // come forward with it.
    void studyHandedOver();
    // The main window's study items have been set afresh (SetDatabaseMenu on
    // itself): a child window's copies follow them, so that their keys work
    // exactly when the main window's would.
    void studyItemsChanged();

public slots:
    // Carries a command out as its row says: its handler (while the main
    // window takes no input, for a command whose tool window waits), an
    // analysis run after the working-folder check, or the result window
    // registered for a View command; Study Information then renews the caption.
    void runCommand(Command command);

    // Operations the child windows' menus call too.
    void mnuDatabase_Click();
    void OpenTravenorSite(const QString& SiteFile, int MRUnum);
    void mnuContents_Click();
    void mnuExit_Click();
    // Opens a saved time-series or scatter-plot view chosen in a file dialog.
    void mnuOpen_Click();
    void mnuOverview_Click();
    void mnuStartGuidePDF_Click();
    void mnuSupport_Click();
    void mnuWebMaker_Click();
    void mnuWebFAQs_Click();
    void mnuWebHome_Click();
    void mnuWebNews_Click();
    void mnuAnalysis_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void mnuFile_Click();
    void mnuSettings_Click();
    void mnuHelpSearch_Click();
    void mnuHowToUseHelp_Click();
    void mnuShortcuts_Click();
    void mnuInformation_Click();
    void mnuWindow_Click();
    void timScroll_Timer();
    void subWindowActivated(QMdiSubWindow* window);
    // Views of the earlier product, reached by no menu.
    void mnuBoxWhiskerCon_Click();
    void mnuBoxWhiskerWell_Click();
    void mnuScatterPlot_Click();
    void mnuGeneralStatsCon_Click();
    void mnuGeneralStatsWell_Click();
    void mnuStiffPattern_Click();
    void mnuTimeSeries_Click();
    void mnuTrilinear_Click();

private:
    void buildMenus();
    void connectMenus();
    void restorePosition();
    void savePosition();
    void updateWiredItems();
    void run(Command command);
    void runGuarded(Command command);
    void runAnalysis(Command command);
    // Closes every window but this one, children first; false when one refuses.
    [[nodiscard]] bool closeOtherWindows();
    void bringWorkForward();
    [[nodiscard]] bool resultAvailable(const ResultWindowOpener& kind) const;
    // The open window of a kind: the one made for it while it is in the area.
    [[nodiscard]] QMdiSubWindow* openResultWindow(ResultWindowKind kind) const;
    void showAbout(const QString& productCaption, ProductPictures::Product product);
    [[nodiscard]] bool studyOpen() const;
    [[nodiscard]] QAction* item(const QString& name) const;

    QMdiArea* area = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* mnuDatabase = nullptr;
    QMenu* mnuSettings = nullptr;
    QMenu* mnuAnalysis = nullptr;
    QMenu* mnuDisplay = nullptr;
    QMenu* mnuWindow = nullptr;
    QMenu* mnuHelp = nullptr;
    QList<QMenu*> ownMenus;         // the main window's menus, in order
    QHash<QString, QAction*> items; // menu items by control name
    QHash<int, std::function<void()>> commands;
    StudyAccess study;
    std::function<void(const QString&, int)> studyOpener;
    QList<ResultWindowOpener> resultKinds;                  // registered result windows
    QHash<ResultWindowKind, QPointer<QWidget>> resultSlots; // kind -> window last made
    clsMRU* recentList = nullptr;
    std::function<bool(const QString&)> resultTest; // see setResultTest
    QTimer* timScroll = nullptr;
    QTimer* positionSaver = nullptr; // saves the position once moves settle
    bool closing = false;
    bool toolWindowWaits = false; // a Modal command's tool window is open (runGuarded)
    QPoint homeShift;             // how far the window stands from its stored position
};
