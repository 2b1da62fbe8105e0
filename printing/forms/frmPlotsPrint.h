// frmPlotsPrint: the print dialog "Print Review" of a graph window: all graphs
// or the selected groups (adverse events or drugs), significant ones only,
// copies, page numbers from a first number at a position, the miniature page
// and the number of pages; Print hands everything to the graph print command.
//
// Its choices persist in section PlotsPrint (Print, Selections, PageNumbers,
// StartNumber, PagePosition) and the selected groups in the graphs' selection
// file of the graph file (inter.graphs.sel or intra.graphs.sel in the working
// folder, ReviewSelection.h), written when the dialog closes. The print
// options it prints with are the caller's value, which the "Layout..." button
// edits.
#pragma once

#include "printing/PageLayout.h"
#include "printing/PrintPlots.h"
#include "results/graphs/GraphIndex.h"
#include "results/graphs/GraphLists.h"

#include <QDialog>

class GraphPicture;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
struct PrintOptions;

class frmPlotsPrint : public QDialog {
    Q_OBJECT
public:
    // The dialog for the graphs of printGraphList (a copy of the window's
    // index) of graphFile; options is the print options value (not owned).
    frmPlotsPrint(PrintOptions& options, const GraphIndex& printGraphList, const QString& graphFile,
        QWidget* parent = nullptr);

    // The dialog's choices as the print command takes them.
    [[nodiscard]] GraphPrintChoices choices() const;
    // The choices stored in the settings store, as a dialog would start with
    // them (page count "1", every group, the copies of Print Setup).
    [[nodiscard]] static GraphPrintChoices storedChoices();

    // The effective grid and orientation of the page layout.
    [[nodiscard]] int across() const { return Across; }
    [[nodiscard]] int down() const { return Down; }
    [[nodiscard]] int orientation() const { return Orientation; }

    // Recounts the pages into lblNumPages.
    void UpdatePageCount();

    // Opens the graphs-per-page dialog (set by the graph print code).
    static void setPageLayoutOpener(void (*opener)(QWidget* parent));

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void cmdPrint_Click();
    void cmdPageLayout_Click();
    void cmdPrintSetup_Click();
    void cmdHelp_Click();
    void cmdClose_Click();
    void cmdAll_Click();
    void cmdNone_Click();
    void chkPageNumbers_Click();
    void txtNumCopies_LostFocus();

private:
    void build();
    void widenForWholeNames();
    void readSettings();
    void saveSettings() const;
    void optSelect_Click(int index);
    void ApplyPageLayout();
    void paintPreview();
    void ShowPageLayoutDialog();

    PrintOptions& options;
    GraphIndex printGraphList;
    QString graphFile;
    QString selectionRoot; // the graph file's path without ".plt": its selection files
    QList<plotbase::GraphGroupCounts> groupMap;
    GraphPageLayout layout;
    int Across = 1, Down = 1, Orientation = 0;
    int YScaling = 0, YOffset = 0;
    bool loading = true;
    bool unloaded = false;
    int extraWidth = 0; // pixels the list is wider than designed, to show whole names

public:
    QGroupBox* fraPrintRange;
    QRadioButton* optSelect[2];
    QListWidget* lstCon;
    QPushButton* cmdAll;
    QPushButton* cmdNone;
    QGroupBox* fraOptions;
    QLineEdit* txtNumCopies;
    QCheckBox* chkPageNumbers;
    QLabel* lblPageStart;
    QLineEdit* txtPageStart;
    QLabel* lblPagePos;
    QComboBox* cboPagePos;
    QCheckBox* chkFailuresOnly;
    QGroupBox* fraPreview;
    QLabel* imgLayout;
    GraphPicture* picLayout;
    QLabel* lblNumPages;
    QPushButton* cmdPrint;
    QPushButton* cmdPageLayout;
    QPushButton* cmdPrintSetup;
    QPushButton* cmdHelp;
    QPushButton* cmdClose;
};
