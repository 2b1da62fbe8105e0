// frmTablePrint: the "Print Review" dialog of the result-table window. The
// user chooses all or selected tables (the selection is remembered beside the
// table database), copies, page numbers and their place, and noted rows only;
// the dialog shows the pages the job will print and a miniature of the
// current table's pages, and opens the page layout, the printer set-up, the
// help topic and the print job.
//
// The dialog's state lives in its TablePrintSetup; the page layout, the
// printer and the job reach it through TablePrintServices, which the table
// window supplies (tests supply their own).
#pragma once

#include "app/HelpTopic.h"

#include "printing/TablePrintDevice.h"
#include "printing/TablePrintSetup.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TablePageView;

struct TablePrintServices {
    // The page layout's current values (font, first column, footnotes, margins).
    std::function<TableLayoutValues()> layout;
    // A device with the program printer's metrics to count pages on; it never
    // prints and its orientation is its own.
    std::function<std::unique_ptr<TablePrintDevice>()> measuring;
    // The "&Layout..." button: shows the page layout dialog with the
    // orientation given preselected; the orientation it leaves (-1: unchanged).
    std::function<int(int orientation)> showLayout;
    // "Print &Setup...": the printer set-up dialog; a confirmed choice
    // refills the table font list with the new printer's fonts.
    std::function<void()> printSetup;
    // The print job for the dialog's choices; true when it printed.
    std::function<bool(TablePrintSetup& setup)> print;
    // The table chosen in the table window (list index), -1 none: with nothing
    // selected from an earlier print, it is the one selected.
    int chosenTable = -1;
};

class frmTablePrint : public QDialog {
    Q_OBJECT
public:
    static constexpr HelpTopic HelpContextID = HelpTopic::PrintReviewTables;
    static constexpr HelpTopic PrintSetupHelpContextID
        = HelpTopic::TablePrintSetup; // "Print &Setup..."

    // Loads the dialog on the table database at databasePath (Form_Load).
    frmTablePrint(
        const QString& databasePath, TablePrintServices services, QWidget* parent = nullptr);
    ~frmTablePrint() override;

    TablePrintSetup& setup() { return state; }
    [[nodiscard]] const QString& TableFileRoot() const { return state.TableFileRoot; }
    // Recounts the pages and shows the total.
    void Recount();
    // The total shown in lblNumPages.
    [[nodiscard]] qint64 shownPages() const { return numPages; }

public slots:
    void cmdPrint_Click();
    void cmdClose_Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private slots:
    void cboPagePos_Click();
    void chkPageNumbers_Click();
    void chkNotedOnly_Click();
    void optSelect_Click(int index);
    void cmdAll_Click();
    void cmdNone_Click();
    void lstVisibleCon_Click();
    void txtNumCopies_LostFocus();
    void picLayout_Click();
    void cmdOrientation_Click();
    void cmdPrintSetup_Click();
    void cmdHelp_Click();

private:
    void buildControls();
    void RefreshTableLists();
    void RestoreSettings();
    void ShowTotal();
    // Keeps the warning that the current table will not print at the panel's
    // right edge, however wide the panel has become since it was set.
    void PlaceNoPrintWarning();
    void DrawLayoutPages();
    void Repaint();
    void Unload();
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

    TablePrintServices services;
    TablePrintSetup state;
    QString databasePath;
    bool IsUpdating = false;
    bool unloaded = false;
    qint64 numPages = 0;

    QWidget* previewPanel; // holds the sheets and the panel's labels, drawn in twips
    std::array<TablePageView*, 3> imgLayout {};
    std::array<TablePageView*, 3> picLayout {};
    QLabel* lblPreviewTitle;
    QLabel* lblNoPrintWarning;
    QLabel* lblHowWide;
    QLabel* lblPages;
    QLabel* lblNotedOnly;
    QLabel* lblNumPages;
    QGroupBox* fraOptions;
    QLabel* lblNumCopies;
    QLineEdit* txtNumCopies;
    QCheckBox* chkPageNumbers;
    QLabel* lblPageStart;
    QLineEdit* txtPageStart;
    QLabel* lblPagePos;
    QComboBox* cboPagePos;
    QCheckBox* chkNotedOnly;
    QGroupBox* fraPrintRange;
    std::array<QRadioButton*, 2> optSelect {};
    QListWidget* lstVisibleCon;
    QPushButton* cmdAll;
    QPushButton* cmdNone;
    QPushButton* cmdClose;
    QPushButton* cmdOrientation;
    QPushButton* cmdPrintSetup;
    QPushButton* cmdPrint;
    QPushButton* cmdHelp;
};
