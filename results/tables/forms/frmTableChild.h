// frmTableChild: the result-table window, a child window of the main window
// showing one table of a result table database (inter.mdb or intra.mdb in the
// working folder) at a time: its title lines centred above the grid, its
// footnotes below it, the rows shaded by band and coloured by flag, and a
// scroll bar along the bottom that selects the table.
//
// The window opens the database it is made for when it is made and keeps it
// open read-only, except while it runs an analysis of its own kind
// (boolRunning, which the run reads to keep it open). Its menus mirror the
// main window's; most commands are the main window's own handlers.
#pragma once

#include "app/HelpTopic.h"
#include "app/RunKind.h"

#include "app/forms/MdiChildMenus.h"
#include "results/tables/forms/TableGridView.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class frmMain;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QScrollBar;
class ColumnWidthScan;
class ResultTableModel;
class TableTextPanel;

class frmTableChild : public QWidget, public MdiChildMenus {
    Q_OBJECT
    // True while this window runs an analysis that rebuilds its own database.
    Q_PROPERTY(bool boolRunning MEMBER boolRunning)
public:
    // The help topic F1 opens from anywhere in the window (the grid included)
    // when no control nearer the focus has one: the page on the tables.
    static constexpr HelpTopic HelpContextID = HelpTopic::TableWindow;

    // Loads the window on databaseFile ("inter.mdb", "intra.mdb") of the working
    // folder, the tables of a run of the kind.
    frmTableChild(
        frmMain* main, RunKind kind, const QString& databaseFile, QWidget* parent = nullptr);
    ~frmTableChild() override;

    [[nodiscard]] QList<QMenu*> childMenus() const override { return menus; }
    [[nodiscard]] QSize sizeHint() const override;

    // Re-opens the database, re-reads its table list (the selector keeps its
    // table, or goes to the last when the list became shorter) and shows the
    // selected table afresh.
    void Refresh_Table();
    // Draws (display) and measures the titles (footerflag false) or the
    // footnotes of the current table; answers their height in pixels.
    [[nodiscard]] int DisplayTitles(bool display, bool footerflag);
    // Grid font, and column widths fitted to the current table.
    void SetDisplayFont(const QString& fontName, double fontSize);

    // File name of this window's database ("inter.mdb", "intra.mdb").
    [[nodiscard]] QString databaseFile() const { return strDatabaseFile; }
    // The index of the table shown (the selector's value) and the table names.
    [[nodiscard]] int currentTable() const;
    [[nodiscard]] QStringList tableNames() const { return strTableNames; }
    [[nodiscard]] ResultTableModel* tableModel() const { return model; }
    [[nodiscard]] TableGridView* grid() const { return fpsView; }

    bool boolRunning = false;

    // The print commands, installed by the program's wiring (printing sits
    // above the result windows); a window without them prints nothing. Print
    // and Print Current Table run only while the database holds this study's
    // results, and hold the program open until they are done.
    struct PrintCommands {
        std::function<void(frmTableChild&)> pageLayout;
        std::function<void(frmTableChild&)> print;
        std::function<void(frmTableChild&)> printCurrent;
    };
    static void setPrintCommands(PrintCommands commands);
    // The window's database file and the sort order of its result stamp.
    [[nodiscard]] QString databasePath() const;
    [[nodiscard]] int resultSortOrder() const { return sortOrder; }
    [[nodiscard]] frmMain* mainWindow() const { return main; }
    // Runs a print job on the window's database, marked in use while the job
    // runs; the grid goes on showing the table where the user was. Answers
    // what the job answered.
    [[nodiscard]] bool runPrintJob(const std::function<bool()>& job);
    // Re-opens the database as Refresh_Table does and keeps the user's place
    // (current cell, scroll position) when the same table is shown again: a
    // print lets go of the file only for a while.
    void reopenKeepingPlace();

public slots:
    void mnuFont_Click();
    void mnuFooters_Click();
    void mnuDispColor_Click();
    void mnuLockCol_Click();
    void mnuForward_Click();
    void mnuBack_Click();
    void mnuGoto_Click();
    void mnuInter_Click();
    void mnuIntra_Click();
    // File > Page Layout, Print (Ctrl+P) and Print Current Table (Shift+Ctrl+P).
    void mnuPageLayout_Click();
    void mnuPrint_Click();
    void mnuPrintCurrent_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void scrPos_Change();

private:
    static PrintCommands& printCommands();
    void buildMenus();
    void connectMenus();
    void showCurrentTable();
    void updateNavigation();
    void reopenAt(const QString& table, const TableGridView::Place& place);
    void layOutPanels();
    // A bound table without its Sizes row has no columns to show: the grid
    // gives way to a line that says so, in the words the print uses.
    void showLackingSizes();
    void fitColumns();
    // Widens the columns to the widest texts the scan found.
    void widenColumns(const QList<double>& widest);
    [[nodiscard]] int columnWidthFor(int column, double widestText) const;
    void applyLock();
    void RunAnalysisFromTable(RunKind kind);
    [[nodiscard]] QAction* item(const QString& name) const;
    // True when the table database now holds another study's results (a run of
    // a study in the same folder replaced it): the window lets go of it, says
    // so once and shows, and prints, no table of it.
    [[nodiscard]] bool showsAnotherStudy();
    void reportFailure(const QString& reason);

    frmMain* main;              // the main window, not owned
    RunKind runKind;            // the run whose tables the window shows
    ResultTableModel* model;    // the bound table
    ColumnWidthScan* widthScan; // measures the bound table's widest texts
    TableTextPanel* picHeader;  // titles
    QFrame* pnlGrid;            // frame around the grid
    TableGridView* fpsView;     // the rows
    QLabel* lblLackingSizes;    // in the grid's place: why a table cannot be shown
    QFrame* pnlFooter;          // frame around the footnotes
    TableTextPanel* picFooter;  // footnotes
    QWidget* picScroll;         // strip holding the selector
    QScrollBar* scrPos;         // the table selector
    QList<QMenu*> menus;        // menu-bar menus, in order
    QHash<QString, QAction*> items;
    QString strDatabaseFile;   // "inter.mdb" / "intra.mdb"
    QString strRecordSource;   // the table bound to the grid, "" to rebind
    QStringList strTableNames; // the database's tables, one "" when none
    QString strAppliedFont;    // the font last applied to the grid
    double sngAppliedSize = 0; // its size
    int sortOrder = 0;         // from the database's result stamp
    QString reportedOwner;     // the other study last reported, so it is reported once
    QString reportedFailure;   // the read failure told since the last refresh ("" for none)
};
