// frmMain: the main multiple-document window: the menu bar, the caption naming
// the open study, the child windows (tables, graphs, time series) and the
// remembered position.
//
// Commands that other parts of the program carry out (the study, database,
// analysis and printing commands) are wired in with setCommand; an item whose
// command is not wired stays disabled. The study's state (open, name, file,
// supported features) comes through setStudyAccess. Child windows call the
// public slots, which are the same operations as the menu items.
#pragma once

#include "Command.h"

#include <QHash>
#include <QMainWindow>

#include <functional>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;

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
    };

    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Wires a command (an empty function unwires it) and updates the items.
    void setCommand(Command command, std::function<void()> handler);
    bool hasCommand(Command command) const;
    void setStudyAccess(StudyAccess access);
    // Where a study path goes to be opened (path, recent-list position or -1).
    void setStudyOpener(std::function<void(const QString&, int)> opener);

    QMdiArea* mdiArea() const { return area; }
    // The menu of the recent files: entries go after the hidden "mnuMRU" item.
    QMenu* fileMenu() const { return mnuFile; }
    // The Window menu (child windows may show it in their own menu bar).
    QMenu* windowMenu() const { return mnuWindow; }

    // Enables or disables the database commands among the menu items of
    // MyForm by whether a study is open and supports them.
    void SetDatabaseMenu(QWidget* MyForm);
    // "Vigitrax - <study name>" with a study open, else "Vigitrax ".
    void refreshCaption();

public slots:
    // Operations the child windows' menus call too.
    void mnuAliasConstituents_Click();
    void mnuAliasSamplePoints_Click();
    void mnuCapitalize_Click();
    void mnuDatabase_Click();
    void mnuDatabaseProperties_Click();
    void mnuDeleteDBRecords_Click();
    void mnuEditDatabase_Click();
    void mnuExportDatabase_Click();
    void mnuInter_Click();
    void mnuIntra_Click();
    void mnuMergeSampleData_Click();
    void mnuNewTravenorSite_Click();
    void OpenTravenorSite(const QString& SiteFile, int MRUnum);
    void mnuOpenTravenorSite_Click();
    void mnuOtherSite_Click();
    void mnuPageLayout_Click();
    void mnuPrintSetup_Click();
    void mnuSelectAE_Click();
    void mnuSelectBackgroundDrug_Click();
    void mnuSelectComparatorDrug_Click();
    void mnuSelectIntraDrug_Click();
    void mnuSetTime_Click();
    void mnuContents_Click();
    void mnuExit_Click();
    void mnuOverview_Click();
    void mnuStartGuidePDF_Click();
    void mnuStatOps_Click();
    void mnuSupport_Click();
    void mnuViewInterGraphs_Click();
    void mnuViewInterTables_Click();
    void mnuViewIntraGraphs_Click();
    void mnuViewIntraTables_Click();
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
    void mnuExportDatabaseSettings_Click();
    void mnuHelpSearch_Click();
    void mnuHowToUseHelp_Click();
    void mnuShortcuts_Click();
    void mnuInformation_Click();
    void mnuWindow_Click();
    void timScroll_Timer();
    void subWindowActivated(QMdiSubWindow* window);

private:
    void buildMenus();
    void connectMenus();
    void restorePosition();
    void savePosition();
    void updateWiredItems();
    void run(Command command);
    void runGuarded(Command command);
    void runAnalysis(Command command);
    void viewResult(Command command, const QString& windowTitle, const QString& fileName);
    void showAbout(const QString& productCaption);
    bool studyOpen() const;
    QAction* item(const QString& name) const;

    QMdiArea* area = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* mnuDatabase = nullptr;
    QMenu* mnuSettings = nullptr;
    QMenu* mnuAnalysis = nullptr;
    QMenu* mnuDisplay = nullptr;
    QMenu* mnuWindow = nullptr;
    QMenu* mnuHelp = nullptr;
    QList<QMenu*> ownMenus;          // the main window's menus, in order
    QList<QAction*> windowListItems; // the child-window entries of mnuWindow
    QHash<QString, QAction*> items;  // menu items by control name
    QHash<int, std::function<void()>> commands;
    StudyAccess study;
    std::function<void(const QString&, int)> studyOpener;
    QTimer* timScroll = nullptr;
    QTimer* positionSaver = nullptr; // saves the position once moves settle
    bool closing = false;
};
