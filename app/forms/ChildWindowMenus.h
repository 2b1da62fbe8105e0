// ChildWindowMenus: the menus a result window shares with the main window.
//
// A result window (table, graph) carries a menu bar of its own that the main
// window shows while it is the active child: the main window's File,
// Database, Settings, Analysis, Window and Help menus, with the window's own
// Display menu before Window. The shared entries are the main window's own
// table (MainMenuTable), with Close and the two print items added to File; a
// window adds its Display menu and the captions of its print items, builds the
// whole table with MenuTable::Build and connects it here. The shared items
// run the command they stand for in the main window, not found by their
// captions; the items that act on the window itself (Close, Run, print, page
// layout) call the window's hooks.
#pragma once

#include "app/RunKind.h"
#include "app/forms/MenuTable.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>
#include <span>
#include <vector>

class QAction;
class QMenu;
class QWidget;
class frmMain;

namespace ChildWindowMenus {

// What differs between the windows: the captions of the two print items
// ("Print Cu&rrent Graph\tShift+Ctrl+P": the keys are the window's own, not
// menu shortcuts) and the window's own Display menu (its level-1 entry first).
struct Design {
    const char* printCaption;
    const char* printCurrentCaption;
    std::span<const MenuEntry> display;
};

// The whole menu bar: the main window's table with Close after the study items,
// the print items after Print Setup, the window's Display menu in place of the
// main window's empty one, and Cascade and Tile enabled.
[[nodiscard]] std::vector<MenuEntry> Table(const Design& design);

// What the window does itself. The print and page-layout items are enabled
// exactly when their hook is set.
struct Hooks {
    std::function<void()> close;              // File > Close
    std::function<void(RunKind)> runAnalysis; // Analysis > Run Inter-Drug / Intra-Drug
    std::function<void()> pageLayout;         // File > Page Layout
    std::function<void()> print;              // File > Print
    std::function<void()> printCurrent;       // File > Print Current
};

// Connects the items of a menu bar built from Table() in window: the shared
// items to main's handlers (none when main is null), the menus' opening to
// the main window's enabling (SetDatabaseMenu, SetAnalysisMenu, the child
// list, the Help caption), the recent-studies items, and the hooks.
void Connect(frmMain* main, QWidget* window, const QHash<QString, QAction*>& items, Hooks hooks);

// Shows the recent-studies list of main in the window's File menu; the
// separator above it shows only while the list has entries.
void RefreshRecentFiles(frmMain* main, QWidget* window, const QHash<QString, QAction*>& items);

// File > Close: closes the window's frame in the main window, which asks the
// question on closing as the frame's close box does (closing only the window
// would leave its frame behind, empty); a window without a frame closes itself.
void CloseFrame(QWidget* window);

// Runs a command in the main window (frmMain::runCommand); nothing without a
// main window.
[[nodiscard]] std::function<void()> Forward(frmMain* main, Command command);

} // namespace ChildWindowMenus
