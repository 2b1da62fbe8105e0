// frmGotoGraph: the modal "Go To" dialog of the graph windows. It lists the
// graphs of the calling window's index (marker, major and minor caption, in
// graph-number order), can restrict the list to the significant graphs
// ("Show significant only"), selects an entry as the user types the start of a
// major or a minor caption, and jumps to the first graph of the next or the
// previous major item. Go To (or a double click) hands the chosen graph number
// back; Cancel, Escape and the close box hand back 0.
//
// Entries are located by their graph number everywhere (opening, the check
// box, Next and Previous), never by a prefix search on their captions. Every
// entry shows its whole captions (the list scrolls sideways when they are wider
// than it), the user can make the dialog larger, and Home and End in the list
// go to the first and the last entry, as in a list box.
#pragma once

#include "app/HelpTopic.h"

#include <QDialog>

class GotoGraphModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
struct GraphIndex;

class frmGotoGraph : public QDialog {
    Q_OBJECT
public:
    static constexpr HelpTopic HelpContextID = HelpTopic::GraphGoTo;

    // Loads the dialog on a copy of index: every graph listed, the entry of
    // currentGraph selected; with failuresOnly the check box is then checked,
    // which lists the significant graphs and selects the one nearest to it.
    // sortOrder is the graph file's (0 adverse-event major, else drug major):
    // the search boxes' titles and the major-item buttons name its items.
    frmGotoGraph(const GraphIndex& index, int sortOrder, bool failuresOnly, int currentGraph,
        QWidget* parent = nullptr);
    ~frmGotoGraph() override;

    // Shows the dialog modally; the graph chosen, 0 when it was cancelled.
    [[nodiscard]] static int ShowGotoGraph(const GraphIndex& index, int sortOrder,
        bool failuresOnly, int currentGraph, QWidget* parent = nullptr);

    // The chosen graph after Go To, else 0.
    [[nodiscard]] int chosenGraph() const { return m_chosen; }
    // The selected entry's row and graph number (-1 and 0 when none).
    [[nodiscard]] int selectedRow() const;
    [[nodiscard]] int SelectedGraph() const;
    [[nodiscard]] GotoGraphModel* model() const { return m_model; }

    QLabel* lblMajorTitle = nullptr;
    QLineEdit* txtMajorSearch = nullptr;
    QLabel* lblMinorTitle = nullptr;
    QLineEdit* txtMinorSearch = nullptr;
    QTableView* lstGotoGraph = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* chkFailuresOnly = nullptr;
    QPushButton* cmdPreviousMajor = nullptr;
    QPushButton* cmdNextMajor = nullptr;
    QPushButton* cmdGoto = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void txtSearch_Change();
    void chkFailuresOnly_Click();
    void cmdNextMajor_Click();
    void cmdPreviousMajor_Click();
    void cmdGoto_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();

private:
    void select(int row);
    [[nodiscard]] int FindListIndex(int level, int direction) const;
    void UpdateMajorButtons();
    void sizeColumns();
    void fitWidthToColumns();

    GotoGraphModel* m_model = nullptr;
    int m_chosen = 0;
};
